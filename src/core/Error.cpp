// Error: severity mapping, standard texts and delivery of one report in
// the convention of the client's API version.
#include "src/core/Error.h"

#include <atomic>
#include <new>
#include <utility>

#include "src/core/Messages.h"
#include "src/core/Trace.h"

namespace {
// One lookup serves every Error in the process. The release store and acquire load pair up, so a
// thread that sees the pointer also sees the object set up before it was stored.
std::atomic<ClientLookup*> g_clientLookup{nullptr};
}  // namespace

Error::Error() { trace(TRACE_WRN, "WRN: Error constructed without an API version\n"); }

Error::Error(int apiVersion) : apiVersion_(apiVersion) {}

// Null is the answer both for a version mismatch and when no callback was set before, so only the
// trace tells the two apart.
VKL_ERROR_CALLBACK Error::SetErrorHandler(VKL_ERROR_CALLBACK callback) {
  if (apiVersion_ != VKL_API_VER_PRE11_1) {
    trace(TRACE_ERR, "ERR: Inside Error::SetErrorHandler()\n");
    trace(TRACE_ERR, "ERR: callback does not match API version %d\n", apiVersion_);
    return nullptr;
  }
  // The exchange swaps and reads in one step, so of two threads setting at once each gets a
  // different predecessor.
  return callback_.exchange(callback, std::memory_order_relaxed);
}

VKL_CALLBACK Error::SetErrorHandler(VKL_CALLBACK callback) {
  if (apiVersion_ != VKL_API_VER_11_1) {
    trace(TRACE_ERR, "ERR: Inside Error::SetErrorHandler()\n");
    trace(TRACE_ERR, "ERR: callback does not match API version %d\n", apiVersion_);
    return nullptr;
  }
  return callbackEx_.exchange(callback, std::memory_order_relaxed);
}

VKL_ERROR_CALLBACK Error::GetErrorHandler() const {
  if (apiVersion_ != VKL_API_VER_PRE11_1) {
    trace(TRACE_ERR, "ERR: Inside Error::GetErrorHandler()\n");
    trace(TRACE_ERR, "ERR: no pre-11.1 callback for API version %d\n", apiVersion_);
    return nullptr;
  }
  return callback_.load(std::memory_order_relaxed);
}

VKL_CALLBACK Error::GetErrorHandlerEx() const {
  if (apiVersion_ != VKL_API_VER_11_1) {
    trace(TRACE_ERR, "ERR: Inside Error::GetErrorHandlerEx()\n");
    trace(TRACE_ERR, "ERR: no 11.1 callback for API version %d\n", apiVersion_);
    return nullptr;
  }
  return callbackEx_.load(std::memory_order_relaxed);
}

// The text waits here for the next delivered report, which takes it and leaves the message empty.
// Null drops a waiting text.
void Error::SetMessage(const char* text) {
  if (text == nullptr) {
    message_.clear();
    return;
  }
  try {
    message_ = text;
  } catch (const std::bad_alloc&) {
    // Without room for the specific text the report falls back to the
    // table text of its code.
    message_.clear();
  }
}

const char* Error::GetDefaultMessage(int code) {
  const char* text = GetMessageText(code);
  return text != nullptr ? text : "";
}

// Brings each source's own scale to a common one. From ERR_SRC_ZARNEX, 10 becomes 1 and 16 becomes
// 3; from ERR_SRC_NR, 0 becomes 1 and anything else 3. A source without a case keeps its number.
int Error::MapSeverity(int severity, int source) {
  switch (source) {
    case ERR_SRC_CORVATH:
      return severity == 1 || severity == 2 ? severity : 3;
    case ERR_SRC_NR:
      return severity == 0 ? 1 : 3;
    case ERR_SRC_ZARNEX:
    case ERR_SRC_VELKOR:
      return severity == 10 ? 1 : 3;
    default:
      return severity;
  }
}

// Only the pointer is kept, so the lookup must outlive its use here. With null set, a report that
// needs a client is not delivered.
void Error::SetClientLookup(ClientLookup* lookup) {
  g_clientLookup.store(lookup, std::memory_order_release);
}

ClientLookup* Error::GetClientLookup() { return g_clientLookup.load(std::memory_order_acquire); }

int Error::DoErrCallback(int code, int severity, int source, int functionId) {
  trace(TRACE_MSG, "MSG: Inside Error::DoErrCallback()\n");
  // An unregistered pre-11.1 reporter allowed to deliver needs no client:
  // its convention carries every detail in the call itself.
  const bool unregistered =
      deliverUnregistered_ && clientId_ == 0 && apiVersion_ == VKL_API_VER_PRE11_1;
  ClientLookup* lookup = GetClientLookup();
  std::shared_ptr<ErrorClientContext> client =
      lookup != nullptr && !unregistered ? lookup->ValidateDataCenter(clientId_) : nullptr;
  if (!client && !unregistered) {
    trace(TRACE_ERR, "ERR: Error::DoErrCallback() Failed\n");
    trace(TRACE_ERR, "     client id %d is not registered\n", clientId_);
    trace(TRACE_ERR, "     code %d, function id %d not delivered\n", code, functionId);
    return 1;
  }

  const int mapped = MapSeverity(severity, source);
  // The text being delivered lives in this frame: a report made from
  // inside the callback sets and clears the pending message freely.
  std::string message;
  message.swap(message_);
  if (message.empty()) {
    const char* text = GetMessageText(code);
    if (text != nullptr) message = text;
  }

  switch (apiVersion_) {
    case VKL_API_VER_PRE11_1:
      if (VKL_ERROR_CALLBACK callback = callback_.load(std::memory_order_relaxed))
        callback(clientId_, code, severity, mapped, source, message.c_str(), functionId);
      else
        trace(TRACE_ERR, "ERR: no pre-11.1 callback for client %d\n", clientId_);
      break;
    case VKL_API_VER_11_1: {
      ErrorDetails details;
      details.code = code;
      details.severity = severity;
      details.mappedSeverity = mapped;
      details.source = source;
      details.message = std::move(message);
      details.functionId = functionId;
      constexpr int kCommandId = 0;
      const bool existed = client->ContainsCommandInfo(kCommandId);
      int formerKind = CMDINFO_KIND_ERROR;
      ErrorDetails former;
      if (existed) {
        // A callback of this client is already running (an alarm, or the
        // error callback of an outer failure): its entry carries the error
        // for the nested callback, and gets back what it held afterwards,
        // so the outer callback reads its own details again.
        formerKind = client->GetCommandInfoKind(kCommandId);
        former = client->GetCommandInfoError(kCommandId);
        client->SetCommandInfoKind(kCommandId, CMDINFO_KIND_ERROR);
        client->SetCommandInfoError(kCommandId, details);
      } else if (client->InsertErrorCommandInfo(kCommandId, details) != 0) {
        trace(TRACE_ERR, "ERR: no command information entry for client %d\n", clientId_);
        break;
      }
      if (VKL_CALLBACK callback = callbackEx_.load(std::memory_order_relaxed))
        callback(clientId_, kCommandId, client->GetErrorUserData());
      else
        trace(TRACE_ERR, "ERR: no 11.1 callback for client %d\n", clientId_);
      if (existed) {
        client->SetCommandInfoKind(kCommandId, formerKind);
        message_.clear();
        client->SetCommandInfoError(kCommandId, former);
      } else {
        client->RemoveCommandInfo(kCommandId);
      }
      break;
    }
    default:
      trace(TRACE_ERR, "ERR: Error::DoErrCallback() Failed\n");
      trace(TRACE_ERR, "     API version %d has no callback\n", apiVersion_);
      break;
  }
  message_.clear();
  return 0;
}
