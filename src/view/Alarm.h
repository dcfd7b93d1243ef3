// Alarm: a threshold watch on one data item of a live view. After each
// refresh every row whose value has reached the threshold calls the client
// back, in the convention of its API version: a pre-11.1 client gets every
// detail in the call, an 11.1 client reads them from a command-information
// entry while its callback runs. Action types 1 and 2 are the Corvath
// Server's own (historical sessions), 3 is the callback (live sessions).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "src/core/Base.h"
#include "src/core/MemberLists.h"
#include "src/core/OVItem.h"
#include "vkl.h"

class DataItem;
class View;

// The details of one firing as an 11.1 client reads them.
struct AlarmDetails {
    std::string actionText;
    int alarmId = 0;
    VKL_VALUE value{};
    VKL_DATAITEM dataItem{0, 0};
    int row = 0;
    VKL_VALUE threshold{};
    std::string timeText;
    int valueDataType = 0;
    int viewId = 0;
};

// What a firing needs of the client's context: the monitored server's name
// and clock from its catalog, and its command-information entries.
// Implemented by the client context above this layer.
class AlarmClientContext {
public:
    virtual ~AlarmClientContext() = default;
    // The Zarnex Server's name from the catalog.
    virtual std::string GetAlarmServerName() = 0;
    // The catalog clock's current server time (the server's wall-clock
    // time, read as it is).
    virtual OVTime GetAlarmServerTime() = 0;
    // The command-information entries, as the error reporter uses them.
    virtual bool ContainsCommandInfo(int commandId) = 0;
    virtual int GetCommandInfoKind(int commandId) = 0;
    virtual void SetCommandInfoKind(int commandId, int kind) = 0;
    virtual void RemoveCommandInfo(int commandId) = 0;
    // Overwrites the alarm details of the entry with this command id.
    virtual void SetCommandInfoAlarm(int commandId, const AlarmDetails& details) = 0;
    // Makes a new alarm entry and inserts it; 0, or 1 when it could not be
    // made or inserted.
    virtual int InsertAlarmCommandInfo(int commandId, const AlarmDetails& details) = 0;
};

// Action types.
inline constexpr int32_t ALARM_ACTION_LOG = 1;
inline constexpr int32_t ALARM_ACTION_EXEC = 2;
inline constexpr int32_t ALARM_ACTION_CALLBACK = 3;

class Alarm : public Base {
public:
    // An empty alarm of the client; the API version is the reporter's.
    explicit Alarm(Error* error);
    ~Alarm() = default;
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    // Checks and stores the alarm (threshold: 8 bytes of valueDataType;
    // itemDataType: the catalog type of the watched pair). The callback of
    // the client's convention. 0, or 1 (reported).
    int32_t Populate(View* view, DataItem* item, void* userData, VKL_VALUE threshold,
                     int32_t valueDataType, int32_t actionType, const char* actionText,
                     int32_t itemDataType, VKL_ALARM_CALLBACK callback, int32_t serverMode);
    int32_t Populate(View* view, DataItem* item, void* userData, VKL_VALUE threshold,
                     int32_t valueDataType, int32_t actionType, const char* actionText,
                     int32_t itemDataType, VKL_CALLBACK callback, int32_t serverMode);

    // Each stores the callback only for a client of its convention; a
    // mismatch is traced and stores nothing.
    void SetCallbackFunction(VKL_ALARM_CALLBACK callback);
    void SetCallbackFunction(VKL_CALLBACK callback);
    // The callback of the alarm's convention (null for the other).
    VKL_ALARM_CALLBACK GetCallbackFunction() const;
    VKL_CALLBACK GetCallbackFunctionEx() const;

    // Fires once for every row of the view's data buffer whose value is not
    // less than the threshold. 0, or 1 when the view has no data buffer or
    // the buffer has no column of the item (nobody is called).
    int32_t Apply(DataItem* item, View* view, AlarmClientContext* context, int32_t commandId);
    // One firing for the cell of row in the view's data buffer.
    void Invoke(View* view, const OVItem* cell, uint32_t row, AlarmClientContext* context,
                int32_t commandId);

    // "yyyy/mm/dd hh:mm:ss" of a moment, always with the full year.
    static std::string FormatTimeStamp(OVTime moment);

    int32_t GetAlarmId() const { return alarmId_; }
    void SetAlarmId(int32_t id) { alarmId_ = id; }
    DataItem* GetPtrDataItem() const { return dataItem_; }
    int32_t GetValueDataType() const { return valueDataType_; }
    int32_t GetActionType() const { return actionType_; }
    const std::string& GetActionText() const { return actionText_; }
    void* GetUserData() const { return userData_; }
    const OVItem* GetThreshold() const { return threshold_.get(); }
    int32_t GetApiVersion() const { return apiVersion_; }

private:
    template <class Callback>
    int32_t PopulateWith(View* view, DataItem* item, void* userData, VKL_VALUE threshold,
                         int32_t valueDataType, int32_t actionType, const char* actionText,
                         int32_t itemDataType, Callback callback, int32_t serverMode);
    int32_t Refuse(int32_t code) const;
    VKL_VALUE ValueOf(const OVItem* item) const;

    DataItem* dataItem_ = nullptr;  // not owned
    int32_t valueDataType_ = 0;
    int32_t actionType_ = 0;
    std::string actionText_;
    VKL_ALARM_CALLBACK callback_ = nullptr;
    VKL_CALLBACK callbackEx_ = nullptr;
    void* userData_ = nullptr;
    std::unique_ptr<OVItem> threshold_;
    int32_t alarmId_ = 0;
    int32_t apiVersion_ = VKL_API_VER_NONE;
};

template <>
struct ListIdTraits<Alarm> {
    static int32_t GetId(const Alarm& alarm) { return alarm.GetAlarmId(); }
    static void SetId(Alarm& alarm, int32_t id) { alarm.SetAlarmId(id); }
};
