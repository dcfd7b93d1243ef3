/*
 * Tests two locks: RegistryGuard, which keeps lookups and writers apart, and ProcessMutex, which
 * is found by name and owned by a thread. The threaded tests hold a lock on one thread, let others
 * run against it, and check that nobody entered too early and that the counts return to zero.
 * Short sleeps give a wrong entry time to show; a sleep that is too short can miss a fault but not
 * invent one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/os/ProcessMutex.h"
#include "platform/os/RegistryGuard.h"

using vkl::os::ProcessMutex;
using vkl::os::RegistryGuard;
using namespace std::chrono_literals;

namespace {

// Runs fn on its own thread and tells whether it finished within the limit;
// a deadlock shows as a time-out instead of a hung test.
template <typename Fn>
bool FinishesWithin(std::chrono::milliseconds limit, Fn fn) {
  // The async policy forces a real thread. A deferred call would never start during wait_for and
  // would look like a deadlock.
  auto done = std::async(std::launch::async, fn);
  const bool finished = done.wait_for(limit) == std::future_status::ready;
  if (!finished) {
    // The thread is stuck; leave the process rather than hang in ~future.
    ADD_FAILURE() << "deadlock";
    // Ends the process without running destructors, so the blocking destructor of the future is
    // never reached.
    std::_Exit(1);
  }
  return finished;
}

}  // namespace

TEST(RegistryGuardThread, WriterWaitsForLookupInProgress) {
  RegistryGuard guard;
  guard.BeginRead();
  std::atomic<bool> writing{false};
  std::thread writer([&] {
    RegistryGuard::WriteScope w(guard);
    writing = true;
  });
  // The writer takes the gate and then waits for our lookup.
  while (!guard.WriterActive()) std::this_thread::yield();
  std::this_thread::sleep_for(50ms);
  // WriterActive is already true while the writer still waits, so it signals the claim and not the
  // entry.
  EXPECT_FALSE(writing.load());
  EXPECT_EQ(guard.ReaderCount(), 1);
  // Must come before the join, as the writer can't finish while this lookup is open.
  guard.EndRead();
  writer.join();
  EXPECT_TRUE(writing.load());
  EXPECT_EQ(guard.ReaderCount(), 0);
  EXPECT_FALSE(guard.WriterActive());
}

TEST(RegistryGuardThread, WriterShutsOutNewReadersAndWriters) {
  RegistryGuard guard;
  guard.BeginWrite();
  // The reader adds 1 and the writer 10, so 11 proves that both got in once, in either order.
  std::atomic<int> entered{0};
  std::thread reader([&] {
    RegistryGuard::ReadScope r(guard);
    entered += 1;
  });
  std::thread writer([&] {
    RegistryGuard::WriteScope w(guard);
    entered += 10;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(entered.load(), 0);
  guard.EndWrite();
  reader.join();
  writer.join();
  EXPECT_EQ(entered.load(), 11);
}

TEST(RegistryGuardThread, WriterThreadMayReadAndWriteAgain) {
  RegistryGuard guard;
  // Runs on a helper thread because a guard that blocked its own writer would hang the test.
  EXPECT_TRUE(FinishesWithin(5s, [&] {
    RegistryGuard::WriteScope outer(guard);
    {
      RegistryGuard::ReadScope lookup(guard);
      RegistryGuard::ReadScope nestedLookup(guard);
    }
    {
      RegistryGuard::WriteScope inner(guard);
      RegistryGuard::ReadScope lookup(guard);
    }
    // Leaving the inner write scope must not give up the outer one.
    EXPECT_TRUE(guard.WriterActive());
  }));
  EXPECT_FALSE(guard.WriterActive());
  EXPECT_EQ(guard.ReaderCount(), 0);
  // Everything was left: another thread gets both sides at once.
  EXPECT_TRUE(FinishesWithin(5s, [&] {
    RegistryGuard::WriteScope w(guard);
    RegistryGuard::ReadScope r(guard);
  }));
}

TEST(RegistryGuardThread, ManyReadersAndWritersKeepCountsExact) {
  RegistryGuard guard;
  // A plain int on purpose: the guard alone keeps these accesses from being a data race.
  int shared = 0;  // written only under the writer side
  std::atomic<int> badReads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        RegistryGuard::WriteScope w(guard);
        shared += 1;
      }
    });
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        RegistryGuard::ReadScope r(guard);
        if (shared < 0) badReads += 1;
      }
    });
  }
  for (auto &t : threads) t.join();
  // Four writers times 500 rounds; a lost update would leave less.
  EXPECT_EQ(shared, 2000);
  EXPECT_EQ(badReads.load(), 0);
  EXPECT_EQ(guard.ReaderCount(), 0);
  EXPECT_FALSE(guard.WriterActive());
}

TEST(RegistryGuard, ScopesLeaveOnEarlyReturn) {
  RegistryGuard guard;
  auto lookup = [&](bool early) {
    RegistryGuard::ReadScope r(guard);
    if (early) return 1;
    return 0;
  };
  EXPECT_EQ(lookup(true), 1);
  EXPECT_EQ(lookup(false), 0);
  EXPECT_EQ(guard.ReaderCount(), 0);
  auto change = [&](bool early) {
    RegistryGuard::WriteScope w(guard);
    if (early) return 1;
    return 0;
  };
  EXPECT_EQ(change(true), 1);
  EXPECT_FALSE(guard.WriterActive());
}

TEST(ProcessMutex, SameNameGivesSameLock) {
  ProcessMutex *a = ProcessMutex::Open("LockA");
  ProcessMutex *b = ProcessMutex::Open("LockB");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // Opening a name again gives the existing object, so the pointers can be compared.
  EXPECT_EQ(ProcessMutex::Open("LockA"), a);
  EXPECT_GT(vkl::os::CurrentProcessId(), 0);
}

TEST(ProcessMutex, OnlyTheOwnerReleasesAndWaitsNest) {
  // Each test uses its own lock name, because equal names share one lock across the process.
  ProcessMutex *m = ProcessMutex::Open("LockOwner");
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->Release());
  EXPECT_TRUE(m->Wait());
  // A second wait by the owner returns at once but has to be matched: two waits take two releases,
  // and the third release fails.
  EXPECT_TRUE(m->Wait());
  bool releasedElsewhere = true;
  // The join makes the plain bool ready to read, and its start value of true means that a false
  // must come from Release.
  std::thread([&] { releasedElsewhere = m->Release(); }).join();
  EXPECT_FALSE(releasedElsewhere);
  EXPECT_TRUE(m->Release());
  EXPECT_TRUE(m->Release());
  EXPECT_FALSE(m->Release());
}

TEST(ProcessMutexThread, SerialisesThreads) {
  ProcessMutex *m = ProcessMutex::Open("LockThreads");
  ASSERT_NE(m, nullptr);
  int inside = 0;
  int most = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(m->Wait());
        // Counted while the lock is held, so a second thread inside would raise the peak to 2.
        most = std::max(most, ++inside);
        --inside;
        ASSERT_TRUE(m->Release());
      }
    });
  }
  for (auto &t : threads) t.join();
  // Exactly 1 after 800 passes: the lock was entered, and never by two threads together.
  EXPECT_EQ(most, 1);
}
