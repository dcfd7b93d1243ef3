// The catalog's values for data items, and the process table handed to the
// view engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/collect/Cache.h"
#include "src/core/DataItemIds.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"
#include "tests/collect/CacheScript.h"

namespace {

using namespace collecttest;

// Asks a fully loaded cache for the values of single data items and for its process table. SetUp
// scripts the fake library, loads everything once at refresh count 1 and empties the report list,
// so a test sees only its own reports. Fill builds an item from a name, a statistic and a level,
// lets the cache fill it and turns the result into texts, so that values of different types fit
// into one table of cases. The level matters as much as the name: it selects which table or key
// list the values come from.
class Values : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptCatalog(z);
    ASSERT_EQ(cache.Initialize(&z), 0);
    for (CacheLoad f : {CacheLoad::Clock, CacheLoad::ZNVersion, CacheLoad::CacheList, CacheLoad::DbList,
                        CacheLoad::DbObjList, CacheLoad::AllDbObjects, CacheLoad::DeviceList, CacheLoad::EngineList,
                        CacheLoad::MemUsage, CacheLoad::PacketSize, CacheLoad::MaxSqlText, CacheLoad::ProcessList,
                        CacheLoad::AppList, CacheLoad::ZNName})
      cache.SetLoadFlag(f, 1);
    cache.SetRefreshCount(1);
    ASSERT_EQ(cache.Load(&z), 0);
    Reports().clear();
  }
  // The values the cache fills the item with, as text; rc the result.
  std::vector<std::string> Fill(int32_t name, int32_t stat, int32_t level, int* rc) {
    DataItem item(name, stat, 1, level, reporter.error());
    EXPECT_EQ(item.IsValid(), 1) << name;
    *rc = cache.FillDataItemWithValues(&item);
    std::vector<std::string> out;
    ItemList* l = item.GetPtrItemList(0);
    // An item without a list counts as one without values.
    for (uint32_t i = 0; l != nullptr && i < l->GetCount(); ++i) {
      const OVItem* v = l->At(i);
      switch (v->GetItemTypeVal()) {
        case OV_ITEM_STRING: out.push_back(v->GetOVStringItem()); break;
        // to_string writes six decimals, so a cache size of 8 becomes 8.000000 in the cases.
        case OV_ITEM_DOUBLE: out.push_back(std::to_string(v->GetOVDoubleItem())); break;
        case OV_ITEM_INT: out.push_back(std::to_string(v->GetOVIntItem())); break;
        // Only the day number is kept, with a prefix that sets it apart from a plain number; the
        // time of day is not compared.
        case OV_ITEM_DATETIME: out.push_back("dt" + std::to_string(v->GetOVDateTimeItem()->days)); break;
        default: out.push_back(std::to_string(v->GetOVLongItem())); break;
      }
    }
    return out;
  }
  PwContext pw;
  Reporter reporter;
  FakeZarnex z{reporter.error()};
  Cache cache{&z, reporter.error()};
};

using V = std::vector<std::string>;

TEST_F(Values, EachItemFromItsTableOrList) {
  struct Case { int32_t name, stat, level; V values; };
  // The database name shows the effect of the level: two names at level 7, one for each of the six
  // objects at level 10, and none at level 3, which is still a success. The stars on names come
  // from loading at count 1.
  const Case cases[] = {
      {VKL_NAME_SPID, 1, 3, {"1", "2", "5"}},
      {VKL_NAME_LOGIN_NAME, 1, 3, {"sa*", "bob*", "carol*"}},
      {VKL_NAME_HOST_NAME, 1, 3, {"h1", "h2", "h1"}},
      {VKL_NAME_CONNECT_TIME, 2, 3, {"0", "0", "0"}},
      {VKL_NAME_DATA_CACHE_ID, 1, 5, {"0", "3"}},
      {VKL_NAME_DATA_CACHE_NAME, 1, 5, {"default data cache", "big"}},
      {VKL_NAME_DATA_CACHE_SIZE, 1, 5, {"8.000000", "0.000000"}},
      {VKL_NAME_DATA_CACHE_CONTENTION, 1, 5, {"2.500000", "0.750000"}},
      {VKL_NAME_DB_ID, 1, 7, {"1", "2"}},
      {VKL_NAME_DB_NAME, 1, 7, {"master", "model"}},
      {VKL_NAME_DB_NAME, 1, 10, {"master", "master", "master", "model", "model", "model"}},
      {VKL_NAME_DB_NAME, 1, 3, {}},
      {VKL_NAME_OBJ_TYPE, 1, 10, {"1", "2", "2", "1", "2", "2"}},
      {VKL_NAME_ACT_STP_NAME, 1, 10, {"p1", "p1"}},
      {VKL_NAME_ACT_STP_DB_ID, 1, 10, {"1", "2"}},
      {VKL_NAME_APP_EXECUTION_CLASS, 1, 4, {"EC1", "EC2*"}},
      {VKL_NAME_DEV_NAME, 1, 8, {"master", "data1"}},
      // The engines' own numbers, as the Velkor Server names them.
      {VKL_NAME_ENGINE_NUM, 1, 12, {"0", "1", "3"}},
      {VKL_NAME_NUM_ENGINES, 1, 1, {"3"}},
      {VKL_NAME_MEM_PROC_HEADER, 1, 1, {"2560000"}},
      {VKL_NAME_NET_MAX_PKT_SIZE, 1, 1, {"16384"}},
      {VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED, 1, 1, {"1024"}},
      {VKL_NAME_TIMESTAMP, 1, 1, {"2025-12-31 01:00:00"}},
      {VKL_NAME_TIMESTAMP_DATIM, 1, 1, {"dt46020"}},
      {VKL_NAME_ELAPSED_TIME, 1, 1, {"0"}},
      {VKL_NAME_ELAPSED_TIME, 2, 1, {"0"}},
      {VKL_NAME_ZARNEX_SERVER_NAME, 1, 1, {"ZARNEX_FAKE"}},
      {VKL_NAME_ZARNEX_SERVER_VERSION, 1, 1, {"11.5.1"}},
      {VKL_NAME_LOCK_STATUS, 1, 6, {"1", "2", "3", "4"}},
      {VKL_NAME_LOCK_RESULT_SUMMARY, 1, 14, {"1", "2"}},
      {VKL_NAME_LOCK_RESULT, 1, 13, {"1", "2", "3", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    // Starts at -1, so a result that was never set cannot pass for success.
    int rc = -1;
    EXPECT_EQ(Fill(c.name, c.stat, c.level, &rc), c.values) << c.name << "/" << c.stat << "@" << c.level;
    EXPECT_EQ(rc, 0) << c.name;
  }
  int rc = -1;
  EXPECT_EQ(Fill(VKL_NAME_PROC_STATE, 1, 15, &rc).size(), 16u);
  EXPECT_EQ(Reports(), std::vector<Reported>{});
}

TEST_F(Values, LockKeysByVersionCode) {
  int rc = 0;
  // 11.5 (code 8): 7 types by 6 results.
  EXPECT_EQ(Fill(VKL_NAME_LOCK_TYPE, 1, 17, &rc).size(), 42u);
  V summary = Fill(VKL_NAME_LOCK_RESULT_SUMMARY, 1, 17, &rc);
  ASSERT_EQ(summary.size(), 42u);
  // The type changes slowest, so the first six rows are the six results of one type: three of them
  // belong to summary 1 and three to summary 2. At level 18 the two summaries replace the results,
  // 7 * 2 = 14.
  EXPECT_EQ(V(summary.begin(), summary.begin() + 6), (V{"1", "1", "1", "2", "2", "2"}));
  EXPECT_EQ(Fill(VKL_NAME_LOCK_TYPE, 1, 18, &rc).size(), 14u);
  z.On(kVersion, {OneText("", "Zarnex Server/12.0/P")});
  // Reading the version again is enough to change the keys, since they are built from the current
  // code at each fill: 11 types by 7 results make 77.
  ASSERT_EQ(cache.LoadVersionData(&z), 0);
  EXPECT_EQ(Fill(VKL_NAME_LOCK_TYPE, 1, 17, &rc).size(), 77u);
  EXPECT_EQ(Fill(VKL_NAME_LOCK_TYPE, 1, 16, &rc).size(), 11u);
  EXPECT_EQ(Reports(), std::vector<Reported>{});
}

TEST_F(Values, WhatIsRefused) {
  struct Case { int32_t name, stat, level; Reported report; };
  // The two lock items are known and filled at other levels; here the level does not carry them.
  // Each refusal returns 1 with one report.
  const Case cases[] = {
      {VKL_NAME_LOCK_TYPE, 1, 13, {37, 2, 59}},
      {VKL_NAME_LOCK_RESULT, 1, 16, {37, 2, 59}},
      {VKL_NAME_CPU_BUSY_PCT, 1, 1, {37, 2, 59}},
  };
  for (const Case& c : cases) {
    Reports().clear();
    int rc = 0;
    Fill(c.name, c.stat, c.level, &rc);
    EXPECT_EQ(rc, 1) << c.name;
    EXPECT_EQ(Reports(), std::vector<Reported>{c.report}) << c.name;
  }
  EXPECT_EQ(cache.FillDataItemWithValues(nullptr), 1);
}

TEST_F(Values, TheProcessTableAsAResultTable) {
  std::unique_ptr<VKLTable> t;
  ASSERT_EQ(cache.ExportProcessTable(&t), 0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetRowCount(), 3u);
  ASSERT_EQ(t->GetColCount(), 7u);
  // Connect time appears twice under the same name, so only the statistic tells the columns apart:
  // column 4 is the total, statistic 2.
  const char* defs[] = {"pid", "kpid", "loginname", "vkl_connect_time", "vkl_connect_time", "program_name",
                        "hostname"};
  for (uint32_t c = 0; c < 7; ++c) EXPECT_STREQ(t->GetColDef(c), defs[c]) << c;
  int stat = 0;
  t->GetDIStat(4, &stat);
  EXPECT_EQ(stat, 2);
  OVItem* cell = nullptr;
  // The row comes first, then the column: row 2 is process 5, whose kpid is 55.
  ASSERT_EQ(t->GetPtrItem(2, 1, &cell), 0);
  EXPECT_EQ(cell->GetOVLongItem(), 55);
  ASSERT_EQ(t->GetPtrItem(1, 2, &cell), 0);
  EXPECT_STREQ(cell->GetOVStringItem(), "bob*");
  // An empty process table exports an empty table.
  cache.CleanOutData();
  // Exporting with no processes succeeds and yields a table without rows, so the caller need not
  // treat a null table as the empty case.
  ASSERT_EQ(cache.ExportProcessTable(&t), 0);
  EXPECT_EQ(t->GetRowCount(), 0u);
}

}  // namespace
