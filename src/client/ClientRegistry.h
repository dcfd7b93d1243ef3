// The client registry: client ids to client contexts, under the process's
// reader/writer guard. Lookups are readers; adding and removing a client are
// writers, and only for the moment the list itself changes. No call holds
// either side (or any other lock shared between clients) while it waits on
// a server or runs an application callback, so one client's slow server or
// waiting callback never holds up a call on another client. What keeps a
// client from being dropped under a call is that call's own hold and gate.
//
// Two threads and one client: a found client is held (its context is not
// freed while held), and a call on it also enters the client's call gate,
// which one thread at a time may pass (again and again, for calls made from
// its callbacks). A call on a client that another thread is inside is
// refused at once, reporting 30 to its own thread only (ReportRefusal), and
// touches nothing of the client that the other call uses.
#pragma once

#include <cstdint>
#include <memory>

class CommandInfo;
class DataCenter;

// A client found in the registry, held as "in use" for as long as this
// object lives: the context is not freed while it is held. Only a hold that
// has entered the client's call gate may touch the context's state.
class ClientRef {
 public:
  ClientRef() = default;
  ~ClientRef() { Reset(); }
  ClientRef(ClientRef&& other) noexcept : client_(other.client_), entered_(other.entered_) {
    other.client_ = nullptr;
    other.entered_ = false;
  }
  ClientRef& operator=(ClientRef&& other) noexcept;
  ClientRef(const ClientRef&) = delete;
  ClientRef& operator=(const ClientRef&) = delete;

  DataCenter* get() const { return client_; }
  DataCenter* operator->() const { return client_; }
  explicit operator bool() const { return client_ != nullptr; }
  // Enters the client's call gate: true when this thread is now inside a
  // call on it (also when it already was), false when another thread is.
  bool Enter();
  bool Entered() const { return entered_; }
  // True while this thread is inside an outer call on the same client
  // besides this one (for example the call whose callback is running now).
  bool OthersInProgress() const;
  // Leaves the gate, if entered, and ends the hold.
  void Reset();

 private:
  friend int ValidateDataCenter(int clientId, ClientRef& out);
  friend int RemoveDataCenterFromList(ClientRef& own);
  friend int AddDataCenterToList(std::unique_ptr<DataCenter>& context, int* clientId,
                                 ClientRef* own);
  explicit ClientRef(DataCenter* client) : client_(client) {}
  // Gives up the hold without ending it (the caller ends it); not entered.
  DataCenter* Detach() {
    DataCenter* c = client_;
    client_ = nullptr;
    return c;
  }
  friend class RegistryLookup;

  DataCenter* client_ = nullptr;
  bool entered_ = false;
};

// 0 when the registry exists, 10 when it does not.
int ValidateDataCenterList();
// 0 and the client held (not entered) in out; 10 (out empty) when no
// client has that id or it has been removed.
int ValidateDataCenter(int clientId, ClientRef& out);

// The check every function of a client id makes first, before it touches
// the client: 0 with the client held and entered in ref; 10 (ref empty)
// when no client has that id; 30 (ref empty) when another thread is inside
// a call on the client: the refusal has been reported to this thread's
// callback, as the error of functionId.
int FindClient(int clientId, ClientRef& ref, int functionId);
// The check of every call that would send to a server or free what an outer
// call walks: when this thread is already inside an outer call on the
// client (the call comes from one of the client's callbacks), 30 of
// functionId is reported and the result is true; the call must then touch
// nothing and send nothing, so the outer call's request and answer stay
// its own. False, with nothing reported, otherwise.
bool RefusedInsideCallback(ClientRef& client, int functionId);
// Reports code 30 of functionId for a client held but not entered (another
// thread is inside a call on it). The report reaches the client's callback
// on this thread with details kept by this thread alone (vkl_get_command_info
// reads them from inside the callback); nothing of the context is written.
void ReportRefusal(DataCenter* client, int functionId);
// The details of the refusal whose callback is running on this thread for
// that client id and command id, or null. vkl_get_command_info reads them
// from inside that callback, even once the other thread has dropped the
// client.
const CommandInfo* RefusalBeingReported(int clientId, int commandId);

// Registers the context, which gets the next client id, in *clientId (read
// before any other thread can find the client); 0, or 1 when the registry
// refuses it (the context then stays with the caller). With own, the caller
// gets a hold that entered the client's gate before it was registered: a
// call from another thread is refused until own is reset.
int AddDataCenterToList(std::unique_ptr<DataCenter>& context, int* clientId = nullptr,
                        ClientRef* own = nullptr);

inline constexpr int kRemoveInUse = 2;
// Removes the client that own holds and has entered: 0 removed, 1 no such
// client, kRemoveInUse when an outer call of this thread is inside it too
// (a callback of that call is running; nothing is removed). Once removed no
// one finds it; own is given up, and the context is deleted by the last hold
// to end (own's, unless another thread's lookup still holds it).
int RemoveDataCenterFromList(ClientRef& own);

void BeginDataCenterListRead();
void EndDataCenterListRead();
void BeginDataCenterListWrite();
void EndDataCenterListWrite();

// Holds the writer side for its lifetime: only around a change of the list
// itself, never across server work or a callback.
class DataCenterListWriteScope {
 public:
  DataCenterListWriteScope() { BeginDataCenterListWrite(); }
  ~DataCenterListWriteScope() { EndDataCenterListWrite(); }
  DataCenterListWriteScope(const DataCenterListWriteScope&) = delete;
  DataCenterListWriteScope& operator=(const DataCenterListWriteScope&) = delete;
};

// For tests: the id the next registered client would get is set to next.
void SetNextClientIdForTesting(uint32_t next);
