// A live client has its counter set once connected, for every server
// version code: located on the simulated Velkor Server, sized by the
// catalog, enabled and sampled as views will use it, and gone after close.
// A Velkor Server that lacks a counter group fails the connect with a
// report, and the client then has no counter set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "src/collect/Counters.h"
#include "src/core/Catalog.h"
#include "src/view/DataItem.h"
#include "tests/e2e/E2eSupport.h"
#include "tests/support/CounterDriving.h"

using namespace e2e;

namespace {

struct Version {
  const char* text;
  int32_t code;
};

// The values a counter data item holds after a fill, as text.
std::vector<std::string> Filled(Counters& counters, int32_t name, int32_t level) {
  DataItem item(name, VKL_STAT_VALUE_SAMPLE, 2, level, nullptr);
  EXPECT_EQ(counters.FillDataItemWithValues(&item), 0) << name;
  std::vector<std::string> values;
  for (uint32_t k = 0; item.GetPtrCurrentList() != nullptr && k < item.GetPtrCurrentList()->GetCount(); ++k) {
    const OVItem* v = item.GetPtrCurrentList()->At(k);
    values.push_back(v->GetItemTypeVal() == OV_ITEM_DOUBLE ? std::to_string(v->GetOVDoubleItem())
                                                           : std::to_string(v->GetOVLongItem()));
  }
  return values;
}

class LiveCounters : public ::testing::TestWithParam<Version> {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    Forget();
    interfaces_ = WriteInterfaces(
        "VELKOR_SIM velkor-sim zarnex=ZARNEX_SIM logins=monitor:monitor\n"
        "ZARNEX_SIM zarnex-sim version=" + std::string(GetParam().text) +
        " seed=1 logins=monitor:monitor:sa_role+mon_role\n");
  }
  std::string interfaces_;
};

TEST_P(LiveCounters, AreMadeAtConnectAndEndWithClose) {
  const int32_t code = GetParam().code;
  const int id = NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces_);
  ASSERT_NE(id, 0);
  ASSERT_EQ(vkl_connect_ex(id), 0);
  EXPECT_TRUE(told.empty()) << told[0];
  Log velkor = {Login("monitor"), Command("vkr_status server")};
  for (const sim::LogEntry& e : CounterLocation()) velkor.push_back(e);
  EXPECT_EQ(ServerLog("VELKOR_SIM"), velkor);
  {
    ClientRef client;
    ASSERT_EQ(ValidateDataCenter(id, client), 0);
    Counters* counters = client->GetPtrCounter();
    ASSERT_NE(counters, nullptr);
    EXPECT_EQ(counters->GetVersionCode(), code);
    ServerControl* control = client->GetPtrServerControl();
    // One view per family: a single counter, engines, devices, data caches.
    std::vector<int32_t> names = {VKL_NAME_XACT, VKL_NAME_CPU_BUSY_PCT, VKL_NAME_DEV_IO};
    if (code >= 6) names.push_back(VKL_NAME_DATA_CACHE_HIT_PCT);
    for (int32_t name : names) vkltest::EnableAsAView(control, *counters, name);
    VKLTable* first = vkltest::CounterSample(control);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(counters->UpdateNewFromResult(first), 0);
    VKLTable* second = vkltest::CounterSample(control);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(counters->UpdateFromResult(second), 0);
    ASSERT_EQ(counters->CalculateTables(), 0);
    // The catalog's two engines, devices and caches size the tables.
    EXPECT_EQ(Filled(*counters, VKL_NAME_XACT, LEVEL_SERVER), (std::vector<std::string>{"100"}));
    EXPECT_EQ(Filled(*counters, VKL_NAME_CPU_BUSY_PCT, LEVEL_ENG),
              (std::vector<std::string>{std::to_string(75.0), std::to_string(50.0)}));
    EXPECT_EQ(Filled(*counters, VKL_NAME_DEV_IO, LEVEL_DEV), (std::vector<std::string>{"10", "12"}));
    if (code >= 6) {
      EXPECT_EQ(Filled(*counters, VKL_NAME_DATA_CACHE_HIT_PCT, LEVEL_CACHE),
                (std::vector<std::string>{std::to_string(90.0), std::to_string(80.0)}));
    }
  }
  EXPECT_TRUE(told.empty()) << told[0];
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  {
    ClientRef client;
    ASSERT_EQ(ValidateDataCenter(id, client), 0);
    EXPECT_EQ(client->GetPtrCounter(), nullptr);
  }
  EXPECT_EQ(vkl_connect_drop(id), 0);
  EXPECT_TRUE(told.empty()) << told[0];
}

INSTANTIATE_TEST_SUITE_P(Sim, LiveCounters,
                         ::testing::Values(Version{"4.9.2", 2}, Version{"10.0.1", 4}, Version{"11.0.3", 6},
                                           Version{"11.5.1", 8}, Version{"12.0.0", 10}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

TEST(LiveCountersFail, WhenTheVelkorServerLacksAGroupTheConnectSaysSo) {
  setenv(GALD_KEY_ENV, kProbeKey, 1);
  Forget();
  auto velkor = Script("VELKOR_NOACCESS");
  velkor->on("vkr_status server", {TextRow("server_name", "ZARNEX_SIM")});
  velkor->on("vkr_show counter", {nr::Step::rowResult({nr::column("group_name", NR_TYPE_CHAR, 255),
                                                       nr::column("group_id", NR_TYPE_INT)},
                                                      {{nr::cellText("lock"), nr::cellInt(6)}})});
  velkor->on("vkr_show counter,lock", {nr::Step::rowResult({nr::column("counter_name", NR_TYPE_CHAR, 255),
                                                            nr::column("counter_id", NR_TYPE_INT)},
                                                           {{nr::cellText("deadlocks"), nr::cellInt(1)}})});
  const int id = NewClient("VELKOR_NOACCESS", "monitor", "monitor", VKL_SERVER_MODE_LIVE);
  ASSERT_NE(id, 0);
  EXPECT_EQ(vkl_connect_ex(id), 1);
  // The first group the server does not list ("network"), then the
  // connect's own report.
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], (Told{id, 37, 3, 3, 2, "Internal error.", 0}));
  EXPECT_EQ(told[1], (Told{id, 37, 3, 3, 2, "Internal error.", 8}));
  {
    ClientRef client;
    ASSERT_EQ(ValidateDataCenter(id, client), 0);
    EXPECT_EQ(client->GetPtrCounter(), nullptr);
    EXPECT_TRUE(client->IsConnected());
  }
  // The connection stays until the application closes it; the trace flag
  // was never asked for.
  EXPECT_EQ(ServerLog("VELKOR_NOACCESS"),
            (Log{Login("monitor"), Command("vkr_status server"), Command("vkr_show counter"),
                 Command("vkr_show counter,lock")}));
  Forget();
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
  EXPECT_TRUE(told.empty()) << told[0];
}

}  // namespace
