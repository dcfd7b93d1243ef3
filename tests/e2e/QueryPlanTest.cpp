// The query plan of each process's current statement, end to end: the
// library asks the simulated Zarnex Server for one plan per row at every
// refresh, and the server answers each with the plan's lines as messages.
// A plan query that fails costs the plans from its row on, and nothing else.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/Faults.h"
#include "sim/World.h"
#include "sim/ZarnexCatalog.h"
#include "tests/e2e/E2eSupport.h"

namespace {

using namespace e2e;

const VKL_DATAITEM kSpid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kPlan{VKL_NAME_CUR_STMT_QUERY_PLAN_TEXT, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kNumber{VKL_NAME_CUR_STMT_NUM, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kBatch{VKL_NAME_CUR_STMT_BATCH_ID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kContext{VKL_NAME_CUR_STMT_CONTEXT_ID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLogin{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
// Every live process shows, also one the Velkor Server has no current
// statement of yet: its plan is asked for without statement numbers.
const VKL_DATAITEM kConnectTime{VKL_NAME_CONNECT_TIME, VKL_STAT_VALUE_SAMPLE};

const char* const kZarnex = "ZARNEX_SIM";

// The plan the simulated server gives for a statement of the shipped model
// (databases master, tempdb and model).
std::string PlanOf(int32_t spid, int32_t batch, int32_t context, int32_t statement) {
  static const char* const kTypes[] = {"select", "insert", "update", "delete"};
  static const char* const kDatabases[] = {"master", "tempdb", "model"};
  const int32_t db = 1 + spid % 3;
  return "Plan of statement " + std::to_string(statement) + " of batch " + std::to_string(batch) + ", context " +
         std::to_string(context) + ", process " + std::to_string(spid) + ":\n    query type: " +
         kTypes[(statement - 1) % 4] + "\n    table: " + kDatabases[db - 1] + "..table_" + std::to_string(db) +
         "_0\n";
}

// What a row of the view shows for a live process.
struct Expected {
  int32_t spid = 0;
  std::string login;
  int32_t number = 0;  // with batch and context: 0 without a current statement
  int32_t batch = 0;
  std::string query;
  std::string plan;
};

class QueryPlan : public ViewReading<::testing::Test> {
 protected:
  void SetUp() override {
    Forget();
    sim::defaultWorld().faults().clear();
    client_ = NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE);
    ASSERT_NE(client_, 0);
    ASSERT_EQ(vkl_connect_ex(client_), 0) << Dump();
    model_ = sim::defaultWorld().model(kZarnex, sim::ModelSettings{}, false);
    view_ = CreateView({kSpid, kPlan, kNumber, kBatch, kContext, kLogin, kConnectTime});
    ASSERT_NE(view_, 0);
  }
  void TearDown() override {
    sim::defaultWorld().faults().clear();
    model_.reset();
    vkl_close(client_, nullptr);
    vkl_connect_drop(client_);
  }

  // Refreshes and returns what the rows must show: the Velkor Server's
  // current statements are those of the processes live before the refresh
  // (batch and context the spid, statement 1 + spid % 4); the rows are
  // those live after the catalog's clock moved on.
  std::vector<Expected> Refresh() {
    const std::vector<sim::SimProcess> before = model_->catalog().liveProcesses();
    sent_ = sim::defaultWorld().log(kZarnex).size();
    EXPECT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    const bool first = refreshes_++ == 0;
    std::vector<Expected> rows;
    for (const sim::SimProcess& p : model_->catalog().liveProcesses()) {
      Expected e;
      e.spid = p.spid;
      // The processes of the first refresh are marked with a star.
      if (first) firsts_.insert({p.spid, p.kpid});
      e.login = firsts_.count({p.spid, p.kpid}) != 0 ? p.login + "*" : p.login;
      for (const sim::SimProcess& b : before)
        if (b.spid == p.spid && b.kpid == p.kpid) e.number = 1 + p.spid % 4;
      e.batch = e.number != 0 ? p.spid : 0;
      const std::string id = std::to_string(p.spid);
      e.query = e.number != 0 ? "select show_plan(" + id + ", " + id + ", " + id + ", " + std::to_string(e.number) + ")"
                              : "select show_plan(" + id + ", NULL, NULL, NULL)";
      // Without numbers the server gives the plan of what the process runs.
      e.plan = PlanOf(p.spid, p.spid, p.spid, 1 + p.spid % 4);
      rows.push_back(std::move(e));
    }
    return rows;
  }

  // The plan queries of the last refresh, in order, as the server took them.
  Log PlanQueries() const {
    Log out;
    const Log log = sim::defaultWorld().log(kZarnex);
    for (size_t i = sent_; i < log.size(); ++i)
      if (log[i].text.rfind("select show_plan(", 0) == 0) out.push_back(log[i]);
    return out;
  }

  // Every row's values; the plans of rows from `planless` on are empty.
  void ExpectRows(const std::vector<Expected>& rows, size_t planless) {
    ASSERT_EQ(Rows(view_), static_cast<int>(rows.size())) << Dump();
    for (size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(rows[r].spid);
      const int row = static_cast<int>(r);
      EXPECT_EQ(Value(view_, kSpid, row).l, rows[r].spid);
      EXPECT_EQ(Text(view_, kLogin, row), rows[r].login);
      EXPECT_EQ(Value(view_, kNumber, row).l, rows[r].number);
      EXPECT_EQ(Value(view_, kBatch, row).l, rows[r].batch);
      EXPECT_EQ(Value(view_, kContext, row).l, rows[r].batch);
      EXPECT_EQ(Text(view_, kPlan, row), r < planless ? rows[r].plan : "");
    }
  }

  std::shared_ptr<sim::ZarnexModel> model_;
  int view_ = 0;
  size_t sent_ = 0;
  int refreshes_ = 0;
  std::set<std::pair<int32_t, int32_t>> firsts_;
};

TEST_F(QueryPlan, EveryRowShowsThePlanOfItsCurrentStatement) {
  bool unnumbered = false;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const std::vector<Expected> rows = Refresh();
    ASSERT_GT(rows.size(), 2u);
    EXPECT_TRUE(told.empty()) << Dump();
    // One plan query per row, in row order, each answered as a plan.
    Log queries;
    for (const Expected& e : rows) {
      queries.push_back(Command(e.query));
      unnumbered = unnumbered || e.number == 0;
    }
    EXPECT_EQ(PlanQueries(), queries);
    ExpectRows(rows, rows.size());
  }
  // Both forms of the query were asked and answered.
  EXPECT_TRUE(unnumbered);
  EXPECT_EQ(Text(view_, kPlan, 0),
            "Plan of statement 2 of batch 1, context 1, process 1:\n    query type: insert\n"
            "    table: tempdb..table_2_0\n");
}

TEST_F(QueryPlan, AFailedPlanQueryCostsThePlansFromItsRowOn) {
  Refresh();
  // The requests of a refresh, to find where its third plan query stands.
  Refresh();
  const Log second = [&] {
    const Log log = sim::defaultWorld().log(kZarnex);
    return Log(log.begin() + static_cast<std::ptrdiff_t>(sent_), log.end());
  }();
  int32_t third = 0;
  for (int32_t i = 0, plans = 0; i < static_cast<int32_t>(second.size()) && third == 0; ++i)
    if (second[static_cast<size_t>(i)].text.rfind("select show_plan(", 0) == 0 && ++plans == 3) third = i + 1;
  ASSERT_NE(third, 0);

  Forget();
  sim::defaultWorld().faults().inject(kZarnex, sim::Fault{sim::Fault::Kind::Error, third});
  const std::vector<Expected> rows = Refresh();
  const std::vector<sim::MetFault> met = sim::defaultWorld().faults().met(kZarnex);
  ASSERT_EQ(met.size(), 1u);
  ASSERT_EQ(met[0].request, rows[2].query);
  // The server's message, once; the refresh itself succeeds.
  EXPECT_EQ(told, (std::vector<Told>{{client_, sim::kInjectedError, sim::kInjectedErrorSeverity, 3, 4,
                                      "ZARNEX_SIM: the server failed the request.", 51}}));
  // No plan is asked for after the one that failed.
  EXPECT_EQ(PlanQueries(), (Log{Command(rows[0].query), Command(rows[1].query), Command(rows[2].query)}));
  ExpectRows(rows, 2);

  // The next refresh has every plan again.
  Forget();
  const std::vector<Expected> again = Refresh();
  EXPECT_TRUE(told.empty()) << Dump();
  ExpectRows(again, again.size());
}

}  // namespace
