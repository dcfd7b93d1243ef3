// The simulated servers' command log file (log=FILE) and the in-memory
// record that tests turn on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/SimServers.h"
#include "sim/World.h"

namespace {

nr::LoginRequest Login(const std::string& user, const std::string& password) {
    nr::LoginRequest r;
    r.user = user;
    r.password = password;
    return r;
}

// A log file for this test, named for this process since tests run side by
// side; removed first.
std::string FreshLogPath(const std::string& tag) {
    // The tag keeps apart the tests, and the server kinds within one test, that run in the same
    // process, where the process id is equal.
    const std::string path = testing::TempDir() + "/simlog." + tag + "." + std::to_string(getpid());
    std::remove(path.c_str());
    return path;
}

// Reads in binary so that the comparison is byte for byte. A file that does not exist reads as an
// empty string, so a missing log fails a test by its text and not by an error here.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Builds an endpoint of the given kind in the world w. A kind that is neither Velkor nor Zarnex
// falls through to Corvath, and the same parameters go to all three.
std::shared_ptr<nr::Endpoint> Make(sim::World& w, const std::string& kind, const std::string& name,
                                   const std::string& log) {
    sim::Params p = {{"logins", "monitor:monitor:sa_role"}, {"zarnex", "ZN"}};
    // An empty path leaves the key out altogether, so the server is not asked to keep a log file.
    if (!log.empty()) p["log"] = log;
    nr::ServerEntry entry{name, kind, {}};
    if (kind == sim::kVelkorKind) return sim::velkorFactory(w, p)(entry);
    if (kind == sim::kZarnexKind) return sim::zarnexFactory(w, p)(entry);
    return sim::corvathFactory(w, p)(entry);
}

TEST(SimCommandLog, EveryServerAppendsEachCommandAsOneEscapedLine) {
    struct Case {
        const char* kind;
        const char* known;
    } cases[] = {{sim::kVelkorKind, "vkr_status server"},
                 {sim::kZarnexKind, "select show_role()"},
                 {sim::kCorvathKind, "cv_status version"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sim::World w;
        const std::string path = FreshLogPath(c.kind);
        // Two endpoints share one server name and one path, so the final comparison also shows
        // that opening the second does not cut off or overwrite what the first wrote.
        auto first = Make(w, c.kind, "SRV", path);
        auto second = Make(w, c.kind, "SRV", path);
        ASSERT_TRUE(first->login(Login("monitor", "monitor")).accepted);
        ASSERT_TRUE(second->login(Login("monitor", "monitor")).accepted);
        first->execute(c.known);
        // Texts the server does not know are logged as received too.
        first->execute("line one\nline two");
        // The text is a, one backslash, b, two backslashes, the letter n and a newline. Each
        // backslash is doubled and the newline becomes a backslash and n, so a backslash followed
        // by a real n can still be told from an escaped newline.
        second->execute("a\\b\\\\n\n");
        // An empty command still takes a line of its own, so the number of lines equals the number
        // of commands.
        second->execute("");
        first->execute(" trailing blank ");
        first->close();
        // The file holds the commands of both connections in arrival order,
        // and nothing of the logins.
        EXPECT_EQ(ReadAll(path), std::string(c.known) +
                                     "\n"
                                     "line one\\nline two\n"
                                     "a\\\\b\\\\\\\\n\\n\n"
                                     "\n"
                                     " trailing blank \n");
        std::remove(path.c_str());
    }
}

TEST(SimCommandLog, IsOnTheFileBeforeTheAnswerIsSent) {
    sim::World w;
    const std::string path = FreshLogPath("flush");
    auto z = Make(w, sim::kZarnexKind, "ZN", path);
    ASSERT_TRUE(z->login(Login("monitor", "monitor")).accepted);
    z->execute("select @@version");
    // Read while the endpoint is still open and straight after execute returns, so a line left in
    // a write buffer until close would be missing here.
    EXPECT_EQ(ReadAll(path), "select @@version\n");
    z->execute("select show_role()");
    EXPECT_EQ(ReadAll(path), "select @@version\nselect show_role()\n");
    std::remove(path.c_str());
}

TEST(SimCommandLog, ACommandThatCannotBeLoggedFails) {
    sim::World w;
    // The folder does not exist, so the file cannot be created. The login still succeeds, and the
    // failure shows with the first command.
    auto z = Make(w, sim::kZarnexKind, "ZN", testing::TempDir() + "/no-such-folder/x/log");
    ASSERT_TRUE(z->login(Login("monitor", "monitor")).accepted);
    const nr::Steps steps = z->execute("select @@version");
    // The command gets the error message and a failed result in place of its answer, so the caller
    // never sees a version it could not find in the log.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, nr::Step::Kind::ServerMessage);
    EXPECT_GT(steps[0].serverMessage.severity, 10);
    EXPECT_EQ(steps[0].serverMessage.text, "ZN: cannot write the log file.");
    EXPECT_EQ(steps[1].kind, nr::Step::Kind::ResultType);
    EXPECT_EQ(steps[1].resultType, NR_RES_FAIL);
}

TEST(SimRecord, IsOffUnlessAskedFor) {
    EXPECT_FALSE(sim::defaultWorld().recording());
    EXPECT_FALSE(sim::World().recording());
}

TEST(SimRecord, IsKeptOnlyWhileAsked) {
    sim::World w;
    // No log file here: the in-memory record is switched by the world alone, not by the log
    // parameter.
    auto z = Make(w, sim::kZarnexKind, "ZN", "");
    ASSERT_TRUE(z->login(Login("monitor", "monitor")).accepted);
    z->execute("select show_role()");
    z->execute("no such text");
    z->close();
    // Login, known command, unknown text and close all went by, and none of them left an entry.
    EXPECT_EQ(w.recordedEntries(), 0u);
    EXPECT_TRUE(w.log("ZN").empty());

    w.setRecording(true);
    // The endpoint is used again after close and without a new login, so the single entry expected
    // below is this command alone.
    z->execute("select show_role()");
    EXPECT_EQ(w.commands("ZN"), std::vector<std::string>{"select show_role()"});
    EXPECT_EQ(w.recordedEntries(), 1u);
    // Turning it off forgets what it held.
    w.setRecording(false);
    EXPECT_EQ(w.recordedEntries(), 0u);
    z->execute("select show_role()");
    EXPECT_EQ(w.recordedEntries(), 0u);
}

}  // namespace
