// The simulated Velkor Server's summaries: the enable commands the library
// builds, kept per connection, and their samples.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/VelkorSummaries.h"

namespace {

// The quotes are part of the value: a group name with a space stands quoted in the command, and
// the parser keeps those quotes in the group it returns. A one-word group such as Locks has none.
const std::string kPageIo = "\"Page I/Os\"";

// One text and what the parser should make of it. When ok is false the remaining fields are
// placeholders and are not compared.
struct Parse {
  std::string rest;  // after "vkr_enable summary, "
  bool ok;
  std::string group;
  int32_t id;
  std::vector<std::string> columns;
  bool filter;
};

// Separators are strict: columns are split by a comma and one space, while the filter terms follow
// with bare commas. So "count,pid" is refused, as are a trailing separator, a negative id and an
// empty column list. The same filter passes for the page group and fails for Locks, so it depends
// on the group.
TEST(VelkorSummaries, ParsesTheEnableCommandsViewsBuild) {
  const Parse cases[] = {
      {kPageIo + ", 5, cache_page_read, phys_page_read, pid, kpid", true, kPageIo, 5,
       {"cache_page_read", "phys_page_read", "pid", "kpid"}, false},
      {"Locks, 0, count, pid, kpid, lock_type, lock_result", true, "Locks", 0,
       {"count", "pid", "kpid", "lock_type", "lock_result"}, false},
      {kPageIo + ", 7, cache_page_read, phys_page_read, pid, kpid,FILTER,indid,NEQ,0,FILTER,indid,NEQ,255", true,
       kPageIo, 7, {"cache_page_read", "phys_page_read", "pid", "kpid"}, true},
      {"\"CPU Times\", 41, time, pid, kpid", true, "\"CPU Times\"", 41, {"time", "pid", "kpid"}, false},
      {"\"Procedure Executions\", 2, time2, count, dbid, procid", true, "\"Procedure Executions\"", 2,
       {"time2", "count", "dbid", "procid"}, false},
      {"\"Statement Executions\", 3, stmt_type, count", true, "\"Statement Executions\"", 3,
       {"stmt_type", "count"}, false},
      {"Locks, 1, count,FILTER,indid,NEQ,0,FILTER,indid,NEQ,255", false, "", 0, {}, false},
      {"Bogus, 1, count", false, "", 0, {}, false},
      {"\"Page I/Os, 1, count", false, "", 0, {}, false},
      {"Locks, 1", false, "", 0, {}, false},
      {"Locks, x, count", false, "", 0, {}, false},
      {"Locks, -1, count", false, "", 0, {}, false},
      {"Locks, 1, pid2", false, "", 0, {}, false},
      {"Locks, 1, count,pid", false, "", 0, {}, false},
      {"Locks, 1, count, ", false, "", 0, {}, false},
      {"Locks, 1, count; drop", false, "", 0, {}, false},
  };
  for (const Parse& c : cases) {
    SCOPED_TRACE(c.rest);
    sim::EnabledSummary s;
    // A wrong verdict ends the whole test, since the fields of a summary that failed to parse
    // would tell nothing.
    ASSERT_EQ(sim::parseSummaryEnable(c.rest, s), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(s.group, c.group);
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.columns, c.columns);
    EXPECT_EQ(s.indexFilter, c.filter);
  }
}

// Starts from a value that no test expects, so a cell of the wrong size shows up in the caller's
// comparison, while a null cell also fails here. It uses EXPECT because ASSERT needs a function
// that returns void.
int32_t IntOf(const nr::Cell& cell) {
  int32_t v = -12345;
  EXPECT_TRUE(cell.has_value());
  if (cell && cell->size() == sizeof v) std::memcpy(&v, cell->data(), sizeof v);
  return v;
}

std::vector<std::string> Names(const nr::Rows& r) {
  std::vector<std::string> names;
  for (const nr::Column& c : r.columns) names.push_back(c.name);
  return names;
}

class SummaryConnection : public ::testing::Test {
 protected:
  // The kpid is 101 times the spid (2 gives 202, 7 gives 707), which the sample test relies on.
  // The engine and database counts set the number of rows in tables keyed by them.
  SummaryConnection() {
    facts_.processes = {{2, 202}, {7, 707}};
    facts_.engines = 2;
    facts_.databases = 3;
  }
  // Success is a single result step without rows. A failed ASSERT leaves this helper but not the
  // calling test, which goes on with the summary possibly not enabled.
  void Enable(const std::string& text) {
    auto steps = summaries_.answer(facts_, text);
    ASSERT_TRUE(steps.has_value()) << text;
    ASSERT_EQ(steps->size(), 1u);
    EXPECT_EQ((*steps)[0].kind, nr::Step::Kind::ResultType);
    EXPECT_EQ((*steps)[0].resultType, NR_RES_SUCCEED);
  }
  // Keeps the row tables and drops other steps, such as the result type. Each call is a new sample
  // and moves the counters on, so a test should call it once per sample it means to take.
  std::vector<nr::Rows> Sample() {
    auto steps = summaries_.answer(facts_, "vkr_get_summary");
    std::vector<nr::Rows> out;
    EXPECT_TRUE(steps.has_value());
    if (!steps) return out;
    for (const nr::Step& s : *steps)
      if (s.kind == nr::Step::Kind::Rows) out.push_back(s.rows);
    return out;
  }

  sim::SummaryFacts facts_;
  sim::VelkorSummaries summaries_;
};

// The summaries are enabled as 5 and then 2, so the order of the tables can't come from the order
// of enabling. The single column time in the command comes back as two, time_s and time_us.
TEST_F(SummaryConnection, AnswersOneTablePerSummaryAdvancingPerSample) {
  Enable("vkr_enable summary, " + kPageIo + ", 5, cache_page_read, phys_page_read, pid, kpid");
  Enable("vkr_enable summary, \"CPU Times\", 2, time, pid, kpid");
  for (int32_t n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const std::vector<nr::Rows> tables = Sample();
    ASSERT_EQ(tables.size(), 2u);
    // In the order of their ids.
    const nr::Rows& cpu = tables[0];
    const nr::Rows& io = tables[1];
    EXPECT_EQ(Names(cpu), (std::vector<std::string>{"summary_id", "time_s", "time_us", "pid", "kpid"}));
    EXPECT_EQ(Names(io),
              (std::vector<std::string>{"summary_id", "cache_page_read", "phys_page_read", "pid", "kpid"}));
    for (const nr::Column& c : io.columns) EXPECT_EQ(c.datatype, NR_TYPE_INT);
    ASSERT_EQ(cpu.rows.size(), 2u);
    ASSERT_EQ(io.rows.size(), 2u);
    // Process 2: scale 3; process 7: scale 3 as well (7 % 5 + 1).
    for (size_t r = 0; r < 2; ++r) {
      const int32_t spid = r == 0 ? 2 : 7;
      // For n = 1 this is 4500000, read as 4 seconds and 500000 microseconds; for n = 2 it is
      // 9000000, read as 9 and 0. The totals grow from sample to sample and are not reset by
      // reading.
      const int64_t micros = 1500000LL * 3 * n;
      EXPECT_EQ(IntOf(cpu.rows[r][0]), 2);
      EXPECT_EQ(IntOf(cpu.rows[r][1]), micros / 1000000);
      EXPECT_EQ(IntOf(cpu.rows[r][2]), micros % 1000000);
      EXPECT_EQ(IntOf(cpu.rows[r][3]), spid);
      EXPECT_EQ(IntOf(cpu.rows[r][4]), spid * 101);
      EXPECT_EQ(IntOf(io.rows[r][0]), 5);
      EXPECT_EQ(IntOf(io.rows[r][1]), 10 * 3 * n);
      EXPECT_EQ(IntOf(io.rows[r][2]), 2 * 3 * n);
    }
  }
}

TEST_F(SummaryConnection, RowsFollowTheKeys) {
  Enable("vkr_enable summary, \"Statement Executions\", 3, stmt_type, count");
  Enable("vkr_enable summary, Locks, 4, count");
  Enable("vkr_enable summary, \"Procedure Executions\", 6, count, dbid, procid");
  Enable("vkr_enable summary, \"CPU Times\", 8, time, engine_id");
  const std::vector<nr::Rows> t = Sample();
  ASSERT_EQ(t.size(), 4u);
  ASSERT_EQ(t[0].rows.size(), 3u);  // statement types 51, 193 and 1
  EXPECT_EQ(IntOf(t[0].rows[1][1]), 193);
  // The same scale rule as for processes, applied to the statement type: 193 % 5 + 1 = 4 in the
  // first sample.
  EXPECT_EQ(IntOf(t[0].rows[1][2]), 193 % 5 + 1);
  ASSERT_EQ(t[1].rows.size(), 1u);  // the server as a whole
  EXPECT_EQ(IntOf(t[1].rows[0][1]), 2);
  ASSERT_EQ(t[2].rows.size(), 3u);  // one per database
  EXPECT_EQ(IntOf(t[2].rows[2][2]), 3);
  EXPECT_EQ(IntOf(t[2].rows[2][3]), 1003);
  ASSERT_EQ(t[3].rows.size(), 2u);  // one per engine
  EXPECT_EQ(Names(t[3]), (std::vector<std::string>{"summary_id", "time_s", "time_us", "engine_id"}));
  // Engines are numbered from 0, so the second row is engine 1, whereas the third database row
  // above has dbid 3.
  EXPECT_EQ(IntOf(t[3].rows[1][3]), 1);
}

TEST_F(SummaryConnection, AnIdEnabledAgainIsReplacedAndOtherTextsAreNotSummaryCommands) {
  Enable("vkr_enable summary, Locks, 4, count, pid, kpid");
  // The second command shares just the id and group. Its columns take the place of the earlier
  // ones and are not merged with them.
  Enable("vkr_enable summary, Locks, 4, immed_lock");
  const std::vector<nr::Rows> t = Sample();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(Names(t[0]), (std::vector<std::string>{"summary_id", "immed_lock"}));
  EXPECT_FALSE(summaries_.answer(facts_, "vkr_enable summary, Locks, 4").has_value());
  EXPECT_FALSE(summaries_.answer(facts_, "vkr_get_counter").has_value());
  // The sample command must match exactly; one trailing space makes it some other text, for which
  // the answer is empty.
  EXPECT_FALSE(summaries_.answer(facts_, "vkr_get_summary ").has_value());
  // The refused commands above leave the enabled summary in place.
  EXPECT_EQ(summaries_.enabled().size(), 1u);
}

TEST_F(SummaryConnection, ASummaryCountsItsSamplesFromItsEnable) {
  // One row (entity 1, scale 2): count reads 2 * n at its n-th sample.
  auto counts = [this] {
    std::vector<int32_t> out;
    for (const nr::Rows& t : Sample()) out.push_back(t.rows.empty() ? -1 : IntOf(t.rows[0][1]));
    return out;
  };
  Enable("vkr_enable summary, Locks, 4, count");
  EXPECT_EQ(counts(), (std::vector<int32_t>{2}));
  EXPECT_EQ(counts(), (std::vector<int32_t>{4}));
  Enable("vkr_enable summary, Locks, 5, count");
  EXPECT_EQ(counts(), (std::vector<int32_t>{6, 2}));
  // Enabled again under its id, a summary starts again.
  Enable("vkr_enable summary, Locks, 4, count");
  EXPECT_EQ(counts(), (std::vector<int32_t>{2, 4}));
}

TEST(VelkorSummariesEmpty, ASampleWithoutSummariesSucceedsWithNoTable) {
  sim::VelkorSummaries s;
  // The answer has a value here, unlike that for an unknown text: the command is recognised and
  // there is simply nothing to report.
  auto steps = s.answer(sim::SummaryFacts{}, "vkr_get_summary");
  ASSERT_TRUE(steps.has_value());
  ASSERT_EQ(steps->size(), 1u);
  EXPECT_EQ((*steps)[0].resultType, NR_RES_SUCCEED);
}

}  // namespace
