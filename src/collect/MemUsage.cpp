/*
 * Turns captured memory-report lines into six int32 sizes. LoadMembers pairs each line with its
 * destination field and has ParseLine pick the token, which LeadingLong converts. A bad line does
 * not fail the load: its size becomes 0, and a missing token is traced.
 */
#include "src/collect/MemUsage.h"

#include <cctype>
#include <climits>

#include "src/access/OVConnectionHandler.h"
#include "src/core/Trace.h"

namespace {

// The atol rule: leading digits with an optional sign; anything else gives
// 0. Saturates at the int32 range instead of overflowing.
int32_t LeadingLong(const std::string& token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  int64_t value = 0;
  for (; i < token.size() && std::isdigit(static_cast<unsigned char>(token[i])); ++i) {
    value = value * 10 + (token[i] - '0');
    // Capping at 2147483648, one above INT32_MAX, keeps the next multiplication within int64
    // however many digits follow, yet lets "-2147483648" come out exactly. A positive value at the
    // cap is lowered to INT32_MAX below.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t MemUsage::ParseLine(const std::string& line, bool* found) {
  const std::size_t colon = line.find(':');
  const std::size_t start = colon == std::string::npos ? 0 : colon + 1;
  int count = 0;
  std::size_t i = start;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
    if (i >= line.size()) break;
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\n') ++end;
    // In "Size: 10 MB 5120 pages" the tokens after the colon are 10, MB and 5120, so 5120 is
    // returned. The flag reports only that a third token exists: a non-numeric one gives 0 and
    // true.
    if (++count == 3) {
      *found = true;
      return LeadingLong(line.substr(i, end - i));
    }
    i = end;
  }
  *found = false;
  return 0;
}

bool MemUsage::AnySet() const {
  return CodeSize != 0 || kernelStructSize != 0 || pageCacheSize != 0 || procBufferSize != 0 ||
         procHeaderSize != 0 || serverStructSize != 0;
}

int MemUsage::LoadMembers(const OVConnectionHandler* handler) {
  trace(TRACE_MSG, "MSG: Inside MemUsage::LoadMembers()\n");
  struct Size {
    const std::string& line;
    int32_t* size;
    const char* name;
  };
  // Without a handler the sizes keep their present values, 0 in a new object.
  if (handler == nullptr) return 0;
  const Size sizes[] = {
      {handler->GetrwCodeSize(), &CodeSize, "CodeSize"},
      {handler->GetrwKernelStructSize(), &kernelStructSize, "kernelStructSize"},
      {handler->GetrwPageCacheSize(), &pageCacheSize, "pageCacheSize"},
      {handler->GetrwProcBufferSize(), &procBufferSize, "procBufferSize"},
      {handler->GetrwProcHeaderSize(), &procHeaderSize, "procHeaderSize"},
      {handler->GetrwServerStructSize(), &serverStructSize, "serverStructSize"},
  };
  for (const Size& s : sizes) {
    bool found = false;
    *s.size = ParseLine(s.line, &found);
    if (!found) trace(TRACE_ERR, "ERR: expected valid long value for %s.\n", s.name);
  }
  return 0;
}
