// The exact texts each loader sends to the Zarnex Server.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/collect/Cache.h"
#include "tests/collect/CacheScript.h"

namespace {

using namespace collecttest;

// Checks the command texts that the loaders of Cache send, by running them against a FakeZarnex
// that records each text in order. A table case goes through one path: script the answers,
// initialise the cache, run the optional preparation, clear the record, run the loader, then
// compare the whole list. The fake looks answers up by exact text, so a text that differs by one
// space also goes unanswered. A separate test at the end checks how a long object list is divided
// into batches.
struct BatchCase {
  const char* name;
  // Runs before the texts are recorded (e.g. reads the version).
  std::function<void(Cache&, FakeZarnex&)> before;
  std::function<int(Cache&, FakeZarnex&)> run;
  std::vector<std::string> texts;
};

// Serves both as the start of the expected text and as the start of the key for the scripted
// answer, so the two stay equal. The double spaces take part in the exact comparison and must be
// kept.
const std::string kDbListHead =
    "select vkl_database_name=name, dbid  from master..sysdatabases  where status & 32 not in (32)    and "
    "status & 64 not in (64)    and status & 256 not in (256)  and dbid in ( ";

// Object batches need both loads first: the version decides which form of the text is sent, and
// the database list turns an id into a name, such as 1 into master in "master.dbo.sysobjects".
void ReadVersionAndDatabases(Cache& c, FakeZarnex& z) {
  c.LoadVersionData(&z);
  c.LoadDbData(&z);
}

// Keeps the order of the ids, because the expected texts list them in that order: Objects(1, {10,
// 11}) gives (1,10) and (1,11), sent as "( 10 , 11    )".
std::vector<std::pair<int32_t, int32_t>> Objects(int32_t db, std::vector<int32_t> ids) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t id : ids) out.emplace_back(db, id);
  return out;
}

const BatchCase kCases[] = {
    {"Clock", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadClockData(&z); }, {kClock}},
    {"Version", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadVersionData(&z); }, {kVersion}},
    {"DataCachesFirstCall", [](Cache& c, FakeZarnex& z) { c.LoadVersionData(&z); },
     [](Cache& c, FakeZarnex& z) { return c.LoadCacheData(&z); }, {kCursor, kNames, kSpinlockOn, kSample}},
    {"DataCachesLaterCalls",
     [](Cache& c, FakeZarnex& z) {
       c.LoadVersionData(&z);
       // The first load also sends kCursor, kNames and kSpinlockOn. Doing it during preparation
       // leaves kSample as the one text of the recorded run.
       c.LoadCacheData(&z);
     },
     [](Cache& c, FakeZarnex& z) { return c.LoadCacheData(&z); }, {kSample}},
    {"Databases", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadDbData(&z); }, {kDatabases}},
    {"AllObjectsOneDatabaseABatch", ReadVersionAndDatabases,
     [](Cache& c, FakeZarnex& z) { return c.LoadDbObjData(&z); }, {AllObjects("master"), AllObjects("model")}},
    {"ModelDatabase", nullptr, [](Cache& c, FakeZarnex&) { return c.LoadModelData(); }, {kModel}},
    {"Devices", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadDeviceData(&z); }, {kDevices}},
    {"Engines", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadEngineData(&z); }, {kEngines}},
    {"MemoryUsage", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadMemUsageData(&z); }, {kMemUsage}},
    {"PacketSizes", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadPacketSizeData(&z); },
     {kDefaultPacket, kMaxPacket}},
    {"MaxSqlText", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadMaxSqlTextData(&z); }, {kMaxSqlText}},
    {"Processes", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadProcessData(&z); }, {kProcesses}},
    {"Applications", nullptr, [](Cache& c, FakeZarnex& z) { return c.LoadAppData(&z); }, {kApplications}},
    {"DatabasesForAList", nullptr,
     [](Cache& c, FakeZarnex&) { return c.LoadDbDataForList(std::vector<int32_t>{7, 4, 12}); },
     {kDbListHead + "7 , 4 , 12 )  order by dbid"}},
    {"ObjectsPlain", ReadVersionAndDatabases,
     [](Cache& c, FakeZarnex&) { return c.UpdateDbObjTable(Objects(1, {10, 11}), 0); },
     {"select dbid=1, objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type "
      "from master.dbo.sysobjects o where o.id in ( 10 , 11    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order "
      "by id"}},
    {"ObjectsWithClassFrom11_1On", ReadVersionAndDatabases,
     [](Cache& c, FakeZarnex&) { return c.UpdateDbObjTable(Objects(2, {10}), 1); },
     {"select dbid=2, objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
      "vkl_stp_line_text=c.text, vkl_stp_execution_class=a.char_value from model.dbo.sysobjects o, "
      "model.dbo.sysattributes a, model.dbo.syscomments c where o.id = c.id and o.id in ( 10    ) and type in "
      "(\"P\",\"S\",\"U\",\"TR\")  and o.id *= a.object   order by id, c.colid "}},
    {"ObjectsWithTextBefore11_1",
     [](Cache& c, FakeZarnex& z) {
       // Replaces the 11.5.1 answer from ScriptCatalog, so it has to come before the version is
       // read. The token 11.0.3 starts with "11.0" and gives code 6 instead of 8, which selects
       // the form without the execution class.
       z.On(kVersion, {OneText("", "Zarnex Server/11.0.3/P")});
       ReadVersionAndDatabases(c, z);
     },
     [](Cache& c, FakeZarnex&) { return c.UpdateDbObjTable(Objects(1, {10, 11}), 1); },
     {"select dbid=1, objid=o.id, vkl_owner_name=user_name(o.uid), vkl_obj_name=o.name, sysobject_type=o.type, "
      "vkl_stp_line_text=c.text from master.dbo.sysobjects o, master.dbo.syscomments c where o.id = c.id and "
      "o.id in ( 10 , 11    ) and type in (\"P\",\"S\",\"U\",\"TR\")   order by id, c.colid "}},
};

class BatchText : public ::testing::TestWithParam<BatchCase> {};

// In the answers for object batches, t[12] is the character right after the twelve of "select
// dbid=", so it is the database id. This works for ids of one digit only.
TEST_P(BatchText, IsSentExactly) {
  const BatchCase& bc = GetParam();
  PwContext pw;
  Reporter reporter;
  FakeZarnex z(reporter.error());
  ScriptCatalog(z);
  // The answers the object batches get are the same for every form.
  for (const std::string& t : bc.texts)
    if (t.rfind("select dbid=1,", 0) == 0 || t.rfind("select dbid=2,", 0) == 0)
      z.On(t, {ObjectRows(t[12] - '0')});
  // Answers with database 4 alone although 7, 4 and 12 are asked for; the load must still return
  // 0.
  z.On(kDbListHead + "7 , 4 , 12 )  order by dbid",
       {{{"vkl_database_name", "dbid"}, {VALUE_T_STRING, VALUE_T_LONG}, {{S("db4"), L(4)}}}});
  Cache cache(&z, reporter.error());
  ASSERT_EQ(cache.Initialize(&z), 0);
  if (bc.before) bc.before(cache, z);
  // Drops the texts sent by Initialize and by the preparation, so that the comparison covers the
  // run step alone.
  z.sent.clear();
  EXPECT_EQ(bc.run(cache, z), 0);
  EXPECT_EQ(z.sent, bc.texts);
  EXPECT_EQ(Reports(), std::vector<Reported>{});
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Catalog, BatchText, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 250 objects of database 1 fill batches of 120, 120 and 10; the object of database 2 starts a
// fourth, although the third has room. The onSend hook runs before the fake looks for an answer,
// so it can register one for a text not known in advance.
TEST(BatchTextChunks, ObjectsGoAtMost120ToABatchAndDatabase) {
  PwContext pw;
  Reporter reporter;
  FakeZarnex z(reporter.error());
  ScriptCatalog(z);
  Cache cache(&z, reporter.error());
  ASSERT_EQ(cache.Initialize(&z), 0);
  ReadVersionAndDatabases(cache, z);
  std::vector<std::pair<int32_t, int32_t>> objects;
  for (int32_t i = 0; i < 250; ++i) objects.emplace_back(1, 1000 + i);
  objects.emplace_back(2, 5);
  // Every batch is answered.
  z.onSend = [&z](const std::string& t) { z.On(t, {ObjectRows(1)}); };
  z.sent.clear();
  ASSERT_EQ(cache.UpdateDbObjTable(objects, 0), 0);
  ASSERT_EQ(z.sent.size(), 4u);
  const std::size_t want[] = {120, 120, 10, 1};
  for (std::size_t b = 0; b < 4; ++b) {
    // Counts separators and adds one, so "10 , 11" makes 2. The commas between columns have no
    // space before them and are not counted.
    std::size_t ids = 1, at = 0;
    while ((at = z.sent[b].find(" , ", at)) != std::string::npos) ++ids, at += 3;
    EXPECT_EQ(ids, want[b]) << b;
  }
  // The first id opens the first batch and the last one, 1000 + 249, closes the third, which shows
  // that the order is kept across batches.
  EXPECT_NE(z.sent[0].find("( 1000 , 1001 "), std::string::npos);
  EXPECT_NE(z.sent[2].find(" 1249    )"), std::string::npos);
  EXPECT_EQ(z.sent[3].rfind("select dbid=2, ", 0), 0u);
  // Nothing to fetch sends nothing.
  z.sent.clear();
  EXPECT_EQ(cache.UpdateDbObjTable(std::vector<std::pair<int32_t, int32_t>>{}, 1), 0);
  EXPECT_EQ(cache.LoadDbDataForList(std::vector<int32_t>{}), 0);
  EXPECT_TRUE(z.sent.empty());
}

}  // namespace
