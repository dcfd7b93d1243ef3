// Conversions between client character sets, UTF-8 and UTF-16 over iconv.
// Each call opens its own conversion descriptor: an iconv descriptor holds
// shift state and must not be shared between threads.
#include "platform/yoxc/yoxc.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>

#include "platform/yoxc/Converters.h"

namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The byte order is named because plain "UTF-16" may make iconv write a byte-order mark ahead of
// the text.
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif
constexpr const char* kUtf8 = "UTF-8";

// iconv_open signals failure with this value, not with null. It cannot be constexpr because of the
// reinterpret_cast.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvFailed = static_cast<size_t>(-1);

// Owns one iconv descriptor and closes it on every return path; copying is disabled because two
// owners would close it twice.
class Descriptor {
 public:
  Descriptor(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Descriptor() {
    if (cd_ != kNoDescriptor) iconv_close(cd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  bool Ok() const { return cd_ != kNoDescriptor; }
  iconv_t Get() const { return cd_; }

 private:
  iconv_t cd_;
};

// What stands in for input the target cannot take, and how much input a
// refused character spans.
struct Replacement {
  const char* bytes;
  size_t length;
  bool utf16In;  // step over a UTF-16 unit (or a surrogate pair) instead of a byte
};

// Gives the bytes to step over so that one refused character yields one replacement: the pair D83D
// DE00 spans 4 bytes, a lone surrogate 2. Byte input advances by 1, so decoding can pick up again
// at the very next byte. The units are read with memcpy because the char pointer promises no
// alignment.
size_t RefusedInputLength(const char* in, size_t left, bool utf16In) {
  if (!utf16In) return 1;
  if (left < 2) return left;
  uint16_t unit = 0;
  std::memcpy(&unit, in, 2);
  if (unit >= 0xD800 && unit <= 0xDBFF && left >= 4) {
    uint16_t next = 0;
    std::memcpy(&next, in + 2, 2);
    if (next >= 0xDC00 && next <= 0xDFFF) return 4;
  }
  return 2;
}

// Runs iconv until the input is used up, writing the replacement and resuming after each refused
// character. On failure *written stays 0, though out may already hold part of the result.
int Convert(const char* to, const char* from, const char* in, size_t inBytes, char* out,
            size_t capacity, size_t* written, const Replacement& replacement) {
  if (written == nullptr || (in == nullptr && inBytes > 0) || (out == nullptr && capacity > 0))
    return YOX_FAIL;
  *written = 0;
  Descriptor cd(to, from);
  if (!cd.Ok()) return YOX_FAIL;
  char* ip = const_cast<char*>(in);  // iconv's signature; the input is not written
  size_t il = inBytes;
  char* op = out;
  size_t ol = capacity;
  while (il > 0) {
    // iconv moves the pointers and counts past whatever it converted, even when it fails, so ip
    // now points at the refused character and op at the next free byte.
    if (iconv(cd.Get(), &ip, &il, &op, &ol) != kIconvFailed) break;
    if (errno != EILSEQ && errno != EINVAL) return YOX_FAIL;  // E2BIG: out is too small
    const size_t skip = RefusedInputLength(ip, il, replacement.utf16In);
    // The replacement bypasses iconv, so its room is checked here; it must already be encoded in
    // the target character set.
    if (ol < replacement.length) return YOX_FAIL;
    std::memcpy(op, replacement.bytes, replacement.length);
    op += replacement.length;
    ol -= replacement.length;
    ip += skip;
    il -= skip;
    // Puts the descriptor back in its initial state, so nothing left from the refused sequence
    // affects the input after it.
    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
  }
  // A stateful target ends in its initial shift state.
  if (iconv(cd.Get(), nullptr, nullptr, &op, &ol) == kIconvFailed) return YOX_FAIL;
  *written = capacity - ol;
  return YOX_SUCCEED;
}

const char kQuestion[] = {'?'};
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
const char kUtf16Replacement[] = {'\xFD', '\xFF'};
#else
const char kUtf16Replacement[] = {'\xFF', '\xFD'};
#endif
const char kUtf8Replacement[] = {'\xEF', '\xBF', '\xBD'};

int ToUnits(const char* charset, const char* in, size_t inBytes, uint16_t* out, size_t capacity,
            size_t* outUnits) {
  // Convert only sees the local byte count, so a null outUnits has to be caught here. When Convert
  // fails, bytes is still 0 and so is *outUnits.
  if (outUnits == nullptr) return YOX_FAIL;
  size_t bytes = 0;
  const int rc = Convert(kUtf16, charset, in, inBytes, reinterpret_cast<char*>(out),
                         capacity * sizeof(uint16_t), &bytes, {kUtf16Replacement, 2, false});
  *outUnits = bytes / sizeof(uint16_t);
  return rc;
}

int FromUnits(const char* charset, const Replacement& replacement, const uint16_t* in,
              size_t inUnits, char* out, size_t capacity, size_t* outBytes) {
  return Convert(charset, kUtf16, reinterpret_cast<const char*>(in), inUnits * sizeof(uint16_t),
                 out, capacity, outBytes, replacement);
}

}  // namespace

extern "C" {

int yoxconv_HandleGet(int converterId, const YOXCONV_HANDLE** handle) {
  if (handle == nullptr) return YOX_FAIL;
  *handle = nullptr;
  const YOXCONV_HANDLE* converter = yoxc::FindConverter(converterId);
  if (converter == nullptr) return YOX_FAIL;
  // Both directions must be there on this machine.
  Descriptor in(kUtf16, converter->charset);
  // These two descriptors are only a probe and close on return; later conversions open their own,
  // so the handle carries no iconv state.
  Descriptor out(converter->charset, kUtf16);
  if (!in.Ok() || !out.Ok()) return YOX_FAIL;
  *handle = converter;
  return YOX_SUCCEED;
}

// A null handle gives 0, an id no row of the converter table uses.
int yoxconv_HandleId(const YOXCONV_HANDLE* handle) {
  return handle != nullptr ? handle->id : 0;
}

const char* yoxconv_HandleCharset(const YOXCONV_HANDLE* handle) {
  return handle != nullptr ? handle->charset : nullptr;
}

int yoxconv_yoxstrFromS(const YOXCONV_HANDLE* handle, const char* in, size_t inBytes,
                        uint16_t* out, size_t capacity, size_t* outUnits) {
  // Returns before outUnits is touched, so with a null handle the caller's count keeps its old
  // value.
  if (handle == nullptr) return YOX_FAIL;
  return ToUnits(handle->charset, in, inBytes, out, capacity, outUnits);
}

int yoxconv_yoxstrToS(const YOXCONV_HANDLE* handle, const uint16_t* in, size_t inUnits,
                      char* out, size_t capacity, size_t* outBytes) {
  if (handle == nullptr) return YOX_FAIL;
  return FromUnits(handle->charset, {kQuestion, 1, true}, in, inUnits, out, capacity,
                   outBytes);
}

int yoxutf8_yoxstrFromUTF8(const char* in, size_t inBytes, uint16_t* out, size_t capacity,
                           size_t* outUnits) {
  return ToUnits(kUtf8, in, inBytes, out, capacity, outUnits);
}

int yoxutf8_yoxstrToUTF8(const uint16_t* in, size_t inUnits, char* out, size_t capacity,
                         size_t* outBytes) {
  // A lone surrogate has no UTF-8 form; it becomes the three bytes of U+FFFD, so capacity must
  // allow for them.
  return FromUnits(kUtf8, {kUtf8Replacement, 3, true}, in, inUnits, out, capacity, outBytes);
}

}  // extern "C"
