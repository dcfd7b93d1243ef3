// Error: one client's error reporter. It maps severities, supplies the
// standard text of a code and calls the application's error callback in
// the convention of the client's API version.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "vkl.h"

// Error sources.
inline constexpr int ERR_SRC_UNKNOWN_SERVER = 0;
inline constexpr int ERR_SRC_CORVATH = 1;
inline constexpr int ERR_SRC_LIBRARY = 2;
inline constexpr int ERR_SRC_NR = 3;
inline constexpr int ERR_SRC_ZARNEX = 4;
inline constexpr int ERR_SRC_VELKOR = 5;

// Severities of the library's own reports.
inline constexpr int ERR_SEV_REFUSED = 2;
inline constexpr int ERR_SEV_FAILURE = 3;

// Kinds of a command-information entry.
inline constexpr int CMDINFO_KIND_ALARM = 0;
inline constexpr int CMDINFO_KIND_ERROR = 2;

// The six values of one error report, as an 11.1 client reads them.
struct ErrorDetails {
  int code = 0;
  int severity = 0;
  int mappedSeverity = 0;
  int source = 0;
  std::string message;
  int functionId = 0;
};

// What the reporter needs of a registered client's context to deliver an
// 11.1 report: its user data and the command-information entries under a
// command id. Implemented by the client context above this layer.
class ErrorClientContext {
 public:
  virtual ~ErrorClientContext() = default;
  // The client's user-data connect property.
  virtual void* GetErrorUserData() = 0;
  // True when the client's command-information list holds an entry with
  // this command id.
  virtual bool ContainsCommandInfo(int commandId) = 0;
  // The kind of that entry (CMDINFO_KIND_*).
  virtual int GetCommandInfoKind(int commandId) = 0;
  virtual void SetCommandInfoKind(int commandId, int kind) = 0;
  // Sets the entry's code, severity, mapped severity, source, message and
  // function id.
  virtual void SetCommandInfoError(int commandId, const ErrorDetails& details) = 0;
  // The entry's code, severity, mapped severity, source, message and
  // function id (all empty when there is no such entry).
  virtual ErrorDetails GetCommandInfoError(int commandId) = 0;
  // Makes a new error entry with these values and inserts it; 0, or 1 when
  // it could not be made or inserted.
  virtual int InsertErrorCommandInfo(int commandId, const ErrorDetails& details) = 0;
  // Removes the entry with this command id and deletes it.
  virtual void RemoveCommandInfo(int commandId) = 0;
};

// The client registry as the reporter sees it. The registry installs one
// with Error::SetClientLookup at process set-up.
class ClientLookup {
 public:
  virtual ~ClientLookup() = default;
  // The registered client with this id, or null. The returned reference
  // keeps the client's context alive while a report is delivered.
  virtual std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) = 0;
};

class Error {
 public:
  Error();
  explicit Error(int apiVersion);
  ~Error() = default;
  Error(const Error&) = delete;
  Error& operator=(const Error&) = delete;

  void SetApiVersion(int version) { apiVersion_ = version; }
  int GetApiVersion() const { return apiVersion_; }
  void SetClientId(int id) { clientId_ = id; }
  int GetClientId() const { return clientId_; }

  // Stores the callback of this reporter's convention and returns the
  // previous one; a callback of the other convention stores nothing and
  // returns null.
  VKL_ERROR_CALLBACK SetErrorHandler(VKL_ERROR_CALLBACK callback);
  VKL_CALLBACK SetErrorHandler(VKL_CALLBACK callback);
  // The callback of this reporter's convention (the other one is null);
  // GetErrorHandler() is the pre-11.1 one for version 1, the 11.1 one for 2.
  VKL_ERROR_CALLBACK GetErrorHandler() const;
  VKL_CALLBACK GetErrorHandlerEx() const;

  // Replaces the pending message of the next report (null clears it).
  void SetMessage(const char* text);
  const std::string& GetMessage() const { return message_; }

  // The table text of code 0 .. 37; the empty text for any other code.
  static const char* GetDefaultMessage(int code);
  // The library's three-level severity of a source's raw severity.
  static int MapSeverity(int severity, int source);

  // Delivers one report; 0 when it ran its course (also when the API
  // version lets nothing be delivered), 1 when the client id is not
  // registered.
  int DoErrCallback(int code, int severity, int source, int functionId);

  // The client registry's lookup, installed at process set-up (null until
  // then: every report then finds no client).
  static void SetClientLookup(ClientLookup* lookup);
  static ClientLookup* GetClientLookup();

  // While on, a reporter of API version 1 that has no client id yet (0)
  // delivers to its callback with client id 0 instead of looking its client
  // up: a one-call connect that fails before its client is registered still
  // tells the application why. Off by default; no other reporter is changed.
  void SetDeliverUnregistered(bool on) { deliverUnregistered_ = on; }
  bool GetDeliverUnregistered() const { return deliverUnregistered_; }

 private:
  int apiVersion_ = VKL_API_VER_NONE;
  int clientId_ = 0;
  std::string message_;
  // Read whole by a thread that reports a refused call on the client while
  // another thread's call may be setting them.
  std::atomic<VKL_ERROR_CALLBACK> callback_{nullptr};
  std::atomic<VKL_CALLBACK> callbackEx_{nullptr};
  bool deliverUnregistered_ = false;
};
