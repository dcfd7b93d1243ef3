// What Load sends for its flags and refresh count, in its fixed order, and
// where a failing loader stops it; what the loaders leave in the catalog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/collect/Cache.h"
#include "src/core/DataItemIds.h"
#include "src/view/DataItem.h"
#include "src/view/SummaryIdPool.h"
#include "src/view/ViewTable.h"
#include "tests/collect/CacheScript.h"

namespace {

using namespace collecttest;

// Drives the catalog cache against a scripted fake library that records each text sent to it. The
// table-driven Load tests switch loaders on by flag, optionally run one load at an earlier refresh
// count, then compare the recorded texts and the result code with the case. The fixture tests read
// the loaded tables and lists back, and the shape cases replace one scripted answer with a
// malformed one and expect one loader to refuse it. Scripting has to precede the call that sends
// the text, and the cache must be initialized before it loads. The last two tests work on a cache
// without a library.
struct LoadCase {
  const char* name;
  // The order in which flags are set must not influence the order of sending; the case with all
  // loaders lists them backwards to show this.
  std::vector<CacheLoad> flags;  // switched on after Initialize
  int32_t refreshCount;
  // Run once before the recorded Load (a load at an earlier count).
  bool loadBefore;
  // These are registered after the earlier load, so only the recorded Load meets them. A failing
  // text still counts as sent and therefore also appears in texts.
  std::vector<std::string> failing;  // texts whose send fails
  int rc;
  std::vector<std::string> texts;
};

using F = CacheLoad;

// The fourteen flags give eighteen texts: the data caches take four, all objects one for each of
// the two databases, the packet sizes two, and the server name none. Two places in the order carry
// a dependency: the version comes before the data caches, which are skipped for an old server, and
// the databases come before the object texts, which are built from their names.
const std::vector<std::string> kEverything = {
    kClock, kVersion, kCursor, kNames, kSpinlockOn, kSample, kDatabases, AllObjects("master"), AllObjects("model"),
    kModel, kDevices, kEngines, kMemUsage, kDefaultPacket, kMaxPacket, kMaxSqlText, kProcesses, kApplications};

// A failed loader ends the Load with 1 and the loaders after it send nothing, but a loader may
// finish its own pair first: with the default packet size failing, the maximum is still asked and
// the processes are not. In the repeated loads, object lists already read for each database are
// not sent again even at count 1, while the database list and the model are. At count 3 the data
// caches send only their sample, since cursor, names and switching on belong to the connection.
const LoadCase kCases[] = {
    {"NothingOn", {}, 0, false, {}, 0, {}},
    {"EveryLoaderInItsOrder",
     {F::ZNName, F::AppList, F::ProcessList, F::MaxSqlText, F::PacketSize, F::MemUsage, F::EngineList,
      F::DeviceList, F::AllDbObjects, F::DbObjList, F::DbList, F::CacheList, F::ZNVersion, F::Clock},
     0, false, {}, 0, kEverything},
    {"ObjectsNeedTheDatabaseFlag", {F::DbObjList, F::AllDbObjects}, 0, false, {}, 0, {}},
    {"ModelWithoutAllObjects", {F::DbList, F::DbObjList}, 0, false, {}, 0, {kDatabases, kModel}},
    {"AFailedVersionStopsBeforeTheDataCaches", {F::ZNVersion, F::CacheList, F::DeviceList}, 0, false,
     {kVersion}, 1, {kVersion}},
    {"AFailedDatabaseReadStopsBeforeDevicesAndEngines", {F::DbList, F::DeviceList, F::EngineList}, 0, false,
     {kDatabases}, 1, {kDatabases}},
    {"TheSecondPacketSizeIsAskedAfterAFailedFirst", {F::PacketSize, F::ProcessList}, 0, false,
     {kDefaultPacket}, 1, {kDefaultPacket, kMaxPacket}},
    // Up to the first refresh the catalog is read again; after it only
    // what is still empty.
    {"TheFirstRefreshReadsAgain", {F::DbList, F::DbObjList, F::AllDbObjects, F::MemUsage, F::PacketSize}, 1, true,
     {}, 0, {kDatabases, kModel, kMemUsage, kDefaultPacket, kMaxPacket}},
    {"LaterRefreshesReadOnlyWhatChanges",
     {F::Clock, F::DbList, F::DbObjList, F::AllDbObjects, F::MemUsage, F::PacketSize, F::ProcessList}, 2, true,
     {}, 0, {kClock, kProcesses}},
    {"TheMaximumSqlTextOncePerRequest", {F::MaxSqlText}, 2, true, {}, 0, {}},
    {"ApplicationsOncePerRequest", {F::AppList}, 2, true, {}, 0, {}},
    {"DataCacheNamesOncePerConnection", {F::ZNVersion, F::CacheList}, 3, true, {}, 0, {kVersion, kSample}},
    {"NoDataCachesBefore11_0", {F::ZNVersion, F::CacheList}, 0, false, {}, 0, {kVersion}},
};

class Load : public ::testing::TestWithParam<LoadCase> {};

// One cache serves both loads of a case, so whatever the first one leaves behind, such as filled
// tables or flags that were used up, decides what the second one sends.
TEST_P(Load, SendsWhatItsFlagsAndCountAskFor) {
  const LoadCase& lc = GetParam();
  PwContext pw;
  Reporter reporter;
  FakeZarnex z(reporter.error());
  ScriptCatalog(z);
  // The older version is chosen by the case's name, so renaming that case means changing this
  // string too. It has to be scripted before the first Load, because the version read there
  // decides whether data caches are asked for at all.
  if (std::string(lc.name) == "NoDataCachesBefore11_0") z.On(kVersion, {OneText("", "Zarnex Server/10.0.2/P")});
  Cache cache(&z, reporter.error());
  ASSERT_EQ(cache.Initialize(&z), 0);
  for (CacheLoad f : lc.flags) cache.SetLoadFlag(f, 1);
  if (lc.loadBefore) {
    // The earlier load runs one count below the recorded one: a case at count 2 is first loaded at
    // 1, a case at count 3 at 2. It has to succeed, or the recorded Load would start from a
    // half-filled catalog.
    cache.SetRefreshCount(lc.refreshCount - 1);
    ASSERT_EQ(cache.Load(&z), 0);
  }
  cache.SetRefreshCount(lc.refreshCount);
  for (const std::string& t : lc.failing) z.Fail(t);
  // Forgets the texts of everything before the recorded Load, so the comparison below sees that
  // one call alone. The comparison is of whole vectors: a text too many, a repeated one or a
  // changed order fails the case.
  z.sent.clear();
  EXPECT_EQ(cache.Load(&z), lc.rc);
  EXPECT_EQ(z.sent, lc.texts);
}

INSTANTIATE_TEST_SUITE_P(Catalog, Load, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves the cache initialized but with nothing loaded, so each test picks its own loaders, either
// through flags and Load or by calling one loader directly, which runs without looking at the
// order Load keeps.
class Loaded : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptCatalog(z);
    ASSERT_EQ(cache.Initialize(&z), 0);
  }
  // The values of a catalog column, as longs, doubles or texts.
  std::vector<int32_t> Longs(ViewTable* t, int32_t name, int32_t stat = 1) {
    std::vector<int32_t> out;
    // The column must exist for this name and statistic, since its list is taken without a check.
    // Statistic 1 holds the value of the latest sample, statistic 2 the running total.
    ItemList* l = t->GetPtrDataItem(name, stat)->GetPtrItemList(0);
    for (uint32_t i = 0; i < l->GetCount(); ++i) out.push_back(l->At(i)->GetOVLongItem());
    return out;
  }
  std::vector<double> Doubles(ViewTable* t, int32_t name, int32_t stat = 1) {
    std::vector<double> out;
    ItemList* l = t->GetPtrDataItem(name, stat)->GetPtrItemList(0);
    for (uint32_t i = 0; i < l->GetCount(); ++i) out.push_back(l->At(i)->GetOVDoubleItem());
    return out;
  }
  std::vector<std::string> Texts(ViewTable* t, int32_t name, int32_t stat = 1) {
    std::vector<std::string> out;
    ItemList* l = t->GetPtrDataItem(name, stat)->GetPtrItemList(0);
    for (uint32_t i = 0; i < l->GetCount(); ++i) out.push_back(l->At(i)->GetOVStringItem());
    return out;
  }
  // The order of these members matters: the fake library takes the reporter's error object and the
  // cache takes both, so they are built after what they use and destroyed before it.
  PwContext pw;
  Reporter reporter;
  FakeZarnex z{reporter.error()};
  Cache cache{&z, reporter.error()};
};

TEST_F(Loaded, SpinlockSamplesMatchTheirCachesByIdAndAddUp) {
  // The version has to be read before the data caches. The code it yields is kept by the cache and
  // also handed to the library object, which is why both are asked.
  ASSERT_EQ(cache.LoadVersionData(&z), 0);
  EXPECT_EQ(cache.GetServerVersion(), 8);
  EXPECT_EQ(z.GetVersionCode(), 8);
  EXPECT_EQ(cache.GetVersionText(), "11.5.1");
  ASSERT_EQ(cache.LoadCacheData(&z), 0);
  ViewTable* t = cache.GetPtrCacheTable();
  ASSERT_EQ(cache.GetNumCaches(), 2u);
  EXPECT_EQ(Longs(t, DI_CACHE_ID), (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(Texts(t, VKL_NAME_DATA_CACHE_NAME), (std::vector<std::string>{"default data cache", "big"}));
  EXPECT_EQ(Doubles(t, DI_CACHE_SIZE), (std::vector<double>{8.0, 0.0}));
  // Rows: id 3 (grabs 4, waits 3), no id (read as 0), id 0 (2, 5), unknown
  // id 7.
  EXPECT_EQ(Longs(t, DI_CACHE_SPINLOCK_P), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(Longs(t, DI_CACHE_SPINLOCK_W), (std::vector<int32_t>{5, 3}));
  // Contention is waits divided by grabs: 5 / 2 = 2.5 for id 0 and 3 / 4 = 0.75 for id 3.
  EXPECT_EQ(Doubles(t, VKL_NAME_DATA_CACHE_CONTENTION), (std::vector<double>{2.5, 0.75}));
  // The next sample: id 0 grabs 0 waits 4; id 3 grabs 4 waits 1.
  z.On(kSample, {{{"cache_id", "grabs", "waits"},
                  {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG},
                  {{L(0), L(0), L(4)}, {L(3), L(4), L(1)}}}});
  ASSERT_EQ(cache.LoadCacheData(&z), 0);
  // With no grabs the contention is 0.0 rather than a division by zero, although there were 4
  // waits; id 3 gives 1 / 4 = 0.25.
  EXPECT_EQ(Doubles(t, VKL_NAME_DATA_CACHE_CONTENTION), (std::vector<double>{0.0, 0.25}));
  // Totals add the two samples: grabs 2 + 0 and 4 + 4, and below them waits 5 + 4 and 3 + 1.
  EXPECT_EQ(Longs(t, DI_CACHE_SPINLOCK_P, 2), (std::vector<int32_t>{2, 8}));
  EXPECT_EQ(Longs(t, DI_CACHE_SPINLOCK_W, 2), (std::vector<int32_t>{9, 4}));
  // The total contention is computed from the totals, 9 / 2 = 4.5 and 4 / 8 = 0.5. Adding up the
  // contention of each sample would give 2.5 and 1.0 instead.
  EXPECT_EQ(Doubles(t, VKL_NAME_DATA_CACHE_CONTENTION, 2), (std::vector<double>{4.5, 0.5}));
  EXPECT_EQ(Reports(), std::vector<Reported>{});
}

TEST_F(Loaded, ProcessesGetAStarAtTheFirstRefreshAndConnectTimeAddsUp) {
  cache.SetLoadClockData(1);
  cache.SetLoadProcessData(1);
  // Count 1 is what marks the names: processes present at the first refresh get the star, those
  // first seen at a later count do not. The clock is loaded along with the processes because
  // connect time grows by its interval.
  cache.SetRefreshCount(1);
  ASSERT_EQ(cache.Load(&z), 0);
  ViewTable* t = cache.GetPtrProcessTable();
  EXPECT_EQ(Longs(t, VKL_NAME_SPID), (std::vector<int32_t>{1, 2, 5}));
  EXPECT_EQ(Texts(t, VKL_NAME_LOGIN_NAME), (std::vector<std::string>{"sa*", "bob*", "carol*"}));
  EXPECT_EQ(Longs(t, VKL_NAME_CONNECT_TIME, 2), (std::vector<int32_t>{0, 0, 0}));
  // 60 seconds later process 2 has ended and 7 has begun.
  z.On(kClock, {{{""}, {VALUE_T_DATETIME}, {{D(46020, 300 * 3660)}}}});
  z.On(kProcesses, {{{"pid", "kpid", "loginname", "program_name", "hostname"},
                     {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING, VALUE_T_STRING, VALUE_T_STRING},
                     {{L(1), L(11), S("sa"), S("isql"), S("h1")},
                      {L(5), L(55), S("carol"), S("isql"), S("h1")},
                      {L(7), L(77), S("dave"), S("reports"), S("h3")}}}});
  cache.SetRefreshCount(2);
  ASSERT_EQ(cache.Load(&z), 0);
  // Rows follow the newest answer: process 2 is gone and 7 is added, while 1 and 5 keep their star
  // and their totals from the row they had before.
  EXPECT_EQ(Longs(t, VKL_NAME_SPID), (std::vector<int32_t>{1, 5, 7}));
  EXPECT_EQ(Texts(t, VKL_NAME_LOGIN_NAME), (std::vector<std::string>{"sa*", "carol*", "dave"}));
  // The time part counts three hundredths to the second, so 3660 seconds against the 3600 of the
  // first clock is an interval of 60. The new process 7 is given the full interval too.
  EXPECT_EQ(Longs(t, VKL_NAME_CONNECT_TIME, 1), (std::vector<int32_t>{60, 60, 60}));
  EXPECT_EQ(Longs(t, VKL_NAME_CONNECT_TIME, 2), (std::vector<int32_t>{60, 60, 60}));
  // 30 seconds on, then a clock that steps back 10 adds nothing.
  z.On(kClock, {{{""}, {VALUE_T_DATETIME}, {{D(46020, 300 * 3690)}}}});
  ASSERT_EQ(cache.Load(&z), 0);
  EXPECT_EQ(Longs(t, VKL_NAME_CONNECT_TIME, 2), (std::vector<int32_t>{90, 90, 90}));
  z.On(kClock, {{{""}, {VALUE_T_DATETIME}, {{D(46020, 300 * 3680)}}}});
  ASSERT_EQ(cache.Load(&z), 0);
  // The clock itself reports the step back, 3680 - 3690 = -10. Only the connect time treats a
  // negative interval as 0, which keeps the totals from shrinking below 90.
  EXPECT_EQ(cache.GetClock().GetInterval(), -10);
  EXPECT_EQ(Longs(t, VKL_NAME_CONNECT_TIME, 1), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(Longs(t, VKL_NAME_CONNECT_TIME, 2), (std::vector<int32_t>{90, 90, 90}));
  EXPECT_EQ(Reports(), std::vector<Reported>{});
}

TEST_F(Loaded, DevicesEnginesMemoryConfigurationAndApplications) {
  cache.SetLoadDeviceData(1);
  cache.SetLoadEngineData(1);
  cache.SetLoadMemUsageData(1);
  cache.SetLoadPacketSizeData(1);
  cache.SetLoadMaxSqlTextData(1);
  cache.SetLoadAppData(1);
  cache.SetLoadZNNameData(1);
  ASSERT_EQ(cache.Load(&z), 0);
  ASSERT_EQ(cache.GetNumDevices(), 2u);
  EXPECT_EQ(cache.GetPtrDeviceList()->At(1)->GetId(), 2);  // the absolute value
  EXPECT_STREQ(cache.GetDeviceName(1), "data1");
  EXPECT_EQ(cache.GetDeviceName(2), nullptr);
  ASSERT_EQ(cache.GetNumEngines(), 3u);
  // Engine numbers may have gaps, so the position in the list is not the number: the third engine
  // is number 3.
  EXPECT_EQ(cache.GetPtrEngineList()->At(2)->GetId(), 3);
  EXPECT_EQ(cache.GetPtrEngineList()->At(2)->GetName(), "engine_3");
  const MemUsage& m = cache.GetMemUsage();
  EXPECT_EQ(m.GetCodeSize(), 4476928);
  EXPECT_EQ(m.GetPageCacheSize(), 21299200);  // from " Cache Memory:"
  EXPECT_EQ(m.GetServerStructSize(), 1597440);
  EXPECT_EQ(cache.GetDefaultPacketSize(), 2048);
  EXPECT_EQ(cache.GetMaxPacketSize(), 16384);
  EXPECT_EQ(cache.GetMaxSqlText(), 1024);
  // These two loaders clear their own flag once they have succeeded. Whoever wants the values
  // again must set the flag again, which is how they are read once per request.
  EXPECT_EQ(cache.GetLoadFlag(CacheLoad::MaxSqlText), 0);
  EXPECT_EQ(cache.GetLoadFlag(CacheLoad::AppList), 0);
  EXPECT_EQ(cache.GetServerName(), "ZARNEX_FAKE");
  ViewTable* apps = cache.GetPtrAppTable();
  EXPECT_EQ(Texts(apps, VKL_NAME_APP_EXECUTION_CLASS), (std::vector<std::string>{"EC1", "EC2*"}));
  // Read again, the applications replace those of the read before.
  ASSERT_EQ(cache.LoadAppData(&z), 0);
  EXPECT_EQ(apps->GetNumRows(), 2u);
  EXPECT_EQ(Reports(), std::vector<Reported>{});
  // A configuration value given as a number is taken too.
  z.On(kMaxSqlText, {{{"a", "b", "c", "d", "e"},
                      {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG},
                      {{S("x"), L(0), L(0), L(0), L(4096)}}}});
  ASSERT_EQ(cache.LoadMaxSqlTextData(&z), 0);
  EXPECT_EQ(cache.GetMaxSqlText(), 4096);
}

TEST_F(Loaded, AllObjectsAndTheirTypes) {
  cache.SetLoadDbData(1);
  cache.SetLoadDbObjData(1);
  cache.SetLoadAllDbObjects(1);
  ASSERT_EQ(cache.Load(&z), 0);
  EXPECT_TRUE(cache.AllObjectsLoaded());
  ViewTable* t = cache.GetPtrDbObjTable();
  EXPECT_EQ(Longs(t, VKL_NAME_DB_ID), (std::vector<int32_t>{1, 1, 1, 2, 2, 2}));
  std::vector<int32_t> types;
  ItemList* l = t->GetPtrDataItem(VKL_NAME_OBJ_TYPE, 1)->GetPtrItemList(0);
  // The object type is stored as an int item, so the helper for longs cannot read this column.
  for (uint32_t i = 0; i < l->GetCount(); ++i) types.push_back(l->At(i)->GetOVIntItem());
  EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 2, 1, 2, 2}));
  EXPECT_EQ(Texts(t, VKL_NAME_DB_NAME)[3], "model");
  // The model table is filled by its own text and is separate from the object table, which holds
  // three rows for the model database.
  EXPECT_EQ(cache.GetPtrModelTable()->GetNumRows(), 2u);
  std::string name;
  // The result tells whether the id is known: 0 with the name filled in, 1 for an id that is not
  // in the database list.
  EXPECT_EQ(cache.GetDbName(2, &name), 0);
  EXPECT_EQ(name, "model");
  EXPECT_EQ(cache.GetDbName(3, &name), 1);
  EXPECT_EQ(Reports(), std::vector<Reported>{});
}

// Database names become part of the text that is sent, so a name is checked before it is used. The
// odd one stays in the database list, and the objects of its neighbours are still read.
TEST_F(Loaded, ADatabaseWhoseNameIsNoIdentifierIsSkippedAndReported) {
  z.On(kDatabases, {{{"vkl_database_name", "dbid"},
                     {VALUE_T_STRING, VALUE_T_LONG},
                     {{S("master"), L(1)}, {S("x;drop table t"), L(2)}, {S("model"), L(3)}}}});
  ASSERT_EQ(cache.LoadDbData(&z), 0);
  z.sent.clear();
  // Skipping a database is not a failure: the result stays 0 and one report tells of it.
  EXPECT_EQ(cache.LoadDbObjData(&z), 0);
  EXPECT_EQ(z.sent, (std::vector<std::string>{AllObjects("master"), AllObjects("model")}));
  EXPECT_EQ(Reports(), (std::vector<Reported>{{37, 2, 58}}));
  // Nor is it pasted into a batch for a view.
  z.sent.clear();
  // The first number of the pair is the database id, here the skipped database 2. The call
  // succeeds without sending, since nothing is left to ask for.
  EXPECT_EQ(cache.UpdateDbObjTable(std::vector<std::pair<int32_t, int32_t>>{{2, 5}}, 0), 0);
  EXPECT_TRUE(z.sent.empty());
}

TEST_F(Loaded, AFailingDatabaseIsReadAgainAndTheOthersAreKept) {
  z.Fail(AllObjects("model"));
  ASSERT_EQ(cache.LoadDbData(&z), 0);
  // The failing database turns the result into 1, but the three rows read from master stay, and
  // the list counts as incomplete.
  EXPECT_EQ(cache.LoadDbObjData(&z), 1);
  EXPECT_FALSE(cache.AllObjectsLoaded());
  EXPECT_EQ(cache.GetPtrDbObjTable()->GetNumRows(), 3u);
  // Scripting the catalog anew lets the failed text succeed. Only that text is sent, because which
  // databases are done is remembered one by one; sending master again would double its rows.
  ScriptCatalog(z);
  cache.SetRefreshCount(2);
  z.sent.clear();
  EXPECT_EQ(cache.LoadDbObjData(&z), 0);
  EXPECT_EQ(z.sent, (std::vector<std::string>{AllObjects("model")}));
  EXPECT_TRUE(cache.AllObjectsLoaded());
  EXPECT_EQ(cache.GetPtrDbObjTable()->GetNumRows(), 6u);
}

// One malformed answer: the text it belongs to, the tables it returns, the loader to run and the
// single report expected from it.
struct ShapeCase {
  const char* name;
  std::string text;
  std::vector<Table> answer;
  std::function<int(Cache&, FakeZarnex&)> run;
  Reported report;
};

// The reports separate three situations. An answer without any table gives {6, 4}, one whose
// columns, types or row count do not fit gives {37, 2}, and a well-formed datetime that names no
// valid time gives {37, 4}: 300 * 86400 is a whole day, one past the last moment a day can hold.
const ShapeCase kShapes[] = {
    {"ClockWithoutATable", kClock, {}, [](Cache& c, FakeZarnex& z) { return c.LoadClockData(&z); }, {6, 4, 62}},
    {"ClockNotADateTime", kClock, {OneText("", "today")},
     [](Cache& c, FakeZarnex& z) { return c.LoadClockData(&z); }, {37, 2, 62}},
    {"ClockOfNoValidDate", kClock, {{{""}, {VALUE_T_DATETIME}, {{D(0, 300 * 86400)}}}},
     [](Cache& c, FakeZarnex& z) { return c.LoadClockData(&z); }, {37, 4, 62}},
    {"VersionWithoutARow", kVersion, {{{"v"}, {VALUE_T_STRING}, {}}},
     [](Cache& c, FakeZarnex& z) { return c.LoadVersionData(&z); }, {37, 2, 70}},
    {"DevicesWithoutATable", kDevices, {}, [](Cache& c, FakeZarnex& z) { return c.LoadDeviceData(&z); },
     {6, 4, 64}},
    {"EngineNumberAsText", kEngines, {OneText("engine", "0")},
     [](Cache& c, FakeZarnex& z) { return c.LoadEngineData(&z); }, {37, 2, 65}},
    {"ProcessesWithTextSpids", kProcesses,
     {{{"pid", "kpid", "loginname", "program_name", "hostname"},
       {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_STRING, VALUE_T_STRING, VALUE_T_STRING},
       {{S("1"), L(1), S("sa"), S("isql"), S("h")}}}},
     [](Cache& c, FakeZarnex& z) { return c.LoadProcessData(&z); }, {37, 2, 67}},
    {"ApplicationsWithTooFewColumns", kApplications, {OneText("program_name", "isql")},
     [](Cache& c, FakeZarnex& z) { return c.LoadAppData(&z); }, {37, 2, 68}},
    {"ConfigurationWithFourColumns", kMaxSqlText,
     {{{"a", "b", "c", "d"}, {VALUE_T_STRING, VALUE_T_LONG, VALUE_T_LONG, VALUE_T_LONG}, {{S("x"), L(0), L(0), L(0)}}}},
     [](Cache& c, FakeZarnex& z) { return c.LoadMaxSqlTextData(&z); }, {37, 2, 58}},
    {"DatabasesWithoutIds", kDatabases, {OneText("vkl_database_name", "master")},
     [](Cache& c, FakeZarnex& z) { return c.LoadDbData(&z); }, {37, 2, 58}},
    {"ModelWithoutRows", kModel, {{{"dbid", "objid", "vkl_obj_name"}, {VALUE_T_LONG, VALUE_T_LONG, VALUE_T_STRING}, {}}},
     [](Cache& c, FakeZarnex&) { return c.LoadModelData(); }, {37, 2, 58}},
    {"DataCacheNamesWithTextIds", kNames,
     {{{"cache_name", "cache_id", "cache_size"},
       {VALUE_T_STRING, VALUE_T_STRING, VALUE_T_LONG},
       {{S("c"), S("0"), L(1)}}}},
     [](Cache& c, FakeZarnex& z) {
       // The data caches need the version first; without it the loader would not get as far as the
       // names that this case spoils.
       c.LoadVersionData(&z);
       return c.LoadCacheData(&z);
     },
     {37, 2, 58}},
};

class Shape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(Shape, IsCheckedBeforeCellsAreRead) {
  const ShapeCase& sc = GetParam();
  PwContext pw;
  Reporter reporter;
  FakeZarnex z(reporter.error());
  ScriptCatalog(z);
  // Replaces one answer of the complete script, so it must come after ScriptCatalog. All other
  // texts keep a good answer, and the one report can only stem from this shape.
  z.On(sc.text, sc.answer);
  Cache cache(&z, reporter.error());
  ASSERT_EQ(cache.Initialize(&z), 0);
  EXPECT_EQ(sc.run(cache, z), 1);
  EXPECT_EQ(Reports(), std::vector<Reported>{sc.report});
  // Every answer was freed.
  EXPECT_EQ(z.cleanups, static_cast<int>(z.sent.size()));
}

INSTANTIATE_TEST_SUITE_P(Catalog, Shape, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loaded, CleanOutKeepsTheColumnsAndInitializeStartsAgain) {
  cache.SetLoadVersionData(1);
  cache.SetLoadCacheData(1);
  cache.SetLoadDeviceData(1);
  cache.SetLoadProcessData(1);
  cache.SetLoadPacketSizeData(1);
  ASSERT_EQ(cache.Load(&z), 0);
  // Drops the rows but not the columns, so a pointer to a column can still be asked for
  // afterwards.
  ASSERT_EQ(cache.CleanOutData(), 0);
  EXPECT_EQ(cache.GetNumCaches(), 0u);
  EXPECT_EQ(cache.GetNumDevices(), 0u);
  EXPECT_EQ(cache.GetPtrProcessTable()->GetNumRows(), 0u);
  EXPECT_NE(cache.GetPtrProcessTable()->GetPtrDataItem(VKL_NAME_LOGIN_NAME, 1), nullptr);
  // A new connection: its cursor and temporary table are made again.
  ASSERT_EQ(cache.Initialize(&z), 0);
  // Initialize keeps the packet size flag and drops the process flag. That is why the packet sizes
  // are sent below without being switched on again, while the processes are not.
  EXPECT_EQ(cache.GetLoadFlag(CacheLoad::PacketSize), 1);
  EXPECT_EQ(cache.GetLoadFlag(CacheLoad::ProcessList), 0);
  cache.SetLoadVersionData(1);
  cache.SetLoadCacheData(1);
  z.sent.clear();
  ASSERT_EQ(cache.Load(&z), 0);
  EXPECT_EQ(z.sent, (std::vector<std::string>{kVersion, kCursor, kNames, kSpinlockOn, kSample, kDefaultPacket,
                                              kMaxPacket}));
  EXPECT_EQ(cache.GetNumCaches(), 2u);
}

TEST(CacheProperty, OnlyTheSampleDataProperty) {
  Reporter reporter;
  Cache cache(nullptr, reporter.error());
  const int on = 1, other = 5;
  EXPECT_EQ(cache.SetProperty(2, &on), 0);
  EXPECT_EQ(cache.GetProperty(2), 1);
  // A value other than 1 is accepted and stored as off, so 5 reads back as 0.
  EXPECT_EQ(cache.SetProperty(2, &other), 0);
  EXPECT_EQ(cache.GetProperty(2), 0);
  EXPECT_EQ(cache.SetProperty(3, &on), 1);
  // Reading an unknown property returns 0, the same as a property that is off; only the report
  // tells them apart. It accounts for the second of the three reports below.
  EXPECT_EQ(cache.GetProperty(3), 0);
  EXPECT_EQ(cache.SetProperty(2, nullptr), 1);
  EXPECT_EQ(Reports(), (std::vector<Reported>{{37, 2, 58}, {37, 2, 58}, {37, 2, 58}}));
}

TEST(CacheSummaryIds, CountFromZeroAndStopAtTheEnd) {
  Reporter reporter;
  Cache cache(nullptr, reporter.error());
  EXPECT_EQ(cache.GetNewSumId(), 0);
  EXPECT_EQ(cache.GetNewSumId(), 1);
  EXPECT_EQ(cache.GetNewSumId(), 2);
  for (int i = 0; i < 5; ++i) cache.GetNewSumId();
  // Initialize starts the ids at 0 again after eight were asked for, and it accepts a null library
  // here.
  cache.Initialize(nullptr);
  EXPECT_EQ(cache.GetNewSumId(), 0);
}

TEST(CacheSummaryIds, AnIdGivenBackIsTakenAgainForTheSameSummaryOnTheSameConnectionOnly) {
  Reporter reporter;
  Cache cache(nullptr, reporter.error());
  const std::shared_ptr<SummaryIdPool> pool = cache.GetSummaryIdPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->Take("locks"), 0);
  EXPECT_EQ(pool->Take("page io"), 1);
  EXPECT_EQ(pool->Take("locks"), 2);  // both views alive
  pool->Give("locks", 0);
  pool->Give("locks", 2);
  EXPECT_EQ(pool->Take("page io"), 3);  // another summary
  const int32_t again = pool->Take("locks");
  EXPECT_TRUE(again == 0 || again == 2) << again;
  EXPECT_EQ(pool->Take("locks"), 2 - again);
  EXPECT_EQ(cache.GetNewSumId(), 4);
  pool->Give("cpu", 4);
  // A new connection starts from nothing; a view of the old one that goes
  // later gives its ids back to the old one's.
  cache.Initialize(nullptr);
  const std::shared_ptr<SummaryIdPool> next = cache.GetSummaryIdPool();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, pool);
  pool->Give("page io", 3);
  EXPECT_EQ(next->Take("cpu"), 0);
  EXPECT_EQ(next->Take("page io"), 1);
}

}  // namespace
