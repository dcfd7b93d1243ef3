// The access-layer context and the error hub: initialisation, settings
// passed to the library, polling edges and the internal codes.
#include <gtest/gtest.h>

#include "tests/access/AccessSupport.h"

namespace {

// Record is a free function with no test object to write to, so each test points this at its own
// list. While it is null, codes are dropped.
std::vector<int> *g_codes = nullptr;
void Record(int code) {
  if (g_codes) g_codes->push_back(code);
}

// Attached but not asynchronous, with no handler: enough for a completion to find an object that
// has no use for it.
class PlainConnection : public OVConnection {
 public:
  explicit PlainConnection(OVContext *ctx)
      : OVConnection(ctx, "u", "p", "SRV", nullptr, nullptr, "app", false) {
    attach();
  }
};

class ContextTest : public accesstest::AccessTest {
 protected:
  void SetUp() override {
    AccessTest::SetUp();
    g_codes = &codes_;
    // Made after hub_, so raised codes come here, while ctx_ keeps the hub it was created with.
    recording_ = std::make_unique<ErrorHub>(Record);  // now the process-wide hub
  }
  void TearDown() override {
    // The hub goes while g_codes still points to codes_, and the pointer is cleared before the
    // list it names is destroyed.
    recording_.reset();
    g_codes = nullptr;
    AccessTest::TearDown();
  }
  std::vector<int> codes_;
  std::unique_ptr<ErrorHub> recording_;
};

TEST_F(ContextTest, InitRegistersAndConfiguresTheLibraryContext) {
  EXPECT_EQ(OVContext::fromHandle(ctx_->handle()), ctx_.get());
  // The context registered with the hub it was given, not with the newer process-wide one.
  ASSERT_EQ(hub_->contexts().size(), 1u);
  EXPECT_EQ(hub_->contexts()[0], ctx_.get());
  EXPECT_TRUE(ctx_->setInterfacesFile("/some/interfaces"));
  char path[64] = {};
  // Read back from the library itself, which shows that the setter passed the value on and did not
  // merely keep it.
  ASSERT_EQ(nr_config(ctx_->handle(), NR_GET, NR_PROP_IFILE, path, sizeof path, nullptr),
            NR_SUCCEED);
  EXPECT_STREQ(path, "/some/interfaces");
  EXPECT_TRUE(ctx_->setLoginTimeout(17));
  int32_t seconds = 0;
  ASSERT_EQ(nr_config(ctx_->handle(), NR_GET, NR_PROP_LOGIN_TIMEOUT, &seconds, NR_UNUSED,
                      nullptr),
            NR_SUCCEED);
  EXPECT_EQ(seconds, 17);
  // Initialising twice is refused with the initialisation text.
  std::string text;
  EXPECT_NE(ctx_->init(nullptr, text), 0);
  EXPECT_EQ(text,
            "Server access initialization error.\nCheck for missing interfaces file or "
            "improperly set ORVANE environment variable.\n");
  ctx_.reset();
  // Destroying the context took it off the hub's list, so the hub holds no stale pointer.
  EXPECT_TRUE(hub_->contexts().empty());
}

TEST_F(ContextTest, CharsetBecomesTheContextsLocale) {
  EXPECT_EQ(ctx_->setCharset("utf8"), 1);
  PW_LOCALE *loc = nullptr;
  // An empty locale to receive a copy of the context's settings; the test allocated it and drops
  // it at the end.
  ASSERT_EQ(pw_loc_alloc(ctx_->handle(), &loc), PW_SUCCEED);
  ASSERT_EQ(pw_config(ctx_->handle(), PW_GET, PW_LOC_PROP, loc, PW_UNUSED, nullptr), PW_SUCCEED);
  char name[256] = {};
  ASSERT_EQ(pw_locale(ctx_->handle(), PW_GET, loc, PW_SYB_CHARSET, name, sizeof name, nullptr),
            PW_SUCCEED);
  EXPECT_STREQ(name, "utf8");
  pw_loc_drop(ctx_->handle(), loc);
}

TEST_F(ContextTest, PollWithNothingOutstandingDeliversNothing) {
  EXPECT_EQ(ctx_->poll(), NR_QUIET);
  EXPECT_TRUE(codes_.empty());
  EXPECT_TRUE(handler_.events.empty());
}

TEST_F(ContextTest, CompletionForAPlainConnectionIsDropped) {
  PlainConnection plain(ctx_.get());
  // Started directly through the library, so a completion is on its way that no access-layer call
  // asked for.
  ASSERT_EQ(nr_connect(plain.handle(), "SRV", NR_NULLTERM), NR_PENDING);
  EXPECT_EQ(ctx_->poll(), NR_SUCCEED);
  EXPECT_TRUE(codes_.empty());
  // The library finished the login, but the object was not told, so its own flag is unchanged.
  EXPECT_FALSE(plain.isConnected());
}

TEST_F(ContextTest, CompletionWithoutAConnectionObjectRaisesCode6) {
  NR_CONNECTION *bare = nullptr;
  ASSERT_EQ(nr_con_alloc(ctx_->handle(), &bare), NR_SUCCEED);
  // The same call as in the test above, but on a handle with no object, which is what raises the
  // code.
  ASSERT_EQ(nr_connect(bare, "SRV", NR_NULLTERM), NR_PENDING);
  EXPECT_EQ(ctx_->poll(), NR_SUCCEED);
  EXPECT_EQ(codes_, std::vector<int>{HUB_NO_CONNECTION});
  EXPECT_EQ(recording_->lastCode(), HUB_NO_CONNECTION);
  nr_con_drop(bare);
}

TEST_F(ContextTest, ALongWaitTimesOutQuietly) {
  nr::LoginReply slow;
  // Longer than a single poll waits, so the first one comes back without a completion. The login
  // goes on, and later polls finish it.
  slow.delayMs = 3500;
  srv_->setLogin(slow);
  AsyncConnection *c = connect();
  EXPECT_EQ(ctx_->poll(), NR_TIMED_OUT);
  EXPECT_EQ(c->state(), StateConnecting);
  EXPECT_TRUE(pump([&] { return c->state() == StateAwaitingCommand; }));
  EXPECT_TRUE(codes_.empty());
}

TEST_F(ContextTest, CodesWithoutAnEventRaiseTheirInternalCodeAndEndTheWait) {
  srv_->on("x", {nrtest::IntRows("n", {1})});
  AsyncConnection *a = online();
  a->sendCommand("x", &handler_);
  ASSERT_EQ(a->state(), StateSend);
  // No event belongs to -7 in the Send state, so the connection raises the code and goes to Error,
  // not staying in Send for good.
  a->postReturnCode(-7);
  EXPECT_EQ(codes_, std::vector<int>{HUB_RETURN_NO_EVENT});
  EXPECT_EQ(a->state(), StateError);

  // Without this, online() would see the first connection's "online" and return before b is
  // connected.
  handler_.events.clear();
  AsyncConnection *b = online();
  b->sendCommand("x", &handler_);
  // A completion made by hand, with -7 as its status. It takes the other path, so a different code
  // is added behind the first one.
  b->completionArrived(EventToken{b->handle(), nullptr, NR_FN_SEND, -7});
  EXPECT_EQ(codes_, (std::vector<int>{HUB_RETURN_NO_EVENT, HUB_STATUS_NO_EVENT}));
  EXPECT_EQ(b->state(), StateError);
}

// Uses no fixture, because the fixture's hubs would already be process-wide and the first raise
// needs there to be none.
TEST(ErrorHubTest, TheMostRecentHubIsProcessWideUntilDestroyed) {
  std::vector<int> codes;
  g_codes = &codes;
  ErrorHub::raise(HUB_POLL_FAILED);  // no hub: dropped
  {
    ErrorHub first(Record);
    EXPECT_EQ(ErrorHub::instance(), &first);
    {
      // Has no callback, so a code it receives shows only in lastCode and not in codes.
      ErrorHub second;
      EXPECT_EQ(ErrorHub::instance(), &second);
      ErrorHub::raise(HUB_POLL_UNKNOWN_CODE);
      EXPECT_EQ(second.lastCode(), HUB_POLL_UNKNOWN_CODE);
    }
    // The second was process-wide when it went: there is none now.
    EXPECT_EQ(ErrorHub::instance(), nullptr);
    ErrorHub::raise(HUB_RETURN_NO_EVENT);
    // The raise did not fall back to the older hub, although that one is still alive.
    EXPECT_EQ(first.lastCode(), 0);
    // Called on the object itself, which works without it being process-wide.
    first.notify(HUB_STATUS_NO_EVENT);
    EXPECT_EQ(first.lastCode(), HUB_STATUS_NO_EVENT);
  }
  // Of the four codes sent, only the last reached Record: two were raised with no hub in place and
  // one went to the hub without a callback.
  EXPECT_EQ(codes, std::vector<int>{HUB_STATUS_NO_EVENT});
  // codes is local to this test, so the pointer must not outlive it.
  g_codes = nullptr;
}

}  // namespace
