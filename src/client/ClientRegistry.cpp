#include "src/client/ClientRegistry.h"

#include <new>

#include "src/client/CommandInfo.h"
#include "src/client/DataCenter.h"
#include "src/client/ProcessState.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"

ClientRef& ClientRef::operator=(ClientRef&& other) noexcept {
  if (this != &other) {
    Reset();
    client_ = other.client_;
    entered_ = other.entered_;
    other.client_ = nullptr;
    other.entered_ = false;
  }
  return *this;
}

namespace {

// Ends one hold; a context the registry has already let go of is deleted
// by the hold that ends last.
void ReleaseCall(DataCenter* client) {
  if (client->EndCall()) delete client;
}

// A refusal whose callback is running on this thread; they nest as the
// callbacks do.
struct RefusalFrame {
  int clientId;
  const CommandInfo* details;
  RefusalFrame* outer;
};
thread_local RefusalFrame* refusals = nullptr;

constexpr int kRefusalCommandId = 0;

}  // namespace

bool ClientRef::Enter() {
  if (client_ == nullptr) return false;
  if (!entered_) entered_ = client_->GetCallGate().TryEnter();
  return entered_;
}

void ClientRef::Reset() {
  DataCenter* client = client_;
  const bool entered = entered_;
  client_ = nullptr;
  entered_ = false;
  if (client == nullptr) return;
  // The gate is left before the hold ends: the hold keeps the gate's memory.
  if (entered) client->GetCallGate().Leave();
  ReleaseCall(client);
}

bool ClientRef::OthersInProgress() const {
  return client_ != nullptr && entered_ && client_->GetCallGate().DepthHere() > 1;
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

int FindClient(int clientId, ClientRef& ref, int functionId) {
  ref.Reset();
  if (ValidateDataCenterList() != 0) return VKL_ERR_INVALID_CLIENTID;
  if (ValidateDataCenter(clientId, ref) != 0) return VKL_ERR_INVALID_CLIENTID;
  if (!ref.Enter()) {
    // Removed by the thread inside it since the lookup: gone, not busy.
    const bool gone = ref->IsOrphaned();
    if (!gone) ReportRefusal(ref.get(), functionId);
    ref.Reset();
    return gone ? VKL_ERR_INVALID_CLIENTID : VKL_ERR_INVALID_SEQUENCE;
  }
  // The thread that was inside before may have removed it on its way out.
  if (ref->IsOrphaned()) {
    ref.Reset();
    return VKL_ERR_INVALID_CLIENTID;
  }
  return 0;
}

bool RefusedInsideCallback(ClientRef& client, int functionId) {
  if (!client.OthersInProgress()) return false;
  client->GetPtrError()->DoErrCallback(VKL_ERR_INVALID_SEQUENCE, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                                       functionId);
  return true;
}

void ReportRefusal(DataCenter* client, int functionId) {
  trace(TRACE_MSG, "MSG: Inside ReportRefusal()\n");
  const int code = VKL_ERR_INVALID_SEQUENCE;
  const int severity = ERR_SEV_FAILURE;
  const int mapped = Error::MapSeverity(severity, ERR_SRC_LIBRARY);
  const char* text = Error::GetDefaultMessage(code);
  const int clientId = client->GetClientId();
  // Only what never changes after registration, and the callbacks and user
  // data, which are read whole: the other thread may be changing the rest.
  const Error* error = client->GetPtrError();
  if (client->GetApiVersion() == VKL_API_VER_PRE11_1) {
    if (VKL_ERROR_CALLBACK callback = error->GetErrorHandler())
      callback(clientId, code, severity, mapped, ERR_SRC_LIBRARY, text, functionId);
    return;
  }
  if (client->GetApiVersion() != VKL_API_VER_11_1) return;
  VKL_CALLBACK callback = error->GetErrorHandlerEx();
  if (callback == nullptr) return;
  CommandInfo* details = nullptr;
  try {
    details = new CommandInfo(kRefusalCommandId, code, severity, mapped, ERR_SRC_LIBRARY, text,
                              functionId);
  } catch (const std::bad_alloc&) {
    trace(TRACE_ERR, "ERR: no memory to report a refused call on client %d\n", clientId);
    return;
  }
  RefusalFrame frame{clientId, details, refusals};
  refusals = &frame;
  callback(clientId, kRefusalCommandId, client->GetUserData());
  refusals = frame.outer;
  delete details;
}

const CommandInfo* RefusalBeingReported(int clientId, int commandId) {
  for (const RefusalFrame* f = refusals; f != nullptr; f = f->outer)
    if (f->clientId == clientId)
      return f->details->GetCommandId() == commandId ? f->details : nullptr;
  return nullptr;
}

int AddDataCenterToList(std::unique_ptr<DataCenter>& context, int* clientId, ClientRef* own) {
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr || !context) return 1;
  if (own != nullptr) own->Reset();
  DataCenter* adding = context.get();
  // Nobody else can see it yet, so the gate is free.
  if (own != nullptr) {
    adding->BeginCall();
    adding->GetCallGate().TryEnter();
  }
  int inserted = 1;
  {
    vkl::os::RegistryGuard::WriteScope write(shared->guard);
    inserted = shared->registry->Insert(std::move(context));
    // Still inside the writer side: no other thread can have found it yet.
    if (inserted == 0 && clientId != nullptr) *clientId = adding->GetClientId();
  }
  if (own != nullptr) {
    if (inserted != 0) {
      adding->GetCallGate().Leave();
      adding->EndCall();
    } else {
      own->client_ = adding;
      own->entered_ = true;
    }
  }
  return inserted == 0 ? 0 : 1;
}

int RemoveDataCenterFromList(ClientRef& own) {
  ProcessShared* shared = PublishedProcessState();
  if (shared == nullptr || !own || !own.Entered()) return 1;
  if (own.OthersInProgress()) return kRemoveInUse;
  {
    vkl::os::RegistryGuard::WriteScope write(shared->guard);
    std::unique_ptr<DataCenter> removed = shared->registry->Remove(own->GetClientId());
    if (!removed) return 1;
    // Out of the registry no new call can find it; the holds taken before
    // remain, and whichever ends last deletes it. The mark is made while
    // this thread is inside the gate, so a thread entering after it sees it.
    removed->SetOrphaned();
    removed.release();
  }
  // Deleting ends the client; reports made on the way find it no longer
  // registered.
  own.Reset();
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
// until the reporter lets go of the reference. The reporter of a client is
// used only by a call inside that client's gate, so the hold needs no gate
// of its own.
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
