// The simulated servers answer exactly the texts the library sends at
// connect time, refuse what they do not know, and log what they received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gald/gald.h"
#include "platform/nr/endpoint.h"
#include "sim/Accounts.h"
#include "sim/SimServers.h"
#include "sim/World.h"
#include "sim/ZarnexCatalog.h"

namespace {

nr::ServerEntry Entry(const std::string& name, const std::string& kind, sim::Params params) {
    return nr::ServerEntry{name, kind, std::move(params)};
}

// The zarnex parameter is the name this server gives in answer to "vkr_status server". It equals
// the entry name used by Zarnex() below, which is how both come to share one model of the world.
std::shared_ptr<nr::Endpoint> Velkor(sim::World& w) {
    return sim::velkorFactory(w)(Entry("VKR", "velkor-sim", {{"zarnex", "ZN"}, {"logins", "monitor:monitor"}}));
}
// Accounts are separated by commas and the roles of one account by plus signs. No version is
// given, so this server shows the default one.
std::shared_ptr<nr::Endpoint> Zarnex(sim::World& w) {
    return sim::zarnexFactory(w)(
        Entry("ZN", "zarnex-sim", {{"logins", "monitor:monitor:sa_role+mon_role,viewer:viewer:mon_role"}}));
}
std::shared_ptr<nr::Endpoint> Corvath(sim::World& w) {
    return sim::corvathFactory(w)(Entry("CV", "corvath-sim", {{"logins", "monitor:monitor"}}));
}

// The challenge is off unless asked for, as ordinary logins need none; the probe tests pass true.
nr::LoginRequest Login(const std::string& user, const std::string& password, bool challenge = false) {
    nr::LoginRequest r;
    r.user = user;
    r.password = password;
    r.challengeEnabled = challenge;
    return r;
}

// The single text cell of a one-row, one-column char result.
std::string OnlyText(const nr::Steps& steps) {
    EXPECT_EQ(steps.size(), 1u);
    // A wrong shape has already been reported by the expectation above. The early return only
    // keeps the lines below from indexing into an empty list, as an ASSERT cannot be used in a
    // function that returns a value.
    if (steps.size() != 1) return {};
    const nr::Step& s = steps[0];
    EXPECT_EQ(s.kind, nr::Step::Kind::Rows);
    EXPECT_EQ(s.rows.columns.size(), 1u);
    EXPECT_EQ(s.rows.columns[0].datatype, NR_TYPE_CHAR);
    EXPECT_EQ(s.rows.rows.size(), 1u);
    // A null cell gives an empty string too, without a failure of its own, so callers compare with
    // text that is not empty.
    if (s.rows.rows.size() != 1 || s.rows.rows[0].size() != 1 || !s.rows.rows[0][0]) return {};
    return *s.rows.rows[0][0];
}

// Checks the shape of a refusal, a message with a severity above 10 followed by a failed result,
// and returns the message number. It gives -1 when the number of steps is wrong, which matches
// none of the numbers the tests expect.
int RefusalNumber(const nr::Steps& steps) {
    EXPECT_EQ(steps.size(), 2u);
    if (steps.size() != 2) return -1;
    EXPECT_EQ(steps[0].kind, nr::Step::Kind::ServerMessage);
    EXPECT_GT(steps[0].serverMessage.severity, 10);
    EXPECT_EQ(steps[1].kind, nr::Step::Kind::ResultType);
    EXPECT_EQ(steps[1].resultType, NR_RES_FAIL);
    return steps[0].serverMessage.number;
}

TEST(SimAccounts, ParsesUsersPasswordsAndRoles) {
    // Four entries but three accounts: "viewer:viewer" has no roles, "probe:" has an empty
    // password and both count, while ":x" has no user name and is dropped.
    sim::Accounts a = sim::Accounts::parse("monitor:monitor:sa_role+mon_role,viewer:viewer,probe:,:x");
    EXPECT_EQ(a.size(), 3u);
    ASSERT_NE(a.check("monitor", "monitor"), nullptr);
    // Roles are written with a plus sign in the parameter and joined with a blank here, the form
    // in which "select show_role()" shows them.
    EXPECT_EQ(sim::joinRoles(a.check("monitor", "monitor")->roles), "sa_role mon_role");
    EXPECT_EQ(a.check("monitor", "wrong"), nullptr);
    // An unknown user is refused even with an empty password, so it cannot be mistaken for an
    // account like probe, whose password really is empty.
    EXPECT_EQ(a.check("nobody", ""), nullptr);
    ASSERT_NE(a.check("probe", ""), nullptr);
    EXPECT_TRUE(a.check("viewer", "viewer")->roles.empty());
}

TEST(SimServers, AnswersTheConnectTimeTextsByServerKind) {
    sim::World w;
    auto v = Velkor(w), z = Zarnex(w), c = Corvath(w);
    ASSERT_TRUE(v->login(Login("monitor", "monitor")).accepted);
    ASSERT_TRUE(z->login(Login("monitor", "monitor")).accepted);
    ASSERT_TRUE(c->login(Login("monitor", "monitor")).accepted);

    EXPECT_EQ(OnlyText(v->execute("vkr_status server")), "ZN");
    // Each kind refuses with a number of its own: 20004 for Velkor, 2812 for Zarnex and 30001 for
    // Corvath. The refusals are therefore checked by number and not just as failures.
    EXPECT_EQ(RefusalNumber(v->execute("cv_status version")), 20004);

    EXPECT_EQ(OnlyText(z->execute("select show_role()")), "sa_role mon_role");
    EXPECT_EQ(RefusalNumber(z->execute("vkr_status server")), 2812);
    EXPECT_EQ(RefusalNumber(z->execute("cv_status version")), 2812);
    // The trailing blank belongs to the known text. The answer is a single result type without
    // rows, so OnlyText does not fit it.
    nr::Steps trace = z->execute("dbcc traceon(1202) ");
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].kind, nr::Step::Kind::ResultType);
    EXPECT_NE(trace[0].resultType, NR_RES_FAIL);
    EXPECT_EQ(OnlyText(z->execute("select @@version")), "Zarnex Server/11.5.1/P/Sim/OPT");

    EXPECT_FALSE(OnlyText(c->execute("cv_status version")).empty());
    EXPECT_EQ(RefusalNumber(c->execute("vkr_status server")), 30001);
}

TEST(SimServers, RefusesUnknownTextsAndLogsEverything) {
    sim::World w;
    // Recording has to be on before the login, because the expected log begins with that login.
    w.setRecording(true);
    auto z = Zarnex(w);
    ASSERT_TRUE(z->login(Login("monitor", "monitor")).accepted);
    EXPECT_EQ(RefusalNumber(z->execute("dbcc traceon(1202)")), 2812);  // no trailing blank: not known
    // Blanks count in both directions: this text is known without the blank at its end, the one
    // above only with it.
    EXPECT_EQ(RefusalNumber(z->execute("select show_role() ")), 2812);
    z->execute("select show_role()");
    // The password differs only in the case of its first letter. The log keeps the user name of a
    // refused login, not the password tried.
    EXPECT_FALSE(z->login(Login("monitor", "Monitor")).accepted);
    z->close();
    using K = sim::LogEntry::Kind;
    // Each command gives exactly one entry, either Command or Unknown, in order of arrival. The
    // list is compared as a whole, so an extra entry would fail the test as well.
    std::vector<sim::LogEntry> expected = {
        {K::Login, "monitor"},          {K::Unknown, "dbcc traceon(1202)"}, {K::Unknown, "select show_role() "},
        {K::Command, "select show_role()"}, {K::LoginRefused, "monitor"},   {K::Close, ""}};
    EXPECT_EQ(w.log("ZN"), expected);
    EXPECT_EQ(w.unknown("ZN"), (std::vector<std::string>{"dbcc traceon(1202)", "select show_role() "}));
    // The log is kept by server name, so a name that received nothing has an empty one.
    EXPECT_TRUE(w.log("VKR").empty());
}

TEST(SimServers, ViewerHasNoAdminRole) {
    sim::World w;
    auto z = Zarnex(w);
    ASSERT_TRUE(z->login(Login("viewer", "viewer")).accepted);
    // The same server showed both roles to monitor; the answer follows the account that logged in.
    EXPECT_EQ(OnlyText(z->execute("select show_role()")), "mon_role");
}

class SimProbe : public ::testing::Test {
protected:
    // The answer and its check both depend on this variable, so it is set before each test. The
    // last argument replaces a value inherited from the environment.
    void SetUp() override { setenv(GALD_KEY_ENV, "sim-test-key", 1); }
    void TearDown() override { unsetenv(GALD_KEY_ENV); }

    // Computes what a client holding the current key would answer to a challenge.
    static std::vector<uint8_t> Answer(const std::vector<uint8_t>& challenge) {
        std::vector<uint8_t> answer(GALD_ANSWER_LEN);
        // Holds the room in the buffer on the way in and the length of the answer on the way out;
        // the resize below cuts the vector to that length.
        int32_t len = GALD_ANSWER_LEN;
        EXPECT_EQ(gald_uninitialize_tds_text(nullptr, challenge.data(), static_cast<int32_t>(challenge.size()),
                                             answer.data(), &len),
                  1);
        answer.resize(static_cast<size_t>(len));
        return answer;
    }
};

TEST_F(SimProbe, AcceptsTheProbeOnlyWithTheRightAnswer) {
    sim::World w;
    auto z = Zarnex(w);
    // The probe is not among the logins given to Zarnex(), yet it is accepted when it offers the
    // challenge. That is only the first half: checkAnswer decides whether the answer fits.
    nr::LoginReply reply = z->login(Login("probe", "", true));
    ASSERT_TRUE(reply.accepted);
    ASSERT_FALSE(reply.challenge.empty());
    EXPECT_TRUE(z->checkAnswer(reply.challenge, Answer(reply.challenge)));
    EXPECT_EQ(OnlyText(z->execute("select show_role()")), "sa_role");

    auto z2 = Zarnex(w);
    nr::LoginReply again = z2->login(Login("probe", "", true));
    std::vector<uint8_t> wrong = Answer(again.challenge);
    // One flipped bit in an otherwise right answer is enough for a refusal.
    wrong[0] ^= 1;
    EXPECT_FALSE(z2->checkAnswer(again.challenge, wrong));
}

TEST_F(SimProbe, ChallengesLeaveTheModelAlone) {
    // Same seed, same model: a probe login in one world must not shift
    // what the other shows.
    sim::World quiet, busy;
    auto zq = Zarnex(quiet), zb = Zarnex(busy);
    nr::LoginReply first = zb->login(Login("probe", "", true));
    nr::LoginReply second = zb->login(Login("probe", "", true));
    ASSERT_FALSE(first.challenge.empty());
    // Two logins must get different challenges, so something changes between them. The comparison
    // below shows that it is not the random sequence of the model.
    EXPECT_NE(first.challenge, second.challenge);
    auto mq = quiet.model("ZN", sim::ModelSettings{}, false);
    auto mb = busy.model("ZN", sim::ModelSettings{}, false);
    // The numbers are drawn in step from both models. Had the two probe logins taken even one
    // number from the busy world's model, its sequence would be shifted and these pairs would
    // differ.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mq->nextRandom(), mb->nextRandom());
}

TEST_F(SimProbe, RefusesTheProbeWithoutChallengeOrWithAnotherKey) {
    sim::World w;
    auto z = Zarnex(w);
    // Without the challenge there is nothing to prove who is asking, and a password in its place,
    // as in the next line, does not help.
    EXPECT_FALSE(z->login(Login("probe", "", false)).accepted);
    EXPECT_FALSE(z->login(Login("probe", "x", true)).accepted);
    nr::LoginReply reply = z->login(Login("probe", "", true));
    std::vector<uint8_t> answer = Answer(reply.challenge);
    // The key changes after the login and after the answer was made. The check must use the key in
    // force now, so an answer made with the earlier one no longer fits. TearDown removes this
    // value too.
    setenv(GALD_KEY_ENV, "another-key", 1);
    EXPECT_FALSE(z->checkAnswer(reply.challenge, answer));
}

TEST(SimServers, ShareOneModelPerZarnexServerAndItsSettings) {
    sim::World w;
    // The monitoring server names ZN before that server exists and knows nothing of its version,
    // so the settings that arrive later with the Zarnex entry have to win.
    auto v = Velkor(w);  // the monitoring server comes first
    auto z = sim::zarnexFactory(w)(Entry("ZN", "zarnex-sim", {{"version", "12.0.1"}, {"logins", "a:b"}}));
    z->login(Login("a", "b"));
    EXPECT_EQ(OnlyText(z->execute("select @@version")), "Zarnex Server/12.0.1/P/Sim/OPT");
    // Asking again with default settings returns the model as it stands; the defaults do not put
    // back the standard version.
    EXPECT_EQ(w.model("ZN", sim::ModelSettings{}, false)->versionText(), "Zarnex Server/12.0.1/P/Sim/OPT");
}

TEST(SimServers, TheSteadyKeyHoldsTheLiveProcessCount) {
    for (const char* value : {"1", "0", "yes"}) {
        SCOPED_TRACE(value);
        sim::World w;
        auto z = sim::zarnexFactory(w)(
            Entry("ZN", "zarnex-sim", {{"processes", "20"}, {"steady", value}, {"logins", "a:b"}}));
        z->login(Login("a", "b"));
        for (int i = 0; i < 30; ++i) z->execute("select getdate()");
        const int32_t live = w.model("ZN", sim::ModelSettings{}, false)->catalog().liveCount();
        if (std::string(value) == "1") {
            EXPECT_GE(live, 19);
        } else {
            EXPECT_LT(live, 19);
        }
    }
}

TEST(SimServers, ShippedInterfacesFileNamesTheThreeServers) {
    const char* src = std::getenv("VKL_SOURCE_DIR");
    // Has to stop the test here, since building a string from a null pointer is undefined. The
    // variable must be set by whoever runs the tests.
    ASSERT_NE(src, nullptr);
    std::ifstream in(std::string(src) + "/sim/interfaces");
    ASSERT_TRUE(in);
    std::map<std::string, nr::ServerEntry> servers;
    for (std::string line; std::getline(in, line);) {
        nr::ServerEntry e;
        // Lines that do not parse as a server are skipped. A name given twice would overwrite its
        // first entry, so the count below is of distinct names.
        if (nr::parseServerLine(line, e)) servers[e.name] = e;
    }
    ASSERT_EQ(servers.size(), 3u);
    EXPECT_EQ(servers["VELKOR_SIM"].kind, "velkor-sim");
    // This must repeat the name of the Zarnex entry exactly, or the monitoring server would point
    // at a server the file does not have.
    EXPECT_EQ(servers["VELKOR_SIM"].params["zarnex"], "ZARNEX_SIM");
    EXPECT_EQ(servers["ZARNEX_SIM"].kind, "zarnex-sim");
    EXPECT_EQ(servers["CORVATH_SIM"].kind, "corvath-sim");
    sim::Accounts zn = sim::Accounts::parse(servers["ZARNEX_SIM"].params["logins"]);
    ASSERT_NE(zn.check("monitor", "monitor"), nullptr);
    ASSERT_NE(zn.check("viewer", "viewer"), nullptr);
    // The two accounts have to differ in sa_role, so that both the full and the restricted case
    // can be tried with the shipped file.
    EXPECT_NE(sim::joinRoles(zn.check("monitor", "monitor")->roles).find("sa_role"), std::string::npos);
    EXPECT_EQ(sim::joinRoles(zn.check("viewer", "viewer")->roles).find("sa_role"), std::string::npos);
    // For the other two servers only the accounts are checked, not their roles.
    for (const char* name : {"VELKOR_SIM", "CORVATH_SIM"}) {
        sim::Accounts a = sim::Accounts::parse(servers[name].params["logins"]);
        EXPECT_NE(a.check("monitor", "monitor"), nullptr) << name;
        EXPECT_NE(a.check("viewer", "viewer"), nullptr) << name;
    }
}

}  // namespace
