// Calls made from inside a client's error callbacks. A call that would send
// to a server is refused there with 30 before anything is sent, so the
// requests and answers of the calls that follow stay in step whatever fails;
// reads keep working, and a nested report gives the outer callback its
// details back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "sim/CorvathSessions.h"
#include "sim/Faults.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const VKL_DATAITEM kXact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kSpid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLogin{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kServerItems[] = {kXact};
const VKL_DATAITEM kProcessItems[] = {kSpid, kLogin};

const std::string kSequence = "Invalid API Function Invocation Sequence.";

sim::Faults& Faults() { return sim::defaultWorld().faults(); }

std::string DataFolder() {
  return testing::TempDir() + "/cvsteps." + std::to_string(static_cast<long>(getpid()));
}

// The header line the simulated Corvath Server wrote for a session id;
// empty when it has no file of that id.
std::string SessionHeader(int id) {
  std::ifstream in(fs::path(DataFolder()) / ("session_" + std::to_string(id) + ".cvd"));
  std::string line;
  std::getline(in, line);
  return line;
}

bool ServerHasSession(int id, const std::string& name) {
  return SessionHeader(id).rfind("session " + std::to_string(id) + " \"" + name + "\" ", 0) == 0;
}

std::string Describe(const Told& t) {
  return std::to_string(t.code) + "/" + std::to_string(t.severity) + "/" + std::to_string(t.source) +
         "/" + std::to_string(t.functionId) + " \"" + t.message + "\"";
}

// What the application's error callback was told, outer reports apart from
// those of the calls it made itself.
std::vector<Told> outer;
std::vector<Told> inner;
int depth = 0;
// Run from inside every outer report, if set.
std::function<void(int clientId)> fromCallback;

// Records one report, apart when a call made from the callback raised it,
// and runs the hook for an outer one; true when the hook ran.
bool Heard(const Told& t, int clientId) {
  if (depth > 0) {
    inner.push_back(t);
    return false;
  }
  outer.push_back(t);
  if (!fromCallback) return false;
  ++depth;
  fromCallback(clientId);
  --depth;
  return true;
}

int Callback(int clientId, int commandId, void*) {
  Heard(vkltest::ReadReport(clientId, commandId), clientId);
  return 0;
}

int PreCallback(int clientId, int code, int severity, int mapped, int source, const char* message,
                int functionId) {
  // Afterwards the text handed to this callback still reads as it did.
  if (Heard(vkltest::PreReport(clientId, code, severity, mapped, source, message, functionId),
            clientId))
    outer.push_back(
        vkltest::PreReport(clientId, code, severity, mapped, source, message, functionId));
  return 0;
}

// One line per call: what it returned, what it reported, what it gave.
using Trail = std::vector<std::string>;

class CallbackSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    fs::remove_all(DataFolder());
    interfaces_ = WriteServersWithData(DataFolder());
    Faults().clear();
    Reset();
  }
  void TearDown() override {
    fromCallback = nullptr;
    Faults().clear();
    fs::remove_all(DataFolder());
  }
  static void Reset() {
    outer.clear();
    inner.clear();
    depth = 0;
  }

  // Notes a call's result and reports. A call that fails says why, and one
  // that succeeds says nothing: a report under the wrong call, or a failure
  // in silence, is an answer out of step.
  // The one failure kept silent on purpose is marked mayFailSilently:
  // deleting data files of a client that never connected.
  void Note(Trail& trail, const std::string& call, int rc, const std::string& gave = "",
            bool mayFailSilently = false) {
    std::string line = call + " -> " + std::to_string(rc);
    for (const Told& t : outer) line += " [" + Describe(t) + "]";
    if (!gave.empty()) line += " gave " + gave;
    if ((rc == 0) != outer.empty() && !(rc != 0 && mayFailSilently)) {
      line += " OUT OF STEP";
      outOfStep_ = true;
    }
    trail.push_back(line);
    outer.clear();
  }

  // What a view shows: its row count and, for a server view, the
  // transactions it shows; a view that has been sampled since the refresh
  // before shows one sample's.
  void Read(Trail& trail, int client, int view, bool serverView, bool oneSample = false) {
    int rows = -1;
    const int rc = vkl_get_row_count(client, view, &rows);
    std::string gave = rows > 0 ? "rows" : std::to_string(rows);
    if (rc == 0 && serverView && rows == 1) {
      VKL_VALUE v{};
      VKL_DATAITEM item = kXact;
      const int read = vkl_get_dataitem_value(client, view, &item, 0, &v);
      gave += " xact " + std::to_string(read == 0 ? v.l : -1);
      // Every sample of the model runs 100 transactions.
      if (read == 0 && oneSample && v.l != 100) outOfStep_ = true;
    }
    Note(trail, "rows of view " + std::to_string(view), rc, gave);
  }

  int NewClient() {
    return e2e::NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces_,
                          Callback);
  }

  // A new client of the server in that mode, with the request at of the
  // server failing counted from now on, and the hook run from inside the
  // reports that follow (when set).
  int Begin(const char* server, int mode, const std::string& failing, int at,
            std::function<void(int)> hook) {
    const int id = e2e::NewClient(server, "monitor", "monitor", mode, interfaces_, Callback);
    Faults().clear();
    Faults().inject(failing, sim::Fault{sim::Fault::Kind::Error, at});
    fromCallback = std::move(hook);
    return id;
  }
  void Finish(int id) {
    fromCallback = nullptr;
    Faults().clear();
    vkl_close(id, nullptr);
    outer.clear();
    EXPECT_EQ(vkl_connect_drop(id), 0);
  }

  // A live client through connect, views and refreshes, the server's
  // request at failing.
  Trail LiveRun(const std::string& server, int at, bool nested) {
    Trail t;
    const auto makeView = [](int client) {
      int view = 0;
      vkl_create_view(client, kServerItems, 1, nullptr, &view);
    };
    const int id = Begin("VELKOR_SIM", VKL_SERVER_MODE_LIVE, server, at,
                         nested ? std::function<void(int)>(makeView) : nullptr);
    Note(t, "connect", vkl_connect_ex(id));
    int serverView = 0;
    int processView = 0;
    int third = 0;
    int rc = vkl_create_view(id, kServerItems, 1, nullptr, &serverView);
    Note(t, "server view", rc, std::to_string(serverView));
    rc = vkl_create_view(id, kProcessItems, 2, nullptr, &processView);
    Note(t, "process view", rc, std::to_string(processView));
    // A refresh after a failed one shows the amounts of both samples.
    bool lastDone = true;
    for (int n = 0; n < 3; ++n) {
      rc = vkl_refresh_ex(id, 0);
      Note(t, "refresh", rc);
      Read(t, id, serverView, true, lastDone);
      lastDone = rc == 0;
      Read(t, id, processView, false);
    }
    rc = vkl_create_view(id, kServerItems, 1, nullptr, &third);
    Note(t, "third view", rc, std::to_string(third));
    Note(t, "refresh", vkl_refresh_ex(id, 0));
    Read(t, id, third, true);
    Finish(id);
    return t;
  }

  // Notes a recording session's creation, and whether the id returned is
  // the one the server gave the session of that name.
  void NoteSession(Trail& t, int id, const std::string& name) {
    int session = -1;
    const int rc = vkl_create_recording_session(id, name.c_str(), 60, nullptr, nullptr, nullptr,
                                                1, 2, 1, &session);
    const bool own = rc == 0 && ServerHasSession(session, name);
    if (rc == 0 && !own) outOfStep_ = true;
    Note(t, "recording session " + name, rc, own ? "its own id" : std::to_string(session));
    last_ = session;
  }

  // A historical client through a recording and a playback, the Corvath
  // Server's request at failing.
  Trail HistoricalRun(int at, bool nested) {
    Trail t;
    const auto makeSession = [](int client) {
      int session = 0;
      vkl_create_recording_session(client, "inner", 60, nullptr, nullptr, nullptr, 1, 2, 1,
                                   &session);
    };
    const int id = Begin("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL, "CORVATH_SIM", at,
                         nested ? std::function<void(int)>(makeSession) : nullptr);
    const int connected = vkl_connect_ex(id);
    Note(t, "connect", connected);
    NoteSession(t, id, "first");
    int session = last_;
    int view = 0;
    Note(t, "view", vkl_create_view(id, kProcessItems, 2, "procs", &view));
    Note(t, "initiate recording", vkl_initiate_recording(id));
    Note(t, "terminate recording", vkl_terminate_recording(id, session, 1));
    Note(t, "playback session",
         vkl_create_playback_session(id, &session, 1, nullptr, nullptr, 1, 0, 0, 1, 0, nullptr, 1,
                                     1, 1, 0));
    Note(t, "playback view", vkl_create_view(id, kProcessItems, 2, "procs", &view));
    Note(t, "initiate playback", vkl_initiate_playback(id));
    Note(t, "refresh", vkl_refresh_ex(id, 1));
    Read(t, id, view, false);
    Note(t, "terminate playback", vkl_terminate_playback(id));
    // Nothing is defined: the server refuses it.
    Note(t, "initiate recording", vkl_initiate_recording(id));
    NoteSession(t, id, "second");
    Note(t, "delete", vkl_delete_historical_data_files(id, session, session), "",
         connected != 0);
    Finish(id);
    return t;
  }

  std::string interfaces_;
  bool outOfStep_ = false;
  int last_ = 0;
};

// Each server failing its Nth request, N = 1 to 40, once without and once
// with a server call from inside the error callback: the calls that follow
// see the same results both times, every answer is its own call's, and the
// calls made from the callback were refused with 30 before anything was sent.
TEST_F(CallbackSteps, ServerCallsFromTheErrorCallbackKeepTheAnswersInStep) {
  int apart = 0;
  for (const char* server : {"VELKOR_SIM", "ZARNEX_SIM", "CORVATH_SIM"}) {
    const bool historical = std::string(server) == "CORVATH_SIM";
    int apartHere = 0;
    for (int at = 1; at <= 40; ++at) {
      SCOPED_TRACE(std::string(server) + " failing request " + std::to_string(at));
      Reset();
      outOfStep_ = false;
      const Trail plain = historical ? HistoricalRun(at, false) : LiveRun(server, at, false);
      EXPECT_FALSE(outOfStep_) << ::testing::PrintToString(plain);
      EXPECT_TRUE(inner.empty());
      const bool plainApart = outOfStep_;
      Reset();
      outOfStep_ = false;
      const Trail nested = historical ? HistoricalRun(at, true) : LiveRun(server, at, true);
      EXPECT_FALSE(outOfStep_) << ::testing::PrintToString(nested);
      EXPECT_EQ(nested, plain);
      // Every call from the callback was refused, and said so.
      const std::string refused =
          "30/3/2/" + std::to_string(historical ? 15 : 16) + " \"" + kSequence + "\"";
      for (const Told& t : inner) EXPECT_EQ(Describe(t), refused);
      if (nested != plain || outOfStep_ || plainApart) ++apartHere;
    }
    RecordProperty(std::string(server) + "_apart", apartHere);
    apart += apartHere;
  }
  EXPECT_EQ(apart, 0);
}

// Recording sessions made one after the other, with a refused request
// between them whose error callback tries to make one more: each session
// made outside a callback gets the id the server gave it, the one tried
// inside is refused with 30 before anything is sent and leaves its out
// argument alone.
TEST_F(CallbackSteps, EachRecordingSessionGetsItsOwnIdWhateverTheCallbacksTry) {
  const int id = e2e::NewClient("CORVATH_SIM", "monitor", "monitor", VKL_SERVER_MODE_HISTORICAL,
                                interfaces_, Callback);
  ASSERT_EQ(vkl_connect_ex(id), 0);
  int previous = 0;
  for (int n = 0; n < 5; ++n) {
    const std::string name = "outside" + std::to_string(n);
    int session = -1;
    ASSERT_EQ(vkl_create_recording_session(id, name.c_str(), 60, nullptr, nullptr, nullptr, 1, 2,
                                           1, &session),
              0)
        << ::testing::PrintToString(outer);
    EXPECT_TRUE(ServerHasSession(session, name)) << session << ": " << SessionHeader(session);
    if (previous != 0) {
      EXPECT_EQ(session, previous + 1);
    }
    previous = session;
    EXPECT_TRUE(outer.empty()) << ::testing::PrintToString(outer);

    int inside = -7;
    int insideRc = -1;
    fromCallback = [&](int client) {
      insideRc = vkl_create_recording_session(client, "inside", 60, nullptr, nullptr, nullptr, 1,
                                              2, 1, &inside);
    };
    const size_t before = ServerLog("CORVATH_SIM").size();
    // Nothing was recorded under that id: the server refuses it.
    EXPECT_EQ(vkl_delete_historical_data_files(id, 99999, 99999), 1);
    fromCallback = nullptr;
    const Log log = ServerLog("CORVATH_SIM");
    EXPECT_EQ(Log(log.begin() + static_cast<long>(before), log.end()),
              (Log{Command("cv_delete_data 99999")}));
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].code, sim::kCorvathRefused);
    EXPECT_EQ(insideRc, 1);
    EXPECT_EQ(inside, -7);
    EXPECT_EQ(inner, (std::vector<Told>{{id, 30, 3, 3, 2, kSequence, 15}}));
    Reset();
  }

  // A historical view's filters and alarms are announced to the server as
  // they are made: from inside a callback they are refused too.
  int view = 0;
  ASSERT_EQ(vkl_create_view(id, kProcessItems, 2, "procs", &view), 0);
  int filterRc = -1;
  int alarmRc = -1;
  fromCallback = [&](int client) {
    char sa[] = "sa";
    VKL_VALUE value{};
    value.s = sa;
    int made = 0;
    filterRc = vkl_create_filter(client, view, &kLogin, 1, &value, 1, VKL_DI_TYPE_CHARP, &made);
    VKL_VALUE threshold{};
    threshold.l = 5;
    alarmRc = vkl_create_alarm_ex(client, view, &kSpid, &threshold, VKL_DI_TYPE_LONG, 1, "x",
                                  nullptr, nullptr, &made);
  };
  const size_t before = ServerLog("CORVATH_SIM").size();
  EXPECT_EQ(vkl_delete_historical_data_files(id, 99999, 99999), 1);
  fromCallback = nullptr;
  EXPECT_EQ(ServerLog("CORVATH_SIM").size(), before + 1);
  EXPECT_EQ(filterRc, 1);
  EXPECT_EQ(alarmRc, 1);
  EXPECT_EQ(inner, (std::vector<Told>{{id, 30, 3, 3, 2, kSequence, 13},
                                      {id, 30, 3, 3, 2, kSequence, 11}}));
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
}

// A failing read inside the error callback of an outer failure reports
// through a nested callback of its own; afterwards the outer callback reads
// its own details again, in both conventions.
TEST_F(CallbackSteps, ANestedReportGivesTheOuterCallbackItsDetailsBack) {
  for (const bool steps : {true, false}) {
    SCOPED_TRACE(steps ? "vkl_connect_alloc" : "vkl_connect");
    Reset();
    int id = 0;
    if (steps) {
      id = NewClient();
      ASSERT_EQ(vkl_connect_ex(id), 0);
    } else {
      ASSERT_EQ(vkl_connect(VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "monitor", "monitor",
                            interfaces_.c_str(), PreCallback, 0, 0, &id),
                0);
    }
    int view = 0;
    ASSERT_EQ(vkl_create_view(id, kServerItems, 1, nullptr, &view), 0);
    ASSERT_TRUE(outer.empty());
    int nested = -1;
    fromCallback = [&](int client) {
      nested = vkl_get_row_count(client, view, nullptr);
      // Read back as the outer callback would go on to read it.
      if (steps) outer.push_back(vkltest::ReadReport(client, 0));
    };
    int rows = 0;
    EXPECT_EQ(vkl_get_row_count(id, view + 7, &rows), 1);
    fromCallback = nullptr;
    EXPECT_EQ(nested, 1);
    const Told invalidView{id, 12, 3, 3, 2, "Invalid ViewId.", 0};
    EXPECT_EQ(outer, (std::vector<Told>{invalidView, invalidView}));
    EXPECT_EQ(inner, (std::vector<Told>{{id, 8, 2, 2, 2, "Invalid parameter specified.", 0}}));
    // Outside any callback nothing is left under command id 0.
    int code = -1;
    EXPECT_EQ(vkl_get_command_info(id, 0, VKL_INFO_ERROR_CODE, &code, nullptr),
              VKL_ERR_INVALID_COMMANDID);
    if (steps) {
      EXPECT_EQ(vkl_close(id, nullptr), 0);
      EXPECT_EQ(vkl_connect_drop(id), 0);
    } else {
      EXPECT_EQ(vkl_disconnect(id), 0);
    }
  }
}

// After a server's connection is lost, every refresh that fails says why,
// not the first alone. From inside the client's own callback a drop of the
// still connected client is refused with 34, a close and a connect with 30,
// as vkl.h says.
TEST_F(CallbackSteps, EveryRefreshAfterALostConnectionSaysWhy) {
  const Told lost{1, 3, 3, 3, 2, "Connection error.", 0};
  for (const char* server : {"ZARNEX_SIM", "VELKOR_SIM"}) {
    SCOPED_TRACE(server);
    Reset();
    Faults().clear();
    const int id = NewClient();
    ASSERT_EQ(vkl_connect_ex(id), 0);
    int serverView = 0;
    int processView = 0;
    ASSERT_EQ(vkl_create_view(id, kServerItems, 1, nullptr, &serverView), 0);
    ASSERT_EQ(vkl_create_view(id, kProcessItems, 2, nullptr, &processView), 0);
    ASSERT_EQ(vkl_refresh_ex(id, 0), 0);
    Faults().inject(server, sim::Fault{sim::Fault::Kind::Drop, 1});
    // The refresh that loses it hears of it from the client library.
    EXPECT_EQ(vkl_refresh_ex(id, 0), 1);
    ASSERT_FALSE(outer.empty());
    EXPECT_EQ(outer[0].code, 1) << ::testing::PrintToString(outer);
    EXPECT_EQ(outer[0].source, 3) << ::testing::PrintToString(outer);
    Told again = lost;
    again.clientId = id;
    for (int n = 0; n < 3; ++n) {
      outer.clear();
      EXPECT_EQ(vkl_refresh_ex(id, 0), 1);
      EXPECT_EQ(outer, (std::vector<Told>{again}));
    }
    outer.clear();
    int dropped = -1;
    int closed = -1;
    int connected = -1;
    fromCallback = [&](int client) {
      dropped = vkl_connect_drop(client);
      closed = vkl_close(client, nullptr);
      connected = vkl_connect_ex(client);
    };
    EXPECT_EQ(vkl_refresh_ex(id, 0), 1);
    fromCallback = nullptr;
    EXPECT_EQ(outer, (std::vector<Told>{again}));
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(inner, (std::vector<Told>{{id, 34, 2, 2, 2, "Connection has not been closed.", 7},
                                        {id, 30, 3, 3, 2, kSequence, 4},
                                        {id, 30, 3, 3, 2, kSequence, 8}}));
    outer.clear();
    EXPECT_EQ(vkl_close(id, nullptr), 0);
    EXPECT_EQ(vkl_connect_drop(id), 0);
    EXPECT_TRUE(outer.empty()) << ::testing::PrintToString(outer);
  }
}

}  // namespace
