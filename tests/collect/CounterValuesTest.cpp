// Counter cells, single-counter items, result cells and the mapping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/collect/CounterItem.h"
#include "src/collect/CounterMapping.h"
#include "src/collect/CounterObject.h"
#include "src/core/Catalog.h"
#include "tests/collect/CounterSupport.h"
#include "vkl.h"

using namespace countertest;

namespace {

// Checks the small parts under the counter tables, each on its own. A cell turns successive
// samples into deltas, and a counter item finds its row in a sample by group and counter id and
// then writes one value to a data item. The ids come from names, which the mapping looks up in the
// groups it was given. Setting the ids and updating from a sample therefore come before a fill,
// and the reports collected by the callback show which calls failed.
struct Sequence {
  const char* name;
  std::vector<int32_t> samples;
  std::vector<int32_t> deltas;
  int32_t current;
  int32_t previous;
};

class SampleSequence : public ::testing::TestWithParam<Sequence> {};

// The deltas are read after each sample, since a cell keeps just its current and previous values.
// Setting values alone leaves the session total at 0.
TEST_P(SampleSequence, DeltasFollowTheSamples) {
  const Sequence& s = GetParam();
  CounterObject cell;
  std::vector<int32_t> deltas;
  for (int32_t v : s.samples) {
    cell.SetValue(v);
    deltas.push_back(cell.GetDelta());
  }
  EXPECT_EQ(deltas, s.deltas);
  EXPECT_EQ(cell.GetCurrent(), s.current);
  EXPECT_EQ(cell.GetPrevious(), s.previous);
  EXPECT_EQ(cell.GetSessionTotal(), 0);
}

// The first delta is 0 whatever the value, as there is nothing to compare it with. In
// "WrapsPast2To31" the counter takes 4 steps to the maximum, 1 to wrap and 5 more, which makes 10.
// A fall that is no wrap stays negative, as in 20 - 50 = -30.
INSTANTIATE_TEST_SUITE_P(
    Counter, SampleSequence,
    ::testing::Values(Sequence{"Steady", {100, 130, 130}, {0, 30, 0}, 130, 130},
                      // The first sample of a counter that starts at 0 is a
                      // sample all the same; its first increase counts.
                      Sequence{"StartsAtZero", {0, 0, 5, 9}, {0, 0, 5, 4}, 9, 5},
                      Sequence{"ServerRestarted", {50, 20}, {0, -30}, 20, 50},
                      // Past 2^31 the 32-bit value turns negative; the
                      // difference is still the increase.
                      Sequence{"WrapsPast2To31", {INT32_MAX - 4, INT32_MIN + 5}, {0, 10}, INT32_MIN + 5,
                               INT32_MAX - 4},
                      Sequence{"WrapsPast2To32", {-3, 7}, {0, 10}, 7, -3}),
    [](const auto& info) { return std::string(info.param.name); });

// Both ids have to match: rows (3, 8) and (2, 9) each share one with the cell and are passed over.
// The first (3, 9) row gives 40 and its duplicate 99 is ignored, so the next sample of 55 makes a
// delta of 15.
TEST(CounterObject, UpdateTakesTheFirstMatchingRowAndReportsAMissingOne) {
  Reporter reporter;
  CounterObject cell;
  cell.SetPtrError(reporter.error());
  cell.SetGroupId(3);
  cell.SetCounterId(9);
  auto first = Sample({{3, 8, 1}, {2, 9, 1}, {3, 9, 40}, {3, 9, 99}}, reporter.error());
  ASSERT_EQ(cell.Update(first.get()), 0);
  auto second = Sample({{3, 9, 55}}, reporter.error());
  ASSERT_EQ(cell.Update(second.get()), 0);
  EXPECT_EQ(cell.GetDelta(), 15);
  EXPECT_TRUE(Reports().empty());

  auto missing = Sample({{3, 8, 1000}, {9, 3, 1000}}, reporter.error());
  EXPECT_EQ(cell.Update(missing.get()), 1);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}}));
  // A failed update changes nothing, so the last good delta can still be read.
  EXPECT_EQ(cell.GetCurrent(), 55);
  EXPECT_EQ(cell.GetPrevious(), 40);
  EXPECT_EQ(cell.GetDelta(), 15);
}

// Setting the other kind of value is silently ignored and reading it gives 0, so code that holds a
// result by its base type must ask for the type first.
TEST(CalcObject, EachKindAnswersOnlyItsOwnValue) {
  DoubleCalcObject d;
  LongCalcObject l;
  CalcObject& dc = d;
  CalcObject& lc = l;
  dc.SetDoubleValue(12.5);
  dc.SetLongValue(7);
  lc.SetLongValue(7);
  lc.SetDoubleValue(12.5);
  EXPECT_EQ(d.GetType(), 1);
  EXPECT_EQ(l.GetType(), 2);
  EXPECT_EQ(dc.GetDoubleValue(), 12.5);
  EXPECT_EQ(dc.GetLongValue(), 0);
  EXPECT_EQ(lc.GetLongValue(), 7);
  EXPECT_EQ(lc.GetDoubleValue(), 0.0);
}

// Converting a double outside the 32-bit range to an integer is undefined in C++, so the limits
// are applied first. Fractions are cut toward zero, and 0.0 / 0.0, which is not a number, becomes
// 0.
TEST(ClampToLong, ClampsBeforeTruncating) {
  EXPECT_EQ(ClampToLong(3.9), 3);
  EXPECT_EQ(ClampToLong(-3.9), -3);
  EXPECT_EQ(ClampToLong(1e12), INT32_MAX);
  EXPECT_EQ(ClampToLong(-1e12), INT32_MIN);
  EXPECT_EQ(ClampToLong(0.0 / 0.0), 0);
}

// The same counter moves from group "performance" at code 2 to "network" at code 4, so names have
// to be set for the server's own version. A refused name stays empty.
TEST(CounterItem, NamesComeFromTheMasterTableByVersion) {
  Reporter reporter;
  CounterItem bytes(VKL_NAME_NET_BYTES_RCVD, LEVEL_SERVER, reporter.error());
  ASSERT_EQ(bytes.SetGroupName(VKL_NAME_NET_BYTES_RCVD, 2), 0);
  ASSERT_EQ(bytes.SetIdName(VKL_NAME_NET_BYTES_RCVD, 2), 0);
  EXPECT_EQ(bytes.GetGroupName(), "performance");
  EXPECT_EQ(bytes.GetIdName(), "total_bytes_received");
  ASSERT_EQ(bytes.SetGroupName(VKL_NAME_NET_BYTES_RCVD, 4), 0);
  EXPECT_EQ(bytes.GetGroupName(), "network");

  CounterItem none(VKL_NAME_SPID, LEVEL_SERVER, reporter.error());
  EXPECT_EQ(none.SetGroupName(VKL_NAME_SPID, 10), 1);
  EXPECT_EQ(none.SetIdName(VKL_NAME_SPID, 10), 1);
  EXPECT_TRUE(none.GetGroupName().empty());
  EXPECT_TRUE(none.GetIdName().empty());
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_MISSING_DATAITEM, 3, 2, 81},
                                            {VKL_ERR_MISSING_DATAITEM, 3, 2, 81}}));
}

struct ItemFill {
  const char* name;
  int32_t item;
  int32_t stat;
  std::vector<int32_t> samples;
  int fills;
  int kind;  // item type of the value, 0 for a refused fill
  double value;
};

constexpr int32_t kAverageItem = VKL_NAME_STP_CPU_TIME;

class CounterItemFill : public ::testing::TestWithParam<ItemFill> {};

TEST_P(CounterItemFill, WritesOneValue) {
  const ItemFill& f = GetParam();
  Reporter reporter;
  CounterItem counter(f.item, LEVEL_SERVER, reporter.error());
  counter.SetGroupId(1);
  counter.SetCounterId(1);
  // No counter statistic has an average; the refusal is shown with one that does.
  auto item = f.stat == VKL_STAT_AVG_SAMPLE
                  ? std::make_unique<DataItem>(kAverageItem, f.stat, reporter.error())
                  : Item(f.item, f.stat, LEVEL_SERVER, reporter.error());
  ASSERT_EQ(item->IsValid(), 1);
  int result = 0;
  // With {100, 130} and two fills the samples become 100, 130 and 170.
  std::vector<int32_t> samples = f.samples;
  // Each later fill follows one more sample, 40 up.
  for (int i = 1; i < f.fills; ++i) samples.push_back(samples.back() + 40);
  for (size_t i = 0; i < samples.size(); ++i) {
    auto sample = Sample({{1, 1, samples[i]}}, reporter.error());
    ASSERT_EQ(counter.Update(sample.get()), 0);
    // Filling starts with the last listed sample, so the earlier ones serve only as a baseline.
    // The second fill writes 170 - 130 = 40 over the 30 from the first.
    if (i + 1 >= f.samples.size()) result = counter.Fill(item.get());
  }
  if (f.kind == 0) {
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ValueCount(*item), 0u);
    EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 81}}));
    return;
  }
  ASSERT_EQ(result, 0);
  ASSERT_EQ(ValueCount(*item), 1u);
  const OVItem* value = Value(*item, 0);
  ASSERT_EQ(value->GetItemTypeVal(), f.kind);
  // Long values are read as a double too, so it is the type check above that tells a long 30 from
  // a double 30.
  EXPECT_EQ(value->GetOVDoubleItem(), f.value);
}

// "LevelNotDelta" repeats 2048, where a delta would give 0.
INSTANTIATE_TEST_SUITE_P(
    Counter, CounterItemFill,
    ::testing::Values(
        // A packet size reports its level, not its change.
        ItemFill{"LevelNotDelta", VKL_NAME_NET_MAX_PKT_SIZE, VKL_STAT_VALUE_SAMPLE, {2048, 2048}, 1,
                 OV_ITEM_LONG, 2048},
        ItemFill{"DeltaAsLong", VKL_NAME_XACT, VKL_STAT_VALUE_SESSION, {100, 130}, 1, OV_ITEM_LONG, 30},
        ItemFill{"DeltaAsDouble", VKL_NAME_XACT, VKL_STAT_RATE_SAMPLE, {100, 130}, 1, OV_ITEM_DOUBLE, 30},
        // Filled again, the one value carries the newer number.
        ItemFill{"SecondFillSetsInPlace", VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE, {100, 130}, 2,
                 OV_ITEM_LONG, 40},
        ItemFill{"AverageRefused", VKL_NAME_XACT, VKL_STAT_AVG_SAMPLE, {100, 130}, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds the awkward cases on purpose: a group with no counters and two groups that share a name.
std::vector<GroupInfo> Groups() {
  std::vector<GroupInfo> groups(3);
  groups[0].id = 4;
  groups[0].name = "access";
  groups[0].ptrSubGroupInfoSet.resize(2);
  groups[0].ptrSubGroupInfoSet[0].id = 1;
  groups[0].ptrSubGroupInfoSet[0].name = "xacts";
  groups[0].ptrSubGroupInfoSet[1].id = 2;
  groups[0].ptrSubGroupInfoSet[1].name = "delete";
  groups[1].id = 9;
  groups[1].name = "lock";
  groups[2].id = 5;
  groups[2].name = "access";  // a second group of that name is never found
  return groups;
}

// Names must match in full and in case, so "Access", "acces" and an empty name all miss. An
// unknown group id misses as well.
TEST(CounterMapping, FindsExactNamesAndReportsEveryMiss) {
  Reporter reporter;
  CounterMapping mapping(Groups(), reporter.error());
  int32_t id = -1;
  EXPECT_EQ(mapping.GetGroupId("access", &id), 0);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(mapping.GetSubGroupId(4, "delete", &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_TRUE(Reports().empty());

  EXPECT_EQ(mapping.GetGroupId("Access", &id), 1);
  EXPECT_EQ(mapping.GetGroupId("acces", &id), 1);
  EXPECT_EQ(mapping.GetGroupId("", &id), 1);
  EXPECT_EQ(mapping.GetSubGroupId(7, "xacts", &id), 1);
  EXPECT_EQ(mapping.GetSubGroupId(9, "deadlocks", &id), 1);  // a group without counters
  EXPECT_EQ(mapping.GetSubGroupId(4, "Xacts", &id), 1);
  EXPECT_EQ(mapping.GetSubGroupId(4, "", &id), 1);
  // A miss leaves the caller's id alone: it still holds the 2 from the last lookup that succeeded.
  EXPECT_EQ(id, 2);
  EXPECT_EQ(Reports(), std::vector<Report>(7, Report{VKL_ERR_INTERNAL, 3, 2, 0}));

  CounterMapping empty({}, reporter.error());
  EXPECT_EQ(empty.GetGroupId("access", &id), 1);
  EXPECT_EQ(empty.GetSubGroupId(4, "xacts", &id), 1);
  EXPECT_EQ(Reports().size(), 9u);
}

}  // namespace
