// Cache: one client's catalog of the monitored Zarnex Server (named data
// caches with their spinlock counts, databases, database objects, the model
// database's objects, processes, applications, devices, engines, the
// server's clock, version, memory usage and three configuration values),
// filled by SQL batches sent through the client's live server control.
// Which parts a Load reads is decided by the load flags, which the connect
// sequence and each new view switch on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/collect/CacheMember.h"
#include "src/collect/Clock.h"
#include "src/collect/FakeData.h"
#include "src/collect/MemUsage.h"
#include "src/collect/ZNDatabase.h"
#include "src/collect/ZNObject.h"
#include "src/core/Base.h"
#include "src/core/MemberLists.h"

class DataItem;
class ServerControl;
class SummaryIdPool;
class VKLTable;
class ViewTable;

// Function ids of the catalog's reports.
inline constexpr int FID_CACHE = 58;
inline constexpr int FID_CACHE_FILL_DATA_ITEM = 59;
inline constexpr int FID_CACHE_CLOCK = 62;
inline constexpr int FID_CACHE_DEVICES = 64;
inline constexpr int FID_CACHE_ENGINES = 65;
inline constexpr int FID_CACHE_PROCESSES = 67;
inline constexpr int FID_CACHE_APPLICATIONS = 68;
inline constexpr int FID_CACHE_VERSION = 70;

// The load flags, one per loader. A flag keeps its value until it is set
// again, so a loader that was switched on runs at every later Load.
enum class CacheLoad : int {
  Clock,
  ZNVersion,
  CacheList,
  DbList,
  DbObjList,
  AllDbObjects,
  DeviceList,
  EngineList,
  MemUsage,
  PacketSize,
  MaxSqlText,
  ProcessList,
  AppList,
  ZNName,
};
inline constexpr int kCacheLoadCount = 14;

// The flags' own names, their setters and the loaders they enable do not
// line up by name; this is the one place that pairs them.
struct CacheLoadFlagInfo {
  CacheLoad flag;
  const char* flagName;
  const char* setter;
  const char* loader;
};
inline constexpr CacheLoadFlagInfo kCacheLoadFlags[kCacheLoadCount] = {
    {CacheLoad::Clock, "LoadClock", "SetLoadClockData", "LoadClockData"},
    {CacheLoad::ZNVersion, "LoadZNVersion", "SetLoadVersionData", "LoadVersionData"},
    {CacheLoad::CacheList, "loadCacheList", "SetLoadCacheData", "LoadCacheData"},
    {CacheLoad::DbList, "loadDbList", "SetLoadDbData", "LoadDbData"},
    // with loadDbList
    {CacheLoad::DbObjList, "loadDbObjList", "SetLoadDbObjData", "LoadModelData"},
    // with loadDbList and loadDbObjList
    {CacheLoad::AllDbObjects, "loadAllDbObjects", "SetLoadAllDbObjects", "LoadDbObjData"},
    {CacheLoad::DeviceList, "loadDeviceList", "SetLoadDeviceData", "LoadDeviceData"},
    {CacheLoad::EngineList, "LoadEngineList", "SetLoadEngineData", "LoadEngineData"},
    {CacheLoad::MemUsage, "LoadMemUsage", "SetLoadMemUsageData", "LoadMemUsageData"},
    {CacheLoad::PacketSize, "LoadPacketSize", "SetLoadPacketSizeData", "LoadPacketSizeData"},
    {CacheLoad::MaxSqlText, "LoadMaxSqlText", "SetLoadMaxSqlTextData", "LoadMaxSqlTextData"},
    {CacheLoad::ProcessList, "ProcessList", "SetLoadProcessData", "LoadProcessData"},
    {CacheLoad::AppList, "AppList", "SetLoadAppData", "LoadAppData"},
    {CacheLoad::ZNName, "LoadZNName", "SetLoadZNNameData", "LoadZNNameData"},
};

// Ends a catalog table; lets this header do without the table's.
struct ViewTableDelete {
  void operator()(ViewTable* table) const;
};
using ViewTablePtr = std::unique_ptr<ViewTable, ViewTableDelete>;

// The sample-data property of the cache.
inline constexpr int CACHE_PROPERTY_FAKE_DATA = 2;

class Cache : public Base {
 public:
  // No server control yet (Initialize gives it); may be null.
  Cache(ServerControl* control, Error* error);
  ~Cache();
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // Switches every flag off but LoadPacketSize and LoadMaxSqlText, stores
  // the control, starts the refresh count, the summary ids, the version
  // code and the clock again and declares the tables' columns. 0, or 1
  // (reported) when a table cannot be declared.
  int Initialize(ServerControl* control);
  // Runs the enabled loaders in their fixed order; 0, or 1 at the first
  // loader that fails (the later ones do not run).
  int Load(ServerControl* control);
  // Empties the catalog's rows (the model-database table keeps its rows)
  // and lists; the tables keep their columns. 0.
  int CleanOutData();

  // Property 2 (sample data): on when *value is 1. 0; 1 (reported) for any
  // other property or a missing value.
  int SetProperty(int property, const int* value);
  // Property 2's flag; 0 (reported) for any other property.
  int GetProperty(int property);

  // The next summary id (0, 1, 2 ... after Initialize); 0 once exhausted.
  int32_t GetNewSumId();
  // The summary ids of this connection, which the views give back when they
  // go (Initialize starts a new set); null without memory.
  std::shared_ptr<SummaryIdPool> GetSummaryIdPool();
  int32_t GetServerVersion() const { return versionCode_; }
  const std::string& GetServerName() const { return serverName_; }
  const std::string& GetVersionText() const { return versionText_; }

  // The load flags.
  int GetLoadFlag(CacheLoad flag) const { return loadFlags_[static_cast<int>(flag)]; }
  void SetLoadFlag(CacheLoad flag, int on) { loadFlags_[static_cast<int>(flag)] = on != 0 ? 1 : 0; }
  void SetLoadClockData(int on) { SetLoadFlag(CacheLoad::Clock, on); }
  void SetLoadVersionData(int on) { SetLoadFlag(CacheLoad::ZNVersion, on); }
  void SetLoadCacheData(int on) { SetLoadFlag(CacheLoad::CacheList, on); }
  void SetLoadDbData(int on) { SetLoadFlag(CacheLoad::DbList, on); }
  void SetLoadDbObjData(int on) { SetLoadFlag(CacheLoad::DbObjList, on); }
  void SetLoadAllDbObjects(int on) { SetLoadFlag(CacheLoad::AllDbObjects, on); }
  void SetLoadDeviceData(int on) { SetLoadFlag(CacheLoad::DeviceList, on); }
  void SetLoadEngineData(int on) { SetLoadFlag(CacheLoad::EngineList, on); }
  void SetLoadMemUsageData(int on) { SetLoadFlag(CacheLoad::MemUsage, on); }
  void SetLoadPacketSizeData(int on) { SetLoadFlag(CacheLoad::PacketSize, on); }
  void SetLoadMaxSqlTextData(int on) { SetLoadFlag(CacheLoad::MaxSqlText, on); }
  void SetLoadProcessData(int on) { SetLoadFlag(CacheLoad::ProcessList, on); }
  void SetLoadAppData(int on) { SetLoadFlag(CacheLoad::AppList, on); }
  void SetLoadZNNameData(int on) { SetLoadFlag(CacheLoad::ZNName, on); }

  // The loaders; each 0, or 1 on failure (reported, except a failed send,
  // which the server control reports).
  int LoadClockData(ServerControl* control);
  int LoadVersionData(ServerControl* control);
  int LoadCacheData(ServerControl* control);
  int LoadDbData(ServerControl* control);
  int LoadDbObjData(ServerControl* control);
  int LoadModelData();
  int LoadDeviceData(ServerControl* control);
  int LoadEngineData(ServerControl* control);
  int LoadMemUsageData(ServerControl* control);
  int LoadPacketSizeData(ServerControl* control);
  int LoadMaxSqlTextData(ServerControl* control);
  int LoadProcessData(ServerControl* control);
  int LoadAppData(ServerControl* control);
  int LoadZNNameData(ServerControl* control);

  // What the view engine asks the catalog to fetch for its rows: the
  // databases of the list, and the objects of a list sorted by database id
  // then object id (withText: with the procedure text, and the execution
  // class where the server has one). 0 / 1.
  int LoadDbDataForList(ZNDatabaseList* list);
  int UpdateDbObjTable(ZNObjectList* list, int withText);
  // The same for plain lists (ids in list order; objects sorted).
  int32_t LoadDbDataForList(const std::vector<int32_t>& dbIds);
  int32_t UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>& objects, int32_t withText);
  // The name of a database of the database table; 0, or 1 when it has no
  // row with that id.
  int GetDbName(int32_t dbId, std::string* name);
  // Reads result table 0 of the finished command into a table: kind 0
  // databases, 1 objects, 2 model objects; mode 1 replaces the rows, 0
  // merges them. 0 / 1.
  int ProcessQueryResults(ViewTable* table, int kind, int mode);
  // Sets the text as the Zarnex Server's command and sends it; 1 when
  // sending fails.
  int SendBatch(const std::string& text);
  int32_t GetNumDbBatches() const;
  int32_t GetDbBatchSize() const { return 1; }

  // The version code of a "select @@version" text (2, 4, 6, 8 or 10; 10
  // for anything unknown), with its second "/"-separated token.
  static int32_t VersionCodeOf(const std::string& text, std::string* versionToken);

  // Fills the data item's values from the catalog; 0 / 1 (reported).
  int32_t FillDataItemWithValues(DataItem* item);
  // A copy of the process table as a result table the caller owns; 0, or 1
  // (reported) with out empty.
  int32_t ExportProcessTable(std::unique_ptr<VKLTable>* out);

  // What the view engine and the counters read directly.
  ViewTable* GetPtrCacheTable() const { return cacheTable_.get(); }
  ViewTable* GetPtrDbTable() const { return dbTable.get(); }
  ViewTable* GetPtrDbObjTable() const { return dbObjTable.get(); }
  ViewTable* GetPtrModelTable() const { return m_modelTable.get(); }
  ViewTable* GetPtrProcessTable() const { return processTable_.get(); }
  ViewTable* GetPtrAppTable() const { return appTable_.get(); }
  // Rows of the data-cache table.
  uint32_t GetNumCaches() const;
  CacheMemberList* GetPtrDeviceList() { return &deviceList_; }
  CacheMemberList* GetPtrEngineList() { return &engineList_; }
  uint32_t GetNumDevices() const { return deviceList_.GetCount(); }
  uint32_t GetNumEngines() const { return engineList_.GetCount(); }
  // The name of device index, or null past the list.
  const char* GetDeviceName(uint32_t index) const;
  const Clock& GetClock() const { return clock_; }
  const MemUsage& GetMemUsage() const { return memUsage_; }
  int32_t GetDefaultPacketSize() const { return defaultPacketSize; }
  int32_t GetMaxPacketSize() const { return maxPacketSize; }
  int32_t GetMaxSqlText() const { return maxSqlText; }
  ServerControl* GetPtrServerControl() const { return serverControl_; }
  int32_t GetRefreshCount() const { return refreshCount; }
  void SetRefreshCount(int32_t count) { refreshCount = count; }
  // One more refresh (before the refresh's Load).
  void IncrementRefreshCount() { ++refreshCount; }
  // Whether every database's objects were read by the all-objects loader.
  bool AllObjectsLoaded() const { return allObjectsLoaded_; }
  // The built-in sample data served while property 2 is on.
  FakeData* GetPtrFakeData() { return &sampleData_; }

 private:
  // The loaders' send-and-read: sets and sends the text, and gives result
  // table 0 of the finished command; 1 (6 reported with the function id
  // when no table came back) on failure. The caller frees the results.
  int SendAndRead(ServerControl* control, const std::string& text, int functionId, VKLTable** table);
  void FreeResults(ServerControl* control);
  // Sends a batch whose results are not read, and frees them. 0 / 1.
  int SendBatch(ServerControl* control, const char* text);
  // The all-objects batch of one database. 0 / 1.
  int LoadObjectsOf(ServerControl* control, int32_t dbId, const std::string& dbName);
  int Report(int code, int source, int functionId) const;
  // One configuration value: cell (0, 4) of "sp_configure ..." as text or
  // number. 0 / 1.
  int LoadConfigValue(ServerControl* control, const char* text, int32_t* value);
  int DeclareTables();

  FakeData sampleData_{GetPtrError()};
  Clock clock_;
  CacheMemberList deviceList_;
  CacheMemberList engineList_;
  ViewTablePtr cacheTable_;
  ViewTablePtr dbTable;
  ViewTablePtr dbObjTable;
  ViewTablePtr m_modelTable;
  ViewTablePtr processTable_;
  ViewTablePtr appTable_;
  MemUsage memUsage_;
  int32_t defaultPacketSize = 0;
  int32_t maxPacketSize = 0;
  int32_t maxSqlText = 0;
  int loadFlags_[kCacheLoadCount] = {};
  ServerControl* serverControl_;  // not owned
  int fakeData_ = 0;
  int32_t refreshCount = 0;
  std::string serverName_;
  std::string versionText_;
  int32_t versionCode_ = 0;
  // Shared with the live views that took ids from it, so that a view that
  // outlives its connection gives them back to that connection's set.
  std::shared_ptr<SummaryIdPool> summaryIds_;
  // The data-cache names, their cursor and temporary tables are made once
  // per connection.
  bool cacheNamesRead_ = false;
  bool allObjectsLoaded_ = false;
  // The databases whose objects the all-objects loader has read.
  std::vector<int32_t> objectsLoadedDbs_;
};
