/*
 * Builds and drives the set of counter pools that fits a server's version code. CounterInstancesOf
 * gathers the version and the instance ids from the catalog cache, Make picks the subclass, and
 * Initialize then maps the pools' names to the ids the server lists. After that a client enables
 * data items, feeds result tables, calculates and fills, and these calls walk pools_ in its fixed
 * order. The subclasses own the pools; the base class reaches them through plain pointers and
 * keeps the mapping itself.
 */
#include "src/collect/Counters.h"

#include <new>
#include <utility>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/collect/Cache.h"
#include "src/core/DataItemIds.h"
#include "src/core/MemberLists.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"
#include "vkl.h"

namespace {

constexpr const char* kShowCounter = "vkr_show counter";
// Longest group name pasted into a command.
constexpr size_t kMaxGroupName = 30;

// Strips spaces at both ends, but no tabs or other white space. The length is passed in, so the
// text need not end in a null. A text of spaces only returns empty early, because substr would
// throw with npos as its start. Example: "  engine_0 " of length 11 gives first 2 and last 9, so 8
// characters.
std::string Trimmed(const char* text, uint32_t length) {
  std::string s(text, length);
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// Only a name made of letters, digits and '_' goes into a command text, so
// what a server lists can never change what the library sends.
bool IsIdentifierLike(const std::string& name) {
  // A name of 30 characters passes and one of 31 does not. A comma fails the character test below,
  // so "a,b" cannot add an argument to the comma-separated command.
  if (name.empty() || name.size() > kMaxGroupName) return false;
  for (char ch : name) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                    ch == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// A null cache gives a default-constructed result, and a missing cache table or id column just
// leaves cacheIds empty; neither is reported.
CounterInstances CounterInstancesOf(Cache* cache) {
  CounterInstances instances;
  if (cache == nullptr) return instances;
  instances.versionCode = cache->GetServerVersion();
  if (ViewTable* caches = cache->GetPtrCacheTable()) {
    const DataItem* ids = caches->GetPtrDataItem(DI_CACHE_ID, VKL_STAT_VALUE_SAMPLE);
    const ItemList* values = ids != nullptr ? ids->GetPtrItemList(0) : nullptr;
    // Ids are taken in row order, so cacheIds[n] belongs to row n. Stopping at a gap keeps that
    // true: ids 5, none, 7 give only 5, whereas skipping the gap would put 7 at index 1.
    for (uint32_t r = 0; values != nullptr && r < caches->GetNumRows(); ++r) {
      const OVItem* id = values->At(r);
      if (id == nullptr) break;
      // A row without a numeric id cannot be named; it and the rows after
      // it get no counters.
      if (id->GetItemTypeVal() == OV_ITEM_LONG)
        instances.cacheIds.push_back(id->GetOVLongItem());
      else if (id->GetItemTypeVal() == OV_ITEM_INT)
        instances.cacheIds.push_back(id->GetOVIntItem());
      else
        break;
    }
  }
  // One loop serves both lists; comparing the list pointer decides which vector receives the ids.
  for (CacheMemberList* list : {cache->GetPtrDeviceList(), cache->GetPtrEngineList()}) {
    std::vector<int32_t>& ids = list == cache->GetPtrDeviceList() ? instances.deviceIds : instances.engineIds;
    for (uint32_t i = 0; i < list->GetCount(); ++i)
      if (const CacheMember* member = list->At(i)) ids.push_back(member->GetId());
  }
  return instances;
}

Counters::Counters(const CounterInstances& instances, Error* error)
    : Base(error), versionCode_(instances.versionCode) {}

Counters::~Counters() = default;

std::unique_ptr<Counters> Counters::Make(const CounterInstances& instances, Error* error) {
  // The pools copy the instance ids, so construction itself may run out of
  // memory as well as the allocation.
  try {
    // Codes 8 and 10 share one set. An unlisted code such as 9 and a failed allocation both end in
    // null with nothing reported here, so the caller has to handle null and cannot tell the two
    // apart.
    switch (instances.versionCode) {
      case 2: return std::make_unique<Counters_4_9_2>(instances, error);
      case 4: return std::make_unique<Counters_10_0_1>(instances, error);
      case 6: return std::make_unique<Counters_11_0>(instances, error);
      case 8:
      case 10: return std::make_unique<Counters_11_1>(instances, error);
      default: break;
    }
  } catch (const std::bad_alloc&) {
  }
  return nullptr;
}

Counters_4_9_2::Counters_4_9_2(const CounterInstances& instances, Error* error)
    : Counters(instances, error), pool_4_9_2_Plus_(instances, error), pool_10_0_1_Minus_(instances, error) {
  // pools_ points at members of this same object, which is why the class cannot be copied. It is
  // filled in the constructor body, once the pools have been constructed.
  pools_ = {&pool_4_9_2_Plus_, &pool_10_0_1_Minus_};
}
Counters_4_9_2::~Counters_4_9_2() = default;

Counters_10_0_1::Counters_10_0_1(const CounterInstances& instances, Error* error)
    : Counters(instances, error),
      pool_4_9_2_Plus_(instances, error),
      pool_10_0_1_Minus_(instances, error),
      pool_10_0_1_(instances, error),
      pool_10_0_1_Plus_(instances, error) {
  // The order matters for filling, where the first pool that serves a name and level answers. This
  // is the only set that combines the Minus pool with the 10_0_1_Plus pool.
  pools_ = {&pool_4_9_2_Plus_, &pool_10_0_1_Minus_, &pool_10_0_1_, &pool_10_0_1_Plus_};
}
Counters_10_0_1::~Counters_10_0_1() = default;

Counters_11_0::Counters_11_0(const CounterInstances& instances, Error* error)
    : Counters(instances, error),
      pool_4_9_2_Plus_(instances, error),
      pool_10_0_1_Plus_(instances, error),
      pool_11_0_Plus_(instances, error) {
  pools_ = {&pool_4_9_2_Plus_, &pool_10_0_1_Plus_, &pool_11_0_Plus_};
}
Counters_11_0::~Counters_11_0() = default;

Counters_11_1::Counters_11_1(const CounterInstances& instances, Error* error)
    : Counters(instances, error),
      pool_4_9_2_Plus_(instances, error),
      pool_10_0_1_Plus_(instances, error),
      pool_11_0_Plus_(instances, error),
      pool_11_1_Plus_(instances, error) {
  pools_ = {&pool_4_9_2_Plus_, &pool_10_0_1_Plus_, &pool_11_0_Plus_, &pool_11_1_Plus_};
}
Counters_11_1::~Counters_11_1() = default;

// The order is fixed: the pools set up their members first, the server's layout is read next, and
// only then can names be matched to ids. mapping_ may be dereferenced in the last loop because a
// return of 0 from GetLocationDataFromServer means it was built.
int Counters::Initialize(ServerControl* control) {
  try {
    for (CounterPool* pool : pools_)
      if (pool->Init() != 0) return 1;
    if (GetLocationDataFromServer(control) != 0) return 1;
    for (CounterPool* pool : pools_)
      if (pool->MapNamesToIds(*mapping_) != 0) return 1;
  } catch (const std::bad_alloc&) {
    // Naming and mapping build texts.
    ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTERS_LOCATION);
    return 1;
  }
  return 0;
}

// Runs one command and appends its rows to the caller's vector as copies, so they outlive the
// cleanup of the command's results. Rows lacking a string name or a numeric id are skipped without
// failing the call.
int Counters::ReadNameIds(ServerControl* control, const std::string& command,
                          std::vector<std::pair<std::string, int32_t>>* rows) {
  if (control == nullptr || control->SetServerCommand(VKL_SERVER_T_VKR, command.c_str()) != 0 ||
      control->SendCommandToServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER) != 0) {
    trace(TRACE_ERR, "ERR: SendCommandToServer failed in Counters::GetLocationDataFromServer()\n");
    trace(TRACE_ERR, "%s\n", command.c_str());
    return 1;
  }
  OVCommandHandler* handler = control->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
  if (handler == nullptr) {
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTERS_LOCATION);
    trace(TRACE_ERR, "ERR: ptrCommandHandler == NULL in Counters::GetLocationDataFromServer()\n");
    return 1;
  }
  VKLTable* table = handler->GetTable(0);
  if (table == nullptr || !table->IsPopulate() || table->GetColCount() < 2) {
    control->CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
    ReportError(VKL_ERR_NO_RESULT_TABLE, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTERS_LOCATION);
    return 1;
  }
  // An allocation failure is only noted here and reported after the cleanup, so the results are
  // released on this path as well.
  int code = 0;
  try {
    for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
      OVItem* name = nullptr;
      OVItem* id = nullptr;
      if (table->GetPtrItem(r, 0, &name) != 0 || table->GetPtrItem(r, 1, &id) != 0 ||
          name == nullptr || id == nullptr || name->GetItemTypeVal() != OV_ITEM_STRING)
        continue;
      int32_t value = 0;
      switch (id->GetItemTypeVal()) {
        case OV_ITEM_LONG: value = id->GetOVLongItem(); break;
        case OV_ITEM_INT: value = id->GetOVIntItem(); break;
        default: continue;  // a row without a number names nothing
      }
      rows->emplace_back(Trimmed(name->GetOVStringItem(), name->GetOVStringItemLength()), value);
    }
  } catch (const std::bad_alloc&) {
    code = VKL_ERR_NO_MEMORY;
  }
  control->CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
  if (code != 0) {
    ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTERS_LOCATION);
    trace(TRACE_ERR, "ERR: new GroupInfo failed in Counters::GetLocationDataFromServer()\n");
    return 1;
  }
  return 0;
}

// Sends one command for the group list and one more for each accepted group, so 20 groups take 21
// commands. The old mapping is dropped first, and a failure at any step leaves mapping_ null
// rather than partly filled.
int Counters::GetLocationDataFromServer(ServerControl* control) {
  mapping_.reset();
  std::vector<GroupInfo> groups;
  try {
    std::vector<std::pair<std::string, int32_t>> listed;
    if (ReadNameIds(control, kShowCounter, &listed) != 0) return 1;
    for (auto& [name, id] : listed) {
      if (!IsIdentifierLike(name)) {
        trace(TRACE_WRN, "WRN: counter group skipped: %s\n", name.c_str());
        continue;
      }
      GroupInfo group;
      group.id = id;
      group.name = name;
      groups.push_back(std::move(group));
    }
    // The group list has already been copied and its results cleaned up, so the same command slot
    // can be used again here. One group that cannot be read fails the whole call.
    for (GroupInfo& group : groups) {
      std::vector<std::pair<std::string, int32_t>> counters;
      if (ReadNameIds(control, std::string(kShowCounter) + "," + group.name, &counters) != 0) return 1;
      for (auto& [name, id] : counters) {
        SubGroupInfo counter;
        counter.id = id;
        counter.name = std::move(name);
        group.ptrSubGroupInfoSet.push_back(std::move(counter));
      }
    }
    mapping_ = std::make_unique<CounterMapping>(std::move(groups), GetPtrError());
  } catch (const std::bad_alloc&) {
    mapping_.reset();
    ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTERS_LOCATION);
    trace(TRACE_ERR, "ERR: new CounterMapping failed in Counters::GetLocationDataFromServer()\n");
    return 1;
  }
  return 0;
}

int Counters::CalculateTables() {
  for (CounterPool* pool : pools_)
    if (pool->CalculateTables() != 0) return 1;
  return 0;
}

int Counters::FillDataItemWithValues(DataItem* item) {
  if (item != nullptr) {
    for (CounterPool* pool : pools_) {
      int isItem = 0;
      int isTable = 0;
      int32_t index = 0;
      // A nonzero result means this pool does not serve the pair, so the search goes on. Once a
      // pool is found its result is final, and a failed fill does not try the later pools.
      if (pool->FindDataItem(item->GetName(), item->GetLevel(), &isItem, &isTable, &index) != 0) continue;
      try {
        return pool->FillDataItem(isItem, isTable, index, item) != 0 ? 1 : 0;
      } catch (const std::bad_alloc&) {
        // A device index is written as text.
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE);
        return 1;
      }
    }
  }
  ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
  trace(TRACE_ERR, "ERR: FillDataItemWithValues() failed.\n");
  return 1;
}

// Returns 0 for a known name and 1 for an unknown one, so one pool that knows the name is enough
// for 0.
int Counters::IsUnknownName(int32_t dataItemName) {
  for (CounterPool* pool : pools_)
    if (pool->IsUnknownName(dataItemName) == 0) return 0;
  return 1;
}

int Counters::IsUnknownDataItem(DataItem* item) {
  return item == nullptr ? 1 : IsUnknownName(item->GetName());
}

// A failure stops the walk, but the pools before the failing one have already taken the sample.
int Counters::UpdateFromResult(VKLTable* result) {
  for (CounterPool* pool : pools_)
    if (pool->UpdateFromResult(result) != 0) return 1;
  return 0;
}

int Counters::UpdateNewFromResult(VKLTable* result) {
  for (CounterPool* pool : pools_)
    if (pool->UpdateFromResult(result, true) != 0) return 1;
  return 0;
}

int Counters::Enable(int32_t dataItemName) {
  // Checking first means an unknown name changes no pool. A known one is then passed to every
  // pool, not just the first match, since several may serve it at different levels.
  if (IsUnknownName(dataItemName) == 1) return 1;
  for (CounterPool* pool : pools_) pool->Enable(dataItemName);
  return 0;
}
