// The programming interface for recording and playback sessions on the
// Corvath Server. Each function checks the client id and hands the work to
// one method of the client's context.
#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "src/core/Trace.h"
#include "vkl.h"

namespace {

// Numbers handed to FindClient with the client id. They matter only when another thread is inside
// a call on the same client: ReportRefusal then passes the number to the client's error callback
// to show which function was refused. An unknown client id is returned as 10 with no report, so
// the number goes unused there.
constexpr int kFuncCreatePlaybackSession = 14;
constexpr int kFuncCreateRecordingSession = 15;
constexpr int kFuncInitiatePlayback = 29;
constexpr int kFuncInitiateRecording = 30;
constexpr int kFuncTerminatePlayback = 34;
constexpr int kFuncTerminateRecording = 35;
// A refused delete reaches the callback with function id 0, which other calls such as
// vkl_drop_view also use, so the id alone does not identify it.
constexpr int kFuncDeleteHistoricalDataFiles = 0;

// The client, entered for a call that sends a request to the Corvath
// Server: 0, 10 for no such client, else 1 (the refusal has been reported:
// another thread is inside a call on the client, or the call comes from one
// of the client's own callbacks).
int EnterToSend(int clientId, ClientRef& client, int functionId) {
  if (const int found = FindClient(clientId, client, functionId))
    return found == VKL_ERR_INVALID_CLIENTID ? found : 1;
  return RefusedInsideCallback(client, functionId) ? 1 : 0;
}

// Every nonzero result of the context becomes 1, so a 10 from these functions can only come from
// NotFound.
int Result(int done) { return done == 0 ? 0 : 1; }

}  // namespace

extern "C" {

VKL_API int vkl_create_recording_session(int clientId, const char* text1, int number,
                                         const char* text3, const char* text4,
                                         const char* text5, int protection, int errorOption,
                                         int scriptType, int* sessionId) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_recording_session()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncCreateRecordingSession)) return refused;
  return Result(client->CreateRecordingSession(text1, number, text3, text4, text5,
                                               protection, errorOption, scriptType, sessionId));
}

VKL_API int vkl_initiate_recording(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_initiate_recording()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncInitiateRecording)) return refused;
  return Result(client->InitiateRecording());
}

VKL_API int vkl_terminate_recording(int clientId, int sessionId, int deletionOption) {
  trace(TRACE_MSG, "MSG: Inside vkl_terminate_recording()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncTerminateRecording)) return refused;
  return Result(client->TerminateRecording(sessionId, deletionOption));
}

VKL_API int vkl_create_playback_session(int clientId, const int* sessionIds, int count,
                                        const char* text1, const char* text2,
                                        int summarization, int interval, int allow,
                                        int missingData, int target, const char* text3,
                                        int protection, int scriptType, int deletionOption,
                                        int unused) {
  trace(TRACE_MSG, "MSG: Inside vkl_create_playback_session()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncCreatePlaybackSession)) return refused;
  return Result(client->CreatePlaybackSession(sessionIds, count, text1, text2, summarization,
                                              interval, allow, missingData, target, text3,
                                              protection, scriptType, deletionOption, unused));
}

VKL_API int vkl_initiate_playback(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_initiate_playback()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncInitiatePlayback)) return refused;
  return Result(client->InitiatePlayback());
}

VKL_API int vkl_terminate_playback(int clientId) {
  trace(TRACE_MSG, "MSG: Inside vkl_terminate_playback()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncTerminatePlayback)) return refused;
  return Result(client->TerminatePlayback());
}

VKL_API int vkl_delete_historical_data_files(int clientId, int firstId, int lastId) {
  trace(TRACE_MSG, "MSG: Inside vkl_delete_historical_data_files()\n");
  ClientRef client;
  if (const int refused = EnterToSend(clientId, client, kFuncDeleteHistoricalDataFiles)) return refused;
  return Result(client->DeleteHistoricalDataFiles(firstId, lastId));
}

}  // extern "C"
