// DataCenter: one client's context, everything the library holds behind a
// client id: its error reporter, its connect properties, its pending command
// information, its catalog cache and its server control.
#pragma once

#include <atomic>
#include <memory>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/CallGate.h"
#include "src/client/CommandInfo.h"
#include "src/collect/Cache.h"
#include "src/client/SecretText.h"
#include "src/core/Base.h"
#include "src/core/Error.h"
#include "src/core/ItemList.h"
#include "src/core/MemberLists.h"
#include "src/view/Alarm.h"
#include "vkl.h"

class Counters;
class ServerControl;
class View;

// Function ids of the client context's own operations.
inline constexpr int FUNC_DATACENTER_INITIALIZE = 39;
inline constexpr int FUNC_CACHE_PROPERTY = 58;

class DataCenter : public Base, public ErrorClientContext, public AlarmClientContext {
 public:
  // A context of the given API version (vkl_connect_alloc passes 2).
  explicit DataCenter(int apiVersion);
  // A context of API version 1 whose reporter calls this callback.
  explicit DataCenter(VKL_ERROR_CALLBACK callback);
  ~DataCenter() override;
  DataCenter(const DataCenter&) = delete;
  DataCenter& operator=(const DataCenter&) = delete;

  // Sets, gets or clears connect property `property` (action 0, 1, 2); see
  // vkl.h for what the value buffer holds. 0 done; 1 failure; 8 value buffer
  // missing for a property that needs one (not reported).
  int ConnectProps(int action, int property, void* buffer, int length, int* outLength);
  // Connects with the properties. 0 connected; 1 failure.
  int ConnectEx();
  // Makes the server control for the mode and connects it. 0 / 1.
  int Initialize(int serverMode, const std::string& serverName, const std::string& userName,
                 const std::string& password, const std::string& applicationName,
                 const std::string& interfacesFile, int packetSize, int loginTimeout);
  // The connect-time catalog load, the counter set and the server's trace
  // flag; each 0 / 1.
  int LoadCache();
  int CreateCounter();
  // The counter set of the connection just made (CreateCounter); when it
  // cannot be made the context keeps none and reports "Internal error."
  // under functionId, since the client cannot serve counter statistics.
  // 0 / 1.
  int MakeCounters(int functionId);
  int TurnOnTraceFlags();
  // Ends the connection of an 11.1 client; it stays registered. 0 / 1.
  int Close();
  // Historical mode: the Corvath Server's recording and playback sessions.
  // Each builds one request and executes it; 0 accepted, 1 otherwise.
  // Sends the request text through the control and reads its status
  // table: 0 when the answer holds no table or one row with status 0.
  int ExecuteCorvathCommand(ServerControl* control, const std::string& text);
  // *sessionId gets the new session's id (0 until it is known).
  int CreateRecordingSession(const char* first, int number, const char* third,
                             const char* fourth, const char* fifth, int protection,
                             int errorOption, int scriptType, int* sessionId);
  int InitiateRecording();
  int TerminateRecording(int sessionId, int deletionOption);
  int CreatePlaybackSession(const int* sessionIds, int count, const char* first,
                            const char* second, int summarization, int interval, int allow,
                            int missingData, int target, const char* third, int protection,
                            int scriptType, int deletionOption, int unused);
  int InitiatePlayback();
  int TerminatePlayback();
  int DeleteHistoricalDataFiles(int firstId, int lastId);

  // Views, refresh and read-back; each 0 done, 1 failure (reported).
  int CreateView(const VKL_DATAITEM* items, int count, const char* viewName, int* viewId);
  int DropView(int viewId);
  // apiVersion is the calling function's (1 vkl_refresh, 2 vkl_refresh_ex).
  int Refresh(void* userArg, VKL_REFRESH_CALLBACK callback, int sampleCount, int apiVersion);
  int GetDataItemValue(int viewId, const VKL_DATAITEM* item, int row, VKL_VALUE* value);
  int GetRowCount(int viewId, int* rowCount);
  // The view of that id in *view (may be null); 1 (reported) for none.
  int ValidateView(int viewId, View** view);
  // ValidateView for a change only a live client makes itself (a filter or
  // an alarm dropped): a historical client is refused with 24.
  int ValidateLiveView(int viewId, View** view);
  // 1 when the client has no views.
  int PrintServerCommands();
  // The request with the keys it implies appended; 1 when out of memory.
  int AddImpliedKeys(const VKL_DATAITEM* items, int count, std::vector<VKL_DATAITEM>& out);
  // Duplicates and the combination rules of the server's version. 0 / 1.
  int ValidateDataItems(const VKL_DATAITEM* items, int count);
  ViewList* GetPtrViewList() { return &views_; }
  // Appends a blank and each Zarnex Server statement of every view, in view
  // order, to batch, and each statement's view id to viewIds. 0; 1 when an
  // id cannot be kept; 2 when out of memory.
  static int BuildStatementBatch(ViewList* views, std::string& batch, IntList* viewIds);

  // The catalog cache's property (only 2, built-in sample data). 0 / 1
  // (reported by the cache).
  int SetProperty(int property, void* buffer);
  void SetCharset(const char* name);
  // One detail of the command-information entry under commandId; 0 or a
  // code, never reported.
  int GetCommandInfo(int commandId, int infoType, void* buffer, int* outLength);

  // True when it has a server control and that control is connected.
  bool IsConnected() const;
  // True when its server control is the Corvath Server's: filters and
  // alarms are then announced to that server as they are made.
  bool HasHistoricalControl() const;
  // True when the error reporter has a callback of the client's version.
  bool HasErrorCallback() const;

  Error* GetPtrError() { return &error_; }
  ServerControl* GetPtrServerControl() const { return serverControl_; }
  CommandInfoList* GetPtrCommandInfoList() { return &commandInfo_; }
  Cache* GetPtrCache() { return &cache_; }
  // The live connection's counter set; null when there is none.
  Counters* GetPtrCounter() const { return counters_.get(); }
  // Read whole even while another thread's call sets it (a refusal's report
  // hands it to the callback).
  void* GetUserData() const { return userData_.load(std::memory_order_relaxed); }
  int GetClientId() const { return clientId_; }
  // Stores the id the registry gave, here and in the error reporter.
  void SetClientId(int id);
  int GetApiVersion() const { return apiVersion_; }
  const std::string& GetApplicationName() const { return applicationName_; }
  const std::string& GetInterfacesFile() const { return interfacesFile_; }
  const std::string& GetServerName() const { return serverName_; }
  const std::string& GetUserName() const { return userName_; }
  // For the connect only; never traced or handed to the application.
  const std::string& GetPassword() const { return password_.Get(); }
  int GetLoginTimeout() const { return loginTimeout_; }
  int GetPacketSize() const { return packetSize_; }
  void* GetSpare() const { return spare_; }
  int GetServerMode() const { return serverMode_; }
  int GetPlaybackFlag() const { return playbackFlag_; }
  void SetPlaybackFlag(int flag) { playbackFlag_ = flag; }
  const std::string& GetCharset() const { return charset_; }

  // The gate a call passes before it touches this context (see
  // ClientRegistry.h).
  vkl::os::CallGate& GetCallGate() { return gate_; }

  // Holds on this context (each registry lookup for a call takes one); the
  // context is not freed while one is held.
  void BeginCall() { callsInProgress_.fetch_add(1, std::memory_order_acq_rel); }
  // Ends one call. True when the registry had let go of the context and
  // this was the last call on it: the caller then deletes it. The count is
  // the last thing touched, since a context still registered may be
  // deleted by its remover as soon as the count is 0.
  bool EndCall() {
    return callsInProgress_.fetch_sub(1, std::memory_order_acq_rel) == kOrphaned + 1;
  }
  int CallsInProgress() const {
    return callsInProgress_.load(std::memory_order_acquire) & ~kOrphaned;
  }
  // Marks a context that the registry has let go of; made by one of its
  // holds, so the mark and the count change as one, and whichever hold ends
  // last deletes it.
  void SetOrphaned() { callsInProgress_.fetch_add(kOrphaned, std::memory_order_acq_rel); }
  bool IsOrphaned() const {
    return (callsInProgress_.load(std::memory_order_acquire) & kOrphaned) != 0;
  }

  // ErrorClientContext: what the error reporter needs for an 11.1 report.
  void* GetErrorUserData() override { return GetUserData(); }
  bool ContainsCommandInfo(int commandId) override;
  int GetCommandInfoKind(int commandId) override;
  void SetCommandInfoKind(int commandId, int kind) override;
  void SetCommandInfoError(int commandId, const ErrorDetails& details) override;
  ErrorDetails GetCommandInfoError(int commandId) override;
  int InsertErrorCommandInfo(int commandId, const ErrorDetails& details) override;
  void RemoveCommandInfo(int commandId) override;

  // AlarmClientContext: what a firing alarm needs (the catalog's server
  // name and clock, the alarm entries).
  std::string GetAlarmServerName() override;
  OVTime GetAlarmServerTime() override;
  void SetCommandInfoAlarm(int commandId, const AlarmDetails& details) override;
  int InsertAlarmCommandInfo(int commandId, const AlarmDetails& details) override;

  // Filters and alarms on a data item of a view. Create: 0, or the failure
  // code (reported); the filter waits as the item's pending filter until
  // the next refresh. The alarm forms take the callback of the caller's
  // convention (the plain functions' or the _ex functions'). Drop: 0 / 1.
  int CreateFilter(int viewId, const VKL_DATAITEM* item, int filterType, const VKL_VALUE* values,
                   int valueCount, int valueDataType, int* filterId);
  int DropFilter(int viewId, int filterId);
  int CreateAlarm(int viewId, const VKL_DATAITEM* item, const VKL_VALUE* threshold,
                  int valueDataType, int actionType, const char* actionText, void* userData,
                  VKL_ALARM_CALLBACK callback, int* alarmId);
  int CreateAlarm(int viewId, const VKL_DATAITEM* item, const VKL_VALUE* threshold,
                  int valueDataType, int actionType, const char* actionText, void* userData,
                  VKL_CALLBACK callback, int* alarmId);
  int DropAlarm(int viewId, int alarmId);

 private:
  // The view and its data item of the pair, checked; 0, or the code.
  int FindFilterItem(int viewId, const VKL_DATAITEM* item, int functionId, View** view,
                     DataItem** dataItem);
  template <class Callback>
  int CreateAlarmWith(int viewId, const VKL_DATAITEM* item, const VKL_VALUE* threshold,
                      int valueDataType, int actionType, const char* actionText, void* userData,
                      Callback callback, int* alarmId, int apiVersion);

 public:

 private:
  int Report(int code, int severity, int functionId);
  // Reports only when the reporter has a callback of the client's version.
  void ReportIfCallback(int code, int severity, int functionId);
  void DeleteServerControl();
  // The checks InitiateRecording, InitiatePlayback and TerminatePlayback
  // share: connected, a server control, historical mode. 0 / 1 (reported).
  int CheckHistoricalRequest(int functionId, int modeFunctionId);
  int LiveRefresh();
  int PlaybackRefresh(int sampleCount);

  Error error_;
  CommandInfoList commandInfo_;
  Cache cache_;
  // After the cache, before the views: the views read both.
  std::unique_ptr<Counters> counters_;
  ViewList views_;
  int clientId_ = 0;
  ServerControl* serverControl_ = nullptr;  // owned; ended by DestroyServerControl
  int apiVersion_;
  std::atomic<void*> userData_{nullptr};
  std::string applicationName_;
  std::string interfacesFile_;
  SecretText password_;
  std::string serverName_;
  std::string userName_;
  int loginTimeout_ = 0;
  int packetSize_ = 0;
  void* spare_ = nullptr;
  int serverMode_ = VKL_SERVER_MODE_LIVE;
  int playbackFlag_ = 0;
  std::string charset_;
  // Calls in progress, plus kOrphaned once the registry has let go.
  static constexpr int kOrphaned = 1 << 30;
  std::atomic<int> callsInProgress_{0};
  vkl::os::CallGate gate_;
};

template <>
struct ListIdTraits<DataCenter> {
  static int32_t GetId(const DataCenter& d) { return d.GetClientId(); }
  static void SetId(DataCenter& d, int32_t id) { d.SetClientId(id); }
};
