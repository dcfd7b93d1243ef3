// A client reaches the simulated servers through the public functions and
// ends again, in both API flavours; what each server received is checked
// entry by entry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

struct Success {
  const char* name;
  int mode;
  const char* server;
  const char* user;
  // What each server has received once the client has ended.
  Log velkor, zarnex, corvath;
};

const Success kSuccesses[] = {
    {"LiveAsMonitor", VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "monitor",
     Then({{Login("monitor"), Command("vkr_status server")}, CounterLocation(), {Closed()}}),
     Then({{Login("monitor"), Command("select show_role()")}, CatalogFirstLoad(),
           {Command("dbcc traceon(1202) "), Closed()}}),
     {}},
    // viewer lacks sa_role, so the Zarnex Server sees the probe account next.
    {"LiveAsViewerThroughTheProbe", VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "viewer",
     Then({{Login("viewer"), Command("vkr_status server")}, CounterLocation(), {Closed()}}),
     Then({{Login("viewer"), Command("select show_role()"), Closed(), Login("probe"),
            Command("select show_role()")},
           CatalogFirstLoad(),
           {Command("dbcc traceon(1202) "), Closed()}}),
     {}},
    {"Historical", VKL_SERVER_MODE_HISTORICAL, "CORVATH_SIM", "monitor",
     {},
     {},
     {Login("monitor"), Command("cv_status version"), Closed()}},
};

void PrintTo(const Success& s, std::ostream* out) { *out << s.name; }

class Connects : public ::testing::TestWithParam<Success> {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    Forget();
  }
  void TearDown() override { duringCallback = nullptr; }

  void ExpectLogs(const Success& s) {
    EXPECT_EQ(ServerLog("VELKOR_SIM"), s.velkor);
    EXPECT_EQ(ServerLog("ZARNEX_SIM"), s.zarnex);
    EXPECT_EQ(ServerLog("CORVATH_SIM"), s.corvath);
  }
};

TEST_P(Connects, InStepsThenClosesAndDrops) {
  const Success& s = GetParam();
  const int id = NewClient(s.server, s.user, s.user, s.mode);
  ASSERT_EQ(id, 1);
  ASSERT_EQ(vkl_connect_ex(id), 0);
  // Connected: it cannot be dropped before it is closed.
  EXPECT_EQ(vkl_connect_drop(id), 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (Told{id, 34, 2, 2, 2, "Connection has not been closed.", 7}));
  Forget();

  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
  EXPECT_TRUE(told.empty()) << told[0];
  ExpectLogs(s);
  EXPECT_EQ(vkl_close(id, nullptr), 10);
}

TEST_P(Connects, InOneCallBeforeTheStepsExisted) {
  const Success& s = GetParam();
  int id = -1;
  ASSERT_EQ(vkl_connect(s.mode, s.server, s.user, s.user, ShippedInterfaces().c_str(),
                        PreCallback, 0, 0, &id),
            0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(vkl_disconnect(id), 0);
  EXPECT_TRUE(told.empty()) << told[0];
  ExpectLogs(s);
  EXPECT_EQ(vkl_disconnect(id), 10);
}

INSTANTIATE_TEST_SUITE_P(Sim, Connects, ::testing::ValuesIn(kSuccesses),
                         [](const auto& info) { return std::string(info.param.name); });

// With ORVANE naming the folder and no interfaces file of its own, the
// client finds the shipped servers.
TEST(ConnectsThroughOrvane, LiveAndHistorical) {
  setenv("ORVANE", ShippedFolder().c_str(), 1);
  for (int mode : {VKL_SERVER_MODE_LIVE, VKL_SERVER_MODE_HISTORICAL}) {
    SCOPED_TRACE(mode);
    const int id = NewClient(mode == VKL_SERVER_MODE_LIVE ? "VELKOR_SIM" : "CORVATH_SIM",
                             "monitor", "monitor", mode, "");
    ASSERT_NE(id, 0);
    EXPECT_EQ(vkl_connect_ex(id), 0);
    EXPECT_EQ(vkl_close(id, nullptr), 0);
    EXPECT_EQ(vkl_connect_drop(id), 0);
  }
  EXPECT_TRUE(told.empty());
}

// A closed client keeps its properties and connects again; a second client
// beside it has connections of its own.
TEST(ConnectsAgain, AfterCloseAndBesideAnotherClient) {
  const int first = NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE);
  const int second = NewClient("CORVATH_SIM", "monitor", "monitor", VKL_SERVER_MODE_HISTORICAL);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  ASSERT_EQ(vkl_connect_ex(first), 0);
  ASSERT_EQ(vkl_connect_ex(second), 0);
  // Already connected.
  EXPECT_EQ(vkl_connect_ex(first), 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (Told{first, 3, 3, 3, 2, "Connection error.", 8}));
  Forget();

  EXPECT_EQ(vkl_close(first, nullptr), 0);
  // Closing twice: there is nothing to close.
  EXPECT_EQ(vkl_close(first, nullptr), 1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (Told{first, 3, 3, 3, 2, "Connection error.", 4}));
  Forget();

  ASSERT_EQ(vkl_connect_ex(first), 0);
  const Log once = Then({{Login("monitor"), Command("vkr_status server")}, CounterLocation(), {Closed()}});
  const Log twice = Then({once, {Login("monitor"), Command("vkr_status server")}, CounterLocation()});
  EXPECT_EQ(ServerLog("VELKOR_SIM"), twice);
  EXPECT_EQ(ServerLog("CORVATH_SIM"), (Log{Login("monitor"), Command("cv_status version")}));
  EXPECT_EQ(vkl_close(first, nullptr), 0);
  EXPECT_EQ(vkl_close(second, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(first), 0);
  EXPECT_EQ(vkl_connect_drop(second), 0);
  EXPECT_TRUE(told.empty());
}

}  // namespace
