/*
 * Stores one error or alarm event and hands its details out one at a time through Read. Each
 * constructor fills one half of the members and sets the kind; the other half keeps its defaults.
 * Read checks the request against the kind before it touches the buffer, so an error entry never
 * answers with alarm details, nor the reverse. Texts and the data item pair leave as malloc
 * copies, numbers and values are written straight into the buffer.
 */
#include "src/client/CommandInfo.h"

#include <cstdlib>
#include <cstring>

#include "src/core/Trace.h"

namespace {

// A malloc copy of text for the caller to free; null when it cannot be had.
char* HeapCopy(const std::string& text) {
  // One byte more than the text for the closing zero, so an empty text still gives a valid
  // one-byte string.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace

CommandInfo::CommandInfo(int commandId, int code, int severity, int mappedSeverity, int source,
                         const std::string& message, int functionId)
    : commandId_(commandId),
      kind_(CMDINFO_KIND_ERROR),
      mappedSeverity_(mappedSeverity),
      message_(message),
      errorCode_(code),
      severity_(severity),
      source_(source),
      functionId_(functionId) {
  trace(TRACE_MSG, "MSG: Inside CommandInfo::CommandInfo()\n");
}

// The data item name is stored already mapped by PopulateDataItemName, so Read gives out the
// public id; the statistic is kept as it came.
CommandInfo::CommandInfo(int commandId, const std::string& actionText, int alarmId,
                         VKL_VALUE value, VKL_DATAITEM dataItem, int row, VKL_VALUE threshold,
                         const std::string& timeText, int valueDataType, int viewId)
    : commandId_(commandId),
      kind_(CMDINFO_KIND_ALARM),
      actionText_(actionText),
      alarmId_(alarmId),
      value_(value),
      dataItem_{PopulateDataItemName(dataItem.name), dataItem.stat},
      row_(row),
      threshold_(threshold),
      timeText_(timeText),
      valueDataType_(valueDataType),
      viewId_(viewId) {
  trace(TRACE_MSG, "MSG: Inside CommandInfo::CommandInfo()\n");
}

// Replaces the alarm half only. The command id and the kind stay as they were, and Read goes by
// that kind.
void CommandInfo::SetAlarm(const std::string& actionText, int alarmId, VKL_VALUE value,
                           VKL_DATAITEM dataItem, int row, VKL_VALUE threshold,
                           const std::string& timeText, int valueDataType, int viewId) {
  actionText_ = actionText;
  alarmId_ = alarmId;
  value_ = value;
  dataItem_ = VKL_DATAITEM{PopulateDataItemName(dataItem.name), dataItem.stat};
  row_ = row;
  threshold_ = threshold;
  timeText_ = timeText;
  valueDataType_ = valueDataType;
  viewId_ = viewId;
}

// 152 stays 152 and 153 becomes 0; zero and negative names pass unchanged.
int CommandInfo::PopulateDataItemName(int name) { return name > 152 ? 0 : name; }

int CommandInfo::Read(int infoType, void* buffer, int* outLength) const {
  if (buffer == nullptr && outLength == nullptr) return VKL_ERR_INVALID_PARAMETER;
  const bool text = infoType == VKL_INFO_ALARM_ACTION || infoType == VKL_INFO_ALARM_TIME ||
                    infoType == VKL_INFO_ERROR_MESSAGE;
  // Only the three text details accept a null buffer, which asks for the length alone.
  if (buffer == nullptr && !text) return VKL_ERR_INVALID_PARAMETER;
  if (GetKind() == CMDINFO_KIND_ALARM) {
    // The range tests here and below rely on the VKL_INFO codes of each kind lying next to each
    // other.
    if (infoType >= VKL_INFO_ERROR_MAPPED_SEVERITY && infoType <= VKL_INFO_ERROR_FUNCTIONID)
      return VKL_ERR_INVALID_INFOTYPE_CONTEXT;
  } else if (GetKind() == CMDINFO_KIND_ERROR) {
    if (infoType >= VKL_INFO_ALARM_ACTION && infoType <= VKL_INFO_ALARM_VIEWID)
      return VKL_ERR_INVALID_INFOTYPE_CONTEXT;
  } else {
    return VKL_ERR_INTERNAL;
  }

  auto giveText = [&](const std::string& value) {
    if (buffer != nullptr) {
      // The copy comes first, so when memory runs out neither the buffer nor the length is
      // written.
      char* copy = HeapCopy(value);
      if (copy == nullptr) return VKL_ERR_NO_MEMORY;
      *static_cast<char**>(buffer) = copy;
    }
    // The length leaves out the closing zero: "abc" reports 3 though 4 bytes were allocated.
    if (outLength != nullptr) *outLength = static_cast<int>(value.size());
    return 0;
  };
  auto giveInt = [&](int value) {
    *static_cast<int*>(buffer) = value;
    return 0;
  };
  auto giveValue = [&](VKL_VALUE value) {
    // Copies the whole VKL_VALUE whatever its data type, so the buffer must have room for all of
    // it.
    std::memcpy(buffer, &value, sizeof value);
    return 0;
  };

  switch (infoType) {
    case VKL_INFO_ALARM_ACTION: return giveText(GetActionText());
    case VKL_INFO_ALARM_ID: return giveInt(GetAlarmId());
    case VKL_INFO_ALARM_VALUE: return giveValue(GetValue());
    case VKL_INFO_ALARM_DATAITEM: {
      // The buffer receives a pointer to a fresh pair, not the pair itself; the caller owns that
      // block.
      auto* pair = static_cast<VKL_DATAITEM*>(std::malloc(sizeof(VKL_DATAITEM)));
      if (pair == nullptr) return VKL_ERR_NO_MEMORY;
      *pair = GetDataItem();
      *static_cast<VKL_DATAITEM**>(buffer) = pair;
      return 0;
    }
    case VKL_INFO_ALARM_ROW: return giveInt(GetRow());
    case VKL_INFO_ALARM_THRESHOLD: return giveValue(GetThreshold());
    case VKL_INFO_ALARM_TIME: return giveText(GetTimeText());
    case VKL_INFO_ALARM_DATATYPE: return giveInt(GetValueDataType());
    case VKL_INFO_ALARM_VIEWID: return giveInt(GetViewId());
    case VKL_INFO_RESERVED: return giveInt(GetReserved());
    case VKL_INFO_ERROR_MAPPED_SEVERITY: return giveInt(GetMappedSeverity());
    case VKL_INFO_ERROR_MESSAGE: return giveText(GetMessage());
    case VKL_INFO_ERROR_CODE: return giveInt(GetErrorCode());
    case VKL_INFO_ERROR_SEVERITY: return giveInt(GetSeverity());
    case VKL_INFO_ERROR_SOURCE: return giveInt(GetSource());
    case VKL_INFO_ERROR_FUNCTIONID: return giveInt(GetFunctionId());
    default: return VKL_ERR_INTERNAL;
  }
}

