// The counter set: its pools mapped to a server's ids, enabling, sampling
// (including the sample a new view takes) and filling by name and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/collect/Counters.h"
#include "src/core/Catalog.h"
#include "tests/collect/CounterSupport.h"
#include "vkl.h"

using namespace countertest;

namespace {

// A server layout naming every counter the pools use (groups and counters
// numbered in the order first met), optionally without one group.
std::vector<GroupInfo> LayoutOf(const Counters& counters, const std::string& without = "") {
  // The map sorts the groups by name, so group ids follow name order, while the counters within a
  // group keep the order they were first met in.
  std::map<std::string, std::vector<std::string>> names;
  // A counter named by several items or table columns is listed once, so each user of that name
  // maps to the same id.
  auto add = [&](const std::string& group, const std::string& counter) {
    auto& list = names[group];
    if (std::find(list.begin(), list.end(), counter) == list.end()) list.push_back(counter);
  };
  for (CounterPool* pool : counters.GetPools()) {
    for (int32_t i = 0; i < pool->GetItemCount(); ++i)
      add(pool->GetItem(i)->GetGroupName(), pool->GetItem(i)->GetIdName());
    // In a table the row gives the group and the column gives the counter, so 2 rows of 3 counters
    // add up to 6 pairs.
    for (int32_t t = 0; t < pool->GetTableCount(); ++t) {
      CounterTable* table = pool->GetTable(t);
      for (int32_t r = 0; r < table->GetRows(); ++r)
        for (int32_t c = 0; c < table->GetCountersPerRow(); ++c) {
          std::string group, counter;
          table->GetGroupName(r, &group);
          table->GetIdName(c, &counter);
          add(group, counter);
        }
    }
  }
  std::vector<GroupInfo> groups;
  int32_t id = 100;
  for (const auto& [group, list] : names) {
    // The left-out group is skipped before an id is taken, so the remaining groups are still
    // numbered 100, 101 and on without a gap.
    if (group == without) continue;
    GroupInfo g;
    g.id = id++;
    g.name = group;
    for (size_t c = 0; c < list.size(); ++c) {
      SubGroupInfo s;
      // Counter ids start at 1 in each group. An id of 0 is read as "not mapped" below, and
      // samples that grow by the counter id need a step other than 0.
      s.id = static_cast<int32_t>(c + 1);
      s.name = list[c];
      g.ptrSubGroupInfoSet.push_back(s);
    }
    groups.push_back(g);
  }
  return groups;
}

// Keeps a counter set together with the mapping its ids came from. Samples must be built from this
// same mapping, or their rows would carry ids the counters do not look for.
struct Set {
  std::unique_ptr<Counters> counters;
  std::unique_ptr<CounterMapping> mapping;
};

// Init has to come before LayoutOf, which reads the names from the pools' items and tables, and
// the mapping has to exist before the pools can take ids from it. The checks are EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
Set MadeAndMapped(int32_t version, Error* error) {
  Set s;
  s.counters = Counters::Make(CounterInstances{version, {0, 1}, {0, 1}, {0, 1}}, error);
  for (CounterPool* pool : s.counters->GetPools()) EXPECT_EQ(pool->Init(), 0);
  s.mapping = std::make_unique<CounterMapping>(LayoutOf(*s.counters), error);
  for (CounterPool* pool : s.counters->GetPools()) EXPECT_EQ(pool->MapNamesToIds(*s.mapping), 0);
  return s;
}

// A sample in which counter (g, c) reads value(g, c).
template <class F>
std::unique_ptr<VKLTable> SampleOf(const CounterMapping& mapping, F value, Error* error) {
  // One row for each counter of the mapping, whether enabled or not, so a test can enable what it
  // likes and still find its reading.
  std::vector<Row> rows;
  for (const GroupInfo& g : mapping.GetGroups())
    for (const SubGroupInfo& c : g.ptrSubGroupInfoSet) rows.push_back({g.id, c.id, value(g.id, c.id)});
  return Sample(rows, error);
}

TEST(Counters, MappingFailsAtTheFirstNameTheServerLacks) {
  Reporter reporter;
  auto counters = Counters::Make(CounterInstances{10, {0}, {0}, {0}}, reporter.error());
  CounterPool& first = *counters->GetPools()[0];
  ASSERT_EQ(first.Init(), 0);
  CounterMapping noAccess(LayoutOf(*counters, "access"), reporter.error());
  EXPECT_EQ(first.MapNamesToIds(noAccess), 1);
  // Comparing the whole list also proves that mapping stopped: going on to later "access" items
  // would have added more reports.
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}}));
  // The items before the first "access" one have their ids, the rest none.
  EXPECT_NE(first.GetItem(4)->GetGroupId(), 0);
  EXPECT_EQ(first.GetItem(5)->GetGroupName(), "access");
  EXPECT_EQ(first.GetItem(5)->GetGroupId(), 0);
  EXPECT_EQ(first.GetItem(6)->GetCounterId(), 0);
}

TEST(Counters, EnableAndFindGoByNameAndLevel) {
  Reporter reporter;
  Set s = MadeAndMapped(2, reporter.error());
  CounterPool& pool = *s.counters->GetPools()[0];
  // Enable takes no level, so it switches on both tables that serve this name, 8 and 9.
  // FindDataItem below does take one and settles on table 9.
  EXPECT_EQ(s.counters->Enable(VKL_NAME_DEV_IO), 0);
  EXPECT_EQ(pool.GetTable(8)->GetEnabled(), 1);
  EXPECT_EQ(pool.GetTable(9)->GetEnabled(), 1);
  EXPECT_EQ(pool.GetTable(7)->GetEnabled(), 0);
  int isItem = 0, isTable = 0;
  int32_t index = -1;
  EXPECT_EQ(pool.FindDataItem(VKL_NAME_DEV_IO, LEVEL_DEV, &isItem, &isTable, &index), 0);
  EXPECT_EQ(isTable, 1);
  EXPECT_EQ(index, 9);
  // Cleared by hand so that the failing search below can show it does not set the flag. The index
  // is left at 9 for the same reason: a miss must not disturb it.
  isTable = 0;
  EXPECT_EQ(pool.FindDataItem(VKL_NAME_DEV_IO, LEVEL_PROCESS, &isItem, &isTable, &index), 1);
  EXPECT_EQ(isTable, 0);
  EXPECT_EQ(index, 9);
  // A name no pool serves enables nothing and reports nothing.
  EXPECT_EQ(s.counters->Enable(VKL_NAME_SPID), 1);
  EXPECT_EQ(s.counters->IsUnknownName(VKL_NAME_SPID), 1);
  EXPECT_EQ(s.counters->IsUnknownName(VKL_NAME_CPU_BUSY_PCT), 0);
  EXPECT_TRUE(Reports().empty());
  // Filling is stricter than enabling: a name that is served, asked for at a level that is not,
  // fails with a report.
  auto unserved = Item(VKL_NAME_DEV_IO, VKL_STAT_VALUE_SAMPLE, LEVEL_PROCESS, reporter.error());
  EXPECT_EQ(s.counters->FillDataItemWithValues(unserved.get()), 1);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}}));
}

// Transaction updates are one counter up to code 4 and the sum of four from
// code 6 on.
class XactUpdate : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(XactUpdate, IsServedByTheSetOfTheVersion) {
  const auto [version, expected] = GetParam();
  Reporter reporter;
  Set s = MadeAndMapped(version, reporter.error());
  ASSERT_EQ(s.counters->Enable(VKL_NAME_XACT_UPDATE), 0);
  // Counter (g, c) advances by c per sample.
  for (int32_t k = 0; k < 2; ++k) {
    // Two samples are needed for a difference. Counter c reads 5000 and then 5000 + c, so its
    // increase equals its own id, and the large base would show up if a reading were used in place
    // of the increase.
    auto sample = SampleOf(*s.mapping, [k](int32_t, int32_t c) { return 5000 + k * c; }, reporter.error());
    ASSERT_EQ(s.counters->UpdateFromResult(sample.get()), 0);
  }
  EXPECT_EQ(s.counters->CalculateTables(), 0);
  auto item = Item(VKL_NAME_XACT_UPDATE, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER, reporter.error());
  ASSERT_EQ(s.counters->FillDataItemWithValues(item.get()), 0);
  ASSERT_EQ(ValueCount(*item), 1u);
  const CounterMapping& m = *s.mapping;
  int32_t group = 0, sum = 0;
  ASSERT_EQ(m.GetGroupId("access", &group), 0);
  const std::vector<std::string> parts =
      version <= 4 ? std::vector<std::string>{"update"}
                   : std::vector<std::string>{"deferred_update", "direct_inplace_update", "direct_notinplace_update",
                                              "direct_expensive_update"};
  for (const auto& name : parts) {
    int32_t id = 0;
    ASSERT_EQ(m.GetSubGroupId(group, name, &id), 0);
    sum += id;
  }
  // Each part grew by its id, so the filled value must be the sum of the ids. Parts with ids 3, 4,
  // 5 and 6 would give 18, and a part left out or counted twice changes the total.
  EXPECT_EQ(Value(*item, 0)->GetOVLongItem(), sum);
  EXPECT_EQ(static_cast<int32_t>(parts.size()), expected);
  EXPECT_TRUE(Reports().empty());
}

// The second number is how many counters make up the value, checked against the list of parts. The
// names come out as Code2, Code4 and so on, since gtest accepts no punctuation in them.
INSTANTIATE_TEST_SUITE_P(Counters, XactUpdate,
                         ::testing::Values(std::make_tuple(2, 1), std::make_tuple(4, 1), std::make_tuple(6, 4),
                                           std::make_tuple(8, 4), std::make_tuple(10, 4)),
                         [](const auto& info) { return "Code" + std::to_string(std::get<0>(info.param)); });

TEST(Counters, ANewViewsSampleLeavesTheCountersOthersUse) {
  Reporter reporter;
  Set s = MadeAndMapped(10, reporter.error());
  int32_t round = 0;
  // Each call starts a new round in which counter c reads round * 10 * c. The returned sample
  // lives only to the end of the calling statement, so the update must take what it needs before
  // it returns.
  auto next = [&]() {
    ++round;
    return SampleOf(*s.mapping, [round](int32_t, int32_t c) { return round * 10 * c; }, reporter.error());
  };
  ASSERT_EQ(s.counters->Enable(VKL_NAME_XACT), 0);
  ASSERT_EQ(s.counters->UpdateNewFromResult(next().get()), 0);  // the first view is made
  ASSERT_EQ(s.counters->UpdateFromResult(next().get()), 0);     // a refresh
  CounterItem& xact = *s.counters->GetPools()[0]->GetItem(5);
  const int32_t step = 10 * xact.GetCounterId();
  ASSERT_EQ(xact.GetCell().GetDelta(), step);
  // A second view enables another counter and takes its own sample: the
  // counter the first view uses keeps its last refresh.
  ASSERT_EQ(s.counters->Enable(VKL_NAME_XACT_DELETE), 0);
  ASSERT_EQ(s.counters->Enable(VKL_NAME_XACT), 0);
  ASSERT_EQ(s.counters->UpdateNewFromResult(next().get()), 0);
  CounterItem& del = *s.counters->GetPools()[0]->GetItem(6);
  // Round 3 offered xact 3 * step, but it stays at the 2 * step of round 2, although the second
  // view enabled it again. The newly enabled counter takes its first reading here and so has no
  // increase yet.
  EXPECT_EQ(xact.GetCell().GetCurrent(), 2 * step);
  EXPECT_TRUE(del.GetCell().IsSampled());
  EXPECT_EQ(del.GetCell().GetDelta(), 0);
  // The next refresh gives the first counter the increase of two rounds.
  ASSERT_EQ(s.counters->UpdateFromResult(next().get()), 0);
  // From 2 * step in round 2 to 4 * step in round 4. The other counter was last read in round 3,
  // so it gains a single round.
  EXPECT_EQ(xact.GetCell().GetDelta(), 2 * step);
  EXPECT_EQ(del.GetCell().GetDelta(), 10 * del.GetCounterId());
}

TEST(Counters, ASampleLackingACounterStopsTheUpdateThere) {
  Reporter reporter;
  Set s = MadeAndMapped(10, reporter.error());
  ASSERT_EQ(s.counters->Enable(VKL_NAME_XACT), 0);
  ASSERT_EQ(s.counters->Enable(VKL_NAME_THREAD_EXCEEDED_MAX), 0);
  auto empty = Sample({}, reporter.error());
  // Two counters are enabled and neither is in the sample, yet one report is expected, because the
  // update gives up at the first it cannot find.
  EXPECT_EQ(s.counters->UpdateFromResult(empty.get()), 1);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 0}}));
}

TEST(Counters, TablesOfNoInstancesAreSkipped) {
  Reporter reporter;
  auto counters = Counters::Make(CounterInstances{10, {}, {}, {}}, reporter.error());
  for (CounterPool* pool : counters->GetPools()) ASSERT_EQ(pool->Init(), 0);
  ASSERT_EQ(counters->Enable(VKL_NAME_CPU_BUSY_PCT), 0);
  auto empty = Sample({}, reporter.error());
  // With empty instance lists there is nothing to look up, so a sample without rows is no error,
  // and neither is the missing name mapping. Only the fill fails, with 82 in the last field of its
  // report where an unserved level gives 0.
  EXPECT_EQ(counters->UpdateFromResult(empty.get()), 0);
  EXPECT_EQ(counters->CalculateTables(), 0);
  auto item = Item(VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER, reporter.error());
  EXPECT_EQ(counters->FillDataItemWithValues(item.get()), 1);
  EXPECT_EQ(ValueCount(*item), 0u);
  EXPECT_EQ(Reports(), (std::vector<Report>{{VKL_ERR_INTERNAL, 3, 2, 82}}));
}

}  // namespace
