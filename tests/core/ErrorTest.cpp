#include "src/core/Error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "src/core/Base.h"
#include "src/core/Messages.h"
#include "tests/core/CoreTestSupport.h"

namespace {

// The public names of sources and severities are the reporter's own values.
static_assert(VKL_SRC_UNKNOWN_SERVER == ERR_SRC_UNKNOWN_SERVER && VKL_SRC_CORVATH == ERR_SRC_CORVATH &&
              VKL_SRC_LIBRARY == ERR_SRC_LIBRARY && VKL_SRC_NR == ERR_SRC_NR &&
              VKL_SRC_ZARNEX == ERR_SRC_ZARNEX && VKL_SRC_VELKOR == ERR_SRC_VELKOR);
static_assert(VKL_SEV_REFUSED == ERR_SEV_REFUSED && VKL_SEV_FAILURE == ERR_SEV_FAILURE);

TEST(MapSeverity, FollowsEachSourcesRule) {
  struct Case { int severity, source, mapped; };
  // The source picks the rule. Zarnex turns 10 into 1 and 11 into 3; Velkor gives 1 for 10 but 3
  // for 0. Corvath keeps 1 and 2 and turns 0 and 4 into 3. The library, the unknown server and
  // unlisted sources such as 6 or -1 pass the severity through unchanged, even when negative.
  const Case cases[] = {
      {10, ERR_SRC_ZARNEX, 1}, {11, ERR_SRC_ZARNEX, 3}, {10, ERR_SRC_VELKOR, 1},
      {0, ERR_SRC_VELKOR, 3},  {0, ERR_SRC_NR, 1},      {5, ERR_SRC_NR, 3},
      {1, ERR_SRC_CORVATH, 1}, {2, ERR_SRC_CORVATH, 2}, {4, ERR_SRC_CORVATH, 3},
      {0, ERR_SRC_CORVATH, 3}, {7, ERR_SRC_LIBRARY, 7}, {5, 6, 5},
      {3, ERR_SRC_UNKNOWN_SERVER, 3}, {-4, -1, -4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Error::MapSeverity(c.severity, c.source), c.mapped)
        << "severity " << c.severity << " source " << c.source;
}

TEST(Messages, TableHoldsThirtyEightTexts) {
  EXPECT_STREQ(Error::GetDefaultMessage(0), "Success.");
  EXPECT_STREQ(Error::GetDefaultMessage(10), "Invalid ClientId or ClientId does not exist.");
  EXPECT_STREQ(Error::GetDefaultMessage(37), "Internal error.");
  // Codes run from 0 to 37. One step outside on either side gives an empty text, never null, so
  // callers can copy it directly.
  EXPECT_STREQ(Error::GetDefaultMessage(38), "");
  EXPECT_STREQ(Error::GetDefaultMessage(-1), "");
  for (int code = 0; code < kMessageCount; ++code) {
    const std::string text = kMessageTable[code];
    ASSERT_FALSE(text.empty()) << code;
    // Only the login-setup message lacks its full stop.
    EXPECT_EQ(text.back() == '.', code != 36) << code << ": " << text;
  }
}

class PreReport : public ::testing::Test {
 protected:
  RecordingReporter r;
};

TEST_F(PreReport, DeliversTableTextSetMessageOnceAndEmptyOutOfRange) {
  EXPECT_EQ(r.error.DoErrCallback(10, 3, ERR_SRC_LIBRARY, 16), 0);
  // A set message serves one report only: the second delivery carries "x" and the third is back to
  // the table text. Code 5701 has no table text and none was set, so the fourth carries an empty
  // one.
  r.error.SetMessage("x");
  EXPECT_EQ(r.error.DoErrCallback(10, 3, ERR_SRC_LIBRARY, 16), 0);
  EXPECT_EQ(r.error.DoErrCallback(10, 3, ERR_SRC_LIBRARY, 16), 0);
  EXPECT_EQ(r.error.DoErrCallback(5701, 11, ERR_SRC_ZARNEX, 51), 0);
  // An ASSERT, because the lines below index the four reports.
  ASSERT_EQ(Reports().size(), 4u);
  EXPECT_EQ(Reports()[0].message, "Invalid ClientId or ClientId does not exist.");
  EXPECT_EQ(Reports()[1].message, "x");
  EXPECT_EQ(Reports()[2].message, "Invalid ClientId or ClientId does not exist.");
  EXPECT_EQ(Reports()[3].message, "");
  const Report& last = Reports()[3];
  EXPECT_EQ(last.clientId, 7);
  EXPECT_EQ(last.code, 5701);
  EXPECT_EQ(last.severity, 11);
  EXPECT_EQ(last.mapped, 3);
  EXPECT_EQ(last.source, ERR_SRC_ZARNEX);
  EXPECT_EQ(last.functionId, 51);
  EXPECT_TRUE(r.error.GetMessage().empty());
}

TEST_F(PreReport, UnregisteredClientGetsNothingAndKeepsMessage) {
  Error other(VKL_API_VER_PRE11_1);
  other.SetClientId(8);
  other.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&RecordReport));
  other.SetMessage("pending");
  // Only client 7 is registered, so the report for 8 returns 1. The message stays pending because
  // it was not delivered.
  EXPECT_EQ(other.DoErrCallback(1, 3, ERR_SRC_LIBRARY, 0), 1);
  EXPECT_EQ(other.GetMessage(), "pending");
  // The process reporter (client id 0) is never registered.
  Error process(VKL_API_VER_PRE11_1);
  process.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&RecordReport));
  EXPECT_EQ(process.DoErrCallback(1, 3, ERR_SRC_LIBRARY, 0), 1);
  EXPECT_TRUE(Reports().empty());
}

TEST(ErrorReport, NoRegistryMeansNoClient) {
  // The list of reports is shared by the whole process and may still hold those of an earlier
  // test.
  Reports().clear();
  Error e(VKL_API_VER_PRE11_1);
  e.SetClientId(7);
  e.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&RecordReport));
  EXPECT_EQ(e.DoErrCallback(1, 3, ERR_SRC_LIBRARY, 0), 1);
  EXPECT_TRUE(Reports().empty());
}

TEST(ErrorReport, VersionNoneDeliversNothingAndClearsMessage) {
  FakeRegistry registry(3);
  Error e;
  e.SetClientId(3);
  e.SetMessage("m");
  // The client is known, so the report counts as done and returns 0 although no version, and so no
  // convention, is set. The message is used up all the same.
  EXPECT_EQ(e.DoErrCallback(1, 3, ERR_SRC_LIBRARY, 0), 0);
  EXPECT_TRUE(e.GetMessage().empty());
}

TEST(ErrorReport, HandlerOfTheOtherConventionIsRefused) {
  Error e(VKL_API_VER_11_1);
  auto ex = [](int, int, void*) { return 0; };
  VKL_CALLBACK cb = ex;
  EXPECT_EQ(e.SetErrorHandler(cb), nullptr);  // none before
  // A refused handler also returns null, just like a first successful one, so the return value
  // does not show the refusal. The getters do: the earlier handler is still in place.
  EXPECT_EQ(e.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&RecordReport)), nullptr);
  EXPECT_EQ(e.GetErrorHandlerEx(), cb);
  EXPECT_EQ(e.GetErrorHandler(), nullptr);
  Error pre(VKL_API_VER_PRE11_1);
  EXPECT_EQ(pre.SetErrorHandler(cb), nullptr);
  EXPECT_EQ(pre.GetErrorHandlerEx(), nullptr);
}

// A report made from inside the callback neither clobbers nor frees the
// text being delivered.
const char* g_outerText = nullptr;
std::string g_outerCopy;
Error* g_reentrant = nullptr;
int Reentrant(int, int code, int, int, int, const char* message, int) {
  // Acts only on the outer report. The inner one arrives here with code 2 and returns at once,
  // which ends the recursion.
  if (code == 1) {
    g_outerText = message;
    g_outerCopy = message;
    // Replaces the reporter's own message while the outer text is still in use. If the callback
    // had been handed the reporter's buffer, the comparison below would read changed or released
    // memory.
    g_reentrant->SetMessage("inner text that is longer than the outer one, to force a new block");
    g_reentrant->DoErrCallback(2, 3, ERR_SRC_LIBRARY, 0);
    EXPECT_STREQ(message, g_outerCopy.c_str());
  }
  return 0;
}

TEST(ErrorReport, NestedReportLeavesDeliveredTextIntact) {
  FakeRegistry registry(4);
  Error e(VKL_API_VER_PRE11_1);
  e.SetClientId(4);
  e.SetErrorHandler(static_cast<VKL_ERROR_CALLBACK>(&Reentrant));
  g_reentrant = &e;
  e.SetMessage("outer");
  EXPECT_EQ(e.DoErrCallback(1, 3, ERR_SRC_LIBRARY, 0), 0);
  EXPECT_EQ(g_outerCopy, "outer");
  EXPECT_TRUE(e.GetMessage().empty());
}

// 11.1: the details wait under command id 0 while the callback runs.
FakeClient* g_client = nullptr;
// A copy of what the callback saw, since the entry may be gone once the report returns. The -1
// values show that the callback did not run or found no entry.
struct Seen {
  bool present = false;
  int kind = -1;
  ErrorDetails details;
  void* userData = nullptr;
  int commandId = -1;
} g_seen;
int Observe(int, int commandId, void* userData) {
  g_seen.commandId = commandId;
  g_seen.userData = userData;
  FakeInfo* f = g_client->infos.Search(0);
  g_seen.present = f != nullptr;
  if (f != nullptr) {
    g_seen.kind = f->kind;
    g_seen.details = f->details;
  }
  return 0;
}

class ExReport : public ::testing::Test {
 protected:
  void SetUp() override {
    g_client = &registry.client();
    // The record is global, so a test whose callback never ran would otherwise read the values of
    // the one before.
    g_seen = Seen{};
    // Any distinct address would do; the test only checks that the same pointer reaches the
    // callback.
    registry.client().userData = &registry;
    error.SetClientId(9);
    error.SetErrorHandler(static_cast<VKL_CALLBACK>(&Observe));
  }
  FakeRegistry registry{9};
  Error error{VKL_API_VER_11_1};
};

TEST_F(ExReport, NewEntryDuringCallbackGoneAfter) {
  error.SetMessage("server said no");
  EXPECT_EQ(error.DoErrCallback(5701, 10, ERR_SRC_ZARNEX, 51), 0);
  EXPECT_TRUE(g_seen.present);
  EXPECT_EQ(g_seen.commandId, 0);
  EXPECT_EQ(g_seen.userData, &registry);
  EXPECT_EQ(g_seen.kind, CMDINFO_KIND_ERROR);
  EXPECT_EQ(g_seen.details.code, 5701);
  EXPECT_EQ(g_seen.details.severity, 10);
  EXPECT_EQ(g_seen.details.mappedSeverity, 1);
  EXPECT_EQ(g_seen.details.source, ERR_SRC_ZARNEX);
  EXPECT_EQ(g_seen.details.message, "server said no");
  EXPECT_EQ(g_seen.details.functionId, 51);
  // With no entry under id 0 beforehand, the report adds one for the length of the callback and
  // removes it again.
  EXPECT_FALSE(registry.client().infos.Contains(0));
  EXPECT_TRUE(error.GetMessage().empty());
}

TEST_F(ExReport, ExistingAlarmEntryBecomesErrorThenAlarmAgain) {
  auto alarm = std::make_unique<FakeInfo>();
  alarm->commandId = 0;
  alarm->kind = CMDINFO_KIND_ALARM;
  // The list takes ownership and the local pointer is empty from here on, so the entry has to be
  // searched for again after the report.
  ASSERT_EQ(registry.client().infos.Insert(std::move(alarm)), 0);
  EXPECT_EQ(error.DoErrCallback(12, 3, ERR_SRC_LIBRARY, 0), 0);
  EXPECT_EQ(g_seen.kind, CMDINFO_KIND_ERROR);
  EXPECT_EQ(g_seen.details.code, 12);
  EXPECT_EQ(g_seen.details.message, "Invalid ViewId.");
  FakeInfo* after = registry.client().infos.Search(0);
  ASSERT_NE(after, nullptr);
  // An entry that was already there is borrowed, not replaced: its kind goes from alarm to error
  // and back, its details are blanked, and it stays in the list.
  EXPECT_EQ(after->kind, CMDINFO_KIND_ALARM);
  EXPECT_EQ(after->details.code, 0);
  EXPECT_EQ(after->details.severity, 0);
  EXPECT_EQ(after->details.mappedSeverity, 0);
  EXPECT_EQ(after->details.source, 0);
  EXPECT_EQ(after->details.functionId, 0);
  EXPECT_EQ(after->details.message, "");
  EXPECT_EQ(registry.client().infos.GetCount(), 1u);
}

TEST(BaseReport, NullReporterOnlyTraces) {
  struct Probe : Base {
    int Fail() const { return ReportError(37, 3, ERR_SRC_LIBRARY, 0); }
    void Say() const { SetErrorMessage("x"); }
  } probe;
  probe.Say();
  // Without a reporter there is nobody to deliver to, so the result is 1, the same as for an
  // unknown client. Setting a message beforehand has to be harmless.
  EXPECT_EQ(probe.Fail(), 1);
}

}  // namespace
