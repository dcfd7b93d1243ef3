// The counter sets' pools as the Velkor Server must name them, per server
// version code, for a server of two engines, two devices and two data
// caches: every member's data item, rows, row kind, level, group per row,
// counter per column, and cell and result counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/collect/Counters.h"
#include "tests/collect/CounterSupport.h"
#include "vkl.h"

using namespace countertest;

namespace {

using Lines = std::vector<std::string>;

// Writes out, for each server version code, the lines that describe the expected counter pools,
// and compares them with lines dumped from the pools that Counters::Make builds. Expected picks
// the pool functions for a version, and Dump walks a real pool, items first and then tables. Both
// sides format through ItemLine and TableLine, so a difference comes from the content and not from
// the layout. The comparison goes by position: the order of pools, of lines and of names within a
// line all count.
const std::vector<int32_t> kCaches = {0, 2};
// The ids have gaps on purpose of the check: the second device must be named disk_4, which a name
// made from the row number would miss.
const std::vector<int32_t> kDevices = {1, 4};
const std::vector<int32_t> kEngines = {0, 3};

std::string Join(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) s += (s.empty() ? "" : ",") + p;
  return s;
}

// The level is fixed text here, so Dump checks the real level of an item separately.
std::string ItemLine(int32_t item, const std::string& group, const std::string& counter) {
  return "item " + std::to_string(item) + " level 1 | " + group + " | " + counter;
}

// A table line; groups are one per row, results follow from the shape.
std::string TableLine(int32_t item, int32_t kind, int32_t level, const std::vector<std::string>& groups,
                      const std::vector<std::string>& counters, int32_t results) {
  // Cells are rows times counters: two engines with two tick counters make 4. The result count is
  // passed in because it depends on the level and cannot be worked out from the names.
  return "table " + std::to_string(item) + " kind " + std::to_string(kind) + " level " +
         std::to_string(level) + " cells " + std::to_string(groups.size() * counters.size()) +
         " results " + std::to_string(results) + " | " + Join(groups) + " | " + Join(counters);
}

std::vector<std::string> PerInstance(const std::string& prefix, const std::vector<int32_t>& ids) {
  std::vector<std::string> names;
  for (int32_t id : ids) names.push_back(prefix + std::to_string(id));
  return names;
}

// Without from2k the list starts at 4 and has eight names, with it nine. The suffix is a parameter
// because the "bufgrab_ref_" names end in a capital K and the others in a small one.
std::vector<std::string> Sizes(const std::string& prefix, const char* k, bool from2k) {
  std::vector<std::string> names;
  for (int size : {2, 4, 8, 16, 32, 64, 128, 256, 512})
    if (from2k || size > 2) names.push_back(prefix + std::to_string(size) + k);
  return names;
}

Lines Pool_4_9_2_Plus(int32_t version) {
  // Code 2 has these counters in another group; the choice affects items 104 and 105 and table
  // 103.
  const std::string net = version == 2 ? "performance" : "network";
  const auto eng = PerInstance("engine_", kEngines);
  const auto dev = PerInstance("disk_", kDevices);
  const std::vector<std::string> ticks = {"clock_ticks", "idle_ticks"};
  const std::vector<std::string> hits = {"p_hits", "p_misses"};
  const std::vector<std::string> io = {"total_reads", "total_writes"};
  // The lock columns depend on the version, so all tables 86 and 87 change their cell count with
  // it.
  const auto locks = LockCounters(version);
  const std::vector<std::string> lock = {"lock"};
  Lines l = {
      ItemLine(76, "lock", "deadlocks"),
      ItemLine(104, net, "total_bytes_received"),
      ItemLine(105, net, "total_bytes_sent"),
      ItemLine(133, "procmgr", "procedure_requests"),
      ItemLine(134, "procmgr", "procedure_reads"),
      ItemLine(139, "access", "xacts"),
      ItemLine(140, "access", "delete"),
      TableLine(32, 12, 1, eng, ticks, 2),
      TableLine(32, 12, 12, eng, ticks, 2),
      TableLine(35, 12, 1, eng, {"engine_sleeps"}, 2),
      TableLine(35, 12, 12, eng, {"engine_sleeps"}, 2),
  };
  // Each of these tables appears twice in a row, first at level 1 and then at the level that
  // equals its row kind. Items 80, 82 and 83 count reads and writes, the other three hits and
  // misses.
  for (int32_t item : {78, 79, 80, 81, 82, 83}) {
    const auto& cols = item == 80 || item == 82 || item == 83 ? io : hits;
    l.push_back(TableLine(item, 11, 1, dev, cols, 2));
    l.push_back(TableLine(item, 11, 11, dev, cols, 2));
  }
  // The same single row and columns at six levels; only the result count changes. The last two are
  // products of earlier ones: 2 * 11 = 22 and 7 * 11 = 77. The levels stand in pool order, not in
  // numeric order.
  l.push_back(TableLine(86, 17, 1, lock, locks, 1));
  l.push_back(TableLine(86, 17, 14, lock, locks, 2));
  l.push_back(TableLine(86, 17, 13, lock, locks, 7));
  l.push_back(TableLine(86, 17, 16, lock, locks, 11));
  l.push_back(TableLine(86, 17, 18, lock, locks, 22));
  l.push_back(TableLine(86, 17, 17, lock, locks, 77));
  l.push_back(TableLine(87, 17, 1, lock, locks, 1));
  l.push_back(TableLine(101, 11, 1, dev, io, 2));
  l.push_back(TableLine(102, 11, 1, dev, io, 2));
  // Sent comes before received here, the reverse of items 104 and 105 above. Columns are compared
  // in order, so the two must not be swapped.
  l.push_back(TableLine(103, 1, 1, {net}, {"total_bytes_sent", "total_bytes_received"}, 1));
  l.push_back(TableLine(130, 1, 1, {"procmgr"}, {"procedure_requests", "procedure_reads"}, 1));
  l.push_back(TableLine(143, 1, 1, {"access"}, {"ncinsert", "cinsert"}, 1));
  return l;
}

// Used for codes 2 and 4 only. Here 147 and 149 are single items; from code 6 on the same numbers
// are tables in Pool_11_0_Plus.
Lines Pool_10_0_1_Minus() {
  return {ItemLine(147, "access", "update"), ItemLine(149, "access", "update_direct")};
}

Lines Pool_10_0_1() {
  return {ItemLine(106, "config", "cg_cdftpktsz"), ItemLine(107, "config", "cg_cmaxpktsz")};
}

// The group can be fixed as "network" because code 2, which uses the other name, does not get this
// pool.
Lines Pool_10_0_1_Plus() {
  return {ItemLine(110, "network", "total_packets_received"), ItemLine(111, "network", "total_packets_sent"),
          TableLine(108, 1, 1, {"network"}, {"total_bytes_received", "total_packets_received"}, 1),
          TableLine(109, 1, 1, {"network"}, {"total_bytes_sent", "total_packets_sent"}, 1)};
}

Lines Pool_11_0_Plus() {
  const auto buf = PerInstance("buffer_", kCaches);
  const std::vector<std::string> search = {"bufsearch_finds", "bufsearch_calls"};
  const std::vector<std::string> prefetch = {"prefetch_req", "prefetch_as_requested", "prefetch_page_realign"};
  // Joins the eight "bufgrab_" names from 4k up with the eight "bufgrab_ref_" names, giving 16
  // columns and, for two caches, 32 cells.
  auto efficiency = Sizes("bufgrab_", "k", false);
  for (const auto& n : Sizes("bufgrab_ref_", "K", false)) efficiency.push_back(n);
  Lines l = {ItemLine(324, "xls", "log_lock_granted"),
             ItemLine(325, "xls", "log_lock_waited"),
             ItemLine(144, "access", "cinsert"),
             ItemLine(145, "access", "ncinsert"),
             ItemLine(141, "access", "delete_deferred"),
             ItemLine(148, "access", "deferred_update"),
             ItemLine(150, "access", "direct_expensive_update"),
             ItemLine(151, "access", "direct_inplace_update"),
             ItemLine(152, "access", "direct_notinplace_update")};
  // 66 comes before 65 because the lines follow the order of the pool; sorting them would break
  // the comparison.
  for (int32_t item : {64, 66, 65, 70}) {
    l.push_back(TableLine(item, 5, 1, buf, search, 2));
    l.push_back(TableLine(item, 5, 5, buf, search, 2));
  }
  for (int32_t level : {1, 5}) l.push_back(TableLine(69, 5, level, buf, {"prefetch_req"}, 2));
  for (int32_t level : {1, 5}) l.push_back(TableLine(67, 5, level, buf, prefetch, 2));
  for (int32_t level : {1, 5})
    l.push_back(TableLine(68, 5, level, buf, {"prefetch_as_requested", "prefetch_page_realign"}, 2));
  // Tables 71, 72 and 73 exist at level 5 only, while 74 also has a level 1 form. Unlike 71, the
  // next two include the 2k size, so they have nine columns and 18 cells each.
  l.push_back(TableLine(71, 5, 5, buf, efficiency, 2));
  l.push_back(TableLine(72, 5, 5, buf, Sizes("bufgrab_ref_", "K", true), 2));
  l.push_back(TableLine(73, 5, 5, buf, Sizes("bufgrab_", "k", true), 2));
  for (int32_t level : {1, 5}) l.push_back(TableLine(74, 5, level, buf, Sizes("bufgrab_dirty_", "k", true), 2));
  l.push_back(TableLine(94, 1, 1, {"xls"}, {"log_lock_granted", "log_lock_waited"}, 1));
  l.push_back(TableLine(147, 1, 1, {"access"},
                        {"deferred_update", "direct_inplace_update", "direct_notinplace_update",
                         "direct_expensive_update"},
                        1));
  // The columns of table 147 without deferred_update, so three cells instead of four.
  l.push_back(TableLine(149, 1, 1, {"access"},
                        {"direct_inplace_update", "direct_notinplace_update", "direct_expensive_update"}, 1));
  l.push_back(TableLine(142, 1, 1, {"access"}, {"delete", "delete_deferred"}, 1));
  return l;
}

Lines Pool_11_1_Plus() {
  return {ItemLine(135, "kernel", "wtm_denied_requests"), ItemLine(137, "kernel", "wtm_high_water_mark"),
          ItemLine(323, "kernel", "wtm_thread_requests"),
          TableLine(136, 1, 1, {"kernel"}, {"wtm_thread_requests", "wtm_denied_requests"}, 1)};
}

// The pools add up as the code rises, except that the two used only below code 6,
// Pool_10_0_1_Minus and Pool_10_0_1, drop out there.
std::vector<Lines> Expected(int32_t version) {
  switch (version) {
    case 2: return {Pool_4_9_2_Plus(2), Pool_10_0_1_Minus()};
    case 4: return {Pool_4_9_2_Plus(4), Pool_10_0_1_Minus(), Pool_10_0_1(), Pool_10_0_1_Plus()};
    case 6: return {Pool_4_9_2_Plus(6), Pool_10_0_1_Plus(), Pool_11_0_Plus()};
    // Codes 8 and 10 share this list; their lines can differ only in the lock counters, which
    // receive the version.
    default:
      return {Pool_4_9_2_Plus(version), Pool_10_0_1_Plus(), Pool_11_0_Plus(), Pool_11_1_Plus()};
  }
}

Lines Dump(const CounterPool& pool) {
  Lines l;
  for (int32_t i = 0; i < pool.GetItemCount(); ++i) {
    const CounterItem& item = *pool.GetItem(i);
    EXPECT_EQ(item.GetLevel(), 1);
    l.push_back(ItemLine(item.GetDataItemName(), item.GetGroupName(), item.GetIdName()));
  }
  for (int32_t i = 0; i < pool.GetTableCount(); ++i) {
    const CounterTable& table = *pool.GetTable(i);
    // Sized before the loop because GetGroupName writes each name through a pointer to its
    // element.
    std::vector<std::string> groups(static_cast<size_t>(table.GetRows()));
    for (int32_t r = 0; r < table.GetRows(); ++r) table.GetGroupName(r, &groups[static_cast<size_t>(r)]);
    std::vector<std::string> counters(static_cast<size_t>(table.GetCountersPerRow()));
    for (int32_t c = 0; c < table.GetCountersPerRow(); ++c) table.GetIdName(c, &counters[static_cast<size_t>(c)]);
    // TableLine works out the cells from the names, so the count that the table itself reports is
    // checked here.
    EXPECT_EQ(table.GetCellCount(), table.GetRows() * table.GetCountersPerRow());
    l.push_back(TableLine(table.GetDataItemName(), table.GetRowKind(), table.GetLevel(), groups, counters,
                          table.GetResultCount()));
  }
  return l;
}

class PoolNaming : public ::testing::TestWithParam<int32_t> {};

TEST_P(PoolNaming, EveryMemberIsNamedAsTheServerReportsIt) {
  Reporter reporter;
  CounterInstances instances{GetParam(), kCaches, kDevices, kEngines};
  std::unique_ptr<Counters> counters = Counters::Make(instances, reporter.error());
  ASSERT_NE(counters, nullptr);
  const std::vector<Lines> expected = Expected(GetParam());
  // Stops the test on a mismatch, because the loop below indexes the real pools by the expected
  // count.
  ASSERT_EQ(counters->GetPools().size(), expected.size());
  for (size_t p = 0; p < expected.size(); ++p) {
    CounterPool& pool = *counters->GetPools()[p];
    ASSERT_EQ(pool.Init(), 0);
    EXPECT_EQ(Dump(pool), expected[p]) << "pool " << p;
  }
  EXPECT_TRUE(Reports().empty());
}

INSTANTIATE_TEST_SUITE_P(Counters, PoolNaming, ::testing::Values(2, 4, 6, 8, 10),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

// Tries codes below, between and above the known ones. Make gets a null Error here, so the refusal
// has to show in the returned null pointer alone.
TEST(Counters, OnlyTheFiveVersionCodesHaveASet) {
  for (int32_t version : {0, 1, 3, 7, 9, 11, 12}) {
    CounterInstances instances{version, kCaches, kDevices, kEngines};
    EXPECT_EQ(Counters::Make(instances, nullptr), nullptr) << version;
  }
}

}  // namespace
