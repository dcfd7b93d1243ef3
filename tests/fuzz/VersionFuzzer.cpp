// The Zarnex Server's version text as the catalog reads it: any text gives
// one of the known version codes and a token that is a piece of the text.
#include <cstdint>
#include <string>

#include "src/collect/Cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string token = "stale";
  const int32_t code = Cache::VersionCodeOf(text, &token);
  if (code != 2 && code != 4 && code != 6 && code != 8 && code != 10) __builtin_trap();
  if (token.find('/') != std::string::npos) __builtin_trap();
  if (!token.empty() && text.find(token) == std::string::npos) __builtin_trap();
  (void)Cache::VersionCodeOf(text, nullptr);
  return 0;
}
