// The built-in sample data: its three tables, made once and updated in
// place from load to load, and the values it fills data items with. The
// numbers come from rand, so only the shapes, kinds and fixed texts are
// checked, never a drawn number.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/collect/Cache.h"
#include "src/collect/FakeData.h"
#include "src/core/DataItemIds.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"
#include "tests/collect/CounterSupport.h"
#include "vkl.h"

using countertest::Report;
using countertest::Reports;

namespace {

// Looks the column up under the per-sample statistic, the one the sample tables declare their
// columns with. The result is null if the column or its value list is missing, which the helpers
// below turn into a value the tests can compare.
const OVItem* CellOf(const ViewTable* table, int32_t name, uint32_t row) {
  DataItem* column = table->GetPtrDataItem(name, VKL_STAT_VALUE_SAMPLE);
  return column != nullptr && column->GetPtrItemList(0) != nullptr ? column->GetPtrItemList(0)->At(row) : nullptr;
}

std::string TextOf(const ViewTable* table, int32_t name, uint32_t row) {
  const OVItem* v = CellOf(table, name, row);
  return v != nullptr && v->GetItemTypeVal() == OV_ITEM_STRING ? v->GetOVStringItem() : "<none>";
}

// Gives -1 for a missing cell or one of another kind, so that a check for 0 cannot pass on a
// column that is not there.
int32_t LongOf(const ViewTable* table, int32_t name, uint32_t row) {
  const OVItem* v = CellOf(table, name, row);
  return v != nullptr && v->GetItemTypeVal() == OV_ITEM_LONG ? v->GetOVLongItem() : -1;
}

// Reports a missing cell as OV_ITEM_NONE, so a kind check fails cleanly where reading through a
// null pointer would crash.
int KindOf(const ViewTable* table, int32_t name, uint32_t row) {
  const OVItem* v = CellOf(table, name, row);
  return v != nullptr ? v->GetItemTypeVal() : OV_ITEM_NONE;
}

// Every column holds one value per row and the flags agree.
void ExpectRows(const ViewTable* table, uint32_t rows) {
  EXPECT_EQ(table->GetNumRows(), rows);
  EXPECT_EQ(table->GetNumDeleteFlags(), rows);
  EXPECT_EQ(table->GetNumDoLookupFlags(), rows);
  const DataItemList* columns = table->GetPtrDataItemList();
  // The column name is added to the message because a failure in this loop would otherwise not
  // tell which column has too many or too few values.
  for (uint32_t c = 0; c < columns->GetCount(); ++c)
    EXPECT_EQ(columns->At(c)->GetPtrItemList(0)->GetCount(), rows) << columns->At(c)->GetName();
}

class FakeDataTest : public ::testing::Test {
 protected:
  // The report list is reached through a free function and not held by the fixture, so it is
  // emptied here to keep reports from before the test out of its checks.
  void SetUp() override {
    ASSERT_EQ(data.Initialize(), 0);
    Reports().clear();
  }
  // A view's item of (name, stat) at a level; reports of its making are
  // not the sample data's.
  std::unique_ptr<DataItem> Item(int32_t name, int32_t stat, int32_t level) {
    // The qualifier is needed: this member hides the helper of the same name, and a plain call
    // would not reach it.
    auto item = countertest::Item(name, stat, level, reporter.error());
    Reports().clear();
    return item;
  }

  // Must be declared before data, which is built with this reporter's error object. Members are
  // made in order of declaration and destroyed in reverse, so the reporter also outlives data.
  countertest::Reporter reporter;
  FakeData data{reporter.error()};
};

TEST_F(FakeDataTest, DeclaresTheColumnsOfTheThreeTables) {
  struct Expected {
    const ViewTable* table;
    uint32_t columns;
    int32_t level;
  };
  // Each table is tied to one level: 5 for caches, 3 for statements and 1 for the system row.
  // Items asking for its values are made with the same level in the fill tests.
  for (const Expected& e : {Expected{data.GetPtrCacheTable(), 10, 5}, Expected{data.GetPtrStatementTable(), 17, 3},
                            Expected{data.GetPtrSystemTable(), 3, 1}}) {
    const DataItemList* columns = e.table->GetPtrDataItemList();
    ASSERT_EQ(columns->GetCount(), e.columns);
    for (uint32_t c = 0; c < columns->GetCount(); ++c) {
      EXPECT_EQ(columns->At(c)->GetStat(), VKL_STAT_VALUE_SAMPLE);
      EXPECT_EQ(columns->At(c)->GetSource(), 1);
      EXPECT_EQ(columns->At(c)->GetLevel(), e.level);
    }
    // Initialize declares columns only. Rows appear with the first Load.
    EXPECT_EQ(e.table->GetNumRows(), 0u);
  }
  EXPECT_NE(data.GetPtrStatementTable()->GetPtrDataItem(DI_KPID, VKL_STAT_VALUE_SAMPLE), nullptr);
  EXPECT_NE(data.GetPtrCacheTable()->GetPtrDataItem(DI_DATA_CACHE_LARGE_IO_REQUESTED, VKL_STAT_VALUE_SAMPLE), nullptr);
  // Initializing again starts from empty tables with the same columns.
  ASSERT_EQ(data.Load(1), 0);
  ASSERT_EQ(data.Initialize(), 0);
  EXPECT_EQ(data.GetPtrCacheTable()->GetPtrDataItemList()->GetCount(), 10u);
  ExpectRows(data.GetPtrCacheTable(), 0);
}

// Columns with a fixed start value are compared exactly. For those drawn at random only the kind
// is checked, or a relation that holds for any draw.
TEST_F(FakeDataTest, FirstRefreshMakesTheRows) {
  ASSERT_EQ(data.Load(1), 0);
  const ViewTable* caches = data.GetPtrCacheTable();
  ExpectRows(caches, 4);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(LongOf(caches, DI_DATA_CACHE_ID, i), static_cast<int32_t>(i));
    EXPECT_EQ(TextOf(caches, DI_DATA_CACHE_NAME, i), "cache_" + std::to_string(i));
    ASSERT_EQ(KindOf(caches, DI_DATA_CACHE_SIZE, i), OV_ITEM_DOUBLE);
    // The size is drawn, so the one thing to check is that it is not zero, unlike the percentage
    // and contention, which start at 0.0.
    EXPECT_NE(CellOf(caches, DI_DATA_CACHE_SIZE, i)->GetOVDoubleItem(), 0.0);
    for (int32_t zeroDouble : {DI_DATA_CACHE_HIT_PCT, DI_DATA_CACHE_CONTENTION}) {
      ASSERT_EQ(KindOf(caches, zeroDouble, i), OV_ITEM_DOUBLE);
      EXPECT_EQ(CellOf(caches, zeroDouble, i)->GetOVDoubleItem(), 0.0);
    }
    for (int32_t zeroLong : {DI_DATA_CACHE_HIT, DI_DATA_CACHE_MISS, DI_DATA_CACHE_LARGE_IO_DENIED,
                             DI_DATA_CACHE_LARGE_IO_PERFORMED, DI_DATA_CACHE_LARGE_IO_REQUESTED})
      EXPECT_EQ(LongOf(caches, zeroLong, i), 0) << zeroLong;
  }

  const ViewTable* statements = data.GetPtrStatementTable();
  ExpectRows(statements, 3);
  // The start time of a statement is the time of the load that made its row, so all three rows
  // must match this moment to the tick.
  const VKL_DATETIME loaded = data.GetLoadDateTime();
  for (uint32_t i = 0; i < 3; ++i) {
    // The texts alternate by row: rows 0 and 2 carry the first of each pair, row 1 the second.
    const bool even = i % 2 == 0;
    EXPECT_EQ(LongOf(statements, DI_SPID, i), static_cast<int32_t>(i));
    EXPECT_EQ(KindOf(statements, DI_KPID, i), OV_ITEM_LONG);
    EXPECT_EQ(TextOf(statements, DI_CUR_APP_NAME, i), even ? "ZNM" : "Velkor Monitor");
    EXPECT_EQ(TextOf(statements, DI_CUR_STMT_BATCH_TEXT, i),
              even ? "If you can see this batch text, then everything is working correctly."
                   : "If you cannot see this batch text, then you should go see the eye doctor.");
    EXPECT_EQ(TextOf(statements, DI_CUR_STMT_QUERY_PLAN_TEXT, i),
              even ? "If you are not seeing this, then the query plan text is not working."
                   : "If you are seeing this, then it is query plan text.");
    ASSERT_EQ(KindOf(statements, DI_CUR_STMT_START_TIME, i), OV_ITEM_DATETIME);
    const VKL_DATETIME* started = CellOf(statements, DI_CUR_STMT_START_TIME, i)->GetOVDateTimeItem();
    EXPECT_EQ(started->days, loaded.days);
    EXPECT_EQ(started->ticks, loaded.ticks);
    ASSERT_EQ(KindOf(statements, DI_CUR_STMT_ELAPSED_TIME, i), OV_ITEM_DOUBLE);
    EXPECT_EQ(CellOf(statements, DI_CUR_STMT_ELAPSED_TIME, i)->GetOVDoubleItem(), 0.0);
    for (int32_t drawn : {DI_CUR_STMT_BATCH_ID, DI_CUR_STMT_TEXT_BYTE_OFFSET, DI_CUR_STMT_LINE_NUM, DI_CUR_STMT_NUM})
      EXPECT_EQ(KindOf(statements, drawn, i), OV_ITEM_LONG) << drawn;
    EXPECT_EQ(LongOf(statements, DI_CUR_STMT_ACT_STP_DB_ID, i), 0);
    EXPECT_EQ(LongOf(statements, DI_CUR_STMT_ACT_STP_ID, i), 0);
    for (int32_t empty : {DI_CUR_STMT_ACT_STP_DB_NAME, DI_CUR_STMT_ACT_STP_NAME, DI_CUR_STMT_ACT_STP_OWNER_NAME,
                          DI_CUR_STMT_ACT_STP_TEXT})
      EXPECT_EQ(TextOf(statements, empty, i), "") << empty;
  }

  const ViewTable* system = data.GetPtrSystemTable();
  ExpectRows(system, 1);
  EXPECT_EQ(LongOf(system, DI_CUR_STMT_BATCH_TEXT_ENABLED, 0), 1);
  // Both numbers derive from one draw, so their relation can be checked without knowing it. The
  // division drops the remainder: 7 goes with 3.
  EXPECT_EQ(LongOf(system, DI_THREAD_MAX_USED, 0), LongOf(system, DI_THREAD_EXCEEDED_MAX, 0) / 2);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(FakeDataTest, LaterRefreshesUpdateInPlaceWithOneActiveProcedure) {
  ASSERT_EQ(data.Load(1), 0);
  // The table pointers are taken once and used after every later load, which relies on Load
  // updating the tables in place and not replacing them.
  const ViewTable* statements = data.GetPtrStatementTable();
  const ViewTable* system = data.GetPtrSystemTable();
  // Copied by value, not kept as a pointer: the later loads work on the same rows, and a pointer
  // into them would compare a cell with itself.
  const VKL_DATETIME started = *CellOf(statements, DI_CUR_STMT_START_TIME, 0)->GetOVDateTimeItem();
  const int32_t maxUsed = LongOf(system, DI_THREAD_MAX_USED, 0);
  std::vector<int32_t> spids;
  for (uint32_t i = 0; i < 3; ++i) spids.push_back(LongOf(statements, DI_SPID, i));
  // Refresh n shows the procedure in row n modulo 3.
  for (int32_t n : {2, 3, 4}) {
    ASSERT_EQ(data.Load(n), 0);
    ExpectRows(data.GetPtrCacheTable(), 4);
    ExpectRows(statements, 3);
    ExpectRows(system, 1);
    for (uint32_t i = 0; i < 3; ++i) {
      const bool active = static_cast<int32_t>(i) == n % 3;
      EXPECT_EQ(LongOf(statements, DI_SPID, i), spids[i]);
      EXPECT_EQ(TextOf(statements, DI_CUR_STMT_ACT_STP_NAME, i), active ? "sp_quorl" : "") << n << " " << i;
      EXPECT_EQ(TextOf(statements, DI_CUR_STMT_ACT_STP_DB_NAME, i), active ? "tarvosDB" : "");
      EXPECT_EQ(TextOf(statements, DI_CUR_STMT_ACT_STP_OWNER_NAME, i), active ? "quorl" : "");
      EXPECT_EQ(TextOf(statements, DI_CUR_STMT_ACT_STP_TEXT, i), active ? "select * from tarvosDB" : "");
      // Ids return to 0 once the procedure has moved on. For the active row only the texts are
      // compared.
      if (!active) {
        EXPECT_EQ(LongOf(statements, DI_CUR_STMT_ACT_STP_ID, i), 0);
        EXPECT_EQ(LongOf(statements, DI_CUR_STMT_ACT_STP_DB_ID, i), 0);
      }
      EXPECT_EQ(KindOf(statements, DI_CUR_STMT_ELAPSED_TIME, i), OV_ITEM_DOUBLE);
      // The statements keep the time they started at.
      EXPECT_EQ(CellOf(statements, DI_CUR_STMT_START_TIME, i)->GetOVDateTimeItem()->days, started.days);
      EXPECT_EQ(CellOf(statements, DI_CUR_STMT_START_TIME, i)->GetOVDateTimeItem()->ticks, started.ticks);
    }
    EXPECT_EQ(TextOf(data.GetPtrCacheTable(), DI_DATA_CACHE_NAME, 3), "cache_3");
    // Unlike the procedure columns, the thread figure keeps its first value through the refreshes.
    EXPECT_EQ(LongOf(system, DI_THREAD_MAX_USED, 0), maxUsed);
    EXPECT_EQ(LongOf(system, DI_CUR_STMT_BATCH_TEXT_ENABLED, 0), 1);
  }
}

// Switched on before the connect-time load (count 0) or after the first
// refresh, the sample data makes its rows at once, and only once.
TEST_F(FakeDataTest, SwitchedOnAtAnotherCountMakesTheRowsOnce) {
  // In both runs the first load finds empty tables and must fill them, whatever its count. The
  // loads after it must not add rows: a second set would make 8 caches and 6 statements.
  // Initialize empties the tables between the runs, so the second starts afresh at count 3.
  for (const std::vector<int32_t>& counts : {std::vector<int32_t>{0, 1, 2}, std::vector<int32_t>{3, 4}}) {
    ASSERT_EQ(data.Initialize(), 0);
    for (int32_t n : counts) {
      ASSERT_EQ(data.Load(n), 0);
      ExpectRows(data.GetPtrCacheTable(), 4);
      ExpectRows(data.GetPtrStatementTable(), 3);
      ExpectRows(data.GetPtrSystemTable(), 1);
    }
    for (uint32_t i = 0; i < 4; ++i)
      EXPECT_EQ(TextOf(data.GetPtrCacheTable(), DI_DATA_CACHE_NAME, i), "cache_" + std::to_string(i));
  }
  // The last load was refresh 4.
  EXPECT_EQ(TextOf(data.GetPtrStatementTable(), DI_CUR_STMT_ACT_STP_NAME, 1), "sp_quorl");
  // 4 % 3 is 1, so the procedure is in row 1, and row 0, where refresh 3 would show it, is idle.
  EXPECT_EQ(TextOf(data.GetPtrStatementTable(), DI_CUR_STMT_ACT_STP_NAME, 0), "");
}

TEST_F(FakeDataTest, CleanOutKeepsTheColumnsAndTheNextLoadMakesRowsAgain) {
  ASSERT_EQ(data.Load(1), 0);
  ASSERT_EQ(data.CleanOutData(), 0);
  ExpectRows(data.GetPtrCacheTable(), 0);
  ExpectRows(data.GetPtrStatementTable(), 0);
  ExpectRows(data.GetPtrSystemTable(), 0);
  EXPECT_EQ(data.GetPtrStatementTable()->GetPtrDataItemList()->GetCount(), 17u);
  // The count is already 2 here, so making rows cannot hang on the count being 1. It has to follow
  // from the tables being empty.
  ASSERT_EQ(data.Load(2), 0);
  ExpectRows(data.GetPtrCacheTable(), 4);
  ExpectRows(data.GetPtrStatementTable(), 3);
  ExpectRows(data.GetPtrSystemTable(), 1);
}

// One fill to try: the item asked for, how many values it should get and their kind. With 0 values
// expected the kind is never looked at, so it can be anything.
struct FillCase {
  const char* label;
  int32_t name;
  int32_t stat;
  int32_t level;
  uint32_t values;
  int kind;
};

// WithParamInterface only adds the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one FakeDataTest already has.
class FakeDataFillTest : public FakeDataTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FakeDataFillTest, FillsFromTheSampleTables) {
  const FillCase& c = GetParam();
  ASSERT_EQ(data.Load(1), 0);
  // The second load runs the update path as well, so the fill reads rows that have been changed in
  // place and not just made.
  ASSERT_EQ(data.Load(2), 0);
  auto item = Item(c.name, c.stat, c.level);
  // Whatever the item held before is replaced.
  ASSERT_EQ(item->AddItemToItemList(std::make_unique<OVLongItem>(99, nullptr)), 0);
  ASSERT_EQ(data.FillDataItem(item.get()), 0);
  // The 99 added above would make the count one too high if the fill appended. In the cases that
  // expect 0 values it shows that the old content is removed even when nothing replaces it.
  ASSERT_EQ(countertest::ValueCount(*item), c.values);
  for (uint32_t k = 0; k < c.values; ++k) EXPECT_EQ(countertest::Value(*item, k)->GetItemTypeVal(), c.kind) << k;
  EXPECT_TRUE(Reports().empty());
}

// Short names that keep each case in the table below on one line.
constexpr int L = OV_ITEM_LONG;
constexpr int D = OV_ITEM_DOUBLE;
constexpr int T = OV_ITEM_STRING;
constexpr int DT = OV_ITEM_DATETIME;
constexpr int32_t S1 = VKL_STAT_VALUE_SAMPLE;

// The number of values follows the table: 3 per statement item, 4 per cache item, 1 per system
// item. For the cache counts the kind follows the statistic, long for a value and double for a
// rate. A cache id asked for at level 6 and the efficiency succeed with no values, which is not
// the same as being refused.
INSTANTIATE_TEST_SUITE_P(
    Items, FakeDataFillTest,
    ::testing::Values(FillCase{"Spid", DI_SPID, S1, 3, 3, L}, FillCase{"Kpid", DI_KPID, S1, 3, 3, L},
                      FillCase{"AppName", DI_CUR_APP_NAME, S1, 3, 3, T},
                      FillCase{"BatchText", DI_CUR_STMT_BATCH_TEXT, S1, 3, 3, T},
                      FillCase{"StartTime", DI_CUR_STMT_START_TIME, S1, 3, 3, DT},
                      FillCase{"ElapsedTime", DI_CUR_STMT_ELAPSED_TIME, S1, 3, 3, D},
                      FillCase{"LineNum", DI_CUR_STMT_LINE_NUM, S1, 3, 3, L},
                      FillCase{"ProcedureDbName", DI_CUR_STMT_ACT_STP_DB_NAME, S1, 3, 3, T},
                      FillCase{"CacheName", DI_DATA_CACHE_NAME, S1, 5, 4, T},
                      FillCase{"CacheSize", DI_DATA_CACHE_SIZE, S1, 5, 4, D},
                      FillCase{"HitPct", DI_DATA_CACHE_HIT_PCT, S1, 5, 4, D},
                      FillCase{"Contention", DI_DATA_CACHE_CONTENTION, S1, 5, 4, D},
                      FillCase{"CacheIdAtCacheLevel", DI_DATA_CACHE_ID, S1, 5, 4, L},
                      FillCase{"CacheIdElsewhere", DI_DATA_CACHE_ID, S1, 6, 0, L},
                      FillCase{"HitPerSample", DI_DATA_CACHE_HIT, S1, 5, 4, L},
                      FillCase{"MissPerSession", DI_DATA_CACHE_MISS, VKL_STAT_VALUE_SESSION, 5, 4, L},
                      FillCase{"HitRatePerSample", DI_DATA_CACHE_HIT, VKL_STAT_RATE_SAMPLE, 5, 4, D},
                      FillCase{"LargeIoRatePerSession", DI_DATA_CACHE_LARGE_IO_DENIED, VKL_STAT_RATE_SESSION, 5, 4, D},
                      FillCase{"ThreadsExceeded", DI_THREAD_EXCEEDED_MAX, VKL_STAT_RATE_SAMPLE, 1, 1, D},
                      FillCase{"ThreadsMaxUsed", DI_THREAD_MAX_USED, S1, 1, 1, L},
                      FillCase{"BatchTextEnabled", DI_CUR_STMT_BATCH_TEXT_ENABLED, S1, 1, 1, L},
                      FillCase{"Efficiency", DI_DATA_CACHE_EFFICIENCY, S1, 5, 0, D},
                      FillCase{"ServerName", DI_ZARNEX_SERVER_NAME, S1, 1, 1, T},
                      FillCase{"Timestamp", DI_TIMESTAMP, S1, 1, 1, T}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.label); });

TEST_F(FakeDataTest, FilledValuesAreThoseOfTheTables) {
  ASSERT_EQ(data.Load(1), 0);
  ASSERT_EQ(data.Load(2), 0);
  const ViewTable* caches = data.GetPtrCacheTable();

  auto names = Item(DI_DATA_CACHE_NAME, S1, 5);
  ASSERT_EQ(data.FillDataItem(names.get()), 0);
  ASSERT_EQ(countertest::ValueCount(*names), 4u);
  // Values must come in row order, since a view pairs the values of different items by position.
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_STREQ(countertest::Value(*names, i)->GetOVStringItem(), ("cache_" + std::to_string(i)).c_str());

  // A rate is the table's count as a double.
  auto hits = Item(DI_DATA_CACHE_HIT, VKL_STAT_RATE_SAMPLE, 5);
  // No division by elapsed time takes place: a count of 7 is filled as 7.0 for a rate per sample.
  ASSERT_EQ(data.FillDataItem(hits.get()), 0);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(countertest::Value(*hits, i)->GetOVDoubleItem(), static_cast<double>(LongOf(caches, DI_DATA_CACHE_HIT, i)));

  auto kpids = Item(DI_KPID, S1, 3);
  ASSERT_EQ(data.FillDataItem(kpids.get()), 0);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(countertest::Value(*kpids, i)->GetOVLongItem(), LongOf(data.GetPtrStatementTable(), DI_KPID, i));

  auto server = Item(DI_ZARNEX_SERVER_NAME, S1, 1);
  ASSERT_EQ(data.FillDataItem(server.get()), 0);
  EXPECT_STREQ(countertest::Value(*server, 0)->GetOVStringItem(), "");
  auto stamp = Item(DI_TIMESTAMP, S1, 1);
  ASSERT_EQ(data.FillDataItem(stamp.get()), 0);
  // The timestamp is the time of the last load, not of the fill, so it agrees with the rows shown
  // beside it.
  EXPECT_EQ(std::string(countertest::Value(*stamp, 0)->GetOVStringItem()), data.GetLoadTimeText());
}

TEST_F(FakeDataTest, RefusesItemsAndStatisticsItDoesNotServe) {
  ASSERT_EQ(data.Load(1), 0);
  struct Refused {
    int32_t name;
    int32_t stat;
  };
  // Two ways to be refused: an item the tables hold but with an average statistic, and an item the
  // sample data does not have at all. Both end in the same return value and the same report.
  for (const Refused& r : {Refused{DI_DATA_CACHE_HIT, VKL_STAT_AVG_SAMPLE}, Refused{DI_THREAD_MAX_USED, VKL_STAT_AVG_SESSION},
                           Refused{DI_CPU_BUSY_PCT, S1}, Refused{DI_LOGIN_NAME, S1}}) {
    auto item = Item(r.name, r.stat, 5);
    EXPECT_EQ(data.FillDataItem(item.get()), 1) << r.name;
    EXPECT_EQ(countertest::ValueCount(*item), 0u);
    EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}})) << r.name;
    // Emptied after each case, so the next comparison expects exactly one report and not a growing
    // list.
    Reports().clear();
  }
  // A null item is answered with the error return and must not be dereferenced.
  EXPECT_EQ(data.FillDataItem(nullptr), 1);
}

TEST_F(FakeDataTest, LoadTimeIsTheClocksForm) {
  ASSERT_EQ(data.Load(1), 0);
  const std::string text = data.GetLoadTimeText();
  // "YYYY-MM-DD HH:MM:SS"
  ASSERT_EQ(text.size(), 19u);
  // With four digits for the year the first dash is at index 4, the space between date and time at
  // 10 and the second colon at 16.
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text[10], ' ');
  EXPECT_EQ(text[16], ':');
  const VKL_DATETIME at = data.GetLoadDateTime();
  EXPECT_GE(at.ticks, 0);
  // There are 300 ticks to a second, so a day has 86400 * 300 = 25920000 ticks and the last valid
  // one is 25919999.
  EXPECT_LT(at.ticks, 86400 * 300);
  // The load time has whole seconds only, so ticks is a multiple of 300. This also makes the
  // division below exact.
  EXPECT_EQ(at.ticks % 300, 0);
  // The same moment in both forms.
  EXPECT_EQ(Clock::FormatTime(std::chrono::sys_days{std::chrono::year{1900} / 1 / 1} + std::chrono::days{at.days} +
                              std::chrono::seconds{at.ticks / 300}),
            text);
}

// The catalog cache with property 2: its loads end with the sample data's,
// every item it fills comes from there, and the sample rows outlive the
// property being switched off.
class CacheSampleDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cache.Initialize(nullptr), 0);
    Reports().clear();
  }
  // The count goes up before the load, so the first refresh loads at count 1. A load without this
  // step runs at count 0, as at connect time.
  int Refresh() {
    cache.IncrementRefreshCount();
    return cache.Load(nullptr);
  }
  // The property is passed by address. The parameter is a local copy that lives through the call,
  // which allows callers to pass a plain 0 or 1.
  void SetSample(int on) { ASSERT_EQ(cache.SetProperty(CACHE_PROPERTY_FAKE_DATA, &on), 0); }
  // A failed fill yields the single entry "<failed>", so an empty list means the fill succeeded
  // and had no values. Several checks below depend on that difference.
  std::vector<std::string> CacheNames() {
    DataItem item(DI_DATA_CACHE_NAME, S1, 1, 5, reporter.error());
    std::vector<std::string> names;
    if (cache.FillDataItemWithValues(&item) != 0) return {"<failed>"};
    for (uint32_t k = 0; k < countertest::ValueCount(item); ++k)
      names.push_back(countertest::Value(item, k)->GetOVStringItem());
    return names;
  }

  // Declared ahead of the cache, which takes this reporter's error object when it is built.
  countertest::Reporter reporter;
  Cache cache{nullptr, reporter.error()};
};

TEST_F(CacheSampleDataTest, ServesTheSampleDataWhileThePropertyIsOn) {
  const std::vector<std::string> sample = {"cache_0", "cache_1", "cache_2", "cache_3"};
  SetSample(1);
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(CacheNames(), sample);
  // Items the catalog serves and the sample data does not are refused as
  // the sample data's.
  DataItem login(DI_LOGIN_NAME, S1, 1, 3, reporter.error());
  // Drops whatever making the item may have reported, so that only the refusal by the fill is
  // compared.
  Reports().clear();
  EXPECT_EQ(cache.FillDataItemWithValues(&login), 1);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}}));

  // Off: the catalog's own (empty) table; the sample rows stay, also
  // through a clean-out, and are not loaded.
  SetSample(0);
  EXPECT_TRUE(CacheNames().empty());
  // These are refreshes 2 and 3. The count goes on while the property is off, but the sample
  // tables are left alone.
  ASSERT_EQ(Refresh(), 0);
  ASSERT_EQ(Refresh(), 0);
  ASSERT_EQ(cache.CleanOutData(), 0);
  // The pointer reaches the sample tables directly, past the property, which is off at this point
  // and would send a fill to the catalog's own table.
  EXPECT_EQ(cache.GetPtrFakeData()->GetPtrCacheTable()->GetNumRows(), 4u);

  // On again at refresh 4: the same rows, updated.
  SetSample(1);
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(cache.GetRefreshCount(), 4);
  EXPECT_EQ(CacheNames(), sample);
  const ViewTable* statements = cache.GetPtrFakeData()->GetPtrStatementTable();
  EXPECT_EQ(statements->GetNumRows(), 3u);
  // The row follows the refresh count and not the number of sample loads: 4 % 3 is row 1, although
  // this is only the second load the sample data has seen.
  EXPECT_EQ(TextOf(statements, DI_CUR_STMT_ACT_STP_NAME, 1), "sp_quorl");

  // A clean-out while on empties the sample rows.
  ASSERT_EQ(cache.CleanOutData(), 0);
  EXPECT_TRUE(CacheNames().empty());
}

TEST_F(CacheSampleDataTest, ConnectTimeLoadMakesTheRowsWhenSwitchedOnBefore) {
  SetSample(1);
  // Called without Refresh, so the count is still 0 and the rows are made by the connect-time
  // load. The refresh after it must update those 4 rows and not add another 4.
  ASSERT_EQ(cache.Load(nullptr), 0);
  EXPECT_EQ(CacheNames().size(), 4u);
  ASSERT_EQ(Refresh(), 0);
  EXPECT_EQ(CacheNames().size(), 4u);
  // A new connection starts again from empty tables.
  ASSERT_EQ(cache.Initialize(nullptr), 0);
  // An empty list and not "<failed>": after Initialize the fill still works, there are just no
  // rows to read until the next load.
  EXPECT_TRUE(CacheNames().empty());
}

}  // namespace
