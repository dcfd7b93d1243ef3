// The client registry: client ids to client contexts, under the process's
// reader/writer guard. Lookups are readers; adding and removing a client and
// creating a view are writers.
#pragma once

#include <cstdint>
#include <memory>

class DataCenter;

// A client found in the registry, held as "in use" for as long as this
// object lives: the context is not freed while it is held.
class ClientRef {
 public:
  ClientRef() = default;
  ~ClientRef() { Reset(); }
  ClientRef(ClientRef&& other) noexcept : client_(other.client_) { other.client_ = nullptr; }
  ClientRef& operator=(ClientRef&& other) noexcept;
  ClientRef(const ClientRef&) = delete;
  ClientRef& operator=(const ClientRef&) = delete;

  DataCenter* get() const { return client_; }
  DataCenter* operator->() const { return client_; }
  explicit operator bool() const { return client_ != nullptr; }
  // True while another library call on the same client is in progress
  // (for example the call whose callback is running now).
  bool OthersInProgress() const;
  void Reset();

 private:
  friend int ValidateDataCenter(int clientId, ClientRef& out);
  friend int RemoveDataCenterFromList(int clientId, ClientRef* own);
  friend int RemoveHeldDataCenterFromList(ClientRef& own);
  explicit ClientRef(DataCenter* client) : client_(client) {}
  // Gives up the hold without ending it (the caller ends it).
  DataCenter* Detach() {
    DataCenter* c = client_;
    client_ = nullptr;
    return c;
  }
  friend class RegistryLookup;

  DataCenter* client_ = nullptr;
};

// 0 when the registry exists, 10 when it does not.
int ValidateDataCenterList();
// 0 and the client held in out; 10 (out empty) when no client has that id.
int ValidateDataCenter(int clientId, ClientRef& out);
// Registers the context, which gets the next client id; 0, or 1 when the
// registry refuses it (the context then stays with the caller).
int AddDataCenterToList(std::unique_ptr<DataCenter>& context);

inline constexpr int kRemoveInUse = 2;
// Removes and deletes the client with that id: 0 removed, 1 no such client,
// kRemoveInUse when another call on it is in progress (nothing is removed).
// own is the caller's hold on the same client, if any; it is given up
// when the client is deleted.
int RemoveDataCenterFromList(int clientId, ClientRef* own = nullptr);
// Removes the client that own holds even while other calls hold it too, so
// that a connect which cannot finish leaves no client behind whose id nobody
// knows: it is deleted at once when own is the only hold, else by the last
// of the other calls when it ends. own is given up. 0 removed, 1 no such
// client.
int RemoveHeldDataCenterFromList(ClientRef& own);

void BeginDataCenterListRead();
void EndDataCenterListRead();
void BeginDataCenterListWrite();
void EndDataCenterListWrite();

// Holds the writer side for its lifetime (view creation).
class DataCenterListWriteScope {
 public:
  DataCenterListWriteScope() { BeginDataCenterListWrite(); }
  ~DataCenterListWriteScope() { EndDataCenterListWrite(); }
  DataCenterListWriteScope(const DataCenterListWriteScope&) = delete;
  DataCenterListWriteScope& operator=(const DataCenterListWriteScope&) = delete;
};

// For tests: the id the next registered client would get is set to next.
void SetNextClientIdForTesting(uint32_t next);
