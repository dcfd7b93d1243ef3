// The client context's filters and alarms: made on one data item of one
// view, checked by the filter or alarm itself, announced to the Corvath
// Server in a historical session, and dropped by their ids.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "src/access/ServerControl.h"
#include "src/client/CorvathRequests.h"
#include "src/client/DataCenter.h"
#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "src/view/Alarm.h"
#include "src/view/DataItem.h"
#include "src/view/Filter.h"
#include "src/view/View.h"

namespace {

// Function ids for reports; 0 is used where a report names no particular function, as in the drop
// calls.
constexpr int kFuncCreateAlarm = 11;
constexpr int kFuncCreateFilter = 13;
constexpr int kFuncNone = 0;

// The N of a top-N filter and a whole-number alarm value.
constexpr int kValueInt = 5;

// Only a historical view has a name. For a live view the cast gives null, and so does this
// function.
const char* ViewNameOf(View* view) {
  auto* historical = dynamic_cast<HistoricalView*>(view);
  return historical != nullptr ? historical->GetViewName() : nullptr;
}

// The client's 8-byte filter slots packed as the Corvath request builder
// reads them: text pointers, date-times, doubles, ints or longs.
int BuildFilterRequest(const char* viewName, const VKL_DATAITEM& item, int filterType,
                       const VKL_VALUE* values, int count, int dataType, std::string& out) {
  // Copies each value into the one vector that matches the data type, so that the values lie next
  // to each other in their own size. Two longs, 10 and 20, sit in slots 8 bytes apart in the input
  // and 4 bytes apart in the packed array. For text only the pointers are copied, so the caller's
  // strings must outlive the call.
  try {
    std::vector<const char*> texts;
    std::vector<VKL_DATETIME> dates;
    std::vector<double> doubles;
    std::vector<int> ints;
    std::vector<int32_t> longs;
    const void* packed = nullptr;
    for (int i = 0; i < count; ++i) {
      switch (dataType) {
        case VKL_DI_TYPE_CHARP: texts.push_back(values[i].s); break;
        case VKL_DI_TYPE_DATIM: dates.push_back(values[i].datetime); break;
        case VKL_DI_TYPE_DOUBLE: doubles.push_back(values[i].d); break;
        case VKL_DI_TYPE_LONG: longs.push_back(values[i].l); break;
        default: ints.push_back(values[i].i); break;
      }
    }
    // The address is taken only after the last push_back, because a growing vector moves its
    // elements.
    switch (dataType) {
      case VKL_DI_TYPE_CHARP: packed = texts.data(); break;
      case VKL_DI_TYPE_DATIM: packed = dates.data(); break;
      case VKL_DI_TYPE_DOUBLE: packed = doubles.data(); break;
      case VKL_DI_TYPE_LONG: packed = longs.data(); break;
      default: packed = ints.data(); break;
    }
    // The request is built inside this block since packed points into vectors that end with it.
    return BuildCvFilter(viewName, item, filterType, packed, count, dataType, Base::GetPwContext(),
                         out);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

}  // namespace

// Gives the view and the item as borrowed pointers; the view keeps owning the item. The item
// argument must not be null, which both callers check first. On failure dataItem is left unset,
// though view may already be filled in.
int DataCenter::FindFilterItem(int viewId, const VKL_DATAITEM* item, int functionId, View** view,
                               DataItem** dataItem) {
  if (ValidateView(viewId, view) != 0) return 1;
  // Names start at 1, while 0 is a valid statistic type below. Checking both ranges before the
  // search gives a bad number its own error code instead of the general one for an item the view
  // does not have.
  if (item->name < 1 || item->name > DI_PUBLIC_LAST) {
    Report(VKL_ERR_INVALID_DATAITEM_NAME, ERR_SEV_REFUSED, functionId);
    return VKL_ERR_INVALID_DATAITEM_NAME;
  }
  if (item->stat < 0 || item->stat > STAT_LAST) {
    Report(VKL_ERR_INVALID_DATAITEM_STATTYPE, ERR_SEV_REFUSED, functionId);
    return VKL_ERR_INVALID_DATAITEM_STATTYPE;
  }
  DataItemList* items = (*view)->GetPtrDataItemList();
  int32_t index = -1;
  // The pair of name and statistic type identifies the item, so the same name with another
  // statistic does not match.
  if (items->Search(item->name, item->stat, &index) != 0) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, functionId);
    return 1;
  }
  *dataItem = (*items)[static_cast<uint32_t>(index)];
  return 0;
}

int DataCenter::CreateFilter(int viewId, const VKL_DATAITEM* item, int filterType,
                             const VKL_VALUE* values, int valueCount, int valueDataType,
                             int* filterId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::CreateFilter()\n");
  if (item == nullptr || values == nullptr || filterId == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateFilter);
    return 1;
  }
  View* view = nullptr;
  DataItem* dataItem = nullptr;
  const int found = FindFilterItem(viewId, item, kFuncCreateFilter, &view, &dataItem);
  if (found != 0) return found;
  if (dataItem->GetPtrFilter() != nullptr || dataItem->GetPtrPendingFilter() != nullptr) {
    Report(VKL_ERR_MULTIPLE_FILTERS, ERR_SEV_FAILURE, kFuncCreateFilter);
    return 1;
  }
  std::unique_ptr<Filter> filter(new (std::nothrow) Filter(&error_));
  if (!filter) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  const int populated = filter->Populate(view, dataItem, filterType, values, valueCount,
                                         valueDataType, DataItemType(item->name, item->stat));
  if (populated != 0) return populated;
  if (serverControl_ != nullptr && serverControl_->GetServerMode() == VKL_SERVER_MODE_HISTORICAL) {
    std::string request;
    const int built = BuildFilterRequest(ViewNameOf(view), *item, filterType, values, valueCount,
                                         valueDataType, request);
    if (built == VKL_ERR_INVALID_PARAMETER)
      Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateFilter);
    if (built != 0 || ExecuteCorvathCommand(serverControl_, request) != 0) return 1;
  }
  *filterId = filter->GetFilterId();
  // The next refresh makes it the active filter.
  dataItem->SetPtrPendingFilter(std::move(filter));
  return 0;
}

int DataCenter::ValidateLiveView(int viewId, View** view) {
  // The mode is tested before the view is looked up, so a historical client gets the mode error
  // even for a view id that does not exist. With no server control the mode test is passed over
  // and ValidateView decides.
  if (serverControl_ != nullptr && serverControl_->GetServerMode() == VKL_SERVER_MODE_HISTORICAL) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  return ValidateView(viewId, view);
}

int DataCenter::DropFilter(int viewId, int filterId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::DropFilter()\n");
  View* view = nullptr;
  if (ValidateLiveView(viewId, &view) != 0) return 1;
  DataItem* item = nullptr;
  if (view->GetPtrDataItemList()->SearchForFilterId(filterId, &item) != 0) {
    Report(VKL_ERR_INVALID_FILTERID, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  // The search returns the item but not which of its two slots holds the id. The active filter is
  // compared first; if it is missing or has another id, the match must be the pending one.
  // Dropping a filter before the first refresh takes the second path.
  if (item->GetPtrFilter() != nullptr && item->GetPtrFilter()->GetFilterId() == filterId) {
    item->SetPtrFilter(nullptr);
  } else {
    item->SetPtrPendingFilter(nullptr);
  }
  return 0;
}

// Shared body of the two CreateAlarm forms, which differ only in callback type and in the API
// version they pass. The checks run from the arguments to the connection mode to the view, and the
// item is changed only after all of them, and in historical mode the server, have accepted the
// alarm.
template <class Callback>
int DataCenter::CreateAlarmWith(int viewId, const VKL_DATAITEM* item, const VKL_VALUE* threshold,
                                int valueDataType, int actionType, const char* actionText,
                                void* userData, Callback callback, int* alarmId, int apiVersion) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::CreateAlarm()\n");
  // A client may use only the form of its own API version, since the callback types of the two are
  // different.
  if (apiVersion != apiVersion_) {
    Report(VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncCreateAlarm);
    return 1;
  }
  if (item == nullptr || threshold == nullptr || alarmId == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateAlarm);
    return 1;
  }
  // Only the bytes of the value data type are read.
  VKL_VALUE value{};
  // Both whole-number types are read through the long member, so a threshold of 90 passed as an
  // int or as a long is stored the same way. Text and date-time thresholds are refused here.
  if (valueDataType == VKL_DI_TYPE_DOUBLE) {
    value.d = threshold->d;
  } else if (valueDataType == kValueInt || valueDataType == VKL_DI_TYPE_LONG) {
    value.l = threshold->l;
  } else {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateAlarm);
    return 1;
  }
  // The mode comes from the control, so without one it cannot be told which callback rule applies.
  if (serverControl_ == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncCreateAlarm);
    return 1;
  }
  const int mode = serverControl_->GetServerMode();
  // A live alarm needs a callback, while a historical alarm must not have one, as it is passed to
  // the Corvath Server as a request.
  if ((mode == VKL_SERVER_MODE_LIVE && callback == nullptr) ||
      (mode == VKL_SERVER_MODE_HISTORICAL && callback != nullptr)) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateAlarm);
    return 1;
  }
  View* view = nullptr;
  DataItem* dataItem = nullptr;
  const int found = FindFilterItem(viewId, item, kFuncCreateAlarm, &view, &dataItem);
  if (found != 0) return found;

  std::unique_ptr<Alarm> alarm(new (std::nothrow) Alarm(&error_));
  if (!alarm) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, kFuncCreateAlarm);
    return 1;
  }
  const int populated =
      alarm->Populate(view, dataItem, userData, value, valueDataType, actionType, actionText,
                      DataItemType(item->name, item->stat), callback, mode);
  if (populated != 0) return populated;
  if (mode == VKL_SERVER_MODE_HISTORICAL) {
    std::string request;
    // The pointer leads into the local copy of the threshold and must be used before this method
    // returns. It selects the same union member that was filled above.
    const void* raw = valueDataType == VKL_DI_TYPE_DOUBLE ? static_cast<const void*>(&value.d)
                                                          : static_cast<const void*>(&value.l);
    if (BuildCvAlarm(ViewNameOf(view), *item, actionType, actionText, raw, valueDataType,
                     request) != 0) {
      Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncCreateAlarm);
      return 1;
    }
    if (ExecuteCorvathCommand(serverControl_, request) != 0) return 1;
  }
  // The plain pointer is kept because ownership moves into the item on the next line. It may be
  // used only if the insert succeeds.
  Alarm* made = alarm.get();
  // The id is assigned after the insert, so a failed insert uses up no number and leaves alarmId
  // unwritten.
  if (dataItem->InsertAlarm(std::move(alarm)) != 0) {
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncCreateAlarm);
    return 1;
  }
  // Numbered per view, so that an id names exactly one alarm of the view.
  made->SetAlarmId(view->AssignAlarmId());
  *alarmId = made->GetAlarmId();
  return 0;
}

// The callback's type selects the overload, so a historical caller that passes null must pass it
// with the type of its own API version.
int DataCenter::CreateAlarm(int viewId, const VKL_DATAITEM* item, const VKL_VALUE* threshold,
                            int valueDataType, int actionType, const char* actionText,
                            void* userData, VKL_ALARM_CALLBACK callback, int* alarmId) {
  return CreateAlarmWith(viewId, item, threshold, valueDataType, actionType, actionText, userData,
                         callback, alarmId, VKL_API_VER_PRE11_1);
}

int DataCenter::CreateAlarm(int viewId, const VKL_DATAITEM* item, const VKL_VALUE* threshold,
                            int valueDataType, int actionType, const char* actionText,
                            void* userData, VKL_CALLBACK callback, int* alarmId) {
  return CreateAlarmWith(viewId, item, threshold, valueDataType, actionType, actionText, userData,
                         callback, alarmId, VKL_API_VER_11_1);
}

// Live clients only, as ValidateLiveView refuses the others. Alarm ids are numbered per view, so
// the same id in another view names a different alarm and both ids are needed to find it.
int DataCenter::DropAlarm(int viewId, int alarmId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::DropAlarm()\n");
  View* view = nullptr;
  if (ValidateLiveView(viewId, &view) != 0) return 1;
  DataItem* item = nullptr;
  if (view->GetPtrDataItemList()->SearchForAlarmId(alarmId, &item) != 0) {
    Report(VKL_ERR_INVALID_ALARMID, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  // The id is passed on because one item can hold several alarms; the others stay in place.
  item->RemoveAlarm(alarmId);
  return 0;
}
