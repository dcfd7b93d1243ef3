// MemUsage: the six sizes of the Zarnex Server's memory-usage report, parsed
// from the report lines its connection handler captured.
#pragma once

#include <cstdint>
#include <string>

#include "src/core/Base.h"

class OVConnectionHandler;

class MemUsage : public Base {
 public:
  explicit MemUsage(Error* error) : Base(error) {}
  ~MemUsage() = default;

  // Fills the six sizes from the handler's captured lines; a missing or
  // malformed line gives 0 for its size. Always 0.
  int LoadMembers(const OVConnectionHandler* handler);

  // The size on one report line: after the first ":" (the whole line when
  // there is none), the third blank-separated token read as a long (leading
  // digits with an optional sign, 0 otherwise); 0 and false when there is
  // no third token.
  static int32_t ParseLine(const std::string& line, bool* found);

  int32_t GetCodeSize() const { return CodeSize; }
  int32_t GetKernelStructSize() const { return kernelStructSize; }
  int32_t GetPageCacheSize() const { return pageCacheSize; }
  int32_t GetProcBufferSize() const { return procBufferSize; }
  int32_t GetProcHeaderSize() const { return procHeaderSize; }
  int32_t GetServerStructSize() const { return serverStructSize; }
  // True when any of the six is non-zero.
  bool AnySet() const;

 private:
  int32_t CodeSize = 0;
  int32_t kernelStructSize = 0;
  int32_t pageCacheSize = 0;
  int32_t procBufferSize = 0;
  int32_t procHeaderSize = 0;
  int32_t serverStructSize = 0;
};
