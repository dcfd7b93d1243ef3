// Live and Historical against the simulated servers, through the access
// layer: the connect sequences, the wrong-server answers, the probe
// fallback, the refusals and what each server received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gald/gald.h"
#include "platform/nr/endpoint.h"
#include "sim/SimServers.h"
#include "sim/World.h"
#include "src/access/Historical.h"
#include "src/access/Live.h"
#include "tests/access/ReportCapture.h"

namespace {

using K = sim::LogEntry::Kind;
using Log = std::vector<sim::LogEntry>;

// The two Zarnex texts share their first line and part of the second, so these starts run on to
// the name that tells them apart.
const char* const kText1Start = "The specified Server appears to be Zarnex Server. The Monitor needs the\nname of a Velkor";
const char* const kText2Start = "The specified Server appears to be Zarnex Server. The Monitor needs the\nname of a Corvath";
const char* const kText4Start = "The specified Server appears to be a Velkor Server.";
const char* const kText5Start = "The specified Server appears to be a Corvath Server.";
// This text and the next are compared whole. They stand in for the client library's own wording: a
// lost connection is reported with the first, a refused login or an unknown server with the
// second.
const char* const kCommFailure = "Communication failure: Check if server is running";
const char* const kConfigFailure = "Configuration failure: Possibly missing interfaces file or bad login parameters";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Gives each test a set of simulated servers and a client whose reports are recorded. Live logs in
// to a Velkor Server, asks it with "vkr_status server" for the name of its Zarnex Server, logs in
// there and checks the role with "select show_role()". Historical has one connection and opens it
// with "cv_status version". The tests compare three things: whether the connect succeeded, what
// was reported and in which order, and what each server logged.
class ServerControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Client and simulated servers share this process and so this variable. With one key on
        // both sides the probe account's challenge can be answered and checked.
        setenv(GALD_KEY_ENV, "server-control-test-key", 1);
        world_.setRecording(true);
        // The servers that the shipped interfaces file names log to the default world, not to
        // world_, so recording is switched on in both.
        sim::defaultWorld().setRecording(true);
        const std::string logins = "monitor:monitor,viewer:viewer";
        // The zarnex setting is the name this server gives when asked for its Zarnex Server; Live
        // then connects to whatever is registered under it.
        nr::registerServer("VELKOR_SIM", sim::velkorFactory(world_, {{"zarnex", "ZARNEX_SIM"}, {"logins", logins}}));
        nr::registerServer("VELKOR_ZN", sim::velkorFactory(world_, {{"zarnex", "ZARNEX_SIM"}, {"logins", logins}}));
        // A Zarnex login carries its roles as a third part. monitor has sa_role and passes the
        // role test, while viewer has mon_role alone and sends Live to the probe account.
        nr::registerServer("ZARNEX_SIM",
                           sim::zarnexFactory(world_, {{"logins", "monitor:monitor:sa_role+mon_role,viewer:viewer:mon_role"}}));
        nr::registerServer("CORVATH_SIM", sim::corvathFactory(world_, {{"logins", logins}}));
        // a Velkor Server whose monitored server is in fact a Corvath Server
        nr::registerServer("VELKOR_CV", sim::velkorFactory(world_, {{"zarnex", "CORVATH_SIM"}, {"logins", logins}}));
    }
    void TearDown() override {
        nr::clearServers();
        // The default world is shared by the whole process, so its recording must not stay on
        // after the test.
        sim::defaultWorld().setRecording(false);
        unsetenv(GALD_KEY_ENV);
    }

    // The two zeros are the packet size and the login time-out, left to the library. A test that
    // needs other values, or an interfaces file, builds its Live directly.
    std::unique_ptr<Live> MakeLive(const char* server, const char* user, const char* password) {
        return std::make_unique<Live>(VKL_SERVER_MODE_LIVE, server, user, password, "ServerControlTest", "",
                                      capture_.error(), 0, 0, "");
    }
    std::unique_ptr<Historical> MakeHistorical(const char* server, const char* user, const char* password) {
        return std::make_unique<Historical>(VKL_SERVER_MODE_HISTORICAL, server, user, password, "ServerControlTest",
                                            "", capture_.error(), 0, 0);
    }
    static const std::vector<Report>& Reports() { return ReportCapture::Reports(); }
    // Compares the numbers that identify a report. The mapped severity is left out, and the text
    // is checked by the tests that care about it.
    static void ExpectReport(const Report& r, int code, int severity, int source, int functionId) {
        EXPECT_EQ(r.code, code);
        EXPECT_EQ(r.severity, severity);
        EXPECT_EQ(r.source, source);
        EXPECT_EQ(r.functionId, functionId);
    }

    // Its constructor empties the static list of reports, so a test never counts those of an
    // earlier one.
    ReportCapture capture_;
    sim::World world_;
};

TEST_F(ServerControlTest, LiveConnectsVelkorThenZarnexWithAPrivilegedLogin) {
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    EXPECT_TRUE(live->IsConnected());
    EXPECT_TRUE(Reports().empty());
    // Three different answers: the Zarnex name as learned from the Velkor Server, an empty string
    // for the Velkor Server itself, and null for a kind of server Live does not connect to.
    EXPECT_STREQ(live->GetServerName(VKL_SERVER_T_ZN), "ZARNEX_SIM");
    EXPECT_STREQ(live->GetServerName(VKL_SERVER_T_VKR), "");
    EXPECT_EQ(live->GetServerName(VKL_SERVER_T_CV), nullptr);
    EXPECT_EQ(world_.log("VELKOR_SIM"), (Log{{K::Login, "monitor"}, {K::Command, "vkr_status server"}}));
    EXPECT_EQ(world_.log("ZARNEX_SIM"), (Log{{K::Login, "monitor"}, {K::Command, "select show_role()"}}));
    // Destroying Live must close both connections and report nothing.
    live.reset();
    EXPECT_EQ(world_.log("VELKOR_SIM").back().kind, K::Close);
    EXPECT_EQ(world_.log("ZARNEX_SIM").back().kind, K::Close);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ServerControlTest, LiveFallsBackToTheProbeAccount) {
    auto live = MakeLive("VELKOR_SIM", "viewer", "viewer");
    EXPECT_TRUE(live->IsConnected());
    EXPECT_TRUE(Reports().empty());
    // The user's connection is closed before the probe account logs in, and the role is asked
    // again on the new one: the probe has to pass the same test.
    EXPECT_EQ(world_.log("ZARNEX_SIM"),
              (Log{{K::Login, "viewer"}, {K::Command, "select show_role()"}, {K::Close, ""}, {K::Login, "probe"},
                   {K::Command, "select show_role()"}}));
}

TEST_F(ServerControlTest, ProbeAccountComesFromTheSettings) {
    // Live reads both settings while it connects, so they are needed just around MakeLive and are
    // removed before the checks.
    setenv("VKL_PROBE_USER", "watcher", 1);
    setenv("VKL_PROBE_PASSWORD", "watch-pw", 1);
    // Registering the name again replaces the fixture's server with one whose probe account
    // matches the settings.
    nr::registerServer("ZARNEX_SIM", sim::zarnexFactory(world_, {{"logins", "viewer:viewer:mon_role"},
                                                                 {"probe_user", "watcher"},
                                                                 {"probe_password", "watch-pw"}}));
    auto live = MakeLive("VELKOR_SIM", "viewer", "viewer");
    unsetenv("VKL_PROBE_USER");
    unsetenv("VKL_PROBE_PASSWORD");
    EXPECT_TRUE(live->IsConnected());
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(world_.log("ZARNEX_SIM"),
              (Log{{K::Login, "viewer"}, {K::Command, "select show_role()"}, {K::Close, ""}, {K::Login, "watcher"},
                   {K::Command, "select show_role()"}}));
}

TEST_F(ServerControlTest, ProbeFailsWithAnotherKeyOnTheServer) {
    // The server side checks with a key of its own.
    struct OtherKey : nr::Endpoint {
        // Everything is passed on to the real simulated endpoint; checkAnswer alone behaves
        // differently.
        std::shared_ptr<nr::Endpoint> inner;
        nr::LoginReply login(const nr::LoginRequest& r) override { return inner->login(r); }
        bool checkAnswer(const std::vector<uint8_t>& c, const std::vector<uint8_t>& a) override {
            // The client has already computed its answer with the test key. The key is swapped
            // just while the server checks and then put back, so the two sides disagree although
            // they read the same variable.
            setenv(GALD_KEY_ENV, "the-server-key", 1);
            bool ok = inner->checkAnswer(c, a);
            setenv(GALD_KEY_ENV, "server-control-test-key", 1);
            return ok;
        }
        nr::Steps execute(const std::string& t) override { return inner->execute(t); }
        int32_t close() override { return inner->close(); }
    };
    auto zarnex = sim::zarnexFactory(world_, {{"logins", "viewer:viewer:mon_role"}});
    // The factory runs for each connection, so each login gets its own wrapper around its own
    // inner endpoint.
    nr::registerServer("ZARNEX_SIM", [zarnex](const nr::ServerEntry& e) -> std::shared_ptr<nr::Endpoint> {
        auto ep = std::make_shared<OtherKey>();
        ep->inner = zarnex(e);
        return ep;
    });
    auto live = MakeLive("VELKOR_SIM", "viewer", "viewer");
    EXPECT_FALSE(live->IsConnected());
    ASSERT_FALSE(Reports().empty());
    // A library message is reported by the low byte of its number, hence the mask with 255; source
    // 3 marks it as the client library's.
    ExpectReport(Reports()[0], NR_MSG_LOGIN_REFUSED & 255, NR_SV_CONFIG_FAIL, 3, 51);
    EXPECT_EQ(Reports()[0].message, kConfigFailure);
    // The log shows that the probe login got as far as the challenge and was refused there, not
    // for an unknown user.
    EXPECT_EQ(world_.log("ZARNEX_SIM").back(), (sim::LogEntry{K::LoginRefused, "probe (challenge)"}));
}

// Without a key the challenge cannot be answered, and the failure is reported from the same source
// and function as a wrong key.
TEST_F(ServerControlTest, ProbeFailsWithoutAKey) {
    unsetenv(GALD_KEY_ENV);
    auto live = MakeLive("VELKOR_SIM", "viewer", "viewer");
    EXPECT_FALSE(live->IsConnected());
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports()[0].source, 3);
    EXPECT_EQ(Reports()[0].functionId, 51);
}

// One way to point a client at the wrong kind of server, with the message that server gives and
// the start of the text shown for it.
struct WrongServer {
    const char* name;
    bool live;
    const char* server;
    int code;
    int source;
    const char* textStart;
};

class WrongServerTest : public ServerControlTest, public ::testing::WithParamInterface<WrongServer> {};

TEST_P(WrongServerTest, FirstCommandNamesTheServerKind) {
    const WrongServer& c = GetParam();
    bool connected = true;
    // The client is a temporary and is gone at the end of the statement. That is enough, since the
    // reports and the server's log are kept outside it.
    if (c.live)
        connected = MakeLive(c.server, "monitor", "monitor")->IsConnected();
    else
        connected = MakeHistorical(c.server, "monitor", "monitor")->IsConnected();
    EXPECT_FALSE(connected);
    // Live adds a closing report of its own after the server's message, Historical does not.
    ASSERT_EQ(Reports().size(), c.live ? 2u : 1u);
    ExpectReport(Reports()[0], c.code, sim::kUnknownCommandSeverity, c.source, 51);
    EXPECT_TRUE(StartsWith(Reports()[0].message, c.textStart)) << Reports()[0].message;
    if (c.live) {
        // The login itself worked and the command failed, so the closing report is code 5 about
        // the Zarnex Server. Code 4, about the Velkor Server, is what a refused login gives.
        ExpectReport(Reports()[1], 5, 3, 2, 110);
        EXPECT_EQ(Reports()[1].message, "Unable to connect to Zarnex Server.");
    }
    // Nothing is sent after the first command is refused.
    EXPECT_EQ(world_.commands(c.server),
              (std::vector<std::string>{c.live ? "vkr_status server" : "cv_status version"}));
}

// A Zarnex Server answers 2812 in both of its rows, yet the expected texts differ: Live asks for
// the name of a Velkor Server and Historical for that of a Corvath Server.
INSTANTIATE_TEST_SUITE_P(
    Table, WrongServerTest,
    ::testing::Values(WrongServer{"LiveToZarnex", true, "ZARNEX_SIM", 2812, 4, kText1Start},
                      WrongServer{"LiveToCorvath", true, "CORVATH_SIM", 30001, 1, kText5Start},
                      WrongServer{"HistoricalToVelkor", false, "VELKOR_SIM", 20004, 5, kText4Start},
                      WrongServer{"HistoricalToZarnex", false, "ZARNEX_SIM", 2812, 4, kText2Start}),
    [](const ::testing::TestParamInfo<WrongServer>& info) { return std::string(info.param.name); });

TEST_F(ServerControlTest, HistoricalConnectsToCorvath) {
    auto h = MakeHistorical("CORVATH_SIM", "monitor", "monitor");
    EXPECT_TRUE(h->IsConnected());
    EXPECT_TRUE(Reports().empty());
    // One login and one command: Historical has no second server to look up and no role to test.
    EXPECT_EQ(world_.log("CORVATH_SIM"), (Log{{K::Login, "monitor"}, {K::Command, "cv_status version"}}));
    // the first command's results are not kept
    EXPECT_EQ(h->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT)->GetTableCount(), 0u);
}

// A login that cannot succeed, either because the name is unknown or because the password is
// wrong.
struct Refused {
    const char* name;
    bool live;
    const char* server;
    const char* password;
    int code;  // of the client library's message
};

class RefusedTest : public ServerControlTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedTest, ClientLibraryMessageThenConnectFailure) {
    const Refused& c = GetParam();
    bool connected;
    if (c.live)
        connected = MakeLive(c.server, "monitor", c.password)->IsConnected();
    else
        connected = MakeHistorical(c.server, "monitor", c.password)->IsConnected();
    EXPECT_FALSE(connected);
    ASSERT_EQ(Reports().size(), c.live ? 2u : 1u);
    // An unknown server fails in the connect call and a wrong password in its completion, yet both
    // are reported in the same form. Just the code differs, again as the low byte of the message
    // number.
    ExpectReport(Reports()[0], c.code & 255, NR_SV_CONFIG_FAIL, 3, 51);
    EXPECT_EQ(Reports()[0].message, kConfigFailure);
    if (c.live) {
        // Here no login succeeded at all, so the closing report is code 4 and names the Velkor
        // Server.
        ExpectReport(Reports()[1], 4, 3, 2, 110);
        EXPECT_EQ(Reports()[1].message, "Unable to connect to Velkor Server.");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTest,
    ::testing::Values(Refused{"LiveUnknownServer", true, "NO_SUCH_SERVER", "monitor", NR_MSG_UNKNOWN_SERVER},
                      Refused{"LiveBadPassword", true, "VELKOR_SIM", "wrong", NR_MSG_LOGIN_REFUSED},
                      Refused{"HistoricalUnknownServer", false, "NO_SUCH_SERVER", "monitor", NR_MSG_UNKNOWN_SERVER},
                      Refused{"HistoricalBadPassword", false, "CORVATH_SIM", "wrong", NR_MSG_LOGIN_REFUSED}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

TEST_F(ServerControlTest, ZarnexNameThatNamesNoZarnexServer) {
    // The Velkor Server names a Corvath Server as its Zarnex Server: the
    // role query is refused there, reported as the Zarnex connection's.
    auto live = MakeLive("VELKOR_CV", "monitor", "monitor");
    EXPECT_FALSE(live->IsConnected());
    ASSERT_EQ(Reports().size(), 2u);
    // Source 4 is the Zarnex connection's, though a Corvath Server answered. The same code 30001
    // has source 1 when it comes over the Velkor connection, so the source depends on the
    // connection and not just on the number.
    ExpectReport(Reports()[0], 30001, 16, 4, 51);
    ExpectReport(Reports()[1], 5, 3, 2, 110);
}

// ---- scripted Velkor Servers ------------------------------------------------

std::shared_ptr<nr::ScriptedEndpoint> VelkorAnswering(nr::Steps steps) {
    auto ep = std::make_shared<nr::ScriptedEndpoint>();
    // Strict mode records each unscripted command in failures(), so a test can show that no other
    // command was sent.
    ep->setStrict(true);
    ep->on("vkr_status server", std::move(steps));
    return ep;
}

// An answer of one row with one column. The column is 300 wide so that the 256-character name fits
// it and has to be refused by the client. The role tests use the same shape for their answers.
nr::Steps NameRow(nr::Cell cell, int32_t datatype = NR_TYPE_CHAR) {
    return {nr::Step::rowResult({nr::column("server_name", datatype, 300)}, {{std::move(cell)}})};
}

TEST_F(ServerControlTest, BlankPaddedZarnexNameIsStripped) {
    // The blanks stand on both sides. Left in place they would make a name that no server is
    // registered under, and the second connect would fail.
    nr::registerServer("ODD_VKR", VelkorAnswering(NameRow(nr::cellText("  ZARNEX_SIM   "))));
    auto live = MakeLive("ODD_VKR", "monitor", "monitor");
    EXPECT_TRUE(live->IsConnected());
    EXPECT_STREQ(live->GetServerName(VKL_SERVER_T_ZN), "ZARNEX_SIM");
}

// The answer is a whole list of steps and not just a name, so that a case can also send no table
// at all.
struct BadName {
    const char* name;
    nr::Steps answer;
};

class BadZarnexName : public ServerControlTest, public ::testing::WithParamInterface<BadName> {};

TEST_P(BadZarnexName, IsRefusedAsInternalError) {
    auto ep = VelkorAnswering(GetParam().answer);
    nr::registerServer("ODD_VKR", ep);
    auto live = MakeLive("ODD_VKR", "monitor", "monitor");
    EXPECT_FALSE(live->IsConnected());
    // A bad name ends the connect with the internal error alone; the closing report with code 4 or
    // 5 does not follow.
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 37, 3, 2, 41);
    EXPECT_EQ(Reports()[0].message, "Internal error.");
    // The name must be refused before it is used: no login reaches the Zarnex Server, and the
    // Velkor Server gets no further command.
    EXPECT_TRUE(world_.log("ZARNEX_SIM").empty());
    EXPECT_TRUE(ep->failures().empty());
}

// Covers a name that is empty, empty once stripped, null, outside printable ASCII, 256 characters
// long or not text, and an answer that succeeds without a table.
INSTANTIATE_TEST_SUITE_P(
    Table, BadZarnexName,
    ::testing::Values(BadName{"Empty", NameRow(nr::cellText(""))}, BadName{"Blanks", NameRow(nr::cellText("   "))},
                      BadName{"Null", NameRow(nr::cellNull())},
                      BadName{"ControlCharacter", NameRow(nr::cellText("ZARNEX\nSIM"))},
                      BadName{"NotAscii", NameRow(nr::cellText("ZARNEX\xc3\xa9"))},
                      BadName{"TooLong", NameRow(nr::cellText(std::string(256, 'Z')))},
                      BadName{"NotText", NameRow(nr::cellInt(7), NR_TYPE_INT)},
                      BadName{"NoTable", {nr::Step::bareResult(NR_RES_SUCCEED)}}),
    [](const ::testing::TestParamInfo<BadName>& info) { return std::string(info.param.name); });

TEST_F(ServerControlTest, ConnectionDroppedDuringTheFirstCommand) {
    nr::registerServer("ODD_VKR", VelkorAnswering({nr::Step::drop()}));
    auto live = MakeLive("ODD_VKR", "monitor", "monitor");
    EXPECT_FALSE(live->IsConnected());
    // One loss gives three reports in a fixed order: the client library's message, the command
    // that could not finish, and Live's closing report. The connection then stays in the dead
    // state.
    ASSERT_EQ(Reports().size(), 3u);
    ExpectReport(Reports()[0], NR_MSG_CONNECTION_LOST & 255, NR_SV_COMM_FAIL, 3, 51);
    EXPECT_EQ(Reports()[0].message, kCommFailure);
    ExpectReport(Reports()[1], 3, 3, 2, 0);
    ExpectReport(Reports()[2], 5, 3, 2, 110);
    EXPECT_EQ(live->GetServerConnHandler(VKL_SERVER_T_VKR)->GetState(), CONN_STATE_DEAD);
}

TEST_F(ServerControlTest, IgnoredMessageDuringTheFirstCommandStillFailsTheConnect) {
    nr::Steps steps = NameRow(nr::cellText("ZARNEX_SIM"));
    // The message goes in front of a good row, so the name itself is valid and the connect fails
    // because of the message.
    steps.insert(steps.begin(), nr::Step::serverMsg(5701, 10, "Changed database context."));
    nr::registerServer("ODD_VKR", VelkorAnswering(steps));
    auto live = MakeLive("ODD_VKR", "monitor", "monitor");
    EXPECT_FALSE(live->IsConnected());
    // The message itself is not reported, so the closing report with code 4 is the one sign of the
    // failure.
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 4, 3, 2, 110);
}

TEST_F(ServerControlTest, HistoricalIgnoredFirstCommandMessageStillFailsTheConnect) {
    auto corvath = std::make_shared<nr::ScriptedEndpoint>();
    // 2409 is kept quiet here as 5701 is for Live. The connect still fails, but Historical reports
    // it as code 3 and without a closing report of its own.
    corvath->on("cv_status version", {nr::Step::serverMsg(2409, 10, "note"),
                                      nr::Step::rowResult({nr::column("v", NR_TYPE_CHAR, 30)}, {{nr::cellText("1")}})});
    nr::registerServer("ODD_CV", corvath);
    auto h = MakeHistorical("ODD_CV", "monitor", "monitor");
    EXPECT_FALSE(h->IsConnected());
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 3, 3, 2, 0);
}

// ---- the role test ----------------------------------------------------------

struct Roles {
    const char* name;
    const char* text;
    bool privileged;
};

class RoleTest : public ServerControlTest, public ::testing::WithParamInterface<Roles> {};

TEST_P(RoleTest, NeedsTheExactToken) {
    auto zarnex = std::make_shared<nr::ScriptedEndpoint>();
    // This server gives the same role text to whoever logs in, so the probe account gets no better
    // answer than the user did.
    zarnex->setStrict(true);
    zarnex->on("select show_role()", NameRow(nr::cellText(GetParam().text)));
    nr::registerServer("ZARNEX_SIM", zarnex);
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    const size_t logins = zarnex->logins().size();
    if (GetParam().privileged) {
        EXPECT_TRUE(live->IsConnected());
        // One login means that the probe account was not tried.
        EXPECT_EQ(logins, 1u);
        EXPECT_TRUE(Reports().empty());
    } else {
        // the probe account answers the same: not privileged even so
        EXPECT_FALSE(live->IsConnected());
        // Asserted rather than expected, because the next two lines index the second login.
        ASSERT_EQ(logins, 2u);
        EXPECT_EQ(zarnex->logins()[1].user, "probe");
        // The probe login has the challenge switched on, which the server needs to check its key.
        EXPECT_TRUE(zarnex->logins()[1].challengeEnabled);
        ASSERT_EQ(Reports().size(), 1u);
        ExpectReport(Reports()[0], 36, 3, 2, 110);
        EXPECT_EQ(Reports()[0].message,
                  "Error on login - check that Velkor Client Kit installation procedure has been run");
    }
}

// Blanks, tabs and newlines separate the roles, and a role must match as a whole: "a\tsa_role\nb"
// passes, while "xsa_role" and "sa_roles" contain the text and still fail.
INSTANTIATE_TEST_SUITE_P(Table, RoleTest,
                         ::testing::Values(Roles{"Alone", "sa_role", true}, Roles{"AmongOthers", "mon_role sa_role", true},
                                           Roles{"TabsAndNewlines", "a\tsa_role\nb", true},
                                           Roles{"Prefixed", "xsa_role", false}, Roles{"Suffixed", "sa_roles", false},
                                           Roles{"None", "", false}),
                         [](const ::testing::TestParamInfo<Roles>& info) { return std::string(info.param.name); });

TEST_F(ServerControlTest, RoleQueryWithoutARowIsRefused) {
    auto zarnex = std::make_shared<nr::ScriptedEndpoint>();
    // The table has its column but no row, which counts as an internal error. An answer with no
    // table at all gets code 6 in the next test.
    zarnex->on("select show_role()", {nr::Step::rowResult({nr::column("r", NR_TYPE_CHAR, 30)}, {})});
    nr::registerServer("ZARNEX_SIM", zarnex);
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    EXPECT_FALSE(live->IsConnected());
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 37, 3, 4, 110);
    EXPECT_EQ(Reports()[0].message, "Internal error.");
}

TEST_F(ServerControlTest, RoleQueryWithoutATableIsRefused) {
    auto zarnex = std::make_shared<nr::ScriptedEndpoint>();
    zarnex->on("select show_role()", {nr::Step::bareResult(NR_RES_SUCCEED)});
    nr::registerServer("ZARNEX_SIM", zarnex);
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    EXPECT_FALSE(live->IsConnected());
    ASSERT_EQ(Reports().size(), 1u);
    // Code 6 sets a missing table apart from a table without rows, which is code 37; both carry
    // source 4.
    ExpectReport(Reports()[0], 6, 3, 4, 110);
    EXPECT_EQ(Reports()[0].message, "Result Table was expected but not received.");
}

// ---- commands after the connect ------------------------------------------

TEST_F(ServerControlTest, LiveRefusesInvalidServerAndCommandPairs) {
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    ASSERT_TRUE(live->IsConnected());
    // Live accepts certain pairs of server and command only. Sending a wrong pair is reported from
    // function 43 and asking for its handler from function 42.
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_SNAPSHOT), 1);
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_COUNTER), 1);
    EXPECT_EQ(live->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT), nullptr);
    ASSERT_EQ(Reports().size(), 3u);
    ExpectReport(Reports()[0], 37, 3, 2, 43);
    ExpectReport(Reports()[1], 37, 3, 2, 43);
    ExpectReport(Reports()[2], 37, 3, 2, 42);
    EXPECT_EQ(live->GetServerConnHandler(VKL_SERVER_T_CV), nullptr);
    // Loading, cleaning up and setting a command refuse a wrong pair by their return value alone,
    // so the number of reports stays at three.
    EXPECT_EQ(live->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SUMMARY), 1);
    EXPECT_EQ(live->CleanupCommandResults(VKL_SERVER_T_CV), 1);
    EXPECT_EQ(live->SetServerCommand(VKL_SERVER_T_CV, "x"), 1);
    EXPECT_EQ(Reports().size(), 3u);
    EXPECT_EQ(live->LivePropel(), 0);  // nothing loaded
}

TEST_F(ServerControlTest, LivePropelDrivesBothServersAtOnce) {
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    ASSERT_TRUE(live->IsConnected());
    // The order matters: SetServerCommand stores the text for a server, LoadCommandForServer puts
    // it into the chosen handler, and LivePropel runs what has been loaded on both connections.
    live->SetServerCommand(VKL_SERVER_T_VKR, "vkr_status server");
    ASSERT_EQ(live->LoadCommandForServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER), 0);
    live->SetServerCommand(VKL_SERVER_T_ZN, "select @@version");
    ASSERT_EQ(live->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT), 0);
    EXPECT_EQ(live->LivePropel(), 0);
    OVCommandHandler* counter = live->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
    OVCommandHandler* snapshot = live->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT);
    EXPECT_EQ(counter->GetState(), CMD_STATE_COMPLETED);
    EXPECT_EQ(snapshot->GetState(), CMD_STATE_COMPLETED);
    ASSERT_EQ(snapshot->GetTableCount(), 1u);
    // The item is read before LiveCleanup, which leaves the handlers without tables.
    OVItem* item = nullptr;
    ASSERT_EQ(snapshot->GetTable(0)->GetPtrItem(0, 0, &item), 0);
    EXPECT_STREQ(item->GetOVStringItem(), "Zarnex Server/11.5.1/P/Sim/OPT");
    EXPECT_EQ(live->LiveCleanup(), 0);
    EXPECT_EQ(counter->GetTableCount(), 0u);
    EXPECT_EQ(snapshot->GetTableCount(), 0u);
    // After the cleanup the handler is back in the reset state, ready for the next load.
    EXPECT_EQ(snapshot->GetState(), CMD_STATE_RESET);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ServerControlTest, BlockingCommandsAndTheirFailures) {
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    ASSERT_TRUE(live->IsConnected());
    live->SetServerCommand(VKL_SERVER_T_ZN, "dbcc traceon(1202) ");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 0);
    EXPECT_TRUE(Reports().empty());

    live->SetServerCommand(VKL_SERVER_T_ZN, "select no_such_thing");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 1);
    // A message from the server is reported once. The general code 3 does not follow it, unlike in
    // the tests where the failure had nothing else to say.
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 2812, 16, 4, 51);
    EXPECT_EQ(live->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING)->GetState(), CMD_STATE_ERROR);
    EXPECT_EQ(world_.unknown("ZARNEX_SIM"), (std::vector<std::string>{"select no_such_thing"}));

    // the connection is still usable afterwards
    live->SetServerCommand(VKL_SERVER_T_ZN, "select @@version");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 0);
}

// A command sent or waited for from inside a report that a wait delivers
// would take the answer the wait is waiting for: it is refused, nothing is
// sent, and the outer command and the next one each get their own answer.
TEST_F(ServerControlTest, ACommandFromInsideAWaitIsRefusedAndLeavesTheAnswersInStep) {
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    ASSERT_TRUE(live->IsConnected());
    const size_t before = world_.log("ZARNEX_SIM").size();
    int inner = -1;
    int innerPropel = -1;
    ReportCapture::During() = [&] {
        live->SetServerCommand(VKL_SERVER_T_ZN, "select @@version");
        inner = live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
        innerPropel = live->LivePropel();
        live->LiveCleanup();
    };
    live->SetServerCommand(VKL_SERVER_T_ZN, "select no_such_thing");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(innerPropel, 1);
    ASSERT_EQ(Reports().size(), 3u);
    ExpectReport(Reports()[0], 2812, 16, 4, 51);
    ExpectReport(Reports()[1], 3, 3, 2, 0);
    ExpectReport(Reports()[2], 3, 3, 2, 0);
    // The outer command's own answer, in its own handler.
    OVCommandHandler* blocking = live->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
    EXPECT_EQ(blocking->GetState(), CMD_STATE_ERROR);
    const Log log = world_.log("ZARNEX_SIM");
    EXPECT_EQ(Log(log.begin() + static_cast<long>(before), log.end()),
              (Log{{K::Unknown, "select no_such_thing"}}));

    live->SetServerCommand(VKL_SERVER_T_ZN, "select @@version");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 0);
    ASSERT_EQ(blocking->GetTableCount(), 1u);
    OVItem* item = nullptr;
    ASSERT_EQ(blocking->GetTable(0)->GetPtrItem(0, 0, &item), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->GetOVStringItem()).rfind("Zarnex Server/", 0), 0u);
    EXPECT_EQ(Reports().size(), 3u);
}

TEST_F(ServerControlTest, WaitsEndOnADroppedConnectionAndNeverMarkItBusy) {
    auto zarnex = std::make_shared<nr::ScriptedEndpoint>();
    zarnex->on("select show_role()", NameRow(nr::cellText("sa_role")));
    zarnex->on("select 1", {nr::Step::drop()});
    nr::registerServer("ZARNEX_SIM", zarnex);
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    ASSERT_TRUE(live->IsConnected());
    OVConnectionHandler* zn = live->GetServerConnHandler(VKL_SERVER_T_ZN);

    live->SetServerCommand(VKL_SERVER_T_ZN, "select 1");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 1);
    // The blocking command reports the loss twice: first the client library's message, then code 3
    // for the command itself.
    ASSERT_EQ(Reports().size(), 2u);
    ExpectReport(Reports()[0], NR_MSG_CONNECTION_LOST & 255, NR_SV_COMM_FAIL, 3, 51);
    ExpectReport(Reports()[1], 3, 3, 2, 0);
    EXPECT_EQ(zn->GetState(), CONN_STATE_DEAD);

    // a dead connection takes no further command and is not waited on
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 1);
    EXPECT_EQ(zn->GetState(), CONN_STATE_DEAD);
    ASSERT_EQ(Reports().size(), 3u);
    ExpectReport(Reports()[2], 3, 3, 2, 0);
    live->SetServerCommand(VKL_SERVER_T_ZN, "select @@version");
    // The load is attempted on a dead connection, and its result is not looked at: what counts is
    // that LivePropel then returns 1 instead of waiting.
    live->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT);
    EXPECT_EQ(live->LivePropel(), 1);
    EXPECT_EQ(zn->GetState(), CONN_STATE_DEAD);
    // the command that could not run is reported, not only returned
    ASSERT_EQ(Reports().size(), 4u);
    ExpectReport(Reports()[3], 3, 3, 2, 0);
    // The server saw two commands. Neither the repeated "select 1" nor the version query was sent.
    EXPECT_EQ(zarnex->commands(), (std::vector<std::string>{"select show_role()", "select 1"}));
}

// A command the server fails with nothing but a message the handler keeps
// to itself (5701 is ignored) must not fail in silence, nor pass.
nr::Steps QuietRefusal() {
    // The message comes first and the failed result after it, so the handler has something to
    // ignore before the command fails.
    return {nr::Step::serverMsg(5701, 10, "Changed database context."), nr::Step::bareResult(NR_RES_FAIL)};
}

TEST_F(ServerControlTest, QuietlyFailedCommandsAreReported) {
    auto zarnex = std::make_shared<nr::ScriptedEndpoint>();
    zarnex->on("select show_role()", NameRow(nr::cellText("sa_role")));
    zarnex->on("select quiet", QuietRefusal());
    zarnex->on("select @@version", NameRow(nr::cellText("v")));
    nr::registerServer("ZARNEX_SIM", zarnex);
    auto live = MakeLive("VELKOR_SIM", "monitor", "monitor");
    ASSERT_TRUE(live->IsConnected());

    live->SetServerCommand(VKL_SERVER_T_ZN, "select quiet");
    EXPECT_EQ(live->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 1);
    // The ignored message gives no report, so the command's failure is reported as code 3 in its
    // place.
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 3, 3, 2, 0);
    EXPECT_EQ(Reports()[0].message, "Connection error.");

    // the same through LivePropel, beside a command that completes
    live->SetServerCommand(VKL_SERVER_T_VKR, "vkr_status server");
    ASSERT_EQ(live->LoadCommandForServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER), 0);
    // The text is not set again: "select quiet" is still stored for the Zarnex Server and is what
    // this load picks up.
    ASSERT_EQ(live->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT), 0);
    // One failed command makes the whole run return 1, while the other still completes and keeps
    // its state.
    EXPECT_EQ(live->LivePropel(), 1);
    ASSERT_EQ(Reports().size(), 2u);
    ExpectReport(Reports()[1], 3, 3, 2, 0);
    EXPECT_EQ(live->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER)->GetState(), CMD_STATE_COMPLETED);
    EXPECT_EQ(live->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT)->GetTableCount(), 0u);

    // a command the server answered keeps LivePropel at 0 after cleaning
    live->LiveCleanup();
    live->SetServerCommand(VKL_SERVER_T_ZN, "select @@version");
    ASSERT_EQ(live->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT), 0);
    EXPECT_EQ(live->LivePropel(), 0);
    // The successful run added no report, so the count is still that of the two failures above.
    EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(ServerControlTest, HistoricalRequestsThatFailUnsaidAreReported) {
    auto corvath = std::make_shared<nr::ScriptedEndpoint>();
    corvath->on("cv_status version", NameRow(nr::cellText("Corvath Server/12.0/Sim")));
    corvath->on("cv_list quiet", QuietRefusal());
    corvath->on("cv_list drop", {nr::Step::drop()});
    nr::registerServer("ODD_CV", corvath);
    auto h = MakeHistorical("ODD_CV", "monitor", "monitor");
    ASSERT_TRUE(h->IsConnected());

    h->SetServerCommand(VKL_SERVER_T_CV, "cv_list quiet");
    // Sent with the snapshot command, the one Historical uses for its requests. The quiet refusal
    // gives the same single code 3 as it does with Live.
    EXPECT_EQ(h->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT), 1);
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 3, 3, 2, 0);

    // a lost connection is said by the client library's message alone ...
    h->SetServerCommand(VKL_SERVER_T_CV, "cv_list drop");
    EXPECT_EQ(h->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT), 1);
    // One new report for the loss, where a blocking command of Live gives two.
    ASSERT_EQ(Reports().size(), 2u);
    ExpectReport(Reports()[1], NR_MSG_CONNECTION_LOST & 255, NR_SV_COMM_FAIL, 3, 51);
    // ... and a request on the dead connection afterwards is reported too
    EXPECT_EQ(h->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT), 1);
    ASSERT_EQ(Reports().size(), 3u);
    ExpectReport(Reports()[2], 3, 3, 2, 0);
    // The request on the dead connection is missing here: it was reported without being sent.
    EXPECT_EQ(corvath->commands(), (std::vector<std::string>{"cv_status version", "cv_list quiet", "cv_list drop"}));
}

// A pair of login settings, the time the server takes over the login, and what should come of it.
// packetSent is the size the server finds in the login request, 0 when none was set.
struct LoginSetting {
    const char* name;
    int packetSize;
    int loginTimeout;  // seconds; 0 leaves the library's own
    int64_t loginDelayMs;
    bool connects;
    int packetSent;
};

class LoginSettingTest : public ServerControlTest, public ::testing::WithParamInterface<LoginSetting> {};

TEST_P(LoginSettingTest, ReachTheLogin) {
    const LoginSetting& c = GetParam();
    // Switched on before the connect, so that a login of 30 seconds passes without real waiting.
    nr::useVirtualTime(true);
    auto velkor = VelkorAnswering(NameRow(nr::cellText("ZARNEX_SIM")));
    nr::LoginReply slow;
    slow.delayMs = c.loginDelayMs;
    velkor->setLogin(slow);
    nr::registerServer("ODD_VKR", velkor);
    {
        // Built directly because MakeLive leaves both settings at 0. The block around it ends its
        // life before virtual time is switched off again.
        Live live(VKL_SERVER_MODE_LIVE, "ODD_VKR", "monitor", "monitor", "t", "", capture_.error(), c.packetSize,
                  c.loginTimeout, "");
        EXPECT_EQ(live.IsConnected(), c.connects);
        ASSERT_EQ(velkor->logins().size(), 1u);
        EXPECT_EQ(velkor->logins()[0].packetSize, c.packetSent);
        if (!c.connects) {
            ASSERT_EQ(Reports().size(), 2u);
            // A login that runs out of time is a communication failure, unlike a refused one,
            // which is a configuration failure.
            ExpectReport(Reports()[0], NR_MSG_LOGIN_TIMEOUT & 255, NR_SV_COMM_FAIL, 3, 51);
            ExpectReport(Reports()[1], 4, 3, 2, 110);
        }
    }
    nr::useVirtualTime(false);
}

// The server takes 30 seconds in three of the rows. With nothing set the library's own limit is
// long enough, 40 seconds leaves room to spare, and 5 seconds runs out first and fails the
// connect.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginSettingTest,
    ::testing::Values(LoginSetting{"NoneSet", 0, 0, 30000, true, 0},
                      LoginSetting{"PacketSize", 512, 0, 0, true, 512},
                      LoginSetting{"TimeoutKept", 0, 40, 30000, true, 0},
                      LoginSetting{"TimeoutPassed", 0, 5, 30000, false, 0}),
    [](const ::testing::TestParamInfo<LoginSetting>& info) { return std::string(info.param.name); });

TEST_F(ServerControlTest, SlowAnswersAreWaitedForWithoutWallTime) {
    nr::useVirtualTime(true);
    nr::Steps steps = NameRow(nr::cellText("ZARNEX_SIM"));
    // The delay stands before the row, so the first command has to wait five virtual seconds for
    // the name and must not give up or report anything meanwhile.
    steps.insert(steps.begin(), nr::Step::delay(5000));
    nr::registerServer("ODD_VKR", VelkorAnswering(steps));
    auto live = MakeLive("ODD_VKR", "monitor", "monitor");
    EXPECT_TRUE(live->IsConnected());
    EXPECT_TRUE(Reports().empty());
    // Closed here by hand, so that the connections end while virtual time is still on.
    live.reset();
    nr::useVirtualTime(false);
}

TEST_F(ServerControlTest, HistoricalAcceptsOnlyItsOwnPair) {
    auto h = MakeHistorical("CORVATH_SIM", "monitor", "monitor");
    ASSERT_TRUE(h->IsConnected());
    // Sending a pair other than the Corvath snapshot is reported, from function 46 here and from
    // 43 with Live. Loading one, as below, is refused in silence.
    EXPECT_EQ(h->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_COUNTER), 1);
    ASSERT_EQ(Reports().size(), 1u);
    ExpectReport(Reports()[0], 37, 3, 2, 46);
    EXPECT_EQ(h->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT), 1);
    EXPECT_EQ(Reports().size(), 1u);
    // any server type names its one connection and stores the text
    EXPECT_NE(h->GetServerConnHandler(VKL_SERVER_T_ZN), nullptr);
    EXPECT_EQ(h->SetServerCommand(VKL_SERVER_T_VKR, "cv_status version"), 0);
    EXPECT_EQ(h->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT), 0);
    // A request after the connect keeps its table, unlike the command sent during the connect.
    EXPECT_EQ(h->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT)->GetTableCount(), 1u);
    EXPECT_EQ(h->CleanupCommandResults(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT), 0);
    // Cleaning up without the matching pair, LivePropel and the server name are not offered by
    // Historical: they answer with 1 or null and add no report.
    EXPECT_EQ(h->CleanupCommandResults(VKL_SERVER_T_VKR), 1);
    EXPECT_EQ(h->LivePropel(), 1);
    EXPECT_EQ(h->GetServerName(VKL_SERVER_T_CV), nullptr);
}

TEST_F(ServerControlTest, ShippedInterfacesFileReachesTheBuiltInServers) {
    nr::clearServers();
    // Below the client nobody registers the simulation's kinds with nr.
    sim::registerKinds(sim::defaultWorld());
    const char* src = std::getenv("VKL_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string ifile = std::string(src) + "/sim/interfaces";
    Live live(VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "viewer", "viewer", "t", ifile.c_str(), capture_.error(), 512, 5,
              "");
    EXPECT_TRUE(live.IsConnected());
    EXPECT_STREQ(live.GetServerName(VKL_SERVER_T_ZN), "ZARNEX_SIM");
    Historical h(VKL_SERVER_MODE_HISTORICAL, "CORVATH_SIM", "monitor", "monitor", "t", ifile.c_str(),
                 capture_.error(), 0, 0);
    EXPECT_TRUE(h.IsConnected());
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(sim::defaultWorld().commands("ZARNEX_SIM"),
              (std::vector<std::string>{"select show_role()", "select show_role()"}));
}

TEST_F(ServerControlTest, PlainServerControlStartsTheLibraries) {
    // The base class on its own starts the libraries but connects to nothing. Commands, handlers
    // and LivePropel are refused by their return values, without a report.
    ServerControl control(VKL_SERVER_MODE_LIVE, "", "", "", "", "", capture_.error(), 0, 0);
    EXPECT_TRUE(control.IsInitialized());
    EXPECT_FALSE(control.IsConnected());
    EXPECT_EQ(control.SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), 1);
    EXPECT_EQ(control.GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING), nullptr);
    EXPECT_EQ(control.LivePropel(), 1);
    control.SetVersionCode(8);
    EXPECT_EQ(control.GetVersionCode(), 8);
    EXPECT_TRUE(Reports().empty());
}

}  // namespace
