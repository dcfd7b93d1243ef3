// Every fault the simulated servers can inject, at every request a connect
// sends, in both modes and both API flavours: the connect that meets the
// fault fails and says why (or, where the fault changes nothing the library
// relies on, connects correctly), the client ends cleanly, and a fresh client
// connects afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sim/AnswerMutator.h"
#include "sim/Faults.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

const std::string kCommFailure = "Communication failure: Check if server is running";
const std::string kConfigFailure =
    "Configuration failure: Possibly missing interfaces file or bad login parameters";
const std::string kUnknownNotVelkor =
    "The specified Server appears to be an unknown Ostrel Server. The Monitor needs\n"
    "the name of a Velkor Server to perform monitoring.  Please check the Server\n"
    "name and try again.";
const std::string kZarnexNotCorvath =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\n"
    "name of a Corvath Server to perform monitoring.  Please check the Server\n"
    "name and try again.";

struct Scenario {
  const char* name;
  int mode;
  const char* server;
  const char* user;
  std::vector<std::string> servers;  // the servers the connect talks to
};

const Scenario kScenarios[] = {
    {"LiveAsMonitor", VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "monitor", {"VELKOR_SIM", "ZARNEX_SIM"}},
    {"LiveThroughTheProbe", VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "viewer", {"VELKOR_SIM", "ZARNEX_SIM"}},
    {"Historical", VKL_SERVER_MODE_HISTORICAL, "CORVATH_SIM", "monitor", {"CORVATH_SIM"}},
};

enum class Flavour { InSteps, InOneCall };

// Where each server's own messages come from, as reported.
int SourceOf(const std::string& server) {
  if (server == "VELKOR_SIM") return 5;
  if (server == "ZARNEX_SIM") return 4;
  return 1;
}

Told Client(int code, int severity, const std::string& text) {
  return Told{0, code, severity, 3, 3, text, 51};
}
Told Library(int code, int source, const std::string& text, int functionId) {
  return Told{0, code, 3, 3, source, text, functionId};
}
std::string Injected(const std::string& server) {
  return server + ": the server failed the request.";
}

// What a connect that met the fault does: whether it still connects, and
// otherwise the first report, which names the cause.
struct Outcome {
  bool connects;
  Told first;
};

// The user whose login the server's request at (from 1) ran under.
std::string LoginOf(const std::string& server, int32_t at) {
  std::string user;
  int32_t n = 0;
  for (const sim::LogEntry& e : sim::defaultWorld().log(server)) {
    if (e.kind == sim::LogEntry::Kind::Close) continue;
    if (++n > at) break;
    if (e.kind == sim::LogEntry::Kind::Login || e.kind == sim::LogEntry::Kind::LoginRefused) user = e.text;
  }
  return user;
}

// Whether the request is one of the counter set's questions whose answer
// it needs: a group it uses loses its names when the answer is garbled
// (the shipped server's version uses neither "performance" nor "config").
bool NeededCounterAnswer(const std::string& request) {
  return request.rfind("vkr_show counter", 0) == 0 && request != "vkr_show counter,performance" &&
         request != "vkr_show counter,config";
}

Outcome Expected(int mode, const std::string& server, const sim::MetFault& met) {
  using Kind = sim::Fault::Kind;
  const bool login = met.request.rfind("login ", 0) == 0;
  const bool counters = NeededCounterAnswer(met.request);
  const Outcome connects{true, {}};
  if (!met.applied) return connects;
  switch (met.fault.kind) {
    case Kind::Drop:
      return {false, Client(1, 5, kCommFailure)};
    case Kind::Stall:
      // Only the login has a time-out; a stalled answer is waited for.
      return login ? Outcome{false, Client(2, 5, kCommFailure)} : connects;
    case Kind::Error:
      if (login) return {false, Told{0, 40001, 16, 3, SourceOf(server), Injected(server), 51}};
      // A first command that fails says which server it seems to be.
      if (met.request == "vkr_status server" || met.request == "cv_status version") {
        return {false, Told{0, 40001, 16, 16, 0,
                            mode == VKL_SERVER_MODE_LIVE ? kUnknownNotVelkor : kZarnexNotCorvath, 51}};
      }
      return {false, Told{0, 40001, 16, 3, SourceOf(server), Injected(server), 51}};
    case Kind::Truncate:
      return {false, Library(3, 2, "Connection error.", 0)};
    case Kind::Garble:
      if (met.request == "vkr_status server") return {false, Library(37, 2, "Internal error.", 41)};
      if (met.request == "select show_role()") return {false, Library(37, 4, "Internal error.", 110)};
      // A catalog answer whose cells are not of their kinds fails its loader.
      if (met.request == vkltest::kVersion) return {false, Library(37, 2, "Internal error.", 70)};
      if (met.request == vkltest::kNames) return {false, Library(37, 2, "Internal error.", 58)};
      if (met.request == vkltest::kDevices) return {false, Library(37, 2, "Internal error.", 64)};
      if (met.request == vkltest::kEngines) return {false, Library(37, 2, "Internal error.", 65)};
      if (counters) return {false, Library(37, 2, "Internal error.", 0)};
      return connects;  // the Corvath Server's version text is not read
    case Kind::GarbleLength:
      // An overlong server name is cut to its column and names no server.
      if (met.request == "vkr_status server") return {false, Client(2, 4, kConfigFailure)};
      // Overlong roles hold no sa_role: the probe is taken, unless this is it.
      if (met.request == "select show_role()" && LoginOf(server, met.fault.at) == "probe") {
        return {false, Library(36, 2,
                               "Error on login - check that Velkor Client Kit installation "
                               "procedure has been run",
                               110)};
      }
      if (counters) return {false, Library(37, 2, "Internal error.", 0)};
      return connects;
  }
  return connects;
}

const sim::Fault::Kind kKinds[] = {sim::Fault::Kind::Drop,     sim::Fault::Kind::Error,
                                   sim::Fault::Kind::Truncate, sim::Fault::Kind::Stall,
                                   sim::Fault::Kind::Garble,   sim::Fault::Kind::GarbleLength};

struct Case {
  const Scenario* scenario;
  Flavour flavour;
  sim::Fault::Kind kind;
};

std::vector<Case> AllCases() {
  std::vector<Case> out;
  for (const Scenario& s : kScenarios)
    for (Flavour f : {Flavour::InSteps, Flavour::InOneCall})
      for (sim::Fault::Kind k : kKinds) out.push_back({&s, f, k});
  return out;
}

sim::Faults& Faults() { return sim::defaultWorld().faults(); }

class ConnectFault : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    // Stalls cost no wall time.
    nr::useVirtualTime(true);
    Forget();
  }
  void TearDown() override {
    Faults().clear();
    nr::useVirtualTime(false);
  }

  // One connect of the scenario in the case's flavour; 0 connected. The
  // 11.1 client stays made (in *id) either way; a pre-11.1 one is made
  // only when it connects.
  int Connect(int* id) {
    const Scenario& s = *GetParam().scenario;
    if (GetParam().flavour == Flavour::InSteps) {
      *id = NewClient(s.server, s.user, s.user, s.mode);
      if (*id == 0) return -1;
      return vkl_connect_ex(*id);
    }
    *id = 0;
    return vkl_connect(s.mode, s.server, s.user, s.user, ShippedInterfaces().c_str(), PreCallback,
                       0, 0, id);
  }

  // Ends a client made by Connect; 0 when everything it did succeeded.
  void End(int id, bool connected) {
    if (GetParam().flavour == Flavour::InSteps) {
      const int closed = vkl_close(id, nullptr);
      // A failed connect leaves nothing open: the close says so and fails.
      if (connected) {
        EXPECT_EQ(closed, 0);
      }
      EXPECT_EQ(vkl_connect_drop(id), 0);
    } else if (connected) {
      EXPECT_EQ(vkl_disconnect(id), 0);
    }
  }

  // The requests each server receives in a connect that meets no fault.
  std::vector<int32_t> CleanRequests() {
    const Scenario& s = *GetParam().scenario;
    for (const std::string& server : s.servers) Faults().inject(server, sim::Fault{sim::Fault::Kind::Drop, INT32_MAX / 2});
    int id = 0;
    EXPECT_EQ(Connect(&id), 0);
    std::vector<int32_t> out;
    for (const std::string& server : s.servers) out.push_back(Faults().requests(server));
    End(id, true);
    Faults().clear();
    return out;
  }
};

TEST_P(ConnectFault, AtEveryRequest) {
  const Case& c = GetParam();
  const Scenario& s = *c.scenario;
  const std::vector<int32_t> requests = CleanRequests();
  Forget();
  int runs = 0;
  for (size_t si = 0; si < s.servers.size(); ++si) {
    const std::string& server = s.servers[si];
    ASSERT_GT(requests[si], 0) << server;
    for (int32_t at = 1; at <= requests[si]; ++at) {
      SCOPED_TRACE(server + " request " + std::to_string(at));
      Faults().clear();
      sim::Fault fault;
      fault.kind = c.kind;
      fault.at = at;
      Faults().inject(server, fault);
      sim::defaultWorld().clearLogs();
      Forget();
      int id = 0;
      const int rc = Connect(&id);
      const std::vector<sim::MetFault> met = Faults().met(server);
      ASSERT_EQ(met.size(), 1u);
      SCOPED_TRACE(met[0].request);
      const Outcome want = Expected(s.mode, server, met[0]);
      if (want.connects) {
        EXPECT_EQ(rc, 0);
        // A success carries no report.
        EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
      } else {
        // Never passed off as success, and the first report names the cause.
        EXPECT_EQ(rc, 1);
        ASSERT_FALSE(told.empty());
        Told first = want.first;
        first.clientId = c.flavour == Flavour::InSteps ? id : 0;
        const bool registered = (server == "ZARNEX_SIM" && met[0].request.rfind("login ", 0) != 0 &&
                                 met[0].request != "select show_role()") ||
                                met[0].request.rfind("vkr_show counter", 0) == 0;
        if (c.flavour == Flavour::InOneCall && registered) {
          // The catalog is loaded, the counter set made and the trace flag
          // set once the client is registered, so their reports carry the
          // id of a client that is then removed.
          EXPECT_NE(told[0].clientId, 0);
          first.clientId = told[0].clientId;
          int mode = 0;
          EXPECT_EQ(vkl_connect_props(first.clientId, VKL_ACTION_GET, VKL_PROP_SERVERMODE, &mode, 0,
                                      nullptr),
                    VKL_ERR_INVALID_CLIENTID);
        }
        EXPECT_EQ(told[0], first);
        for (const Told& t : told) EXPECT_FALSE(t.message.empty()) << t;
      }
      if (c.flavour == Flavour::InSteps) {
        // The client ends its connection (a failed connect has none, and
        // says so), connects again with its own properties, and drops.
        const int closed = vkl_close(id, nullptr);
        if (rc == 0) {
          EXPECT_EQ(closed, 0);
        }
        Faults().clear();
        Forget();
        EXPECT_EQ(vkl_connect_ex(id), 0);
        EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
        EXPECT_EQ(vkl_close(id, nullptr), 0);
        EXPECT_EQ(vkl_connect_drop(id), 0);
      } else if (rc == 0) {
        EXPECT_EQ(vkl_disconnect(id), 0);
      }
      ++runs;
      Faults().clear();

      // A fresh client connects afterwards.
      Forget();
      int fresh = 0;
      ASSERT_EQ(Connect(&fresh), 0);
      EXPECT_TRUE(told.empty());
      End(fresh, true);
    }
  }
  // Every request of the connect met the fault once.
  int32_t total = 0;
  for (int32_t n : requests) total += n;
  EXPECT_EQ(runs, total);
  RecordProperty("faults_injected", runs);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string kind = sim::kindName(info.param.kind);
  for (char& ch : kind)
    if (ch == '-') ch = '_';
  return std::string(info.param.scenario->name) +
         (info.param.flavour == Flavour::InSteps ? "_InSteps_" : "_InOneCall_") + kind;
}

INSTANTIATE_TEST_SUITE_P(Sim, ConnectFault, ::testing::ValuesIn(AllCases()), CaseName);

// An answer of the connect whose column is of a kind the library does not
// read fails the connect with a report, rather than connecting on results
// that were never read; the next connect, answered as sent, connects.
struct UnreadAnswer {
  const char* name;
  const char* server;  // the client's server
  int mode;
  const char* command;  // the command whose answer's first column is changed
};

void PrintTo(const UnreadAnswer& c, std::ostream* out) { *out << c.name; }

const UnreadAnswer kUnread[] = {
    {"HistoricalStatus", "CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL, "cv_status version"},
    {"LiveVersion", "VELKOR_SIM", VKL_SERVER_MODE_LIVE, "select @@version"},
};

class UnreadConnectAnswer : public ::testing::TestWithParam<UnreadAnswer> {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    sim::defaultWorld().faults().clear();
    Forget();
  }
  void TearDown() override { sim::setAnswerHook(nullptr); }
};

TEST_P(UnreadConnectAnswer, FailsTheConnect) {
  const UnreadAnswer& c = GetParam();
  int changed = 0;
  sim::setAnswerHook([&](const std::string&, const std::string& text, nr::Steps& steps) {
    if (text != c.command) return;
    for (nr::Step& s : steps)
      if (s.kind == nr::Step::Kind::Rows && !s.rows.columns.empty()) {
        s.rows.columns[0] = nr::column(s.rows.columns[0].name, NR_TYPE_MONEY4);
        ++changed;
      }
  });
  const int id = NewClient(c.server, "monitor", "monitor", c.mode);
  ASSERT_NE(id, 0);
  EXPECT_EQ(vkl_connect_ex(id), 1);
  EXPECT_EQ(changed, 1);
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told[0].code, 0);
  EXPECT_EQ(told[0].clientId, id);
  sim::setAnswerHook(nullptr);
  vkl_close(id, nullptr);  // whatever the failed connect left open
  Forget();
  EXPECT_EQ(vkl_connect_ex(id), 0) << ::testing::PrintToString(told);
  EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
}

INSTANTIATE_TEST_SUITE_P(Sim, UnreadConnectAnswer, ::testing::ValuesIn(kUnread),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
