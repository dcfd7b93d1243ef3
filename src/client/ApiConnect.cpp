// The programming interface for making, configuring and ending clients.
// Each function checks its arguments and the client id and hands the work
// to the process set-up, the registry or the client's context.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/pw/pw.h"
#include "src/client/ClientRegistry.h"
#include "src/client/CommandInfo.h"
#include "src/client/DataCenter.h"
#include "src/client/ProcessSetup.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "vkl.h"

namespace {

constexpr int kFuncAsyncRefresh = 1;
constexpr int kFuncCancel = 2;
constexpr int kFuncChangeErrorHandler = 3;
constexpr int kFuncClose = 4;
constexpr int kFuncConnect = 5;
constexpr int kFuncConnectAlloc = 6;
constexpr int kFuncConnectDrop = 7;
constexpr int kFuncConnectEx = 8;
constexpr int kFuncConnectProps = 9;
constexpr int kFuncDisconnect = 18;
constexpr int kFuncGetConnectionState = 23;
// The report of a refused call of a function that has no id of its own.
constexpr int kFuncNone = 0;

int Report(DataCenter* client, int code, int severity, int functionId) {
  return client->GetPtrError()->DoErrCallback(code, severity, ERR_SRC_LIBRARY, functionId);
}

// What a function returns when FindClient failed: 10 for no such client,
// else 1 (the refusal has been reported).
int NotFound(int found) { return found == VKL_ERR_INVALID_CLIENTID ? found : 1; }

// A function that is not offered: 1 always, after the version check.
int NotOffered(int clientId, int functionId) {
  ClientRef client;
  if (const int found = FindClient(clientId, client, functionId)) return NotFound(found);
  if (client->GetApiVersion() != VKL_API_VER_11_1)
    Report(client.get(), VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, functionId);
  return 1;
}

void CallDirect(VKL_ERROR_CALLBACK callback, int code, const char* text) {
  callback(0, code, ERR_SEV_FAILURE, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, text, kFuncConnect);
}

// Removes the client after its own checks; the codes are those of the
// calling function.
int RemoveClient(ClientRef& client, int functionId) {
  const int removed = RemoveDataCenterFromList(client);
  if (removed == 0) return 0;
  if (removed == kRemoveInUse) {
    // A callback of a call on this client is running on this thread: the
    // context must outlive that call.
    Report(client.get(), VKL_ERR_INVALID_SEQUENCE, ERR_SEV_FAILURE, functionId);
  } else {
    Report(client.get(), VKL_ERR_INTERNAL, ERR_SEV_FAILURE, functionId);
  }
  return 1;
}

}  // namespace

extern "C" {

VKL_API int vkl_connect_alloc(VKL_CALLBACK callback, int* clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_connect_alloc()\n");
  if (callback == nullptr || clientId == nullptr) return 1;
  SetupRequest request;
  request.flavour = SetupFlavour::Api11_1;
  request.callback = callback;
  if (ProcessSetUp(request) != 0) return 1;

  std::unique_ptr<DataCenter> context;
  if (!SetupStepFails(SetupStep::ClientContext))
    context.reset(new (std::nothrow) DataCenter(VKL_API_VER_11_1));
  if (!context) {
    ProcessErrorReporter()->DoErrCallback(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                                          kFuncConnectAlloc);
    return 1;
  }
  // The callback is set before the context becomes visible to other
  // threads; nothing is reported in between.
  VKL_CALLBACK value = callback;
  context->ConnectProps(VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &value, -1, nullptr);
  // The id is read as the client is registered: from then on another
  // thread may drop it, so nothing here touches it again.
  int id = 0;
  if (AddDataCenterToList(context, &id) != 0) {
    ProcessErrorReporter()->DoErrCallback(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                                          kFuncConnectAlloc);
    return 1;  // context still owns it and deletes it
  }
  *clientId = id;
  return 0;
}

VKL_API int vkl_connect(int serverMode, const char* server, const char* user,
                        const char* password, const char* interfacesFile,
                        VKL_ERROR_CALLBACK callback, int packetSize, int loginTimeout,
                        int* clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_connect()\n");
  if (callback == nullptr) return 1;
  if (server == nullptr || user == nullptr || clientId == nullptr) {
    CallDirect(callback, VKL_ERR_INVALID_PARAMETER, "Invalid parameter");
    return 1;
  }
  std::string serverName;
  std::string userName;
  std::string ifile;
  try {
    serverName = server;
    userName = user;
    ifile = interfacesFile != nullptr ? interfacesFile : "";
  } catch (const std::bad_alloc&) {
    CallDirect(callback, VKL_ERR_NO_MEMORY, "Failure to allocate memory.");
    return 1;
  }

  SetupRequest request;
  request.flavour = SetupFlavour::Pre11_1;
  request.preCallback = callback;
  request.serverMode = serverMode;
  try {
    request.serverName = serverName;
    request.interfacesFile = ifile;
  } catch (const std::bad_alloc&) {
    CallDirect(callback, VKL_ERR_NO_MEMORY, "Failure to allocate memory.");
    return 1;
  }
  if (ProcessSetUp(request) != 0) return 1;

  std::unique_ptr<DataCenter> context;
  if (!SetupStepFails(SetupStep::ClientContext))
    context.reset(new (std::nothrow) DataCenter(callback));
  if (!context) {
    CallDirect(callback, VKL_ERR_NO_MEMORY, "Failure to allocate memory.");
    return 1;
  }
  // Until the client is registered it has no id, yet the application must
  // learn why its connect failed (unknown server, refused login, wrong
  // server type ...): the context's reports reach the callback with client
  // id 0, as the set-up's own failures do. Not while the context is being
  // deleted: what ending it reports is not why the connect failed.
  Error* reporter = context->GetPtrError();
  reporter->SetDeliverUnregistered(true);

  // The password is handed on for the connect and kept nowhere here.
  SecretText secret;
  if (password != nullptr && !secret.Assign(password, std::strlen(password))) {
    reporter->SetDeliverUnregistered(false);
    CallDirect(callback, VKL_ERR_NO_MEMORY, "Failure to allocate memory.");
    return 1;
  }
  if (context->Initialize(serverMode, serverName, userName, secret.Get(), std::string(), ifile,
                          packetSize, loginTimeout) != 0) {
    reporter->SetDeliverUnregistered(false);
    return 1;
  }
  secret.Clear();

  // Registered already inside its gate: until this connect has finished
  // building it, a call from another thread that finds it by id is refused.
  int id = 0;
  ClientRef client;
  if (AddDataCenterToList(context, &id, &client) != 0) {
    reporter->DoErrCallback(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, kFuncConnect);
    reporter->SetDeliverUnregistered(false);
    return 1;
  }
  // Registered: its reports now carry the client id, and the setting above
  // no longer applies.
  if (serverMode != VKL_SERVER_MODE_HISTORICAL) {
    if (client->LoadCache() != 0 || client->MakeCounters(kFuncConnect) != 0 ||
        client->TurnOnTraceFlags() != 0) {
      // Ended even when another thread holds it (a callback passed the id
      // on): the caller never learns the id, so nobody else could.
      RemoveDataCenterFromList(client);
      return 1;
    }
  }
  *clientId = id;
  return 0;
}

VKL_API int vkl_connect_props(int clientId, int action, int property, void* buffer, int length,
                              int* outLength) {
  trace(TRACE_MSG, "MSG: Inside vkl_connect_props()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncConnectProps)) return NotFound(found);
  return client->ConnectProps(action, property, buffer, length, outLength) == 0 ? 0 : 1;
}

VKL_API int vkl_connect_ex(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_connect_ex()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncConnectEx)) return NotFound(found);
  if (!client->HasErrorCallback()) return 1;
  if (client->GetApiVersion() != VKL_API_VER_11_1) {
    Report(client.get(), VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncConnectEx);
    return 1;
  }
  // From inside one of this client's callbacks that call may be the
  // connect itself, with its server control half made: a second connect
  // would replace it under its feet.
  if (RefusedInsideCallback(client, kFuncConnectEx)) return 1;
  return client->ConnectEx() == 0 ? 0 : 1;
}

VKL_API int vkl_close(int clientId, void* reserved) {
  trace(TRACE_MSG, "MSG: Inside vkl_close()\n");
  (void)reserved;
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncClose)) return NotFound(found);
  // From inside one of this client's callbacks the connection is still in
  // use by that call.
  if (client->GetApiVersion() == VKL_API_VER_11_1 && RefusedInsideCallback(client, kFuncClose))
    return 1;
  return client->Close() == 0 ? 0 : 1;
}

VKL_API int vkl_connect_drop(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_connect_drop()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncConnectDrop)) return NotFound(found);
  if (client->GetApiVersion() != VKL_API_VER_11_1) {
    Report(client.get(), VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncConnectDrop);
    return 1;
  }
  if (client->GetPtrServerControl() != nullptr) {
    Report(client.get(), VKL_ERR_CONNECTION_NOT_CLOSED, ERR_SEV_REFUSED, kFuncConnectDrop);
    return 1;
  }
  return RemoveClient(client, kFuncConnectDrop);
}

VKL_API int vkl_disconnect(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_disconnect()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncDisconnect)) return NotFound(found);
  if (client->GetApiVersion() != VKL_API_VER_PRE11_1) {
    Report(client.get(), VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncDisconnect);
    return 1;
  }
  return RemoveClient(client, kFuncDisconnect);
}

VKL_API int vkl_config(int clientId, int action, int property, void* buffer, int length,
                       int* outLength) {
  trace(TRACE_MSG, "MSG: Inside vkl_config()\n");
  (void)action;
  (void)length;
  (void)outLength;
  ClientRef client;
  if (FindClient(clientId, client, kFuncNone) != 0) return 1;
  if (buffer == nullptr) return 1;
  return client->SetProperty(property, buffer) == 0 ? 0 : 1;
}

VKL_API VKL_ERROR_CALLBACK vkl_change_error_handler(int clientId, VKL_ERROR_CALLBACK callback) {
  trace(TRACE_MSG, "MSG: Inside vkl_change_error_handler()\n");
  ClientRef client;
  if (FindClient(clientId, client, kFuncChangeErrorHandler) != 0) return nullptr;
  if (callback == nullptr) {
    Report(client.get(), VKL_ERR_INVALID_PARAMETER, ERR_SEV_FAILURE, kFuncChangeErrorHandler);
    return nullptr;
  }
  if (client->GetApiVersion() != VKL_API_VER_PRE11_1) {
    Report(client.get(), VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncChangeErrorHandler);
    return nullptr;
  }
  return client->GetPtrError()->SetErrorHandler(callback);
}

VKL_API int vkl_set_charset(int clientId, const char* charset) {
  trace(TRACE_MSG, "MSG: Inside vkl_set_charset()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncNone)) return NotFound(found);
  if (charset == nullptr) return 1;
  client->SetCharset(charset);
  return 0;
}

VKL_API int vkl_get_charset(char** charset) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_charset()\n");
  if (charset == nullptr) return 1;
  PW_CONTEXT* context = nullptr;
  if (pw_ctx_alloc(PW_VERSION_112, &context) != PW_SUCCEED || context == nullptr) return 1;
  PW_LOCALE* locale = nullptr;
  if (pw_loc_alloc(context, &locale) != PW_SUCCEED || locale == nullptr) {
    pw_ctx_drop(context);
    return 1;
  }
  char name[256] = {};
  int32_t length = 0;
  const int got = pw_locale(context, PW_GET, locale, PW_SYB_CHARSET, name, sizeof name, &length);
  pw_loc_drop(context, locale);
  pw_ctx_drop(context);
  if (got != PW_SUCCEED) return 1;
  // What the buffer holds, whatever length the layer reported.
  const std::size_t size = strnlen(name, sizeof name - 1);
  char* copy = static_cast<char*>(std::malloc(size + 1));
  if (copy == nullptr) return 1;
  std::memcpy(copy, name, size);
  copy[size] = '\0';
  *charset = copy;
  return 0;
}

VKL_API int vkl_get_property_type(int property, int* type) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_property_type()\n");
  if (type == nullptr) return 1;
  *type = 0;
  if (property == 1) return 0;
  if (property == 2) {
    *type = 4;
    return 0;
  }
  return 1;
}

VKL_API int vkl_get_connection_state(int clientId, int* state) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_connection_state()\n");
  (void)state;
  return NotOffered(clientId, kFuncGetConnectionState);
}

VKL_API int vkl_async_refresh(int clientId, void* arg1, void* arg2, void* arg3, void* arg4,
                              void* arg5) {
  trace(TRACE_MSG, "MSG: Inside vkl_async_refresh()\n");
  (void)arg1;
  (void)arg2;
  (void)arg3;
  (void)arg4;
  (void)arg5;
  return NotOffered(clientId, kFuncAsyncRefresh);
}

VKL_API int vkl_cancel(int clientId, void* arg1, void* arg2) {
  trace(TRACE_MSG, "MSG: Inside vkl_cancel()\n");
  (void)arg1;
  (void)arg2;
  return NotOffered(clientId, kFuncCancel);
}

VKL_API int vkl_create_client_view(void* arg1, void* arg2, void* arg3, void* arg4, void* arg5,
                                   void* arg6, void* arg7) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_client_view()\n");
  (void)arg1;
  (void)arg2;
  (void)arg3;
  (void)arg4;
  (void)arg5;
  (void)arg6;
  (void)arg7;
  return 1;
}

VKL_API int vkl_get_command_info(int clientId, int commandId, int infoType, void* buffer,
                                 int* outLength) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_command_info()\n");
  ClientRef client;
  const bool found =
      ValidateDataCenterList() == 0 && ValidateDataCenter(clientId, client) == 0;
  const bool entered = found && client.Enter();
  // Not inside a call of its own on this client (another thread's, or none
  // on this thread): the callback running may be that of a refusal, whose
  // details this thread keeps, even when the other thread has dropped the
  // client since.
  if (!entered || !client.OthersInProgress()) {
    if (const CommandInfo* refusal = RefusalBeingReported(clientId, commandId))
      return refusal->Read(infoType, buffer, outLength);
  }
  if (!found) return VKL_ERR_INVALID_CLIENTID;
  // Its codes are returned, never reported, so a refusal reports nothing.
  if (!entered) return VKL_ERR_INVALID_SEQUENCE;
  if (client->IsOrphaned()) return VKL_ERR_INVALID_CLIENTID;
  return client->GetCommandInfo(commandId, infoType, buffer, outLength);
}

}  // extern "C"
