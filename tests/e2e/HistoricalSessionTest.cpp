// Recording and playback sessions through the public functions, against the
// simulated Corvath Server (which keeps its data files in a folder of the
// test's own) and against scripted ones for the answers it never gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/AnswerMutator.h"
#include "sim/World.h"
#include "sim/ZarnexCatalog.h"
#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// A folder of this process for the simulated server's data files.
std::string DataFolder() {
  return testing::TempDir() + "/cvdata." + std::to_string(static_cast<long>(getpid()));
}

// A file that cannot be opened gives an empty string, so a comparison with the expected text fails
// in the ordinary way.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Looks inside the library through its client registry, as the tests need a state that their
// public calls do not return. An invalid id gives -1, which no test can mistake for the flag's 0
// or 1.
int PlaybackFlag(int id) {
  ClientRef ref;
  if (ValidateDataCenter(id, ref) != 0) return -1;
  return ref->GetPlaybackFlag();
}

// Must stay above kChecks: objects of one file are initialised in order, and that table copies
// this string.
const std::string kMessage24 = "Invalid server mode for this action.";

class Historical : public ::testing::Test {
 protected:
  void SetUp() override {
    Forget();
    fs::remove_all(DataFolder());
    interfaces_ = WriteServersWithData(DataFolder());
  }
  void TearDown() override {
    sim::setAnswerHook(nullptr);
    fs::remove_all(DataFolder());
  }

  // A connected client of the mode, or 0.
  int Connected(const std::string& server, int mode) {
    // A failed allocation and a failed connect both end in 0, so callers need just one check.
    const int id = NewClient(server, "monitor", "monitor", mode, interfaces_);
    if (id == 0 || vkl_connect_ex(id) != 0) return 0;
    return id;
  }

  // A test may write another interfaces file before it connects; Connected uses whatever path is
  // here by then.
  std::string interfaces_;
};

// Follows one session through its whole life: define, record, play back, delete. The server's log
// at the end shows how each argument was turned into command text.
TEST_F(Historical, RecordsPlaysBackAndDeletesTheData) {
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  int session = -1;
  // The empty string and the null pointer both reach the server as NULL, and "two words" goes in
  // quotes because of its space. The options 1, 2 and 1 become private, halt and no_script.
  ASSERT_EQ(vkl_create_recording_session(id, "nightly", 60, "", "two words", nullptr, 1, 2, 1,
                                         &session),
            0);
  EXPECT_EQ(session, 1);
  ASSERT_EQ(vkl_initiate_recording(id), 0);
  // The last argument 1 keeps the recorded data; 0 would delete it.
  ASSERT_EQ(vkl_terminate_recording(id, session, 1), 0);

  // Sample 1 at the start, one more interval by the request that ended it.
  const fs::path file = fs::path(DataFolder()) / "session_1.cvd";
  ASSERT_TRUE(fs::exists(file));
  // With an interval of 60 the two samples lie at 0 and 60.
  EXPECT_EQ(ReadFile(file), "session 1 \"nightly\" interval 60\nsample 1 0\nsample 2 60\n");

  ASSERT_EQ(vkl_create_playback_session(id, &session, 1, nullptr, "a, b", 2, 30, 0, 1, 0, "",
                                        1, 1, 1, 0),
            0);
  // The client counts as playing back as soon as the session is defined, before playback is
  // started.
  EXPECT_EQ(PlaybackFlag(id), 1);
  ASSERT_EQ(vkl_initiate_playback(id), 0);
  ASSERT_EQ(vkl_terminate_playback(id), 0);
  EXPECT_EQ(PlaybackFlag(id), 0);
  // Retained by the playback, deleted on request.
  EXPECT_TRUE(fs::exists(file));
  ASSERT_EQ(vkl_delete_historical_data_files(id, session, session), 0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(told.empty()) << told[0];

  // Creating a recording takes two requests: the creation itself, then a query for the latest
  // session id. That query is where the value in session comes from.
  EXPECT_EQ(ServerLog("CORVATH_SIM"),
            (Log{Login("monitor"), Command("cv_status version"),
                 Command("cv_create_recording_session nightly,60,NULL,\"two words\",NULL,"
                         "private,halt,no_script"),
                 Command("cv_list latest_session_id"), Command("cv_initiate_recording"),
                 Command("cv_terminate_recording 1,retain"),
                 Command("cv_create_playback_session NULL,\"a, b\",30,allow,show,client,NULL,"
                         "private,no_script,retain,1"),
                 Command("cv_initiate_playback"), Command("cv_terminate_playback"),
                 Command("cv_delete_data 1")}));

  // Gone: the server refuses to delete it again, and says why.
  EXPECT_EQ(vkl_delete_historical_data_files(id, session, session), 1);
  ASSERT_EQ(told.size(), 1u);
  // This report is the server's own, passed on with its code and with source 1. Reports that the
  // library raises itself carry source 2.
  EXPECT_EQ(told[0].code, 30002);
  EXPECT_EQ(told[0].source, 1);
  EXPECT_EQ(told[0].message, "Corvath Server: no recorded data in that range.");
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

// Records two samples of a model whose state the test copies at the same moments, then checks that
// playback returns those states and not the model's present one.
TEST_F(Historical, RecordedViewsPlayBackWhatTheModelShowed) {
  // The monitored server's model, which the Corvath Server's recording reads.
  const std::shared_ptr<sim::ZarnexModel> model =
      sim::defaultWorld().model("ZARNEX_SIM", sim::ModelSettings{}, false);
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  const VKL_DATAITEM spid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM login{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM cpu{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM processes{VKL_NAME_NUM_PROCESSES, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM device{VKL_NAME_DEV_NAME, VKL_STAT_VALUE_SAMPLE};
  int session = 0;
  ASSERT_EQ(vkl_create_recording_session(id, "two views", 30, "", "", "", 1, 1, 1, &session), 0);
  const VKL_DATAITEM who[] = {spid, login, cpu};
  const VKL_DATAITEM load[] = {cpu, processes, device};
  int whoView = 0;
  int loadView = 0;
  ASSERT_EQ(vkl_create_view(id, who, 3, "who, now", &whoView), 0);
  ASSERT_EQ(vkl_create_view(id, load, 3, "load", &loadView), 0);
  EXPECT_EQ(loadView, 2);
  // A lower limit of 1 removes no process here: the played back rows are later compared with all
  // the live ones.
  VKL_VALUE low{};
  low.l = 1;
  int filter = 0;
  ASSERT_EQ(vkl_create_filter(id, whoView, &spid, VKL_FILTER_LOWER_LIMIT, &low, 1, VKL_DI_TYPE_LONG, &filter), 0);
  VKL_VALUE threshold{};
  threshold.d = 90;
  int alarm = 0;
  // Action 1 is the server's "execute".
  ASSERT_EQ(vkl_create_alarm_ex(id, loadView, &cpu, &threshold, VKL_DI_TYPE_DOUBLE, 1,
                                "busy, now", nullptr, nullptr, &alarm),
            0)
      << (told.empty() ? std::string() : told.back().message);
  // Not in playback: nothing to refresh.
  EXPECT_EQ(vkl_refresh_ex(id, 1), 1);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_SERVER_MODE);
  // Sample 1 reads the model as it is; sample 2, taken by the request that
  // ends the recording, reads it after its clock moved on twice.
  ASSERT_EQ(vkl_initiate_recording(id), 0);
  std::vector<sim::SimProcess> live[2];
  // Copied before the clock moves, since the model keeps only its present state.
  live[0] = model->catalog().liveProcesses();
  model->catalog().advance();
  model->catalog().advance();
  live[1] = model->catalog().liveProcesses();
  // If both samples had the same number of processes, a playback that showed one sample twice
  // would be harder to notice.
  ASSERT_NE(live[0].size(), live[1].size());
  // The recording runs on the server: the client's views are gone.
  int rows = 0;
  EXPECT_EQ(vkl_get_row_count(id, whoView, &rows), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_VIEWID);
  // This request takes the second sample, so the clock had to be moved before it.
  ASSERT_EQ(vkl_terminate_recording(id, session, 1), 0);

  ASSERT_EQ(vkl_create_playback_session(id, &session, 1, "", "", 0, 0, 0, 0, 0, "", 1, 0, 1, 0), 0);
  // Columns in another order than recorded.
  const VKL_DATAITEM loginFirst[] = {login, spid, cpu};
  int first = 0;
  int second = 0;
  // The view is asked for under the name it was recorded with; only the order of its columns
  // differs.
  ASSERT_EQ(vkl_create_view(id, loginFirst, 3, "who, now", &first), 0);
  ASSERT_EQ(vkl_create_view(id, load, 3, "load", &second), 0);
  EXPECT_EQ(first, 1);  // ids start again after the recording began
  EXPECT_EQ(second, 2);
  // Defined but not started: the server has no sample to give.
  Forget();
  EXPECT_EQ(vkl_refresh_ex(id, 1), 1);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].message, "Corvath Server: no playback is running.");
  ASSERT_EQ(vkl_initiate_playback(id), 0);
  // Drops the refusal just checked, so that the empty list after the loop speaks for both
  // refreshes.
  Forget();
  for (int sample = 1; sample <= 2; ++sample) {
    SCOPED_TRACE(sample);
    const std::vector<sim::SimProcess>& shown = live[sample - 1];
    int32_t shares = 0;
    // Each process weighs spid % 5 + 1, and its CPU percentage is its part of the sum. Spids 1, 2
    // and 3 weigh 2, 3 and 4, together 9, so spid 1 must show 100 * 2 / 9, about 22.2.
    for (const sim::SimProcess& p : shown) shares += p.spid % 5 + 1;
    // Each refresh moves playback on by one sample.
    ASSERT_EQ(vkl_refresh_ex(id, 1), 0);
    // A row per live process of the model, by spid.
    ASSERT_EQ(vkl_get_row_count(id, first, &rows), 0);
    ASSERT_EQ(rows, static_cast<int>(shown.size()));
    VKL_VALUE v{};
    for (int r = 0; r < rows; ++r) {
      const sim::SimProcess& p = shown[static_cast<size_t>(r)];
      ASSERT_EQ(vkl_get_dataitem_value(id, first, &spid, r, &v), 0);
      EXPECT_EQ(v.l, p.spid);
      ASSERT_EQ(vkl_get_dataitem_value(id, first, &login, r, &v), 0);
      ASSERT_NE(v.s, nullptr);
      EXPECT_EQ(std::string(v.s), p.login);
      // Text values belong to the caller, who has to free them.
      free(v.s);
      ASSERT_EQ(vkl_get_dataitem_value(id, first, &cpu, r, &v), 0);
      EXPECT_DOUBLE_EQ(v.d, 100.0 * (p.spid % 5 + 1) / shares);
    }
    // The server-level view has one row.
    ASSERT_EQ(vkl_get_row_count(id, second, &rows), 0);
    ASSERT_EQ(rows, 1);
    ASSERT_EQ(vkl_get_dataitem_value(id, second, &processes, 0, &v), 0);
    EXPECT_EQ(v.l, static_cast<int32_t>(shown.size()));
    // Items the model gives no value for here still come as cells of their
    // kind: a double and a text, not the reader's marks of a wrong cell.
    ASSERT_EQ(vkl_get_dataitem_value(id, second, &cpu, 0, &v), 0);
    EXPECT_EQ(v.d, 0.0);
    ASSERT_EQ(vkl_get_dataitem_value(id, second, &device, 0, &v), 0);
    ASSERT_NE(v.s, nullptr);
    EXPECT_EQ(std::string(v.s), "");
    free(v.s);
  }
  EXPECT_TRUE(told.empty()) << told[0].message;
  // Two samples were recorded: a third is refused by the server.
  EXPECT_EQ(vkl_refresh_ex(id, 1), 1);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0].message, "Corvath Server: no more samples to play back.");
  ASSERT_EQ(vkl_terminate_playback(id), 0);
  const Log log = ServerLog("CORVATH_SIM");
  // Each command may stand anywhere in the log. Names with spaces or commas are quoted, and the
  // playback view lists its items in the order the client asked for, login name first.
  for (const auto& sent :
       {Command("cv_create_alarm load,\"CPU Percent\",\"Value for Sample\",execute,\"busy, now\",90"),
        Command("cv_create_playback_view \"who, now\",\"Login Name\",\"Value for Sample\",\"Process ID\","
                "\"Value for Sample\",\"CPU Percent\",\"Value for Sample\""),
        Command("cv_playback_sample 1")})
    EXPECT_NE(std::find(log.begin(), log.end(), sent), log.end());

  const fs::path file = fs::path(DataFolder()) / ("session_" + std::to_string(session) + ".cvd");
  ASSERT_TRUE(fs::exists(file));
  ASSERT_EQ(vkl_delete_historical_data_files(id, session, session), 0);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Historical, APlaybackSampleRefusedByItsStatusAloneLoadsNothing) {
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  const VKL_DATAITEM spid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
  int session = 0;
  int other = 0;
  int view = 0;
  ASSERT_EQ(vkl_create_recording_session(id, "refused", 5, "", "", "", 1, 1, 1, &session), 0);
  ASSERT_EQ(vkl_create_view(id, &spid, 1, "who", &view), 0);
  ASSERT_EQ(vkl_initiate_recording(id), 0);
  // Its two requests take two more samples of the recording.
  ASSERT_EQ(vkl_create_recording_session(id, "other", 5, "", "", "", 1, 1, 1, &other), 0);
  ASSERT_EQ(vkl_terminate_recording(id, session, 1), 0);
  ASSERT_EQ(vkl_create_playback_session(id, &session, 1, "", "", 0, 0, 0, 0, 0, "", 1, 0, 1, 0), 0);
  ASSERT_EQ(vkl_create_view(id, &spid, 1, "who", &view), 0);
  ASSERT_EQ(vkl_initiate_playback(id), 0);
  ASSERT_EQ(vkl_refresh_ex(id, 1), 0);
  int count = 0;
  ASSERT_EQ(vkl_get_row_count(id, view, &count), 0);
  ASSERT_GT(count, 0);
  // Each later sample's answer keeps its rows but ends in a refusing
  // status, with nothing else or with a message the library passes over,
  // or lacks its status: no message of the server says so, the refresh does.
  const std::string refused = "The Corvath Server refused the playback sample (status 1).";
  struct Refusal {
    const char* what;
    nr::Steps before;
    bool dropStatus;
    Told want;
  };
  const Refusal refusals[] = {
      {"status alone", {}, false, {id, VKL_FAILURE, 3, 3, VKL_SRC_LIBRARY, refused, 32}},
      {"ignored message",
       {nr::Step::serverMsg(5701, 10, "Changed database context.")},
       false,
       {id, VKL_FAILURE, 3, 3, VKL_SRC_LIBRARY, refused, 32}},
      {"no status",
       {},
       true,
       {id, VKL_ERR_NO_RESULT_TABLE, 3, 3, VKL_SRC_LIBRARY,
        "Result Table was expected but not received.", 32}},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    size_t rows = 0;
    sim::setAnswerHook([&](const std::string&, const std::string& text, nr::Steps& steps) {
      if (text != "cv_playback_sample 1") return;
      for (const nr::Step& s : steps)
        if (s.kind == nr::Step::Kind::Rows) rows += s.rows.rows.size();
      auto status = std::find_if(steps.begin(), steps.end(),
                                 [](const nr::Step& s) { return s.kind == nr::Step::Kind::Status; });
      ASSERT_NE(status, steps.end());
      if (r.dropStatus) {
        steps.erase(status);
        return;
      }
      status->status = 1;
      steps.insert(status, r.before.begin(), r.before.end());
    });
    Forget();
    EXPECT_EQ(vkl_refresh_ex(id, 1), 1);
    sim::setAnswerHook(nullptr);
    EXPECT_GT(rows, 1u);  // the refused answer had rows to load
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], r.want);
    ASSERT_EQ(vkl_get_row_count(id, view, &count), 0);
    EXPECT_EQ(count, 0);
  }
  ASSERT_EQ(vkl_terminate_playback(id), 0);
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

// Uses two overlapping recordings to show that every request moves all running sessions on by one
// sample, and that one call can delete a range of sessions.
TEST_F(Historical, SessionsOfARangeGoTogetherAndDeleteOnEnd) {
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  int first = 0;
  int second = 0;
  ASSERT_EQ(vkl_create_recording_session(id, "one", 5, "", "", "", 1, 1, 0, &first), 0);
  ASSERT_EQ(vkl_initiate_recording(id), 0);
  // Session one now takes a sample on every request: the two of this
  // creation (the session and its id query), the next start and both ends.
  ASSERT_EQ(vkl_create_recording_session(id, "two", 5, "", "", "", 1, 1, 0, &second), 0);
  EXPECT_EQ(second, first + 1);
  ASSERT_EQ(vkl_initiate_recording(id), 0);
  ASSERT_EQ(vkl_terminate_recording(id, first, 1), 0);
  ASSERT_EQ(vkl_terminate_recording(id, second, 1), 0);
  const fs::path one = fs::path(DataFolder()) / "session_1.cvd";
  const fs::path two = fs::path(DataFolder()) / "session_2.cvd";
  // Session one was sampled at its start, at the creation of the second session, at the id query,
  // at the second start and at its own end: five samples, the last at 4 * 5 = 20. Session two saw
  // its start and the two ends, so it stops at 10.
  EXPECT_EQ(ReadFile(one),
            "session 1 \"one\" interval 5\nsample 1 0\nsample 2 5\nsample 3 10\nsample 4 15\n"
            "sample 5 20\n");
  EXPECT_EQ(ReadFile(two),
            "session 2 \"two\" interval 5\nsample 1 0\nsample 2 5\nsample 3 10\n");

  // A recording ended with "delete" leaves nothing behind.
  int third = 0;
  ASSERT_EQ(vkl_create_recording_session(id, "three", 5, "", "", "", 1, 1, 0, &third), 0);
  ASSERT_EQ(vkl_initiate_recording(id), 0);
  // The final 0 asks the server to throw the recorded data away.
  ASSERT_EQ(vkl_terminate_recording(id, third, 0), 0);
  EXPECT_FALSE(fs::exists(fs::path(DataFolder()) / "session_3.cvd"));

  // In use by a playback: not deleted.
  const int both[] = {first, second};
  ASSERT_EQ(vkl_create_playback_session(id, both, 2, "", "", 0, 0, 0, 0, 0, "", 2, 0, 1, 0), 0);
  // Refused although the playback was only defined and never started.
  EXPECT_EQ(vkl_delete_historical_data_files(id, first, second), 1);
  EXPECT_TRUE(fs::exists(one));
  // Ends a session that was never started, which frees the files for the deletion below.
  ASSERT_EQ(vkl_terminate_playback(id), 0);
  Forget();
  ASSERT_EQ(vkl_delete_historical_data_files(id, first, second), 0);
  EXPECT_FALSE(fs::exists(one));
  EXPECT_FALSE(fs::exists(two));
  EXPECT_TRUE(told.empty()) << told[0];
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

TEST_F(Historical, ASessionAndAViewNamedNullKeepTheirNames) {
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  const VKL_DATAITEM spid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM cpu{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM items[] = {spid, cpu};
  for (const char* name : {"NULL", "null"}) {
    SCOPED_TRACE(name);
    int session = 0;
    int view = 0;
    ASSERT_EQ(vkl_create_recording_session(id, name, 5, "", "", "", 1, 1, 0, &session), 0) << Dump();
    ASSERT_EQ(vkl_create_view(id, items, 2, name, &view), 0) << Dump();
    ASSERT_EQ(vkl_initiate_recording(id), 0) << Dump();
    ASSERT_EQ(vkl_terminate_recording(id, session, 1), 0) << Dump();
    const std::string recorded =
        ReadFile(fs::path(DataFolder()) / ("session_" + std::to_string(session) + ".cvd"));
    const std::string quoted = std::string("\"") + name + "\"";
    EXPECT_EQ(recorded.rfind("session " + std::to_string(session) + " " + quoted +
                                 " interval 5\nview 1 " + quoted +
                                 " \"Process ID\" \"Value for Sample\" \"CPU Percent\" \"Value for Sample\"\n",
                             0),
              0u)
        << recorded.substr(0, 200);
    const Log log = ServerLog("CORVATH_SIM");
    for (const auto& sent :
         {Command("cv_create_recording_session " + quoted + ",5,NULL,NULL,NULL,private,continue,orvane_script"),
          Command("cv_create_view " + quoted + ",\"Process ID\",\"Value for Sample\",\"CPU Percent\",\"Value for Sample\"")})
      EXPECT_NE(std::find(log.begin(), log.end(), sent), log.end()) << sent.text;
  }
  EXPECT_TRUE(told.empty()) << Dump();
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

TEST_F(Historical, AFolderOutsideItsOwnIsRefused) {
  // The path starts in the test's own folder but leaves it by "..", and would end up beside it in
  // the temporary folder.
  interfaces_ = WriteInterfaces("CORVATH_SIM corvath-sim data=" + DataFolder() +
                                "/../elsewhere logins=monitor:monitor\n");
  // Connecting still succeeds; the folder is refused only when a recording session is created.
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  int session = -1;
  EXPECT_EQ(vkl_create_recording_session(id, "x", 5, "", "", "", 1, 1, 0, &session), 1);
  // A failed creation sets the id to 0, so the -1 put in before does not survive.
  EXPECT_EQ(session, 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].message, "Corvath Server: the data folder is refused.");
  EXPECT_FALSE(fs::exists(fs::path(testing::TempDir()) / "elsewhere"));
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

// Expected report of a check, or none (code 0).
struct Check {
  const char* name;
  // A plain function pointer. Library functions that take only the id fit directly; the others are
  // wrapped in small functions or in lambdas without captures.
  int (*call)(int id);
  Told unconnected;  // on a historical client not connected; {}: none
  Told live;         // on a connected live client
};

// The test framework finds this overload by the argument's type and prints the row's name in place
// of its raw bytes.
void PrintTo(const Check& c, std::ostream* out) { *out << c.name; }

// The arguments are valid, so only the state of the client can cause a refusal. The new id is not
// needed and is thrown away.
int Create(int id) {
  int session = 0;
  return vkl_create_recording_session(id, "x", 1, "", "", "", 1, 1, 0, &session);
}
// The scripted tests use it too, where the server's answer decides the result.
int Playback(int id) {
  const int one = 1;
  return vkl_create_playback_session(id, &one, 1, "", "", 0, 0, 0, 0, 0, "", 1, 0, 1, 0);
}

const Check kChecks[] = {
    {"CreateRecordingSession", Create, {0, 3, 3, 3, 2, "Connection error.", 15},
     {0, 24, 3, 3, 2, kMessage24, 0}},
    {"InitiateRecording", vkl_initiate_recording, {0, 3, 3, 3, 2, "Connection error.", 30},
     {0, 24, 3, 3, 2, kMessage24, 30}},
    {"TerminateRecording", [](int id) { return vkl_terminate_recording(id, 1, 1); },
     {0, 37, 3, 3, 2, "Internal error.", 35}, {0, 24, 3, 3, 2, kMessage24, 0}},
    {"CreatePlaybackSession", Playback, {0, 3, 3, 3, 2, "Connection error.", 14},
     {0, 24, 3, 3, 2, kMessage24, 0}},
    {"InitiatePlayback", vkl_initiate_playback, {0, 3, 3, 3, 2, "Connection error.", 29},
     {0, 24, 3, 3, 2, kMessage24, 29}},
    {"TerminatePlayback", vkl_terminate_playback, {0, 3, 3, 3, 2, "Connection error.", 34},
     {0, 24, 3, 3, 2, kMessage24, 0}},
    {"DeleteHistoricalDataFiles", [](int id) { return vkl_delete_historical_data_files(id, 1, 1); },
     {0, 3, 3, 3, 2, "Connection error.", 0}, {0, 24, 3, 3, 2, kMessage24, 0}},
};

class HistoricalChecks : public Historical, public ::testing::WithParamInterface<Check> {};

TEST_P(HistoricalChecks, RefuseWithTheirCodes) {
  const Check& c = GetParam();
  // No client has this id. The call returns 10 without a report: the list is not cleared
  // afterwards, and the next check allows for one report only.
  EXPECT_EQ(c.call(99), 10);

  // Gets its properties but is never connected, which is the state under test.
  const int unconnected = NewClient("CORVATH_SIM", "monitor", "monitor", VKL_SERVER_MODE_HISTORICAL,
                                    interfaces_);
  ASSERT_NE(unconnected, 0);
  EXPECT_EQ(c.call(unconnected), 1);
  // Code -1 marks a row that expects no report; the return value 1 is then the only sign of
  // failure.
  if (c.unconnected.code == -1) {
    EXPECT_TRUE(told.empty()) << told[0];
  } else {
    Told want = c.unconnected;
    want.clientId = unconnected;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], want);
  }

  const int live = Connected("VELKOR_SIM", VKL_SERVER_MODE_LIVE);
  ASSERT_NE(live, 0);
  // Removes the report of the unconnected client, so that exactly one is left to compare.
  Forget();
  EXPECT_EQ(c.call(live), 1);
  Told want = c.live;
  want.clientId = live;
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], want);
  // A refused playback request must not leave a live client marked as playing back.
  EXPECT_EQ(PlaybackFlag(live), 0);
  // Nothing reached the Corvath Server.
  EXPECT_TRUE(ServerLog("CORVATH_SIM").empty());
}

// Makes one test per table row and names it after the row, so row names must be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(All, HistoricalChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Historical, ArgumentChecksOfAConnectedClient) {
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(id, 0);
  const int one = 1;
  EXPECT_EQ(vkl_create_playback_session(id, &one, 0, "", "", 0, 0, 0, 0, 0, "", 1, 0, 1, 0), 1);
  EXPECT_EQ(vkl_create_playback_session(id, nullptr, 1, "", "", 0, 0, 0, 0, 0, "", 1, 0, 1, 0),
            1);
  // The choice is between 0, delete, and 1, retain; 2 is neither.
  EXPECT_EQ(vkl_terminate_recording(id, 1, 2), 1);
  int session = 5;
  EXPECT_EQ(vkl_create_recording_session(id, nullptr, 1, "", "", "", 1, 1, 0, &session), 1);
  // The id is set to 0 on refusal even though the variable came in holding 5.
  EXPECT_EQ(session, 0);
  // An option without a keyword: refused without a report.
  EXPECT_EQ(vkl_create_recording_session(id, "x", 1, "", "", "", 3, 1, 0, &session), 1);
  EXPECT_EQ(vkl_create_playback_session(id, &one, 1, "", "", 2, 60, 0, 0, 2, "", 1, 0, 1, 0), 1);
  EXPECT_EQ(vkl_create_recording_session(id, "x", 1, "", "", "", 1, 1, 0, nullptr), 1);
  // Seven calls were refused but only four reports arrived, so an application has to check the
  // return value as well.
  EXPECT_EQ(told, (std::vector<Told>{
                      {id, 8, 2, 2, 2, "Invalid parameter specified.", 14},
                      {id, 8, 2, 2, 2, "Invalid parameter specified.", 14},
                      {id, 8, 3, 3, 2, "Invalid parameter specified.", 0},
                      {id, 8, 2, 2, 2, "Invalid parameter specified.", 15},
                  }));
  // None of them was sent.
  EXPECT_EQ(ServerLog("CORVATH_SIM"), (Log{Login("monitor"), Command("cv_status version")}));
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

// Calls that fail with nothing reported where vkl.h lists them so, and the
// report of those that once failed in silence although nothing says they
// should.
TEST_F(Historical, FailuresReportOrAreListedAsUnreported) {
  const int unconnected = NewClient("CORVATH_SIM", "monitor", "monitor",
                                    VKL_SERVER_MODE_HISTORICAL, interfaces_);
  const int id = Connected("CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_NE(unconnected, 0);
  ASSERT_NE(id, 0);
  int session = 0;
  ASSERT_EQ(vkl_create_recording_session(id, "x", 1, "", "", "", 1, 1, 0, &session), 0);
  static const VKL_DATAITEM kWhen{VKL_NAME_TIMESTAMP_DATIM, VKL_STAT_VALUE_SAMPLE};
  static const VKL_DATAITEM kObject{VKL_NAME_OBJ_NAME, VKL_STAT_VALUE_SAMPLE};
  const VKL_DATAITEM items[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE}, kWhen, kObject};
  int view = 0;
  ASSERT_EQ(vkl_create_view(id, items, 3, "v", &view), 0) << Dump();
  const size_t sent = ServerLog("CORVATH_SIM").size();

  struct Case {
    const char* name;
    std::function<int()> call;
    std::vector<Told> reports;  // empty: none, as vkl.h lists
  };
  const Told badArgument{id, 8, 2, 2, 2, "Invalid parameter specified.", 0};
  const auto with = [](Told t, int client, int functionId) {
    t.clientId = client;
    t.functionId = functionId;
    return t;
  };
  const Case cases[] = {
      {"a text property set from a null text",
       [&] {
         const char* none = nullptr;
         return vkl_connect_props(unconnected, VKL_ACTION_SET, VKL_PROP_APPNAME, &none, -1, nullptr);
       },
       {with(badArgument, unconnected, 9)}},
      {"data files deleted before the connect",
       [&] { return vkl_delete_historical_data_files(unconnected, 1, 1); },
       {{unconnected, 3, 3, 3, 2, "Connection error.", 0}}},
      {"a date-time filter value outside its day",
       [&] {
         VKL_VALUE value{};
         value.datetime = {-1, -1};
         int filter = 0;
         return vkl_create_filter(id, view, &kWhen, VKL_FILTER_LOWER_LIMIT, &value, 1,
                                  VKL_DI_TYPE_DATIM, &filter);
       },
       {with(badArgument, id, 13)}},
      {"an object-name filter value with two wildcards",
       [&] {
         VKL_VALUE value{};
         value.s = const_cast<char*>("%%");
         int filter = 0;
         return vkl_create_filter(id, view, &kObject, VKL_FILTER_EQUAL, &value, 1,
                                  VKL_DI_TYPE_CHARP, &filter);
       },
       {}},
      {"a recording session without its first text",
       [&] {
         int other = 0;
         return vkl_create_recording_session(id, nullptr, 1, "", "", "", 1, 1, 0, &other);
       },
       {}},
      {"a historical view without a name",
       [&] {
         int other = 0;
         return vkl_create_view(id, items, 1, nullptr, &other);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    EXPECT_EQ(c.call(), 1);
    EXPECT_EQ(told, c.reports);
  }
  // None of them reached the server.
  EXPECT_EQ(ServerLog("CORVATH_SIM").size(), sent);
  EXPECT_EQ(vkl_close(id, nullptr), 0);
}

// A Corvath Server scripted with the answers a request may get.
class ScriptedHistorical : public Historical {
 protected:
  void SetUp() override {
    Historical::SetUp();
    server_ = Script("CV_SCRIPTED");
    // Connecting asks for the version, so this answer must be in place before the client connects.
    server_->on("cv_status version", {TextRow("version", "scripted")});
    id_ = Connected("CV_SCRIPTED", VKL_SERVER_MODE_HISTORICAL);
    ASSERT_NE(id_, 0);
  }
  void TearDown() override {
    // The client closes while its server is still registered. Clearing scripted afterwards makes
    // ServerLog turn to the simulated servers again.
    vkl_close(id_, nullptr);
    nr::unregisterServer("CV_SCRIPTED");
    scripted.clear();
    Historical::TearDown();
  }
  // A table with one int column and as many rows as the test wants, including none.
  static nr::Step Ints(std::vector<nr::RowCells> rows) {
    return nr::Step::rowResult({nr::column("status", NR_TYPE_INT)}, std::move(rows));
  }

  std::shared_ptr<nr::ScriptedEndpoint> server_;
  int id_ = 0;
};

TEST_F(ScriptedHistorical, StatusTablesDecideTheResult) {
  struct Case {
    nr::Steps answer;
    int result;
  };
  // Success takes either no table at all or exactly one row with the integer 0. Another number,
  // two rows, no row and the text "0" all count as failure.
  const Case cases[] = {
      {{nr::Step::statusResult(0)}, 0},
      {{nr::Step::bareResult(NR_RES_SUCCEED)}, 0},  // no table at all
      {{nr::Step::statusResult(1)}, 1},
      {{Ints({{nr::cellInt(0)}, {nr::cellInt(0)}})}, 1},
      {{Ints({})}, 1},
      {{TextRow("status", "0")}, 1},
  };
  for (const Case& c : cases) {
    server_->on("cv_initiate_playback", c.answer);
    EXPECT_EQ(vkl_initiate_playback(id_), c.result);
  }
  // A failing status gives the return value 1 and no report.
  EXPECT_TRUE(told.empty()) << told[0];
}

TEST_F(ScriptedHistorical, TheNewSessionIdComesOnlyFromAOneRowTable) {
  // The scripted server answers by command text, so this must be exactly what the arguments used
  // below produce.
  const std::string create =
      "cv_create_recording_session x,1,NULL,NULL,NULL,private,continue,orvane_script";
  server_->on(create, {nr::Step::statusResult(0)});
  struct Case {
    nr::Steps answer;
    int result;
    int session;
  };
  // In the first case the column is called "status" and the id 42 is still accepted, so the
  // column's name does not matter. What counts is a single row with an integer; the text "42" is
  // refused.
  const Case cases[] = {
      {{Ints({{nr::cellInt(42)}}), nr::Step::statusResult(0)}, 0, 42},
      {{nr::Step::bareResult(NR_RES_SUCCEED)}, 1, 0},
      {{Ints({{nr::cellInt(1)}, {nr::cellInt(2)}})}, 1, 0},
      {{TextRow("session_id", "42")}, 1, 0},
  };
  for (const Case& c : cases) {
    server_->on("cv_list latest_session_id", c.answer);
    // Starts at -1, so a 0 afterwards proves that the failing call wrote it.
    int session = -1;
    EXPECT_EQ(vkl_create_recording_session(id_, "x", 1, "", "", "", 1, 1, 0, &session), c.result);
    EXPECT_EQ(session, c.session);
  }
  // Refused: the id is never asked for.
  server_->on(create, {nr::Step::statusResult(3)});
  int session = -1;
  EXPECT_EQ(vkl_create_recording_session(id_, "x", 1, "", "", "", 1, 1, 0, &session), 1);
  EXPECT_EQ(session, 0);
  // The creation is the last command received, so no id query followed it.
  EXPECT_EQ(server_->commands().back(), create);
  EXPECT_TRUE(told.empty()) << told[0];
}

TEST_F(ScriptedHistorical, OnlyAnAcceptedPlaybackSessionMakesTheClientPlayBack) {
  // The text that the arguments in Playback produce; its playback type 0 appears as Entire.
  const std::string request =
      "cv_create_playback_session NULL,NULL,Entire,allow,skip,client,NULL,private,"
      "orvane_script,retain,1";
  server_->on(request, {nr::Step::statusResult(1)});
  EXPECT_EQ(Playback(id_), 1);
  // The flag follows the server's answer: a refused request leaves it at 0, and the same request
  // sets it once accepted.
  EXPECT_EQ(PlaybackFlag(id_), 0);
  server_->on(request, {nr::Step::statusResult(0)});
  EXPECT_EQ(Playback(id_), 0);
  EXPECT_EQ(PlaybackFlag(id_), 1);
  // Closing ends it too, so the client may connect again in live mode.
  EXPECT_EQ(vkl_close(id_, nullptr), 0);
  EXPECT_EQ(PlaybackFlag(id_), 0);
}

}  // namespace
