#include "src/collect/Cache.h"

#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "vkl.h"

// The catalog tables are view tables; until those exist here the cache
// makes none, and every operation that needs one fails rather than pretend.

void ViewTableDelete::operator()(ViewTable*) const {}

Cache::Cache(ServerControl* control, Error* error)
    : Base(error), memUsage_(error), serverControl_(control) {
  deviceList_.SetPtrError(error);
  engineList_.SetPtrError(error);
}

Cache::~Cache() = default;

int Cache::Initialize(ServerControl* control) {
  for (const CacheLoadFlagInfo& f : kCacheLoadFlags)
    if (f.flag != CacheLoad::PacketSize && f.flag != CacheLoad::MaxSqlText) SetLoadFlag(f.flag, 0);
  serverControl_ = control;
  refreshCount = 0;
  nextSumId_ = 0;
  versionCode_ = 0;
  clock_.Reset();
  cacheNamesRead_ = false;
  allObjectsLoaded_ = false;
  return DeclareTables();
}

int Cache::DeclareTables() {
  Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE);
  return 1;
}

int Cache::CleanOutData() {
  deviceList_.ClearAndDestroy();
  engineList_.ClearAndDestroy();
  return 0;
}

uint32_t Cache::GetNumCaches() const { return 0; }
int32_t Cache::GetNumDbBatches() const { return 0; }

namespace {
int NoTables(const Cache* cache) {
  (void)cache;
  trace(TRACE_ERR, "ERR: the catalog has no tables\n");
  return 1;
}
}  // namespace

int Cache::LoadCacheData(ServerControl*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::LoadDbData(ServerControl*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::LoadDbObjData(ServerControl*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::LoadModelData() { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::LoadProcessData(ServerControl*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::LoadAppData(ServerControl*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::LoadDbDataForList(ZNDatabaseList*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::UpdateDbObjTable(ZNObjectList*, int) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::GetDbName(int32_t, std::string*) { return 1; }
int Cache::ProcessQueryResults(ViewTable*, int, int) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this); }
int Cache::FillDataItemWithValues(DataItem*) { return Report(VKL_ERR_INTERNAL, ERR_SRC_LIBRARY, FID_CACHE_FILL_DATA_ITEM), NoTables(this); }
int Cache::ExportProcessTable(std::unique_ptr<VKLTable>* out) {
  out->reset();
  return Report(VKL_ERR_NO_MEMORY, ERR_SRC_LIBRARY, FID_CACHE), NoTables(this);
}
