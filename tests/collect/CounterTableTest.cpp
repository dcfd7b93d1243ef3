// Counter tables: the statistics derived from their counters, the lock
// breakdown, and how the results reach a view's data item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "src/collect/CounterTable.h"
#include "src/core/Catalog.h"
#include "tests/collect/CounterSupport.h"
#include "vkl.h"

using namespace countertest;

namespace {

// Feeds counter tables made-up samples and checks what they compute and what they write into data
// items. Tests of computed results go through Sampled, which builds a table, sets a common
// starting value, applies lists of these deltas and calculates after each sample. The results are
// then read from the table directly, or through Fill and a data item. Other tests build a table by
// hand to check its shape, its refusals and its matching of sample rows. Creating the sub-objects
// has to come first, because the cells and results exist only after it.
struct Delta {
  int32_t row;
  int32_t col;
  int32_t delta;
};

// A table whose cells all read base at their first sample; each later
// sample moves the listed cells by their deltas and the table is calculated
// after every sample, as a refresh does.
std::unique_ptr<CounterTable> Sampled(int32_t item, int32_t level, int32_t rows, int32_t version,
                                      const std::vector<std::vector<Delta>>& samples, Error* error,
                                      int32_t base = 1000) {
  auto table = std::make_unique<CounterTable>(item, rows, 1, level, error);
  EXPECT_EQ(table->CreateSubObjects(), 0);
  // Keeps the running counter of each cell; the table is given these totals and has to find the
  // increases itself.
  std::map<std::pair<int32_t, int32_t>, int32_t> value;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < table->GetCountersPerRow(); ++c) {
      value[{r, c}] = base;
      table->GetSampleCell(r, c)->SetValue(base);
    }
  // No counter has moved yet, so a case without further samples shows the result for no activity,
  // such as 100 for a hit percentage or 0 for log contention.
  EXPECT_EQ(table->Calculate(version), 0);
  for (const auto& sample : samples) {
    // The sum can leave the 32-bit range: a base of INT32_MAX - 5 moved by 10 has to wrap as the
    // server's counter would.
    for (const Delta& d : sample) value[{d.row, d.col}] = CounterAdd(value[{d.row, d.col}], d.delta);
    // Every cell is set again, moved or not, so that an idle one gets a delta of 0. In
    // "CacheEfficiency" the second sample moves one cell by 1; without this the other's earlier 7
    // would count again and the result would not be 1.
    for (const auto& [cell, v] : value) table->GetSampleCell(cell.first, cell.second)->SetValue(v);
    EXPECT_EQ(table->Calculate(version), 0);
  }
  return table;
}

// Brings long and double results to one type for comparison; a 32-bit value fits a double exactly.
// A missing result gives a number that no case expects, so it shows up as a mismatch instead of a
// crash.
double ResultOf(const CalcObject* result) {
  if (result == nullptr) return -12345.0;
  return result->GetType() == CalcObject::kTypeDouble ? result->GetDoubleValue()
                                                      : static_cast<double>(result->GetLongValue());
}

struct Formula {
  const char* name;
  int32_t item;
  int32_t level;
  int32_t rows;
  // One inner list per sample after the first, holding just the cells that move.
  std::vector<std::vector<Delta>> samples;
  std::vector<double> sample;   // the first results of the last sample
  std::vector<double> session;  // the first session results; none: not kept
  int32_t base = 1000;
};

class Formulas : public ::testing::TestWithParam<Formula> {};

// Reads only as many results as the case lists, so an empty session list checks nothing about the
// session. The comparison is exact, which works because the expected numbers have exact double
// values.
TEST_P(Formulas, GiveTheirResults) {
  const Formula& f = GetParam();
  auto table = Sampled(f.item, f.level, f.rows, 10, f.samples, nullptr, f.base);
  std::vector<double> sample;
  for (size_t i = 0; i < f.sample.size(); ++i)
    sample.push_back(ResultOf(table->GetSampleResult(static_cast<int32_t>(i))));
  EXPECT_EQ(sample, f.sample);
  std::vector<double> session;
  for (size_t i = 0; i < f.session.size(); ++i)
    session.push_back(ResultOf(table->GetSessionResult(static_cast<int32_t>(i))));
  EXPECT_EQ(session, f.session);
}

constexpr int32_t S = LEVEL_SERVER;

INSTANTIATE_TEST_SUITE_P(
    Counter, Formulas,
    ::testing::Values(
        Formula{"CpuBusyServer", 32, S, 2, {{{0, 0, 100}, {1, 0, 100}, {0, 1, 25}, {1, 1, 75}}}, {50.0}, {50.0}},
        Formula{"CpuBusyEngine", 32, LEVEL_ENG, 2, {{{0, 0, 100}, {1, 0, 100}, {0, 1, 25}, {1, 1, 75}}},
                {75.0, 25.0}, {75.0, 25.0}},
        Formula{"CpuBusyNoTicks", 32, S, 2, {}, {100.0}, {100.0}},
        Formula{"CpuYield", 35, S, 2, {{{0, 0, 3}, {1, 0, 4}}}, {7}, {}},
        Formula{"CacheEfficiency", 64, S, 2, {{{0, 0, 5}, {1, 0, 7}, {0, 1, 100}}, {{0, 0, 1}}}, {1.0}, {13.0}},
        Formula{"CacheHit", 65, LEVEL_CACHE, 2, {{{0, 0, 5}, {1, 0, 7}, {1, 1, 100}}}, {5, 7}, {}},
        Formula{"CacheHitPctSession", 66, S, 1, {{{0, 0, 90}, {0, 1, 100}}, {{0, 0, 10}, {0, 1, 100}}}, {10.0},
                {50.0}},
        Formula{"CacheHitPctNoSearches", 66, LEVEL_CACHE, 2, {}, {100.0, 100.0}, {100.0, 100.0}},
        Formula{"CacheMiss", 70, S, 1, {{{0, 0, 90}, {0, 1, 100}}}, {10}, {}},
        Formula{"LargeIoDenied", 67, S, 2, {{{0, 0, 10}, {0, 1, 3}, {0, 2, 2}, {1, 0, 1}}}, {6}, {}},
        Formula{"LargeIoPerformed", 68, S, 1, {{{0, 0, 3}, {0, 1, 2}}}, {5}, {}},
        Formula{"LargeIoRequested", 69, LEVEL_CACHE, 2, {{{0, 0, 3}, {1, 0, 2}}}, {3, 2}, {}},
        Formula{"PrefetchEfficiency", 71, LEVEL_CACHE, 1, {{{0, 0, 5}, {0, 8, 5}}}, {0.5}, {0.5}},
        Formula{"PrefetchEfficiencyWeights", 71, LEVEL_CACHE, 1, {{{0, 7, 1}, {0, 15, 64}}}, {0.25}, {0.25}},
        Formula{"PrefetchEfficiencyNoGrabs", 71, LEVEL_CACHE, 1, {}, {0.0}, {0.0}},
        Formula{"RefAndReuse", 72, S, 1, {{{0, 0, 1}, {0, 4, 2}, {0, 8, 3}}}, {6}, {}},
        Formula{"Reuse", 73, LEVEL_CACHE, 1, {{{0, 0, 10}, {0, 1, 10}}}, {30}, {}},
        Formula{"ReuseLargest", 73, S, 2, {{{0, 8, 1}, {1, 8, 1}}}, {512}, {}},
        Formula{"ReuseDirty", 74, S, 1, {{{0, 0, 1}, {0, 8, 2}}}, {3}, {}},
        Formula{"DevHit", 78, LEVEL_DEV, 2, {{{0, 0, 30}, {1, 1, 10}}}, {30, 0}, {}},
        Formula{"DevHitPct", 79, LEVEL_DEV, 2, {{{0, 0, 30}, {0, 1, 10}}}, {75.0, 100.0}, {75.0, 100.0}},
        Formula{"DevHitPctServer", 79, S, 2, {{{0, 0, 30}, {1, 1, 10}}}, {75.0}, {75.0}},
        Formula{"DevIo", 80, S, 2, {{{0, 0, 7}, {0, 1, 3}, {1, 0, 9}}}, {19}, {}},
        Formula{"DevMiss", 81, S, 2, {{{0, 0, 30}, {0, 1, 10}, {1, 1, 1}}}, {11}, {}},
        Formula{"DevRead", 82, LEVEL_DEV, 2, {{{0, 0, 7}, {0, 1, 3}}}, {7, 0}, {}},
        Formula{"DevWrite", 83, LEVEL_DEV, 2, {{{0, 0, 7}, {0, 1, 3}}}, {3, 0}, {}},
        Formula{"LogContention", 94, S, 1, {{{0, 0, 30}, {0, 1, 10}}}, {25.0}, {25.0}},
        Formula{"LogContentionNoLocks", 94, S, 1, {}, {0.0}, {0.0}},
        Formula{"MostActiveDevIo", 101, S, 3, {{{0, 0, 4}, {0, 1, 3}, {1, 0, 9}, {2, 1, 9}}}, {9, 9, 9}, {9, 9, 9}},
        Formula{"MostActiveDevName", 102, S, 3, {{{0, 0, 4}, {0, 1, 3}, {1, 0, 9}, {2, 1, 9}}}, {1}, {1}},
        Formula{"MostActiveDevNameNoIo", 102, S, 3, {}, {0}, {0}},
        Formula{"NetByteIo", 103, S, 1, {{{0, 0, 5}, {0, 1, 6}}}, {11}, {}},
        Formula{"PacketSizeSent", 109, S, 1, {{{0, 0, 51200}, {0, 1, 100}}}, {512.0}, {512.0}},
        Formula{"PacketSizeNoPackets", 108, S, 1, {{{0, 0, 51200}}}, {0.0}, {0.0}},
        Formula{"StpHitPct", 130, S, 1, {{{0, 0, 100}, {0, 1, 20}}}, {80.0}, {80.0}},
        Formula{"StpHitPctNoRequests", 130, S, 1, {}, {100.0}, {100.0}},
        Formula{"ThreadExceededPct", 136, S, 1, {{{0, 0, 200}, {0, 1, 5}}}, {2.5}, {2.5}},
        Formula{"ThreadExceededNoRequests", 136, S, 1, {}, {0.0}, {0.0}},
        // The count is scaled before it is divided: 100 / 3, not 1 / 3 * 100.
        Formula{"ThreadExceededPctOneOfThree", 136, S, 1, {{{0, 0, 3}, {0, 1, 1}}}, {33.333333333333336},
                {33.333333333333336}},
        Formula{"XactDeleteDirect", 142, S, 1, {{{0, 0, 10}, {0, 1, 4}}}, {6}, {}},
        Formula{"XactInsert", 143, S, 1, {{{0, 0, 10}, {0, 1, 4}}}, {14}, {}},
        Formula{"XactUpdate", 147, S, 1, {{{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}}}, {10}, {}},
        Formula{"XactUpdateDirect", 149, S, 1, {{{0, 0, 1}, {0, 1, 2}, {0, 2, 3}}}, {6}, {}},
        // Counters that pass 2^31 still give their increase, and sums wrap
        // in 32 bits rather than overflow.
        Formula{"CountersPast2To31", 80, S, 1, {{{0, 0, 10}, {0, 1, 20}}}, {30}, {}, INT32_MAX - 5},
        Formula{"SumWrapsIn32Bits", 80, S, 2, {{{0, 0, 1500000000}, {1, 0, 1500000000}}}, {-1294967296}, {}},
        // Totals kept in double precision saturate instead of wrapping.
        Formula{"DoubleTotalsSaturate", 109, S, 1,
                {{{0, 0, 2000000000}, {0, 1, 1}}, {{0, 0, 2000000000}, {0, 1, 1}}}, {2000000000.0},
                {static_cast<double>(INT32_MAX) / 2}},
        // A level the statistic is not served at computes nothing.
        Formula{"CpuBusyAtDeviceLevel", 32, LEVEL_DEV, 1, {{{0, 0, 100}}}, {0.0}, {0.0}},
        Formula{"PrefetchAtServerLevel", 71, S, 1, {{{0, 0, 5}, {0, 8, 5}}}, {0.0}, {0.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Positions follow blocks of seven page and table types per result: 0 is deadlock_EX_INT, 14
// granted_EX_INT and 35 waited_EX_INT. A lock that was waited for was still granted, hence 10 + 3
// against 2.
TEST(CounterTable, LockHitPctCountsInstantGrantsAndWaitsAsGranted) {
  // Granted 10 (position 14), waited 3 (35), deadlocks 2 (0).
  auto cnt = Sampled(VKL_NAME_LOCK_CNT, LEVEL_LOCK_RESSUM, 1, 8, {{{0, 14, 10}, {0, 35, 3}, {0, 0, 2}}}, nullptr);
  EXPECT_EQ(cnt->GetSampleResult(0)->GetLongValue(), 13);
  EXPECT_EQ(cnt->GetSampleResult(1)->GetLongValue(), 2);
  auto pct = Sampled(VKL_NAME_LOCK_HIT_PCT, S, 1, 8, {{{0, 14, 10}, {0, 35, 3}, {0, 0, 2}}}, nullptr);
  EXPECT_DOUBLE_EQ(pct->GetSampleResult(0)->GetDoubleValue(), 13.0 / 15.0 * 100.0);
  // Instant grants (77..) count only where the server has them.
  auto instant = Sampled(VKL_NAME_LOCK_HIT_PCT, S, 1, 10, {{{0, 77, 1}, {0, 88, 1}}}, nullptr);
  EXPECT_DOUBLE_EQ(instant->GetSampleResult(0)->GetDoubleValue(), 50.0);
  // At code 8 both positions lie past the 42 in use, so no lock request is seen and the percentage
  // falls back to 100.
  auto old = Sampled(VKL_NAME_LOCK_HIT_PCT, S, 1, 8, {{{0, 77, 1}, {0, 88, 1}}}, nullptr);
  EXPECT_DOUBLE_EQ(old->GetSampleResult(0)->GetDoubleValue(), 100.0);
  EXPECT_DOUBLE_EQ(old->GetSessionResult(0)->GetDoubleValue(), 100.0);
}

// The lock breakdown against the position rule: every column gets its own
// delta, and each level's values are the sums of the columns of each
// result, type or summary, in the catalog's enumeration orders.
class LockBreakdown : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

// Works out the expected sums from the counter names alone, so the table's own grouping of columns
// is checked against a second, independent one.
TEST_P(LockBreakdown, SumsEveryUsedColumnByItsResultAndType) {
  const auto [version, level] = GetParam();
  // The order matters twice: the first three results form the granted side of the summary, and
  // "timedout" comes last so that an older server simply uses the first six.
  const std::vector<std::string> resultOrder = {"granted", "notneeded", "waited",     "didntwait",
                                                "deadlock", "interrupted", "timedout"};
  // The first seven are the types that the first 42 columns cover; the row and key types follow.
  const std::vector<std::string> typeOrder = {"EX_TAB", "SH_TAB", "EX_INT", "SH_INT", "EX_PAGE", "SH_PAGE",
                                              "UP_PAGE", "EX_ROW", "SH_ROW", "UP_ROW", "SH_NKL"};
  const bool old = version < 10;
  const size_t used = old ? 42 : 99;
  const size_t results = old ? 6 : 7;
  const size_t types = old ? 7 : 11;
  std::vector<Delta> deltas;
  // Each column gets a different, nonzero delta, so swapping two columns of different groups
  // changes the sums. All 99 move even for an older server, whose unused columns must not show up.
  for (int32_t c = 0; c < 99; ++c) deltas.push_back({0, c, c * c + 1});
  auto table = Sampled(VKL_NAME_LOCK_CNT, level, 1, version, {deltas}, nullptr);

  // The code 10 names serve both versions, as the first 42 are the same and the loop stops at the
  // columns in use.
  const std::vector<std::string> names = LockCounters(10);
  std::vector<int32_t> byResult(7), byType(11), summary(2);
  std::vector<std::vector<int32_t>> byTypeResult(11, std::vector<int32_t>(7)), byTypeSummary(11, std::vector<int32_t>(2));
  int32_t total = 0;
  for (size_t c = 0; c < used; ++c) {
    const std::string& name = names[c];
    // Cutting at the first underscore counts "granted_instant_EX_INT" under "granted".
    const std::string result = name.substr(0, name.find('_'));
    // Takes the last two parts: the search for the second underscore from the end starts just
    // before the last one, so "deadlock_EX_INT" gives "EX_INT".
    const std::string typeName = name.substr(name.rfind('_', name.rfind('_') - 1) + 1);
    const size_t x = std::find(resultOrder.begin(), resultOrder.end(), result) - resultOrder.begin();
    const size_t y = std::find(typeOrder.begin(), typeOrder.end(), typeName) - typeOrder.begin();
    // An unknown name would give the list's size as its index, past the end of the sums below.
    ASSERT_LT(x, 7u) << name;
    ASSERT_LT(y, 11u) << name;
    const int32_t d = static_cast<int32_t>(c * c + 1);
    const size_t s = x < 3 ? 0 : 1;
    total += d;
    summary[s] += d;
    byResult[x] += d;
    byType[y] += d;
    byTypeResult[y][x] += d;
    byTypeSummary[y][s] += d;
  }
  std::vector<int32_t> expected;
  switch (level) {
    case LEVEL_SERVER: expected = {total}; break;
    case LEVEL_LOCK_RESSUM: expected = summary; break;
    case LEVEL_LOCK_RES: expected.assign(byResult.begin(), byResult.begin() + static_cast<long>(results)); break;
    case LEVEL_LOCK_TYPE: expected.assign(byType.begin(), byType.begin() + static_cast<long>(types)); break;
    case LEVEL_LOCK_TYPERESSUM:
      for (size_t y = 0; y < types; ++y) expected.insert(expected.end(), byTypeSummary[y].begin(), byTypeSummary[y].end());
      break;
    // Types are the outer order and the rows are packed without gaps: the second type starts at
    // index 6 for an older server and at index 7 otherwise, for 42 or 77 values in all.
    case LEVEL_LOCK_TYPERES:
      for (size_t y = 0; y < types; ++y)
        expected.insert(expected.end(), byTypeResult[y].begin(), byTypeResult[y].begin() + static_cast<long>(results));
      break;
  }
  std::vector<int32_t> actual;
  for (size_t k = 0; k < expected.size(); ++k) actual.push_back(table->GetSampleResult(static_cast<int32_t>(k))->GetLongValue());
  EXPECT_EQ(actual, expected);
  // What lies beyond the breakdown of an older server stays 0.
  for (int32_t k = static_cast<int32_t>(expected.size()); k < table->GetResultCount(); ++k)
    EXPECT_EQ(table->GetSampleResult(k)->GetLongValue(), 0) << k;
}

// Codes 8 and 10 lie on either side of the change from 42 to 99 columns.
INSTANTIATE_TEST_SUITE_P(
    Counter, LockBreakdown,
    ::testing::Combine(::testing::Values(8, 10),
                       ::testing::Values(LEVEL_SERVER, LEVEL_LOCK_RESSUM, LEVEL_LOCK_RES, LEVEL_LOCK_TYPE,
                                         LEVEL_LOCK_TYPERESSUM, LEVEL_LOCK_TYPERES)),
    [](const auto& info) {
      return "Code" + std::to_string(std::get<0>(info.param)) + "Level" + std::to_string(std::get<1>(info.param));
    });

// Cells are rows times counters per row, as in 2 x 16 = 32 for item 71. The lock item has 99
// cells, and its results depend on the level: 11 types by 7 results make 77. No version is given
// here, so the shape has room for the largest breakdown. Result type 1 is double and 2 is long.
TEST(CounterTable, ShapesFollowTheDataItemAndLevel) {
  struct Shape {
    int32_t item, level, rows, cells, results, resultType;
  };
  for (const Shape& s : {Shape{32, S, 4, 8, 4, 1}, Shape{86, LEVEL_LOCK_TYPERES, 1, 99, 77, 2},
                         Shape{86, LEVEL_LOCK_RESSUM, 1, 99, 2, 2}, Shape{71, LEVEL_CACHE, 2, 32, 2, 1},
                         Shape{80, LEVEL_DEV, 0, 0, 0, 0}}) {
    CounterTable table(s.item, s.rows, 1, s.level, nullptr);
    ASSERT_EQ(table.CreateSubObjects(), 0) << s.item;
    EXPECT_EQ(table.GetCellCount(), s.cells) << s.item;
    EXPECT_EQ(table.GetResultCount(), s.results) << s.item;
    // Without rows there is no result whose type could be asked for.
    if (s.results > 0) {
      EXPECT_EQ(table.GetSampleResult(0)->GetType(), s.resultType) << s.item;
      EXPECT_EQ(table.GetSessionResult(s.results - 1)->GetType(), s.resultType) << s.item;
    }
  }
}

// Seven calls are refused but only four reports are left, so a caller has to check the return
// value and cannot rely on the error callback alone.
TEST(CounterTable, RefusesWhatNoCounterTableServes) {
  Reporter reporter;
  CounterTable spid(VKL_NAME_SPID, 1, 1, S, reporter.error());
  EXPECT_EQ(spid.CreateSubObjects(), 1);
  EXPECT_EQ(spid.SetIdNames(VKL_NAME_SPID, 10), 1);
  EXPECT_EQ(spid.Calculate(10), 1);
  CounterTable lock(VKL_NAME_LOCK_CNT, 1, 1, LEVEL_DEV, reporter.error());
  EXPECT_EQ(lock.CreateSubObjects(), 1);
  CounterTable single(VKL_NAME_NET_BYTE_IO, 1, 1, S, reporter.error());
  ASSERT_EQ(single.CreateSubObjects(), 0);
  EXPECT_EQ(single.SetGroupName(0, VKL_NAME_NET_BYTE_IO, 10, 3), 1);  // has no per-instance group
  std::string name;
  // The table has one row and two counters, so 1 and 2 are the first indexes past the end.
  EXPECT_EQ(single.GetGroupName(1, &name), 1);
  EXPECT_EQ(single.GetIdName(2, &name), 1);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 84},
                                            {VKL_ERR_INTERNAL, 3, 2, 89},
                                            {VKL_ERR_INTERNAL, 3, 2, 84},
                                            {VKL_ERR_INTERNAL, 3, 2, 88}}));
}

// Cells are matched to sample rows by their ids, row by row. The partial sample lacks (11, 0), so
// the first device takes its new values, 2 to 6 giving a delta of 4, while the second keeps its
// old ones, even for the counter the sample does hold.
TEST(CounterTable, UpdateStopsAtTheFirstCounterTheSampleLacks) {
  Reporter reporter;
  CounterTable table(VKL_NAME_DEV_IO, 2, LEVEL_DEV, S, reporter.error());
  ASSERT_EQ(table.CreateSubObjects(), 0);
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c) {
      table.GetSampleCell(r, c)->SetGroupId(10 + r);
      table.GetSampleCell(r, c)->SetCounterId(c);
    }
  auto whole = Sample({{10, 0, 1}, {10, 1, 2}, {11, 0, 3}, {11, 1, 4}}, reporter.error());
  ASSERT_EQ(table.Update(whole.get()), 0);
  auto partial = Sample({{10, 0, 5}, {10, 1, 6}, {11, 1, 8}}, reporter.error());
  EXPECT_EQ(table.Update(partial.get()), 1);
  EXPECT_EQ(table.GetSampleCell(0, 1)->GetDelta(), 4);
  EXPECT_EQ(table.GetSampleCell(1, 0)->GetCurrent(), 3);
  EXPECT_EQ(table.GetSampleCell(1, 1)->GetCurrent(), 4);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}}));
}

struct TableFill {
  const char* name;
  int32_t item;
  int32_t level;
  int32_t stat;
  int32_t rows;
  int32_t version;
  std::vector<Delta> deltas;
  int kind;
  std::vector<std::string> values;  // as text
};

// The leading letter keeps the types apart: "S2" is a device name and "L2" a count, though both
// read 2.
std::string Text(const OVItem* v) {
  switch (v->GetItemTypeVal()) {
    case OV_ITEM_LONG: return "L" + std::to_string(v->GetOVLongItem());
    case OV_ITEM_DOUBLE: return "D" + std::to_string(v->GetOVDoubleItem());
    case OV_ITEM_STRING: return std::string("S") + v->GetOVStringItem();
    default: return "?";
  }
}

class TableFills : public ::testing::TestWithParam<TableFill> {};

// Takes a calculated table through Fill into a new item, so the values must come out in entry
// order and in the type that the statistic asks for.
TEST_P(TableFills, WriteOneValuePerEntry) {
  const TableFill& f = GetParam();
  Reporter reporter;
  auto table = Sampled(f.item, f.level, f.rows, f.version, {f.deltas}, reporter.error());
  auto item = Item(f.item, f.stat, f.level, reporter.error());
  ASSERT_EQ(item->IsValid(), 1);
  ASSERT_EQ(table->Fill(f.version, item.get()), 0);
  std::vector<std::string> values;
  for (uint32_t k = 0; k < ValueCount(*item); ++k) {
    const OVItem* v = Value(*item, k);
    values.push_back(Text(v));
    // Values that carry their own session or level have no running part.
    if (f.item != VKL_NAME_DEV_IO && f.item != VKL_NAME_LOCK_CNT && v->GetItemTypeVal() == OV_ITEM_DOUBLE) {
      EXPECT_EQ(v->GetDoubleCurVal(), 0.0);
      EXPECT_EQ(v->GetDoublePrevVal(), 0.0);
    }
  }
  EXPECT_EQ(values, f.values);
  EXPECT_TRUE(Reports().empty());
}

// A rate is written as a double holding the plain sum, 7 + 3 as "D10.000000", while the value of
// the same item is a long. The level sets the number of values: one per device or cache, one for
// the server, and six or seven lock results depending on the version. Column 88 is a timeout, so
// its 4 lands in the seventh.
INSTANTIATE_TEST_SUITE_P(
    Counter, TableFills,
    ::testing::Values(
        TableFill{"DevIoRatePerDevice", 80, LEVEL_DEV, VKL_STAT_RATE_SAMPLE, 2, 10,
                  {{0, 0, 7}, {0, 1, 3}, {1, 0, 9}, {1, 1, 5}}, 0, {"D10.000000", "D14.000000"}},
        TableFill{"DevIoValueServer", 80, S, VKL_STAT_VALUE_SESSION, 2, 10, {{0, 0, 7}, {1, 1, 5}}, 0, {"L12"}},
        TableFill{"CacheHitPctSessionPerCache", 66, LEVEL_CACHE, VKL_STAT_VALUE_SESSION, 2, 10,
                  {{0, 0, 9}, {0, 1, 10}, {1, 0, 1}, {1, 1, 4}}, 0, {"D90.000000", "D25.000000"}},
        TableFill{"LockResultsCode8", 86, LEVEL_LOCK_RES, VKL_STAT_VALUE_SAMPLE, 1, 8, {{0, 14, 4}}, 0,
                  {"L4", "L0", "L0", "L0", "L0", "L0"}},
        TableFill{"LockResultsCode10", 86, LEVEL_LOCK_RES, VKL_STAT_VALUE_SAMPLE, 1, 10, {{0, 88, 4}}, 0,
                  {"L0", "L0", "L0", "L0", "L0", "L0", "L4"}},
        TableFill{"MostActiveDevName", 102, S, VKL_STAT_VALUE_SAMPLE, 3, 10, {{0, 0, 1}, {1, 0, 2}, {2, 1, 3}}, 0,
                  {"S2"}},
        TableFill{"MostActiveDevIoSession", 101, S, VKL_STAT_VALUE_SESSION, 2, 10, {{0, 0, 1}, {1, 0, 2}}, 0,
                  {"L2"}},
        TableFill{"PacketSizeSession", 108, S, VKL_STAT_VALUE_SESSION, 1, 10, {{0, 0, 1000}, {0, 1, 4}}, 0,
                  {"D250.000000"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A view keeps its running part inside the item's values. Fill must therefore write the new 7 over
// the 5 already there; replacing the object would lose the previous value of 3. The second device
// has no value yet, so one is added.
TEST(CounterTable, FillSetsExistingValuesInPlaceAndAppendsTheRest) {
  Reporter reporter;
  auto table = Sampled(VKL_NAME_DEV_IO, LEVEL_DEV, 2, 10, {{{0, 0, 7}, {1, 0, 9}}}, reporter.error());
  auto item = Item(VKL_NAME_DEV_IO, VKL_STAT_VALUE_SAMPLE, LEVEL_DEV, reporter.error());
  ASSERT_EQ(item->AddItemToItemList(std::make_unique<OVLongItem>(5, nullptr)), 0);
  // Kept to show afterwards that the value is still the same object.
  OVItem* first = item->GetPtrCurrentList()->operator[](0);
  first->SetLongPrevVal(3);
  ASSERT_EQ(table->Fill(10, item.get()), 0);
  ASSERT_EQ(ValueCount(*item), 2u);
  EXPECT_EQ(Value(*item, 0), first);
  EXPECT_EQ(first->GetOVLongItem(), 7);
  EXPECT_EQ(first->GetLongPrevVal(), 3);  // the view's running part stays
  EXPECT_EQ(Value(*item, 1)->GetOVLongItem(), 9);
}

// The three refusals are a level that the table does not serve, a table without cells and an item
// of another name. Each leaves one report and no value.
TEST(CounterTable, RefusedFillsWriteNothing) {
  Reporter reporter;
  auto devices = Sampled(VKL_NAME_DEV_IO, LEVEL_DEV, 2, 10, {{{0, 0, 7}}}, reporter.error());
  // A table of no devices has nothing to fill and is never calculated.
  CounterTable none(VKL_NAME_DEV_IO, 0, LEVEL_DEV, LEVEL_DEV, reporter.error());
  ASSERT_EQ(none.CreateSubObjects(), 0);
  EXPECT_FALSE(none.HasCells());
  // Having nothing to calculate counts as success here, unlike filling from the same table below.
  EXPECT_EQ(none.Calculate(10), 0);
  auto atProcess = Item(VKL_NAME_DEV_IO, VKL_STAT_VALUE_SAMPLE, LEVEL_PROCESS, reporter.error());
  auto atDevice = Item(VKL_NAME_DEV_IO, VKL_STAT_VALUE_SAMPLE, LEVEL_DEV, reporter.error());
  auto other = Item(VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE, S, reporter.error());
  EXPECT_EQ(devices->Fill(10, atProcess.get()), 1);
  EXPECT_EQ(none.Fill(10, atDevice.get()), 1);
  EXPECT_EQ(devices->Fill(10, other.get()), 1);
  EXPECT_EQ(ValueCount(*atProcess) + ValueCount(*atDevice) + ValueCount(*other), 0u);
  EXPECT_EQ(Reports(), std::vector<Report>(3, Report{VKL_ERR_INTERNAL, 3, 2, 82}));
}

}  // namespace
