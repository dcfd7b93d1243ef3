// DataItemLiteList: loading the application's pairs, the implied key items
// and the searches.
#include "src/core/DataItemLiteList.h"

#include <new>

#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {
// These two repeat LEVEL_OBJECT and LEVEL_PROCESS of Catalog.h and must keep the same values.
constexpr int kLevelObject = 2;   // OBJECT
constexpr int kLevelProcess = 3;  // PROCESS
constexpr int kNoMemory = 2;
}  // namespace

int DataItemLiteList::Load(const VKL_DATAITEM* items, uint32_t count) {
  trace(TRACE_MSG, "MSG: Inside DataItemLiteList::Load()\n");
  if (items == nullptr) {
    trace(TRACE_ERR, "ERR: bad parameter, diList is NULL in DataItemLiteList::Load()\n");
    return 1;
  }
  if (count == 0) {
    trace(TRACE_ERR, "ERR: bad parameter, count is 0 in DataItemLiteList::Load()\n");
    return 1;
  }
  // Refusing a filled list also protects its members: the clean-up after a failed insert below
  // empties the whole list, not just the pairs of this call.
  if (!IsEmpty()) {
    trace(TRACE_ERR, "ERR: DataItemLiteList already populated in DataItemLiteList::Load()\n");
    return 1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The nothrow form gives null when memory runs out, which the next test catches before Insert
    // is reached. Each item shares the list's Error, and repeated pairs are loaded as they come.
    std::unique_ptr<DataItemLite> item(
        new (std::nothrow) DataItemLite(items[i].name, items[i].stat, 0, 0, GetPtrError()));
    if (!item || Insert(std::move(item)) != 0) {
      trace(TRACE_ERR, "ERR: failed new in DataItemLiteList::Load()\n");
      ClearAndDestroy();
      return 1;
    }
  }
  return 0;
}

// Takes all positions first, then makes up to two inserts, and reports a failure once at the end.
// A KPID already inserted stays in the list when the DB_NAME step fails.
int DataItemLiteList::Imply() {
  trace(TRACE_MSG, "MSG: Inside DataItemLiteList::Imply()\n");
  int32_t spid = -1, kpid = -1, dbName = -1, owner = -1, objName = -1, objType = -1;
  Search(VKL_NAME_SPID, &spid);
  Search(VKL_NAME_KPID, &kpid);
  Search(VKL_NAME_DB_NAME, &dbName);
  Search(VKL_NAME_OWNER_NAME, &owner);
  Search(VKL_NAME_OBJ_NAME, &objName);
  Search(VKL_NAME_OBJ_TYPE, &objType);

  bool failed = false;
  // With SPID at 0 and DB_ID at 1, KPID goes in at 1 and pushes DB_ID to 2, so DB_NAME then lands
  // at 3.
  if (spid >= 0 && kpid < 0) {
    std::unique_ptr<DataItemLite> item(new (std::nothrow) DataItemLite(
        VKL_NAME_KPID, VKL_STAT_VALUE_SAMPLE, 0, kLevelProcess, GetPtrError()));
    if (!item || InsertAt(static_cast<uint32_t>(spid) + 1, std::move(item)) != 0) {
      trace(TRACE_ERR, "ERR: new DataItemLite(KPID) failed in DataItemLiteList::Imply()\n");
      failed = true;
    }
  }
  // The owner, name and type positions may be out of date after the KPID insert, but only their
  // sign is used, and that still tells whether the item is present.
  if (!failed && dbName < 0 && (owner >= 0 || objName >= 0 || objType >= 0)) {
    // DB_ID's position is read now, after a KPID insert may have moved it.
    int32_t dbId = -1;
    Search(VKL_NAME_DB_ID, &dbId);
    const uint32_t at = dbId >= 0 ? static_cast<uint32_t>(dbId) + 1 : 0;
    std::unique_ptr<DataItemLite> item(new (std::nothrow) DataItemLite(
        VKL_NAME_DB_NAME, VKL_STAT_VALUE_SAMPLE, 0, kLevelObject, GetPtrError()));
    if (!item || InsertAt(at, std::move(item)) != 0) {
      trace(TRACE_ERR, "ERR: new DataItemLite(DbName) failed in DataItemLiteList::Imply()\n");
      failed = true;
    }
  }
  if (failed) {
    ReportError(kNoMemory, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
    return 1;
  }
  return 0;
}

// MoveTo(0) runs after a hit and a miss alike, so the list's position does not depend on the
// result. The item returned still belongs to the list.
DataItemLite* DataItemLiteList::Search(int name) {
  if (IsEmpty()) return nullptr;
  DataItemLite* m = FindFirst([name](const DataItemLite& d) { return d.GetName() == name; });
  MoveTo(0);
  if (m == nullptr) trace(TRACE_ERR, "ERR: DataItemLiteList::Search() Failed\n     name not found\n");
  return m;
}

namespace {
// Turns a position into the 0 or 1 answer shared by the index searches. A null index is allowed
// when only presence matters.
int Found(int32_t i, int32_t* index) {
  if (index != nullptr) *index = i;
  trace(TRACE_MSG, i >= 0 ? "MSG: Found DI\n" : "MSG: DI not in List\n");
  return i >= 0 ? 0 : 1;
}
}  // namespace

int DataItemLiteList::Search(int name, int32_t* index) const {
  return Found(IndexOf([name](const DataItemLite& d) { return d.GetName() == name; }), index);
}

// Both parts must match: a member with the same name but another statistic is passed over.
int DataItemLiteList::Search(int name, int stat, int32_t* index) const {
  return Found(IndexOf([name, stat](const DataItemLite& d) {
                 return d.GetName() == name && d.GetStat() == stat;
               }),
               index);
}

int DataItemLiteList::SearchStat(int stat, int32_t* index) const {
  return Found(IndexOf([stat](const DataItemLite& d) { return d.GetStat() == stat; }), index);
}
