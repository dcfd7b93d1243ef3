// Two threads on one client, or on each other's clients: whatever they do,
// every report reaches its callback whole, nothing is freed under a call and
// no id is handed out for a client another thread may already have dropped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "src/core/Error.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

// What the checking callbacks saw that an application must never see.
std::atomic<int> badReports{0};
std::atomic<int> reportsSeen{0};

// Reads the report back as an application does, and checks it is whole: a
// code of the library's table with its standard text and function id.
int CheckingCallback(int clientId, int commandId, void*) {
  reportsSeen.fetch_add(1, std::memory_order_relaxed);
  int code = 0;
  int functionId = 0;
  char* text = nullptr;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &code, nullptr) != 0 ||
      vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_FUNCTIONID, &functionId,
                           nullptr) != 0 ||
      vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MESSAGE, &text, nullptr) != 0) {
    badReports.fetch_add(1, std::memory_order_relaxed);
    return 0;
  }
  if (code == 0 || functionId == 0 || text == nullptr ||
      std::strcmp(text, Error::GetDefaultMessage(code)) != 0)
    badReports.fetch_add(1, std::memory_order_relaxed);
  std::free(text);
  return 0;
}

int Noop(int, int, void*) { return 0; }

// Releases both threads at once.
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

}  // namespace

TEST(ClientSharedThread, CloseBesideADropUntilTheDropSucceeds) {
  for (VKL_CALLBACK callback : {CheckingCallback, Noop}) {
    badReports = 0;
    for (int round = 0; round < 50; ++round) {
      int id = 0;
      ASSERT_EQ(vkl_connect_alloc(callback, &id), 0);
      std::atomic<bool> dropped{false};
      std::atomic<int> wrong{0};
      StartLine start(2);
      std::thread closer([&] {
        start.Arrive();
        while (!dropped.load()) {
          const int r = vkl_close(id, nullptr);
          if (r != 1 && r != 10) wrong += 1;
        }
      });
      start.Arrive();
      int r = 1;
      while ((r = vkl_connect_drop(id)) == 1) {
      }
      dropped = true;
      closer.join();
      EXPECT_EQ(r, 0);
      EXPECT_EQ(wrong.load(), 0);
      EXPECT_EQ(Context(id), nullptr);
    }
    EXPECT_EQ(badReports.load(), 0);
  }
}

TEST(ClientSharedThread, TwoThreadsReportingOnOneClient) {
  constexpr int kEach = 20000;
  for (VKL_CALLBACK callback : {CheckingCallback, Noop}) {
    badReports = 0;
    int id = 0;
    ASSERT_EQ(vkl_connect_alloc(callback, &id), 0);
    std::atomic<int> wrong{0};
    StartLine start(2);
    auto setter = [&] {
      start.Arrive();
      for (int i = 0; i < kEach; ++i) {
        // No value buffer: refused, reported.
        if (vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_APPNAME, nullptr, -1, nullptr) != 1)
          wrong += 1;
      }
    };
    std::thread other(setter);
    setter();
    other.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(badReports.load(), 0);
    EXPECT_EQ(vkl_connect_drop(id), 0);
  }
}

TEST(ClientSharedThread, DropsOfTheIdsAllocIsHandingOut) {
  constexpr int kRounds = 20000;
  std::atomic<int> last{0};
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::thread dropper([&] {
    while (!done.load()) {
      const int base = last.load();
      for (int next : {base + 1, base + 2}) {
        const int r = vkl_connect_drop(next);
        if (r != 0 && r != 1 && r != 10) wrong += 1;
      }
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    int id = 0;
    if (vkl_connect_alloc(Noop, &id) != 0) {
      wrong += 1;
      continue;
    }
    last = id;
    const int r = vkl_connect_drop(id);
    if (r != 0 && r != 1 && r != 10) wrong += 1;
  }
  done = true;
  dropper.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ClientSharedThread, DropBesideAConnect) {
  // A server nobody serves: each connect makes its server control, fails
  // and ends it again.
  for (int round = 0; round < 15; ++round) {
    int id = 0;
    ASSERT_EQ(vkl_connect_alloc(Noop, &id), 0);
    const char* text = "NO_SUCH_SERVER";
    ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr), 0);
    text = "monitor";
    ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &text, -1, nullptr), 0);
    text = "/nonexistent/interfaces";
    ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr), 0);
    std::atomic<bool> dropped{false};
    std::atomic<int> wrong{0};
    StartLine start(2);
    std::thread connector([&] {
      start.Arrive();
      while (!dropped.load()) {
        const int r = vkl_connect_ex(id);
        if (r != 1 && r != 10) wrong += 1;
      }
    });
    start.Arrive();
    int r = 1;
    while ((r = vkl_connect_drop(id)) == 1) {
    }
    dropped = true;
    connector.join();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(wrong.load(), 0);
  }
}

namespace {

thread_local int inHook = 0;

struct Refused {
  const char* name;
  Kind kind;
  int (*call)(int clientId);
  int result;      // what the refused call returns
  int functionId;  // of its report
};

int Props(int id) {
  int mode = 0;
  return vkl_connect_props(id, VKL_ACTION_GET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
}
int ConnectEx(int id) { return vkl_connect_ex(id); }
int Close(int id) { return vkl_close(id, nullptr); }
int Drop(int id) { return vkl_connect_drop(id); }
int Config(int id) {
  int on = 1;
  return vkl_config(id, 0, 2, &on, 0, nullptr);
}
int Charset(int id) { return vkl_set_charset(id, "utf8"); }
int State(int id) {
  int state = 0;
  return vkl_get_connection_state(id, &state);
}
int Disconnect(int id) { return vkl_disconnect(id); }
int ChangeHandler(int id) { return vkl_change_error_handler(id, PreCallback) == nullptr ? 1 : 0; }

const Refused kRefused[] = {
    {"connect_props", Kind::Api11WithCallback, Props, 1, 9},
    {"connect_ex", Kind::Api11WithCallback, ConnectEx, 1, 8},
    {"close", Kind::Api11WithCallback, Close, 1, 4},
    {"connect_drop", Kind::Api11WithCallback, Drop, 1, 7},
    {"config", Kind::Api11WithCallback, Config, 1, 0},
    {"set_charset", Kind::Api11WithCallback, Charset, 1, 0},
    {"get_connection_state", Kind::Api11WithCallback, State, 1, 23},
    {"disconnect", Kind::Pre11, Disconnect, 1, 18},
    {"change_error_handler", Kind::Pre11, ChangeHandler, 1, 3},
};

}  // namespace

// One thread is inside a callback of the client while another calls on it:
// the other call is refused, its report reaches its own thread whole, and
// the report whose callback runs is still there, untouched, afterwards.
TEST(ClientSharedThread, ACallBesideAnotherThreadsCallbackIsRefusedOnItsOwnThread) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.name);
    const int id = MakeClient(c.kind);
    ASSERT_NE(id, 0);
    int result = -1;
    int infoFromOutside = -1;
    Told before;
    Told after;
    duringCallback = [&](int clientId) {
      if (inHook > 0) return;
      ++inHook;
      if (c.kind != Kind::Pre11) before = vkltest::ReadReport(clientId, 0);
      std::thread other([&] {
        ++inHook;
        result = c.call(clientId);
        int code = 0;
        infoFromOutside =
            vkl_get_command_info(clientId, 0, VKL_INFO_ERROR_CODE, &code, nullptr);
      });
      other.join();
      if (c.kind != Kind::Pre11) after = vkltest::ReadReport(clientId, 0);
      --inHook;
    };
    ClearReports();
    // Any report starts a callback: connect_ex refuses (32 or 31).
    EXPECT_EQ(vkl_connect_ex(id), 1);
    duringCallback = nullptr;
    EXPECT_EQ(result, c.result);
    const auto seen = Reports();
    ASSERT_EQ(seen.size(), 2u);
    const Told refusal{id, 30, 3, 3, 2, "Invalid API Function Invocation Sequence.",
                       c.functionId};
    EXPECT_EQ(static_cast<const Told&>(seen[1]), refusal);
    if (c.kind != Kind::Pre11) {
      EXPECT_EQ(seen[1].commandId, 0);
      EXPECT_EQ(after, before);
      EXPECT_EQ(before, static_cast<const Told&>(seen[0]));
      // Read from outside any callback of its own, the other thread's
      // report is not there to read.
      EXPECT_EQ(infoFromOutside, 30);
    }
    // The client is whole and can be ended now.
    EXPECT_EQ(c.kind == Kind::Pre11 ? vkl_disconnect(id) : vkl_connect_drop(id), 0);
  }
}
