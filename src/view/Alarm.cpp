/*
 * Checks and stores one alarm's settings, then tests a view's result rows against its threshold
 * and calls the client for each row that reaches it. PopulateWith must succeed first, because
 * Apply needs the threshold item it makes. Apply finds the watched column in the view's data
 * buffer and hands each firing cell to Invoke. The API version taken at construction decides which
 * callback type is kept and how Invoke delivers: the 11.1 form publishes the details in the client
 * context under the command id, while the earlier form passes them all as arguments.
 */
#include "src/view/Alarm.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/MasterTable.h"
#include "src/view/View.h"

namespace {

constexpr int32_t kValueDouble = VKL_DI_TYPE_DOUBLE;
constexpr int32_t kValueInt = 5;
constexpr int32_t kValueLong = VKL_DI_TYPE_LONG;

// The public name id of a name, 0 for one of the library's own.
int PublicName(int name)
{
    // Zero stands in for ids outside 0 to DI_PUBLIC_LAST, so a client is not handed an id it has
    // no constant for.
    return name >= 0 && name <= DI_PUBLIC_LAST ? name : 0;
}

// The data type a client sees for a pair (0 for a pair it cannot name).
int PublicDataType(int name, int stat)
{
    // Both ranges are checked before DataItemType is asked, so it only gets public names and known
    // statistics.
    if (name < 0 || name > DI_PUBLIC_LAST || stat < 0 || stat > STAT_LAST) return 0;
    return DataItemType(name, stat);
}

bool IsKeyItem(int32_t name)
{
    // The flag is filled by reference and counts only when the lookup itself returned 0; a name
    // whose lookup fails is treated as no key.
    int32_t flag = 0;
    return MasterTable::IsKey(name, flag) == 0 && flag == 1;
}

}  // namespace

Alarm::Alarm(Error* error) : Base(error)
{
    trace(TRACE_MSG, "MSG: Inside Alarm::Alarm");
    // Without an error object the version is VKL_API_VER_NONE, and Populate then refuses any
    // non-null callback.
    apiVersion_ = error != nullptr ? error->GetApiVersion() : VKL_API_VER_NONE;
}

// Reports the code and gives 1, so that a check can report and leave in one statement.
int32_t Alarm::Refuse(int32_t code) const
{
    ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
    return 1;
}

// The two overloads differ only in callback type; the template keeps that type, which later
// selects the matching SetCallbackFunction.
int32_t Alarm::Populate(View* view, DataItem* item, void* userData, VKL_VALUE threshold,
                        int32_t valueDataType, int32_t actionType, const char* actionText,
                        int32_t itemDataType, VKL_ALARM_CALLBACK callback, int32_t serverMode)
{
    return PopulateWith(view, item, userData, threshold, valueDataType, actionType, actionText,
                        itemDataType, callback, serverMode);
}

int32_t Alarm::Populate(View* view, DataItem* item, void* userData, VKL_VALUE threshold,
                        int32_t valueDataType, int32_t actionType, const char* actionText,
                        int32_t itemDataType, VKL_CALLBACK callback, int32_t serverMode)
{
    return PopulateWith(view, item, userData, threshold, valueDataType, actionType, actionText,
                        itemDataType, callback, serverMode);
}

// The steps run in a fixed order and stop at the first failure, so the order decides which code is
// reported when several arguments are bad. Members are stored along the way, before the later
// checks have run.
template <class Callback>
int32_t Alarm::PopulateWith(View*, DataItem* item, void* userData, VKL_VALUE threshold,
                            int32_t valueDataType, int32_t actionType, const char* actionText,
                            int32_t itemDataType, Callback callback, int32_t serverMode)
{
    trace(TRACE_MSG, "MSG: Inside Alarm::Populate");
    // 1. Values are compared as doubles or longs only.
    dataItem_ = item;
    // The two types must agree because the threshold is later compared with cells of the item's
    // own type. A null item gets the same error code.
    if (item == nullptr || valueDataType != itemDataType ||
        (valueDataType != kValueDouble && valueDataType != kValueLong)) {
        return Refuse(VKL_ERR_INVALID_DATATYPE);
    }
    // 2. A key names a row; it has no value to watch.
    valueDataType_ = valueDataType;
    if (IsKeyItem(item->GetName())) return Refuse(VKL_ERR_INVALID_ALARM_DATAITEM);
    // 3.
    actionType_ = actionType;
    if (actionText != nullptr) {
        try {
            // Copying into the string may allocate, so bad_alloc is turned into an error code
            // here.
            actionText_ = actionText;
        } catch (const std::bad_alloc&) {
            return Refuse(VKL_ERR_NO_MEMORY);
        }
    }
    // 4.
    if (callback != nullptr) {
        if (apiVersion_ != VKL_API_VER_PRE11_1 && apiVersion_ != VKL_API_VER_11_1) {
            return Refuse(VKL_ERR_INTERNAL);
        }
        SetCallbackFunction(callback);
    }
    // 5.
    userData_ = userData;
    // 6. and 7.
    const bool positive = valueDataType == kValueLong ? threshold.l >= 1 : threshold.d > 0.0;
    if (!positive) return Refuse(VKL_ERR_INVALID_ALARM_VALUE);
    // The item's class follows the value type, since Apply skips cells whose kind differs from the
    // threshold's.
    if (valueDataType == kValueLong) {
        threshold_.reset(new (std::nothrow) OVLongItem(threshold.l, GetPtrError()));
    } else {
        threshold_.reset(new (std::nothrow) OVDoubleItem(threshold.d, GetPtrError()));
    }
    if (!threshold_) return Refuse(VKL_ERR_NO_MEMORY);
    // 8. The callback is the library's, in live sessions; the other
    // actions are the Corvath Server's, in historical ones.
    if (actionType < ALARM_ACTION_LOG || actionType > ALARM_ACTION_CALLBACK) {
        return Refuse(VKL_ERR_INVALID_PARAMETER);
    }
    const bool live = serverMode == VKL_SERVER_MODE_LIVE;
    const bool historical = serverMode == VKL_SERVER_MODE_HISTORICAL;
    // A callback action in historical mode is refused, and so is a log action in live mode. A mode
    // that is neither of the two is refused for every action.
    if ((actionType == ALARM_ACTION_CALLBACK && !live) ||
        (actionType != ALARM_ACTION_CALLBACK && !historical)) {
        return Refuse(VKL_ERR_INVALID_SERVER_MODE);
    }
    return 0;
}

// A callback that does not fit the version is traced and not stored; the caller gets no return
// value to tell it so.
void Alarm::SetCallbackFunction(VKL_ALARM_CALLBACK callback)
{
    if (apiVersion_ != VKL_API_VER_PRE11_1) {
        trace(TRACE_ERR, "ERR: Alarm::SetCallbackFunction: a pre-11.1 callback for API version %d",
              apiVersion_);
        return;
    }
    callback_ = callback;
}

void Alarm::SetCallbackFunction(VKL_CALLBACK callback)
{
    if (apiVersion_ != VKL_API_VER_11_1) {
        trace(TRACE_ERR, "ERR: Alarm::SetCallbackFunction: an 11.1 callback for API version %d",
              apiVersion_);
        return;
    }
    callbackEx_ = callback;
}

VKL_ALARM_CALLBACK Alarm::GetCallbackFunction() const
{
    return apiVersion_ == VKL_API_VER_PRE11_1 ? callback_ : nullptr;
}

VKL_CALLBACK Alarm::GetCallbackFunctionEx() const
{
    return apiVersion_ == VKL_API_VER_11_1 ? callbackEx_ : nullptr;
}

// Gives 0 once the rows have been tested, whether or not any fired, and 1 when there is nothing to
// test or the buffer lacks the item's column.
int32_t Alarm::Apply(DataItem* item, View* view, AlarmClientContext* context, int32_t commandId)
{
    trace(TRACE_MSG, "MSG: Inside Alarm::Apply");
    VKLTable* buffer = view != nullptr ? view->GetPtrDataBuffer() : nullptr;
    if (item == nullptr || buffer == nullptr || !threshold_) {
        trace(TRACE_ERR, "ERR: Alarm::Apply: no data buffer to test");
        return 1;
    }
    uint32_t col = 0;
    // Name and statistic must both match, as one data item can fill several columns with different
    // statistics.
    if (buffer->GetColGivenDINameStatPair(item->GetName(), item->GetStat(), &col) != 0) return 1;
    const uint32_t rows = buffer->GetRowCount();
    for (uint32_t r = 0; r < rows; ++r) {
        OVItem* cell = nullptr;
        if (buffer->GetPtrItem(r, col, &cell) != 0 || cell == nullptr) continue;
        // A cell of another kind cannot be compared with the threshold.
        if (cell->GetItemTypeVal() != threshold_->GetItemTypeVal()) continue;
        // Fires when the cell is not below the threshold, so equality counts: with a threshold of
        // 10.0, 9.5 stays quiet while 10.0 and 12.0 fire. Each such row gets its own Invoke, in
        // row order.
        if (cell->operator<(threshold_.get()) == 0) Invoke(view, cell, r, context, commandId);
    }
    return 0;
}

// Serves both the cell and the threshold, so the client gets the two in the same union member. A
// null item gives a zeroed value.
VKL_VALUE Alarm::ValueOf(const OVItem* item) const
{
    VKL_VALUE value{};
    if (item == nullptr) return value;
    switch (valueDataType_) {
    case kValueDouble: value.d = item->GetOVDoubleItem(); break;
    case kValueInt: value.i = static_cast<int>(item->GetOVLongItem()); break;
    case kValueLong: value.l = item->GetOVLongItem(); break;
    default: break;
    }
    return value;
}

std::string Alarm::FormatTimeStamp(OVTime moment)
{
    using namespace std::chrono;
    // Flooring gives midnight of the day, also for moments before 1970, so the remainder is never
    // negative. 90061 seconds after the epoch is day 1 plus 3661 seconds, giving "1970/01/02
    // 01:01:01". No time zone is applied.
    const sys_days day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(moment - day);
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02u/%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// Delivers one firing row to the client. It returns nothing, so a failure here is traced or
// reported and Apply goes on with the next row.
void Alarm::Invoke(View* view, const OVItem* cell, uint32_t row, AlarmClientContext* context,
                   int32_t commandId)
{
    trace(TRACE_MSG, "MSG: Inside Alarm::Invoke");
    if (view == nullptr || dataItem_ == nullptr) return;
    if (actionType_ != ALARM_ACTION_CALLBACK) return;  // the Corvath Server acts on these
    if (apiVersion_ != VKL_API_VER_PRE11_1 && apiVersion_ != VKL_API_VER_11_1) {
        trace(TRACE_ERR, "ERR: Fatal Error, Callback was set without version");
        trace(TRACE_ERR, "ERR: Alarm Callback was never called");
        return;
    }
    if (context == nullptr) {
        trace(TRACE_ERR, "ERR: Alarm::Invoke: no client context");
        return;
    }
    try {
        // 1.
        const Error* error = GetPtrError();
        const int clientId = error != nullptr ? error->GetClientId() : 0;
        const int viewId = view->GetViewId();
        const std::string serverName = context->GetAlarmServerName();
        const std::string timeStamp = FormatTimeStamp(context->GetAlarmServerTime());
        // 2.
        const int name = dataItem_->GetName();
        const int stat = dataItem_->GetStat();
        const VKL_DATAITEM pair{PublicName(name), stat};
        // 3.
        const VKL_VALUE value = ValueOf(cell);
        const VKL_VALUE threshold = ValueOf(threshold_.get());

        if (apiVersion_ == VKL_API_VER_11_1) {
            AlarmDetails details;
            details.actionText = actionText_;
            details.alarmId = alarmId_;
            details.value = value;
            details.dataItem = pair;
            details.row = static_cast<int>(row);
            details.threshold = threshold;
            details.timeText = timeStamp;
            details.valueDataType = valueDataType_;
            details.viewId = viewId;
            // The command may already have an entry of another kind. That entry is borrowed for
            // the call and its kind remembered; otherwise a temporary one is inserted.
            const bool existed = context->ContainsCommandInfo(commandId);
            int formerKind = CMDINFO_KIND_ALARM;
            if (existed) {
                formerKind = context->GetCommandInfoKind(commandId);
                context->SetCommandInfoKind(commandId, CMDINFO_KIND_ALARM);
                context->SetCommandInfoAlarm(commandId, details);
            } else if (context->InsertAlarmCommandInfo(commandId, details) != 0) {
                trace(TRACE_ERR, "ERR: Alarm::Invoke: no command information entry");
                return;
            }
            // The 11.1 callback receives only ids and the user data, so the entry must be in place
            // before this call and may be undone only after it.
            if (callbackEx_ != nullptr) callbackEx_(clientId, commandId, userData_);
            if (existed) {
                context->SetCommandInfoKind(commandId, formerKind);
            } else {
                context->RemoveCommandInfo(commandId);
            }
            return;
        }

        // 4. The key columns of the firing row. Texts are copied so that
        // they stay put for the whole call.
        VKLTable* buffer = view->GetPtrDataBuffer();
        const uint32_t cols = buffer != nullptr ? buffer->GetColCount() : 0;
        std::vector<VKL_ALARM_KEY> keys;
        std::vector<std::string> texts;
        // At most one key and one text are added per column, so this room is enough. A growing
        // texts vector would move its strings and could leave the pointers in key.value.s
        // dangling.
        keys.reserve(cols);
        texts.reserve(cols);
        for (uint32_t c = 0; c < cols; ++c) {
            int keyName = 0;
            int keyStat = 0;
            if (buffer->GetDIName(c, &keyName) != 0 || buffer->GetDIStat(c, &keyStat) != 0) continue;
            if (!IsKeyItem(keyName)) continue;
            VKL_ALARM_KEY key{};
            key.item = VKL_DATAITEM{PublicName(keyName), keyStat};
            // The text is looked up from the real id, even where the id in key.item was replaced
            // by 0.
            key.name = DataItemNameLookup(keyName);
            key.dataType = PublicDataType(keyName, keyStat);
            OVItem* keyCell = nullptr;
            if (buffer->GetPtrItem(row, c, &keyCell) != 0) keyCell = nullptr;
            const int kind = keyCell != nullptr ? keyCell->GetItemTypeVal() : OV_ITEM_NONE;
            // Each case checks the cell's kind before reading it. A missing or mismatched cell
            // leaves the zeroed value, or an empty string for text, but the key is still passed
            // on.
            switch (key.dataType) {
            case VKL_DI_TYPE_CHARP:
                texts.emplace_back(kind == OV_ITEM_STRING ? keyCell->GetOVStringItem() : "");
                key.value.s = texts.back().data();
                break;
            case VKL_DI_TYPE_DOUBLE:
                if (kind == OV_ITEM_DOUBLE) key.value.d = keyCell->GetOVDoubleItem();
                break;
            case kValueInt:
                if (kind == OV_ITEM_INT) key.value.i = keyCell->GetOVIntItem();
                break;
            case VKL_DI_TYPE_LONG:
                if (kind == OV_ITEM_LONG) key.value.l = keyCell->GetOVLongItem();
                break;
            default: break;  // enumerations and date-times carry zero
            }
            keys.push_back(key);
        }

        // 5.
        if (callback_ != nullptr) {
            // The pair, values, keys and texts live in this function, so their pointers hold only
            // until the callback returns; a client that needs them later must copy them.
            callback_(clientId, viewId, alarmId_, userData_, actionText_.c_str(), timeStamp.c_str(),
                      &pair, DataItemNameLookup(name), StatTypeNameLookup(stat), valueDataType_,
                      &value, &threshold, serverName.c_str(), static_cast<int>(keys.size()),
                      keys.empty() ? nullptr : keys.data());
        }
    } catch (const std::bad_alloc&) {
        trace(TRACE_ERR, "ERR: out of memory in Alarm::Invoke");
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
    }
}
