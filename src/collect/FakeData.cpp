/*
 * Produces made-up monitoring data from the C library's random generator and hands it out as if it
 * had been sampled. Three in-memory tables hold it: data caches, current statements and system
 * values. Initialize declares their columns, Load then creates the rows or, when they exist,
 * overwrites some of their values in place, and FillDataItem copies columns into the data item a
 * view asks for. CleanOutData removes the rows only, so a later Load works without another
 * Initialize. The load time is shared by the statements' start time and the timestamp item.
 */
#include "src/collect/FakeData.h"

#include <cstdlib>
#include <ctime>
#include <new>
#include <utility>
#include <vector>

#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/ItemList.h"
#include "src/core/OVItem.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"

namespace {

// The tables keep each column under this one statistic, and requests for other statistics are
// answered from the same column.
constexpr int32_t kSample = VKL_STAT_VALUE_SAMPLE;

// Levels of the sample tables.
constexpr int32_t kLevelServer = 1;
constexpr int32_t kLevelProcess = 3;
constexpr int32_t kLevelDataCache = 5;

// The loaders create rows up to these counts and use the row number as the id where a row has one,
// so ids start at 0.
constexpr uint32_t kCacheRows = 4;
constexpr uint32_t kStatementRows = 3;
constexpr uint32_t kSystemRows = 1;

// Each column listed here must also get a value in the row built by LoadCacheData, and the
// reverse. A value without a column makes NewRow::Finish fail, and a column without a value would
// fall behind the others in length. The order is free, since values are placed by name. The same
// holds for the two lists below.
constexpr int32_t kCacheColumns[] = {
    DI_DATA_CACHE_ID,
    DI_DATA_CACHE_NAME,
    DI_DATA_CACHE_SIZE,
    DI_DATA_CACHE_HIT_PCT,
    DI_DATA_CACHE_HIT,
    DI_DATA_CACHE_MISS,
    DI_DATA_CACHE_CONTENTION,
    DI_DATA_CACHE_LARGE_IO_DENIED,
    DI_DATA_CACHE_LARGE_IO_PERFORMED,
    DI_DATA_CACHE_LARGE_IO_REQUESTED,
};
constexpr int32_t kStatementColumns[] = {
    DI_SPID,
    DI_KPID,
    DI_CUR_APP_NAME,
    DI_CUR_STMT_BATCH_ID,
    DI_CUR_STMT_BATCH_TEXT,
    DI_CUR_STMT_QUERY_PLAN_TEXT,
    DI_CUR_STMT_START_TIME,
    DI_CUR_STMT_ELAPSED_TIME,
    DI_CUR_STMT_TEXT_BYTE_OFFSET,
    DI_CUR_STMT_LINE_NUM,
    DI_CUR_STMT_NUM,
    DI_CUR_STMT_ACT_STP_TEXT,
    DI_CUR_STMT_ACT_STP_ID,
    DI_CUR_STMT_ACT_STP_NAME,
    DI_CUR_STMT_ACT_STP_OWNER_NAME,
    DI_CUR_STMT_ACT_STP_DB_ID,
    DI_CUR_STMT_ACT_STP_DB_NAME,
};
constexpr int32_t kSystemColumns[] = {
    DI_THREAD_EXCEEDED_MAX,
    DI_THREAD_MAX_USED,
    DI_CUR_STMT_BATCH_TEXT_ENABLED,
};

constexpr const char* kBatchTextEven = "If you can see this batch text, then everything is working correctly.";
constexpr const char* kBatchTextOdd = "If you cannot see this batch text, then you should go see the eye doctor.";
constexpr const char* kPlanTextEven = "If you are not seeing this, then the query plan text is not working.";
constexpr const char* kPlanTextOdd = "If you are seeing this, then it is query plan text.";

// One number of the C library's generator.
int32_t Rand() { return static_cast<int32_t>(std::rand()); }

// The quotient of two draws, in integer arithmetic; the first draw itself
// when the second is 0. The first draw is the dividend.
double Quotient() {
  // Two statements fix the order of the draws, which a single expression would leave to the
  // compiler. Draws of 17 and 5 give 3.0, 5 and 17 give 0.0, and 17 and 0 give 17.0.
  const int32_t a = Rand();
  const int32_t b = Rand();
  return b == 0 ? static_cast<double>(a) : static_cast<double>(a / b);
}

// The array's length is deduced from the argument, so adding a column to a list needs no count to
// be changed.
template <std::size_t N>
int Declare(ViewTable* table, const int32_t (&columns)[N], int32_t level) {
  VKL_dataitem_members_struct members[N];
  for (std::size_t i = 0; i < N; ++i) members[i] = {columns[i], kSample, 1, level};
  return table->AddDataItems(members, static_cast<int32_t>(N)) != 0 ? 1 : 0;
}

// Finds the live list inside the table, not a copy, so callers can change or extend it. A null
// table or an undeclared column gives null.
ItemList* Values(const ViewTable* table, int32_t name) {
  DataItem* column = table != nullptr ? table->GetPtrDataItem(name, kSample) : nullptr;
  return column != nullptr ? column->GetPtrItemList(0) : nullptr;
}

// A value of row `row` of a column, to be updated in place; null when the
// table does not have it, or it is not of the kind the column stores.
OVItem* Cell(const ViewTable* table, int32_t name, uint32_t row, int kind) {
  ItemList* values = Values(table, name);
  OVItem* value = values != nullptr && row < values->GetCount() ? (*values)[row] : nullptr;
  return value != nullptr && value->GetItemTypeVal() == kind ? value : nullptr;
}

// The three setters do nothing when Cell finds no match, and report nothing. They can therefore
// neither add a row nor change a value's kind: SetLong on DI_DATA_CACHE_HIT_PCT, which the rows
// store as a double, has no effect.
void SetLong(const ViewTable* table, int32_t name, uint32_t row, int32_t v) {
  if (OVItem* cell = Cell(table, name, row, OV_ITEM_LONG)) cell->SetOVLongItem(v);
}
void SetDouble(const ViewTable* table, int32_t name, uint32_t row, double v) {
  if (OVItem* cell = Cell(table, name, row, OV_ITEM_DOUBLE)) cell->SetOVDoubleItem(v);
}
void SetText(const ViewTable* table, int32_t name, uint32_t row, const char* v) {
  if (OVItem* cell = Cell(table, name, row, OV_ITEM_STRING)) cell->SetOVStringItem(v);
}

// One new row: every column's value is made first, then all are appended
// and the row is counted; a row that cannot be finished leaves the table
// as it was.
class NewRow {
 public:
  explicit NewRow(ViewTable* table) : table_(table) {}

  // The adders allocate without throwing, and a null result is remembered in failed_. A caller can
  // thus add all its values unchecked and test only Finish.
  void Long(int32_t name, int32_t v) { Add(name, std::unique_ptr<OVItem>(new (std::nothrow) OVLongItem(v, nullptr))); }
  void Double(int32_t name, double v) {
    Add(name, std::unique_ptr<OVItem>(new (std::nothrow) OVDoubleItem(v, nullptr)));
  }
  void Text(int32_t name, const char* v) {
    Add(name, std::unique_ptr<OVItem>(new (std::nothrow) OVStringItem(v, nullptr)));
  }
  void DateTime(int32_t name, const VKL_DATETIME& v) {
    Add(name, std::unique_ptr<OVItem>(new (std::nothrow) OVDateTimeItem(v, nullptr)));
  }

  // 0 once the row is in the table; 1 when a value, a column or the row's
  // flags could not be made.
  int Finish() {
    // Nothing has touched the table yet at this point, so a failed value needs no undoing.
    if (failed_ || table_ == nullptr) return 1;
    std::vector<ItemList*> appended;
    // Room is reserved before the first insert so that push_back below cannot throw. An exception
    // there would leave a value in the table that the undo loop never learns of.
    appended.reserve(values_.size());
    bool ok = true;
    // The values are moved out as they are inserted, so Finish can be called only once per NewRow.
    for (auto& [name, value] : values_) {
      ItemList* list = Values(table_, name);
      if (list == nullptr || list->Insert(std::move(value)) != 0) {
        ok = false;
        break;
      }
      appended.push_back(list);
    }
    // The row's flags come last, once every column has its value. If they fail, or an insert did,
    // the loop below takes the last value off each list that grew, which brings the columns back
    // to equal length.
    if (ok && table_->RowCreateFlags(nullptr) == 0) return 0;
    for (ItemList* list : appended) list->RemoveAndDestroyAt(list->GetCount() - 1);
    return 1;
  }

 private:
  void Add(int32_t name, std::unique_ptr<OVItem> value) {
    if (!value) {
      failed_ = true;
      return;
    }
    values_.emplace_back(name, std::move(value));
  }

  ViewTable* table_;
  std::vector<std::pair<int32_t, std::unique_ptr<OVItem>>> values_;
  bool failed_ = false;
};

// Copies every value of a sample column into the item; no column, no values.
bool CopyColumn(DataItem* item, const ViewTable* table, int32_t name) {
  ItemList* values = Values(table, name);
  if (values == nullptr) return true;
  for (uint32_t r = 0; r < values->GetCount(); ++r) {
    const OVItem* v = values->At(r);
    if (v == nullptr) continue;
    std::unique_ptr<OVItem> copy = v->Clone();
    if (!copy || item->AddItemToItemList(std::move(copy)) != 0) return false;
  }
  return true;
}

// The long values of a sample column as doubles.
bool CopyColumnAsDoubles(DataItem* item, const ViewTable* table, int32_t name) {
  ItemList* values = Values(table, name);
  if (values == nullptr) return true;
  for (uint32_t r = 0; r < values->GetCount(); ++r) {
    const OVItem* v = values->At(r);
    if (v == nullptr) continue;
    std::unique_ptr<OVItem> copy(new (std::nothrow) OVDoubleItem(static_cast<double>(v->GetOVLongItem()), nullptr));
    if (!copy || item->AddItemToItemList(std::move(copy)) != 0) return false;
  }
  return true;
}

bool AddText(DataItem* item, const std::string& text) {
  std::unique_ptr<OVItem> value(new (std::nothrow) OVStringItem(text.c_str(), nullptr));
  return value && item->AddItemToItemList(std::move(value)) == 0;
}

}  // namespace

void SampleTableDelete::operator()(ViewTable* table) const { delete table; }

// Allocation does not throw, so a table that could not be made stays null until Initialize reports
// it. The load time is set here too, which gives GetLoadTimeText a value before the first Load.
FakeData::FakeData(Error* error)
    : Base(error),
      cacheTable_(new (std::nothrow) ViewTable(nullptr, error)),
      statementTable_(new (std::nothrow) ViewTable(nullptr, error)),
      systemTable_(new (std::nothrow) ViewTable(nullptr, error)),
      loadTime_(Now()) {}

FakeData::~FakeData() = default;

// Returns 1 in every case, so callers can report and fail in one return statement.
int FakeData::Report(int code) const {
  ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_FAKEDATA);
  return 1;
}

// Takes the local calendar fields and builds a time point from them, so formatting it later shows
// local time without a zone conversion. The C library counts years from 1900 and months from 0,
// hence the additions: tm_year 100 and tm_mon 11 mean December 2000. Its seconds may reach 60 at a
// leap second and are capped at 59.
Clock::Time FakeData::Now() {
  using namespace std::chrono;
  const std::time_t now = system_clock::to_time_t(system_clock::now());
  std::tm local{};
  Clock::Time t;
  // The sample statements started on this machine, whose wall clock is
  // what a reader compares them with.
  if (localtime_r(&now, &local) != nullptr &&
      Clock::MakeTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec > 59 ? 59 : local.tm_sec, &t))
    return t;
  // Reached when the local time cannot be determined; the result is then in UTC, cut to whole
  // seconds.
  return floor<seconds>(system_clock::now());
}

// Splits the load time into days since 1 January 1900 and 1/300 second ticks since midnight. For
// example, 01:00:00 on 1 January 1970 gives 25567 days and 3600 * 300 = 1080000 ticks. The largest
// tick count, 86399 * 300 = 25919700, fits in 32 bits.
VKL_DATETIME FakeData::GetLoadDateTime() const {
  using namespace std::chrono;
  constexpr sys_days kEpoch{year{1900} / January / 1};
  const sys_days day = floor<days>(loadTime_);
  const auto second = (loadTime_ - day).count();
  return VKL_DATETIME{static_cast<int32_t>((day - kEpoch).count()), static_cast<int32_t>(second * 300)};
}

std::string FakeData::GetLoadTimeText() const { return Clock::FormatTime(loadTime_); }

int FakeData::Initialize() {
  trace(TRACE_MSG, "MSG: Inside FakeData::Initialize()\n");
  if (!cacheTable_ || !statementTable_ || !systemTable_) return Report(VKL_ERR_NO_MEMORY);
  cacheTable_->CleanOutTable();
  statementTable_->CleanOutTable();
  systemTable_->CleanOutTable();
  // The single | makes all three declarations run even after one fails, where || would stop at the
  // first failure. Any failure is reported as lack of memory.
  const int failed = Declare(cacheTable_.get(), kCacheColumns, kLevelDataCache) |
                     Declare(statementTable_.get(), kStatementColumns, kLevelProcess) |
                     Declare(systemTable_.get(), kSystemColumns, kLevelServer);
  return failed != 0 ? Report(VKL_ERR_NO_MEMORY) : 0;
}

int FakeData::CleanOutData() {
  trace(TRACE_MSG, "MSG: Inside FakeData::CleanOutData()\n");
  // The columns stay, so the next load makes the rows again.
  for (ViewTable* table : {cacheTable_.get(), statementTable_.get(), systemTable_.get()}) {
    if (table == nullptr) continue;
    table->SetAllDeleteRowFlags(VT_ROW_DELETE);
    table->DeleteMarkedRows();
  }
  return 0;
}

int FakeData::Load(int32_t refreshCount) {
  trace(TRACE_MSG, "MSG: Inside FakeData::Load()\n");
  // The time must be set before the loaders run, because new statement rows take it as their start
  // time.
  loadTime_ = Now();
  try {
    // The first failure ends the load, and rows already written by then stay in their tables.
    if (LoadCacheData(refreshCount) != 0) return 1;
    if (LoadCurSqlStmtData(refreshCount) != 0) return 1;
    if (LoadSystemLevelData(refreshCount) != 0) return 1;
  } catch (const std::bad_alloc&) {
    return Report(VKL_ERR_NO_MEMORY);
  }
  return 0;
}

int FakeData::LoadCacheData(int32_t) {
  ViewTable* table = cacheTable_.get();
  if (table == nullptr) return Report(VKL_ERR_NO_MEMORY);
  for (uint32_t i = 0; i < kCacheRows; ++i) {
    // Chooses between refresh and creation for each row. On an empty table the count grows with
    // every new row, so i stays equal to it and all 4 rows are created; on the next load it is 4
    // and all are updated. The id, name and size are left alone on a refresh, so a cache keeps its
    // identity.
    if (i < table->GetNumRows()) {
      SetDouble(table, DI_DATA_CACHE_HIT_PCT, i, Quotient());
      SetLong(table, DI_DATA_CACHE_HIT, i, Rand());
      SetLong(table, DI_DATA_CACHE_MISS, i, Rand());
      SetDouble(table, DI_DATA_CACHE_CONTENTION, i, Quotient());
      SetLong(table, DI_DATA_CACHE_LARGE_IO_DENIED, i, Rand());
      SetLong(table, DI_DATA_CACHE_LARGE_IO_PERFORMED, i, Rand());
      SetLong(table, DI_DATA_CACHE_LARGE_IO_REQUESTED, i, Rand());
      continue;
    }
    NewRow row(table);
    row.Long(DI_DATA_CACHE_ID, static_cast<int32_t>(i));
    row.Text(DI_DATA_CACHE_NAME, ("cache_" + std::to_string(i)).c_str());
    const double size = Quotient();
    // Integer division gives 0 whenever the first draw is the smaller one, so 0.5 stands in to
    // keep the size above zero.
    row.Double(DI_DATA_CACHE_SIZE, size == 0.0 ? 0.5 : size);
    row.Double(DI_DATA_CACHE_HIT_PCT, 0.0);
    row.Long(DI_DATA_CACHE_HIT, 0);
    row.Long(DI_DATA_CACHE_MISS, 0);
    row.Double(DI_DATA_CACHE_CONTENTION, 0.0);
    row.Long(DI_DATA_CACHE_LARGE_IO_DENIED, 0);
    row.Long(DI_DATA_CACHE_LARGE_IO_PERFORMED, 0);
    row.Long(DI_DATA_CACHE_LARGE_IO_REQUESTED, 0);
    if (row.Finish() != 0) return Report(VKL_ERR_NO_MEMORY);
  }
  return 0;
}

int FakeData::LoadCurSqlStmtData(int32_t refreshCount) {
  ViewTable* table = statementTable_.get();
  if (table == nullptr) return Report(VKL_ERR_NO_MEMORY);
  const VKL_DATETIME started = GetLoadDateTime();
  for (uint32_t i = 0; i < kStatementRows; ++i) {
    const bool even = i % 2 == 0;
    if (i < table->GetNumRows()) {
      // One process at a time is inside a procedure, a different one at
      // each refresh.
      const bool active = refreshCount % 3 == static_cast<int32_t>(i);
      // Inactive rows are written as well, which clears the procedure values the row active at the
      // previous refresh still holds.
      SetLong(table, DI_CUR_STMT_ACT_STP_DB_ID, i, active ? Rand() : 0);
      SetLong(table, DI_CUR_STMT_ACT_STP_ID, i, active ? Rand() : 0);
      SetText(table, DI_CUR_STMT_ACT_STP_DB_NAME, i, active ? "tarvosDB" : "");
      SetText(table, DI_CUR_STMT_ACT_STP_NAME, i, active ? "sp_quorl" : "");
      SetText(table, DI_CUR_STMT_ACT_STP_OWNER_NAME, i, active ? "quorl" : "");
      SetText(table, DI_CUR_STMT_ACT_STP_TEXT, i, active ? "select * from tarvosDB" : "");
      SetLong(table, DI_CUR_STMT_BATCH_ID, i, Rand());
      SetLong(table, DI_CUR_STMT_TEXT_BYTE_OFFSET, i, Rand());
      SetText(table, DI_CUR_STMT_BATCH_TEXT, i, even ? kBatchTextEven : kBatchTextOdd);
      SetText(table, DI_CUR_STMT_QUERY_PLAN_TEXT, i, even ? kPlanTextEven : kPlanTextOdd);
      SetLong(table, DI_CUR_STMT_LINE_NUM, i, Rand());
      SetLong(table, DI_CUR_STMT_NUM, i, Rand());
      SetDouble(table, DI_CUR_STMT_ELAPSED_TIME, i, Quotient());
      continue;
    }
    // A new row starts outside any procedure whatever the refresh count. Its process ids,
    // application name and start time are set only here and stay the same through later refreshes.
    NewRow row(table);
    row.Long(DI_SPID, static_cast<int32_t>(i));
    row.Long(DI_KPID, Rand());
    row.Text(DI_CUR_APP_NAME, even ? "ZNM" : "Velkor Monitor");
    row.Long(DI_CUR_STMT_ACT_STP_DB_ID, 0);
    row.Text(DI_CUR_STMT_ACT_STP_DB_NAME, "");
    row.Long(DI_CUR_STMT_ACT_STP_ID, 0);
    row.Text(DI_CUR_STMT_ACT_STP_NAME, "");
    row.Text(DI_CUR_STMT_ACT_STP_OWNER_NAME, "");
    row.Text(DI_CUR_STMT_ACT_STP_TEXT, "");
    row.Long(DI_CUR_STMT_BATCH_ID, Rand());
    row.Long(DI_CUR_STMT_TEXT_BYTE_OFFSET, Rand());
    row.Text(DI_CUR_STMT_BATCH_TEXT, even ? kBatchTextEven : kBatchTextOdd);
    row.Text(DI_CUR_STMT_QUERY_PLAN_TEXT, even ? kPlanTextEven : kPlanTextOdd);
    row.Long(DI_CUR_STMT_LINE_NUM, Rand());
    row.Long(DI_CUR_STMT_NUM, Rand());
    // A date-time, as the elapsed-time calculation reads it.
    row.DateTime(DI_CUR_STMT_START_TIME, started);
    row.Double(DI_CUR_STMT_ELAPSED_TIME, 0.0);
    if (row.Finish() != 0) return Report(VKL_ERR_NO_MEMORY);
  }
  return 0;
}

int FakeData::LoadSystemLevelData(int32_t) {
  ViewTable* table = systemTable_.get();
  if (table == nullptr) return Report(VKL_ERR_NO_MEMORY);
  // On a refresh only DI_THREAD_EXCEEDED_MAX is drawn again; the other two columns keep the values
  // they were created with.
  if (table->GetNumRows() >= kSystemRows) {
    SetLong(table, DI_THREAD_EXCEEDED_MAX, 0, Rand());
    return 0;
  }
  NewRow row(table);
  row.Long(DI_CUR_STMT_BATCH_TEXT_ENABLED, 1);
  const int32_t r = Rand();
  row.Long(DI_THREAD_EXCEEDED_MAX, r);
  // Half of the same draw, rounded down, so it does not exceed the value above: a draw of 7 gives
  // 7 and 3.
  row.Long(DI_THREAD_MAX_USED, r / 2);
  return row.Finish() != 0 ? Report(VKL_ERR_NO_MEMORY) : 0;
}

int FakeData::FillDataItem(DataItem* item) {
  trace(TRACE_MSG, "MSG: Inside FakeData::FillDataItem()\n");
  if (item == nullptr) return Report(VKL_ERR_INTERNAL);
  // Emptying the item first makes each fill replace the previous one instead of adding to it. A
  // fill that fails later leaves the item empty or partly filled.
  item->DeleteContentsOfItemLists();
  const int32_t name = item->GetName();
  const int32_t stat = item->GetStat();
  bool ok = true;
  try {
    // The name alone selects the table for most items. The statistic is looked at only for the
    // counter-like items further down, and the level only for DI_DATA_CACHE_ID.
    switch (name) {
      case DI_SPID:
      case DI_KPID:
      case DI_CUR_APP_NAME:
      case DI_CUR_STMT_BATCH_ID:
      case DI_CUR_STMT_BATCH_TEXT:
      case DI_CUR_STMT_QUERY_PLAN_TEXT:
      case DI_CUR_STMT_START_TIME:
      case DI_CUR_STMT_ELAPSED_TIME:
      case DI_CUR_STMT_TEXT_BYTE_OFFSET:
      case DI_CUR_STMT_LINE_NUM:
      case DI_CUR_STMT_NUM:
      case DI_CUR_STMT_ACT_STP_TEXT:
      case DI_CUR_STMT_ACT_STP_ID:
      case DI_CUR_STMT_ACT_STP_NAME:
      case DI_CUR_STMT_ACT_STP_OWNER_NAME:
      case DI_CUR_STMT_ACT_STP_DB_ID:
      case DI_CUR_STMT_ACT_STP_DB_NAME: ok = CopyColumn(item, statementTable_.get(), name); break;
      case DI_DATA_CACHE_NAME:
      case DI_DATA_CACHE_SIZE:
      case DI_DATA_CACHE_HIT_PCT:
      case DI_DATA_CACHE_CONTENTION: ok = CopyColumn(item, cacheTable_.get(), name); break;
      case DI_CUR_STMT_BATCH_TEXT_ENABLED: ok = CopyColumn(item, systemTable_.get(), name); break;
      case DI_DATA_CACHE_ID:
        // At any other level the item stays empty and the call still succeeds.
        if (item->GetLevel() == kLevelDataCache) ok = CopyColumn(item, cacheTable_.get(), name);
        break;
      case DI_DATA_CACHE_HIT:
      case DI_DATA_CACHE_MISS:
      case DI_DATA_CACHE_LARGE_IO_DENIED:
      case DI_DATA_CACHE_LARGE_IO_PERFORMED:
      case DI_DATA_CACHE_LARGE_IO_REQUESTED:
      case DI_THREAD_EXCEEDED_MAX:
      case DI_THREAD_MAX_USED: {
        const ViewTable* table =
            name == DI_THREAD_EXCEEDED_MAX || name == DI_THREAD_MAX_USED ? systemTable_.get() : cacheTable_.get();
        // Sample and session requests receive the same numbers, as no running totals are kept. The
        // two rate statistics also get those numbers, but as doubles.
        if (stat == VKL_STAT_VALUE_SAMPLE || stat == VKL_STAT_VALUE_SESSION) {
          ok = CopyColumn(item, table, name);
        } else if (stat == VKL_STAT_RATE_SAMPLE || stat == VKL_STAT_RATE_SESSION) {
          ok = CopyColumnAsDoubles(item, table, name);
        } else {
          return Report(VKL_ERR_INTERNAL);
        }
        break;
      }
      // The sample caches carry no efficiency; such a request gets no
      // values rather than failing the view it belongs to.
      case DI_DATA_CACHE_EFFICIENCY: break;
      case DI_ZARNEX_SERVER_NAME: ok = AddText(item, serverName_); break;
      case DI_TIMESTAMP: ok = AddText(item, GetLoadTimeText()); break;
      default: return Report(VKL_ERR_INTERNAL);
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory while a text is built ends in the same report as a failed copy.
    ok = false;
  }
  return ok ? 0 : Report(VKL_ERR_NO_MEMORY);
}
