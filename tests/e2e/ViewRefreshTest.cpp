// Views end to end against the simulated servers: made through the public
// functions, refreshed twice and read back, on every server version code,
// with the values the simulation's known steps give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/VelkorSummaries.h"
#include "sim/ViewAnswers.h"
#include "sim/World.h"
#include "sim/ZarnexCatalog.h"
#include "tests/e2e/E2eSupport.h"
#include "vkl.h"

namespace {

using namespace e2e;

// One server version the suite runs against. The name ends up in both the test's name and the
// simulated server's name, so it has to be unique and made of characters googletest accepts in a
// test name.
struct Version {
  const char* name;
  const char* number;
  // Only the lock view test branches on the code, to expect a refusal where it is 2; the server
  // itself is set up from the number text.
  int code;
};

// Order matters to one reader outside the parameterised suite: the pre-11.1 test picks
// kVersions[3], which is Code8 with 11.5.1. An entry put in before it would silently change that
// test's server.
const Version kVersions[] = {
    {"Code2", "4.9.2", 2}, {"Code4", "10.0.1", 4}, {"Code6", "11.0.3", 6},
    {"Code8", "11.5.1", 8}, {"Code10", "12.0.1", 10},
};

// Gives "VR_ZN_Code2" for the first version, for example. The interfaces text, the model lookup
// and the command log all use this name, so it is built in one place to keep them in step.
std::string ZarnexName(const Version& v) { return std::string("VR_ZN_") + v.name; }

// Two entries: VR_VKR, which the client connects to, and the server it names through zarnex=. The
// expectations below rest on engines=2: two engine rows, and a busy percentage averaged over two
// engines.
std::string Interfaces(const Version& v) {
  return "VR_VKR velkor-sim zarnex=" + ZarnexName(v) + " logins=monitor:monitor\n" + ZarnexName(v) +
         " zarnex-sim version=" + v.number +
         " processes=6 engines=2 devices=2 logins=monitor:monitor:sa_role\n";
}

// (spid, kpid) of a live process.
using ProcessKey = std::pair<int32_t, int32_t>;

// Gives each test its own connected live client, plus the simulation's model of the server behind
// it. Tests work out what they expect from that model, around the refresh, instead of from fixed
// tables.
class ViewRefresh : public ViewReading<::testing::TestWithParam<Version>> {
 protected:
  void SetUp() override {
    Forget();
    // The simulated world outlives a single test, so commands logged by an earlier one are cleared
    // before this one connects.
    sim::defaultWorld().clearLogs();
    // Has to come before NewClient, which is handed the result to find VR_VKR.
    interfaces_ = WriteInterfaces(Interfaces(GetParam()));
    client_ = NewClient("VR_VKR", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces_);
    ASSERT_NE(client_, 0);
    ASSERT_EQ(vkl_connect_ex(client_), 0) << Dump();
    model_ = sim::defaultWorld().model(ZarnexName(GetParam()), sim::ModelSettings{}, false);
  }
  // googletest also runs this when SetUp stopped at a failed assertion, so client_ may still be 0.
  // The callback hook goes first: a test's lambda captures locals by reference, and those are gone
  // by now, so a report during the close must not reach it.
  void TearDown() override {
    duringCallback = nullptr;
    model_.reset();
    if (client_ != 0) {
      vkl_close(client_, nullptr);
      vkl_connect_drop(client_);
    }
  }
  // Returns a copy of the list, so one taken before a refresh can be compared with one taken after
  // it.
  std::vector<sim::SimProcess> Live() const { return model_->catalog().liveProcesses(); }


  std::string interfaces_;
  std::shared_ptr<sim::ZarnexModel> model_;
};

// Busy time is pooled over the engines: 75 and 50 busy ticks out of 200 give 62.5 percent. Both
// refreshes must give the same sample values, while the session value keeps adding up.
TEST_P(ViewRefresh, AServerLevelViewHasOneRowOfCounterRates) {
  const VKL_DATAITEM busy{VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM xact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM xactSession{VKL_NAME_XACT, VKL_STAT_VALUE_SESSION};
  const int view = CreateView({busy, xact, xactSession});
  // View ids count from 1 for each client, and the client is new in every test.
  ASSERT_EQ(view, 1);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    ASSERT_EQ(Rows(view), 1);
    // Two engines, each 100 clock ticks a sample, idle 25 and 50 of them.
    EXPECT_DOUBLE_EQ(Value(view, busy, 0).d, 62.5);
    // 100 transactions a sample, across the 32-bit wrap of the counter.
    EXPECT_EQ(Value(view, xact, 0).l, 100);
    // The session value adds up the samples: 100 after the first refresh, 200 after the second.
    EXPECT_EQ(Value(view, xactSession, 0).l, 100 * n);
  }
}

TEST_P(ViewRefresh, AProcessViewFollowsTheLiveProcessesAndTheirSummaries) {
  const VKL_DATAITEM spid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM login{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM cpu{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM io{VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM ioSession{VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SESSION};
  const int view = CreateView({spid, login, cpu, io, ioSession});
  // Expected session totals, kept across both refreshes. The key holds the kpid as well as the
  // spid, so a new process that takes over an old spid starts from zero.
  std::map<ProcessKey, int32_t> session;
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    // The summaries sample the processes live before the refresh; the
    // catalog's clock then moves on, and only processes still live show.
    const std::vector<sim::SimProcess> before = Live();
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    const std::vector<sim::SimProcess> after = Live();
    int32_t total = 0;
    // Each process weighs spid % 5 + 1, so from 1 to 5. The total covers every process sampled,
    // even one that has gone by the time rows are shown. With spids 1, 2 and 5 the weights are 2,
    // 3 and 1, and spid 1 has 100 * 2 / 6, about 33.3 percent.
    for (const sim::SimProcess& p : before) total += p.spid % 5 + 1;
    std::vector<sim::SimProcess> shown;
    // The outer loop runs over the later list because rows are compared by position below, so the
    // expected order must be that of the live processes after the refresh.
    for (const sim::SimProcess& a : after)
      for (const sim::SimProcess& b : before)
        if (a.spid == b.spid && a.kpid == b.kpid) shown.push_back(a);
    // Fatal on a mismatch, since the loop below reads one row for each expected process.
    ASSERT_EQ(Rows(view), static_cast<int>(shown.size()));
    for (size_t r = 0; r < shown.size(); ++r) {
      const sim::SimProcess& p = shown[r];
      const int row = static_cast<int>(r);
      const int32_t scale = p.spid % 5 + 1;
      // The n-th sample is n times the weight, so a process of weight 3 shows 3 and then 6, and
      // its session total goes from 3 to 9.
      session[{p.spid, p.kpid}] += scale * n;
      EXPECT_EQ(Value(view, spid, row).l, p.spid);
      const std::string name = Text(view, login, row);
      // Processes there at the first refresh are marked with a star.
      EXPECT_TRUE(name == p.login || name == p.login + "*") << name;
      EXPECT_NEAR(Value(view, cpu, row).d, 100.0 * scale / total, 1e-9);
      EXPECT_EQ(Value(view, io, row).l, scale * n);
      EXPECT_EQ(Value(view, ioSession, row).l, (session[{p.spid, p.kpid}]));
    }
  }
}

// Rows come in engine order. Engine 0 idles 25 of its 100 ticks and engine 1 idles 50, hence 75
// and 50 percent; the server-level view shows their mean.
TEST_P(ViewRefresh, AnEngineViewHasARowPerEngine) {
  const VKL_DATAITEM engine{VKL_NAME_ENGINE_NUM, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM busy{VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE};
  const int view = CreateView({engine, busy});
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    ASSERT_EQ(Rows(view), 2);
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(Value(view, engine, e).l, e);
      EXPECT_DOUBLE_EQ(Value(view, busy, e).d, e == 0 ? 75.0 : 50.0);
    }
  }
}

TEST_P(ViewRefresh, AProcessStateCountViewCountsTheProcessesOfEachState) {
  const VKL_DATAITEM count{VKL_NAME_PROC_STATE_CNT, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM state{VKL_NAME_PROC_STATE, VKL_STAT_VALUE_SAMPLE};
  const int view = CreateView({count, state});
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    // Taken before the refresh, because the refresh moves the catalog's clock on and the processes
    // may differ afterwards.
    const sim::SqlTables tables = sim::sqlTablesOf(*model_);
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    std::map<std::string, int> expected;
    for (const sim::SqlProcess& p : tables.processes) ++expected[p.status];
    int total = 0;
    const int rows = Rows(view);
    for (int r = 0; r < rows; ++r) total += Value(view, count, r).l;
    EXPECT_EQ(total, static_cast<int>(tables.processes.size()));
    int states = 0;
    // The view may hold rows for states that no process is in, so only rows with a count above
    // zero are compared with the states found in the tables.
    for (int r = 0; r < rows; ++r)
      if (Value(view, count, r).l > 0) ++states;
    EXPECT_EQ(states, static_cast<int>(expected.size()));
  }
}

TEST_P(ViewRefresh, ALockViewShowsTheLocksOfLiveProcesses) {
  const VKL_DATAITEM spid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM db{VKL_NAME_DB_ID, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM obj{VKL_NAME_OBJ_ID, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM status{VKL_NAME_LOCK_STATUS, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM blocking{VKL_NAME_BLOCKING_SPID, VKL_STAT_VALUE_SAMPLE};
  const std::vector<VKL_DATAITEM> items{spid, db, obj, status, blocking};
  if (GetParam().code == 2) {
    // The oldest servers keep no lock status.
    int none = -1;
    // Refused at creation with a single report, so there is no view to refresh for this version.
    EXPECT_EQ(vkl_create_view(client_, items.data(), 5, nullptr, &none), 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].code, VKL_ERR_INVALID_DATAITEM_COMBINATION);
    EXPECT_EQ(told[0].message, "Domain error. Unknown data item");
    return;
  }
  const int view = CreateView(items);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const sim::SqlTables tables = sim::sqlTablesOf(*model_);
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    const std::vector<sim::SimProcess> after = Live();
    // The locks of processes still live after the refresh, one row each.
    std::multimap<std::pair<int32_t, int32_t>, sim::SqlLock> expected;
    // A lock carries only a spid, so its owner's kpid is looked up in the tables of the same
    // moment. Comparing both with the live list drops the locks of a process that ended, even if
    // its spid was taken again.
    for (const sim::SqlLock& l : tables.locks) {
      int32_t kpid = 0;
      for (const sim::SqlProcess& p : tables.processes)
        if (p.spid == l.spid) kpid = p.kpid;
      for (const sim::SimProcess& p : after)
        if (p.spid == l.spid && p.kpid == kpid) expected.insert({{l.spid, l.dbid}, l});
    }
    const int rows = Rows(view);
    ASSERT_EQ(rows, static_cast<int>(expected.size()));
    // Row order is left open: each row is looked up by its spid and database id.
    for (int r = 0; r < rows; ++r) {
      const int32_t s = Value(view, spid, r).l;
      const int32_t d = Value(view, db, r).l;
      auto it = expected.find({s, d});
      ASSERT_NE(it, expected.end()) << s << " " << d;
      EXPECT_EQ(Value(view, obj, r).l, it->second.id);
      const int32_t t = it->second.type;
      // Two bits of the lock type choose the status: 0x100 alone gives 1, neither gives 2, 0x400
      // alone gives 3, and both together (0x500) give 4.
      const int code = (t & 0x400) != 0 ? ((t & 0x100) != 0 ? 4 : 3) : ((t & 0x100) != 0 ? 1 : 2);
      EXPECT_EQ(Value(view, status, r).i, code);
      // Used up once matched, so two rows with the same spid and database need two expected locks.
      expected.erase(it);
    }
  }
}

TEST_P(ViewRefresh, TheBatchHoldsEveryViewsStatementAndSummariesAndCountersAreAskedOnce) {
  const int a = CreateView({{VKL_NAME_PROC_STATE_CNT, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_PROC_STATE, VKL_STAT_VALUE_SAMPLE}});
  const int b = CreateView({{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE}});
  const int c = CreateView({{VKL_NAME_NUM_PROCESSES, VKL_STAT_VALUE_SAMPLE}});
  const int d = CreateView({{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE}});
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  ASSERT_EQ(c, 3);
  ASSERT_EQ(d, 4);
  // Drops what connecting and making the views logged, so the lists below hold the refresh's
  // commands alone.
  sim::defaultWorld().clearLogs();
  ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
  const std::vector<std::string> zn = sim::defaultWorld().commands(ZarnexName(GetParam()));
  ASSERT_FALSE(zn.empty());
  // One command carries the statements of views a and c, in the order the views were made. Views b
  // and d add nothing to it; they are served by the summary and counter requests checked next.
  EXPECT_EQ(zn[0],
            " select vkl_proc_state_count=count (*), sysprocess_status=status from master..sysprocesses p group by "
            "status order by status select vkl_num_processes=count(*) from master..sysprocesses p");
  EXPECT_EQ(sim::defaultWorld().commands("VR_VKR"), (std::vector<std::string>{"vkr_get_summary", "vkr_get_counter"}));
  EXPECT_TRUE(sim::defaultWorld().unknown(ZarnexName(GetParam())).empty());

  // Without summaries only the counters are asked for.
  ASSERT_EQ(vkl_drop_view(client_, b), 0);
  sim::defaultWorld().clearLogs();
  ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
  EXPECT_EQ(sim::defaultWorld().commands("VR_VKR"), (std::vector<std::string>{"vkr_get_counter"}));
}

// A view's values as the application reads them, a text per cell, by row.
std::vector<std::vector<std::string>> Shown(int client, int view, const std::vector<VKL_DATAITEM>& items) {
  int rows = -1;
  EXPECT_EQ(vkl_get_row_count(client, view, &rows), 0) << Dump();
  std::vector<std::vector<std::string>> shown;
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string>& row = shown.emplace_back();
    for (VKL_DATAITEM item : items) {
      int type = 0;
      VKL_VALUE v{};
      EXPECT_EQ(vkl_get_dataitem_type(&item, &type), 0);
      EXPECT_EQ(vkl_get_dataitem_value(client, view, &item, r, &v), 0) << Dump();
      char text[64] = "";
      if (type == 3) std::snprintf(text, sizeof text, "%.17g", v.d);
      if (type == 4) std::snprintf(text, sizeof text, "%d", v.i);
      if (type == 6) std::snprintf(text, sizeof text, "%d", static_cast<int>(v.l));
      if (type == 1) {
        row.push_back(v.s != nullptr ? v.s : "<null>");
        std::free(v.s);
        continue;
      }
      row.push_back(text);
    }
  }
  return shown;
}

// What the Velkor Server received from a view's creation.
std::vector<std::string> Enables(const std::string& server) {
  std::vector<std::string> out = sim::defaultWorld().commands(server);
  sim::defaultWorld().clearLogs();
  return out;
}

TEST_P(ViewRefresh, AViewMadeAgainShowsWhatAFreshClientsViewShowsAndTakesTheDroppedViewsSummaries) {
  // Summaries per sample, per session and as rates of both kinds; the CPU
  // share is taken from the sample's and the session's CPU totals.
  const std::vector<VKL_DATAITEM> items{
      {VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE},   {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SESSION}, {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SESSION}, {VKL_NAME_PAGE_IO, VKL_STAT_RATE_SAMPLE},
      {VKL_NAME_PAGE_IO, VKL_STAT_RATE_SESSION}};
  // The fresh client monitors a server of its own, made alike, so that the
  // two servers' processes and clocks move in step.
  const Version& v = GetParam();
  const std::string freshZarnex = ZarnexName(v) + "_FRESH";
  WriteInterfaces(Interfaces(v) + "VR_VKR_FRESH velkor-sim zarnex=" + freshZarnex +
                  " logins=monitor:monitor\n" + freshZarnex + " zarnex-sim version=" + v.number +
                  " processes=6 engines=2 devices=2 logins=monitor:monitor:sa_role\n");
  const int fresh = NewClient("VR_VKR_FRESH", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces_);
  ASSERT_NE(fresh, 0);
  ASSERT_EQ(vkl_connect_ex(fresh), 0) << Dump();
  sim::defaultWorld().clearLogs();

  // This client's first view, refreshed twice and dropped. Meanwhile the
  // fresh client watches the same processes as long through a process view
  // without summaries (a process's connect time per session is how long its
  // client has watched it).
  const int first = CreateView(items);
  const std::vector<std::string> firstEnables = Enables("VR_VKR");
  ASSERT_FALSE(firstEnables.empty());
  for (const std::string& e : firstEnables) EXPECT_EQ(e.rfind("vkr_enable summary, ", 0), 0u) << e;
  const VKL_DATAITEM watch[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CONNECT_TIME, VKL_STAT_VALUE_SAMPLE}};
  int watching = 0;
  ASSERT_EQ(vkl_create_view(fresh, watch, 2, nullptr, &watching), 0) << Dump();
  EXPECT_EQ(Enables("VR_VKR_FRESH"), std::vector<std::string>{});
  for (int n = 0; n < 2; ++n) {
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    ASSERT_EQ(vkl_refresh_ex(fresh, 0), 0) << Dump();
  }
  ASSERT_EQ(vkl_drop_view(client_, first), 0);
  ASSERT_EQ(vkl_drop_view(fresh, watching), 0);
  sim::defaultWorld().clearLogs();

  // Made again, the view enables the same summaries under the same ids,
  // which starts them again; the fresh client's first summaries take the
  // same commands.
  const int again = CreateView(items);
  EXPECT_EQ(Enables("VR_VKR"), firstEnables);
  int freshView = 0;
  ASSERT_EQ(vkl_create_view(fresh, items.data(), static_cast<int>(items.size()), nullptr, &freshView), 0) << Dump();
  EXPECT_EQ(Enables("VR_VKR_FRESH"), firstEnables);
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    ASSERT_EQ(vkl_refresh_ex(fresh, 0), 0) << Dump();
    const auto shown = Shown(client_, again, items);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(shown, Shown(fresh, freshView, items));
  }

  // Dropped and made again and again, views of these items never ask for
  // another summary, so the summary answers stay as they were.
  sim::defaultWorld().clearLogs();
  for (int n = 0; n < 5; ++n) {
    ASSERT_EQ(vkl_drop_view(client_, n == 0 ? again : CreateView(items)), 0);
    EXPECT_EQ(Enables("VR_VKR"), n == 0 ? std::vector<std::string>{} : firstEnables);
  }
  // A view alive beside one that holds them takes summaries of its own.
  const int held = CreateView(items);
  sim::defaultWorld().clearLogs();
  CreateView(items);
  const std::vector<std::string> beside = Enables("VR_VKR");
  ASSERT_EQ(beside.size(), firstEnables.size());
  for (size_t i = 0; i < beside.size(); ++i) EXPECT_NE(beside[i], firstEnables[i]);
  EXPECT_EQ(vkl_drop_view(client_, held), 0);
  vkl_close(fresh, nullptr);
  vkl_connect_drop(fresh);
}

struct Refusal {
  const char* name;
  std::vector<VKL_DATAITEM> items;
  int code;
  // Left empty when the wording is not pinned down; the test then only asks that some message was
  // given.
  std::string message;
};

// All cases share one client, so they also show that a refused view leaves nothing behind that
// disturbs the next attempt or uses up an id.
TEST_P(ViewRefresh, RefusesViewsByEachRuleFamilyWithItsMessage) {
  const Refusal cases[] = {
      {"duplicates", {{VKL_NAME_SPID, 1}, {VKL_NAME_CPU_PCT, 1}, {VKL_NAME_CPU_PCT, 1}}, 17,
       "Expression contained duplicate items"},
      {"statistic type 0, which has no name", {{VKL_NAME_SPID, 0}}, 16,
       " is an invalid statType for VKL_NAME_SPID"},
      {"a pair without a data type", {{VKL_NAME_XACT, 1}, {VKL_NAME_SPID, VKL_STAT_RATE_SAMPLE}}, 16,
       "VKL_STAT_RATE_SAMPLE is an invalid statType for VKL_NAME_SPID"},
      {"name out of range", {{153, 1}}, 13, "Invalid DataItem Name."},
      {"statistic type out of range", {{VKL_NAME_SPID, 7}}, 14, "Invalid DataItem StatType."},
      {"keys without results", {{VKL_NAME_SPID, 1}}, 17, ""},
      {"server-level items with keys", {{VKL_NAME_SPID, 1}, {VKL_NAME_CPU_BUSY_PCT, 1}}, 17, ""},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    // Starts at -1 so that the 0 checked below must have been written by the refused call.
    int view = -1;
    EXPECT_EQ(vkl_create_view(client_, c.items.data(), static_cast<int>(c.items.size()), nullptr, &view), 1);
    EXPECT_EQ(view, 0);
    ASSERT_EQ(told.size(), 1u) << Dump();
    EXPECT_EQ(told[0].code, c.code);
    if (!c.message.empty()) EXPECT_EQ(told[0].message, c.message);
    else EXPECT_FALSE(told[0].message.empty());
  }
  // Arguments: every fault is told, nothing is made.
  Forget();
  // Three faults in one call, each with its own report: no items, a count of zero and nowhere to
  // put the view id.
  EXPECT_EQ(vkl_create_view(client_, nullptr, 0, nullptr, nullptr), 1);
  EXPECT_EQ(told.size(), 3u);
  for (const Told& t : told) EXPECT_EQ(t.code, VKL_ERR_INVALID_PARAMETER);
  Forget();
  const VKL_DATAITEM one{VKL_NAME_XACT, 1};
  int view = -1;
  EXPECT_EQ(vkl_create_view(client_, &one, -1, nullptr, &view), 1);
  EXPECT_EQ(view, 0);
  // An unknown client is told apart by the return value itself, where the other refusals return 1.
  EXPECT_EQ(vkl_create_view(client_ + 1000, &one, 1, nullptr, &view), VKL_ERR_INVALID_CLIENTID);
  // The first view made after all that still gets id 1.
  EXPECT_EQ(CreateView({one}), 1);
}

TEST_P(ViewRefresh, ReadBackAndRefreshChecks) {
  Forget();
  EXPECT_EQ(vkl_refresh_ex(client_, 0), 1);  // no views
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].code, VKL_ERR_INVALID_SEQUENCE);
  EXPECT_EQ(vkl_print_server_commands(client_), 1);
  EXPECT_EQ(vkl_refresh(client_, nullptr, nullptr, 0), 1);  // an 11.1 client
  const VKL_DATAITEM xact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
  const int view = CreateView({xact});
  // Accepted as soon as a view exists; no refresh has to come first.
  EXPECT_EQ(vkl_print_server_commands(client_), 0);
  ASSERT_EQ(vkl_refresh_ex(client_, 0), 0);
  Forget();
  VKL_VALUE v{};
  const VKL_DATAITEM badStat{VKL_NAME_XACT, 7};
  // Five faulty reads in a row: a bad statistic type, no item, an unknown view, and rows 1 and -1
  // of a view whose only row is 0. The reports are checked in this order, so the calls must not be
  // rearranged.
  EXPECT_EQ(vkl_get_dataitem_value(client_, view, &badStat, 0, &v), 1);
  EXPECT_EQ(vkl_get_dataitem_value(client_, view, nullptr, 0, &v), 1);
  EXPECT_EQ(vkl_get_dataitem_value(client_, view + 1, &xact, 0, &v), 1);
  EXPECT_EQ(vkl_get_dataitem_value(client_, view, &xact, 1, &v), 1);
  EXPECT_EQ(vkl_get_dataitem_value(client_, view, &xact, -1, &v), 1);
  // Only the first three reports are pinned down; for the two bad rows the return value is what
  // counts.
  ASSERT_GE(told.size(), 3u);
  EXPECT_EQ(told[0].code, VKL_ERR_INVALID_DATAITEM_STATTYPE);
  EXPECT_EQ(told[0].functionId, 24);
  EXPECT_EQ(told[1].code, VKL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(told[1].functionId, 26);
  EXPECT_EQ(told[2].code, VKL_ERR_INVALID_VIEWID);
  int rows = -1;
  EXPECT_EQ(vkl_get_row_count(client_, view + 1, &rows), 1);
  EXPECT_EQ(vkl_drop_view(client_, view + 1), 1);
  EXPECT_EQ(vkl_drop_view(client_, view), 0);
  // A dropped view's id is refused just like one that was never given out.
  EXPECT_EQ(vkl_get_row_count(client_, view, &rows), 1);
}

TEST_P(ViewRefresh, CallsThatWouldFreeWhatIsWalkedAreRefusedFromInsideACallback) {
  const VKL_DATAITEM xact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
  const int view = CreateView({xact});
  // A report of the refresh (its failed data item read is not one; a bad
  // read-back inside the callback is) gives the callback its chance.
  std::vector<int> results;
  duringCallback = [&](int id) {
    // Cleared before anything else, because the refused calls below report too and would otherwise
    // run this lambda again from within itself.
    duringCallback = nullptr;
    results.push_back(vkl_drop_view(id, view));
    results.push_back(vkl_close(id, nullptr));
    results.push_back(vkl_refresh_ex(id, 0));
  };
  VKL_VALUE v{};
  const VKL_DATAITEM badStat{VKL_NAME_XACT, 7};
  EXPECT_EQ(vkl_get_dataitem_value(client_, view, &badStat, 0, &v), 1);
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1}));
  // Starts at 1 because entry 0 is the report of the bad statistic type that set the callback off.
  for (size_t i = 1; i < told.size(); ++i) EXPECT_EQ(told[i].code, VKL_ERR_INVALID_SEQUENCE);
  // Nothing changed: the view is there and the client still connected.
  ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
  EXPECT_EQ(Rows(view), 1);
}

INSTANTIATE_TEST_SUITE_P(Sim, ViewRefresh, ::testing::ValuesIn(kVersions),
                         [](const ::testing::TestParamInfo<Version>& i) { return std::string(i.param.name); });

// The refresh callback of a client made by vkl_connect.
int refreshCalls = 0;
void* refreshArg = nullptr;
std::string refreshText;
// Records what it was given for the test to check, with a null text kept as an empty string.
int RefreshCallback(int, void* arg, const char* text) {
  ++refreshCalls;
  refreshArg = arg;
  refreshText = text != nullptr ? text : "";
  // Calls a copy, because the hook clears duringCallback while it runs; the copy keeps the lambda
  // and its captures alive until it returns.
  if (auto during = duringCallback) during(0);
  return 0;
}

// Covers a client made by vkl_connect, which refreshes through vkl_refresh with a callback and is
// refused by vkl_refresh_ex, the reverse of the clients above.
TEST(ViewRefreshPre11, TheRefreshCallbackRunsOnceAndOnlyOnSuccess) {
  Forget();
  const std::string interfaces = WriteInterfaces(Interfaces(kVersions[3]));
  int id = 0;
  ASSERT_EQ(vkl_connect(VKL_SERVER_MODE_LIVE, "VR_VKR", "monitor", "monitor", interfaces.c_str(), PreCallback, 0, 0,
                        &id),
            0);
  refreshCalls = 0;
  // Only its address matters: the callback must be handed back the same pointer.
  int arg = 0;
  // No views: refused, no callback.
  EXPECT_EQ(vkl_refresh(id, &arg, RefreshCallback, 0), 1);
  EXPECT_EQ(refreshCalls, 0);
  EXPECT_EQ(vkl_refresh_ex(id, 0), 1);  // a pre-11.1 client
  const VKL_DATAITEM xact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
  int view = 0;
  ASSERT_EQ(vkl_create_view(id, &xact, 1, nullptr, &view), 0);
  EXPECT_EQ(vkl_refresh(id, &arg, nullptr, 0), 1);  // the callback is required
  EXPECT_EQ(refreshCalls, 0);
  ASSERT_EQ(vkl_refresh(id, &arg, RefreshCallback, 0), 0);
  EXPECT_EQ(refreshCalls, 1);
  EXPECT_EQ(refreshArg, &arg);
  EXPECT_EQ(refreshText, "Called From vkl_refresh");
  // From inside the refresh callback, dropping the view and refreshing
  // again are refused with 30.
  std::vector<int> results;
  duringCallback = [&](int) {
    duringCallback = nullptr;
    results.push_back(vkl_drop_view(id, view));
    results.push_back(vkl_refresh(id, &arg, RefreshCallback, 0));
  };
  // Clears the reports of the earlier refusals, so the two counted below come from the calls made
  // inside the callback.
  Forget();
  // The outer refresh still succeeds although both calls made inside its callback were refused.
  ASSERT_EQ(vkl_refresh(id, &arg, RefreshCallback, 0), 0);
  EXPECT_EQ(results, (std::vector<int>{1, 1}));
  // One call for each successful refresh; the refused inner one adds none.
  EXPECT_EQ(refreshCalls, 2);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].code, VKL_ERR_INVALID_SEQUENCE);
  EXPECT_EQ(told[1].code, VKL_ERR_INVALID_SEQUENCE);
  VKL_VALUE v{};
  EXPECT_EQ(vkl_get_dataitem_value(id, view, &xact, 0, &v), 0);
  // Still 100 after two refreshes, since a sample value covers the last interval and does not add
  // up.
  EXPECT_EQ(v.l, 100);
  EXPECT_EQ(vkl_disconnect(id), 0);
}

// Every refusal of a refresh is told with its code, its severity, the
// library as its source and the refresh's function id.
TEST(ViewRefreshReports, EachRefusalIsToldWithItsSeverityAndTheRefreshFunction) {
  Forget();
  const std::string interfaces = WriteInterfaces(Interfaces(kVersions[3]));
  int pre = 0;
  ASSERT_EQ(vkl_connect(VKL_SERVER_MODE_LIVE, "VR_VKR", "monitor", "monitor", interfaces.c_str(), PreCallback, 0, 0,
                        &pre),
            0);
  const int ex = NewClient("VR_VKR", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces);  // not connected
  ASSERT_NE(ex, 0);
  const VKL_DATAITEM xact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
  int inner = -1;
  struct Case {
    const char* what;
    int client;
    std::function<int()> call;
    int code;
    int severity;
  };
  const Case cases[] = {
      {"no view yet", pre, [&] { return vkl_refresh(pre, nullptr, RefreshCallback, 0); }, VKL_ERR_INVALID_SEQUENCE, 2},
      {"the 11.1 call on an older client", pre, [&] { return vkl_refresh_ex(pre, 0); }, VKL_ERR_INVALID_API_CALL, 3},
      {"the older call on an 11.1 client", ex, [&] { return vkl_refresh(ex, nullptr, RefreshCallback, 0); },
       VKL_ERR_INVALID_API_CALL, 3},
      {"not connected", ex, [&] { return vkl_refresh_ex(ex, 0); }, VKL_ERR_CONNECTION, 3},
      {"no refresh callback", pre,
       [&] {
         int view = 0;
         if (vkl_create_view(pre, &xact, 1, nullptr, &view) != 0) return -1;
         return vkl_refresh(pre, nullptr, nullptr, 0);
       },
       VKL_ERR_INVALID_PARAMETER, 2},
      {"from inside the refresh callback", pre,
       [&] {
         duringCallback = [&](int) {
           duringCallback = nullptr;
           inner = vkl_refresh(pre, nullptr, RefreshCallback, 0);
         };
         if (vkl_refresh(pre, nullptr, RefreshCallback, 0) != 0) return -1;
         return inner;
       },
       VKL_ERR_INVALID_SEQUENCE, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    EXPECT_EQ(c.call(), 1);
    ASSERT_EQ(told.size(), 1u) << Dump();
    EXPECT_EQ(told[0].clientId, c.client);
    EXPECT_EQ(told[0].code, c.code);
    EXPECT_EQ(told[0].severity, c.severity);
    EXPECT_EQ(told[0].source, 2);
    EXPECT_EQ(told[0].functionId, 32);
  }
  duringCallback = nullptr;
  EXPECT_EQ(vkl_disconnect(pre), 0);
  EXPECT_EQ(vkl_connect_drop(ex), 0);
}

}  // namespace
