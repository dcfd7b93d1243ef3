// The catalog's calculations: version codes, memory-usage lines, clock
// readings and the object order.
#include <gtest/gtest.h>

#include <string>

#include "platform/pw/pw.h"
#include "src/collect/Cache.h"
#include "src/collect/CacheBatches.h"
#include "src/collect/Clock.h"
#include "src/collect/MemUsage.h"
#include "src/collect/ZNObject.h"

namespace {

// Checks calculations that need no server, by feeding tables of inputs to the code and comparing
// each result. In most tables the rows stand alone. The clock tables are sequences instead: one
// Clock takes the readings in turn, so a row's result depends on the rows before it and their
// order must not change. Those tests also need a PW context, which their fixture installs and
// removes.
TEST(VersionCode, ByTheFirstFourCharactersOfTheSecondToken) {
  struct Case { const char* text; int32_t code; const char* token; };
  // Code 10 is also the result for whatever matches no known start, including 9.1 and an empty
  // text. "4.9.2" is matched by its first four characters, "4.9."; "4.9" has only three and so
  // falls through to 10.
  const Case cases[] = {
      {"Zarnex Server/4.9.2/EBF 1/P/Sun", 2, "4.9.2"},
      {"Zarnex Server/10.0.1/P", 4, "10.0.1"},
      {"Zarnex Server/11.0/P", 6, "11.0"},
      {"Zarnex Server/11.1.1/P", 8, "11.1.1"},
      {"Zarnex Server/11.5.1/P", 8, "11.5.1"},
      {"Zarnex Server/11.9.2/P", 10, "11.9.2"},
      {"Zarnex Server/12.0/P", 10, "12.0"},
      {"Zarnex Server/12.5/P", 10, "12.5"},
      {"Zarnex Server/9.1/P", 10, "9.1"},
      {"//Zarnex Server///4.9.2//x", 2, "4.9.2"},   // runs of "/" are one separator
      {"Zarnex Server/4.9", 10, "4.9"},             // a short token is taken whole
      {"no separator at all", 10, ""},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    // Starts with a leftover value, so a text without a second token passes only if the call
    // empties the string.
    std::string token = "stale";
    EXPECT_EQ(Cache::VersionCodeOf(c.text, &token), c.code) << c.text;
    EXPECT_EQ(token, c.token) << c.text;
  }
}

TEST(MemUsageLine, TheThirdTokenAfterTheColon) {
  struct Case { const char* line; int32_t size; bool found; };
  // The found flag says that a third token exists, not that it is a number: "x99" gives 0 with
  // found true. Trailing letters are ignored, as in "-42bytes", and a number too large stops at
  // INT32_MAX. In "a:b:c 1 2 3" the tokens after the first colon are "b:c", "1" and "2", hence 2.
  const Case cases[] = {
      {" Code size:      1024.0 Kb  4096 bytes", 4096, true},
      {" Page Cache:\t2.5 Mb\n 2621440 bytes", 2621440, true},
      {"no colon 77", 77, true},  // tokenised whole
      {" Proc Buffers:  12.0 Kb", 0, false},  // two tokens only
      {" Proc Headers:", 0, false},
      {"", 0, false},
      {" Server Structures: 1 Kb x99", 0, true},  // not a number
      {" Kernel Structures: 1 Kb -42bytes", -42, true},
      {" Code size: 1 Kb 99999999999", INT32_MAX, true},
      {"a:b:c 1 2 3", 2, true},  // only the first colon counts
  };
  for (const Case& c : cases) {
    // Begins as the opposite of the expected value, so the check fails if ParseLine leaves it
    // unset.
    bool found = !c.found;
    EXPECT_EQ(MemUsage::ParseLine(c.line, &found), c.size) << c.line;
    EXPECT_EQ(found, c.found) << c.line;
  }
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &ctx), PW_SUCCEED);
    Base::SetPwContext(ctx);
  }
  // Takes the context away from Base before dropping it, so that Base is not left with a pointer
  // to a dropped context.
  void TearDown() override {
    Base::SetPwContext(nullptr);
    pw_ctx_drop(ctx);
  }
  static VKL_DATETIME At(int32_t days, int32_t seconds) {
    return VKL_DATETIME{days, seconds * PW_TICKS_PER_SECOND};
  }
  PW_CONTEXT* ctx = nullptr;
};

TEST_F(ClockTest, ReadingsGiveIntervalAndElapsed) {
  struct Reading { VKL_DATETIME raw; int32_t interval; int32_t elapsed; const char* text; };
  const int32_t day = 46020;  // 2025-12-31
  // The interval counts from the previous reading and elapsed from the first. On the next day at
  // 85 seconds that gives 86400 and 86400 + 85 = 86485. The last row adds 299 ticks, less than a
  // second, so nothing moves.
  const Reading readings[] = {
      {At(day, 0), 0, 0, "2025-12-31 00:00:00"},
      {At(day, 60), 60, 60, "2025-12-31 00:01:00"},
      {At(day, 90), 30, 90, "2025-12-31 00:01:30"},
      {At(day, 85), -5, 85, "2025-12-31 00:01:25"},  // the server's clock went back
      {At(day + 1, 85), 86400, 86485, "2026-01-01 00:01:25"},
      {VKL_DATETIME{day + 1, 85 * 300 + 299}, 0, 86485, "2026-01-01 00:01:25"},  // ticks below a second
  };
  Clock clock;
  EXPECT_EQ(clock.GetTimestampText(), "1900-01-01 00:00:00");
  for (const Reading& r : readings) {
    bool crackFailed = true;
    ASSERT_EQ(clock.Update(r.raw, &crackFailed), 0) << r.text;
    EXPECT_FALSE(crackFailed);
    EXPECT_EQ(clock.GetInterval(), r.interval) << r.text;
    EXPECT_EQ(clock.GetElapsed(), r.elapsed) << r.text;
    EXPECT_EQ(clock.GetTimestampText(), r.text);
  }
  // The next reading counts as a first one again and gives 0 for both, although it lies before the
  // reading above.
  clock.Reset();
  bool crackFailed = false;
  ASSERT_EQ(clock.Update(At(day, 500), &crackFailed), 0);
  EXPECT_EQ(clock.GetInterval(), 0);
  EXPECT_EQ(clock.GetElapsed(), 0);
}

TEST_F(ClockTest, JumpsOfCenturiesSaturateIntervalAndElapsed) {
  struct Reading { VKL_DATETIME raw; int32_t interval; int32_t elapsed; };
  const int32_t day = 46020;       // 2025-12-31
  const int32_t far = 2900000;     // in the 80th century
  // Elapsed is a running sum of the clamped intervals, itself clamped, and is not recomputed from
  // the first reading. Returning to the starting day therefore gives INT32_MAX + INT32_MIN = -1
  // rather than 0.
  const Reading readings[] = {
      {At(day, 0), 0, 0},
      {At(day, 1080), 1080, 1080},
      {At(far, 0), INT32_MAX, INT32_MAX},
      {At(far, 60), 60, INT32_MAX},  // already as far as it goes
      {At(day, 0), INT32_MIN, -1},
      {At(-53000, 0), INT32_MIN, INT32_MIN},  // 1754, and back again past the floor
      {At(-53000, 30), 30, INT32_MIN + 30},
  };
  Clock clock;
  for (const Reading& r : readings) {
    bool crackFailed = true;
    ASSERT_EQ(clock.Update(r.raw, &crackFailed), 0) << r.raw.days;
    EXPECT_EQ(clock.GetInterval(), r.interval) << r.raw.days;
    EXPECT_EQ(clock.GetElapsed(), r.elapsed) << r.raw.days;
  }
}

TEST_F(ClockTest, BadReadingsKeepTheClockButTheRawTime) {
  Clock clock;
  bool crackFailed = false;
  ASSERT_EQ(clock.Update(At(46020, 10), &crackFailed), 0);
  ASSERT_EQ(clock.Update(At(46020, 70), &crackFailed), 0);
  // A day's ticks end at PW_TICKS_PER_DAY - 1, so this is the smallest value that is too large.
  const VKL_DATETIME badTicks{46020, PW_TICKS_PER_DAY};
  EXPECT_EQ(clock.Update(badTicks, &crackFailed), 1);
  EXPECT_TRUE(crackFailed);
  // The raw time is stored even when the reading is refused; the interval and the text checked
  // below keep their earlier values.
  EXPECT_EQ(clock.GetRawTime().ticks, PW_TICKS_PER_DAY);
  const VKL_DATETIME beforeCalendar{-100000, 0};  // before 1753: no valid date
  EXPECT_EQ(clock.Update(beforeCalendar, &crackFailed), 1);
  EXPECT_FALSE(crackFailed);
  EXPECT_EQ(clock.GetInterval(), 60);
  EXPECT_EQ(clock.GetTimestampText(), "2025-12-31 00:01:10");
  // Measured from the last good reading, at 70 seconds, and not from the refused ones: 100 - 70 =
  // 30.
  EXPECT_EQ(clock.Update(At(46020, 100), &crackFailed), 0);
  EXPECT_EQ(clock.GetInterval(), 30);
}

TEST(ZNObjectOrder, ByDatabaseThenObject) {
  struct Case { int32_t d1, o1, d2, o2; bool less, equal; };
  // The object id counts only when the databases are equal: (1,5) comes before (2,1). Ids compare
  // as signed numbers, so -1 comes before 0.
  const Case cases[] = {
      {1, 5, 2, 1, true, false},  {2, 1, 1, 5, false, false}, {3, 4, 3, 7, true, false},
      {3, 7, 3, 7, false, true},  {3, 7, 3, 4, false, false}, {-1, 9, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    const ZNObject a(c.d1, c.o1), b(c.d2, c.o2);
    EXPECT_EQ(a < &b, c.less) << c.d1 << "," << c.o1 << " vs " << c.d2 << "," << c.o2;
    EXPECT_EQ(a == &b, c.equal);
  }
  const ZNObject a(1, 1);
  EXPECT_FALSE(a < nullptr);
  EXPECT_FALSE(a == nullptr);
}

TEST(IdentifierName, WhatMayBePastedIntoACommand) {
  struct Case { const char* name; bool ok; };
  // The limit is 30 characters. A digit may not come first, which is why the 30-digit name fails
  // while "a" followed by 29 digits passes. Letters outside ASCII are refused.
  const Case cases[] = {
      {"master", true}, {"db_1", true}, {"#tmp", true}, {"@x$y", true}, {"_a", true},
      {"123456789012345678901234567890", false}, {"a23456789012345678901234567890", true},
      {"a234567890123456789012345678901", false}, {"", false}, {"1db", false},
      {"a b", false}, {"a;drop", false}, {"a..b", false}, {"a\"b", false}, {"\xc3\xa9t\xc3\xa9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsIdentifierName(c.name), c.ok) << c.name;
}

}  // namespace
