// A long-running application that connects and closes again and again, or
// makes and drops views on one connection, against the simulated servers
// stays flat in memory: nothing the library or the servers keep grows with
// the cycles, and a run that did not ask for the servers' record leaves
// none.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

// Cycles per kind: enough for a few bytes a cycle to show above the
// allocator's noise, fewer under a sanitizer, where only the record is
// checked. VKL_SIM_CYCLES sets another count (20 000 for the long run).
int Cycles() {
  const char* text = std::getenv("VKL_SIM_CYCLES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  if (n > 0) return n;
  return kSanitized ? 200 : 2000;
}

// Heap bytes in use, and the resident size in bytes.
size_t HeapInUse() { return mallinfo2().uordblks; }
size_t Resident() {
  const long kb = ResidentKb();
  return kb < 0 ? 0 : static_cast<size_t>(kb) * 1024;
}

struct Kind {
  const char* name;
  // One cycle; true when every call of it succeeded.
  bool (*cycle)(int client);
  int mode;  // of the 11.1 client the cycles reuse; -1 for none
  bool connected;  // the client is connected once, before the cycles
};

bool Stepwise(int client) {
  return vkl_connect_ex(client) == 0 && vkl_close(client, nullptr) == 0;
}

bool OneCall(int) {
  int id = 0;
  const std::string ifile = ShippedInterfaces();
  if (vkl_connect(VKL_SERVER_MODE_LIVE, "VELKOR_SIM", "monitor", "monitor", ifile.c_str(),
                  PreCallback, 0, 0, &id) != 0)
    return false;
  return vkl_disconnect(id) == 0;
}

// A process view with two summaries, made, refreshed once and dropped: a
// monitor whose user switches between views.
bool ViewMadeAndDropped(int client) {
  const VKL_DATAITEM items[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE},
                                {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE},
                                {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SESSION}};
  int view = 0;
  if (vkl_create_view(client, items, 3, nullptr, &view) != 0) return false;
  const bool refreshed = vkl_refresh_ex(client, 0) == 0;
  return vkl_drop_view(client, view) == 0 && refreshed;
}

const Kind kKinds[] = {
    {"Live", Stepwise, VKL_SERVER_MODE_LIVE, false},
    {"Historical", Stepwise, VKL_SERVER_MODE_HISTORICAL, false},
    {"OneCall", OneCall, -1, false},
    {"LiveViews", ViewMadeAndDropped, VKL_SERVER_MODE_LIVE, true},
};

void PrintTo(const Kind& k, std::ostream* out) { *out << k.name; }

class SimCycles : public ::testing::TestWithParam<Kind> {};

}  // namespace

TEST_P(SimCycles, StayFlatAndLeaveNoRecord) {
  const Kind& k = GetParam();
  // As an application runs: nobody asks the servers for their record.
  sim::defaultWorld().setRecording(false);
  int client = 0;
  if (k.mode >= 0) {
    client = NewClient(k.mode == VKL_SERVER_MODE_LIVE ? "VELKOR_SIM" : "CORVATH_SIM", "monitor",
                       "monitor", k.mode);
    ASSERT_NE(client, 0);
    if (k.connected) {
      ASSERT_EQ(vkl_connect_ex(client), 0) << Dump();
    }
  }
  // The first cycles settle what is made once (process set-up, the
  // servers' model, the allocator's pools).
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(k.cycle(client)) << i;
  malloc_trim(0);
  const size_t heapBefore = HeapInUse();
  const size_t residentBefore = Resident();
  const int n = Cycles();
  for (int i = 0; i < n; ++i) ASSERT_TRUE(k.cycle(client)) << i;
  malloc_trim(0);
  const long heapGrowth = static_cast<long>(HeapInUse()) - static_cast<long>(heapBefore);
  const long residentGrowth = static_cast<long>(Resident()) - static_cast<long>(residentBefore);
  RecordProperty("cycles", n);
  RecordProperty("heap_growth_bytes", std::to_string(heapGrowth));
  RecordProperty("resident_growth_bytes", std::to_string(residentGrowth));
  std::printf("%d cycles: heap %+ld B, resident %+ld B\n", n, heapGrowth, residentGrowth);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(sim::defaultWorld().recordedEntries(), 0u);
  if (client != 0) {
    if (k.connected) {
      EXPECT_EQ(vkl_close(client, nullptr), 0);
    }
    EXPECT_EQ(vkl_connect_drop(client), 0);
  }
  // Sanitizers keep freed memory aside for a while, so only a plain build
  // can tell a flat run from a growing one.
  if (!kSanitized) {
    EXPECT_LE(heapGrowth, 4L * n + 16 * 1024) << "bytes per cycle: " << heapGrowth / n;
    EXPECT_LE(residentGrowth, 16L * n + 256 * 1024) << "bytes per cycle: " << residentGrowth / n;
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, SimCycles, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });
