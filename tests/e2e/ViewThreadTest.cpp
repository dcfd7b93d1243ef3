// One client's view creation never holds up another client's calls: not
// while its server is slow to answer, nor while its error callback waits
// for the other thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "sim/Faults.h"
#include "tests/e2e/E2eSupport.h"

using namespace e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const VKL_DATAITEM kSpid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kCpu{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};

// The one latency bound these tests hold B's calls to: generous for a
// sanitized build, far below any stall or wait on the other client.
constexpr auto kQuick = 100ms;

// Reports reach these counters from either thread; the hook runs on the
// thread of the call that reported.
std::atomic<int> reports{0};
std::function<void(int clientId)> onReport;  // set before the threads start

int CountingCallback(int clientId, int, void*) {
  reports.fetch_add(1);
  if (onReport) onReport(clientId);
  return 0;
}

sim::Faults& Faults() { return sim::defaultWorld().faults(); }

// A connected live client with a process view refreshed once.
struct Client {
  int id = 0;
  int view = 0;
};

Client Connected(bool withView) {
  Client c;
  c.id = NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE, ShippedInterfaces(),
                   CountingCallback);
  EXPECT_NE(c.id, 0);
  EXPECT_EQ(vkl_connect_ex(c.id), 0);
  if (withView) {
    const VKL_DATAITEM items[] = {kSpid, kCpu};
    EXPECT_EQ(vkl_create_view(c.id, items, 2, nullptr, &c.view), 0);
    EXPECT_EQ(vkl_refresh_ex(c.id, 0), 0);
  }
  return c;
}

void End(const Client& c) {
  EXPECT_EQ(vkl_close(c.id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(c.id), 0);
}

// Calls on B's own client (a refresh, when asked, then a read of its view),
// the slowest call's time in *slowest; false when a call failed.
bool CallB(const Client& b, bool refresh, Clock::duration* slowest) {
  *slowest = {};
  auto timed = [slowest](auto call) {
    const auto start = Clock::now();
    const bool ok = call();
    *slowest = std::max(*slowest, Clock::now() - start);
    return ok;
  };
  bool ok = !refresh || timed([&] { return vkl_refresh_ex(b.id, 0) == 0; });
  int rows = -1;
  ok = ok && timed([&] { return vkl_get_row_count(b.id, b.view, &rows) == 0; }) && rows > 0;
  VKL_VALUE v{};
  VKL_DATAITEM item = kSpid;
  return ok && timed([&] { return vkl_get_dataitem_value(b.id, b.view, &item, 0, &v) == 0; });
}

class ViewCreationThread : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv(GALD_KEY_ENV, kProbeKey, 1);
    Faults().clear();
    reports = 0;
    onReport = nullptr;
  }
  void TearDown() override {
    onReport = nullptr;
    Faults().clear();
  }
};

}  // namespace

TEST_F(ViewCreationThread, AStalledServerAnswerToOneClientLeavesAnotherClientsCallsQuick) {
  const Client a = Connected(false);
  const Client b = Connected(true);
  ASSERT_FALSE(HasFailure());
  constexpr int64_t kStallMs = 1500;
  // A's view creation sends its first Velkor command after this.
  Faults().inject("VELKOR_SIM", sim::Fault{sim::Fault::Kind::Stall, 1, 0, kStallMs});

  std::atomic<bool> aDone{false};
  int aView = 0;
  Clock::duration aTook{};
  std::thread threadA([&] {
    const VKL_DATAITEM items[] = {kSpid, kCpu};
    const auto start = Clock::now();
    EXPECT_EQ(vkl_create_view(a.id, items, 2, nullptr, &aView), 0);
    aTook = Clock::now() - start;
    aDone = true;
  });
  // B calls on its own client from the moment A's command is stalled until
  // A's call returns.
  while (Faults().met("VELKOR_SIM").empty() && !aDone) std::this_thread::yield();
  int calls = 0;
  bool allOk = true;
  Clock::duration worst{};
  std::thread threadB([&] {
    while (!aDone) {
      Clock::duration took{};
      allOk = CallB(b, true, &took) && allOk;
      worst = std::max(worst, took);
      ++calls;
    }
  });
  threadA.join();
  threadB.join();

  const std::vector<sim::MetFault> met = Faults().met("VELKOR_SIM");
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0].request.rfind("vkr_enable summary", 0), 0u) << met[0].request;
  EXPECT_NE(aView, 0);
  // A waited the stall out (its clock counts whole milliseconds).
  EXPECT_GT(aTook, std::chrono::milliseconds(kStallMs - 2));
  EXPECT_TRUE(allOk);
  EXPECT_GT(calls, 0);
  EXPECT_LT(worst, kQuick);
  std::printf("B: %d rounds of calls during the stall, the slowest call %.3f ms\n", calls,
              std::chrono::duration<double, std::milli>(worst).count());
  EXPECT_EQ(reports.load(), 0);
  End(a);
  End(b);
}

TEST_F(ViewCreationThread, AFailedViewsErrorCallbackMayWaitForAnotherClientsCall) {
  const Client a = Connected(false);
  const Client b = Connected(true);
  ASSERT_FALSE(HasFailure());

  std::promise<void> go;
  std::promise<Clock::duration> bFinished;
  std::future<Clock::duration> bTook = bFinished.get_future();
  bool called = false;
  bool waited = false;
  onReport = [&](int clientId) {
    if (clientId != a.id || called) return;
    called = true;
    // A's callback, still inside vkl_create_view, waits for B (bounded, so
    // a fault shows as a failure instead of a hang).
    go.set_value();
    waited = bTook.wait_for(3s) == std::future_status::ready;
  };
  std::thread threadB([&] {
    go.get_future().wait();
    Clock::duration took{};
    EXPECT_TRUE(CallB(b, false, &took));
    bFinished.set_value(took);
  });
  const VKL_DATAITEM duplicates[] = {kSpid, kCpu, kCpu};
  int aView = -1;
  EXPECT_EQ(vkl_create_view(a.id, duplicates, 3, nullptr, &aView), 1);
  onReport = nullptr;
  if (!called) go.set_value();
  threadB.join();
  EXPECT_EQ(reports.load(), 1);
  ASSERT_TRUE(waited);
  EXPECT_LT(bTook.get(), kQuick);
  EXPECT_EQ(aView, 0);
  End(a);
  End(b);
}
