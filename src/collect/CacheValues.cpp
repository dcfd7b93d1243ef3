// The catalog's values for data items, and its process table as a result
// table.
#include <new>

#include "src/collect/Cache.h"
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

// Levels the values depend on.
constexpr int32_t kLevelDatabase = 7;
constexpr int32_t kLevelDbObject = 10;
constexpr int32_t kLevelLockResult = 13;
constexpr int32_t kLevelLockResultSummary = 14;
constexpr int32_t kLevelLockType = 16;
constexpr int32_t kLevelLockTypeResult = 17;
constexpr int32_t kLevelLockTypeResultSummary = 18;

constexpr int kObjectTypeProcedure = 1;

// The summary of lock result r: granted for the first three, not granted
// for the others.
int ResultSummary(int r) { return r <= 3 ? 1 : 2; }

// How one fill goes: values appended to the item; false once one could not
// be made (reported by the caller).
class Filler {
 public:
  explicit Filler(DataItem* item) : item_(item) {}
  // A null pointer is how a failed allocation or a failed Clone arrives here. The test comes
  // first, so the item's list is asked to take real values only.
  bool Add(std::unique_ptr<OVItem> v) { return v && item_->AddItemToItemList(std::move(v)) == 0; }
  bool Long(int32_t v) { return Add(std::unique_ptr<OVItem>(new (std::nothrow) OVLongItem(v, nullptr))); }
  bool Int(int v) { return Add(std::unique_ptr<OVItem>(new (std::nothrow) OVIntItem(v, nullptr))); }
  // The nothrow form of new covers the storage of the item object itself, not an exception from
  // its constructor, so the bad_alloc handler is needed to turn that case into false as well.
  bool Text(const std::string& v) {
    try {
      return Add(std::unique_ptr<OVItem>(new (std::nothrow) OVStringItem(v.c_str(), nullptr)));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  bool DateTime(const VKL_DATETIME& v) {
    return Add(std::unique_ptr<OVItem>(new (std::nothrow) OVDateTimeItem(v, nullptr)));
  }
  // A copy of every value of a catalog column; rows whose filter is false
  // are left out. No column: no values.
  template <class Keep>
  bool Column(const ViewTable* table, int32_t name, int32_t stat, Keep keep) {
    // The filter gets the row number and not the value, which lets a caller decide by another
    // column of the same table. A null table, a column that is not there and a column without a
    // list all end as success with nothing added.
    DataItem* column = table != nullptr ? table->GetPtrDataItem(name, stat) : nullptr;
    ItemList* values = column != nullptr ? column->GetPtrItemList(0) : nullptr;
    if (values == nullptr) return true;
    // Values are cloned because the item takes ownership of what it is given, while the catalog
    // column keeps its own. The loop stops at the first failure and leaves the earlier copies in
    // the item.
    for (uint32_t r = 0; r < values->GetCount(); ++r)
      if (keep(r) && !Add((*values)[r]->Clone())) return false;
    return true;
  }
  bool Column(const ViewTable* table, int32_t name, int32_t stat = kSample) {
    return Column(table, name, stat, [](uint32_t) { return true; });
  }

 private:
  // Borrowed from the caller, who must keep the item alive as long as the filler is in use.
  DataItem* item_;
};

}  // namespace

// Gives null for an index past the end. The pointer leads into the string that GetName() yields,
// so it must not be used after that string changes or goes away.
const char* Cache::GetDeviceName(uint32_t index) const {
  const CacheMember* m = index < deviceList_.GetCount() ? deviceList_.At(index) : nullptr;
  return m != nullptr ? m->GetName().c_str() : nullptr;
}

// Replaces the item's values with those its name stands for. The name picks the source (a column
// of a catalog table, a member list, a single figure or a fixed run of numbers), and for some
// names the level or statistic type then picks the variant. Returns 0, or 1 on failure, when the
// item may be left empty or partly filled.
int32_t Cache::FillDataItemWithValues(DataItem* item) {
  trace(TRACE_MSG, "MSG: Inside Cache::FillDataItemWithValues()\n");
  if (item == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  // Sample data takes over before the lists are cleared, so on this path the handling of old
  // values is left to sampleData_.
  if (fakeData_ == 1) return sampleData_.FillDataItem(item);
  // Without this a second fill would append to the first. It also means that an item refused
  // further down comes back empty.
  item->DeleteContentsOfItemLists();
  Filler fill(item);
  const int32_t stat = item->GetStat();
  const int32_t level = item->GetLevel();
  // Lock types and lock results are numbered from 1 up to these limits. A type-by-result item
  // therefore gets 11 * 7 = 77 values from version 10 on, and 7 * 6 = 42 before it.
  const int32_t lockTypes = versionCode_ >= 10 ? 11 : 7;
  const int32_t lockResults = versionCode_ >= 10 ? 7 : 6;
  ViewTable* objects = dbObjTable.get();
  // The object types come from the same table as the columns they filter, so row r of this list
  // describes row r of those columns.
  ItemList* objectTypes = nullptr;
  if (DataItem* t = objects != nullptr ? objects->GetPtrDataItem(VKL_NAME_OBJ_TYPE, kSample) : nullptr)
    objectTypes = t->GetPtrItemList(0);
  // Tells whether object row r is a procedure. Without a type column, or for a row past its end,
  // the answer is false, so the row is left out.
  auto procedure = [objectTypes](uint32_t r) {
    return objectTypes != nullptr && r < objectTypes->GetCount() &&
           (*objectTypes)[r]->GetOVIntItem() == kObjectTypeProcedure;
  };
  // Reports the error and yields 1, so that a case can refuse an item in a single return
  // statement.
  auto illegal = [this](int functionId) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, functionId);
    return 1;
  };

  // Starts true so that a case which adds nothing counts as success with an empty item.
  bool ok = true;
  switch (item->GetName()) {
    // The process table keeps these columns under the item's own name, so the name serves directly
    // as the column key.
    case VKL_NAME_SPID:
    case VKL_NAME_KPID:
    case VKL_NAME_LOGIN_NAME:
    case VKL_NAME_CUR_APP_NAME:
    case VKL_NAME_HOST_NAME: ok = fill.Column(processTable_.get(), item->GetName()); break;
    case VKL_NAME_CONNECT_TIME:
      // Checked here because Column treats a missing column as an empty success, which would hide
      // a statistic type that is not served.
      if (stat != kSample && stat != kSession) return illegal(FID_CACHE);
      ok = fill.Column(processTable_.get(), VKL_NAME_CONNECT_TIME, stat);
      break;
    case VKL_NAME_DATA_CACHE_ID: ok = fill.Column(cacheTable_.get(), DI_CACHE_ID); break;
    case VKL_NAME_DATA_CACHE_NAME: ok = fill.Column(cacheTable_.get(), VKL_NAME_DATA_CACHE_NAME); break;
    case VKL_NAME_DATA_CACHE_SIZE:
    case DI_CACHE_SIZE: ok = fill.Column(cacheTable_.get(), DI_CACHE_SIZE); break;
    case VKL_NAME_DATA_CACHE_CONTENTION:
      // Comes before the statistic check: with no caches the result is empty and successful
      // whatever statistic was asked for.
      if (GetNumCaches() == 0) break;
      if (stat != kSample && stat != kSession) return illegal(FID_CACHE);
      ok = fill.Column(cacheTable_.get(), VKL_NAME_DATA_CACHE_CONTENTION, stat);
      break;
    case VKL_NAME_DB_ID:
    case VKL_NAME_DB_NAME:
      // The level decides the row set: one value per database, or one per object row, where a
      // database shows up again for each of its objects.
      if (level == kLevelDatabase) ok = fill.Column(dbTable.get(), item->GetName());
      if (level == kLevelDbObject) ok = fill.Column(objects, item->GetName());
      break;
    case VKL_NAME_OBJ_ID:
    case VKL_NAME_OWNER_NAME:
    case VKL_NAME_OBJ_NAME:
    case VKL_NAME_OBJ_TYPE: ok = fill.Column(objects, item->GetName()); break;
    // The ACT_STP names have no columns of their own here. They are read from the plain object
    // columns through the procedure filter, and as the filter is the same for each of them,
    // position i means the same procedure in all these lists.
    case VKL_NAME_ACT_STP_DB_ID: ok = fill.Column(objects, VKL_NAME_DB_ID, kSample, procedure); break;
    case VKL_NAME_ACT_STP_ID: ok = fill.Column(objects, VKL_NAME_OBJ_ID, kSample, procedure); break;
    case VKL_NAME_ACT_STP_DB_NAME: ok = fill.Column(objects, VKL_NAME_DB_NAME, kSample, procedure); break;
    case VKL_NAME_ACT_STP_OWNER_NAME: ok = fill.Column(objects, VKL_NAME_OWNER_NAME, kSample, procedure); break;
    case VKL_NAME_ACT_STP_NAME: ok = fill.Column(objects, VKL_NAME_OBJ_NAME, kSample, procedure); break;
    // Unlike the cases above, these two are stored under the item's own name, but they need the
    // same filter to stay in step with them.
    case VKL_NAME_STP_LINE_TEXT:
    case VKL_NAME_STP_EXECUTION_CLASS: ok = fill.Column(objects, item->GetName(), kSample, procedure); break;
    case VKL_NAME_APPLICATION_NAME:
    case VKL_NAME_APP_EXECUTION_CLASS: ok = fill.Column(appTable_.get(), item->GetName()); break;
    case VKL_NAME_DEV_NAME:
      for (uint32_t i = 0; ok && i < deviceList_.GetCount(); ++i) ok = fill.Text(deviceList_.At(i)->GetName());
      break;
    case VKL_NAME_ENGINE_NUM:
      // The engines' own numbers, which is how the Velkor Server names them.
      for (uint32_t i = 0; ok && i < engineList_.GetCount(); ++i) ok = fill.Long(engineList_.At(i)->GetId());
      break;
    case VKL_NAME_NUM_ENGINES: ok = fill.Long(static_cast<int32_t>(engineList_.GetCount())); break;
    case VKL_NAME_MEM_CODE_SIZE: ok = fill.Long(memUsage_.GetCodeSize()); break;
    case VKL_NAME_MEM_KERNEL_STRUCT_SIZE: ok = fill.Long(memUsage_.GetKernelStructSize()); break;
    case VKL_NAME_MEM_PAGE_CACHE_SIZE: ok = fill.Long(memUsage_.GetPageCacheSize()); break;
    case VKL_NAME_MEM_PROC_BUFFER: ok = fill.Long(memUsage_.GetProcBufferSize()); break;
    case VKL_NAME_MEM_PROC_HEADER: ok = fill.Long(memUsage_.GetProcHeaderSize()); break;
    case VKL_NAME_MEM_SERVER_STRUCT_SIZE: ok = fill.Long(memUsage_.GetServerStructSize()); break;
    case VKL_NAME_NET_DEFAULT_PKT_SIZE: ok = fill.Long(defaultPacketSize); break;
    case VKL_NAME_NET_MAX_PKT_SIZE: ok = fill.Long(maxPacketSize); break;
    case VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED: ok = fill.Long(maxSqlText); break;
    case VKL_NAME_TIMESTAMP: ok = fill.Text(clock_.GetTimestampText()); break;
    case VKL_NAME_TIMESTAMP_DATIM: ok = fill.DateTime(clock_.GetRawTime()); break;
    // A sample gets the seconds between the last two clock readings, a session the running sum of
    // those intervals.
    case VKL_NAME_ELAPSED_TIME:
      if (stat == kSample) {
        ok = fill.Long(clock_.GetInterval());
      } else if (stat == kSession) {
        ok = fill.Long(clock_.GetElapsed());
      } else if (stat == VKL_STAT_RATE_SAMPLE || stat == VKL_STAT_RATE_SESSION) {
        // A rate of elapsed time is refused with a trace line alone, whereas the illegal helper
        // also reports an error.
        trace(TRACE_ERR, "ERR: illegal statType\n");
        return 1;
      }
      break;
    case VKL_NAME_ZARNEX_SERVER_NAME: ok = fill.Text(serverName_); break;
    case VKL_NAME_ZARNEX_SERVER_VERSION: ok = fill.Text(versionText_); break;
    case VKL_NAME_LOCK_STATUS:
      for (int s = 1; ok && s <= 4; ++s) ok = fill.Int(s);
      break;
    case VKL_NAME_PROC_STATE:
      // A state that cannot be made is left out.
      for (int s = 0; s <= 15; ++s) fill.Int(s);
      break;
    case VKL_NAME_LOCK_TYPE:
      if (level == kLevelLockType) {
        for (int t = 1; ok && t <= lockTypes; ++t) ok = fill.Int(t);
      } else if (level == kLevelLockTypeResult) {
        // The type is the outer loop and the result the inner one, so the type number repeats:
        // with 7 results the list is 1 seven times, then 2 seven times, and so on.
        for (int t = 1; ok && t <= lockTypes; ++t)
          for (int r = 1; ok && r <= lockResults; ++r) ok = fill.Int(t);
      } else if (level == kLevelLockTypeResultSummary) {
        // Each type appears twice, once for granted and once for not granted.
        for (int t = 1; ok && t <= lockTypes; ++t)
          for (int s = 1; ok && s <= 2; ++s) ok = fill.Int(t);
      } else {
        return illegal(FID_CACHE_FILL_DATA_ITEM);
      }
      break;
    case VKL_NAME_LOCK_RESULT:
      if (level == kLevelLockResult) {
        for (int r = 1; ok && r <= lockResults; ++r) ok = fill.Int(r);
      } else if (level == kLevelLockTypeResult) {
        // Must keep the same nesting as the lock type list at this level, because the two are
        // paired by position. With 7 results, index 9 is type 2 in that list and result 3 in this
        // one.
        for (int t = 1; ok && t <= lockTypes; ++t)
          for (int r = 1; ok && r <= lockResults; ++r) ok = fill.Int(r);
      } else {
        return illegal(FID_CACHE_FILL_DATA_ITEM);
      }
      break;
    case VKL_NAME_LOCK_RESULT_SUMMARY:
      if (level == kLevelLockResult) {
        // With 7 results this gives 1, 1, 1, 2, 2, 2, 2, one summary value beside each single
        // result.
        for (int r = 1; ok && r <= lockResults; ++r) ok = fill.Int(ResultSummary(r));
      } else if (level == kLevelLockResultSummary) {
        ok = fill.Int(1) && fill.Int(2);
      } else if (level == kLevelLockTypeResult) {
        for (int t = 1; ok && t <= lockTypes; ++t)
          for (int r = 1; ok && r <= lockResults; ++r) ok = fill.Int(ResultSummary(r));
      } else if (level == kLevelLockTypeResultSummary) {
        // Gives 1, 2, 1, 2 and so on, matching the doubled type numbers of the lock type list at
        // this level.
        for (int t = 1; ok && t <= lockTypes; ++t) ok = fill.Int(1) && fill.Int(2);
      } else {
        return illegal(FID_CACHE_FILL_DATA_ITEM);
      }
      break;
    default: return illegal(FID_CACHE_FILL_DATA_ITEM);
  }
  // Failures to make or add a value from the cases above meet here and are reported as lack of
  // memory. Refused items have already returned.
  if (!ok) {
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  return 0;
}

// Copies the process table into a new result table of seven fixed columns. The table is built in a
// local pointer and handed over only when complete, so after a failure the caller holds null and
// not a half-filled table.
int32_t Cache::ExportProcessTable(std::unique_ptr<VKLTable>* out) {
  trace(TRACE_MSG, "MSG: Inside Cache::ExportProcessTable()\n");
  if (out == nullptr) {
    Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  // Drops a table left from an earlier call before anything can fail.
  out->reset();
  struct Col {
    int32_t name;
    int32_t stat;
    int kind;
  };
  // The order here is the column order of the result. Connect time appears twice, told apart by
  // its statistic type. The kind must agree with what the catalog column holds, since it also
  // chooses the getter used for the cells.
  static constexpr Col kCols[] = {
      {VKL_NAME_SPID, kSample, OV_ITEM_LONG},         {VKL_NAME_KPID, kSample, OV_ITEM_LONG},
      {VKL_NAME_LOGIN_NAME, kSample, OV_ITEM_STRING}, {VKL_NAME_CONNECT_TIME, kSample, OV_ITEM_LONG},
      {VKL_NAME_CONNECT_TIME, kSession, OV_ITEM_LONG}, {VKL_NAME_CUR_APP_NAME, kSample, OV_ITEM_STRING},
      {VKL_NAME_HOST_NAME, kSample, OV_ITEM_STRING},
  };
  constexpr uint32_t kNumCols = sizeof kCols / sizeof kCols[0];
  // A process table that is not loaded gives a result with its column headings and no rows, not an
  // error.
  const uint32_t rows = processTable_ ? processTable_->GetNumRows() : 0;
  ItemList* values[kNumCols] = {};
  for (uint32_t c = 0; c < kNumCols; ++c) {
    // Looked up once per column, ahead of the row loop. A null entry marks a column the process
    // table does not have.
    DataItem* d = processTable_ ? processTable_->GetPtrDataItem(kCols[c].name, kCols[c].stat) : nullptr;
    values[c] = d != nullptr ? d->GetPtrItemList(0) : nullptr;
  }
  std::unique_ptr<VKLTable> table(new (std::nothrow) VKLTable(rows, kNumCols, GetPtrError()));
  int kinds[kNumCols];
  for (uint32_t c = 0; c < kNumCols; ++c) kinds[c] = kCols[c].kind;
  // A table that cannot be made, or whose cells cannot be, is no table the
  // caller could use.
  if (!table || table->Populate(kinds) != 0) {
    trace(TRACE_ERR, "ERR: failed trying to create ProcTab's subobjects\n");
    Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE);
    return 1;
  }
  for (uint32_t c = 0; c < kNumCols; ++c) {
    // A name without a known heading gets an empty one, so SetColDef is not handed a null pointer.
    const char* def = ResultColumnName(kCols[c].name);
    table->SetColDef(c, def != nullptr ? def : "");
    table->SetDIName(c, kCols[c].name);
    table->SetDIStat(c, kCols[c].stat);
  }
  for (uint32_t r = 0; r < rows; ++r) {
    for (uint32_t c = 0; c < kNumCols; ++c) {
      // A missing column, a column shorter than the row count or a null value leaves the cell as
      // Populate made it.
      const OVItem* v = values[c] != nullptr && r < values[c]->GetCount() ? values[c]->At(r) : nullptr;
      if (v == nullptr) continue;
      if (kCols[c].kind == OV_ITEM_LONG)
        table->SetLongItem(r, c, v->GetOVLongItem());
      else
        table->SetStringItem(r, c, v->GetOVStringItem());
    }
  }
  *out = std::move(table);
  return 0;
}
