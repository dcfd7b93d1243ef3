// Clients on different threads, each with its own hub, context and
// connection, share only the library's registries, the default severity
// classifier and the process-wide hub pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/access/AccessSupport.h"

namespace {

TEST(AccessThreadTest, ClientsOnSeveralThreads) {
  nr::useVirtualTime(true);
  auto srv = std::make_shared<nr::ScriptedEndpoint>();
  srv->on("go", {nr::Step::serverMsg(208, 16, "warn"), nrtest::IntRows("n", {1, 2, 3})});
  nr::registerServer("THREADSRV", srv);
  std::atomic<int> completed{0};
  auto client = [&] {
    for (int round = 0; round < 20; ++round) {
      ErrorHub hub;
      OVContext ctx(&hub);
      std::string text;
      ASSERT_EQ(ctx.init(nullptr, text), 0);
      accesstest::RecordingHandler h;
      auto *c = new AsyncConnection(&ctx, "u", "p", "THREADSRV", &h, nullptr, "app", false);
      c->sendCommand("go", &h);
      for (int i = 0; i < 1000 && h.sequences.empty(); ++i) ctx.poll();
      ASSERT_EQ(h.sequences.size(), 1u);
      EXPECT_EQ(h.sequences[0]->table(0)->rowCount(), 3);
      ASSERT_EQ(h.bundles.size(), 1u);
      c->connectionFailed();
      for (int i = 0; i < 1000 && !h.saw("dropped"); ++i) ctx.poll();
      EXPECT_TRUE(h.saw("dropped"));
      ErrorHub::raise(HUB_POLL_FAILED);  // whichever hub is process-wide
      ++completed;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(client);
  for (auto &t : threads) t.join();
  EXPECT_EQ(completed, 80);
  nr::clearServers();
}

}  // namespace
