// Error bundles: the factory's category and explanation for each kind and
// level, which bundles reach the handler at once and which wait, and the
// messages that make no bundle at all.
#include <gtest/gtest.h>

#include <optional>

#include "src/access/OVConnection.h"
#include "tests/access/AccessSupport.h"

namespace {

// A connection that is not asynchronous: attached to a library connection,
// nothing more.
class PlainConnection : public OVConnection {
 public:
  PlainConnection(OVContext *ctx, CallbackHandler *h)
      : OVConnection(ctx, "u", "p", "SRV", h, nullptr, "app", false) {
    // Ties this object to its library handle; the factory finds the connection through that handle
    // and makes no bundle for one without an object.
    attach();
  }
};

// One input to the factory and what must come of it. When made is false the loop stops after
// checking for null, so the remaining fields of that row are not looked at.
struct FactoryCase {
  int kind;
  int32_t severity;
  bool made;
  int category;
  const char *explanation;  // null: none
  // True when buffer() hands the bundle to the handler during the call, false when it stays
  // counted on the connection.
  bool immediate;
};

// The rows sit on the edges of each range. A server message turns from informational to serious
// between 10 and 11. Client level 2 makes no bundle, while levels 8 and -1 make one without
// category or explanation that still waits.
const FactoryCase kCases[] = {
    {BUNDLE_SERVER_MESSAGE, 0, true, BUNDLE_CAT_INFORMATIONAL, nullptr, true},
    {BUNDLE_SERVER_MESSAGE, 4, true, BUNDLE_CAT_INFORMATIONAL, nullptr, true},
    {BUNDLE_SERVER_MESSAGE, 5, true, BUNDLE_CAT_INFORMATIONAL, nullptr, true},
    {BUNDLE_SERVER_MESSAGE, 10, true, BUNDLE_CAT_INFORMATIONAL, nullptr, true},
    {BUNDLE_SERVER_MESSAGE, 11, true, BUNDLE_CAT_SERIOUS, nullptr, false},
    {BUNDLE_SERVER_MESSAGE, 16, true, BUNDLE_CAT_SERIOUS, nullptr, false},
    {BUNDLE_CLIENT_MESSAGE, 0, true, BUNDLE_CAT_INFORMATIONAL, nullptr, true},
    {BUNDLE_CLIENT_MESSAGE, 1, true, BUNDLE_CAT_REQUEST,
     "API failure in access to server: Contact Orvane", false},
    {BUNDLE_CLIENT_MESSAGE, 2, false, 0, nullptr, false},
    {BUNDLE_CLIENT_MESSAGE, 3, true, BUNDLE_CAT_CONNECTION,
     "Resource failure: Possibly out of memory or file descriptors", false},
    {BUNDLE_CLIENT_MESSAGE, 4, true, BUNDLE_CAT_CONNECTION,
     "Configuration failure: Possibly missing interfaces file or bad login parameters", false},
    {BUNDLE_CLIENT_MESSAGE, 5, true, BUNDLE_CAT_CONNECTION,
     "Communication failure: Check if server is running", false},
    {BUNDLE_CLIENT_MESSAGE, 6, true, BUNDLE_CAT_SYSTEM,
     "Serious internal error in NR-Library: Rerun application", false},
    {BUNDLE_CLIENT_MESSAGE, 7, true, BUNDLE_CAT_SYSTEM,
     "Fatal error in NR-Library: Rerun application", false},
    {BUNDLE_CLIENT_MESSAGE, 8, true, BUNDLE_CAT_NONE, nullptr, false},
    {BUNDLE_CLIENT_MESSAGE, -1, true, BUNDLE_CAT_NONE, nullptr, false},
};

class BundleTest : public accesstest::AccessTest {};

TEST_F(BundleTest, FactoryByKindAndLevel) {
  for (const FactoryCase &c : kCases) {
    accesstest::RecordingHandler h;
    // A fresh handler and connection for each row, so the counts checked at the end start from
    // zero. The handler is declared first and so outlives the connection that points to it.
    PlainConnection conn(ctx_.get(), &h);
    auto b = ErrorBundle::create(ctx_->handle(), conn.handle(), "the text", c.severity, c.kind,
                                 0x0501);
    const std::string where =
        "kind " + std::to_string(c.kind) + " severity " + std::to_string(c.severity);
    ASSERT_EQ(b != nullptr, c.made) << where;
    // Nothing more to check for client level 2, whose bundle is null as expected.
    if (!b) continue;
    EXPECT_EQ(b->category(), c.category) << where;
    EXPECT_EQ(b->hasExplanation(), c.explanation != nullptr) << where;
    if (c.explanation) {
      EXPECT_EQ(b->explanation(), c.explanation) << where;
    }
    EXPECT_EQ(b->text(), "the text");
    EXPECT_EQ(b->severity(), c.severity);
    EXPECT_EQ(b->messageNumber(), 0x0501);
    EXPECT_EQ(b->handler(), &h);
    EXPECT_EQ(b->context(), ctx_.get());
    EXPECT_EQ(b->connection(), &conn);
    EXPECT_EQ(b->getRequestId(), -1);  // nothing running
    // Gives the bundle away, so everything read from b has to come before this line.
    ErrorBundle::buffer(std::move(b));
    EXPECT_EQ(h.bundles.size(), c.immediate ? 1u : 0u) << where;
    // Each bundle is in one place: either the handler has it or the connection holds it. Server
    // severity 10 gives 1 and 0, severity 11 gives 0 and 1.
    EXPECT_EQ(conn.pendingBundleCount(), c.immediate ? 0u : 1u) << where;
  }
}

TEST_F(BundleTest, CategoryLines) {
  PlainConnection conn(ctx_.get(), nullptr);
  // One client level for each category that has a line of its own here; the serious category is
  // reached below through a server message.
  const std::pair<int32_t, const char *> lines[] = {
      {0, "\tBundle Category:  Informational Error\n"},
      {1, "\tBundle Category:  Request Error\n"},
      {5, "\tBundle Category:  Connection Error\n"},
      {7, "\tBundle Category:  System Error\n"},
  };
  for (const auto &[level, line] : lines) {
    auto b = ErrorBundle::create(ctx_->handle(), conn.handle(), "t", level,
                                 BUNDLE_CLIENT_MESSAGE, 1);
    EXPECT_STREQ(b->categoryLine(), line);
  }
  auto serious = ErrorBundle::create(ctx_->handle(), conn.handle(), "t", 16,
                                     BUNDLE_SERVER_MESSAGE, 1);
  EXPECT_STREQ(serious->categoryLine(), "\tBundle Category:  Serious Error\n");
  // Level 9 has no category, and the line is then a null pointer, not an empty string, so a caller
  // must test it before printing.
  auto plain = ErrorBundle::create(ctx_->handle(), conn.handle(), "t", 9,
                                   BUNDLE_CLIENT_MESSAGE, 1);
  EXPECT_EQ(plain->categoryLine(), nullptr);
}

TEST_F(BundleTest, PrintWritesTheTextNeverAsAFormat) {
  PlainConnection conn(ctx_.get(), nullptr);
  // Used as a format, %s would read an argument that was not passed and %n would write through
  // one. The output must hold them as plain characters, with the tab and label in front and no
  // newline added.
  auto b = ErrorBundle::create(ctx_->handle(), conn.handle(), "100% %s %n done", 16,
                               BUNDLE_SERVER_MESSAGE, 1);
  ::testing::internal::CaptureStderr();
  b->print();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\ttext:  100% %s %n done");
}

TEST_F(BundleTest, NoObjectAttachedNoBundle) {
  PlainConnection conn(ctx_.get(), nullptr);
  // A handle straight from the library, with no OVConnection attached to it.
  NR_CONNECTION *bare = nullptr;
  ASSERT_EQ(nr_con_alloc(ctx_->handle(), &bare), NR_SUCCEED);
  EXPECT_EQ(ErrorBundle::create(ctx_->handle(), bare, "t", 16, BUNDLE_SERVER_MESSAGE, 1),
            nullptr);
  // The same for the context: the connection is known, but no OVContext stands behind this handle.
  PW_CONTEXT *other = nullptr;
  ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &other), PW_SUCCEED);
  EXPECT_EQ(ErrorBundle::create(other, conn.handle(), "t", 16, BUNDLE_SERVER_MESSAGE, 1),
            nullptr);
  // Both handles are good here; kind 3 is neither a server message (1) nor a client message (2).
  EXPECT_EQ(ErrorBundle::create(ctx_->handle(), conn.handle(), "t", 16, 3, 1), nullptr);
  // The test allocated these two itself, so no access-layer object will drop them.
  pw_ctx_drop(other);
  nr_con_drop(bare);
}

TEST_F(BundleTest, ABundleCarriesTheRunningRequestsId) {
  // The delay keeps the request running while the bundle is made; without polling, it is still the
  // current request when its id 31 is read.
  srv_->on("q", {nr::Step::delay(5000), nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("q", &handler_, 31);
  auto b = ErrorBundle::create(ctx_->handle(), c->handle(), "t", 16, BUNDLE_SERVER_MESSAGE, 1);
  EXPECT_EQ(b->getRequestId(), 31);
}

TEST(SeverityClassifierTest, Classes) {
  // Samples on both sides of each step: up to 4 is class 1, 5 to 10 class 2, from 11 class 3.
  // Classes 1 and 2 both end as informational bundles in the table above.
  const std::pair<int32_t, int> classes[] = {{-1, 1}, {0, 1}, {4, 1}, {5, 2},
                                             {10, 2}, {11, 3}, {24, 3}};
  SeverityClassifier &c = SeverityClassifier::defaultInstance();
  EXPECT_EQ(&c, &SeverityClassifier::defaultInstance());
  for (const auto &[severity, cls] : classes) EXPECT_EQ(c.classify(severity, 0), cls) << severity;
}

// A classifier given to a connection decides its server messages.
class EverythingSerious : public SeverityClassifier {
 public:
  int classify(int32_t, int32_t) const override { return 3; }
};

TEST_F(BundleTest, AGivenClassifierIsUsed) {
  // Declared before the connection, which is given a pointer to it, so it is destroyed after the
  // connection.
  EverythingSerious serious;
  class Conn : public OVConnection {
   public:
    Conn(OVContext *ctx, SeverityClassifier *c)
        : OVConnection(ctx, "u", "p", "SRV", nullptr, c, "app", false) {
      attach();
    }
  } conn(ctx_.get(), &serious);
  // Severity 0 is informational under the default classifier, so a serious category here can come
  // only from the one passed in.
  auto b = ErrorBundle::create(ctx_->handle(), conn.handle(), "t", 0, BUNDLE_SERVER_MESSAGE, 1);
  EXPECT_EQ(b->category(), BUNDLE_CAT_SERIOUS);
}

}  // namespace
