// The Corvath Server's request texts: every builder against the exact text
// it must send, and the arguments it must refuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pw/pw.h"
#include "src/client/CorvathRequests.h"

namespace {

// A pair of item and statistic. In a request it turns into two quoted names, here "Process ID" and
// "Value for Sample".
constexpr VKL_DATAITEM kProcessId{1, VKL_STAT_VALUE_SAMPLE};
constexpr VKL_DATAITEM kCpuTime{34, VKL_STAT_RATE_SAMPLE};

// A date-time of the system layout for calendar fields (month 1 to 12).
VKL_DATETIME DateTime(int year, int month, int day, int hour, int minute, int second) {
  // pw_dt_make counts months from 0, so December goes in as 11. The check is EXPECT because ASSERT
  // cannot be used in a function that returns a value.
  PW_DATETIME dt{};
  EXPECT_EQ(pw_dt_make(year, month - 1, day, hour, minute, second, 0, &dt), PW_SUCCEED);
  return VKL_DATETIME{dt.dtdays, dt.dttime};
}

struct Golden {
  const char* name;
  // Gets the text to fill and the context of the fixture, and returns 0 for a built request or 1
  // for a refusal.
  std::function<int(std::string&, PW_CONTEXT*)> build;
  const char* text;  // null: the builder must refuse
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Golden& g, std::ostream* out) { *out << g.name; }

// Each text needs quotes for a different reason: a space, an apostrophe, a comma.
const char* const kTexts[] = {"a b", "it's", "x,y"};
const int kSessions[] = {1, 2};
const int kOneSession[] = {7};
const double kRange[] = {1.5, 2.5};
// Has seven digits, one more than the requests print, so it shows the rounding to 1.23457e+06.
const double kBig[] = {1234567};
const int32_t kLongs[] = {-5};
const int kTop[] = {10};
const double kThreshold = 1234567;
const int kIntThreshold = -100;

const Golden kGolden[] = {
    {"DeleteOneSession", [](std::string& t, PW_CONTEXT*) { return BuildCvDeleteData(7, 7, t); },
     "cv_delete_data 7"},
    {"DeleteARange", [](std::string& t, PW_CONTEXT*) { return BuildCvDeleteData(7, 9, t); },
     "cv_delete_data 7,9"},
    {"TerminateRetain",
     [](std::string& t, PW_CONTEXT*) { return BuildCvTerminateRecording(3, 1, t); },
     "cv_terminate_recording 3,retain"},
    {"TerminateDeleteUnsignedId",
     [](std::string& t, PW_CONTEXT*) { return BuildCvTerminateRecording(-1, 0, t); },
     "cv_terminate_recording 4294967295,delete"},
    {"TerminateWithoutKeyword",
     [](std::string& t, PW_CONTEXT*) { return BuildCvTerminateRecording(3, 2, t); }, nullptr},
    {"RecordingSessionTexts",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvRecordingSession("rec", 60, "", "two words", "it's", 1, 2, 0, t);
     },
     "cv_create_recording_session rec,60,NULL,\"two words\",\"it''s\",private,halt,orvane_script"},
    {"RecordingSessionQuotesEveryText",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvRecordingSession("a,b", -2, "say \"hi\"", nullptr, "tab\there", 2, 1, 1, t);
     },
     "cv_create_recording_session \"a,b\",-2,\"say \"\"hi\"\"\",NULL,\"tab\there\",public,"
     "continue,no_script"},
    {"RecordingSessionTextsThatSpellTheNullKeyword",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvRecordingSession("NULL", 60, "null", "", "NuLl", 1, 2, 0, t);
     },
     "cv_create_recording_session \"NULL\",60,\"null\",NULL,\"NuLl\",private,halt,orvane_script"},
    {"RecordingSessionProtection3",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvRecordingSession("rec", 60, "", "", "", 3, 1, 0, t);
     },
     nullptr},
    {"RecordingSessionWithoutFirstText",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvRecordingSession(nullptr, 60, "", "", "", 1, 1, 0, t);
     },
     nullptr},
    {"LatestSessionId", [](std::string& t, PW_CONTEXT*) { return BuildCvLatestSessionId(t); },
     "cv_list latest_session_id"},
    {"InitiateRecording", [](std::string& t, PW_CONTEXT*) { return BuildCvBareRequest(4, t); },
     "cv_initiate_recording"},
    {"TerminatePlayback", [](std::string& t, PW_CONTEXT*) { return BuildCvBareRequest(11, t); },
     "cv_terminate_playback"},
    {"PlaybackByInterval",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvPlaybackSession(kSessions, 2, "", nullptr, 2, 60, 0, 0, 0, "", 1, 1, 1, t);
     },
     "cv_create_playback_session NULL,NULL,60,allow,skip,client,NULL,private,no_script,retain,1,2"},
    {"PlaybackKeywordsAndTexts",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvPlaybackSession(kOneSession, 1, "a b", "b", 1, 60, 1, 1, 1, "x,y", 2, 0, 0,
                                     t);
     },
     "cv_create_playback_session \"a b\",b,Actual,disallow,show,file,\"x,y\",public,"
     "orvane_script,delete,7"},
    {"PlaybackByIntervalStillNeedsItsOtherKeywords",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvPlaybackSession(kSessions, 2, "", "", 2, 60, 2, 0, 0, "", 1, 1, 1, t);
     },
     nullptr},
    {"PlaybackSummarization2HasNoKeyword",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvPlaybackSession(kSessions, 2, "", "", 4, 60, 0, 0, 0, "", 1, 1, 1, t);
     },
     nullptr},
    {"SampleMinusOne", [](std::string& t, PW_CONTEXT*) { return BuildCvPlaybackSample(-1, t); },
     "cv_playback_sample 4294967295"},
    {"View",
     [](std::string& t, PW_CONTEXT*) {
       const VKL_DATAITEM pairs[] = {kProcessId, kCpuTime};
       return BuildCvView(false, "My view", pairs, 2, t);
     },
     "cv_create_view \"My view\",\"Process ID\",\"Value for Sample\",\"CPU Time\","
     "\"Rate for Sample\""},
    {"PlaybackView",
     [](std::string& t, PW_CONTEXT*) { return BuildCvView(true, "v,1", &kProcessId, 1, t); },
     "cv_create_playback_view \"v,1\",\"Process ID\",\"Value for Sample\""},
    {"ViewOfAnUnknownPair",
     [](std::string& t, PW_CONTEXT*) {
       const VKL_DATAITEM pair{153, 1};
       return BuildCvView(false, "v", &pair, 1, t);
     },
     nullptr},
    {"FilterRangeOfDoubles",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kCpuTime, 5, kRange, 2, VKL_DI_TYPE_DOUBLE, c, t);
     },
     "cv_create_filter v,\"CPU Time\",\"Rate for Sample\",range,low,1.5,high,2.5"},
    {"FilterLowLimitLong",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kProcessId, 3, kLongs, 1, VKL_DI_TYPE_LONG, c, t);
     },
     "cv_create_filter v,\"Process ID\",\"Value for Sample\",range,low,-5"},
    {"FilterHighLimitDouble",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kCpuTime, 4, kBig, 1, VKL_DI_TYPE_DOUBLE, c, t);
     },
     "cv_create_filter v,\"CPU Time\",\"Rate for Sample\",range,high,1.23457e+06"},
    {"FilterEqualTexts",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kProcessId, 1, kTexts, 3, VKL_DI_TYPE_CHARP, c, t);
     },
     "cv_create_filter v,\"Process ID\",\"Value for Sample\",eq,\"a b\",\"it''s\",\"x,y\""},
    {"FilterNotEqualDateTimeUnquoted",
     [](std::string& t, PW_CONTEXT* c) {
       const VKL_DATETIME when[] = {DateTime(2026, 12, 19, 4, 5, 6)};
       return BuildCvFilter("v", kProcessId, 2, when, 1, VKL_DI_TYPE_DATIM, c, t);
     },
     "cv_create_filter v,\"Process ID\",\"Value for Sample\",neq,2026/12/19 04:05:06"},
    {"FilterTop",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kCpuTime, 6, kTop, 1, 5, c, t);
     },
     "cv_create_filter v,\"CPU Time\",\"Rate for Sample\",top,10"},
    {"FilterTypeOutOfRange",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kCpuTime, 7, kTop, 1, 5, c, t);
     },
     nullptr},
    {"FilterValueTypeOutOfRange",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kCpuTime, 1, kTop, 1, 7, c, t);
     },
     nullptr},
    {"FilterRangeWithOneValue",
     [](std::string& t, PW_CONTEXT* c) {
       return BuildCvFilter("v", kCpuTime, 5, kRange, 1, VKL_DI_TYPE_DOUBLE, c, t);
     },
     nullptr},
    {"FilterNullText",
     [](std::string& t, PW_CONTEXT* c) {
       const char* const none[] = {nullptr};
       return BuildCvFilter("v", kProcessId, 1, none, 1, VKL_DI_TYPE_CHARP, c, t);
     },
     nullptr},
    {"AlarmDoubleThreshold",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvAlarm("v", kCpuTime, 2, "run, now", &kThreshold, VKL_DI_TYPE_DOUBLE, t);
     },
     "cv_create_alarm v,\"CPU Time\",\"Rate for Sample\",log,\"run, now\",1.23457e+06"},
    {"AlarmIntegerThresholdWithoutText",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvAlarm("v", kProcessId, 1, nullptr, &kIntThreshold, 5, t);
     },
     "cv_create_alarm v,\"Process ID\",\"Value for Sample\",execute,NULL,-100"},
    {"AlarmValueType4",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvAlarm("v", kProcessId, 1, "x", &kIntThreshold, VKL_DI_TYPE_ENUMS, t);
     },
     nullptr},
    {"AlarmActionWithoutKeyword",
     [](std::string& t, PW_CONTEXT*) {
       return BuildCvAlarm("v", kProcessId, 3, "x", &kIntThreshold, 5, t);
     },
     nullptr},
};

// Gives each golden case a context of its own. The date filter needs it; builders that take no
// context ignore it.
class CorvathRequests : public ::testing::TestWithParam<Golden> {
 protected:
  // A fatal failure here keeps the test body from running without a context.
  void SetUp() override { ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &context_), PW_SUCCEED); }
  void TearDown() override { pw_ctx_drop(context_); }
  PW_CONTEXT* context_ = nullptr;
};

TEST_P(CorvathRequests, BuildExactly) {
  const Golden& g = GetParam();
  // Starts out filled, so a builder that appended would fail, and a refusal must empty the text
  // rather than leave it alone.
  std::string text = "left over";
  if (g.text == nullptr) {
    EXPECT_EQ(g.build(text, context_), 1);
    EXPECT_EQ(text, "");
  } else {
    EXPECT_EQ(g.build(text, context_), 0);
    EXPECT_EQ(text, g.text);
  }
}

// The name becomes part of the test name, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Golden, CorvathRequests, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CorvathQuoting, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(CvQuoteText("plain"), "plain");
  EXPECT_EQ(CvQuoteText(""), "");
  EXPECT_EQ(CvQuoteText("a\nb"), "\"a\nb\"");
  EXPECT_EQ(CvQuoteText("'"), "\"''\"");
  EXPECT_EQ(CvQuoteText("NULLS"), "NULLS");
}

TEST(CorvathRequests, DateTimeNeedsAContext) {
  // A valid date, so the null context is what the refusal has to come from.
  const VKL_DATETIME when[] = {DateTime(2026, 1, 2, 3, 4, 5)};
  std::string text;
  EXPECT_EQ(BuildCvFilter("v", kProcessId, 1, when, 1, VKL_DI_TYPE_DATIM, nullptr, text), 1);
}

}  // namespace
