/*
 * Turns the server's raw date-times into a calendar moment, a text and running second counts. A
 * reading is first broken into fields, then checked and combined into a moment, and only then
 * compared with the reading before it. A reading that fails on the way leaves the interval, the
 * sum and the comparison point alone. Reset has to run before readings from a new connection, or
 * the first interval would span both.
 */
#include "src/collect/Clock.h"

#include <cstdio>

#include "src/core/Trace.h"

namespace {

// 1900-01-01 00:00:00, the day the server's date-times count from.
constexpr std::chrono::sys_days kServerEpoch{std::chrono::year{1900} / std::chrono::January / 1};

}  // namespace

Clock::Clock() : currentTime_(kServerEpoch), prevTime_(kServerEpoch), timestamp_(FormatTime(kServerEpoch)) {}

void Clock::Reset() {
  rawTime_ = VKL_DATETIME{0, 0};
  currentTime_ = prevTime_ = Time(kServerEpoch);
  timestamp_ = FormatTime(currentTime_);
  interval_ = 0;
  elapsed_ = 0;
  hasReading_ = false;
}

bool Clock::MakeTime(int year, int month, int mday, int hour, int minute, int second, Time* out) {
  using namespace std::chrono;
  if (year < 1753 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59)
    return false;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(mday)}};
  // The month is tested as an int because std::chrono::month holds small values only. date.ok()
  // then refuses days such as 30 February.
  if (month < 1 || month > 12 || mday < 1 || !date.ok()) return false;
  *out = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
  return true;
}

std::string Clock::FormatTime(Time t) {
  using namespace std::chrono;
  // Moments before 1970 count as negative, so this must round down. Truncation would put
  // 1900-01-01 12:00 on 2 January with a negative time of day.
  const sys_days day = floor<days>(t);
  const year_month_day date(day);
  const hh_mm_ss<seconds> clock(t - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

int Clock::Update(const VKL_DATETIME& raw, bool* crackFailed) {
  *crackFailed = false;
  rawTime_ = raw;
  PW_DATETIME dt{raw.days, raw.ticks};
  PW_DATEREC rec{};
  if (pw_dt_crack(GetPwContext(), PW_DATETIME_TYPE, &dt, &rec) != PW_SUCCEED) {
    *crackFailed = true;
    return 1;
  }
  Time now;
  // The month field counts from 0 and MakeTime expects 1 to 12.
  if (!MakeTime(rec.dateyear, rec.datemonth + 1, rec.datedmonth, rec.datehour, rec.dateminute, rec.datesecond,
                &now))
    return 1;
  currentTime_ = now;
  timestamp_ = FormatTime(now);
  if (hasReading_) {
    // Negative when the server's clock was set back, which then also lowers the elapsed sum.
    const auto diff = (currentTime_ - prevTime_).count();
    interval_ = diff > INT32_MAX ? INT32_MAX : diff < INT32_MIN ? INT32_MIN : static_cast<int32_t>(diff);
    // Saturated as the interval is: a server clock that jumps by decades
    // (or reads as garbage) must not overflow the running total.
    const int64_t total = int64_t{elapsed_} + interval_;
    elapsed_ = total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : static_cast<int32_t>(total);
  } else {
    trace(TRACE_MSG, "MSG: clock.prevTime.seconds() = 0\n");
    interval_ = 0;
    elapsed_ = 0;
  }
  hasReading_ = true;
  prevTime_ = currentTime_;
  return 0;
}
