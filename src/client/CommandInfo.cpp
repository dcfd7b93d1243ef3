#include "src/client/CommandInfo.h"

#include "src/core/Trace.h"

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

int CommandInfo::PopulateDataItemName(int name) { return name > 152 ? 0 : name; }
