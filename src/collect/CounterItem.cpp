/*
 * Turns one server counter into one statistic of a view. The two name setters look up the group
 * and counter names in the master table; the matching ids are set on the cell separately, and must
 * be there before Update, which finds its result row by them. Each Update hands a sample to the
 * cell, and Fill then writes the cell's delta or current value into a data item through the shared
 * PutValue helper, which reuses an existing value where it can.
 */
#include "src/collect/CounterItem.h"

#include <memory>
#include <new>

#include "src/core/Error.h"
#include "src/core/ItemList.h"
#include "src/core/OVItem.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/MasterTable.h"
#include "vkl.h"

CounterItem::CounterItem(int32_t dataItemName, int32_t level, Error* error)
    : Base(error), dataItemName_(dataItemName), level_(level) {
  // The cell is default-constructed and so has no Error object until this line gives it the item's
  // own, which its Update needs for reporting a missing row.
  cell_.SetPtrError(error);
}

namespace {

// The master row through which the Velkor Server serves the item as a
// counter, for the version code; null when there is none.
const MasterRow* CounterRow(int32_t dataItemName, int32_t versionCode) {
  int32_t row = 0;
  // The row index is only used after a zero return; both name setters rely on the null to report
  // the failure and leave their name as it was.
  if (MasterTable::SearchMaster(dataItemName, MasterTable::kHeadCounter, versionCode, row) != 0)
    return nullptr;
  return &MasterTable::Row(row);
}

template <class Kind, class Value>
OVItem* PutValue(DataItem* item, uint32_t k, Value value, int kind,
                 void (OVItem::*set)(Value)) {
  ItemList* list = item != nullptr ? item->GetPtrCurrentList() : nullptr;
  if (list == nullptr) return nullptr;
  // An index at or past the end takes the append path and no gap is filled: with two values in the
  // list, k = 2 and k = 5 both lead to one Insert.
  if (k < list->GetCount()) {
    OVItem* existing = (*list)[k];
    // A value of another kind is left untouched and refused, since the setter passed in belongs to
    // the requested kind.
    if (existing == nullptr || existing->GetItemTypeVal() != kind) return nullptr;
    (existing->*set)(value);
    return existing;
  }
  std::unique_ptr<Kind> made(new (std::nothrow) Kind(item->GetPtrError()));
  if (!made) return nullptr;
  (made.get()->*set)(value);
  // The plain pointer has to be taken before the move, which empties the unique_ptr. From then on
  // the list owns the value, so callers must not delete what they get back.
  OVItem* raw = made.get();
  if (list->Insert(std::move(made)) != 0) return nullptr;
  return raw;
}

}  // namespace

OVItem* PutLongValue(DataItem* item, uint32_t k, int32_t value) {
  return PutValue<OVLongItem, int32_t>(item, k, value, OV_ITEM_LONG, &OVItem::SetOVLongItem);
}

OVItem* PutDoubleValue(DataItem* item, uint32_t k, double value) {
  return PutValue<OVDoubleItem, double>(item, k, value, OV_ITEM_DOUBLE, &OVItem::SetOVDoubleItem);
}

OVItem* PutStringValue(DataItem* item, uint32_t k, const char* value) {
  return PutValue<OVStringItem, const char*>(item, k, value, OV_ITEM_STRING,
                                             &OVItem::SetOVStringItem);
}

int CounterItem::SetGroupName(int32_t dataItemName, int32_t versionCode) {
  const MasterRow* row = CounterRow(dataItemName, versionCode);
  if (row == nullptr) {
    ReportError(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_ITEM);
    trace(TRACE_ERR, "ERR: SearchMaster failed in CounterItem::SetGroupName()\n");
    trace(TRACE_ERR, "ERR: dataitem name = %d\n", dataItemName);
    return 1;
  }
  groupName_ = MasterTable::CounterGroup(row->counterGroup);
  return 0;
}

int CounterItem::SetIdName(int32_t dataItemName, int32_t versionCode) {
  const MasterRow* row = CounterRow(dataItemName, versionCode);
  if (row == nullptr) {
    ReportError(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_ITEM);
    trace(TRACE_ERR, "ERR: SearchMaster failed in CounterItem::SetIdName()\n");
    trace(TRACE_ERR, "ERR: dataitem name = %d\n", dataItemName);
    return 1;
  }
  idName_ = MasterTable::ColumnItem(row->columnItem);
  return 0;
}

int CounterItem::Update(VKLTable* result) { return cell_.Update(result) != 0 ? 1 : 0; }

int CounterItem::Fill(DataItem* item) {
  if (item == nullptr || item->GetPtrCurrentList() == nullptr) {
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_ITEM);
    return 1;
  }
  const int32_t name = item->GetName();
  // These three report a standing amount, not growth. A packet size sampled as 4096 twice has a
  // delta of 0, so the current value is the one to show; a counter going from 100 to 130 shows 30.
  const bool level = name == VKL_NAME_NET_DEFAULT_PKT_SIZE || name == VKL_NAME_NET_MAX_PKT_SIZE ||
                     name == VKL_NAME_THREAD_MAX_USED;
  const int32_t value = level ? cell_.GetCurrent() : cell_.GetDelta();
  OVItem* written = nullptr;
  // The statistic type decides the kind of value stored, long or double. It has to stay the same
  // for a data item between fills, because PutValue refuses to overwrite a first value of the
  // other kind.
  switch (item->GetStat()) {
    case VKL_STAT_VALUE_SAMPLE:
    case VKL_STAT_VALUE_SESSION:
      written = PutLongValue(item, 0, value);
      break;
    case VKL_STAT_RATE_SAMPLE:
    case VKL_STAT_RATE_SESSION:
      written = PutDoubleValue(item, 0, static_cast<double>(value));
      break;
    default:
      trace(TRACE_ERR, "ERR: unexpected statType\n");
      ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_ITEM);
      return 1;
  }
  // Null stands for every way PutValue can fail, a first value of another kind included, and all
  // of them are reported under this one code.
  if (written == nullptr) {
    trace(TRACE_ERR, "ERR: new failed in CounterItem::Fill...\n");
    ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_ITEM);
    return 1;
  }
  return 0;
}
