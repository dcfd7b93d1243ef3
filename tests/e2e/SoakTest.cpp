// Load: many threads making, connecting, refreshing views, closing and
// dropping their own clients against the simulated servers while another thread drops client
// ids at random; and one thread running thousands of connect/close cycles,
// after which the process holds no more descriptors and hardly more memory
// than after the first few.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "tests/e2e/E2eSupport.h"

using namespace e2e;

namespace {

std::atomic<int> g_reports{0};

int CountingCallback(int, int, void*) {
  g_reports.fetch_add(1, std::memory_order_relaxed);
  return 0;
}
int CountingPreCallback(int, int, int, int, int, const char*, int) {
  g_reports.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

// An 11.1 client of the shipped servers as monitor, unconnected; its id or 0.
int MakeClient(int mode) {
  int id = 0;
  if (vkl_connect_alloc(CountingCallback, &id) != 0) return 0;
  const std::string ifile = ShippedInterfaces();
  const char* text = mode == VKL_SERVER_MODE_LIVE ? "VELKOR_SIM" : "CORVATH_SIM";
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr);
  text = "monitor";
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &text, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &text, -1, nullptr);
  text = ifile.c_str();
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
  return id;
}

// A call on a client another thread may drop at any moment: it succeeds,
// finds the id gone (10), or is refused while the other call runs (1).
bool Acceptable(int rc) { return rc == 0 || rc == 1 || rc == VKL_ERR_INVALID_CLIENTID; }

TEST(ConnectSoakThread, SixteenThreadsConnectAndEndWhileIdsAreDroppedAtRandom) {
  setenv(GALD_KEY_ENV, kProbeKey, 1);
  constexpr int kThreads = 16;
  constexpr int kCycles = 12;
  std::atomic<bool> done{false};
  std::atomic<int> connected{0};
  std::atomic<int> refreshed{0};
  std::mutex mu;
  std::vector<std::string> unexpected;
  auto note = [&](const char* call, int id, int rc) {
    std::lock_guard<std::mutex> lock(mu);
    unexpected.push_back(std::string(call) + " of client " + std::to_string(id) + ": " + std::to_string(rc));
  };
  std::atomic<int> highestId{1};

  std::thread dropper([&] {
    std::mt19937 rng(7);
    while (!done.load()) {
      const int id = 1 + static_cast<int>(rng() % static_cast<unsigned>(highestId.load() + 4));
      const int rc = vkl_connect_drop(id);
      // Refused (1) for a client still connected or in a call, or none (10).
      if (rc != 0 && rc != 1 && rc != VKL_ERR_INVALID_CLIENTID)
        note("random drop", id, rc);
      std::this_thread::yield();
    }
  });

  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int c = 0; c < kCycles; ++c) {
        const int mode = (t + c) % 2 == 0 ? VKL_SERVER_MODE_LIVE : VKL_SERVER_MODE_HISTORICAL;
        if (c % 4 == 3) {
          // The one-call flavour: its id is the caller's once it returns.
          int id = 0;
          const std::string ifile = ShippedInterfaces();
          const int rc = vkl_connect(mode, mode == VKL_SERVER_MODE_LIVE ? "VELKOR_SIM" : "CORVATH_SIM",
                                     "monitor", "monitor", ifile.c_str(), CountingPreCallback, 0, 0, &id);
          if (rc != 0) {
            note("vkl_connect", id, rc);
            continue;
          }
          connected.fetch_add(1);
          // Refused while the other thread's drop runs: tried again.
          int ended = vkl_disconnect(id);
          for (int tries = 0; ended == 1 && tries < 1000; ++tries) {
            std::this_thread::yield();
            ended = vkl_disconnect(id);
          }
          if (ended != 0 && ended != VKL_ERR_INVALID_CLIENTID) note("vkl_disconnect", id, ended);
          continue;
        }
        const int id = MakeClient(mode);
        if (id == 0) {
          note("vkl_connect_alloc", 0, 1);
          continue;
        }
        int seen = highestId.load();
        while (id > seen && !highestId.compare_exchange_weak(seen, id)) {
        }
        const int rc = vkl_connect_ex(id);
        if (rc == 0) connected.fetch_add(1);
        if (!Acceptable(rc)) note("vkl_connect_ex", id, rc);
        if (rc == 0 && mode == VKL_SERVER_MODE_LIVE) {
          // A server-level and a process view, refreshed twice and read.
          const VKL_DATAITEM server[] = {{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE}};
          const VKL_DATAITEM process[] = {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE},
                                          {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE}};
          int serverView = 0;
          int processView = 0;
          int made = vkl_create_view(id, server, 1, nullptr, &serverView);
          if (!Acceptable(made)) note("vkl_create_view", id, made);
          if (made == 0) made = vkl_create_view(id, process, 2, nullptr, &processView);
          if (!Acceptable(made)) note("vkl_create_view", id, made);
          for (int n = 0; made == 0 && n < 2; ++n) {
            const int rc2 = vkl_refresh_ex(id, 0);
            if (!Acceptable(rc2)) note("vkl_refresh_ex", id, rc2);
            if (rc2 != 0) break;
            refreshed.fetch_add(1);
            int rows = -1;
            const int counted = vkl_get_row_count(id, serverView, &rows);
            if (!Acceptable(counted) || (counted == 0 && rows != 1)) note("vkl_get_row_count", id, rows);
          }
          if (processView != 0) {
            const int gone = vkl_drop_view(id, processView);
            if (!Acceptable(gone)) note("vkl_drop_view", id, gone);
          }
        }
        const int closed = vkl_close(id, nullptr);
        if (!Acceptable(closed)) note("vkl_close", id, closed);
        // Dropped here unless the other thread got there first. A close or
        // drop refused while the other thread's drop runs is tried again.
        int dropped = vkl_connect_drop(id);
        for (int tries = 0; dropped == 1 && tries < 1000; ++tries) {
          std::this_thread::yield();
          vkl_close(id, nullptr);
          dropped = vkl_connect_drop(id);
        }
        if (dropped != 0 && dropped != VKL_ERR_INVALID_CLIENTID) note("vkl_connect_drop", id, dropped);
      }
    });
  }
  for (std::thread& w : workers) w.join();
  done = true;
  dropper.join();

  EXPECT_EQ(unexpected, std::vector<std::string>{});
  // Ids dropped before their connect cost a few connects, never most.
  EXPECT_GT(connected.load(), kThreads * kCycles / 2);
  // Every client has ended.
  for (int id = 1; id <= highestId.load() + 4; ++id) {
    int mode = 0;
    EXPECT_EQ(vkl_connect_props(id, VKL_ACTION_GET, VKL_PROP_SERVERMODE, &mode, 0, nullptr),
              VKL_ERR_INVALID_CLIENTID)
        << id;
  }
  RecordProperty("threads", kThreads + 1);
  RecordProperty("cycles", kThreads * kCycles);
  RecordProperty("connected", connected.load());
  RecordProperty("refreshes", refreshed.load());
}

int OpenDescriptors() {
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  int n = 0;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n - 3;  // ".", ".." and the listing's own
}

TEST(ConnectSoak, TwoThousandConnectCloseCyclesKeepMemoryAndDescriptorsFlat) {
  constexpr int kCycles = 2000;
  constexpr int kWarmUp = 100;
  g_reports = 0;
  auto cycle = [](int i) {
    const int mode = i % 2 == 0 ? VKL_SERVER_MODE_LIVE : VKL_SERVER_MODE_HISTORICAL;
    const int id = MakeClient(mode);
    ASSERT_NE(id, 0);
    ASSERT_EQ(vkl_connect_ex(id), 0) << i;
    ASSERT_EQ(vkl_close(id, nullptr), 0) << i;
    ASSERT_EQ(vkl_connect_drop(id), 0) << i;
    // What the servers received is the test's record, not the library's.
    sim::defaultWorld().clearLogs();
  };
  for (int i = 0; i < kWarmUp; ++i) {
    cycle(i);
    if (HasFatalFailure()) return;
  }
  const long rssStart = ResidentKb();
  const int fdStart = OpenDescriptors();
  for (int i = kWarmUp; i < kCycles; ++i) {
    cycle(i);
    if (HasFatalFailure()) return;
  }
  const long rssEnd = ResidentKb();
  const int fdEnd = OpenDescriptors();
  std::printf("after %d cycles: resident %ld kB -> %ld kB, descriptors %d -> %d\n", kCycles, rssStart,
              rssEnd, fdStart, fdEnd);
  RecordProperty("rss_start_kb", std::to_string(rssStart));
  RecordProperty("rss_end_kb", std::to_string(rssEnd));
  RecordProperty("fd_start", fdStart);
  RecordProperty("fd_end", fdEnd);
  EXPECT_EQ(g_reports.load(), 0);
  EXPECT_EQ(fdEnd, fdStart);
  // The sanitizers hold freed memory back on purpose; only a plain build's
  // resident size says anything about leaks.
  if (!kSanitized) {
    EXPECT_LT(rssEnd - rssStart, 2048) << "resident memory grew by " << (rssEnd - rssStart) << " kB";
  }
}

}  // namespace
