// The trace hook. Methods call it on entry and on failure with a level and a
// printf-style format; it produces no output and nothing may depend on it.
// The format attribute makes the compiler check every call, so a text from
// outside must go through "%s", never be the format itself.
#pragma once

// Trace levels.
inline constexpr int TRACE_ERR = 0;   // lines beginning "ERR:"
inline constexpr int TRACE_MSG = 1;   // lines beginning "MSG:"
inline constexpr int TRACE_STMT = 2;  // statements and computed values, "STMT:"
inline constexpr int TRACE_WRN = 3;   // lines beginning "WRN:"

[[gnu::format(printf, 2, 3)]] inline void trace(int level, const char* format, ...) {
  (void)level;
  (void)format;
}
