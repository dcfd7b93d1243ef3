// Clock: the Zarnex Server's time at the last catalog load, the seconds
// since the reading before (interval) and their sum since the first reading
// (elapsed).
//
// The server's date-time (days since 1900-01-01 and 1/300-second ticks) is
// broken down into its calendar fields and taken as the server's wall-clock
// time as it is, without a time-zone conversion, so intervals never jump at
// a change of the client's zone or summer time. The timestamp text is that
// wall-clock time in the one fixed form "YYYY-MM-DD HH:MM:SS" (milliseconds
// dropped); before the first reading it is the text of time 0,
// "1900-01-01 00:00:00".
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "src/core/Base.h"
#include "vkl.h"

class Clock : public Base {
 public:
  using Time = std::chrono::sys_seconds;

  Clock();
  ~Clock() = default;

  // Takes a new reading of the server's time. 0; 1 when the date-time
  // cannot be broken down (crackFailed set) or gives no valid date; the
  // raw time is replaced in either case, everything else keeps its values.
  int Update(const VKL_DATETIME& raw, bool* crackFailed);
  // Back to the state after construction (no interval spans a new
  // connection).
  void Reset();

  // Seconds from 1900-01-01 00:00:00 to a calendar moment; the date is
  // checked (month 1..12, day within the month, year 1753..9999), false
  // when it is not valid.
  static bool MakeTime(int year, int month, int mday, int hour, int minute, int second, Time* out);
  // The fixed timestamp form of a moment.
  static std::string FormatTime(Time t);

  const VKL_DATETIME& GetRawTime() const { return rawTime_; }
  Time GetCurrentTime() const { return currentTime_; }
  Time GetPrevTime() const { return prevTime_; }
  const std::string& GetTimestampText() const { return timestamp_; }
  int32_t GetInterval() const { return interval_; }
  int32_t GetElapsed() const { return elapsed_; }
  // Whether a reading has been taken since construction or Reset.
  bool HasReading() const { return hasReading_; }

 private:
  VKL_DATETIME rawTime_{0, 0};
  Time currentTime_{};
  Time prevTime_{};
  std::string timestamp_;
  int32_t interval_ = 0;
  int32_t elapsed_ = 0;
  bool hasReading_ = false;
};
