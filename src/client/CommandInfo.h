// CommandInfo: the details of one error or alarm event of an 11.1 client,
// kept under a command id while the callback that announces it runs, so that
// the application can read them one at a time.
#pragma once

#include <string>

#include "src/core/Base.h"
#include "src/core/Error.h"
#include "src/core/MemberLists.h"
#include "vkl.h"

class CommandInfo : public Base {
 public:
  // An error entry (kind CMDINFO_KIND_ERROR).
  CommandInfo(int commandId, int code, int severity, int mappedSeverity, int source,
              const std::string& message, int functionId);
  // An alarm entry (kind CMDINFO_KIND_ALARM).
  CommandInfo(int commandId, const std::string& actionText, int alarmId, VKL_VALUE value,
              VKL_DATAITEM dataItem, int row, VKL_VALUE threshold, const std::string& timeText,
              int valueDataType, int viewId);
  ~CommandInfo() = default;
  CommandInfo(const CommandInfo&) = delete;
  CommandInfo& operator=(const CommandInfo&) = delete;

  // The public name id of a data item name, 0 for an internal one (above 152).
  static int PopulateDataItemName(int name);

  // One detail (VKL_INFO_*) into buffer, as vkl_get_command_info hands it
  // out; 0 or a code, never reported.
  int Read(int infoType, void* buffer, int* outLength) const;

  int GetCommandId() const { return commandId_; }
  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }

  const std::string& GetActionText() const { return actionText_; }
  int GetAlarmId() const { return alarmId_; }
  VKL_VALUE GetValue() const { return value_; }
  VKL_DATAITEM GetDataItem() const { return dataItem_; }
  int GetRow() const { return row_; }
  VKL_VALUE GetThreshold() const { return threshold_; }
  const std::string& GetTimeText() const { return timeText_; }
  int GetValueDataType() const { return valueDataType_; }
  int GetViewId() const { return viewId_; }
  int GetReserved() const { return reserved_; }
  int GetMappedSeverity() const { return mappedSeverity_; }
  const std::string& GetMessage() const { return message_; }
  int GetErrorCode() const { return errorCode_; }
  int GetSeverity() const { return severity_; }
  int GetSource() const { return source_; }
  int GetFunctionId() const { return functionId_; }

  // A firing alarm refills an entry through this.
  void SetAlarm(const std::string& actionText, int alarmId, VKL_VALUE value,
                VKL_DATAITEM dataItem, int row, VKL_VALUE threshold, const std::string& timeText,
                int valueDataType, int viewId);

  // The error reporter refills an entry through these.
  void SetMappedSeverity(int value) { mappedSeverity_ = value; }
  void SetMessage(const std::string& text) { message_ = text; }
  void SetErrorCode(int value) { errorCode_ = value; }
  void SetSeverity(int value) { severity_ = value; }
  void SetSource(int value) { source_ = value; }
  void SetFunctionId(int value) { functionId_ = value; }

 private:
  int commandId_ = 0;
  int kind_ = CMDINFO_KIND_ERROR;
  std::string actionText_;
  int alarmId_ = 0;
  VKL_VALUE value_{};
  VKL_DATAITEM dataItem_{0, 0};
  int row_ = 0;
  VKL_VALUE threshold_{};
  std::string timeText_;
  int valueDataType_ = 0;
  int viewId_ = 0;
  int reserved_ = 0;
  int mappedSeverity_ = 0;
  std::string message_;
  int errorCode_ = 0;
  int severity_ = 0;
  int source_ = 0;
  int functionId_ = 0;
};

template <>
struct ListKeyTraits<CommandInfo> {
  static int32_t GetKey(const CommandInfo& c) { return c.GetCommandId(); }
};
