// Reads a fuzzer's bytes as a stream of small values; past the end every
// read gives zero, so any input decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vklfuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t int32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // A small number most of the time, any int32 now and then.
  int32_t number() {
    const uint8_t b = byte();
    if (b < 0xf0) return b;
    if (b < 0xf8) return -static_cast<int32_t>(byte());
    return int32();
  }
  // Up to max bytes, the length read first.
  std::string text(size_t max = 64) {
    const size_t n = std::min<size_t>(byte(), max);
    std::string out;
    while (out.size() < n && !empty()) out.push_back(static_cast<char>(byte()));
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace vklfuzz
