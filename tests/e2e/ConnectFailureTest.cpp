// Every way a connect to the simulated servers fails, through the public
// functions in both API flavours: what the application is told (code,
// severity, mapped severity, source, text, function id) and what each
// server received. A client made by vkl_connect hears the same reports with
// client id 0, since it has no client id until it is registered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "sim/SimServers.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

// The texts of the client connection library's messages.
const std::string kConfigFailure =
    "Configuration failure: Possibly missing interfaces file or bad login parameters";
const std::string kCommFailure = "Communication failure: Check if server is running";
// The wrong-server texts of a first command.
const std::string kZarnexNotVelkor =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\n"
    "name of a Velkor Server to perform monitoring.  Please check the Server\n"
    "name and try again.";
const std::string kZarnexNotCorvath =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\n"
    "name of a Corvath Server to perform monitoring.  Please check the Server\n"
    "name and try again.";
const std::string kVelkorNotCorvath =
    "The specified Server appears to be a Velkor Server. The Monitor needs\n"
    "the name of a Corvath Server to perform monitoring. Please check the Server\n"
    "name and try again.";
const std::string kCorvathNotVelkor =
    "The specified Server appears to be a Corvath Server. The Monitor needs\n"
    "the name of a Velkor Server to perform monitoring. Please check the Server\n"
    "name and try again.";

// Reports of the library and of the client connection library, for the
// client the test makes (its id is filled in when it runs).
Told Library(int code, const std::string& text, int functionId) {
  // Builds a report of the library itself: severity 3, mapped severity 3, source 2. Client id 0 is
  // overwritten by the stepwise test, while the one-call test compares it as it stands.
  return Told{0, code, 3, 3, 2, text, functionId};
}
Told Client(int code, int severity, const std::string& text) {
  return Told{0, code, severity, 3, 3, text, 51};
}
Told ServerSays(int code, int source, const std::string& text) {
  return Told{0, code, 16, 3, source, text, 51};
}

// Which of these two ends a live connect depends on the first server: kNoVelkor follows an unknown
// name, a refused login or an ignored message, and kNoZarnex follows a wrong-server answer or a
// connection dropped during the first command.
const Told kNoVelkor = Library(4, "Unable to connect to Velkor Server.", 110);
const Told kNoZarnex = Library(5, "Unable to connect to Zarnex Server.", 110);

// A simulated Zarnex Server that checks the probe's challenge answer under a
// key of its own.
class OtherKeyZarnex : public nr::Endpoint {
 public:
  // Wraps an ordinary simulated endpoint and forwards login, execute and close unchanged, so only
  // the challenge check behaves differently. Ownership of the inner endpoint is shared, so it
  // lives at least as long as this wrapper.
  explicit OtherKeyZarnex(std::shared_ptr<nr::Endpoint> inner) : inner_(std::move(inner)) {}
  nr::LoginReply login(const nr::LoginRequest& req) override { return inner_->login(req); }
  bool checkAnswer(const std::vector<uint8_t>& challenge,
                   const std::vector<uint8_t>& answer) override {
    // The key is an environment variable seen by the whole process, so client and simulated server
    // would otherwise use the same one. It is changed only around the inner check, when the client
    // has already formed its answer, and is then set to kProbeKey, not to whatever it held before.
    // Without the second call, later probes in this process would run under the wrong key.
    setenv(GALD_KEY_ENV, "the-server-s-own-key", 1);
    const bool ok = inner_->checkAnswer(challenge, answer);
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    return ok;
  }
  nr::Steps execute(const std::string& text) override { return inner_->execute(text); }
  int32_t close() override { return inner_->close(); }

 private:
  std::shared_ptr<nr::Endpoint> inner_;
};

// One row of the failure table, run once through vkl_connect_ex and once through vkl_connect.
// arrange runs in SetUp before the connect, reports are compared in order and in full, and logs
// holds what the named servers must have received.
struct Failure {
  const char* name;
  int mode;
  const char* server;
  const char* user;
  const char* password;
  // Extra servers and settings; returns the interfaces file to use.
  std::function<std::string()> arrange;
  std::vector<Told> reports;  // with the client's id (0 before 11.1)
  std::map<std::string, Log> logs;  // every server not named received nothing
};

std::string Shipped() { return ShippedInterfaces(); }

// Each Velkor entry leads to a different trouble. NOPRIV pairs with a server that gives both
// viewer and the probe only mon_role, NOWHERE names a Zarnex Server that has no entry, and
// OTHERKEY names one that its own table row registers in code.
const char* const kTestLines =
    "VELKOR_NOPRIV velkor-sim zarnex=ZARNEX_NOPRIV logins=viewer:viewer\n"
    "ZARNEX_NOPRIV zarnex-sim logins=viewer:viewer:mon_role probe_roles=mon_role\n"
    "VELKOR_NOWHERE velkor-sim zarnex=ZARNEX_MISSING logins=monitor:monitor\n"
    "VELKOR_OTHERKEY velkor-sim zarnex=ZARNEX_OTHERKEY logins=viewer:viewer\n";

std::string TestServers() { return WriteInterfaces(kTestLines); }

// The logs show how far each connect got. A refused login or a dropped connection is not followed
// by Closed, whereas a server that answered its first command is closed. Once the Velkor Server
// has answered with the name of its Zarnex Server, a later failure must close the Velkor
// connection too.
const Failure kFailures[] = {
    {"UnknownVelkorServer", VKL_SERVER_MODE_LIVE, "NO_SUCH_SERVER", "monitor", "monitor", Shipped,
     {Client(2, 4, kConfigFailure), kNoVelkor},
     {}},
    {"UnknownCorvathServer", VKL_SERVER_MODE_HISTORICAL, "NO_SUCH_SERVER", "monitor", "monitor",
     Shipped,
     {Client(2, 4, kConfigFailure)},
     {}},
    {"VelkorRefusesThePassword", VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "monitor", "wrong", Shipped,
     {Client(3, 4, kConfigFailure), kNoVelkor},
     {{"VELKOR_SIM", {Refused("monitor")}}}},
    {"CorvathRefusesThePassword", VKL_SERVER_MODE_HISTORICAL, "CORVATH_SIM", "monitor", "wrong",
     Shipped,
     {Client(3, 4, kConfigFailure)},
     {{"CORVATH_SIM", {Refused("monitor")}}}},
    {"VelkorNameNamesAZarnexServer", VKL_SERVER_MODE_LIVE, "ZARNEX_SIM", "monitor", "monitor",
     Shipped,
     {ServerSays(2812, 4, kZarnexNotVelkor), kNoZarnex},
     {{"ZARNEX_SIM", {Login("monitor"), Unknown("vkr_status server"), Closed()}}}},
    {"VelkorNameNamesACorvathServer", VKL_SERVER_MODE_LIVE, "CORVATH_SIM", "monitor", "monitor",
     Shipped,
     {ServerSays(30001, 1, kCorvathNotVelkor), kNoZarnex},
     {{"CORVATH_SIM", {Login("monitor"), Unknown("vkr_status server"), Closed()}}}},
    {"CorvathNameNamesAVelkorServer", VKL_SERVER_MODE_HISTORICAL, "VELKOR_SIM", "monitor",
     "monitor", Shipped,
     {ServerSays(20004, 5, kVelkorNotCorvath)},
     {{"VELKOR_SIM", {Login("monitor"), Unknown("cv_status version"), Closed()}}}},
    {"CorvathNameNamesAZarnexServer", VKL_SERVER_MODE_HISTORICAL, "ZARNEX_SIM", "monitor",
     "monitor", Shipped,
     {ServerSays(2812, 4, kZarnexNotCorvath)},
     {{"ZARNEX_SIM", {Login("monitor"), Unknown("cv_status version"), Closed()}}}},
    // The Velkor Server monitors a Zarnex Server the interfaces file lacks.
    {"ZarnexServerNotInTheInterfacesFile", VKL_SERVER_MODE_LIVE, "VELKOR_NOWHERE", "monitor",
     "monitor", TestServers,
     {Client(2, 4, kConfigFailure)},
     {{"VELKOR_NOWHERE", {Login("monitor"), Command("vkr_status server"), Closed()}}}},
    // Without a probe key there is no answer to the probe's challenge.
    {"ProbeWithoutKey", VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "viewer", "viewer",
     [] {
       // SetUp puts the key in place before it calls arrange, so this removal holds for the
       // connect, and the next SetUp sets the key again. The probe login is logged, but no role
       // query follows it.
       unsetenv(GALD_KEY_ENV);
       return ShippedInterfaces();
     },
     {Client(3, 4, kConfigFailure)},
     {{"VELKOR_SIM", {Login("viewer"), Command("vkr_status server"), Closed()}},
      {"ZARNEX_SIM",
       {Login("viewer"), Command("select show_role()"), Closed(), Login("probe")}}}},
    {"ProbeAnsweredWithTheWrongKey", VKL_SERVER_MODE_LIVE, "VELKOR_OTHERKEY", "viewer", "viewer",
     [] {
       // Registers a factory that builds the normal simulated server with viewer holding only
       // mon_role, which leads the connect to the probe login, and wraps it in OtherKeyZarnex. The
       // client answers with kProbeKey, the check runs under the other key, and the log ends in a
       // refused challenge.
       nr::registerServer("ZARNEX_OTHERKEY", [](const nr::ServerEntry& entry) {
         auto inner = sim::zarnexFactory(sim::defaultWorld(),
                                         {{"logins", "viewer:viewer:mon_role"}})(entry);
         return std::make_shared<OtherKeyZarnex>(inner);
       });
       return TestServers();
     },
     {Client(3, 4, kConfigFailure)},
     {{"VELKOR_OTHERKEY", {Login("viewer"), Command("vkr_status server"), Closed()}},
      {"ZARNEX_OTHERKEY",
       {Login("viewer"), Command("select show_role()"), Closed(), Login("probe"),
        Refused("probe (challenge)")}}}},
    // The probe login itself lacks sa_role.
    {"NotPrivilegedEvenAsProbe", VKL_SERVER_MODE_LIVE, "VELKOR_NOPRIV", "viewer", "viewer",
     TestServers,
     {Library(36,
              "Error on login - check that Velkor Client Kit installation procedure has been "
              "run",
              110)},
     {{"VELKOR_NOPRIV", {Login("viewer"), Command("vkr_status server"), Closed()}},
      {"ZARNEX_NOPRIV",
       {Login("viewer"), Command("select show_role()"), Closed(), Login("probe"),
        Command("select show_role()"), Closed()}}}},
    {"VelkorDropsDuringTheFirstCommand", VKL_SERVER_MODE_LIVE, "VELKOR_DROPS", "monitor",
     "monitor",
     [] {
       // The connection is lost before an answer, so no Closed is expected in the log. A live
       // client adds two more reports after the communication failure; the historical row below
       // expects the first one only.
       Script("VELKOR_DROPS")->on("vkr_status server", {nr::Step::drop()});
       return ShippedInterfaces();
     },
     {Client(1, 5, kCommFailure), Library(3, "Connection error.", 0), kNoZarnex},
     {{"VELKOR_DROPS", {Login("monitor"), Command("vkr_status server")}}}},
    {"CorvathDropsDuringTheFirstCommand", VKL_SERVER_MODE_HISTORICAL, "CORVATH_DROPS", "monitor",
     "monitor",
     [] {
       Script("CORVATH_DROPS")->on("cv_status version", {nr::Step::drop()});
       return ShippedInterfaces();
     },
     {Client(1, 5, kCommFailure)},
     {{"CORVATH_DROPS", {Login("monitor"), Command("cv_status version")}}}},
    // A Zarnex Server name that cannot be used is not looked up at all.
    {"VelkorNamesABlankZarnexServer", VKL_SERVER_MODE_LIVE, "VELKOR_BLANK", "monitor", "monitor",
     [] {
       Script("VELKOR_BLANK")->on("vkr_status server", {TextRow("server_name", "   ")});
       return ShippedInterfaces();
     },
     {Library(37, "Internal error.", 41)},
     {{"VELKOR_BLANK", {Login("monitor"), Command("vkr_status server"), Closed()}}}},
    {"VelkorNamesAZarnexServerWithAControlCharacter", VKL_SERVER_MODE_LIVE, "VELKOR_CONTROL",
     "monitor", "monitor",
     [] {
       // The hex escape ends at S, which is not a hex digit, so the name holds one control
       // character between ZARNEX and SIM.
       Script("VELKOR_CONTROL")->on("vkr_status server", {TextRow("server_name", "ZARNEX\x1bSIM")});
       return ShippedInterfaces();
     },
     {Library(37, "Internal error.", 41)},
     {{"VELKOR_CONTROL", {Login("monitor"), Command("vkr_status server"), Closed()}}}},
    // A first command whose only message is one that is never reported.
    {"VelkorAnswersWithAnIgnoredMessage", VKL_SERVER_MODE_LIVE, "VELKOR_QUIET", "monitor",
     "monitor",
     [] {
       // The row after the message names a server that exists, yet the connect must fail and
       // ZARNEX_SIM must receive nothing. The message alone is enough to stop it, and since it is
       // not reported itself, kNoVelkor is the only report.
       Script("VELKOR_QUIET")
           ->on("vkr_status server", {nr::Step::serverMsg(5701, 10, "Changed database context."),
                                      TextRow("server_name", "ZARNEX_SIM")});
       return ShippedInterfaces();
     },
     {kNoVelkor},
     {{"VELKOR_QUIET", {Login("monitor"), Command("vkr_status server"), Closed()}}}},
    {"CorvathAnswersWithAnIgnoredMessage", VKL_SERVER_MODE_HISTORICAL, "CORVATH_QUIET",
     "monitor", "monitor",
     [] {
       Script("CORVATH_QUIET")
           ->on("cv_status version", {nr::Step::serverMsg(5701, 10, "Changed database context."),
                                      TextRow("version", "Corvath Server/12.0/Sim")});
       return ShippedInterfaces();
     },
     {Library(3, "Connection error.", 0)},
     {{"CORVATH_QUIET", {Login("monitor"), Command("cv_status version"), Closed()}}}},
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it a
// failing case would show the struct's raw bytes.
void PrintTo(const Failure& f, std::ostream* out) { *out << f.name; }

class ConnectFails : public ::testing::TestWithParam<Failure> {
 protected:
  // Order matters: the key is set first because a row's arrange may remove it, and Forget comes
  // last so that the test starts with no earlier reports.
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    interfaces_ = GetParam().arrange();
    Forget();
  }
  void TearDown() override {
    duringCallback = nullptr;
    // Deletes only a file written for the test. The shipped interfaces file is shared by other
    // rows and must survive.
    if (interfaces_ != ShippedInterfaces()) std::remove(interfaces_.c_str());
  }

  // Looks at the three standard servers even when a row does not name them, so traffic to the
  // wrong server is caught. For UnknownVelkorServer logs is empty and the three must have received
  // nothing; for a row that names VELKOR_BLANK the list grows to four. A server listed twice is
  // just compared twice.
  void ExpectLogs() {
    const Failure& f = GetParam();
    std::vector<std::string> servers = {"VELKOR_SIM", "ZARNEX_SIM", "CORVATH_SIM"};
    for (const auto& [name, log] : f.logs) servers.push_back(name);
    for (const std::string& name : servers) {
      auto it = f.logs.find(name);
      EXPECT_EQ(ServerLog(name), it == f.logs.end() ? Log{} : it->second) << name;
    }
  }

  std::string interfaces_;
};

TEST_P(ConnectFails, InStepsReportsToTheCallback) {
  const Failure& f = GetParam();
  int value = 7;
  const int id = NewClient(f.server, f.user, f.password, f.mode, interfaces_);
  ASSERT_EQ(id, 1);
  // The property call takes the address of the pointer, so data has to be a variable; the
  // callbacks are then expected to receive &value itself.
  void* data = &value;
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERDATA, &data, 0, nullptr), 0);

  EXPECT_EQ(vkl_connect_ex(id), 1);
  std::vector<Told> want = f.reports;
  for (Told& t : want) t.clientId = id;
  EXPECT_EQ(told, want);
  EXPECT_EQ(commandIds, std::vector<int>(want.size(), 0));
  EXPECT_EQ(userData, std::vector<void*>(want.size(), &value));
  ExpectLogs();

  // The failed connect left nothing to close, so the client drops at once.
  Forget();
  EXPECT_EQ(vkl_close(id, nullptr), 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (Told{id, 3, 3, 3, 2, "Connection error.", 4}));
  EXPECT_EQ(vkl_connect_drop(id), 0);
}

TEST_P(ConnectFails, InOneCallReportsWithClientIdZero) {
  const Failure& f = GetParam();
  int id = -1;
  EXPECT_EQ(vkl_connect(f.mode, f.server, f.user, f.password, interfaces_.c_str(), PreCallback,
                        0, 0, &id),
            1);
  EXPECT_EQ(id, -1);
  // The same reports as in steps, each with client id 0.
  EXPECT_EQ(told, f.reports);
  ExpectLogs();
  // Nothing was registered.
  int next = 0;
  // The stepwise test also gets id 1 for its first client, so getting 1 here shows that the failed
  // connect left no client holding that number.
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &next), 0);
  EXPECT_EQ(next, 1);
}

INSTANTIATE_TEST_SUITE_P(Sim, ConnectFails, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
