/*
 * Checks the platform layer for dates, comparisons, locales and context settings. The calls return
 * PW_SUCCEED or PW_FAIL and deliver their results through pointers. Dates are days from the first
 * of January 1900 plus ticks of 1/300 second; they are broken into fields, put together again and
 * compared. The fixture gives each test its own context, while the last tests deal with versions
 * and the one global context.
 */
#include "platform/pw/pw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "vkl.h"

namespace {

// This compares sizes alone; a change in the order of the fields would still pass.
static_assert(sizeof(PW_DATETIME) == sizeof(VKL_DATETIME));

// A failed allocation in SetUp skips the test body. TearDown drops the context and checks the
// result, so a test must not drop ctx itself.
class PwTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &ctx), PW_SUCCEED); }
  void TearDown() override { EXPECT_EQ(pw_ctx_drop(ctx), PW_SUCCEED); }
  PW_CONTEXT* ctx = nullptr;
};

// Months count from 0, days of the month and of the year from 1, and weekdays from Sunday as 0.
// Milliseconds are cut, not rounded: 299 ticks are 996.67 ms and give 996. 300 * 3661 ticks are
// one hour, one minute and one second, and day -1 with 150 ticks is half a second into the last
// day of 1899.
TEST_F(PwTest, CrackBreaksDownDaysAndTicks) {
  struct Case { int32_t days, ticks; int year, month, mday, yday, wday, hour, min, sec, ms; };
  const Case cases[] = {
      {0, 0, 1900, 0, 1, 1, 1, 0, 0, 0, 0},              // a Monday
      {58, 0, 1900, 1, 28, 59, 3, 0, 0, 0, 0},
      {59, 0, 1900, 2, 1, 60, 4, 0, 0, 0, 0},            // 1900 is no leap year
      {36523, 299, 1999, 11, 31, 365, 5, 0, 0, 0, 996},
      {36583, 300 * 3661, 2000, 1, 29, 60, 2, 1, 1, 1, 0},  // 2000 is
      {46020, 25919999, 2025, 11, 31, 365, 3, 23, 59, 59, 996},
      {-1, 150, 1899, 11, 31, 365, 0, 0, 0, 0, 500},
  };
  for (const Case& c : cases) {
    const PW_DATETIME dt{c.days, c.ticks};
    PW_DATEREC rec{};
    ASSERT_EQ(pw_dt_crack(ctx, PW_DATETIME_TYPE, &dt, &rec), PW_SUCCEED) << c.days;
    EXPECT_EQ(rec.dateyear, c.year) << c.days;
    EXPECT_EQ(rec.datemonth, c.month) << c.days;
    EXPECT_EQ(rec.datedmonth, c.mday) << c.days;
    EXPECT_EQ(rec.datedyear, c.yday) << c.days;
    EXPECT_EQ(rec.datedweek, c.wday) << c.days;
    EXPECT_EQ(rec.datehour, c.hour) << c.days;
    EXPECT_EQ(rec.dateminute, c.min) << c.days;
    EXPECT_EQ(rec.datesecond, c.sec) << c.days;
    EXPECT_EQ(rec.datemsecond, c.ms) << c.days;
    EXPECT_EQ(rec.datetzone, 0);
  }
}

TEST_F(PwTest, CrackRefusesBadInput) {
  PW_DATEREC rec{};
  // A day's ticks run from 0 to PW_TICKS_PER_DAY - 1, so both values here lie just outside. Days
  // may be negative, but ticks may not.
  const PW_DATETIME late{0, PW_TICKS_PER_DAY}, negative{0, -1}, ok{0, 0};
  EXPECT_EQ(pw_dt_crack(ctx, PW_DATETIME_TYPE, &late, &rec), PW_FAIL);
  EXPECT_EQ(pw_dt_crack(ctx, PW_DATETIME_TYPE, &negative, &rec), PW_FAIL);
  EXPECT_EQ(pw_dt_crack(ctx, 13, &ok, &rec), PW_FAIL);
  EXPECT_EQ(pw_dt_crack(nullptr, PW_DATETIME_TYPE, &ok, &rec), PW_FAIL);
  EXPECT_EQ(pw_dt_crack(ctx, PW_DATETIME_TYPE, nullptr, &rec), PW_FAIL);
}

TEST_F(PwTest, MakeIsTheInverseOfCrack) {
  for (int32_t days = -800000; days <= 800000; days += 997) {
    // The mask keeps the tick count from going negative for days before 1900. Its largest value,
    // 32767 * 791, is still below one day.
    const PW_DATETIME dt{days, (days & 0x7fff) * 791 % PW_TICKS_PER_DAY};
    PW_DATEREC rec{};
    ASSERT_EQ(pw_dt_crack(ctx, PW_DATETIME_TYPE, &dt, &rec), PW_SUCCEED);
    PW_DATETIME back{};
    ASSERT_EQ(pw_dt_make(rec.dateyear, rec.datemonth, rec.datedmonth, rec.datehour,
                         rec.dateminute, rec.datesecond, rec.datemsecond, &back),
              PW_SUCCEED);
    EXPECT_EQ(back.dtdays, dt.dtdays);
    // The ticks come back exactly although the milliseconds were cut: 299 ticks became 996 ms,
    // which is 298.8 ticks and rounds to 299 again. The cut loses less than 0.3 of a tick.
    EXPECT_EQ(back.dttime, dt.dttime);
  }
  PW_DATETIME out{};
  // Month 1 is February, so this is a leap day in a year that has none.
  EXPECT_EQ(pw_dt_make(1900, 1, 29, 0, 0, 0, 0, &out), PW_FAIL);
  EXPECT_EQ(pw_dt_make(2000, 1, 29, 0, 0, 0, 0, &out), PW_SUCCEED);
  EXPECT_EQ(pw_dt_make(2000, 12, 1, 0, 0, 0, 0, &out), PW_FAIL);
  EXPECT_EQ(pw_dt_make(2000, 0, 1, 24, 0, 0, 0, &out), PW_FAIL);
  // 999 ms are 299.7 ticks. Rounded up to 300 they would fill the day completely, so the result
  // stays at the day's last tick.
  ASSERT_EQ(pw_dt_make(2000, 0, 1, 23, 59, 59, 999, &out), PW_SUCCEED);
  EXPECT_EQ(out.dttime, PW_TICKS_PER_DAY - 1);
}

TEST_F(PwTest, CompareOrdersDaysThenTicks) {
  struct Case { PW_DATETIME a, b; int sign; };
  const Case cases[] = {
      {{1, 0}, {0, 25919999}, 1}, {{5, 10}, {5, 11}, -1}, {{5, 10}, {5, 10}, 0},
      {{-3, 0}, {2, 0}, -1},
  };
  for (const Case& c : cases) {
    int r = 99;
    ASSERT_EQ(pw_cmp(ctx, PW_DATETIME_TYPE, &c.a, &c.b, &r), PW_SUCCEED);
    // The size of the result is left open and just its sign counts, so it is reduced to -1, 0 or
    // 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
  int r = 0;
  EXPECT_EQ(pw_cmp(ctx, 7, &cases[0].a, &cases[0].b, &r), PW_FAIL);
}

// A given length cuts the text, so "abcX" and "abcY" are equal over three bytes, and a text that
// is the start of another sorts before it.
TEST_F(PwTest, StrcmpIsByteWise) {
  struct Case { const char* a; int32_t alen; const char* b; int32_t blen; int sign; };
  const Case cases[] = {
      {"B", PW_NULLTERM, "a", PW_NULLTERM, -1},
      {"abc", PW_NULLTERM, "abc", PW_NULLTERM, 0},
      {"ab", PW_NULLTERM, "abc", PW_NULLTERM, -1},
      {"abcX", 3, "abcY", 3, 0},
      {"\xe9", PW_NULLTERM, "z", PW_NULLTERM, 1},  // bytes compare unsigned
      {"", PW_NULLTERM, "", 0, 0},
  };
  for (const Case& c : cases) {
    int r = 99;
    ASSERT_EQ(pw_strcmp(ctx, nullptr, PW_COMPARE, c.a, c.alen, c.b, c.blen, &r), PW_SUCCEED);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  int r = 0;
  // A negative length is refused unless it is PW_NULLTERM.
  EXPECT_EQ(pw_strcmp(ctx, nullptr, PW_COMPARE, "a", -2, "b", PW_NULLTERM, &r), PW_FAIL);
  EXPECT_EQ(pw_strcmp(ctx, nullptr, 1, "a", PW_NULLTERM, "b", PW_NULLTERM, &r), PW_FAIL);
}

TEST_F(PwTest, LocaleCharsetDefaultSetAndTruncatedGet) {
  PW_LOCALE* loc = nullptr;
  ASSERT_EQ(pw_loc_alloc(ctx, &loc), PW_SUCCEED);
  char buf[256];
  int32_t len = -1;
  ASSERT_EQ(pw_locale(ctx, PW_GET, loc, PW_SYB_CHARSET, buf, sizeof buf, &len), PW_SUCCEED);
  EXPECT_STREQ(buf, PW_DEFAULT_CHARSET);
  EXPECT_EQ(len, 5);
  char name[] = "cp1252";
  ASSERT_EQ(pw_locale(ctx, PW_SET, loc, PW_SYB_CHARSET, name, PW_NULLTERM, nullptr), PW_SUCCEED);
  // Four bytes hold three characters and the terminator. The length still reports the full 6, so a
  // caller can tell that the name was cut.
  char small[4];
  // Filled with a visible character, so a missing terminator would not go unnoticed.
  std::memset(small, 'x', sizeof small);
  ASSERT_EQ(pw_locale(ctx, PW_GET, loc, PW_SYB_CHARSET, small, sizeof small, &len), PW_SUCCEED);
  EXPECT_STREQ(small, "cp1");
  EXPECT_EQ(len, 6);
  EXPECT_EQ(pw_locale(ctx, PW_GET, loc, PW_SYB_CHARSET, small, 0, &len), PW_FAIL);
  EXPECT_EQ(pw_locale(ctx, PW_GET, loc, 8, buf, sizeof buf, &len), PW_FAIL);
  char partial[] = "utf8junk";
  // The explicit length takes "utf8" and leaves the rest of the buffer out.
  ASSERT_EQ(pw_locale(ctx, PW_SET, loc, PW_SYB_CHARSET, partial, 4, nullptr), PW_SUCCEED);

  // The context copies the locale's character set; the locale may go.
  ASSERT_EQ(pw_config(ctx, PW_SET, PW_LOC_PROP, loc, PW_UNUSED, nullptr), PW_SUCCEED);
  ASSERT_EQ(pw_loc_drop(ctx, loc), PW_SUCCEED);
  // A new locale starts with the character set of its context, which makes the copied name visible
  // here.
  PW_LOCALE* fresh = nullptr;
  ASSERT_EQ(pw_loc_alloc(ctx, &fresh), PW_SUCCEED);
  ASSERT_EQ(pw_locale(ctx, PW_GET, fresh, PW_SYB_CHARSET, buf, sizeof buf, &len), PW_SUCCEED);
  EXPECT_STREQ(buf, "utf8");
  EXPECT_EQ(pw_loc_drop(ctx, fresh), PW_SUCCEED);
}

int Ignore(PW_CONTEXT*, const char*) { return 1; }

TEST_F(PwTest, UserDataKeepsTheWholePointer) {
  // The value has bits above the lower 32, so storing it in a 32-bit field would change it. The
  // mask fits it to platforms with small pointers, and it is not dereferenced.
  void* owner = reinterpret_cast<void*>(static_cast<uintptr_t>(0x7fabcdef12345678ULL & UINTPTR_MAX));
  int32_t len = 0;
  // The setting takes the address of the pointer and the size of a pointer. A length of 4 is
  // refused below where pointers are wider.
  ASSERT_EQ(pw_config(ctx, PW_SET, PW_USERDATA, &owner, sizeof owner, nullptr), PW_SUCCEED);
  void* back = nullptr;
  ASSERT_EQ(pw_config(ctx, PW_GET, PW_USERDATA, &back, sizeof back, &len), PW_SUCCEED);
  EXPECT_EQ(back, owner);
  EXPECT_EQ(len, static_cast<int32_t>(sizeof(void*)));
  if (sizeof(void*) != 4) {
    EXPECT_EQ(pw_config(ctx, PW_SET, PW_USERDATA, &owner, 4, nullptr), PW_FAIL);
  }
  PW_MSGFUNC fn = &Ignore, got = nullptr;
  ASSERT_EQ(pw_config(ctx, PW_SET, PW_MESSAGE_CB, &fn, PW_UNUSED, nullptr), PW_SUCCEED);
  ASSERT_EQ(pw_config(ctx, PW_GET, PW_MESSAGE_CB, &got, PW_UNUSED, nullptr), PW_SUCCEED);
  EXPECT_EQ(got, &Ignore);
  EXPECT_EQ(pw_config(ctx, PW_SET, 9999, &fn, PW_UNUSED, nullptr), PW_FAIL);
}

TEST(PwContext, VersionsAndTheGlobalContext) {
  // The start value is not null, so the test can see that a refused version clears the output.
  PW_CONTEXT* ctx = reinterpret_cast<PW_CONTEXT*>(1);
  EXPECT_EQ(pw_ctx_alloc(100, &ctx), PW_FAIL);
  EXPECT_EQ(ctx, nullptr);
  PW_CONTEXT* g1 = nullptr;
  PW_CONTEXT* g2 = nullptr;
  ASSERT_EQ(pw_ctx_global(PW_VERSION_GLOBAL, &g1), PW_SUCCEED);
  ASSERT_EQ(pw_ctx_global(PW_VERSION_GLOBAL, &g2), PW_SUCCEED);
  EXPECT_EQ(g1, g2);
  // Both calls returned the same shared context, so dropping it through one pointer would pull it
  // away from the other holder.
  EXPECT_EQ(pw_ctx_drop(g1), PW_FAIL);
  EXPECT_EQ(pw_ctx_global(112, &g1), PW_FAIL);
  EXPECT_EQ(pw_ctx_drop(nullptr), PW_FAIL);
}

}  // namespace
