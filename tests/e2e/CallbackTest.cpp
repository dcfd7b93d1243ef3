// The application's callbacks during a connect: a close, drop, disconnect
// or second connect of the same client from inside one is refused with code
// 30 and frees nothing, and a trace flag the Zarnex Server refuses reaches both callback
// conventions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

const Told kRefused{0, 10016, 14, 3, 4, "Only the system administrator may set trace flags.", 51};

class Callbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    interfaces_ = WriteInterfaces(
        "VELKOR_NOTRACE velkor-sim zarnex=ZARNEX_NOTRACE logins=monitor:monitor\n");
    // A Zarnex Server that grants the role but refuses the trace flag.
    Script("ZARNEX_NOTRACE")->on("select show_role()", {TextRow("show_role", "sa_role")});
    ScriptCatalogFirstLoad(*scripted["ZARNEX_NOTRACE"]);
    scripted["ZARNEX_NOTRACE"]->on(
        "dbcc traceon(1202) ",
        {nr::Step::serverMsg(kRefused.code, kRefused.severity, kRefused.message),
         nr::Step::bareResult(NR_RES_FAIL)});
    Forget();
  }
  void TearDown() override {
    duringCallback = nullptr;
    std::remove(interfaces_.c_str());
  }

  // Runs call once, from inside the first callback only.
  static void OnFirstCallback(std::function<void(int)> call) {
    duringCallback = [call](int clientId) {
      duringCallback = nullptr;
      call(clientId);
    };
  }

  std::string interfaces_;
};

TEST_F(Callbacks, CloseAndDropFromInsideAFailingConnectAreRefused) {
  const int id = NewClient("ZARNEX_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE);
  ASSERT_EQ(id, 1);
  int closed = -1;
  int dropped = -1;
  int connected = -1;
  OnFirstCallback([&](int clientId) {
    closed = vkl_close(clientId, nullptr);
    dropped = vkl_connect_drop(clientId);
    connected = vkl_connect_ex(clientId);
  });
  EXPECT_EQ(vkl_connect_ex(id), 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(connected, 1);
  ASSERT_EQ(told.size(), 5u);
  EXPECT_EQ(told[0].code, 2812);
  EXPECT_EQ(told[1], (Told{id, 30, 3, 3, 2, "Invalid API Function Invocation Sequence.", 4}));
  EXPECT_EQ(told[2], (Told{id, 30, 3, 3, 2, "Invalid API Function Invocation Sequence.", 7}));
  EXPECT_EQ(told[3], (Told{id, 30, 3, 3, 2, "Invalid API Function Invocation Sequence.", 8}));
  EXPECT_EQ(told[4], (Told{id, 5, 3, 3, 2, "Unable to connect to Zarnex Server.", 110}));
  // The connect went on to its end; the client is still there.
  EXPECT_EQ(ServerLog("ZARNEX_SIM"),
            (Log{Login("monitor"), Unknown("vkr_status server"), Closed()}));
  EXPECT_EQ(vkl_connect_drop(id), 0);
}

TEST_F(Callbacks, ARefusedTraceFlagKeepsTheConnectionOfAStepwiseClient) {
  const int id = NewClient("VELKOR_NOTRACE", "monitor", "monitor", VKL_SERVER_MODE_LIVE,
                           interfaces_);
  ASSERT_EQ(id, 1);
  int closed = -1;
  OnFirstCallback([&](int clientId) { closed = vkl_close(clientId, nullptr); });
  EXPECT_EQ(vkl_connect_ex(id), 1);
  EXPECT_EQ(closed, 1);
  Told refused = kRefused;
  refused.clientId = id;
  EXPECT_EQ(told, (std::vector<Told>{
                      refused, {id, 30, 3, 3, 2, "Invalid API Function Invocation Sequence.", 4}}));
  Forget();

  // Still connected: the application closes it.
  EXPECT_EQ(vkl_connect_ex(id), 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].code, 3);
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
  EXPECT_EQ(ServerLog("VELKOR_NOTRACE"),
            Then({{Login("monitor"), Command("vkr_status server")}, CounterLocation(), {Closed()}}));
  EXPECT_EQ(ServerLog("ZARNEX_NOTRACE"),
            Then({{Login("monitor"), Command("select show_role()")}, CatalogFirstLoad(),
                  {Command("dbcc traceon(1202) "), Closed()}}));
}

TEST_F(Callbacks, ARefusedTraceFlagReachesTheOlderCallbackAndEndsTheClient) {
  int id = -1;
  int disconnected = -1;
  OnFirstCallback([&](int clientId) { disconnected = vkl_disconnect(clientId); });
  EXPECT_EQ(vkl_connect(VKL_SERVER_MODE_LIVE, "VELKOR_NOTRACE", "monitor", "monitor",
                        interfaces_.c_str(), PreCallback, 0, 0, &id),
            1);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(disconnected, 1);
  // The client was registered (id 1) when the trace flag was refused.
  Told refused = kRefused;
  refused.clientId = 1;
  EXPECT_EQ(told, (std::vector<Told>{
                      refused, {1, 30, 3, 3, 2, "Invalid API Function Invocation Sequence.", 18}}));
  EXPECT_EQ(ServerLog("ZARNEX_NOTRACE"),
            Then({{Login("monitor"), Command("select show_role()")}, CatalogFirstLoad(),
                  {Command("dbcc traceon(1202) "), Closed()}}));
  // The connect removed it on the way out.
  EXPECT_EQ(vkl_disconnect(1), 10);
}

}  // namespace
