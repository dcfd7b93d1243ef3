// The client context's recording and playback sessions on the Corvath
// Server: every step is one request, built as text and executed through the
// historical server control. The library keeps no session state of its own
// beyond the playback flag; session ids belong to the application.
#include <cstdint>
#include <new>
#include <string>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/client/CorvathRequests.h"
#include "src/client/DataCenter.h"
#include "src/core/Keywords.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "src/view/View.h"

namespace {

constexpr int kFuncCreatePlaybackSession = 14;
constexpr int kFuncCreateRecordingSession = 15;
constexpr int kFuncInitiatePlayback = 29;
constexpr int kFuncInitiateRecording = 30;
constexpr int kFuncTerminatePlayback = 34;
constexpr int kFuncTerminateRecording = 35;

constexpr int kRequestInitiateRecording = 4;
constexpr int kRequestInitiatePlayback = 9;
constexpr int kRequestTerminatePlayback = 11;
constexpr int kSummarizationByInterval = 2;

bool HasKeyword(int table, int code) { return cv_keyword_name_from_code(table, code) != nullptr; }

// The first value of a table's only row when it is a whole number; false
// for any other shape or kind.
bool OnlyRowNumber(VKLTable* table, int32_t& value) {
  if (table == nullptr || !table->IsPopulate() || table->GetRowCount() != 1 ||
      table->GetColCount() < 1)
    return false;
  OVItem* item = nullptr;
  if (table->GetPtrItem(0, 0, &item) != 0 || item == nullptr) return false;
  switch (item->GetItemTypeVal()) {
    case OV_ITEM_LONG: value = item->GetOVLongItem(); return true;
    case OV_ITEM_INT: value = item->GetOVIntItem(); return true;
    default: return false;
  }
}

bool IsHistorical(const ServerControl* control) {
  return control->GetServerMode() == VKL_SERVER_MODE_HISTORICAL;
}

}  // namespace

int DataCenter::ExecuteCorvathCommand(ServerControl* control, const std::string& text) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::ExecuteCorvathCommand()\n");
  if (control == nullptr) return 1;
  trace(TRACE_STMT, "STMT: %s\n", text.c_str());
  if (control->SetServerCommand(VKL_SERVER_T_CV, text.c_str()) != 0) return 1;
  // A failed send has been reported by the server control.
  if (control->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT) != 0) {
    control->CleanupCommandResults(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
    return 1;
  }
  OVCommandHandler* handler = control->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
  if (handler == nullptr) return 1;
  int result = 0;
  // An answer without any table accepts the request.
  if (handler->GetTableCount() != 0) {
    int32_t status = -1;
    result = OnlyRowNumber(handler->GetTable(0), status) && status == 0 ? 0 : 1;
  }
  control->CleanupCommandResults(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
  return result;
}

int DataCenter::CreateRecordingSession(const char* first, int number, const char* third,
                                       const char* fourth, const char* fifth, int protection,
                                       int errorOption, int scriptType, int* sessionId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::CreateRecordingSession()\n");
  if (sessionId != nullptr) *sessionId = 0;
  if (!IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, kFuncCreateRecordingSession);
    return 1;
  }
  // Without somewhere to put the new id the session could never be used.
  if (sessionId == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateRecordingSession);
    return 1;
  }
  if (first == nullptr || !HasKeyword(KW_PROTECTION_LEVEL, protection) ||
      !HasKeyword(KW_ERROR_OPTION, errorOption) || !HasKeyword(KW_SCRIPT_TYPE, scriptType))
    return 1;
  if (serverControl_ == nullptr) return 1;
  if (!IsHistorical(serverControl_)) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, 0);
    return 1;
  }
  std::string text;
  if (BuildCvRecordingSession(first, number, third, fourth, fifth, protection, errorOption,
                              scriptType, text) != 0)
    return 1;
  if (ExecuteCorvathCommand(serverControl_, text) != 0) return 1;

  // The new session's id, which the application needs for every later step.
  if (BuildCvLatestSessionId(text) != 0) return 1;
  trace(TRACE_STMT, "STMT: %s\n", text.c_str());
  if (serverControl_->SetServerCommand(VKL_SERVER_T_CV, text.c_str()) != 0) return 1;
  if (serverControl_->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT) != 0) {
    serverControl_->CleanupCommandResults(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
    return 1;
  }
  OVCommandHandler* handler =
      serverControl_->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
  if (handler == nullptr) return 1;
  int32_t id = 0;
  // An answer without the id table is no id at all.
  const bool found = handler->GetTableCount() != 0 && OnlyRowNumber(handler->GetTable(0), id);
  serverControl_->CleanupCommandResults(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
  if (!found) return 1;
  *sessionId = static_cast<int>(id);
  return 0;
}

int DataCenter::CheckHistoricalRequest(int functionId, int modeFunctionId) {
  if (!IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, functionId);
    return 1;
  }
  if (serverControl_ == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, functionId);
    return 1;
  }
  if (!IsHistorical(serverControl_)) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, modeFunctionId);
    return 1;
  }
  return 0;
}

int DataCenter::InitiateRecording() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::InitiateRecording()\n");
  if (CheckHistoricalRequest(kFuncInitiateRecording, kFuncInitiateRecording) != 0) return 1;
  std::string text;
  if (BuildCvBareRequest(kRequestInitiateRecording, text) != 0) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncInitiateRecording);
    return 1;
  }
  if (ExecuteCorvathCommand(serverControl_, text) != 0) return 1;
  // The recording now runs on the server: the client's views go, and its
  // view ids start again at 1.
  views_.ClearAndDestroy();
  return 0;
}

int DataCenter::TerminateRecording(int sessionId, int deletionOption) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::TerminateRecording()\n");
  if (!HasKeyword(KW_DELETION_OPTION, deletionOption)) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_FAILURE, 0);
    return 1;
  }
  if (serverControl_ == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncTerminateRecording);
    return 1;
  }
  if (!IsHistorical(serverControl_)) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, 0);
    return 1;
  }
  std::string text;
  if (BuildCvTerminateRecording(sessionId, deletionOption, text) != 0) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncTerminateRecording);
    return 1;
  }
  return ExecuteCorvathCommand(serverControl_, text);
}

int DataCenter::CreatePlaybackSession(const int* sessionIds, int count, const char* first,
                                      const char* second, int summarization, int interval,
                                      int allow, int missingData, int target, const char* third,
                                      int protection, int scriptType, int deletionOption,
                                      int unused) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::CreatePlaybackSession()\n");
  (void)unused;
  if (!IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, kFuncCreatePlaybackSession);
    return 1;
  }
  if (serverControl_ == nullptr) return 1;
  if (!IsHistorical(serverControl_)) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, 0);
    return 1;
  }
  if ((summarization != kSummarizationByInterval &&
       !HasKeyword(KW_SUMMARIZATION, summarization)) ||
      !HasKeyword(KW_ALLOW_OPTION, allow) || !HasKeyword(KW_MISSING_DATA, missingData) ||
      !HasKeyword(KW_TARGET, target) || !HasKeyword(KW_PROTECTION_LEVEL, protection) ||
      !HasKeyword(KW_SCRIPT_TYPE, scriptType) || !HasKeyword(KW_DELETION_OPTION, deletionOption))
    return 1;
  // A negative count would read before the array as much as none at all.
  if (count < 1 || sessionIds == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreatePlaybackSession);
    return 1;
  }
  std::string text;
  if (BuildCvPlaybackSession(sessionIds, count, first, second, summarization, interval, allow,
                             missingData, target, third, protection, scriptType, deletionOption,
                             text) != 0)
    return 1;
  if (ExecuteCorvathCommand(serverControl_, text) != 0) return 1;
  // Only a session the server made turns the client's views into playback
  // views; a refused one leaves the client as it was.
  playbackFlag_ = 1;
  return 0;
}

int DataCenter::InitiatePlayback() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::InitiatePlayback()\n");
  if (CheckHistoricalRequest(kFuncInitiatePlayback, kFuncInitiatePlayback) != 0) return 1;
  std::string text;
  if (BuildCvBareRequest(kRequestInitiatePlayback, text) != 0) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncInitiatePlayback);
    return 1;
  }
  return ExecuteCorvathCommand(serverControl_, text);
}

int DataCenter::TerminatePlayback() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::TerminatePlayback()\n");
  if (CheckHistoricalRequest(kFuncTerminatePlayback, 0) != 0) return 1;
  std::string text;
  if (BuildCvBareRequest(kRequestTerminatePlayback, text) != 0) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncTerminatePlayback);
    return 1;
  }
  // Asked to end, the client no longer treats its views as playback views,
  // whatever the server answers.
  playbackFlag_ = 0;
  return ExecuteCorvathCommand(serverControl_, text);
}

int DataCenter::DeleteHistoricalDataFiles(int firstId, int lastId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::DeleteHistoricalDataFiles()\n");
  // Before a connect, or after a connect that failed before its login,
  // there is no server to ask.
  if (serverControl_ == nullptr) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, 0);
    return 1;
  }
  if (!IsHistorical(serverControl_)) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, 0);
    return 1;
  }
  std::string text;
  if (BuildCvDeleteData(firstId, lastId, text) != 0) return 1;
  return ExecuteCorvathCommand(serverControl_, text);
}
