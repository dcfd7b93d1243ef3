// The programming interface for filters and alarms: each function checks the
// client id and hands the work to the client's context.
#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "vkl.h"

namespace {

constexpr int kFuncNone = 0;
constexpr int kFuncCreateAlarm = 11;
constexpr int kFuncCreateFilter = 13;

// 10 for a client id that is not registered; 1 when another thread is
// inside a call on the client (30 was reported to this thread).
int NotFound(int found) { return found == VKL_ERR_INVALID_CLIENTID ? found : 1; }

int Result(int done) { return done == 0 ? 0 : 1; }

// A historical client's filters and alarms are announced to the Corvath
// Server as they are made, so from inside a callback they are refused as
// every server call is; a live client's are the library's alone.
bool RefusedAnnouncement(ClientRef& client, int functionId) {
  return client->HasHistoricalControl() && RefusedInsideCallback(client, functionId);
}

}  // namespace

extern "C" {

VKL_API int vkl_create_filter(int clientId, int viewId, const VKL_DATAITEM* item, int filterType,
                              const VKL_VALUE* values, int valueCount, int valueDataType,
                              int* filterId) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_filter()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncCreateFilter)) return NotFound(found);
  if (RefusedAnnouncement(client, kFuncCreateFilter)) return 1;
  return Result(
      client->CreateFilter(viewId, item, filterType, values, valueCount, valueDataType, filterId));
}

VKL_API int vkl_drop_filter(int clientId, int viewId, int filterId) {
  trace(TRACE_MSG, "MSG: Inside vkl_drop_filter()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncNone)) return NotFound(found);
  if (RefusedInsideCallback(client, kFuncNone)) return 1;
  return Result(client->DropFilter(viewId, filterId));
}

VKL_API int vkl_create_alarm(int clientId, int viewId, const VKL_DATAITEM* item,
                             const VKL_VALUE* threshold, int valueDataType, int actionType,
                             const char* actionText, void* userData, VKL_ALARM_CALLBACK callback,
                             int* alarmId) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_alarm()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncCreateAlarm)) return NotFound(found);
  if (RefusedAnnouncement(client, kFuncCreateAlarm)) return 1;
  return Result(client->CreateAlarm(viewId, item, threshold, valueDataType, actionType, actionText,
                                    userData, callback, alarmId));
}

VKL_API int vkl_create_alarm_ex(int clientId, int viewId, const VKL_DATAITEM* item,
                                const VKL_VALUE* threshold, int valueDataType, int actionType,
                                const char* actionText, void* userData, VKL_CALLBACK callback,
                                int* alarmId) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_alarm_ex()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncCreateAlarm)) return NotFound(found);
  if (RefusedAnnouncement(client, kFuncCreateAlarm)) return 1;
  return Result(client->CreateAlarm(viewId, item, threshold, valueDataType, actionType, actionText,
                                    userData, callback, alarmId));
}

VKL_API int vkl_drop_alarm(int clientId, int viewId, int alarmId) {
  trace(TRACE_MSG, "MSG: Inside vkl_drop_alarm()\n");
  ClientRef client;
  if (const int found = FindClient(clientId, client, kFuncNone)) return NotFound(found);
  if (RefusedInsideCallback(client, kFuncNone)) return 1;
  return Result(client->DropAlarm(viewId, alarmId));
}

}  // extern "C"
