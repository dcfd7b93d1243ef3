#include "src/client/ClientRegistry.h"

#include <new>

#include "src/client/DataCenter.h"
#include "src/client/ProcessState.h"
#include "src/core/Trace.h"

ClientRef& ClientRef::operator=(ClientRef&& other) noexcept {
  if (this != &other) {
    Reset();
    client_ = other.client_;
    other.client_ = nullptr;
  }
  return *this;
}

namespace {

// Ends one hold; a context the registry has already let go of is deleted
// by the hold that ends last.
void ReleaseCall(DataCenter* client) {
  if (client->EndCall()) delete client;
}

}  // namespace

void ClientRef::Reset() {
  DataCenter* client = client_;
  client_ = nullptr;
  if (client != nullptr) ReleaseCall(client);
}

bool ClientRef::OthersInProgress() const {
  return client_ != nullptr && client_->CallsInProgress() > 1;
}

int ValidateDataCenterList() { return PublishedProcessState() != nullptr ? 0 : 10; }

int ValidateDataCenter(int clientId, ClientRef& out) {
  out.Reset();
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr) return 10;
  vkl::os::RegistryGuard::ReadScope read(shared->guard);
  // Lookups run side by side, so they must not move the list's cursor as
  // Search does: a plain search leaves the list untouched. Ids below 1 and
  // ids never issued belong to no member.
  DataCenter* found = shared->registry->FindFirst(
      [clientId](const DataCenter& d) { return d.GetClientId() == clientId; });
  if (found == nullptr) return 10;
  // Taken inside the reader side, so a removal (a writer) either sees this
  // hold or has already taken the client out of the registry.
  found->BeginCall();
  out = ClientRef(found);
  return 0;
}

int AddDataCenterToList(std::unique_ptr<DataCenter>& context) {
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr || !context) return 1;
  vkl::os::RegistryGuard::WriteScope write(shared->guard);
  return shared->registry->Insert(std::move(context));
}

int RemoveDataCenterFromList(int clientId, ClientRef* own) {
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr) return 1;
  vkl::os::RegistryGuard::WriteScope write(shared->guard);
  DataCenter* found = shared->registry->Search(clientId);
  if (found == nullptr) return 1;
  const int mine = (own != nullptr && own->get() == found) ? 1 : 0;
  if (found->CallsInProgress() > mine) return kRemoveInUse;
  std::unique_ptr<DataCenter> removed = shared->registry->Remove(clientId);
  if (!removed) return 1;
  if (mine == 1) {
    own->Detach();
    removed->EndCall();
  }
  // Deleting ends the client; reports made on the way find it no longer
  // registered.
  removed.reset();
  return 0;
}

int RemoveHeldDataCenterFromList(ClientRef& own) {
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr || !own) return 1;
  DataCenter* orphan = nullptr;
  {
    vkl::os::RegistryGuard::WriteScope write(shared->guard);
    std::unique_ptr<DataCenter> removed = shared->registry->Remove(own->GetClientId());
    if (!removed) return 1;
    // Out of the registry no new call can find it; only the holds taken
    // before remain.
    own.Detach();
    if (removed->CallsInProgress() == 1) {
      removed->EndCall();
      removed.reset();
      return 0;
    }
    removed->SetOrphaned();
    orphan = removed.release();
  }
  ReleaseCall(orphan);
  return 0;
}

void BeginDataCenterListRead() {
  if (ProcessShared* shared = PublishedProcessState()) shared->guard.BeginRead();
}
void EndDataCenterListRead() {
  if (ProcessShared* shared = PublishedProcessState()) shared->guard.EndRead();
}
void BeginDataCenterListWrite() {
  if (ProcessShared* shared = PublishedProcessState()) shared->guard.BeginWrite();
}
void EndDataCenterListWrite() {
  if (ProcessShared* shared = PublishedProcessState()) shared->guard.EndWrite();
}

void SetNextClientIdForTesting(uint32_t next) {
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr) return;
  vkl::os::RegistryGuard::WriteScope write(shared->guard);
  shared->registry->SetIdGenerator(next);
}

// The registry as the error reporter sees it: a found client stays held
// until the reporter lets go of the reference.
class RegistryLookup : public ClientLookup {
 public:
  std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) override {
    ClientRef ref;
    if (::ValidateDataCenter(clientId, ref) != 0) return nullptr;
    DataCenter* client = ref.Detach();
    try {
      return std::shared_ptr<ErrorClientContext>(
          client, [](ErrorClientContext* c) {
            if (c != nullptr) ReleaseCall(static_cast<DataCenter*>(c));
          });
    } catch (const std::bad_alloc&) {
      // The deleter has already ended the hold.
      return nullptr;
    }
  }
};

void InstallClientLookup() {
  static RegistryLookup lookup;
  Error::SetClientLookup(&lookup);
}
