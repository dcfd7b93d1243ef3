// The programming interface for views, refresh and read-back. Each function
// checks the client id and hands the work to one method of the client's
// context.
#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "vkl.h"

namespace {

constexpr int kFuncDropView = 0;
constexpr int kFuncRefresh = 32;

constexpr int kFuncCreateView = 16;
constexpr int kFuncNone = 0;

// The client, entered into its call gate (so that a call made from one of
// its callbacks is seen as one); 10 for an unknown client, 1 when another
// thread is inside a call on it (30 was reported to this thread).
int Enter(int clientId, ClientRef& ref, int functionId) {
  const int found = FindClient(clientId, ref, functionId);
  if (found == 0) return 0;
  return found == VKL_ERR_INVALID_CLIENTID ? found : 1;
}

int Result(int done) { return done == 0 ? 0 : 1; }

}  // namespace

extern "C" {

VKL_API int vkl_create_view(int clientId, const VKL_DATAITEM* items, int count, const char* viewName,
                            int* viewId) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_view()\n");
  // The hold and the call gate keep the client from being dropped while the
  // view is made; nothing shared with other clients is held across the
  // server round trips or the error callback.
  ClientRef client;
  if (const int found = Enter(clientId, client, kFuncCreateView)) return found;
  // A view is announced to its server as it is made.
  if (RefusedInsideCallback(client, kFuncCreateView)) return 1;
  return Result(client->CreateView(items, count, viewName, viewId));
}

VKL_API int vkl_drop_view(int clientId, int viewId) {
  trace(TRACE_MSG, "MSG: Inside vkl_drop_view()\n");
  ClientRef client;
  if (const int found = Enter(clientId, client, kFuncDropView)) return found;
  if (RefusedInsideCallback(client, kFuncDropView)) return 1;
  return Result(client->DropView(viewId));
}

VKL_API int vkl_refresh(int clientId, void* userArg, VKL_REFRESH_CALLBACK callback, int sampleCount) {
  trace(TRACE_MSG, "MSG: Inside vkl_refresh()\n");
  ClientRef client;
  if (const int found = Enter(clientId, client, kFuncRefresh)) return found;
  if (RefusedInsideCallback(client, kFuncRefresh)) return 1;
  return Result(client->Refresh(userArg, callback, sampleCount, VKL_API_VER_PRE11_1));
}

VKL_API int vkl_refresh_ex(int clientId, int sampleCount) {
  trace(TRACE_MSG, "MSG: Inside vkl_refresh_ex()\n");
  ClientRef client;
  if (const int found = Enter(clientId, client, kFuncRefresh)) return found;
  if (RefusedInsideCallback(client, kFuncRefresh)) return 1;
  return Result(client->Refresh(nullptr, nullptr, sampleCount, VKL_API_VER_11_1));
}

VKL_API int vkl_get_row_count(int clientId, int viewId, int* rowCount) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_row_count()\n");
  ClientRef client;
  if (const int found = Enter(clientId, client, kFuncNone)) return found;
  return Result(client->GetRowCount(viewId, rowCount));
}

VKL_API int vkl_get_dataitem_value(int clientId, int viewId, const VKL_DATAITEM* item, int row,
                                   VKL_VALUE* value) {
  trace(TRACE_MSG, "MSG: Inside vkl_get_dataitem_value()\n");
  ClientRef client;
  if (const int found = Enter(clientId, client, kFuncNone)) return found;
  return Result(client->GetDataItemValue(viewId, item, row, value));
}

VKL_API int vkl_print_server_commands(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_print_server_commands()\n");
  ClientRef client;
  if (Enter(clientId, client, kFuncNone) != 0) return 1;
  return Result(client->PrintServerCommands());
}

}  // extern "C"
