// Every fault the simulated servers can inject, at every request two
// refreshes of a client with a server-level, a per-process and a lock view
// send: the refresh that meets the fault fails and says why (or, where the
// fault changes nothing the library relies on, refreshes correctly), values
// already read stay as they were, the client ends and reconnects cleanly,
// and a fresh client refreshes correctly afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/AnswerMutator.h"
#include "sim/Faults.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

const char* const kServers[] = {"VELKOR_SIM", "ZARNEX_SIM"};

const VKL_DATAITEM kXact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kSpid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLogin{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLockDb{VKL_NAME_DB_ID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLockStatus{VKL_NAME_LOCK_STATUS, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kPageIo{VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLockObj{VKL_NAME_OBJ_ID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kBlocking{VKL_NAME_BLOCKING_SPID, VKL_STAT_VALUE_SAMPLE};

const sim::Fault::Kind kKinds[] = {sim::Fault::Kind::Drop,     sim::Fault::Kind::Error,
                                   sim::Fault::Kind::Truncate, sim::Fault::Kind::Stall,
                                   sim::Fault::Kind::Garble,   sim::Fault::Kind::GarbleLength};

sim::Faults& Faults() { return sim::defaultWorld().faults(); }

// A connected client with its three views.
struct Monitored {
  int id = 0;
  int serverView = 0;
  int processView = 0;
  int lockView = 0;
};

// Makes and connects a client and its views; false on any failure.
bool Views(Monitored* m) {
  const VKL_DATAITEM server[] = {kXact};
  const VKL_DATAITEM process[] = {kSpid, kLogin, kPageIo};
  const VKL_DATAITEM lock[] = {kSpid, kLockDb, kLockObj, kLockStatus, kBlocking};
  return vkl_create_view(m->id, server, 1, nullptr, &m->serverView) == 0 &&
         vkl_create_view(m->id, process, 3, nullptr, &m->processView) == 0 &&
         vkl_create_view(m->id, lock, 5, nullptr, &m->lockView) == 0;
}

bool Monitor(Monitored* m) {
  m->id = NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE);
  return m->id != 0 && vkl_connect_ex(m->id) == 0 && Views(m);
}

void End(const Monitored& m) {
  EXPECT_EQ(vkl_close(m.id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(m.id), 0);
}

// What a correct refresh shows: one row of 100 transactions a sample, and
// process and lock rows whose values read.
void ExpectSound(const Monitored& m) {
  int rows = -1;
  ASSERT_EQ(vkl_get_row_count(m.id, m.serverView, &rows), 0);
  ASSERT_EQ(rows, 1);
  VKL_VALUE v{};
  VKL_DATAITEM item = kXact;
  ASSERT_EQ(vkl_get_dataitem_value(m.id, m.serverView, &item, 0, &v), 0);
  EXPECT_EQ(v.l, 100);
  ASSERT_EQ(vkl_get_row_count(m.id, m.processView, &rows), 0);
  EXPECT_GT(rows, 0);
  for (int r = 0; r < rows; ++r) {
    item = kLogin;
    ASSERT_EQ(vkl_get_dataitem_value(m.id, m.processView, &item, r, &v), 0);
    EXPECT_NE(v.s, nullptr);
    std::free(v.s);
  }
  ASSERT_EQ(vkl_get_row_count(m.id, m.lockView, &rows), 0);
  for (int r = 0; r < rows; ++r) {
    item = kLockStatus;
    ASSERT_EQ(vkl_get_dataitem_value(m.id, m.lockView, &item, r, &v), 0);
  }
}

// Reading a view after a refresh that failed either reads or fails with a
// report; it never reads outside what the view holds.
void ReadWhatever(const Monitored& m) {
  for (int view : {m.serverView, m.processView, m.lockView}) {
    int rows = -1;
    if (vkl_get_row_count(m.id, view, &rows) != 0) continue;
    EXPECT_GE(rows, 0);
    for (int r = 0; r < rows; ++r) {
      VKL_DATAITEM item = view == m.serverView ? kXact : kSpid;
      VKL_VALUE v{};
      vkl_get_dataitem_value(m.id, view, &item, r, &v);
    }
  }
}

class RefreshFault : public ::testing::TestWithParam<sim::Fault::Kind> {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    // Stalls cost no wall time.
    nr::useVirtualTime(true);
    Faults().clear();
    Forget();
  }
  void TearDown() override {
    Faults().clear();
    nr::useVirtualTime(false);
  }
};

TEST_P(RefreshFault, AtEveryRequestOfTwoRefreshes) {
  const sim::Fault::Kind kind = GetParam();
  // The requests each server receives in the first and in both refreshes.
  std::vector<int32_t> first, both;
  {
    Monitored m;
    ASSERT_TRUE(Monitor(&m)) << ::testing::PrintToString(told);
    for (const char* server : kServers) Faults().inject(server, sim::Fault{sim::Fault::Kind::Drop, INT32_MAX / 2});
    // Counted since the faults were cleared, the connect's requests too.
    std::vector<int32_t> base;
    for (const char* server : kServers) base.push_back(Faults().requests(server));
    ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
    for (size_t si = 0; si < 2; ++si) first.push_back(Faults().requests(kServers[si]) - base[si]);
    ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
    for (size_t si = 0; si < 2; ++si) both.push_back(Faults().requests(kServers[si]) - base[si]);
    Faults().clear();
    End(m);
  }
  int runs = 0;
  for (size_t si = 0; si < 2; ++si) {
    const std::string server = kServers[si];
    ASSERT_GT(first[si], 0) << server;
    for (int32_t at = 1; at <= both[si]; ++at) {
      SCOPED_TRACE(server + " request " + std::to_string(at));
      Forget();
      Monitored m;
      ASSERT_TRUE(Monitor(&m)) << ::testing::PrintToString(told);
      sim::Fault fault;
      fault.kind = kind;
      fault.at = at;
      Faults().inject(server, fault);
      Forget();

      // The first refresh; when it succeeds, a text value read from it.
      const int rc1 = vkl_refresh_ex(m.id, 0);
      const bool inFirst = at <= first[si];
      VKL_VALUE kept{};
      std::string keptCopy;
      int rc = rc1;
      if (!inFirst) {
        ASSERT_EQ(rc1, 0);
        ASSERT_TRUE(told.empty()) << ::testing::PrintToString(told);
        int rows = 0;
        ASSERT_EQ(vkl_get_row_count(m.id, m.processView, &rows), 0);
        ASSERT_GT(rows, 0);
        VKL_DATAITEM item = kLogin;
        ASSERT_EQ(vkl_get_dataitem_value(m.id, m.processView, &item, 0, &kept), 0);
        ASSERT_NE(kept.s, nullptr);
        keptCopy = kept.s;
        rc = vkl_refresh_ex(m.id, 0);
      }
      const std::vector<sim::MetFault> met = Faults().met(server);
      ASSERT_EQ(met.size(), 1u);
      SCOPED_TRACE(met[0].request);
      using Kind = sim::Fault::Kind;
      // A lost connection, a failed command and a cut result set always
      // fail the refresh; a stalled answer is waited for, and a garbled
      // cell fails it where the cell is read.
      const bool mustFail = met[0].applied && (kind == Kind::Drop || kind == Kind::Error || kind == Kind::Truncate);
      if (mustFail) {
        EXPECT_NE(rc, 0);
      }
      if (rc == 0) {
        // A success carries no report, and shows a sound refresh.
        EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
        if (kind == Kind::Stall || !met[0].applied) ExpectSound(m);
      } else {
        EXPECT_EQ(rc, 1);
        ASSERT_FALSE(told.empty());
        EXPECT_NE(told[0].code, 0) << told[0];
        EXPECT_EQ(told[0].clientId, m.id) << told[0];
        for (const Told& t : told) EXPECT_FALSE(t.message.empty()) << t;
        ReadWhatever(m);
      }
      // The value read before stays as it was.
      if (kept.s != nullptr) {
        EXPECT_EQ(std::string(kept.s), keptCopy);
        std::free(kept.s);
      }

      // The client ends its connection, connects again with its own
      // properties, refreshes and drops.
      Faults().clear();
      EXPECT_EQ(vkl_close(m.id, nullptr), 0);
      Forget();
      ASSERT_EQ(vkl_connect_ex(m.id), 0) << ::testing::PrintToString(told);
      // Closing dropped the views.
      ASSERT_TRUE(Views(&m)) << ::testing::PrintToString(told);
      EXPECT_EQ(vkl_refresh_ex(m.id, 0), 0) << ::testing::PrintToString(told);
      ExpectSound(m);
      End(m);
      ++runs;

      // A fresh client connects and refreshes correctly afterwards.
      Forget();
      Monitored fresh;
      ASSERT_TRUE(Monitor(&fresh)) << ::testing::PrintToString(told);
      for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(vkl_refresh_ex(fresh.id, 0), 0) << ::testing::PrintToString(told);
        ExpectSound(fresh);
      }
      EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
      End(fresh);
    }
  }
  EXPECT_EQ(runs, both[0] + both[1]);
  RecordProperty("faults_injected", runs);
}

std::string KindName(const ::testing::TestParamInfo<sim::Fault::Kind>& info) {
  std::string kind = sim::kindName(info.param);
  for (char& ch : kind)
    if (ch == '-') ch = '_';
  return kind;
}

INSTANTIATE_TEST_SUITE_P(Sim, RefreshFault, ::testing::ValuesIn(kKinds), KindName);

// Process keys that are not numbers in a summary answer or a lock answer:
// the view that reads them is left without data for that refresh (its
// read-back refused) instead of showing rows made up without them, the
// refresh succeeds without a report, the other views keep theirs, and the
// next refresh shows the view again.
struct TextKeys {
  const char* name;
  const char* server;
  const char* command;  // part of the command text whose answer is changed
  const char* column;   // a column the changed table has
  bool lockView;        // else the process view loses its data
};

const TextKeys kTextKeys[] = {
    {"SummaryPid", "VELKOR_SIM", "vkr_get_summary", "summary_id", false},
    {"LockPid", "ZARNEX_SIM", "select pid=p.spid", "blockingpid", true},
};

void PrintTo(const TextKeys& c, std::ostream* out) { *out << c.name; }

// A client's answers changed on their way by a hook the test sets; the
// hook is cleared after every test.
class AnswerHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    Faults().clear();
    Forget();
  }
  void TearDown() override { sim::setAnswerHook(nullptr); }
};

class TextKeysInAnswer : public AnswerHookTest, public ::testing::WithParamInterface<TextKeys> {};

TEST_P(TextKeysInAnswer, LeaveTheViewWithoutData) {
  const TextKeys& c = GetParam();
  Monitored m;
  ASSERT_TRUE(Monitor(&m)) << ::testing::PrintToString(told);
  ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
  ExpectSound(m);
  int changed = 0;
  sim::setAnswerHook([&](const std::string& server, const std::string& text, nr::Steps& steps) {
    if (server != c.server || text.find(c.command) == std::string::npos) return;
    for (nr::Step& s : steps) {
      if (s.kind != nr::Step::Kind::Rows) continue;
      std::vector<nr::Column>& cols = s.rows.columns;
      if (std::none_of(cols.begin(), cols.end(), [&](const nr::Column& col) { return col.name == c.column; }))
        continue;
      for (size_t k = 0; k < cols.size(); ++k) {
        if (cols[k].name != "pid") continue;
        cols[k] = nr::column("pid", NR_TYPE_CHAR, 30);
        for (nr::RowCells& row : s.rows.rows)
          if (k < row.size()) row[k] = nr::cellText(std::string("p").append(std::to_string(changed)));
        ++changed;
      }
    }
  });
  Forget();
  ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
  sim::setAnswerHook(nullptr);
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  ASSERT_GT(changed, 0);
  int rows = -1;
  EXPECT_EQ(vkl_get_row_count(m.id, c.lockView ? m.lockView : m.processView, &rows), 1);
  ASSERT_EQ(vkl_get_row_count(m.id, m.serverView, &rows), 0);
  EXPECT_EQ(rows, 1);
  if (!c.lockView) {
    ASSERT_EQ(vkl_get_row_count(m.id, m.lockView, &rows), 0);
  }
  Forget();
  ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
  ExpectSound(m);
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  End(m);
}

INSTANTIATE_TEST_SUITE_P(Sim, TextKeysInAnswer, ::testing::ValuesIn(kTextKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// A view batch answered with one table fewer than it has statements: the
// tables can no longer be matched to their views, so the refresh fails and
// says so rather than handing a table to the wrong view; the next refresh
// reads every view again.
using ViewBatchAnswer = AnswerHookTest;

TEST_F(ViewBatchAnswer, OneTableFewerFailsTheRefreshWithAReport) {
  Monitored m;
  ASSERT_TRUE(Monitor(&m)) << ::testing::PrintToString(told);
  ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
  ExpectSound(m);
  int dropped = 0;
  sim::setAnswerHook([&](const std::string& server, const std::string& text, nr::Steps& steps) {
    if (server != "ZARNEX_SIM" || text.find("syslocks") == std::string::npos) return;
    for (auto it = steps.end(); it != steps.begin();) {
      --it;
      if (it->kind != nr::Step::Kind::Rows) continue;
      steps.erase(it);
      ++dropped;
      return;
    }
  });
  Forget();
  EXPECT_NE(vkl_refresh_ex(m.id, 0), 0);
  sim::setAnswerHook(nullptr);
  ASSERT_EQ(dropped, 1);
  EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const Told& t) { return t.code == VKL_ERR_NO_RESULT_TABLE; }))
      << ::testing::PrintToString(told);
  ReadWhatever(m);
  // The next refresh matches every table again (its per-sample amounts span
  // the sample the failed refresh could not use).
  Forget();
  ASSERT_EQ(vkl_refresh_ex(m.id, 0), 0);
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  int rows = -1;
  EXPECT_EQ(vkl_get_row_count(m.id, m.lockView, &rows), 0);
  EXPECT_GE(rows, 0);
  End(m);
}

}  // namespace
