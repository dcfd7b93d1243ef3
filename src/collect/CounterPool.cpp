/*
 * Builds a group of counter items and counter tables from static definition arrays and passes work
 * on to them; the subclasses supply only their arrays. Init comes first, since it makes, sizes and
 * names the members, and MapNamesToIds then turns those names into ids. After that Enable switches
 * members on by data item, UpdateFromResult feeds a sample to the enabled ones, CalculateTables
 * computes the tables, and FindDataItem yields the flag and index that FillDataItem takes. Enabled
 * state lives in the members, while newItems_ and newTables_ run parallel to the member arrays by
 * index.
 */
#include "src/collect/CounterPool.h"

#include <new>

#include "src/collect/CounterMapping.h"
#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "vkl.h"

namespace {

using Rows = CounterPool::Rows;
using TableDef = CounterPool::TableDef;

// Plain items are built at LEVEL_SERVER with one group and one counter id, so the name is all they
// need here.
constexpr int32_t kItems_4_9_2_Plus[] = {
    VKL_NAME_DEADLOCK_CNT,       VKL_NAME_NET_BYTES_RCVD, VKL_NAME_NET_BYTES_SENT,
    VKL_NAME_STP_LOGICAL_READ,   VKL_NAME_STP_PHYSICAL_READ, VKL_NAME_XACT,
    VKL_NAME_XACT_DELETE,
};
// One entry makes one table, and a data item is repeated for each level it can be asked for at,
// because FindDataItem matches name and level together. The row count follows the counters read,
// not the level answered: with 3 devices, VKL_NAME_DEV_IO at LEVEL_SERVER has 3 rows, just like
// its LEVEL_DEV twin. A pair must appear once, since a second copy would be enabled and sampled
// but never found.
constexpr TableDef kTables_4_9_2_Plus[] = {
    {VKL_NAME_CPU_BUSY_PCT, Rows::Engines, LEVEL_ENG, LEVEL_SERVER},
    {VKL_NAME_CPU_BUSY_PCT, Rows::Engines, LEVEL_ENG, LEVEL_ENG},
    {VKL_NAME_CPU_YIELD, Rows::Engines, LEVEL_ENG, LEVEL_SERVER},
    {VKL_NAME_CPU_YIELD, Rows::Engines, LEVEL_ENG, LEVEL_ENG},
    {VKL_NAME_DEV_HIT, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_DEV_HIT, Rows::Devices, LEVEL_DEV, LEVEL_DEV},
    {VKL_NAME_DEV_HIT_PCT, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_DEV_HIT_PCT, Rows::Devices, LEVEL_DEV, LEVEL_DEV},
    {VKL_NAME_DEV_IO, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_DEV_IO, Rows::Devices, LEVEL_DEV, LEVEL_DEV},
    {VKL_NAME_DEV_MISS, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_DEV_MISS, Rows::Devices, LEVEL_DEV, LEVEL_DEV},
    {VKL_NAME_DEV_READ, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_DEV_READ, Rows::Devices, LEVEL_DEV, LEVEL_DEV},
    {VKL_NAME_DEV_WRITE, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_DEV_WRITE, Rows::Devices, LEVEL_DEV, LEVEL_DEV},
    {VKL_NAME_LOCK_CNT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_SERVER},
    {VKL_NAME_LOCK_CNT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_LOCK_RESSUM},
    {VKL_NAME_LOCK_CNT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_LOCK_RES},
    {VKL_NAME_LOCK_CNT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_LOCK_TYPE},
    {VKL_NAME_LOCK_CNT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_LOCK_TYPERESSUM},
    {VKL_NAME_LOCK_CNT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_LOCK_TYPERES},
    {VKL_NAME_LOCK_HIT_PCT, Rows::One, LEVEL_LOCK_TYPERES, LEVEL_SERVER},
    {VKL_NAME_MOST_ACT_DEV_IO, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_MOST_ACT_DEV_NAME, Rows::Devices, LEVEL_DEV, LEVEL_SERVER},
    {VKL_NAME_NET_BYTE_IO, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
    {VKL_NAME_STP_HIT_PCT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
    {VKL_NAME_XACT_INSERT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
};

// The same two names appear as tables in kTables_11_0_Plus, where the value is made from several
// counters instead of one.
constexpr int32_t kItems_10_0_1_Minus[] = {VKL_NAME_XACT_UPDATE, VKL_NAME_XACT_UPDATE_DIRECT};

constexpr int32_t kItems_10_0_1[] = {VKL_NAME_NET_DEFAULT_PKT_SIZE, VKL_NAME_NET_MAX_PKT_SIZE};

constexpr int32_t kItems_10_0_1_Plus[] = {VKL_NAME_NET_PKTS_RCVD, VKL_NAME_NET_PKTS_SENT};
constexpr TableDef kTables_10_0_1_Plus[] = {
    {VKL_NAME_NET_PKT_SIZE_RCVD, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
    {VKL_NAME_NET_PKT_SIZE_SENT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
};

constexpr int32_t kItems_11_0_Plus[] = {
    DI_ULC_LOCK_GRANTED,
    DI_ULC_LOCK_WAITED,
    VKL_NAME_XACT_INSERT_CLUSTERED,
    VKL_NAME_XACT_INSERT_HEAP,
    VKL_NAME_XACT_DELETE_DEFERRED,
    VKL_NAME_XACT_UPDATE_DEFERRED,
    VKL_NAME_XACT_UPDATE_EXPENSIVE,
    VKL_NAME_XACT_UPDATE_IN_PLACE,
    VKL_NAME_XACT_UPDATE_NOT_IN_PLACE,
};
// The prefetch efficiency, ref-and-reuse and reuse items have a LEVEL_CACHE entry only, so asking
// this pool for them at LEVEL_SERVER finds nothing.
constexpr TableDef kTables_11_0_Plus[] = {
    {VKL_NAME_DATA_CACHE_EFFICIENCY, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_EFFICIENCY, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_HIT_PCT, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_HIT_PCT, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_HIT, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_HIT, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_MISS, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_MISS, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_LARGE_IO_DENIED, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_LARGE_IO_DENIED, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_REF_AND_REUSE, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_REUSE, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_DATA_CACHE_REUSE_DIRTY, Rows::Caches, LEVEL_CACHE, LEVEL_SERVER},
    {VKL_NAME_DATA_CACHE_REUSE_DIRTY, Rows::Caches, LEVEL_CACHE, LEVEL_CACHE},
    {VKL_NAME_LOG_CONTENTION_PCT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
    {VKL_NAME_XACT_UPDATE, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
    {VKL_NAME_XACT_UPDATE_DIRECT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
    {VKL_NAME_XACT_DELETE_DIRECT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
};

constexpr int32_t kItems_11_1_Plus[] = {VKL_NAME_THREAD_EXCEEDED_MAX, VKL_NAME_THREAD_MAX_USED,
                                        DI_THREAD_REQUESTS};
constexpr TableDef kTables_11_1_Plus[] = {
    {VKL_NAME_THREAD_EXCEEDED_MAX_PCT, Rows::One, LEVEL_SERVER, LEVEL_SERVER},
};

// The length is deduced from the array type, so adding or removing a definition adjusts the count
// by itself, and passing a bare pointer does not compile.
template <size_t N>
constexpr int32_t CountOf(const int32_t (&)[N]) {
  return static_cast<int32_t>(N);
}
template <size_t N>
constexpr int32_t CountOf(const TableDef (&)[N]) {
  return static_cast<int32_t>(N);
}

}  // namespace

// The definition arrays are kept as pointers and read in Init, so they must outlive the pool; the
// constexpr arrays above last for the whole program. The instances are copied, so later changes to
// the caller's lists do not reach the pool. No member exists until Init runs.
CounterPool::CounterPool(const CounterInstances& instances, Error* error, const int32_t* items,
                         int32_t itemCount, const TableDef* tables, int32_t tableCount)
    : Base(error), instances_(instances), itemDefs_(items), itemDefCount_(itemCount),
      tableDefs_(tables), tableDefCount_(tableCount) {}

CounterPool::~CounterPool() = default;

CounterPool_4_9_2_Plus::CounterPool_4_9_2_Plus(const CounterInstances& instances, Error* error)
    : CounterPool(instances, error, kItems_4_9_2_Plus, CountOf(kItems_4_9_2_Plus), kTables_4_9_2_Plus,
                  CountOf(kTables_4_9_2_Plus)) {}
// The null table array is never indexed, because its count of 0 keeps Init's loop from running.
CounterPool_10_0_1_Minus::CounterPool_10_0_1_Minus(const CounterInstances& instances, Error* error)
    : CounterPool(instances, error, kItems_10_0_1_Minus, CountOf(kItems_10_0_1_Minus), nullptr, 0) {}
CounterPool_10_0_1::CounterPool_10_0_1(const CounterInstances& instances, Error* error)
    : CounterPool(instances, error, kItems_10_0_1, CountOf(kItems_10_0_1), nullptr, 0) {}
CounterPool_10_0_1_Plus::CounterPool_10_0_1_Plus(const CounterInstances& instances, Error* error)
    : CounterPool(instances, error, kItems_10_0_1_Plus, CountOf(kItems_10_0_1_Plus),
                  kTables_10_0_1_Plus, CountOf(kTables_10_0_1_Plus)) {}
CounterPool_11_0_Plus::CounterPool_11_0_Plus(const CounterInstances& instances, Error* error)
    : CounterPool(instances, error, kItems_11_0_Plus, CountOf(kItems_11_0_Plus), kTables_11_0_Plus,
                  CountOf(kTables_11_0_Plus)) {}
CounterPool_11_1_Plus::CounterPool_11_1_Plus(const CounterInstances& instances, Error* error)
    : CounterPool(instances, error, kItems_11_1_Plus, CountOf(kItems_11_1_Plus), kTables_11_1_Plus,
                  CountOf(kTables_11_1_Plus)) {}

// An empty id list gives 0 rows. The table is still made and keeps its index, but it has no cells
// to sample and no results to fill. Rows::One leaves the switch and yields 1.
int32_t CounterPool::RowsOf(Rows rows) const {
  switch (rows) {
    case Rows::Caches: return static_cast<int32_t>(instances_.cacheIds.size());
    case Rows::Devices: return static_cast<int32_t>(instances_.deviceIds.size());
    case Rows::Engines: return static_cast<int32_t>(instances_.engineIds.size());
    case Rows::One: break;
  }
  return 1;
}

// A bad index gives null, which lets FillDataItem pass on its caller's index without checking it
// first.
CounterItem* CounterPool::GetItem(int32_t index) const {
  return index >= 0 && index < GetItemCount() ? itemArray_[static_cast<size_t>(index)].get() : nullptr;
}

CounterTable* CounterPool::GetTable(int32_t index) const {
  return index >= 0 && index < GetTableCount() ? tableArray_[static_cast<size_t>(index)].get()
                                               : nullptr;
}

int CounterPool::Init() {
  try {
    // Starting from empty arrays lets a repeated Init rebuild the members instead of appending a
    // second set.
    itemArray_.clear();
    tableArray_.clear();
    // Position i becomes the index that FindDataItem hands out and newItems_ uses, so the members
    // must keep this order.
    for (int32_t i = 0; i < itemDefCount_; ++i)
      itemArray_.push_back(std::make_unique<CounterItem>(itemDefs_[i], LEVEL_SERVER, GetPtrError()));
    for (int32_t i = 0; i < tableDefCount_; ++i) {
      const TableDef& def = tableDefs_[i];
      tableArray_.push_back(std::make_unique<CounterTable>(def.item, RowsOf(def.rows), def.rowKind,
                                                           def.level, GetPtrError()));
    }
    // The flags match the members one to one, as Enable and UpdateFromResult index them without a
    // bounds check.
    newItems_.assign(itemArray_.size(), false);
    newTables_.assign(tableArray_.size(), false);
  } catch (const std::bad_alloc&) {
    // Dropping everything makes a failed build an empty pool with both counts 0, not a partly made
    // one.
    itemArray_.clear();
    tableArray_.clear();
    ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_POOL);
    return 1;
  }
  ResetEnabled();
  // This has to come before naming: it sizes the tables' name slots, and a row or column outside
  // those slots is refused.
  if (CreateSubObjects() != 0) return 1;
  SetGroupNames();
  SetIdNames();
  return 0;
}

void CounterPool::ResetEnabled() {
  for (auto& item : itemArray_) item->SetEnabled(0);
  for (auto& table : tableArray_) table->SetEnabled(0);
}

int CounterPool::CreateSubObjects() {
  for (auto& table : tableArray_)
    if (table->CreateSubObjects() != 0) return 1;
  return 0;
}

void CounterPool::SetGroupNames() {
  const int32_t version = instances_.versionCode;
  for (auto& item : itemArray_) item->SetGroupName(item->GetDataItemName(), version);
  for (auto& table : tableArray_) {
    // keys stays null for a table not tied to instances, whose group name then comes straight from
    // the master row. Otherwise row j belongs to the j-th id: with deviceIds {0, 5}, row 1 gets
    // key 5, so ids need not be consecutive.
    const std::vector<int32_t>* keys = nullptr;
    switch (table->GetRowKind()) {
      case LEVEL_CACHE: keys = &instances_.cacheIds; break;
      case LEVEL_DEV: keys = &instances_.deviceIds; break;
      case LEVEL_ENG: keys = &instances_.engineIds; break;
      default: break;
    }
    for (int32_t j = 0; j < table->GetRows(); ++j) {
      // The row count comes from the definition's rows and the list from its rowKind, two separate
      // fields, so the index is checked before the list is read.
      if (keys != nullptr && j < static_cast<int32_t>(keys->size()))
        table->SetGroupName(j, table->GetDataItemName(), version, (*keys)[static_cast<size_t>(j)]);
      else
        table->SetGroupName(j, table->GetDataItemName(), version);
    }
  }
}

void CounterPool::SetIdNames() {
  const int32_t version = instances_.versionCode;
  for (auto& item : itemArray_) item->SetIdName(item->GetDataItemName(), version);
  // Counter names belong to columns and hold for every row, hence one call per table; rows differ
  // by group name alone.
  for (auto& table : tableArray_) table->SetIdNames(table->GetDataItemName(), version);
}

int CounterPool::MapNamesToIds(const CounterMapping& mapping) {
  for (auto& item : itemArray_) {
    int32_t group = 0;
    int32_t counter = 0;
    // The counter is looked up inside the group just found, so the group must be resolved first.
    // When a lookup fails, members handled earlier keep the ids they were given.
    if (mapping.GetGroupId(item->GetGroupName(), &group) != 0) return 1;
    if (mapping.GetSubGroupId(group, item->GetIdName(), &counter) != 0) return 1;
    item->SetGroupId(group);
    item->SetCounterId(counter);
  }
  for (auto& table : tableArray_) {
    for (int32_t r = 0; r < table->GetRows(); ++r) {
      std::string groupName;
      table->GetGroupName(r, &groupName);
      int32_t group = 0;
      // One group lookup serves the whole row, and each of its cells gets that id. A table with 0
      // rows needs no lookup and cannot fail.
      if (mapping.GetGroupId(groupName, &group) != 0) return 1;
      for (int32_t c = 0; c < table->GetCountersPerRow(); ++c) {
        CounterObject* cell = table->GetSampleCell(r, c);
        if (cell == nullptr) return 1;
        cell->SetGroupId(group);
        std::string counterName;
        table->GetIdName(c, &counterName);
        int32_t counter = 0;
        if (mapping.GetSubGroupId(group, counterName, &counter) != 0) return 1;
        cell->SetCounterId(counter);
      }
    }
  }
  return 0;
}

// One name can switch on several members: VKL_NAME_LOCK_CNT enables six tables in the 4_9_2_Plus
// pool, one per level.
bool CounterPool::Enable(int32_t dataItemName) {
  bool fresh = false;
  for (size_t i = 0; i < itemArray_.size(); ++i) {
    CounterItem& item = *itemArray_[i];
    if (item.GetDataItemName() != dataItemName) continue;
    // Only the change from off to on sets the new flag. Enabling a member again leaves its flag
    // alone, so one already sampled is not picked by a newOnly pass, and one still waiting stays
    // marked.
    if (item.GetEnabled() == 0) newItems_[i] = fresh = true;
    item.SetEnabled(1);
  }
  for (size_t i = 0; i < tableArray_.size(); ++i) {
    CounterTable& table = *tableArray_[i];
    if (table.GetDataItemName() != dataItemName) continue;
    if (table.GetEnabled() == 0) newTables_[i] = fresh = true;
    table.SetEnabled(1);
  }
  return fresh;
}

// Compares names only, so a 0 does not promise that FindDataItem succeeds at a particular level.
int CounterPool::IsUnknownName(int32_t dataItemName) const {
  for (const auto& item : itemArray_)
    if (item->GetDataItemName() == dataItemName) return 0;
  for (const auto& table : tableArray_)
    if (table->GetDataItemName() == dataItemName) return 0;
  return 1;
}

int CounterPool::FindDataItem(int32_t dataItemName, int32_t level, int* isItem, int* isTable,
                              int32_t* index) const {
  for (size_t i = 0; i < itemArray_.size(); ++i) {
    const CounterItem& item = *itemArray_[i];
    if (item.GetDataItemName() == dataItemName && item.GetLevel() == level) {
      // Only the flag of the kind that matched is written, so the caller has to start both at 0
      // before handing them to FillDataItem.
      if (isItem != nullptr) *isItem = 1;
      if (index != nullptr) *index = static_cast<int32_t>(i);
      return 0;
    }
  }
  for (size_t i = 0; i < tableArray_.size(); ++i) {
    const CounterTable& table = *tableArray_[i];
    if (table.GetDataItemName() == dataItemName && table.GetLevel() == level) {
      if (isTable != nullptr) *isTable = 1;
      if (index != nullptr) *index = static_cast<int32_t>(i);
      return 0;
    }
  }
  return 1;
}

int CounterPool::FillDataItem(int isItem, int isTable, int32_t index, DataItem* item) {
  // isItem is tested first and wins if both flags are 1. The index counts within the chosen array,
  // so it means nothing without its flag.
  if (isItem == 1) {
    CounterItem* member = GetItem(index);
    return member != nullptr && member->Fill(item) == 0 ? 0 : 1;
  }
  if (isTable == 1) {
    CounterTable* member = GetTable(index);
    // The version goes along because the length of a lock breakdown depends on it.
    return member != nullptr && member->Fill(instances_.versionCode, item) == 0 ? 0 : 1;
  }
  return 1;
}

int CounterPool::UpdateFromResult(VKLTable* result, bool newOnly) {
  for (size_t i = 0; i < itemArray_.size(); ++i) {
    CounterItem& item = *itemArray_[i];
    if (item.GetEnabled() == 0 || (newOnly && !newItems_[i])) continue;
    if (item.Update(result) != 0) return 1;
    // Cleared only after a good update, so a member whose sample failed is still picked by the
    // next newOnly pass. A full pass clears it too. Members before a failure have already taken
    // this result.
    newItems_[i] = false;
  }
  for (size_t i = 0; i < tableArray_.size(); ++i) {
    CounterTable& table = *tableArray_[i];
    if (table.GetEnabled() == 0 || (newOnly && !newTables_[i])) continue;
    if (table.Update(result) != 0) return 1;
    newTables_[i] = false;
  }
  return 0;
}

// Belongs after UpdateFromResult, so that the results reflect the newest sample. Tables left
// without cells by an empty id list are passed over even when enabled.
int CounterPool::CalculateTables() {
  for (auto& table : tableArray_) {
    if (table->GetEnabled() == 0 || !table->HasCells()) continue;
    if (table->Calculate(instances_.versionCode) != 0) return 1;
  }
  return 0;
}
