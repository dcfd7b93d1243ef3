// The counter set against the simulated Velkor Server, for each server
// version code: located, mapped, enabled as views of every counter family
// would enable it, sampled twice, and read back against the counters' known
// steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gald/gald.h"
#include "platform/nr/endpoint.h"
#include "sim/SimServers.h"
#include "sim/VelkorCounters.h"
#include "sim/World.h"
#include "src/access/Live.h"
#include "src/collect/Counters.h"
#include "src/core/Catalog.h"
#include "tests/collect/CounterSupport.h"
#include "tests/support/CounterDriving.h"
#include "vkl.h"

using namespace countertest;

namespace {

// Runs one counter set end to end on simulated servers, once for each pair of version text and
// version code. The fixture registers both servers and connects a client; the test then
// initializes the counters, enables them by name, feeds in two samples and calculates the tables,
// in that order. The first sample is the baseline and the second gives the increases, which are
// read back as text through new data items. The code decides which names are enabled and which
// results are checked, and an error report left by the end fails the run.
struct Version {
  const char* text;
  int32_t code;
};

class CounterSim : public ::testing::TestWithParam<Version> {
 protected:
  // Both servers have to be registered before the client connects by name. ZARNEX_SIM gets two
  // engines, devices and caches, which the {0, 1} instance lists in the test must match.
  void SetUp() override {
    world_.setRecording(true);
    nr::registerServer("VELKOR_SIM",
                       sim::velkorFactory(world_, {{"zarnex", "ZARNEX_SIM"}, {"logins", "monitor:monitor"}}));
    nr::registerServer("ZARNEX_SIM", sim::zarnexFactory(world_, {{"logins", "monitor:monitor:sa_role"},
                                                                 {"version", GetParam().text},
                                                                 {"engines", "2"},
                                                                 {"devices", "2"},
                                                                 {"caches", "2"}}));
    live_ = std::make_unique<Live>(VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "monitor", "monitor", "CounterSim", "",
                                   reporter_.error(), 0, 0, "");
    ASSERT_TRUE(live_->IsConnected());
    // Drops what connecting recorded, so the command list compared later starts with the counter
    // set's own commands.
    world_.clearLogs();
  }
  void TearDown() override {
    // The client goes first, while the servers it is connected to are still registered.
    live_.reset();
    nr::clearServers();
  }

  // Each call fills a new item, so nothing carries over from one check to the next. The checks are
  // EXPECTs because gtest's ASSERT macros need a function that returns void.
  std::vector<std::string> Values(Counters& counters, int32_t name, int32_t stat, int32_t level) {
    auto item = Item(name, stat, level, reporter_.error());
    EXPECT_EQ(item->IsValid(), 1) << name;
    EXPECT_EQ(counters.FillDataItemWithValues(item.get()), 0) << name << " at " << level;
    std::vector<std::string> values;
    for (uint32_t k = 0; k < ValueCount(*item); ++k) {
      const OVItem* v = Value(*item, k);
      // The item type shapes the text: a long 100 gives "100" and a double 100 gives "100.000000",
      // so a value of the wrong type fails the comparison too.
      values.push_back(v->GetItemTypeVal() == OV_ITEM_DOUBLE ? std::to_string(v->GetOVDoubleItem())
                                                             : std::to_string(v->GetOVLongItem()));
    }
    return values;
  }

  // Declared ahead of live_, which is handed its error object, so that it is destroyed after the
  // client.
  Reporter reporter_;
  sim::World world_;
  std::unique_ptr<Live> live_;
};

// Formats with six decimals just as Values does for doubles, so 62.5 is compared as "62.500000".
std::vector<std::string> Texts(std::initializer_list<double> values) {
  std::vector<std::string> t;
  for (double v : values) t.push_back(std::to_string(v));
  return t;
}

TEST_P(CounterSim, LocatesEnablesAndSamplesEveryCounterFamily) {
  const int32_t code = GetParam().code;
  auto counters = Counters::Make(CounterInstances{code, {0, 1}, {0, 1}, {0, 1}}, reporter_.error());
  ASSERT_NE(counters, nullptr);
  ASSERT_EQ(counters->Initialize(live_.get()), 0);

  // The groups are read once each, by the names the server listed, trimmed;
  // a name that is no identifier is never sent back.
  std::vector<std::string> expected = {"vkr_show counter"};
  for (const sim::SimCounterGroup& g : sim::counterInventory(world_.model("ZARNEX_SIM", {}, false)->settings()))
    if (g.name != "Page I/Os") expected.push_back("vkr_show counter," + g.name);
  EXPECT_EQ(world_.commands("VELKOR_SIM"), expected);
  EXPECT_TRUE(world_.unknown("VELKOR_SIM").empty());

  // One view per family: single counters, engines, devices, data caches,
  // locks; the thread and packet statistics where the version has them.
  std::vector<int32_t> names = {VKL_NAME_XACT, VKL_NAME_DEADLOCK_CNT, VKL_NAME_NET_BYTES_SENT,
                                VKL_NAME_CPU_BUSY_PCT, VKL_NAME_DEV_IO, VKL_NAME_LOCK_CNT};
  if (code == 4) names.push_back(VKL_NAME_NET_MAX_PKT_SIZE);
  if (code >= 4) names.push_back(VKL_NAME_NET_PKT_SIZE_SENT);
  if (code >= 6) names.push_back(VKL_NAME_DATA_CACHE_HIT_PCT);
  if (code >= 8) names.push_back(VKL_NAME_THREAD_EXCEEDED_MAX_PCT);
  for (int32_t name : names) vkltest::EnableAsAView(live_.get(), *counters, name);

  // The sample taken as the views are made, then one refresh.
  VKLTable* first = vkltest::CounterSample(live_.get());
  ASSERT_NE(first, nullptr);
  // The starting values come from this sample. Increases exist once the second one is in, and the
  // derived statistics once CalculateTables has run.
  ASSERT_EQ(counters->UpdateNewFromResult(first), 0);
  VKLTable* second = vkltest::CounterSample(live_.get());
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(counters->UpdateFromResult(second), 0);
  ASSERT_EQ(counters->CalculateTables(), 0);
  EXPECT_TRUE(world_.unknown("VELKOR_SIM").empty());

  // "xacts" passes 2^31 between the samples; "deadlocks" starts at 0.
  EXPECT_EQ(Values(*counters, VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER), (std::vector<std::string>{"100"}));
  EXPECT_EQ(Values(*counters, VKL_NAME_DEADLOCK_CNT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER),
            (std::vector<std::string>{"5"}));
  EXPECT_EQ(Values(*counters, VKL_NAME_NET_BYTES_SENT, VKL_STAT_RATE_SAMPLE, LEVEL_SERVER), Texts({51200}));
  // Clock ticks 100 per engine, idle 25 and 50.
  EXPECT_EQ(Values(*counters, VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER), Texts({62.5}));
  EXPECT_EQ(Values(*counters, VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE, LEVEL_ENG), Texts({75, 50}));
  // Only one interval has passed, so the session figure equals the sample's.
  EXPECT_EQ(Values(*counters, VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SESSION, LEVEL_SERVER), Texts({62.5}));
  // Reads 7 and 9, writes 3.
  EXPECT_EQ(Values(*counters, VKL_NAME_DEV_IO, VKL_STAT_VALUE_SAMPLE, LEVEL_DEV),
            (std::vector<std::string>{"10", "12"}));
  EXPECT_EQ(Values(*counters, VKL_NAME_DEV_IO, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER),
            (std::vector<std::string>{"22"}));
  // Every lock counter the version has moves by its step.
  const auto inventory = sim::counterInventory(world_.model("ZARNEX_SIM", {}, false)->settings());
  const CounterTable& lock = *counters->GetPools()[0]->GetTable(16);
  int32_t total = 0;
  // Below code 10 just the first 42 lock columns count; reading further would add steps that the
  // table's total leaves out.
  for (int32_t c = 0; c < (code >= 10 ? 99 : 42); ++c) {
    std::string counter;
    lock.GetIdName(c, &counter);
    const sim::SimCounter* simCounter = sim::findCounter(inventory, "lock", counter);
    ASSERT_NE(simCounter, nullptr) << counter;
    total += static_cast<int32_t>(simCounter->step);
  }
  EXPECT_EQ(Values(*counters, VKL_NAME_LOCK_CNT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER),
            (std::vector<std::string>{std::to_string(total)}));
  // The seventh result, "timedout", is part of the breakdown from code 10 on.
  EXPECT_EQ(Values(*counters, VKL_NAME_LOCK_CNT, VKL_STAT_VALUE_SAMPLE, LEVEL_LOCK_RES).size(),
            code >= 10 ? 7u : 6u);
  if (code == 4) {
    // This is the setting's current level, not its change between the samples.
    EXPECT_EQ(Values(*counters, VKL_NAME_NET_MAX_PKT_SIZE, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER),
              (std::vector<std::string>{"16384"}));
  }
  if (code >= 4) {
    // Bytes sent divided by packets sent: 51200 bytes at 512 each means 100 packets.
    EXPECT_EQ(Values(*counters, VKL_NAME_NET_PKT_SIZE_SENT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER), Texts({512}));
  }
  if (code >= 6) {  // finds 90 and 80 of 100 calls
    EXPECT_EQ(Values(*counters, VKL_NAME_DATA_CACHE_HIT_PCT, VKL_STAT_VALUE_SAMPLE, LEVEL_CACHE), Texts({90, 80}));
  }
  if (code >= 8) {  // 5 of 200 thread requests denied
    EXPECT_EQ(Values(*counters, VKL_NAME_THREAD_EXCEEDED_MAX_PCT, VKL_STAT_VALUE_SAMPLE, LEVEL_SERVER),
              Texts({2.5}));
  }
  EXPECT_TRUE(Reports().empty());
}

// Cases are named by code, since gtest does not accept the dots of a version text in a test name.
INSTANTIATE_TEST_SUITE_P(Counters, CounterSim,
                         ::testing::Values(Version{"4.9.2", 2}, Version{"10.0.1", 4}, Version{"11.0.3", 6},
                                           Version{"11.5.1", 8}, Version{"12.0.0", 10}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

}  // namespace
