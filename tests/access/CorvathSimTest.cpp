// The simulated Corvath Server's sessions: how it reads the library's
// quoted arguments, and which requests it accepts or refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/CorvathSessions.h"
#include "sim/World.h"

namespace {

// Drives the simulated session layer through plain text: one test checks the argument splitter
// alone, and the fixture tests send request lines to a connection and judge the steps it answers
// with. An accepted request changes what the next one meets, so the request lists are ordered
// scripts: create a recording session, add views and filters, initiate and terminate the
// recording, then play it back. Recordings are files in a per-process folder, which the later
// tests rewrite or reach again through a second connection.
struct Split {
  const char* text;
  bool ok;
  std::vector<std::string> args;  // "<NULL>" for a missing one
};

TEST(CorvathSim, SplitsQuotedArguments) {
  const Split cases[] = {
      {"a,\"b c\",\"it''s\",NULL,\"say \"\"x\"\"\",\"NULL\"", true,
       {"a", "b c", "it's", "<NULL>", "say \"x\"", "NULL"}},
      {"null,Null,\"null\",NULLS", true, {"<NULL>", "<NULL>", "null", "NULLS"}},
      {"2026/12/19 04:05:06,\"x,y\"", true, {"2026/12/19 04:05:06", "x,y"}},
      {"", true, {""}},
      {"\"open", false, {}},
      {"a\"b", false, {}},
      {"\"x\"y", false, {}},
      {"\"it's\"", false, {}},
  };
  for (const Split& c : cases) {
    std::vector<sim::CvArg> args;
    ASSERT_EQ(sim::splitCvArgs(c.text, args), c.ok) << c.text;
    if (!c.ok) continue;
    std::vector<std::string> got;
    for (const sim::CvArg& a : args) got.push_back(a.null ? "<NULL>" : a.text);
    EXPECT_EQ(got, c.args) << c.text;
  }
}

TEST(CorvathSim, TheDefaultFolderGoesWithItsStoreWhenEmpty) {
  namespace fs = std::filesystem;
  fs::path folder;
  fs::path kept;
  {
    sim::CorvathStore empty("CV_EMPTY", "");
    folder = empty.folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.parent_path().filename().string(),
              "corvath-sim." + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(folder);
    sim::CorvathStore retained("CV_KEPT", "");
    kept = retained.folder() / "session_1.cvd";
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "retained\n";
  }
  // Data still retained stays readable; the empty folder is gone.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::exists(kept));
  fs::remove_all(kept.parent_path().parent_path());
}

class CorvathConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's
    // recordings. Tests within one process share the path, so it is cleared both before and after
    // each.
    folder_ = testing::TempDir() + "/cvsim." + std::to_string(static_cast<long>(getpid()));
    // The requests name their recording by the number 1, so every test needs a folder without
    // earlier recordings.
    std::filesystem::remove_all(folder_);
    connection_ = std::make_unique<sim::CorvathConnection>(
        sim::corvathStore(world_, "CV", folder_), world_.model("ZARNEX_SIM", sim::ModelSettings{}, false));
  }
  void TearDown() override {
    // The connection goes before its folder does, so nothing of it is left working on deleted
    // files.
    connection_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The status of the answer: 0 accepted, 1 refused (with its message);
  // -1 when the text is no session request.
  int Status(const std::string& text) {
    auto steps = connection_->answer(text);
    if (!steps) return -1;
    EXPECT_FALSE(steps->empty()) << text;
    // EXPECT_FALSE only records the failure and goes on, so this return keeps back() and front()
    // off an empty vector. No request expects -2.
    if (steps->empty()) return -2;
    const nr::Step& last = steps->back();
    EXPECT_EQ(last.kind, nr::Step::Kind::Status) << text;
    // A refusal must open with a server message and an acceptance must not, so the first step has
    // to agree with the closing status.
    const bool message = steps->front().kind == nr::Step::Kind::ServerMessage;
    EXPECT_EQ(message, last.status != 0) << text;
    return last.status;
  }

  // Declared before connection_, and so destroyed after it: members go in reverse order, and the
  // connection is built from this world's store and model.
  sim::World world_;
  std::string folder_;
  std::unique_ptr<sim::CorvathConnection> connection_;
};

TEST_F(CorvathConnectionTest, AcceptsWhatTheLibrarySendsAndRefusesTheRest) {
  struct Request {
    const char* text;
    int status;
  };
  // All rows run on one connection, so their order is part of the test. A refused request must
  // leave nothing behind: view v is refused without a session and accepted later under the same
  // name. The fifth row has seven arguments instead of eight, and the third an interval of 0 where
  // 60 is accepted.
  const Request requests[] = {
      {"cv_status version", -1},
      {"cv_create_view v,\"Process ID\",\"Value for Sample\"", 1},  // no session yet
      {"cv_create_recording_session rec,0,NULL,NULL,NULL,private,halt,no_script", 1},
      {"cv_create_recording_session rec,60,NULL,NULL,NULL,secret,halt,no_script", 1},
      {"cv_create_recording_session rec,60,NULL,NULL,private,halt,no_script", 1},
      {"cv_create_recording_session NULL,60,NULL,NULL,NULL,private,halt,no_script", 1},
      {"cv_create_recording_session rec,60,NULL,\"a b\",NULL,private,halt,no_script", 0},
      {"cv_list sessions", 1},
      {"cv_create_view v,\"Process ID\",\"Value for Sample\",\"CPU Time\",\"Rate for Sample\"", 0},
      {"cv_create_view v,\"Process ID\",\"Value for Sample\"", 1},  // the name is taken
      {"cv_create_view w,\"Process ID\"", 1},
      {"cv_create_filter v,\"CPU Time\",\"Rate for Sample\",range,low,1.5,high,2.5", 0},
      {"cv_create_filter v,\"CPU Time\",\"Rate for Sample\",range,high,1.5,low,2.5", 1},
      {"cv_create_filter v,\"Process ID\",\"Value for Sample\",neq,2026/12/19 04:05:06", 0},
      {"cv_create_filter v,\"Process ID\",\"Value for Sample\",top,0", 1},
      {"cv_create_filter v,\"Process ID\",\"Rate for Sample\",eq,1", 1},
      {"cv_create_filter x,\"Process ID\",\"Value for Sample\",eq,1", 1},
      {"cv_create_alarm v,\"CPU Time\",\"Rate for Sample\",log,\"run, now\",1.23457e+06", 0},
      {"cv_create_alarm v,\"CPU Time\",\"Rate for Sample\",execute,NULL,x", 1},
      {"cv_create_alarm v,\"CPU Time\",\"Rate for Sample\",mail,NULL,1", 1},
      {"cv_terminate_recording 1,retain", 1},  // not started
      {"cv_initiate_recording now", 1},
      {"cv_initiate_recording", 0},
      {"cv_create_playback_session NULL,NULL,Raw,allow,skip,client,NULL,private,no_script,retain,1", 1},
      {"cv_terminate_recording 1,keep", 1},
      {"cv_terminate_recording 1,retain", 0},
      {"cv_delete_data 2,1", 1},
      {"cv_create_playback_session NULL,NULL,0,allow,skip,client,NULL,private,no_script,retain,1", 1},
      {"cv_create_playback_session NULL,NULL,Raw,allow,skip,client,NULL,private,no_script,retain,9", 1},
      {"cv_initiate_playback", 1},
      {"cv_create_playback_session NULL,NULL,Raw,allow,skip,client,NULL,private,no_script,retain,1", 0},
      {"cv_create_playback_view p,\"CPU Time\",\"Rate for Sample\"", 0},
      {"cv_delete_data 1", 1},  // in use
      {"cv_initiate_playback", 0},
      {"cv_create_playback_view q,\"CPU Time\",\"Rate for Sample\"", 1},  // running
      {"cv_terminate_playback", 0},
      {"cv_terminate_playback", 1},
      {"cv_delete_data 1", 0},
      {"cv_delete_data 1", 1},
      {"cv_create_view \"unclosed", 1},
  };
  // EXPECT lets the remaining rows run after a mismatch. One wrong answer can upset the rows that
  // depend on it, so the first failure is the one to look at.
  for (const Request& r : requests) EXPECT_EQ(Status(r.text), r.status) << r.text;
  // Deleting the data must also remove the recording's file, not just make its number unknown.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder_) / "session_1.cvd"));
}

TEST_F(CorvathConnectionTest, AQuotedNameIsReadAsTheLibraryQuotesIt) {
  struct Name {
    const char* sent;
    const char* recorded;  // as the data file quotes it; nullptr: refused
    const char* why;       // the refusal's text
  };
  const char* const malformed = "Corvath Server: malformed arguments.";
  const Name names[] = {
      {"\"it''s\"", "\"it's\"", nullptr},
      {"\"''\"", "\"'\"", nullptr},
      {"\"it's\"", nullptr, malformed},
      {"\"'\"", nullptr, malformed},
      {"\"'''\"", nullptr, malformed},  // a pair, then a lone one
      {"\"say \"\"x\"\"\"", "\"say \"\"x\"\"\"", nullptr},
      {"\"a, b\"", "\"a, b\"", nullptr},
      {"\"NULL\"", "\"NULL\"", nullptr},
      {"NULL", nullptr, "Corvath Server: a recording session needs a name."},
      {"it's", nullptr, malformed},    // quotes belong inside double quotes only
      {"it''s", nullptr, malformed},
      {"\"open", nullptr, malformed},
      {"\"x\"y", nullptr, malformed},
  };
  int sessions = 0;
  for (const Name& n : names) {
    SCOPED_TRACE(n.sent);
    auto steps = connection_->answer(std::string("cv_create_recording_session ") + n.sent +
                                     ",60,NULL,NULL,NULL,private,halt,no_script");
    ASSERT_TRUE(steps);
    ASSERT_FALSE(steps->empty());
    ASSERT_EQ(steps->back().kind, nr::Step::Kind::Status);
    if (n.recorded == nullptr) {
      EXPECT_EQ(steps->back().status, 1);
      ASSERT_EQ(steps->size(), 2u);
      const nr::ServerMessage& m = steps->front().serverMessage;
      EXPECT_EQ(steps->front().kind, nr::Step::Kind::ServerMessage);
      EXPECT_EQ(m.number, sim::kCorvathRefused);
      EXPECT_EQ(m.severity, 16);
      EXPECT_EQ(m.text, n.why);
      continue;
    }
    EXPECT_EQ(steps->size(), 1u);
    EXPECT_EQ(steps->back().status, 0);
    // Each new definition replaces the last; its data file names it.
    const std::string id = std::to_string(++sessions);
    std::stringstream file;
    file << std::ifstream(std::filesystem::path(folder_) / ("session_" + id + ".cvd")).rdbuf();
    EXPECT_EQ(file.str(), "session " + id + " " + n.recorded + " interval 60\n");
  }
}

TEST_F(CorvathConnectionTest, ASampleThatDoesNotReadBackIsRefusedAndNotPassed) {
  // ASSERT stops at the first refusal, because the playback below needs every one of these steps.
  for (const char* r : {
           "cv_create_recording_session rec,60,NULL,NULL,NULL,private,halt,no_script",
           "cv_create_view v,\"Process ID\",\"Value for Sample\",\"Login Name\",\"Value for Sample\"",
           "cv_initiate_recording",
           "cv_terminate_recording 1,retain",  // takes sample 2
           "cv_create_playback_session NULL,NULL,Raw,allow,skip,client,NULL,private,no_script,retain,1",
           "cv_create_playback_view v,\"Login Name\",\"Value for Sample\",\"Process ID\",\"Value for Sample\"",
           "cv_initiate_playback",
       })
    ASSERT_EQ(Status(r), 0) << r;
  // Sample 1: a row per live process of the model, the process's login.
  auto steps = connection_->answer("cv_playback_sample 1");
  ASSERT_TRUE(steps);
  // One step with the rows and one closing status.
  ASSERT_EQ(steps->size(), 2u);
  ASSERT_EQ(steps->front().rows.rows.size(), 8u);
  // The recorded view has the process id first, but the playback view asks for the login first, so
  // the cells come out as "sa", 1.
  EXPECT_EQ(steps->front().rows.rows[0], (nr::RowCells{nr::cellText("sa"), nr::cellInt(1)}));

  const std::filesystem::path file = std::filesystem::path(folder_) / "session_1.cvd";
  std::stringstream all;
  // The intact file is kept in memory, since the loop below overwrites it and the end of the test
  // puts it back.
  all << std::ifstream(file).rdbuf();
  const std::string text = all.str();
  const size_t second = text.find("sample 2 ");
  ASSERT_NE(second, std::string::npos);
  // Everything up to the second sample stays unchanged, so only the text appended to it can cause
  // a refusal.
  const std::string head = text.substr(0, second);
  for (const char* bad : {
           "sample 2 60\nrow 1 1 sa\n",         // a text not quoted
           "sample 2 60\nrow 1 x \"sa\"\n",     // a number that is none
           "sample 2 60\nrow 3 1 \"sa\"\n",     // no such view
           "sample 2 60\nrow 1 1\n",            // a value missing
           "sample 2 60\nrow 1 1 \"sa\n",       // a quote not closed
           "",                                  // no sample 2
       }) {
    // The stream is a temporary that closes at the end of this statement, so the whole text is in
    // the file before the next request reads it.
    std::ofstream(file, std::ios::trunc) << head << bad;
    EXPECT_EQ(Status("cv_playback_sample 1"), 1) << bad;
  }
  // The refused sample was not passed: it plays once it reads back.
  std::ofstream(file, std::ios::trunc) << text;
  // Playback still stands at sample 2 after six refusals. Once that has played there is no third
  // sample, so the same request is refused.
  EXPECT_EQ(Status("cv_playback_sample 1"), 0);
  EXPECT_EQ(Status("cv_playback_sample 1"), 1);
}

TEST_F(CorvathConnectionTest, ARecordingSamplesItsServerAfterItsConnectionIsGone) {
  for (const char* r : {
           "cv_create_recording_session rec,60,NULL,NULL,NULL,private,halt,no_script",
           "cv_create_view v,\"Process ID\",\"Value for Sample\"",
           "cv_initiate_recording",
       })
    ASSERT_EQ(Status(r), 0) << r;
  // The connection held the only other reference to the model; the next one
  // monitors no server at all.
  connection_.reset();
  // The same world, name and folder lead the new connection to the recording still under way. With
  // a null model of its own, the final sample can only come from the server the recording itself
  // refers to.
  connection_ = std::make_unique<sim::CorvathConnection>(sim::corvathStore(world_, "CV", folder_), nullptr);
  for (const char* r : {
           "cv_terminate_recording 1,retain",  // takes sample 2
           "cv_create_playback_session NULL,NULL,Raw,allow,skip,client,NULL,private,no_script,retain,1",
           "cv_create_playback_view v,\"Process ID\",\"Value for Sample\"",
           "cv_initiate_playback",
       })
    ASSERT_EQ(Status(r), 0) << r;
  // The argument is the largest unsigned 32-bit value. It must be accepted and still give the rows
  // of a single sample.
  auto steps = connection_->answer("cv_playback_sample 4294967295");
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ(steps->front().rows.rows.size(), 8u);
}

}  // namespace
