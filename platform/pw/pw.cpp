// The common-services layer: contexts, locales, date-time breakdown and
// comparison, byte-wise text comparison.
#include "platform/pw/pw.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

// Contexts and locales exchange the charset by copying the string, so neither depends on the
// other's lifetime.
struct pw_context_s {
  int version = 0;
  // Marks the context with static storage, which pw_ctx_drop must refuse because it was never made
  // with new.
  bool global = false;
  void *userdata = nullptr;
  PW_MSGFUNC msgfunc = nullptr;
  std::string charset = PW_DEFAULT_CHARSET;
};

struct pw_locale_s {
  std::string charset;
};

namespace {

// Days from 1970-01-01 to 1900-01-01 (negative): the calendar arithmetic
// below works on days since 1970.
constexpr int64_t kEpochShift = -25567;

// Proleptic Gregorian calendar, valid for any day count an int32_t holds.
void CivilFromDays(int64_t z, int64_t &y, int &m, int &d) {
  // Moves day 0 to 0000-03-01, so a leap day is the last day of a counted year and the month
  // lengths follow one formula. For 1900-01-01, -25567 becomes 693901: era 4, day 109513 of that
  // era, year 299 of it, day 306 of that year and month index 10, which is January 1; the year is
  // 299 + 1600 + 1 = 1900.
  z += 719468;
  // Integer division truncates toward zero, so a negative count is lowered first: -1 has to fall
  // in era -1, not in era 0.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);  // 1..12
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// Inverse of CivilFromDays: January and February count as months 10 and 11 of the year before.
// 1900-01-01 is worked out in year 1899 and gives -25567, the value of kEpochShift.
int64_t DaysFromCivil(int64_t y, int m, int d) {  // m 1..12
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {  // m 1..12
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// The local static is built once, on first use, even when several threads arrive together. Members
// not listed keep their defaults, so it starts with PW_DEFAULT_CHARSET.
PW_CONTEXT &GlobalContext() {
  static PW_CONTEXT ctx{PW_VERSION_GLOBAL, true};
  return ctx;
}

}  // namespace

extern "C" {

int pw_ctx_alloc(int version, PW_CONTEXT **ctx) {
  if (ctx == nullptr) return PW_FAIL;
  *ctx = nullptr;
  if (version != PW_VERSION_112) return PW_FAIL;
  auto *c = new (std::nothrow) PW_CONTEXT;
  if (c == nullptr) return PW_FAIL;
  c->version = version;
  *ctx = c;
  return PW_SUCCEED;
}

int pw_ctx_drop(PW_CONTEXT *ctx) {
  if (ctx == nullptr || ctx->global) return PW_FAIL;
  delete ctx;
  return PW_SUCCEED;
}

int pw_ctx_global(int version, PW_CONTEXT **ctx) {
  if (ctx == nullptr) return PW_FAIL;
  *ctx = nullptr;
  if (version != PW_VERSION_GLOBAL) return PW_FAIL;
  *ctx = &GlobalContext();
  return PW_SUCCEED;
}

int pw_config(PW_CONTEXT *ctx, int action, int property, void *buffer, int32_t buflen,
              int32_t *outlen) {
  if (ctx == nullptr || buffer == nullptr || (action != PW_SET && action != PW_GET)) return PW_FAIL;
  switch (property) {
    // The address is copied as bytes, so buffer needs no pointer alignment.
    case PW_USERDATA:
      if (buflen != static_cast<int32_t>(sizeof(void *))) return PW_FAIL;
      if (action == PW_SET)
        std::memcpy(&ctx->userdata, buffer, sizeof(void *));
      else
        std::memcpy(buffer, &ctx->userdata, sizeof(void *));
      if (outlen != nullptr) *outlen = static_cast<int32_t>(sizeof(void *));
      return PW_SUCCEED;
    case PW_MESSAGE_CB: {
      auto *slot = static_cast<PW_MSGFUNC *>(buffer);
      if (action == PW_SET)
        ctx->msgfunc = *slot;
      else
        *slot = ctx->msgfunc;
      return PW_SUCCEED;
    }
    case PW_LOC_PROP: {
      auto *loc = static_cast<PW_LOCALE *>(buffer);
      // Copying a string may allocate; the exception is turned into PW_FAIL here because C callers
      // cannot handle it.
      try {
        if (action == PW_SET)
          ctx->charset = loc->charset;
        else
          loc->charset = ctx->charset;
      } catch (const std::bad_alloc &) {
        return PW_FAIL;
      }
      return PW_SUCCEED;
    }
    default:
      return PW_FAIL;
  }
}

int pw_loc_alloc(PW_CONTEXT *ctx, PW_LOCALE **locale) {
  if (locale == nullptr) return PW_FAIL;
  *locale = nullptr;
  if (ctx == nullptr) return PW_FAIL;
  auto *l = new (std::nothrow) PW_LOCALE;
  if (l == nullptr) return PW_FAIL;
  // If the copy fails, the half-made locale is deleted and *locale stays null, so the caller has
  // nothing to drop.
  try {
    l->charset = ctx->charset;
  } catch (const std::bad_alloc &) {
    delete l;
    return PW_FAIL;
  }
  *locale = l;
  return PW_SUCCEED;
}

int pw_loc_drop(PW_CONTEXT *ctx, PW_LOCALE *locale) {
  if (ctx == nullptr || locale == nullptr) return PW_FAIL;
  delete locale;
  return PW_SUCCEED;
}

int pw_locale(PW_CONTEXT *ctx, int action, PW_LOCALE *locale, int type, char *buffer,
              int32_t buflen, int32_t *outlen) {
  if (ctx == nullptr || locale == nullptr || buffer == nullptr || type != PW_SYB_CHARSET)
    return PW_FAIL;
  if (action == PW_SET) {
    size_t len;
    if (buflen == PW_NULLTERM)
      len = std::strlen(buffer);
    else if (buflen >= 0)
      len = static_cast<size_t>(buflen);
    else
      return PW_FAIL;
    try {
      locale->charset.assign(buffer, len);
    } catch (const std::bad_alloc &) {
      return PW_FAIL;
    }
    return PW_SUCCEED;
  }
  if (action != PW_GET || buflen < 1) return PW_FAIL;
  // One byte is kept for the terminator. With "iso_1" and buflen 4 the buffer gets "iso" while
  // outlen reports 5, which is how a caller detects the cut.
  const size_t n = std::min(locale->charset.size(), static_cast<size_t>(buflen) - 1);
  std::memcpy(buffer, locale->charset.data(), n);
  buffer[n] = '\0';
  if (outlen != nullptr) *outlen = static_cast<int32_t>(locale->charset.size());
  return PW_SUCCEED;
}

int pw_dt_crack(PW_CONTEXT *ctx, int datatype, const void *datetime, PW_DATEREC *rec) {
  if (ctx == nullptr || datatype != PW_DATETIME_TYPE || datetime == nullptr || rec == nullptr)
    return PW_FAIL;
  PW_DATETIME dt;
  std::memcpy(&dt, datetime, sizeof dt);
  // Checked before rec is touched, so a failed call leaves it as it was; the upper bound also
  // keeps the hour at 23 or less.
  if (dt.dttime < 0 || dt.dttime >= PW_TICKS_PER_DAY) return PW_FAIL;
  // Widened before the shift is added: the lowest int32_t day count would overflow in 32 bits.
  const int64_t days = static_cast<int64_t>(dt.dtdays) + kEpochShift;
  int64_t y;
  int m, d;
  CivilFromDays(days, y, m, d);
  rec->dateyear = static_cast<int>(y);
  rec->datemonth = m - 1;
  rec->datedmonth = d;
  // Counts from January 1 of the same year, plus one. For dtdays 0 this is -25567 + 25567 + 1 = 1;
  // the weekday below takes -25567 % 7 = -3, and (-3 + 7 + 4) % 7 = 1, a Monday.
  rec->datedyear = static_cast<int>(days - DaysFromCivil(y, 1, 1) + 1);
  // 1970-01-01 was a Thursday (4).
  rec->datedweek = static_cast<int>(((days % 7) + 7 + 4) % 7);
  const int32_t secs = dt.dttime / PW_TICKS_PER_SECOND;
  rec->datehour = secs / 3600;
  rec->dateminute = secs / 60 % 60;
  rec->datesecond = secs % 60;
  // Multiplies before dividing to keep the fraction, then truncates: ticks 1, 2 and 299 give 3, 6
  // and 996 ms.
  rec->datemsecond = dt.dttime % PW_TICKS_PER_SECOND * 10 / 3;
  rec->datetzone = 0;
  return PW_SUCCEED;
}

int pw_dt_make(int year, int month, int mday, int hour, int minute, int second, int msecond,
               PW_DATETIME *out) {
  // The month is tested before DaysInMonth runs, since that function uses it as an array index.
  if (out == nullptr || month < 0 || month > 11 || mday < 1 ||
      mday > DaysInMonth(year, month + 1) || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || msecond < 0 || msecond > 999)
    return PW_FAIL;
  const int64_t days = DaysFromCivil(year, month + 1, mday) - kEpochShift;
  if (days < INT32_MIN || days > INT32_MAX) return PW_FAIL;
  out->dtdays = static_cast<int32_t>(days);
  // Rounding up makes make(crack(x)) == x; 997..999 ms stay in the second.
  const int ticks = std::min((msecond * 3 + 9) / 10, PW_TICKS_PER_SECOND - 1);
  // The largest result is 86399 * 300 + 299 = 25919999, one below PW_TICKS_PER_DAY, so it fits an
  // int and pw_dt_crack accepts it.
  out->dttime = ((hour * 60 + minute) * 60 + second) * PW_TICKS_PER_SECOND + ticks;
  return PW_SUCCEED;
}

int pw_cmp(PW_CONTEXT *ctx, int datatype, const void *first, const void *second, int *result) {
  if (ctx == nullptr || datatype != PW_DATETIME_TYPE || first == nullptr || second == nullptr ||
      result == nullptr)
    return PW_FAIL;
  PW_DATETIME a, b;
  std::memcpy(&a, first, sizeof a);
  std::memcpy(&b, second, sizeof b);
  // Ticks matter only within the same day. Unlike pw_dt_crack, this does not check their range.
  if (a.dtdays != b.dtdays)
    *result = a.dtdays < b.dtdays ? -1 : 1;
  else if (a.dttime != b.dttime)
    *result = a.dttime < b.dttime ? -1 : 1;
  else
    *result = 0;
  return PW_SUCCEED;
}

int pw_strcmp(PW_CONTEXT *ctx, PW_LOCALE * /*locale*/, int type, const char *first,
              int32_t firstlen, const char *second, int32_t secondlen, int *result) {
  if (ctx == nullptr || type != PW_COMPARE || first == nullptr || second == nullptr ||
      result == nullptr)
    return PW_FAIL;
  if ((firstlen < 0 && firstlen != PW_NULLTERM) || (secondlen < 0 && secondlen != PW_NULLTERM))
    return PW_FAIL;
  // With an explicit length, NUL bytes inside the text take part in the comparison; PW_NULLTERM
  // stops at the first one.
  const size_t la = firstlen == PW_NULLTERM ? std::strlen(first) : static_cast<size_t>(firstlen);
  const size_t lb = secondlen == PW_NULLTERM ? std::strlen(second) : static_cast<size_t>(secondlen);
  const int c = std::memcmp(first, second, std::min(la, lb));  // memcmp compares as unsigned char
  // When the shared length is equal, the shorter text sorts first: "abc" against "abcd" gives -1.
  if (c != 0)
    *result = c < 0 ? -1 : 1;
  else
    *result = la == lb ? 0 : (la < lb ? -1 : 1);
  return PW_SUCCEED;
}

}  // extern "C"
