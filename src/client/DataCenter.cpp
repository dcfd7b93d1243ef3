#include "src/client/DataCenter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "src/access/ServerControl.h"
#include "src/client/ClientSeams.h"
#include "src/collect/Counters.h"
#include "src/view/View.h"
#include "src/core/Trace.h"

namespace {

// Function ids handed to the reporter with an error, so that it can tell which call failed.
constexpr int kFuncClose = 4;
constexpr int kFuncConnectEx = 8;
// Sent to the Zarnex Server after every live connect; the blank at the end
// is part of the command text.
constexpr const char* kTraceFlagsCommand = "dbcc traceon(1202) ";
constexpr int kFuncConnectProps = 9;

// The password counts as text here, although ConnectProps keeps it apart from the four plain
// string properties.
bool IsTextProperty(int property) {
  return property == VKL_PROP_APPNAME || property == VKL_PROP_IFILE ||
         property == VKL_PROP_PASSWORD || property == VKL_PROP_SERVERNAME ||
         property == VKL_PROP_USERNAME;
}

// A malloc copy of text for the caller to free; null when it cannot be had.
char* HeapCopy(const std::string& text) {
  // One byte more than the text, for the terminator: a name of 3 characters takes 4 bytes. An
  // empty string still gives a one-byte block, so null means only that memory ran out.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

// error_ is declared before cache_, so it is already constructed when the cache receives its
// address. The base class and the command list get the same reporter in the body.
DataCenter::DataCenter(int apiVersion)
    : error_(apiVersion), cache_(nullptr, &error_), apiVersion_(apiVersion) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::DataCenter()\n");
  SetPtrError(&error_);
  commandInfo_.SetPtrError(&error_);
}

// This form fixes the API version to the older one, so HasErrorCallback looks at the plain handler
// set here and the calls that need 11.1, such as ConnectProps and Close, refuse this client.
DataCenter::DataCenter(VKL_ERROR_CALLBACK callback)
    : error_(VKL_API_VER_PRE11_1), cache_(nullptr, &error_), apiVersion_(VKL_API_VER_PRE11_1) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::DataCenter()\n");
  SetPtrError(&error_);
  commandInfo_.SetPtrError(&error_);
  error_.SetErrorHandler(callback);
}

DataCenter::~DataCenter() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::~DataCenter()\n");
  // The server control goes first: ending it drops the connections, which
  // may still report through this context's reporter.
  DeleteServerControl();
  // The views read the counter set and the cache, so they are destroyed while both still exist.
  views_.ClearAndDestroy();
  counters_.reset();
}

// The member is cleared before the control is destroyed, so anything that asks this context during
// the teardown, such as IsConnected, finds no control instead of one half destroyed. Calling it
// with no control does nothing, which lets Close, a failed connect and the destructor all use it.
void DataCenter::DeleteServerControl() {
  if (serverControl_ == nullptr) return;
  ServerControl* control = serverControl_;
  serverControl_ = nullptr;
  DestroyServerControl(control);
}

void DataCenter::SetClientId(int id) {
  clientId_ = id;
  error_.SetClientId(id);
}

// Each API version has its own handler slot, and only the slot of this client's version counts. A
// version that is neither of the two has no usable callback.
bool DataCenter::HasErrorCallback() const {
  if (apiVersion_ == VKL_API_VER_PRE11_1) return error_.GetErrorHandler() != nullptr;
  if (apiVersion_ == VKL_API_VER_11_1) return error_.GetErrorHandlerEx() != nullptr;
  return false;
}

bool DataCenter::IsConnected() const {
  return serverControl_ != nullptr && IsServerControlConnected(serverControl_);
}

bool DataCenter::HasHistoricalControl() const {
  return serverControl_ != nullptr && serverControl_->GetServerMode() == VKL_SERVER_MODE_HISTORICAL;
}

int DataCenter::Report(int code, int severity, int functionId) {
  return error_.DoErrCallback(code, severity, ERR_SRC_LIBRARY, functionId);
}

// Used where a client may not have set its callback yet, as during property calls before the
// connect. The caller still learns of the failure from the return value.
void DataCenter::ReportIfCallback(int code, int severity, int functionId) {
  if (HasErrorCallback()) Report(code, severity, functionId);
}

int DataCenter::ConnectProps(int action, int property, void* buffer, int length,
                             int* outLength) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::ConnectProps()\n");
  if (apiVersion_ != VKL_API_VER_11_1) {
    ReportIfCallback(VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncConnectProps);
    return 1;
  }
  if (buffer == nullptr && outLength == nullptr) {
    ReportIfCallback(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncConnectProps);
    return 1;
  }
  const bool text = IsTextProperty(property);
  // A text property may be read for its length alone.
  if (buffer == nullptr && !text) return VKL_ERR_INVALID_PARAMETER;

  std::string* textValue = nullptr;
  switch (property) {
    case VKL_PROP_APPNAME: textValue = &applicationName_; break;
    case VKL_PROP_IFILE: textValue = &interfacesFile_; break;
    case VKL_PROP_SERVERNAME: textValue = &serverName_; break;
    case VKL_PROP_USERNAME: textValue = &userName_; break;
    default: break;
  }

  switch (action) {
    case VKL_ACTION_SET: {
      if (text) {
        if (buffer == nullptr) return VKL_ERR_INVALID_PARAMETER;
        const char* source = *static_cast<const char* const*>(buffer);
        // A null text is no text to store, as a length below -1 is none.
        if (source == nullptr) {
          ReportIfCallback(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncConnectProps);
          return 1;
        }
        if (length < -1) {
          ReportIfCallback(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncConnectProps);
          return 1;
        }
        // An explicit length never takes the copy past the terminator.
        const std::size_t count = length == -1
                                      ? std::strlen(source)
                                      : strnlen(source, static_cast<std::size_t>(length));
        bool stored = true;
        if (property == VKL_PROP_PASSWORD) {
          stored = password_.Assign(source, count);
        } else {
          try {
            textValue->assign(source, count);
          } catch (const std::bad_alloc&) {
            stored = false;
          }
        }
        if (!stored) {
          ReportIfCallback(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, kFuncConnectProps);
          return 1;
        }
        return 0;
      }
      switch (property) {
        case VKL_PROP_ERROR_CALLBACK:
          error_.SetErrorHandler(*static_cast<VKL_CALLBACK*>(buffer));
          return 0;
        case VKL_PROP_LOGIN_TIMEOUT: loginTimeout_ = *static_cast<int*>(buffer); return 0;
        case VKL_PROP_PACKETSIZE: packetSize_ = *static_cast<int*>(buffer); return 0;
        case VKL_PROP_SERVERMODE: serverMode_ = *static_cast<int*>(buffer); return 0;
        case VKL_PROP_SPARE: spare_ = *static_cast<void**>(buffer); return 0;
        case VKL_PROP_USERDATA:
          userData_.store(*static_cast<void**>(buffer), std::memory_order_relaxed);
          return 0;
        default: return 1;
      }
    }
    case VKL_ACTION_GET: {
      if (property == VKL_PROP_PASSWORD) {
        ReportIfCallback(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncConnectProps);
        return 1;
      }
      if (textValue != nullptr) {
        if (buffer != nullptr) {
          char* copy = HeapCopy(*textValue);
          if (copy == nullptr) {
            ReportIfCallback(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, kFuncConnectProps);
            return 1;
          }
          *static_cast<char**>(buffer) = copy;
        }
        if (outLength != nullptr) *outLength = static_cast<int>(textValue->size());
        return 0;
      }
      switch (property) {
        case VKL_PROP_ERROR_CALLBACK:
          *static_cast<VKL_CALLBACK*>(buffer) = error_.GetErrorHandlerEx();
          return 0;
        case VKL_PROP_LOGIN_TIMEOUT: *static_cast<int*>(buffer) = loginTimeout_; return 0;
        case VKL_PROP_PACKETSIZE: *static_cast<int*>(buffer) = packetSize_; return 0;
        case VKL_PROP_SERVERMODE: *static_cast<int*>(buffer) = serverMode_; return 0;
        case VKL_PROP_SPARE: *static_cast<void**>(buffer) = spare_; return 0;
        case VKL_PROP_USERDATA: *static_cast<void**>(buffer) = GetUserData(); return 0;
        default: return 1;
      }
    }
    case VKL_ACTION_CLEAR: {
      if (textValue != nullptr) {
        textValue->clear();
        return 0;
      }
      switch (property) {
        case VKL_PROP_PASSWORD: password_.Clear(); return 0;
        case VKL_PROP_ERROR_CALLBACK:
          ReportIfCallback(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncConnectProps);
          return 1;
        case VKL_PROP_LOGIN_TIMEOUT: loginTimeout_ = 0; return 0;
        case VKL_PROP_PACKETSIZE: packetSize_ = 0; return 0;
        case VKL_PROP_SERVERMODE: serverMode_ = VKL_SERVER_MODE_LIVE; return 0;
        case VKL_PROP_SPARE: spare_ = nullptr; return 0;
        case VKL_PROP_USERDATA: userData_.store(nullptr, std::memory_order_relaxed); return 0;
        default: return 1;
      }
    }
    default:
      return 1;
  }
}

// Returns 0 only when every step for the chosen mode has succeeded. Whether a failure leaves a
// connection behind depends on the step: before the catalog load it does not, after that it does.
int DataCenter::ConnectEx() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::ConnectEx()\n");
  // A missing callback is itself one of the refused cases, so the report is conditional. Past this
  // point a callback is known to exist and Report is called directly.
  if (userName_.empty() || serverName_.empty() || !HasErrorCallback()) {
    ReportIfCallback(VKL_ERR_INVALID_PROPERTY, ERR_SEV_FAILURE, kFuncConnectEx);
    return 1;
  }
  // A second connect is refused rather than replacing the first. This also applies after a connect
  // that failed in a later step, because its connection is still open until Close.
  if (IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, kFuncConnectEx);
    return 1;
  }
  if (Initialize(serverMode_, serverName_, userName_, password_.Get(), applicationName_,
                 interfacesFile_, packetSize_, loginTimeout_) != 0) {
    // Initialize can fail with a control already stored, for instance one that did not connect.
    // Dropping it leaves the context without a connection, so ConnectEx can be tried again.
    DeleteServerControl();
    return 1;
  }
  // Historical clients skip the catalog load, the counter set and the trace flag command.
  if (serverMode_ == VKL_SERVER_MODE_HISTORICAL) return 0;
  // On any failure from here on the connection stays: the application
  // closes it.
  if (LoadCache() != 0) {
    cache_.CleanOutData();
    return 1;
  }
  if (MakeCounters(kFuncConnectEx) != 0) return 1;
  if (TurnOnTraceFlags() != 0) return 1;
  return 0;
}

int DataCenter::Initialize(int serverMode, const std::string& serverName,
                           const std::string& userName, const std::string& password,
                           const std::string& applicationName,
                           const std::string& interfacesFile, int packetSize, int loginTimeout) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::Initialize()\n");
  // ConnectProps accepts any number as the mode, so the value is checked here, before a login is
  // built from it.
  if (serverMode != VKL_SERVER_MODE_LIVE && serverMode != VKL_SERVER_MODE_HISTORICAL) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, FUNC_DATACENTER_INITIALIZE);
    return 1;
  }
  ServerControlLogin login;
  try {
    login.serverMode = serverMode;
    login.serverName = serverName;
    login.userName = userName;
    // Only the address is stored, so the login holds no second copy of the password. The
    // referenced string must stay alive until MakeServerControl has returned.
    login.password = &password;
    login.applicationName = applicationName;
    login.interfacesFile = interfacesFile;
    login.packetSize = packetSize;
    login.loginTimeout = loginTimeout;
    // The character set is passed on for live connections only.
    if (serverMode == VKL_SERVER_MODE_LIVE) login.charset = charset_;
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, FUNC_DATACENTER_INITIALIZE);
    return 1;
  }
  // The new control is made before the old one is dropped, so a failure here leaves serverControl_
  // as it was.
  ServerControl* control = MakeServerControl(login, &error_);
  if (control == nullptr) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, FUNC_DATACENTER_INITIALIZE);
    return 1;
  }
  DeleteServerControl();
  serverControl_ = control;
  // The server control has reported why it did not connect.
  if (!IsServerControlConnected(serverControl_)) return 1;
  // The cache is tied to the control only once the control is connected. Any nonzero result is
  // reduced to 1.
  return cache_.Initialize(serverControl_) != 0 ? 1 : 0;
}

int DataCenter::LoadCache() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::LoadCache()\n");
  // The first load reads what does not change while connected: data
  // caches, devices, engines, the server's name and version.
  cache_.SetLoadCacheData(1);
  cache_.SetLoadDeviceData(1);
  cache_.SetLoadEngineData(1);
  cache_.SetLoadZNNameData(1);
  cache_.SetLoadVersionData(1);
  cache_.SetLoadClockData(0);
  cache_.SetLoadDbData(0);
  cache_.SetLoadDbObjData(0);
  cache_.SetLoadMemUsageData(0);
  cache_.SetLoadPacketSizeData(0);
  cache_.SetLoadMaxSqlTextData(0);
  cache_.SetLoadProcessData(0);
  // The result is kept rather than returned at once, so that the flags below are reset after a
  // failed load too.
  const int rc = cache_.Load(serverControl_);
  // From now on every refresh reads the clock, whatever the first load did.
  cache_.SetLoadCacheData(0);
  cache_.SetLoadDeviceData(0);
  cache_.SetLoadEngineData(0);
  cache_.SetLoadZNNameData(0);
  cache_.SetLoadVersionData(0);
  cache_.SetLoadClockData(1);
  return rc != 0 ? 1 : 0;
}

// Needs a loaded cache and a server control. Any earlier set is dropped first, so a failure cannot
// leave the counters of a former connection in use.
int DataCenter::CreateCounter() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::CreateCounter()\n");
  counters_.reset();
  // The pools size their per-instance tables by the catalog just loaded.
  CounterInstances instances;
  try {
    instances = CounterInstancesOf(&cache_);
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, 0);
    return 1;
  }
  // Only version codes 2, 4, 6, 8 and 10 have counters. Any other code, such as 3 or 12, returns 1
  // without a report, and MakeCounters then reports it.
  switch (instances.versionCode) {
    case 2:
    case 4:
    case 6:
    case 8:
    case 10:
      break;
    default:
      return 1;
  }
  counters_ = Counters::Make(instances, &error_);
  if (!counters_) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, 0);
    return 1;
  }
  // A set that fails here stays for the caller to delete.
  if (counters_->Initialize(serverControl_) != 0) return 1;
  // Called only after Initialize has succeeded, as the closing step of the setup.
  counters_->Initialized();
  return 0;
}

// When memory runs out the client gets two reports: the one from CreateCounter with function id 0,
// then the internal error under functionId.
int DataCenter::MakeCounters(int functionId) {
  if (CreateCounter() == 0) return 0;
  counters_.reset();
  Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, functionId);
  return 1;
}

int DataCenter::TurnOnTraceFlags() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::TurnOnTraceFlags()\n");
  if (serverControl_ == nullptr) return 1;
  // The text is first set on the control and then sent by a separate call, so this order matters.
  if (serverControl_->SetServerCommand(VKL_SERVER_T_ZN, kTraceFlagsCommand) != 0) return 1;
  // A failed send has been reported by the server control.
  if (serverControl_->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) != 0) return 1;
  // The results are released although nobody reads them, so that the Zarnex Server connection is
  // ready for the next command.
  serverControl_->CleanupCommandResults(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
  return 0;
}

// Each refusal leaves the context untouched. Once the control is deleted there is no way back: a
// return of 1 from the cache cleanup still means the connection has ended.
int DataCenter::Close() {
  trace(TRACE_MSG, "MSG: Inside DataCenter::Close()\n");
  if (apiVersion_ != VKL_API_VER_11_1) {
    Report(VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncClose);
    return 1;
  }
  if (!IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, kFuncClose);
    return 1;
  }
  // Ending the server control drops its connections, the Velkor Server's
  // first; the views and the counter set they read go with them. The
  // context stays registered with its properties and may connect again, in
  // either mode: a playback it had running ends with the connection.
  DeleteServerControl();
  views_.ClearAndDestroy();
  counters_.reset();
  playbackFlag_ = 0;
  if (cache_.CleanOutData() != 0) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncClose);
    return 1;
  }
  return 0;
}

int DataCenter::SetProperty(int property, void* buffer) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::SetProperty()\n");
  return cache_.SetProperty(property, static_cast<const int*>(buffer));
}

// A null name means no character set. The value is used at the next live connect, since Initialize
// copies it into the login; an open connection keeps what it has. If memory runs out, the name
// becomes empty instead of the exception reaching the caller.
void DataCenter::SetCharset(const char* name) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::SetCharset()\n");
  try {
    charset_ = name != nullptr ? name : "";
  } catch (const std::bad_alloc&) {
    charset_.clear();
  }
}

int DataCenter::GetCommandInfo(int commandId, int infoType, void* buffer, int* outLength) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::GetCommandInfo()\n");
  // The id is looked up before the version is checked, so an unknown id gives
  // VKL_ERR_INVALID_COMMANDID for a client of either version.
  CommandInfo* entry = commandInfo_.Search(commandId);
  if (entry == nullptr) return VKL_ERR_INVALID_COMMANDID;
  if (apiVersion_ != VKL_API_VER_11_1) return VKL_ERR_INVALID_API_CALL;
  return entry->Read(infoType, buffer, outLength);
}

bool DataCenter::ContainsCommandInfo(int commandId) { return commandInfo_.Contains(commandId); }

// Returns -1 when no entry has this id.
int DataCenter::GetCommandInfoKind(int commandId) {
  CommandInfo* entry = commandInfo_.Search(commandId);
  return entry != nullptr ? entry->GetKind() : -1;
}

void DataCenter::SetCommandInfoKind(int commandId, int kind) {
  CommandInfo* entry = commandInfo_.Search(commandId);
  if (entry != nullptr) entry->SetKind(kind);
}

// Overwrites the error fields of an existing entry; an unknown id is ignored. If the message
// cannot be copied it becomes empty, so the code, severity and function id are still recorded.
void DataCenter::SetCommandInfoError(int commandId, const ErrorDetails& details) {
  CommandInfo* entry = commandInfo_.Search(commandId);
  if (entry == nullptr) return;
  entry->SetErrorCode(details.code);
  entry->SetSeverity(details.severity);
  entry->SetMappedSeverity(details.mappedSeverity);
  entry->SetSource(details.source);
  try {
    entry->SetMessage(details.message);
  } catch (const std::bad_alloc&) {
    entry->SetMessage(std::string());
  }
  entry->SetFunctionId(details.functionId);
}

ErrorDetails DataCenter::GetCommandInfoError(int commandId) {
  ErrorDetails details;
  const CommandInfo* entry = commandInfo_.Search(commandId);
  if (entry == nullptr) return details;
  details.code = entry->GetErrorCode();
  details.severity = entry->GetSeverity();
  details.mappedSeverity = entry->GetMappedSeverity();
  details.source = entry->GetSource();
  try {
    details.message = entry->GetMessage();
  } catch (const std::bad_alloc&) {
    // Without room for the text the entry is given back without it.
    details.message.clear();
  }
  details.functionId = entry->GetFunctionId();
  return details;
}

// The unique pointer owns the entry until Insert takes it over. Lack of memory is returned as 1
// and not reported, since this call serves the reporter itself.
int DataCenter::InsertErrorCommandInfo(int commandId, const ErrorDetails& details) {
  std::unique_ptr<CommandInfo> entry;
  try {
    entry.reset(new CommandInfo(commandId, details.code, details.severity,
                                details.mappedSeverity, details.source, details.message,
                                details.functionId));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  entry->SetPtrError(&error_);
  return commandInfo_.Insert(std::move(entry));
}

void DataCenter::RemoveCommandInfo(int commandId) { commandInfo_.Remove(commandId); }

std::string DataCenter::GetAlarmServerName() { return cache_.GetServerName(); }

OVTime DataCenter::GetAlarmServerTime() { return cache_.GetClock().GetCurrentTime(); }

// An out-of-memory failure is only traced, because the method has no result to return.
void DataCenter::SetCommandInfoAlarm(int commandId, const AlarmDetails& details) {
  CommandInfo* entry = commandInfo_.Search(commandId);
  if (entry == nullptr) return;
  try {
    entry->SetAlarm(details.actionText, details.alarmId, details.value, details.dataItem,
                    details.row, details.threshold, details.timeText, details.valueDataType,
                    details.viewId);
  } catch (const std::bad_alloc&) {
    trace(TRACE_ERR, "ERR: out of memory in DataCenter::SetCommandInfoAlarm()\n");
  }
}

int DataCenter::InsertAlarmCommandInfo(int commandId, const AlarmDetails& details) {
  std::unique_ptr<CommandInfo> entry;
  try {
    entry.reset(new CommandInfo(commandId, details.actionText, details.alarmId, details.value,
                                details.dataItem, details.row, details.threshold,
                                details.timeText, details.valueDataType, details.viewId));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // The entry gets its reporter before it enters the list, so no lookup can find it without one.
  entry->SetPtrError(&error_);
  return commandInfo_.Insert(std::move(entry));
}
