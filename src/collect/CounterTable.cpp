/*
 * Holds the cells, names and results behind one data item at one level, and writes the results
 * into a view's data item. Cells form a grid with a counter group per row and a counter name per
 * column, kept once for samples and once for the session. CreateSubObjects must run first because
 * it sizes the grids, result lists and name slots; SetGroupName and SetIdNames then fill the slots
 * from the master table. Update reads counters into the sample cells, and Fill copies results out.
 * The static tables decide column counts, number types and fill rules, and must agree with each
 * other.
 */
#include "src/collect/CounterTable.h"

#include <cstdlib>
#include <new>
#include <string>

#include "src/collect/CounterItem.h"
#include "src/core/Catalog.h"
#include "src/core/Error.h"
#include "src/core/ItemList.h"
#include "src/core/OVItem.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/MasterTable.h"
#include "vkl.h"

namespace lockcols {

namespace {

// A run of consecutive lock counter positions that share one result and step through a list of
// types. count is both the length of the run and the length of types.
struct Block {
  int first;
  int result;
  int count;
  const int* types;
};
constexpr int kPageTypes[] = {ExInt, ExPage, ExTab, ShInt, ShPage, ShTab, UpdPage};
constexpr int kRowTypes[] = {ExRow, ShRow, UpdRow, ShNkl};
constexpr int kInstantTypes[] = {ExInt, ExRow, ExPage, ExTab, ShInt, ShRow,
                                 ShPage, ShTab, UpdRow, UpdPage, ShNkl};
// The runs follow each other without gap or overlap: six of 7, six of 4 and three of 11 make 42 +
// 24 + 33 = 99 positions, 0 to 98. A type and result can occur twice, as positions 35 and 66 both
// mean ExInt with Waited, so a position cannot be recovered from the pair.
constexpr Block kBlocks[] = {
    {0, Deadlock, 7, kPageTypes},     {7, DidntWait, 7, kPageTypes},
    {14, Granted, 7, kPageTypes},     {21, Interrupted, 7, kPageTypes},
    {28, NotNeeded, 7, kPageTypes},   {35, Waited, 7, kPageTypes},
    {42, Deadlock, 4, kRowTypes},     {46, DidntWait, 4, kRowTypes},
    {50, Granted, 4, kRowTypes},      {54, Interrupted, 4, kRowTypes},
    {58, NotNeeded, 4, kRowTypes},    {62, Waited, 4, kRowTypes},
    {66, Waited, 11, kInstantTypes},  {77, Granted, 11, kInstantTypes},
    {88, TimedOut, 11, kInstantTypes},
};

// Position 45, for example, falls in the run that starts at 42, so its result is Deadlock.
// Positions below 0 or above 98 belong to no run and give null.
const Block* BlockOf(int position) {
  for (const Block& b : kBlocks)
    if (position >= b.first && position < b.first + b.count) return &b;
  return nullptr;
}

}  // namespace

// The -1 for an unknown position can be passed on to ResultName, which answers it with an empty
// string.
int ResultOf(int position) {
  const Block* b = BlockOf(position);
  return b != nullptr ? b->result : -1;
}

// The offset within the run picks the type: position 70 is 4 past 66, so it is kInstantTypes[4],
// ShInt. An unknown position gives -1, which TypeName also accepts.
int TypeOf(int position) {
  const Block* b = BlockOf(position);
  return b != nullptr ? b->types[position - b->first] : -1;
}

const char* ResultName(int result) {
  // The result number is the index, so these strings must stay in the order of the result
  // constants.
  static constexpr const char* kNames[kResults] = {"granted",  "notneeded",   "waited",  "didntwait",
                                                   "deadlock", "interrupted", "timedout"};
  return result >= 0 && result < kResults ? kNames[result] : "";
}

const char* TypeName(int type) {
  // Indexed by type number, so the order must follow the type constants and not the order used in
  // the lists of the runs.
  static constexpr const char* kNames[kTypes] = {"EX_TAB",  "SH_TAB", "EX_INT", "SH_INT",
                                                 "EX_PAGE", "SH_PAGE", "UP_PAGE", "EX_ROW",
                                                 "SH_ROW",  "UP_ROW", "SH_NKL"};
  return type >= 0 && type < kTypes ? kNames[type] : "";
}

}  // namespace lockcols

namespace {

// What a data item's counter tables look like, and whose master row names
// their counters.
struct Shape {
  int32_t item;
  // Chooses DoubleCalcObject over LongCalcObject for the results. It must agree with FillKindOf:
  // items that Fill reads with GetDoubleValue are true here, those read with GetLongValue are
  // false.
  bool isDouble;
  // Counters in each row. The master row has to list at least this many names, or the columns past
  // the end of the list stay unnamed.
  int32_t columns;
  // Differs from item where several values rest on the same counters: the data cache hits, misses
  // and hit percentage all take their names from VKL_NAME_DATA_CACHE_HIT_PCT.
  int32_t namesFrom;
};

// A data item needs an entry here before a pool can list it as a table; without one,
// CreateSubObjects fails and so does the pool's Init.
constexpr Shape kShapes[] = {
    {VKL_NAME_CPU_BUSY_PCT, true, 2, VKL_NAME_CPU_BUSY_PCT},
    {VKL_NAME_DATA_CACHE_EFFICIENCY, true, 2, VKL_NAME_DATA_CACHE_HIT_PCT},
    {VKL_NAME_DATA_CACHE_HIT_PCT, true, 2, VKL_NAME_DATA_CACHE_HIT_PCT},
    {VKL_NAME_DEV_HIT_PCT, true, 2, VKL_NAME_DEV_HIT_PCT},
    {VKL_NAME_LOG_CONTENTION_PCT, true, 2, VKL_NAME_LOG_CONTENTION_PCT},
    {VKL_NAME_NET_PKT_SIZE_RCVD, true, 2, VKL_NAME_NET_PKT_SIZE_RCVD},
    {VKL_NAME_NET_PKT_SIZE_SENT, true, 2, VKL_NAME_NET_PKT_SIZE_SENT},
    {VKL_NAME_STP_HIT_PCT, true, 2, VKL_NAME_STP_HIT_PCT},
    {VKL_NAME_THREAD_EXCEEDED_MAX_PCT, true, 2, VKL_NAME_THREAD_EXCEEDED_MAX_PCT},
    {VKL_NAME_CPU_YIELD, false, 1, VKL_NAME_CPU_YIELD},
    {VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED, false, 1, VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED},
    {VKL_NAME_DATA_CACHE_HIT, false, 2, VKL_NAME_DATA_CACHE_HIT_PCT},
    {VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED, false, 2, VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED},
    {VKL_NAME_DATA_CACHE_MISS, false, 2, VKL_NAME_DATA_CACHE_HIT_PCT},
    {VKL_NAME_DEV_HIT, false, 2, VKL_NAME_DEV_HIT_PCT},
    {VKL_NAME_DEV_IO, false, 2, VKL_NAME_DEV_IO},
    {VKL_NAME_DEV_MISS, false, 2, VKL_NAME_DEV_HIT_PCT},
    {VKL_NAME_DEV_READ, false, 2, VKL_NAME_DEV_IO},
    {VKL_NAME_DEV_WRITE, false, 2, VKL_NAME_DEV_IO},
    {VKL_NAME_MOST_ACT_DEV_IO, false, 2, VKL_NAME_MOST_ACT_DEV_IO},
    {VKL_NAME_MOST_ACT_DEV_NAME, false, 2, VKL_NAME_MOST_ACT_DEV_NAME},
    {VKL_NAME_NET_BYTE_IO, false, 2, VKL_NAME_NET_BYTE_IO},
    {VKL_NAME_XACT_DELETE_DIRECT, false, 2, VKL_NAME_XACT_DELETE_DIRECT},
    {VKL_NAME_XACT_INSERT, false, 2, VKL_NAME_XACT_INSERT},
    {VKL_NAME_DATA_CACHE_LARGE_IO_DENIED, false, 3, VKL_NAME_DATA_CACHE_LARGE_IO_DENIED},
    {VKL_NAME_XACT_UPDATE_DIRECT, false, 3, VKL_NAME_XACT_UPDATE_DIRECT},
    {VKL_NAME_XACT_UPDATE, false, 4, VKL_NAME_XACT_UPDATE},
    {VKL_NAME_DATA_CACHE_REF_AND_REUSE, false, 9, VKL_NAME_DATA_CACHE_REF_AND_REUSE},
    {VKL_NAME_DATA_CACHE_REUSE, false, 9, VKL_NAME_DATA_CACHE_REUSE},
    {VKL_NAME_DATA_CACHE_REUSE_DIRTY, false, 9, VKL_NAME_DATA_CACHE_REUSE_DIRTY},
    {VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY, true, 16, VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY},
    {VKL_NAME_LOCK_CNT, false, lockcols::kColumns, VKL_NAME_LOCK_CNT},
    {VKL_NAME_LOCK_HIT_PCT, true, lockcols::kColumns, VKL_NAME_LOCK_HIT_PCT},
};

const Shape* ShapeOf(int32_t item) {
  for (const Shape& s : kShapes)
    if (s.item == item) return &s;
  return nullptr;
}

// The lock count's results by level: one per entry of the breakdown.
int32_t LockCountResults(int32_t level) {
  // 0 marks a level the lock count is not offered at, which CreateSubObjects treats as an internal
  // error. The two sum levels keep 2 entries where the detailed ones keep kResults.
  switch (level) {
    case LEVEL_SERVER: return 1;
    case LEVEL_LOCK_RES: return lockcols::kResults;
    case LEVEL_LOCK_RESSUM: return 2;
    case LEVEL_LOCK_TYPE: return lockcols::kTypes;
    case LEVEL_LOCK_TYPERES: return lockcols::kTypes * lockcols::kResults;
    case LEVEL_LOCK_TYPERESSUM: return lockcols::kTypes * 2;
    default: return 0;
  }
}

// The lookup takes the version code, so an item's counter names may depend on the server. Null
// means that no row was found, and reporting it is left to the callers.
const MasterRow* CounterRow(int32_t item, int32_t versionCode) {
  int32_t row = 0;
  if (MasterTable::SearchMaster(item, MasterTable::kHeadCounter, versionCode, row) != 0)
    return nullptr;
  return &MasterTable::Row(row);
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // Blank text has no first character to keep, and substr would throw if it were given npos as its
  // start.
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The pieces of a comma-separated list, each trimmed.
std::vector<std::string> Tokens(const std::string& list) {
  // Empty pieces are kept because the position in the list is the column number. "a, b,,c" gives
  // a, b, an empty string and c, so c stays at column 3; dropping the gap would move it to column
  // 2. An empty list gives one empty piece.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    out.push_back(Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return out;
    start = comma + 1;
  }
}

bool IsPerInstance(int32_t item) {
  switch (item) {
    case VKL_NAME_CPU_BUSY_PCT:
    case VKL_NAME_CPU_YIELD:
    case VKL_NAME_DEV_HIT:
    case VKL_NAME_DEV_HIT_PCT:
    case VKL_NAME_DEV_IO:
    case VKL_NAME_DEV_MISS:
    case VKL_NAME_DEV_READ:
    case VKL_NAME_DEV_WRITE:
    case VKL_NAME_MOST_ACT_DEV_IO:
    case VKL_NAME_MOST_ACT_DEV_NAME:
      return true;
    default:
      // Relies on the data cache codes lying together between these two; a code inserted in that
      // range counts as per instance without a case of its own.
      return item >= VKL_NAME_DATA_CACHE_EFFICIENCY && item <= VKL_NAME_DATA_CACHE_REUSE_DIRTY;
  }
}

}  // namespace

// A negative row count becomes 0, so the later casts to size_t cannot turn it into a huge size.
// Nothing is allocated until CreateSubObjects.
CounterTable::CounterTable(int32_t dataItemName, int32_t rows, int32_t rowKind, int32_t level,
                           Error* error)
    : Base(error), dataItemName_(dataItemName), rows_(rows < 0 ? 0 : rows), rowKind_(rowKind),
      level_(level) {}

CounterTable::~CounterTable() = default;

// Meant to run once on a fresh table, since results are appended. For VKL_NAME_DEV_IO with 3
// devices it makes 3 * 2 = 6 cells in each grid, 3 results in each list, 3 group names and 2
// counter names.
int CounterTable::CreateSubObjects() {
  const Shape* shape = ShapeOf(dataItemName_);
  if (shape == nullptr) {
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE_CREATE);
    trace(TRACE_ERR, "ERR: unexpected VKL_priv_dataitem_name in CounterTable::CreateSubObjects()\n");
    return 1;
  }
  int32_t results = rows_;
  // Other items get one result per row. The lock count has a single row whose columns are split by
  // type and result, so its number of results comes from the level instead.
  if (dataItemName_ == VKL_NAME_LOCK_CNT) {
    results = LockCountResults(level_);
    if (results == 0) {
      ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE_CREATE);
      trace(TRACE_ERR, "ERR: in CounterTable::CreateSubObjects()\n");
      return 1;
    }
  }
  // A table of no instances has nothing to sample, calculate or fill.
  if (rows_ == 0) results = 0;
  try {
    countersPerRow_ = shape->columns;
    const size_t cells = static_cast<size_t>(rows_) * static_cast<size_t>(shape->columns);
    cells_.assign(cells, CounterObject());
    sessionCells_.assign(cells, CounterObject());
    for (CounterObject& c : cells_) c.SetPtrError(GetPtrError());
    for (int32_t i = 0; i < results; ++i) {
      // Sample and session results are made in pairs of the same kind, so the two lists have equal
      // length and one bound check in Fill covers both.
      if (shape->isDouble) {
        sampleResults_.push_back(std::make_unique<DoubleCalcObject>());
        sessionResults_.push_back(std::make_unique<DoubleCalcObject>());
      } else {
        sampleResults_.push_back(std::make_unique<LongCalcObject>());
        sessionResults_.push_back(std::make_unique<LongCalcObject>());
      }
    }
    groupNames_.assign(static_cast<size_t>(rows_), std::string());
    idNames_.assign(static_cast<size_t>(shape->columns), std::string());
  } catch (const std::bad_alloc&) {
    // Memory can run out midway, so everything is emptied; with no results left, Fill refuses the
    // table.
    cells_.clear();
    sessionCells_.clear();
    sampleResults_.clear();
    sessionResults_.clear();
    groupNames_.clear();
    idNames_.clear();
    ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE);
    trace(TRACE_ERR, "ERR: in CounterTable::PopulateUnitSet()\n");
    return 1;
  }
  return 0;
}

// Names a row after the master row's group exactly as it stands, for tables whose rows are not
// tied to an instance.
int CounterTable::SetGroupName(int32_t row, int32_t dataItemName, int32_t versionCode) {
  const MasterRow* master = CounterRow(dataItemName, versionCode);
  if (master == nullptr) {
    ReportError(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                FID_COUNTER_TABLE_GROUPNAME);
    trace(TRACE_ERR, "ERR: SearchMaster failed in CounterTable::SetGroupName()\n");
    return 1;
  }
  // An out-of-range row is refused without a report, unlike a missing master row.
  if (row < 0 || row >= static_cast<int32_t>(groupNames_.size())) return 1;
  groupNames_[static_cast<size_t>(row)] = MasterTable::CounterGroup(master->counterGroup);
  return 0;
}

int CounterTable::SetGroupName(int32_t row, int32_t dataItemName, int32_t versionCode,
                               int32_t key) {
  // A key makes sense only for items counted per cache, device or engine, so it is an internal
  // error for the rest.
  if (!IsPerInstance(dataItemName)) {
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE_GROUPNAME);
    return 1;
  }
  const MasterRow* master = CounterRow(dataItemName, versionCode);
  if (master == nullptr) {
    ReportError(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                FID_COUNTER_TABLE_GROUPNAME);
    trace(TRACE_ERR, "ERR: SearchMaster failed in CounterTable::SetGroupName()\n");
    return 1;
  }
  if (row < 0 || row >= static_cast<int32_t>(groupNames_.size())) return 1;
  std::string group = MasterTable::CounterGroup(master->counterGroup);
  const std::string number = std::to_string(key);
  // These three group names stand for one group per instance: with key 3, dev_lookup becomes
  // disk_3. Another group name is stored unchanged and the key then has no effect.
  if (group == "cache_lookup")
    group = "buffer_" + number;
  else if (group == "dev_lookup")
    group = "disk_" + number;
  else if (group == "eng_lookup")
    group = "engine_" + number;
  groupNames_[static_cast<size_t>(row)] = group;
  return 0;
}

int CounterTable::SetIdNames(int32_t dataItemName, int32_t versionCode) {
  const Shape* shape = ShapeOf(dataItemName);
  if (shape == nullptr) {
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE_IDNAMES);
    trace(TRACE_ERR, "ERR: unexpected VKL_priv_dataitem_name in CounterTable::SetIdNames()\n");
    return 1;
  }
  // A column that cannot be named keeps its empty name, which the mapping
  // step then refuses. One lookup and one split of the names serve every
  // column: a table can have hundreds.
  const MasterRow* master = CounterRow(shape->namesFrom, versionCode);
  if (master == nullptr) {
    // SetIdName repeats the failing lookup and reports it, once for each column. The method still
    // returns 0, so the failure shows up later through the empty names.
    for (int32_t c = 0; c < countersPerRow_; ++c) SetIdName(c, shape->namesFrom, versionCode);
    return 0;
  }
  const std::vector<std::string> tokens = Tokens(MasterTable::ColumnItem(master->columnItem));
  // A column that cannot be named does not stop the ones after it, as the return value is not
  // looked at.
  for (int32_t c = 0; c < countersPerRow_; ++c) SetIdNameFrom(c, shape->namesFrom, tokens);
  return 0;
}

// Names a single column at the cost of a lookup and a split per call, which is why SetIdNames
// shares one token list when it has a master row.
int CounterTable::SetIdName(int32_t column, int32_t masterItem, int32_t versionCode) {
  const MasterRow* master = CounterRow(masterItem, versionCode);
  if (master == nullptr) {
    ReportError(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE);
    trace(TRACE_ERR, "ERR: SearchMaster failed in CounterTable::SetIdName()\n");
    return 1;
  }
  return SetIdNameFrom(column, masterItem, Tokens(MasterTable::ColumnItem(master->columnItem)));
}

int CounterTable::SetIdNameFrom(int32_t column, int32_t masterItem, const std::vector<std::string>& tokens) {
  if (column < 0 || column >= static_cast<int32_t>(idNames_.size())) return 1;
  // The master row lists fewer names than the table has columns; the slot keeps its empty string.
  if (column >= static_cast<int32_t>(tokens.size())) return 1;
  std::string token = tokens[static_cast<size_t>(column)];
  if (masterItem == VKL_NAME_LOCK_CNT || masterItem == VKL_NAME_LOCK_HIT_PCT) {
    // The lock rows list positions in the lock counter names.
    char* end = nullptr;
    const long number = std::strtol(token.c_str(), &end, 10);
    // For an empty token strtol returns 0 and leaves end at the terminator, so only the separate
    // empty test keeps it from passing as position 0. 12x stops at the x and is refused, while 12
    // becomes the name at position 12 if that is below kLockCounterCount.
    if (token.empty() || *end != '\0' || number < 0 || number >= MasterTable::kLockCounterCount)
      return 1;
    token = MasterTable::LockCounter(static_cast<int32_t>(number));
  }
  idNames_[static_cast<size_t>(column)] = std::move(token);
  return 0;
}

// On failure the caller's string keeps its old content. A null name turns the call into a plain
// range check.
int CounterTable::GetGroupName(int32_t row, std::string* name) const {
  if (row < 0 || row >= static_cast<int32_t>(groupNames_.size())) {
    trace(TRACE_ERR, "ERR: groupIndex too big.\n");
    return 1;
  }
  if (name != nullptr) *name = groupNames_[static_cast<size_t>(row)];
  return 0;
}

int CounterTable::GetIdName(int32_t column, std::string* name) const {
  if (column < 0 || column >= static_cast<int32_t>(idNames_.size())) {
    trace(TRACE_ERR, "ERR: idIndex too big.\n");
    return 1;
  }
  if (name != nullptr) *name = idNames_[static_cast<size_t>(column)];
  return 0;
}

// Cells are stored row after row: with 2 counters per row, row 3 and column 1 is index 3 * 2 + 1 =
// 7. The table keeps ownership, and the pointer holds only until the grid is reassigned or
// cleared.
CounterObject* CounterTable::GetSampleCell(int32_t row, int32_t column) {
  if (row < 0 || row >= rows_ || column < 0 || column >= countersPerRow_) return nullptr;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(countersPerRow_) +
                   static_cast<size_t>(column);
  // rows_ and countersPerRow_ keep their values when CreateSubObjects runs out of memory and
  // empties the grid, so the index is checked against the real size as well.
  return i < cells_.size() ? &cells_[i] : nullptr;
}

// Uses the same index formula as GetSampleCell, so a row and column mean the same counter in both
// grids.
CounterObject* CounterTable::GetSessionCell(int32_t row, int32_t column) {
  if (row < 0 || row >= rows_ || column < 0 || column >= countersPerRow_) return nullptr;
  const size_t i = static_cast<size_t>(row) * static_cast<size_t>(countersPerRow_) +
                   static_cast<size_t>(column);
  return i < sessionCells_.size() ? &sessionCells_[i] : nullptr;
}

// The index counts results, not rows: a lock count table has one row but one result per entry of
// its level.
CalcObject* CounterTable::GetSampleResult(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(sampleResults_.size())) return nullptr;
  return sampleResults_[static_cast<size_t>(index)].get();
}

CalcObject* CounterTable::GetSessionResult(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(sessionResults_.size())) return nullptr;
  return sessionResults_[static_cast<size_t>(index)].get();
}

// Stops at the first cell that fails, with the cells before it already updated. Session cells are
// not touched here, and a table without rows succeeds at once.
int CounterTable::Update(VKLTable* result) {
  for (CounterObject& cell : cells_)
    if (cell.Update(result) != 0) return 1;
  return 0;
}

// The return value is always 1, so a branch of Fill can report and leave in one statement. It
// reads from item, which is why Fill deals with a null item separately.
int CounterTable::FillFail(int code, const char* message, const DataItem* item) const {
  ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE);
  trace(TRACE_ERR, "%s\n", message);
  trace(TRACE_ERR, "ERR: name = %d, statType = %d, level = %d\n", item->GetName(), item->GetStat(),
        item->GetLevel());
  return 1;
}

namespace {

// The rule by which Fill takes its results. Accumulated reads the sample results even for session
// statistics, while the other kinds, None aside, switch to the session results.
enum class FillKind { Accumulated, OwnSession, PacketSize, MostActiveIo, MostActiveName, None };

// An item added to kShapes needs a case here too; otherwise its table is built and sampled, but
// Fill refuses it as None.
FillKind FillKindOf(int32_t item) {
  switch (item) {
    case VKL_NAME_CPU_YIELD:
    case VKL_NAME_DATA_CACHE_HIT:
    case VKL_NAME_DATA_CACHE_LARGE_IO_DENIED:
    case VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED:
    case VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED:
    case VKL_NAME_DATA_CACHE_MISS:
    case VKL_NAME_DATA_CACHE_REF_AND_REUSE:
    case VKL_NAME_DATA_CACHE_REUSE:
    case VKL_NAME_DATA_CACHE_REUSE_DIRTY:
    case VKL_NAME_DEV_HIT:
    case VKL_NAME_DEV_IO:
    case VKL_NAME_DEV_MISS:
    case VKL_NAME_DEV_READ:
    case VKL_NAME_DEV_WRITE:
    case VKL_NAME_LOCK_CNT:
    case VKL_NAME_NET_BYTE_IO:
    case VKL_NAME_XACT_DELETE_DIRECT:
    case VKL_NAME_XACT_INSERT:
    case VKL_NAME_XACT_UPDATE:
    case VKL_NAME_XACT_UPDATE_DIRECT:
      return FillKind::Accumulated;
    case VKL_NAME_CPU_BUSY_PCT:
    case VKL_NAME_DATA_CACHE_EFFICIENCY:
    case VKL_NAME_DATA_CACHE_HIT_PCT:
    case VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY:
    case VKL_NAME_DEV_HIT_PCT:
    case VKL_NAME_LOCK_HIT_PCT:
    case VKL_NAME_LOG_CONTENTION_PCT:
    case VKL_NAME_STP_HIT_PCT:
    case VKL_NAME_THREAD_EXCEEDED_MAX_PCT:
      return FillKind::OwnSession;
    case VKL_NAME_NET_PKT_SIZE_RCVD:
    case VKL_NAME_NET_PKT_SIZE_SENT:
      return FillKind::PacketSize;
    case VKL_NAME_MOST_ACT_DEV_IO:
      return FillKind::MostActiveIo;
    case VKL_NAME_MOST_ACT_DEV_NAME:
      return FillKind::MostActiveName;
    default:
      return FillKind::None;
  }
}

// Values of an accumulated table at a level; 0 for a level it has none at.
int32_t AccumulatedCount(int32_t level, int32_t resultCount, bool old) {
  // Instance levels give one value per result, so 3 devices give 3 values. For the lock levels,
  // old swaps in kOldTypes and kOldResults, while LEVEL_LOCK_RESSUM stays at 2 either way.
  switch (level) {
    case LEVEL_SERVER: return 1;
    case LEVEL_CACHE:
    case LEVEL_DEV:
    case LEVEL_ENG: return resultCount;
    case LEVEL_LOCK_RES: return old ? lockcols::kOldResults : lockcols::kResults;
    case LEVEL_LOCK_RESSUM: return 2;
    case LEVEL_LOCK_TYPE: return old ? lockcols::kOldTypes : lockcols::kTypes;
    case LEVEL_LOCK_TYPERES:
      return old ? lockcols::kOldTypes * lockcols::kOldResults : lockcols::kTypes * lockcols::kResults;
    case LEVEL_LOCK_TYPERESSUM: return old ? lockcols::kOldTypes * 2 : lockcols::kTypes * 2;
    default: return 0;
  }
}

// These tests split four statistic types along two lines, sample against session and value against
// rate. Another statistic fails all three, which is how Fill recognizes one it does not support.
bool IsSample(int32_t stat) { return stat == VKL_STAT_VALUE_SAMPLE || stat == VKL_STAT_RATE_SAMPLE; }
bool IsValue(int32_t stat) { return stat == VKL_STAT_VALUE_SAMPLE || stat == VKL_STAT_VALUE_SESSION; }
bool IsRate(int32_t stat) { return stat == VKL_STAT_RATE_SAMPLE || stat == VKL_STAT_RATE_SESSION; }

// Used after writing a number that is already final for its period, so that nothing stays behind
// in the entry's running fields.
void ZeroDoubleRunning(OVItem* value) {
  value->SetDoubleCurVal(0.0);
  value->SetDoublePrevVal(0.0);
}

}  // namespace

// Works out how many values the level asks for, then writes that many from the front of the result
// list. Name, level and statistic come from the data item and not from this table, so the caller
// must pick the table that matches, as FindDataItem does. Name, level and statistic are checked
// before the first value is written; if a later write fails, the earlier values stay in the item.
int CounterTable::Fill(int32_t versionCode, DataItem* item) {
  if (item == nullptr) {
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_COUNTER_TABLE);
    return 1;
  }
  const int32_t stat = item->GetStat();
  const int32_t level = item->GetLevel();
  const FillKind kind = FillKindOf(item->GetName());
  if (kind == FillKind::None) return FillFail(VKL_ERR_INTERNAL, "ERR: unexpected name in CounterTable::Fill.", item);
  // A table of no instances ends here, because it was given no results.
  if (item->GetPtrCurrentList() == nullptr || sampleResults_.empty())
    return FillFail(VKL_ERR_INTERNAL, "ERR: no results in CounterTable::Fill.", item);
  const int32_t results = GetResultCount();
  const char* badLevel = "ERR: unexpected level in CounterTable::Fill.";
  const char* badStat = "ERR: unexpected stattype in CounterTable::Fill.";
  const char* noMemory = "ERR: new failed in CounterTable::Fill.";

  int32_t count = 0;
  switch (kind) {
    case FillKind::Accumulated:
      count = AccumulatedCount(level, results, versionCode < 10);
      break;
    case FillKind::OwnSession:
      // Server level takes result 0 alone, even when the table has one result per instance: of 4
      // engine results, 1 is written.
      count = level == LEVEL_SERVER ? 1
              : (level == LEVEL_CACHE || level == LEVEL_DEV || level == LEVEL_ENG) ? results
                                                                                   : 0;
      break;
    default:
      count = level == LEVEL_SERVER ? 1 : 0;
      break;
  }
  if (count == 0) return FillFail(VKL_ERR_INTERNAL, badLevel, item);
  // Protects the indexing below. A LEVEL_LOCK_TYPERES request against a table made for
  // LEVEL_LOCK_RESSUM, for instance, asks for more than its 2 results. A count below the number of
  // results is allowed.
  if (count > results) return FillFail(VKL_ERR_INTERNAL, badLevel, item);

  switch (kind) {
    case FillKind::Accumulated:
      if (!IsValue(stat) && !IsRate(stat)) return FillFail(VKL_ERR_INTERNAL, badStat, item);
      for (int32_t k = 0; k < count; ++k) {
        // Session statistics are filled from the sample results as well, and the running fields
        // are not cleared here, unlike in the other numeric kinds.
        const int32_t value = sampleResults_[static_cast<size_t>(k)]->GetLongValue();
        OVItem* written = IsValue(stat) ? PutLongValue(item, static_cast<uint32_t>(k), value)
                                        : PutDoubleValue(item, static_cast<uint32_t>(k),
                                                         static_cast<double>(value));
        if (written == nullptr) return FillFail(VKL_ERR_NO_MEMORY, noMemory, item);
      }
      return 0;
    case FillKind::OwnSession:
      if (stat != VKL_STAT_VALUE_SAMPLE && stat != VKL_STAT_VALUE_SESSION)
        return FillFail(VKL_ERR_INTERNAL, badStat, item);
      for (int32_t k = 0; k < count; ++k) {
        // A session percentage cannot be built from sample percentages: 1 of 2 and then 90 of 98
        // make 91 of 100, or 91 percent, not a mean of 50 and about 92. Hence the separate session
        // results.
        const auto& from = stat == VKL_STAT_VALUE_SAMPLE ? sampleResults_ : sessionResults_;
        OVItem* written = PutDoubleValue(item, static_cast<uint32_t>(k),
                                         from[static_cast<size_t>(k)]->GetDoubleValue());
        if (written == nullptr) return FillFail(VKL_ERR_NO_MEMORY, noMemory, item);
        ZeroDoubleRunning(written);
      }
      return 0;
    case FillKind::PacketSize: {
      if (!IsValue(stat) && !IsRate(stat)) return FillFail(VKL_ERR_INTERNAL, badStat, item);
      const auto& from = IsSample(stat) ? sampleResults_ : sessionResults_;
      // A packet size is one number at server level, stored as a double for value and rate
      // statistics alike.
      OVItem* written = PutDoubleValue(item, 0, from[0]->GetDoubleValue());
      if (written == nullptr) return FillFail(VKL_ERR_NO_MEMORY, noMemory, item);
      ZeroDoubleRunning(written);
      return 0;
    }
    case FillKind::MostActiveIo: {
      if (!IsValue(stat) && !IsRate(stat)) return FillFail(VKL_ERR_INTERNAL, badStat, item);
      const auto& from = IsSample(stat) ? sampleResults_ : sessionResults_;
      const int32_t value = from[0]->GetLongValue();
      // Values stay integers and rates are stored as doubles, and the running fields cleared must
      // be of the same type as the value written.
      if (IsValue(stat)) {
        OVItem* written = PutLongValue(item, 0, value);
        if (written == nullptr) return FillFail(VKL_ERR_NO_MEMORY, noMemory, item);
        written->SetLongCurVal(0);
        written->SetLongPrevVal(0);
      } else {
        OVItem* written = PutDoubleValue(item, 0, static_cast<double>(value));
        if (written == nullptr) return FillFail(VKL_ERR_NO_MEMORY, noMemory, item);
        ZeroDoubleRunning(written);
      }
      return 0;
    }
    case FillKind::MostActiveName: {
      if (stat != VKL_STAT_VALUE_SAMPLE && stat != VKL_STAT_VALUE_SESSION)
        return FillFail(VKL_ERR_INTERNAL, badStat, item);
      const auto& from = stat == VKL_STAT_VALUE_SAMPLE ? sampleResults_ : sessionResults_;
      // The result is a number and is handed over as decimal text, so 7 becomes the string 7. Text
      // has no rate, so only the two value statistics are accepted.
      const std::string text = std::to_string(from[0]->GetLongValue());
      if (PutStringValue(item, 0, text.c_str()) == nullptr)
        return FillFail(VKL_ERR_NO_MEMORY, noMemory, item);
      return 0;
    }
    // Already refused near the top; the case keeps the switch complete, and the return below it
    // closes the last path.
    case FillKind::None:
      break;
  }
  return FillFail(VKL_ERR_INTERNAL, "ERR: unexpected name in CounterTable::Fill.", item);
}
