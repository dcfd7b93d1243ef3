#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "tests/client/ClientTestSupport.h"
#include "tests/client/FakeServerControl.h"

using namespace clienttest;
using namespace std::chrono_literals;

namespace {

// Runs fn on its own thread; a deadlock ends the test process instead of
// hanging it.
template <typename Fn>
void MustFinish(Fn fn) {
  auto done = std::async(std::launch::async, fn);
  if (done.wait_for(10s) != std::future_status::ready) {
    ADD_FAILURE() << "deadlock";
    std::_Exit(1);
  }
  done.get();
}

// Releases all waiting threads at once.
class StartLine {
 public:
  explicit StartLine(int n) : waiting_(n) {}
  void Arrive() {
    waiting_.fetch_sub(1);
    while (waiting_.load() > 0) std::this_thread::yield();
  }

 private:
  std::atomic<int> waiting_;
};

// Guards a callback hook against the reports its own calls make.
thread_local int hookDepth = 0;

}  // namespace

TEST(ClientRegistryThread, ConnectsOnManyThreadsGiveDistinctIds) {
  constexpr int kThreads = 8;
  constexpr int kEach = 20;
  StartLine start(kThreads);
  std::vector<std::vector<int>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.Arrive();
      for (int i = 0; i < kEach; ++i) {
        int id = 0;
        if (vkl_connect_alloc(ExCallback, &id) == 0) ids[t].push_back(id);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::set<int> all;
  for (const auto& v : ids) {
    EXPECT_EQ(v.size(), static_cast<size_t>(kEach));
    all.insert(v.begin(), v.end());
  }
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kThreads * kEach);
}

TEST(ClientRegistryThread, RegisteringWaitsForALookupInProgress) {
  int first = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &first), 0);
  BeginDataCenterListRead();
  std::atomic<int> second{0};
  std::thread connect([&] {
    int id = 0;
    if (vkl_connect_alloc(ExCallback, &id) == 0) second = id;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(second.load(), 0);
  EndDataCenterListRead();
  connect.join();
  EXPECT_EQ(second.load(), 2);
}

TEST(ClientRegistryThread, WriterThatReportsAnErrorDoesNotDeadlock) {
  const int id = MakeClient(Kind::Api11WithCallback);
  ASSERT_NE(id, 0);
  DataCenter* dc = Context(id);
  int nestedResult = -1;
  duringCallback = [&](int clientId) {
    // The application calls back into the library during the report.
    int mode = 0;
    nestedResult = vkl_connect_props(clientId, VKL_ACTION_GET, VKL_PROP_SERVERMODE, &mode, 0,
                                     nullptr);
  };
  ClearReports();
  MustFinish([&] {
    // A report made while this thread holds the writer side.
    DataCenterListWriteScope write;
    dc->GetPtrError()->DoErrCallback(17, 3, 2, 16);
  });
  duringCallback = nullptr;
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].code, 17);
  EXPECT_EQ(Reports()[0].functionId, 16);
  EXPECT_EQ(nestedResult, 0);
  // Both sides were left: another thread registers at once.
  MustFinish([] {
    int other = 0;
    EXPECT_EQ(vkl_connect_alloc(ExCallback, &other), 0);
  });
}

TEST(ClientCallThread, SameClientEndedInsideItsCallbackGets30) {
  struct Case {
    Kind kind;
    int (*end)(int);
    int functionId;
  } cases[] = {{Kind::Api11WithCallback, vkl_connect_drop, 7}, {Kind::Pre11, vkl_disconnect, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    const int id = MakeClient(c.kind);
    ASSERT_NE(id, 0);
    int endResult = -1;
    duringCallback = [&](int clientId) {
      if (hookDepth > 0) return;
      ++hookDepth;
      endResult = c.end(clientId);
      --hookDepth;
    };
    ClearReports();
    // Any report starts a callback: connect_ex refuses (32 or 31).
    EXPECT_EQ(vkl_connect_ex(id), 1);
    duringCallback = nullptr;
    EXPECT_EQ(endResult, 1);
    const auto seen = Reports();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].code, 30);
    EXPECT_EQ(seen[1].functionId, c.functionId);
    // Nothing was freed: the client still answers and can be ended now.
    EXPECT_NE(Context(id), nullptr);
    EXPECT_EQ(c.end(id), 0);
    EXPECT_EQ(Context(id), nullptr);
  }
}

TEST(ClientCallThread, DropFromAnotherThreadIsRefusedWhileACallRuns) {
  const int id = MakeClient(Kind::Api11WithCallback);
  ASSERT_NE(id, 0);
  int dropResult = -1;
  duringCallback = [&](int clientId) {
    if (hookDepth > 0) return;
    ++hookDepth;
    std::thread other([&] {
      ++hookDepth;  // the refusal is reported on this thread too
      dropResult = vkl_connect_drop(clientId);
    });
    other.join();
    --hookDepth;
  };
  ClearReports();
  EXPECT_EQ(vkl_connect_ex(id), 1);
  duringCallback = nullptr;
  EXPECT_EQ(dropResult, 1);
  const auto seen = Reports();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].code, 30);
  EXPECT_EQ(vkl_connect_drop(id), 0);
}

TEST(ClientCallThread, DropRacingLookupsNeverFreesAClientInUse) {
  for (int round = 0; round < 20; ++round) {
    const int id = MakeClient(Kind::Api11NoCallback);
    ASSERT_NE(id, 0);
    std::atomic<bool> dropped{false};
    StartLine start(3);
    std::atomic<int> badResults{0};
    auto reader = [&] {
      start.Arrive();
      while (!dropped.load()) {
        char* name = nullptr;
        int length = 0;
        const int r =
            vkl_connect_props(id, VKL_ACTION_GET, VKL_PROP_SERVERNAME, &name, 0, &length);
        // Read, refused beside the other reader or the drop (1), or gone.
        if (r == 0) {
          std::free(name);
        } else if (r != 1 && r != 10) {
          badResults += 1;
        }
      }
    };
    std::thread a(reader);
    std::thread b(reader);
    start.Arrive();
    // Refused (1) while a reader is inside a call on the client, then
    // removed (0).
    int r = 1;
    while ((r = vkl_connect_drop(id)) == 1) std::this_thread::yield();
    EXPECT_EQ(r, 0);
    dropped = true;
    a.join();
    b.join();
    EXPECT_EQ(badResults.load(), 0);
    EXPECT_EQ(Context(id), nullptr);
  }
}

TEST(ClientCallThread, AClientAOneCallConnectGaveUpIsDeletedByTheThreadThatHeldIt) {
  FakeServerControls fakes;
  fakeSendResult = 1;  // the trace flag fails once the client is registered
  std::promise<void> held;
  std::promise<void> connectReturned;
  std::thread other;
  std::atomic<bool> stillThere{false};
  std::atomic<int> destroyedWhileHeld{-1};
  // Another thread takes hold of the new client just before its trace flag
  // fails, and lets go only after the connect has returned.
  onFakeSend = [&] {
    onFakeSend = nullptr;
    other = std::thread([&, gate = connectReturned.get_future()]() mutable {
      ClientRef ref;
      stillThere = ValidateDataCenter(1, ref) == 0;
      held.set_value();
      gate.wait();
      destroyedWhileHeld = fakeDestroyed;
    });
    held.get_future().wait();
  };
  int id = -1;
  MustFinish([&] {
    EXPECT_EQ(vkl_connect(1, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &id), 1);
  });
  fakeSendResult = 0;
  EXPECT_EQ(Context(1), nullptr);  // nobody finds it any more
  connectReturned.set_value();
  other.join();
  EXPECT_TRUE(stillThere.load());
  EXPECT_EQ(destroyedWhileHeld.load(), 0);
  EXPECT_EQ(fakeDestroyed, 1);  // deleted when the other thread let go
  EXPECT_EQ(id, -1);
}
