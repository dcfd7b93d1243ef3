// The catalog's tables: their columns, the loaders that fill them and the
// batches the view engine asks for.
#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "src/access/ServerControl.h"
#include "src/collect/Cache.h"
#include "src/collect/CacheBatches.h"
#include "src/collect/CacheCells.h"
#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"
#include "vkl.h"

namespace {

constexpr int32_t kSample = VKL_STAT_VALUE_SAMPLE;
constexpr int32_t kSession = VKL_STAT_VALUE_SESSION;
// Upper limit of ids in one object batch: 250 objects of one database go out as batches of 120,
// 120 and 10.
constexpr int32_t kObjectsPerBatch = 120;

// Levels of the catalog tables.
constexpr int32_t kLevelProcess = 3;
constexpr int32_t kLevelApplication = 4;
constexpr int32_t kLevelDataCache = 5;
constexpr int32_t kLevelDatabase = 7;
constexpr int32_t kLevelDbObject = 10;

// A data item together with the statistic it is kept for; the same name may appear once for the
// sample and once for the session, as two separate columns.
struct Column {
  int32_t name;
  int32_t stat;
};
// LoadCacheData appends a value to each of these columns for a new cache, so a column added here
// needs a value there too, or the lists get different lengths.
constexpr Column kCacheColumns[] = {
    {DI_CACHE_ID, kSample},          {VKL_NAME_DATA_CACHE_NAME, kSample},       {DI_CACHE_SIZE, kSample},
    {DI_CACHE_SPINLOCK_P, kSample},  {DI_CACHE_SPINLOCK_P, kSession},           {DI_CACHE_SPINLOCK_W, kSample},
    {DI_CACHE_SPINLOCK_W, kSession}, {VKL_NAME_DATA_CACHE_CONTENTION, kSample}, {VKL_NAME_DATA_CACHE_CONTENTION, kSession},
};
constexpr Column kDbColumns[] = {{VKL_NAME_DB_ID, kSample}, {VKL_NAME_DB_NAME, kSample}};
// Shared by the object table and the model table, which therefore take the same kind of result in
// ProcessQueryResults.
constexpr Column kDbObjColumns[] = {
    {VKL_NAME_DB_ID, kSample},        {VKL_NAME_OBJ_ID, kSample},
    {VKL_NAME_DB_NAME, kSample},      {VKL_NAME_OWNER_NAME, kSample},
    {VKL_NAME_OBJ_NAME, kSample},     {VKL_NAME_OBJ_TYPE, kSample},
    {VKL_NAME_STP_LINE_TEXT, kSample}, {VKL_NAME_STP_EXECUTION_CLASS, kSample},
};
constexpr Column kProcessColumns[] = {
    {VKL_NAME_SPID, kSample},         {VKL_NAME_KPID, kSample},          {VKL_NAME_LOGIN_NAME, kSample},
    {VKL_NAME_CONNECT_TIME, kSample}, {VKL_NAME_CONNECT_TIME, kSession}, {VKL_NAME_CUR_APP_NAME, kSample},
    {VKL_NAME_HOST_NAME, kSample},
};
constexpr Column kAppColumns[] = {{VKL_NAME_APPLICATION_NAME, kSample}, {VKL_NAME_APP_EXECUTION_CLASS, kSample}};

// The array length is deduced from the argument, so a column list can grow without a count to keep
// in step. Returns 1 for a null table or a refused declaration, otherwise 0.
template <std::size_t N>
int Declare(ViewTable* table, const Column (&columns)[N], int32_t level) {
  if (table == nullptr) return 1;
  VKL_dataitem_members_struct members[N];
  for (std::size_t i = 0; i < N; ++i) members[i] = {columns[i].name, columns[i].stat, 1, level};
  return table->AddDataItems(members, static_cast<int32_t>(N)) != 0 ? 1 : 0;
}

// The value list of a column, or null.
ItemList* Values(const ViewTable* table, int32_t name, int32_t stat) {
  if (table == nullptr) return nullptr;
  DataItem* item = table->GetPtrDataItem(name, stat);
  return item != nullptr ? item->GetPtrItemList(0) : nullptr;
}

// Gives null when the table, the column or the row is missing, so callers need only one test
// before they use the item.
OVItem* ValueAt(const ViewTable* table, int32_t name, int32_t stat, uint32_t row) {
  ItemList* list = Values(table, name, stat);
  return list != nullptr && row < list->GetCount() ? (*list)[row] : nullptr;
}

// One row appended to a table, value by value: a row is counted (and gets
// its flags) only once every column has its value; one that cannot be
// finished takes its values back.
class RowAppender {
 public:
  explicit RowAppender(ViewTable* table) : table_(table) {}
  // Callers chain the value calls with && and end with Finish; when one of them fails the chain
  // stops, and this destructor removes what the earlier calls had appended.
  ~RowAppender() {
    if (!done_) Undo();
  }
  // Puts the value at the end of the column's list and remembers the list for Undo. A null value,
  // which is what a failed nothrow allocation hands over, is refused here, so the typed helpers
  // below need no check of their own.
  bool Add(int32_t name, int32_t stat, std::unique_ptr<OVItem> value) {
    ItemList* list = Values(table_, name, stat);
    if (list == nullptr || !value) return false;
    if (list->Insert(std::move(value)) != 0) return false;
    try {
      touched_.push_back(list);
    } catch (const std::bad_alloc&) {
      // The list could not be remembered, so Undo would miss this value; it is taken out again at
      // once.
      list->RemoveAndDestroyAt(list->GetCount() - 1);
      return false;
    }
    return true;
  }
  bool Long(int32_t name, int32_t stat, int32_t v) {
    return Add(name, stat, std::unique_ptr<OVItem>(new (std::nothrow) OVLongItem(v, nullptr)));
  }
  bool Int(int32_t name, int32_t stat, int v) {
    return Add(name, stat, std::unique_ptr<OVItem>(new (std::nothrow) OVIntItem(v, nullptr)));
  }
  bool Double(int32_t name, int32_t stat, double v) {
    return Add(name, stat, std::unique_ptr<OVItem>(new (std::nothrow) OVDoubleItem(v, nullptr)));
  }
  bool Text(int32_t name, int32_t stat, const std::string& v) {
    std::unique_ptr<OVItem> item;
    // The nothrow new covers only the item's own memory; an allocation made inside its constructor
    // can still throw, and is turned into false here.
    try {
      item.reset(new (std::nothrow) OVStringItem(v.c_str(), nullptr));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return Add(name, stat, std::move(item));
  }
  // Counts the row; false (values taken back) when its flags cannot be made.
  bool Finish() {
    uint32_t index = 0;
    if (table_->RowCreateFlags(&index) != 0) return false;
    // Set only after the flags exist, so a failed RowCreateFlags leaves the destructor to remove
    // the values.
    done_ = true;
    return true;
  }

 private:
  // Removes the last entry of each remembered list. This is right only while nothing else appends
  // to the same table during the appender's life, so one row must be finished or dropped before
  // the next is begun.
  void Undo() {
    for (ItemList* list : touched_)
      if (list->GetCount() > 0) list->RemoveAndDestroyAt(list->GetCount() - 1);
  }
  ViewTable* table_;
  std::vector<ItemList*> touched_;
  bool done_ = false;
};

// Clamped sum of two counts.
int32_t AddCounts(int32_t a, int32_t b) {
  // The sum is made in 64 bits, where two 32-bit counts cannot overflow: INT32_MAX plus 5 gives
  // INT32_MAX instead of wrapping to a negative number.
  const int64_t s = static_cast<int64_t>(a) + b;
  return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
}

// 50 waits on 200 grabs give 0.25; without any grabs the result is 0.0, which avoids a division by
// zero.
double Ratio(int32_t waits, int32_t grabs) { return grabs == 0 ? 0.0 : static_cast<double>(waits) / grabs; }

// The result column carrying a data item, with every row's cell of the
// kind; false when there is none or a cell is of another kind.
bool ColumnOfKind(VKLTable* table, int32_t name, int kind, uint32_t* col) {
  if (table->GetColGivenDIName(name, col) != 0) return false;
  for (uint32_t r = 0; r < table->GetRowCount(); ++r) {
    // CellLong also accepts cells of the int kind, so a column asked for as long may hold either.
    // A table without rows passes as soon as the column exists.
    if (kind == OV_ITEM_LONG) {
      int32_t v = 0;
      if (!CellLong(table, r, *col, &v)) return false;
    } else if (CellOfKind(table, r, *col, kind) == nullptr) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Defined in this file because ViewTable is a complete type here, which delete needs to run the
// destructor.
void ViewTableDelete::operator()(ViewTable* table) const { delete table; }

namespace {
// Yields null when memory runs out; the constructor of Cache cannot return a failure, so
// DeclareTables is where a missing table is noticed and reported.
ViewTable* NewCatalogTable(Error* error) { return new (std::nothrow) ViewTable(nullptr, error); }
}  // namespace

Cache::Cache(ServerControl* control, Error* error)
    : Base(error),
      cacheTable_(NewCatalogTable(error)),
      dbTable(NewCatalogTable(error)),
      dbObjTable(NewCatalogTable(error)),
      m_modelTable(NewCatalogTable(error)),
      processTable_(NewCatalogTable(error)),
      appTable_(NewCatalogTable(error)),
      memUsage_(error),
      serverControl_(control) {
  deviceList_.SetPtrError(error);
  engineList_.SetPtrError(error);
}

Cache::~Cache() = default;

int Cache::Initialize(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::Initialize()\n");
  for (const CacheLoadFlagInfo& f : kCacheLoadFlags)
    if (f.flag != CacheLoad::PacketSize && f.flag != CacheLoad::MaxSqlText) SetLoadFlag(f.flag, 0);
  serverControl_ = control;
  refreshCount = 0;
  summaryIds_.reset();
  versionCode_ = 0;
  clock_.Reset();
  cacheNamesRead_ = false;
  allObjectsLoaded_ = false;
  objectsLoadedDbs_.clear();
  if (DeclareTables() != 0) return 1;
  return sampleData_.Initialize();
}

int Cache::DeclareTables() {
  ViewTable* tables[] = {cacheTable_.get(), dbTable.get(), dbObjTable.get(), m_modelTable.get(),
                         processTable_.get(), appTable_.get()};
  // A null table ends the call before any column is declared. The tables are cleaned out before
  // the declarations below, so a repeated Initialize does not build on what the last one left.
  for (ViewTable* t : tables) {
    if (t == nullptr) {
      Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
      return 1;
    }
    t->CleanOutTable();
  }
  // The single | is deliberate in effect: unlike || it does not stop at the first failure, so each
  // table gets its declaration attempted and the results are combined afterwards.
  const int failed = Declare(cacheTable_.get(), kCacheColumns, kLevelDataCache) |
                     Declare(dbTable.get(), kDbColumns, kLevelDatabase) |
                     Declare(dbObjTable.get(), kDbObjColumns, kLevelDbObject) |
                     Declare(m_modelTable.get(), kDbObjColumns, kLevelDbObject) |
                     Declare(processTable_.get(), kProcessColumns, kLevelProcess) |
                     Declare(appTable_.get(), kAppColumns, kLevelApplication);
  return failed != 0 ? 1 : 0;
}

namespace {
// Empties a table's rows and keeps its columns.
void EmptyRows(ViewTable* table) {
  if (table == nullptr) return;
  // Rows are removed in two steps, marking them all and then deleting the marked ones, which
  // leaves the column declarations alone.
  table->SetAllDeleteRowFlags(VT_ROW_DELETE);
  table->DeleteMarkedRows();
}
}  // namespace

int Cache::CleanOutData() {
  trace(TRACE_MSG, "MSG: Inside Cache::CleanOutData()\n");
  // The tables keep their columns, so a client that stays connected, or
  // connects again, loads into them as before.
  EmptyRows(cacheTable_.get());
  EmptyRows(dbTable.get());
  EmptyRows(dbObjTable.get());
  EmptyRows(processTable_.get());
  EmptyRows(appTable_.get());
  deviceList_.ClearAndDestroy();
  engineList_.ClearAndDestroy();
  // These marks must go together with the object rows. If they stayed, LoadDbObjData would take
  // the databases as already loaded and leave the emptied table empty.
  allObjectsLoaded_ = false;
  objectsLoadedDbs_.clear();
  if (fakeData_ == 1) sampleData_.CleanOutData();
  return 0;
}

uint32_t Cache::GetNumCaches() const { return cacheTable_ ? cacheTable_->GetNumRows() : 0; }

int32_t Cache::GetNumDbBatches() const { return dbTable ? static_cast<int32_t>(dbTable->GetNumRows()) : 0; }

// ---- data caches -----------------------------------------------------------

int Cache::LoadCacheData(ServerControl* control) {
  // The first call on a connection sets up the server side and creates one table row per named
  // cache; each call, the first included, then takes a spinlock sample and writes it into those
  // rows. Returns 0 on success and 1 on failure.
  trace(TRACE_MSG, "MSG: Inside Cache::LoadCacheData()\n");
  // For these two version codes there is nothing to load, and that counts as success.
  if (versionCode_ == 2 || versionCode_ == 4) return 0;
  if (cacheTable_ == nullptr || control == nullptr) return 1;
  if (!cacheNamesRead_) {
    // The cursor, then the names through it into #ordered_mapping, which
    // the samples read: both are made once per connection.
    if (control->SetServerCommand(VKL_SERVER_T_ZN, kBatchCacheCursor) != 0) return 1;
    const int sent = control->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
    // Results are released before the outcome is tested, so the failure path leaves none behind.
    FreeResults(control);
    if (sent != 0) return 1;

    VKLTable* names = nullptr;
    int rc = SendAndRead(control, kBatchCacheNames, FID_CACHE, &names);
    if (rc == 0) {
      cacheNamesRead_ = true;
      if (!HasColumns(names, 3)) {
        Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
        rc = 1;
      }
    }
    // The rc test comes first in the condition, so names is not touched when the batch failed or
    // had too few columns. The cells are read by position: name, id, size.
    for (uint32_t r = 0; rc == 0 && r < names->GetRowCount(); ++r) {
      std::string name;
      int32_t id = 0, size = 0;
      if (!CellText(names, r, 0, &name) || !CellLong(names, r, 1, &id) || !CellLong(names, r, 2, &size)) {
        Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
        rc = 1;
        break;
      }
      RowAppender row(cacheTable_.get());
      // The size is divided by 1024.0, so 51200 is stored as 50.0 and 1536 as 1.5. The counters
      // and ratios start at zero, which gives the session sums below a value to add to.
      const bool ok = row.Long(DI_CACHE_ID, kSample, id) && row.Text(VKL_NAME_DATA_CACHE_NAME, kSample, name) &&
                      row.Double(DI_CACHE_SIZE, kSample, size / 1024.0) &&
                      row.Long(DI_CACHE_SPINLOCK_P, kSample, 0) && row.Long(DI_CACHE_SPINLOCK_P, kSession, 0) &&
                      row.Long(DI_CACHE_SPINLOCK_W, kSample, 0) && row.Long(DI_CACHE_SPINLOCK_W, kSession, 0) &&
                      row.Double(VKL_NAME_DATA_CACHE_CONTENTION, kSample, 0.0) &&
                      row.Double(VKL_NAME_DATA_CACHE_CONTENTION, kSession, 0.0) && row.Finish();
      if (!ok) {
        Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
        rc = 1;
      }
    }
    FreeResults(control);
    if (rc != 0) return 1;
    // Sent once, after the names' results have been released and before the first sample is asked
    // for.
    if (SendBatch(control, kBatchSpinlockOn) != 0) return 1;
  }

  VKLTable* sample = nullptr;
  int rc = SendAndRead(control, kBatchSpinlockSample, FID_CACHE, &sample);
  if (rc == 0 && !HasColumns(sample, 3)) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    rc = 1;
  }
  ItemList* ids = Values(cacheTable_.get(), DI_CACHE_ID, kSample);
  // With no id column the count is 0, and the loops below then match and write nothing.
  const uint32_t caches = ids != nullptr ? ids->GetCount() : 0;
  // The sample of each cache row. A row without a cache id (a spinlock of
  // no named cache) reaches this layer as id 0, and the server sorts those
  // first: of several rows of one id the last one is the cache's.
  struct Counts {
    // Tells a cache that was sampled with zero counts from one the sample did not mention.
    bool seen = false;
    int32_t grabs = 0;
    int32_t waits = 0;
  };
  std::vector<Counts> counts;
  try {
    counts.resize(caches);
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    rc = 1;
  }
  // First pass: it only collects into counts. The table is written in the second pass, so a
  // malformed row halfway through the sample leaves the values of all caches as they were.
  for (uint32_t r = 0; rc == 0 && r < sample->GetRowCount(); ++r) {
    int32_t id = 0, grabs = 0, waits = 0;
    // A row whose id cannot be read is passed over, while a known id with unreadable counts fails
    // the whole load.
    if (!CellLong(sample, r, 0, &id)) continue;
    if (!CellLong(sample, r, 1, &grabs) || !CellLong(sample, r, 2, &waits)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
      break;
    }
    // Matched by cache id; an id the table does not know is skipped.
    uint32_t row = 0;
    while (row < caches && (*ids)[row]->GetOVLongItem() != id) ++row;
    // A later row overwrites an earlier one: rows (0, 10, 1) and (0, 500, 20) leave 500 grabs and
    // 20 waits for id 0.
    if (row < caches) counts[row] = {true, grabs, waits};
  }
  for (uint32_t row = 0; rc == 0 && row < caches; ++row) {
    // A cache missing from this sample keeps its previous sample and session values.
    if (!counts[row].seen) continue;
    const int32_t grabs = counts[row].grabs;
    const int32_t waits = counts[row].waits;
    OVItem* pSample = ValueAt(cacheTable_.get(), DI_CACHE_SPINLOCK_P, kSample, row);
    OVItem* pSession = ValueAt(cacheTable_.get(), DI_CACHE_SPINLOCK_P, kSession, row);
    OVItem* wSample = ValueAt(cacheTable_.get(), DI_CACHE_SPINLOCK_W, kSample, row);
    OVItem* wSession = ValueAt(cacheTable_.get(), DI_CACHE_SPINLOCK_W, kSession, row);
    OVItem* cSample = ValueAt(cacheTable_.get(), VKL_NAME_DATA_CACHE_CONTENTION, kSample, row);
    OVItem* cSession = ValueAt(cacheTable_.get(), VKL_NAME_DATA_CACHE_CONTENTION, kSession, row);
    // All six items are checked before the first is set, so a row is not left with new counts
    // beside an old ratio.
    if (!pSample || !pSession || !wSample || !wSession || !cSample || !cSession) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
      break;
    }
    pSample->SetOVLongItem(grabs);
    wSample->SetOVLongItem(waits);
    // The sample values are replaced, whereas the session values grow by the sample and stop at
    // the 32-bit limit.
    pSession->SetOVLongItem(AddCounts(pSession->GetOVLongItem(), grabs));
    wSession->SetOVLongItem(AddCounts(wSession->GetOVLongItem(), waits));
    cSample->SetOVDoubleItem(Ratio(waits, grabs));
    // Uses the totals just updated, so it must follow them. With 10 waits on 100 grabs and then 30
    // on 100, the sample ratio is 0.3 and the session ratio 40 / 200 = 0.2.
    cSession->SetOVDoubleItem(Ratio(wSession->GetOVLongItem(), pSession->GetOVLongItem()));
  }
  FreeResults(control);
  return rc;
}

// Runs a batch for its effect on the server and discards whatever it returns. A loader that needs
// the rows uses the overload without a control and then calls ProcessQueryResults, which releases
// them.
int Cache::SendBatch(ServerControl* control, const char* text) {
  if (control == nullptr) return 1;
  if (control->SetServerCommand(VKL_SERVER_T_ZN, text) != 0) return 1;
  const int sent = control->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
  FreeResults(control);
  return sent != 0 ? 1 : 0;
}

// ---- databases and objects -------------------------------------------------

int Cache::LoadDbData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadDbData()\n");
  if (dbTable == nullptr) return 1;
  // From the second refresh on, a filled database table is kept; an empty one is still queried.
  if (refreshCount > 1 && dbTable->GetNumRows() > 0) {
    trace(TRACE_WRN, "WRN: refreshCount > 1, don't refresh DB Data\n");
    return 0;
  }
  (void)control;  // the batch goes through the stored control
  if (SendBatch(kBatchDatabases) != 0) return 1;
  // Kind 0 checks for database columns, and mode 1 inserts the rows.
  return ProcessQueryResults(dbTable.get(), 0, 1);
}

int Cache::ProcessQueryResults(ViewTable* table, int kind, int mode) {
  trace(TRACE_MSG, "MSG: Inside Cache::ProcessQueryResults()\n");
  // Takes the result of the batch just sent through the stored control, checks its columns and
  // moves the rows into the table. The kind selects the columns to check: 0 for databases, 1 or 2
  // for objects. The mode selects how rows go in: 1 inserts, 0 merges. Once there is a control and
  // a table, each way out releases the results, so a caller must not read them afterwards.
  if (serverControl_ == nullptr || table == nullptr) return 1;
  OVCommandHandler* handler = serverControl_->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
  if (handler == nullptr) {
    FreeResults(serverControl_);
    return 1;
  }
  VKLTable* result = handler->GetTable(0);
  if (handler->GetTableCount() == 0 || result == nullptr) {
    Report(VKL_ERR_NO_RESULT_TABLE, ERR_SRC_ZARNEX, FID_CACHE);
    FreeResults(serverControl_);
    return 1;
  }
  struct Need {
    int32_t name;
    int kind;
  };
  std::vector<Need> needs;
  int rc = 0;
  try {
    if (kind == 0) {
      needs = {{VKL_NAME_DB_ID, OV_ITEM_LONG}, {VKL_NAME_DB_NAME, OV_ITEM_STRING}};
    } else if (kind == 1 || kind == 2) {
      // Has to come before the check loop, which looks this column up as an int; the object
      // batches themselves select the type under the name sysobject_type.
      if (result->ImplyColumn(VKL_NAME_OBJ_TYPE) != 0) rc = 1;
      needs = {{VKL_NAME_DB_ID, OV_ITEM_LONG},         {VKL_NAME_OBJ_ID, OV_ITEM_LONG},
               {VKL_NAME_OWNER_NAME, OV_ITEM_STRING},  {VKL_NAME_OBJ_NAME, OV_ITEM_STRING},
               {VKL_NAME_OBJ_TYPE, OV_ITEM_INT},       {VKL_NAME_STP_LINE_TEXT, OV_ITEM_STRING},
               {VKL_NAME_STP_EXECUTION_CLASS, OV_ITEM_STRING}};
      // Drops the execution class, which must therefore stay last in the list. The limit of 8
      // matches UpdateDbObjTable, which asks for that column only from version code 8 on.
      if (versionCode_ < 8) needs.pop_back();
    }
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    rc = 1;
  }
  // Every column the table is tagged with must hold cells of its kind; the
  // database and object ids and names must be there.
  for (std::size_t i = 0; rc == 0 && i < needs.size(); ++i) {
    // The column is tagged with its data item first, since the lookup that follows goes by that
    // tag.
    result->MapColDefToThisDIName(needs[i].name);
    uint32_t col = 0;
    const bool required = needs[i].name == VKL_NAME_DB_ID || needs[i].name == VKL_NAME_DB_NAME ||
                          needs[i].name == VKL_NAME_OBJ_ID || needs[i].name == VKL_NAME_OBJ_NAME;
    if (result->GetColGivenDIName(needs[i].name, &col) != 0) {
      // An optional column may be absent: a Plain object batch has no line text, for instance, and
      // still passes. If it is present, its cells must be of the right kind.
      if (!required) continue;
      trace(TRACE_ERR, "ERR: result column %d missing in Cache::ProcessQueryResults()\n", needs[i].name);
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    } else if (!ColumnOfKind(result, needs[i].name, needs[i].kind, &col)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  // A result without rows is a success that changes nothing; LoadModelData, which cannot do
  // without rows, counts them itself.
  if (rc == 0 && result->GetRowCount() > 0) {
    if (mode == 1) {
      rc = table->InsertCRT(result) != 0 ? 1 : 0;
    } else if (mode == 0) {
      rc = table->MergeDbObjCRT(result) != 0 ? 1 : 0;
    } else {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  FreeResults(serverControl_);
  return rc;
}

// Looks the id up by binary search and returns 0 when found, 1 when not. The name may be null when
// only the existence of the database matters.
int Cache::GetDbName(int32_t dbId, std::string* name) {
  ItemList* ids = Values(dbTable.get(), VKL_NAME_DB_ID, kSample);
  ItemList* names = Values(dbTable.get(), VKL_NAME_DB_NAME, kSample);
  if (ids == nullptr || names == nullptr) return 1;
  // The table is in database-id order.
  uint32_t lo = 0, hi = std::min(ids->GetCount(), names->GetCount());
  while (lo < hi) {
    // With ids 1, 4, 7, 9 and a search for 5, mid is 2 (7, too high), then 1 (4, too low), and lo
    // meets hi at 2: not found. The midpoint is formed from the difference so that lo + hi cannot
    // overflow.
    const uint32_t mid = lo + (hi - lo) / 2;
    const int32_t id = (*ids)[mid]->GetOVLongItem();
    if (id == dbId) {
      if (name != nullptr) {
        try {
          *name = (*names)[mid]->GetOVStringItem();
        } catch (const std::bad_alloc&) {
          return 1;
        }
      }
      return 0;
    }
    if (id < dbId)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 1;
}

int Cache::LoadDbObjData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadDbObjData()\n");
  // LoadDbData has to have filled the database table first, because the loop below takes its ids
  // and names from there.
  if (dbTable == nullptr || dbTable->GetNumRows() == 0) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  if (refreshCount > 1 && allObjectsLoaded_) return 0;
  ItemList* ids = Values(dbTable.get(), VKL_NAME_DB_ID, kSample);
  ItemList* names = Values(dbTable.get(), VKL_NAME_DB_NAME, kSample);
  bool haveObjColumns = true;
  // The columns are checked before anything is sent, so a badly declared table is found without a
  // round trip per database.
  for (const Column& c : kDbObjColumns) haveObjColumns = haveObjColumns && Values(dbObjTable.get(), c.name, c.stat);
  if (ids == nullptr || names == nullptr || !haveObjColumns) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  if (control == nullptr || control->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_ZARNEX, FID_CACHE);
    return 1;
  }
  bool allDone = true;
  int rc = 0;
  const uint32_t n = std::min(ids->GetCount(), names->GetCount());
  for (uint32_t d = 0; d < n; ++d) {
    const int32_t dbId = (*ids)[d]->GetOVLongItem();
    // Databases finished in an earlier call are skipped, so their objects are not appended a
    // second time.
    if (std::find(objectsLoadedDbs_.begin(), objectsLoadedDbs_.end(), dbId) != objectsLoadedDbs_.end()) continue;
    std::string dbName;
    try {
      dbName = (*names)[d]->GetOVStringItem();
    } catch (const std::bad_alloc&) {
      Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
      return 1;
    }
    // Stays 0 for a name that is refused, so that database is recorded as done: it is reported
    // once, does not fail the call and does not come up again at the next refresh.
    int one = 0;
    if (!IsIdentifierName(dbName)) {
      // Never pasted into a command; the other databases are still read.
      trace(TRACE_ERR, "ERR: database %d has a name that is no identifier\n", dbId);
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    } else {
      one = LoadObjectsOf(control, dbId, dbName);
    }
    if (one != 0) {
      // One failed database makes the call return 1 but does not stop the loop; it stays off the
      // loaded list and is tried again next time.
      rc = 1;
      allDone = false;
      continue;
    }
    try {
      objectsLoadedDbs_.push_back(dbId);
    } catch (const std::bad_alloc&) {
      allDone = false;
    }
  }
  if (allDone) allObjectsLoaded_ = true;
  return rc;
}

// Reads all objects of one database into the object table. The name goes straight into the
// command, so the caller must have checked it with IsIdentifierName.
int Cache::LoadObjectsOf(ServerControl* control, int32_t dbId, const std::string& dbName) {
  std::string text;
  try {
    text = AllObjectsBatch(dbName);
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  if (control->SetServerCommand(VKL_SERVER_T_ZN, text.c_str()) != 0) return 1;
  if (control->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) != 0) {
    FreeResults(control);
    return 1;
  }
  OVCommandHandler* handler = control->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
  int rc = 0;
  VKLTable* result = handler != nullptr ? handler->GetTable(0) : nullptr;
  // The number of result tables must equal GetDbBatchSize(); a different number is treated as a
  // failed read even if the first table is there.
  if (handler == nullptr || handler->GetTableCount() != static_cast<uint32_t>(GetDbBatchSize()) ||
      result == nullptr) {
    Report(VKL_ERR_NO_RESULT_TABLE, ERR_SRC_ZARNEX, FID_CACHE);
    rc = 1;
  } else if (!HasColumns(result, 4)) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    rc = 1;
  }
  for (uint32_t r = 0; rc == 0 && r < result->GetRowCount(); ++r) {
    std::string owner, name, type;
    int32_t id = 0;
    if (!CellText(result, r, 0, &owner) || !CellText(result, r, 1, &name) || !CellLong(result, r, 2, &id) ||
        !CellText(result, r, 3, &type)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
      break;
    }
    RowAppender row(dbObjTable.get());
    // The batch returns no line text and no execution class, but both columns still get an entry
    // so that the column lists stay equally long. UpdateDbObjTable can merge in details later.
    const bool ok = row.Long(VKL_NAME_DB_ID, kSample, dbId) && row.Long(VKL_NAME_OBJ_ID, kSample, id) &&
                    row.Text(VKL_NAME_DB_NAME, kSample, dbName) && row.Text(VKL_NAME_OWNER_NAME, kSample, owner) &&
                    row.Text(VKL_NAME_OBJ_NAME, kSample, name) &&
                    row.Int(VKL_NAME_OBJ_TYPE, kSample, ObjectTypeFromTypeText(type)) &&
                    row.Text(VKL_NAME_STP_LINE_TEXT, kSample, "") &&
                    row.Text(VKL_NAME_STP_EXECUTION_CLASS, kSample, "") && row.Finish();
    if (!ok) {
      Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  FreeResults(control);
  return rc;
}

int Cache::LoadModelData() {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadModelData()\n");
  if (m_modelTable == nullptr) return 1;
  // As with the databases, rows already present are kept from the second refresh on.
  if (refreshCount > 1 && m_modelTable->GetNumRows() > 0) return 0;
  if (SendBatch(kBatchModel) != 0) return 1;
  if (ProcessQueryResults(m_modelTable.get(), 2, 1) != 0) return 1;
  // An empty result passes ProcessQueryResults, but here it is an error.
  if (m_modelTable->GetNumRows() == 0) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  return 0;
}

int Cache::LoadDbDataForList(ZNDatabaseList* list) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadDbDataForList()\n");
  if (list == nullptr || list->IsEmpty()) return 0;
  std::vector<int32_t> ids;
  try {
    // The ids are copied out first, so both overloads share one path and an empty list costs no
    // query.
    for (uint32_t i = 0; i < list->GetCount(); ++i) ids.push_back(list->At(i)->GetDbId());
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  return LoadDbDataForList(ids);
}

int32_t Cache::LoadDbDataForList(const std::vector<int32_t>& dbIds) {
  if (dbIds.empty()) return 0;
  std::string text;
  try {
    text = DatabasesForListBatch(dbIds);
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  if (SendBatch(text) != 0) return 1;
  // Mode 0 merges, because the listed databases may already have rows in the table.
  return ProcessQueryResults(dbTable.get(), 0, 0);
}

int Cache::UpdateDbObjTable(ZNObjectList* list, int withText) {
  trace(TRACE_MSG, "MSG: Inside Cache::UpdateDbObjTable()\n");
  if (list == nullptr || list->IsEmpty()) return 0;
  std::vector<std::pair<int32_t, int32_t>> objects;
  try {
    // The range walk keeps its position in the list itself, so it is rewound before use.
    list->ResetRange();
    uint32_t first = 0, last = 0;
    int done = 0;
    // Both ends of a range are included: first 3 and last 5 give three objects. The walk ends when
    // the list says it is done or returns an error, and the objects gathered up to then are still
    // updated.
    while (list->GetNextRange(&first, &last, &done) == 0 && done == 0)
      for (uint32_t i = first; i <= last; ++i) objects.emplace_back(list->At(i)->GetDbId(), list->At(i)->GetObjId());
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  return UpdateDbObjTable(objects, withText);
}

int32_t Cache::UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>& objects, int32_t withText) {
  // Without text the Plain form is enough; with text, version code 8 and above also asks for the
  // execution class.
  const ObjectBatchForm form = withText == 0        ? ObjectBatchForm::Plain
                               : versionCode_ >= 8 ? ObjectBatchForm::Class
                                                   : ObjectBatchForm::Text;
  // Runs of one database in the order given; each run in chunks.
  std::size_t i = 0;
  // Only neighbouring entries are grouped: databases 5, 5, 6, 5 make three runs and so at least
  // three batches. Sorting the input by database keeps the number of round trips down.
  while (i < objects.size()) {
    const int32_t dbId = objects[i].first;
    std::size_t end = i;
    while (end < objects.size() && objects[end].first == dbId) ++end;
    std::string dbName;
    if (GetDbName(dbId, &dbName) != 0) {
      // An unknown database: its objects keep the view's placeholders.
      trace(TRACE_WRN, "WRN: database %d unknown in Cache::UpdateDbObjTable()\n", dbId);
      // Moves past the whole run before continue; without this the loop would meet the same
      // database forever.
      i = end;
      continue;
    }
    if (!IsIdentifierName(dbName)) {
      trace(TRACE_ERR, "ERR: database %d has a name that is no identifier\n", dbId);
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
      i = end;
      continue;
    }
    for (std::size_t chunk = i; chunk < end; chunk += kObjectsPerBatch) {
      // The last chunk is cut at the end of the run, so a batch does not mix objects of two
      // databases.
      const std::size_t stop = std::min(end, chunk + kObjectsPerBatch);
      std::string text;
      try {
        std::vector<int32_t> ids;
        for (std::size_t k = chunk; k < stop; ++k) ids.push_back(objects[k].second);
        text = ObjectsBatch(form, dbId, dbName, ids);
      } catch (const std::bad_alloc&) {
        Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
        return 1;
      }
      // A failed batch ends the call at once; chunks merged before it stay in the table.
      if (SendBatch(text) != 0) return 1;
      // Must follow each send directly, since it reads the results of the latest batch and
      // releases them. Kind 1 checks object columns, mode 0 merges.
      if (ProcessQueryResults(dbObjTable.get(), 1, 0) != 0) {
        Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
        return 1;
      }
    }
    i = end;
  }
  return 0;
}

// ---- processes and applications --------------------------------------------

int Cache::LoadProcessData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadProcessData()\n");
  if (processTable_ == nullptr) return 1;
  VKLTable* result = nullptr;
  int rc = SendAndRead(control, kBatchProcesses, FID_CACHE_PROCESSES, &result);
  if (rc != 0) {
    trace(TRACE_ERR, "ERR: CRT expected but not received in Cache::LoadProcessData()\n");
    FreeResults(control);
    return 1;
  }
  struct Need {
    int32_t name;
    int kind;
  };
  // Connect time is not in this list because it is not read from the server but worked out from
  // the clock further down.
  static constexpr Need kNeeds[] = {{VKL_NAME_SPID, OV_ITEM_LONG},
                                    {VKL_NAME_KPID, OV_ITEM_LONG},
                                    {VKL_NAME_LOGIN_NAME, OV_ITEM_STRING},
                                    {VKL_NAME_CUR_APP_NAME, OV_ITEM_STRING},
                                    {VKL_NAME_HOST_NAME, OV_ITEM_STRING}};
  uint32_t loginCol = 0;
  for (const Need& need : kNeeds) {
    result->MapColDefToThisDIName(need.name);
    uint32_t col = 0;
    // Here each listed column is required, unlike in ProcessQueryResults, where some may be
    // missing.
    if (!ColumnOfKind(result, need.name, need.kind, &col)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_PROCESSES);
      FreeResults(control);
      return 1;
    }
    if (need.name == VKL_NAME_LOGIN_NAME) loginCol = col;
  }
  if (result->GetRowCount() > 0) {
    // The mark is a star on the login name, so "sa" becomes "sa*". It is put into the result
    // before the merge, so the merge already sees the marked name.
    if (refreshCount == 1) {
      // The processes that were there at the first refresh.
      for (uint32_t r = 0; r < result->GetRowCount(); ++r) {
        std::string login;
        // The return value can be ignored: ColumnOfKind has already shown that each cell of this
        // column is a string.
        CellText(result, r, loginCol, &login);
        try {
          login += '*';
        } catch (const std::bad_alloc&) {
          Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
          FreeResults(control);
          return 1;
        }
        result->SetStringItem(r, loginCol, login.c_str());
      }
    }
    if (processTable_->MergeProcCRT(result) != 0) rc = 1;
    // Each process has been there for the clock's interval more; a clock
    // that stepped back adds nothing.
    const int32_t interval = std::max<int32_t>(clock_.GetInterval(), 0);
    ItemList* sample = Values(processTable_.get(), VKL_NAME_CONNECT_TIME, kSample);
    DataItem* session = processTable_->GetPtrDataItem(VKL_NAME_CONNECT_TIME, kSession);
    ItemList* sessionValues = session != nullptr ? session->GetPtrItemList(0) : nullptr;
    // Runs only after a successful merge, so that processes which have just arrived have their
    // rows too.
    if (rc == 0 && sample != nullptr && sessionValues != nullptr) {
      for (uint32_t r = 0; r < sample->GetCount(); ++r) (*sample)[r]->SetOVLongItem(interval);
      for (uint32_t r = 0; r < sessionValues->GetCount(); ++r) (*sessionValues)[r]->SetOVLongItem(interval);
      // Works on the interval just written to the session entries, so it has to come after both
      // loops.
      session->CalculateValuePerSession(0);
    }
  }
  FreeResults(control);
  return rc;
}

int Cache::LoadAppData(ServerControl* control) {
  trace(TRACE_MSG, "MSG: Inside Cache::LoadAppData()\n");
  if (appTable_ == nullptr) return 1;
  VKLTable* result = nullptr;
  int rc = SendAndRead(control, kBatchApplications, FID_CACHE_APPLICATIONS, &result);
  if (rc == 0) {
    // The three columns are tagged in the order the batch returns them, though the loop below
    // reads them by position.
    result->MapColDefToThisDIName(VKL_NAME_APPLICATION_NAME);
    result->MapColDefToThisDIName(DI_APP_EXECLASS_NULLUSER);
    result->MapColDefToThisDIName(DI_APP_EXECLASS_NUMUSERS);
    if (!HasColumns(result, 3)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_APPLICATIONS);
      rc = 1;
    }
  }
  if (rc == 0) {
    // Each read replaces the applications of the read before.
    EmptyRows(appTable_.get());
  }
  for (uint32_t r = 0; rc == 0 && r < result->GetRowCount(); ++r) {
    std::string name, execClass;
    int32_t bindings = 0;
    if (!CellText(result, r, 0, &name) || !CellText(result, r, 1, &execClass) || !CellLong(result, r, 2, &bindings)) {
      Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_APPLICATIONS);
      rc = 1;
      break;
    }
    RowAppender row(appTable_.get());
    bool ok = true;
    try {
      // A nonzero third column puts a star on the class name: class "EC2" with a count of 3 is
      // stored as "EC2*", with 0 as "EC2".
      if (bindings != 0) execClass += '*';
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    ok = ok && row.Text(VKL_NAME_APPLICATION_NAME, kSample, name) &&
         row.Text(VKL_NAME_APP_EXECUTION_CLASS, kSample, execClass) && row.Finish();
    if (!ok) {
      Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
      rc = 1;
    }
  }
  FreeResults(control);
  // The load request is cleared only on success; after a failure the flag stays as it was.
  if (rc == 0) SetLoadAppData(0);
  return rc;
}
