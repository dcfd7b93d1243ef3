// Test support for the access layer: a context over scripted servers, a
// handler that records what it hears, and a bounded poll loop.
#ifndef VKL_TESTS_ACCESS_ACCESSSUPPORT_H
#define VKL_TESTS_ACCESS_ACCESSSUPPORT_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/access/AsyncConnection.h"
#include "src/access/CallbackHandler.h"
#include "src/access/ErrorBundle.h"
#include "src/access/ErrorHub.h"
#include "src/access/OVContext.h"
#include "src/access/ResultTable.h"
#include "tests/access/NrSupport.h"

namespace accesstest {

// Records every callback as a line, keeps what it is given, and notes the
// state of the connection when a message arrives.
class RecordingHandler : public CallbackHandler {
 public:
  // Lines read "completed", "dropped", "idle", "online" or "message:<kind>:<number>", in the order
  // the callbacks came.
  std::vector<std::string> events;
  std::vector<std::unique_ptr<ErrorBundle>> bundles;
  // Runs parallel to bundles: one entry per message, empty when the bundle has no connection or
  // one that is not asynchronous.
  std::vector<std::string> statesAtMessage;
  std::vector<std::unique_ptr<Sequence>> sequences;
  std::function<void(const std::string &)> onEvent;

  void commandCompleted(std::unique_ptr<Sequence> s) override {
    // Stored before the note, so an onEvent hook that reacts to "completed" already finds the
    // sequence here.
    sequences.push_back(std::move(s));
    note("completed");
  }
  void notifyError(std::unique_ptr<ErrorBundle> b) override {
    OVConnection *c = b->connection();
    statesAtMessage.push_back(c != nullptr && c->isAsyncConnection()
                                  ? static_cast<AsyncConnection *>(c)->stateName()
                                  : "");
    // Built while b still owns the bundle, since the next statement moves it away; kind 1 with
    // number 4002 gives "message:1:4002".
    const std::string line = "message:" + std::to_string(b->kind()) + ":" +
                             std::to_string(b->messageNumber());
    bundles.push_back(std::move(b));
    note(line);
  }
  void connectionDropped(OVConnection *) override { note("dropped"); }
  void connectionIsIdle(OVConnection *) override { note("idle"); }
  void ctnIsOnLine(OVConnection *) override { note("online"); }

  bool saw(const std::string &e) const {
    for (const auto &x : events) {
      if (x == e) return true;
    }
    return false;
  }

 private:
  void note(const std::string &e) {
    events.push_back(e);
    // Runs inside the library's callback, after the line is recorded, which lets a test call back
    // into the connection from there.
    if (onEvent) onEvent(e);
  }
};

class AccessTest : public nrtest::VirtualTimeTest {
 protected:
  void SetUp() override {
    VirtualTimeTest::SetUp();
    hub_ = std::make_unique<ErrorHub>();
    // The context is given a bare pointer to the hub, so the hub is made first and TearDown resets
    // the context before it.
    ctx_ = std::make_unique<OVContext>(hub_.get());
    std::string text;
    ASSERT_EQ(ctx_->init(nullptr, text), 0);
    srv_ = server("SRV");
  }
  void TearDown() override {
    ctx_.reset();
    hub_.reset();
    VirtualTimeTest::TearDown();
  }

  AsyncConnection *connect(const char *server = "SRV", bool probe = false) {
    return new AsyncConnection(ctx_.get(), "user1", "secret1", server, &handler_, nullptr,
                               "app1", probe);
  }
  // Polls until pred holds; false when it never does.
  bool pump(const std::function<bool()> &pred) {
    for (int i = 0; i < nrtest::kMaxPolls; ++i) {
      if (pred()) return true;
      ctx_->poll();
    }
    // One last look, because the final poll of the loop may have made pred true.
    return pred();
  }
  AsyncConnection *online(const char *server = "SRV") {
    AsyncConnection *c = connect(server);
    // Searches everything recorded so far: with an older "online" still in events this returns at
    // once, the new connection still connecting. Clear events before a second call.
    EXPECT_TRUE(pump([this] { return handler_.saw("online"); }));
    return c;
  }
  bool listed(AsyncConnection *c) const {
    // Compares addresses without touching c, so it may be asked about a connection that has
    // already ended.
    for (AsyncConnection *x : ctx_->connections()) {
      if (x == c) return true;
    }
    return false;
  }

  std::unique_ptr<ErrorHub> hub_;
  std::unique_ptr<OVContext> ctx_;
  std::shared_ptr<nr::ScriptedEndpoint> srv_;
  RecordingHandler handler_;
};

}  // namespace accesstest

#endif  // VKL_TESTS_ACCESS_ACCESSSUPPORT_H
