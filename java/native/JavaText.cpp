// Conversions between client texts and Java Strings.
#include "java/native/JavaText.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Both directions go through a temporary buffer of UTF-16 units: client bytes are converted into
// it and handed to NewString, or a String's region is copied into it and converted to client
// bytes. Each buffer is sized for the worst case before the converter runs, then the result is cut
// to the length it reports. The equal sizes checked here let uint16_t buffers be passed where JNI
// wants jchar.
static_assert(sizeof(jchar) == sizeof(uint16_t), "a Java char is one UTF-16 unit");

// The volatile pointer keeps the compiler from dropping these stores as dead writes to memory
// about to be freed.
void Wipe(void* data, std::size_t size) {
  if (size == 0) return;
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// Clears the units when it goes.
struct Units {
  std::vector<uint16_t> data;
  ~Units() { Wipe(data.data(), data.size() * sizeof(uint16_t)); }
};

}  // namespace

void WipeText(std::string& text) {
  Wipe(text.data(), text.size());
  text.clear();
}

jstring NewJavaString(JNIEnv* env, const YOXCONV_HANDLE* converter, const char* text,
                      std::size_t length) {
  std::vector<uint16_t> units;
  std::size_t produced = 0;
  try {
    // No client character set takes fewer than one byte per UTF-16 unit.
    units.resize(length + 1);
  } catch (const std::bad_alloc&) {
    // With length 0 the conversion is skipped, so an allocation failure yields the empty String.
    length = 0;
  }
  if (length > 0 && yoxconv_yoxstrFromS(converter, text, length, units.data(), units.size(),
                                        &produced) != YOX_SUCCEED)
    produced = 0;
  if (produced > static_cast<std::size_t>(INT32_MAX)) produced = 0;
  const jchar none = 0;
  const jchar* chars = produced > 0 ? reinterpret_cast<const jchar*>(units.data()) : &none;
  jstring result = env->NewString(chars, static_cast<jsize>(produced));
  if (env->ExceptionCheck()) {
    if (result != nullptr) env->DeleteLocalRef(result);
    return nullptr;
  }
  return result;
}

bool GetClientText(JNIEnv* env, const YOXCONV_HANDLE* converter, jstring text, std::string& out) {
  WipeText(out);
  if (text == nullptr) return false;
  const jsize count = env->GetStringLength(text);
  if (env->ExceptionCheck() || count < 0) return false;
  Units units;
  try {
    units.data.resize(static_cast<std::size_t>(count) + 1);
    // Up to four bytes of client text per unit (the widest EUC forms).
    out.resize(static_cast<std::size_t>(count) * 4 + 2);
  } catch (const std::bad_alloc&) {
    WipeText(out);
    return false;
  }
  env->GetStringRegion(text, 0, count, reinterpret_cast<jchar*>(units.data.data()));
  if (env->ExceptionCheck()) {
    WipeText(out);
    return false;
  }
  std::size_t written = 0;
  if (yoxconv_yoxstrToS(converter, units.data.data(), static_cast<std::size_t>(count), out.data(),
                        out.size(), &written) != YOX_SUCCEED) {
    WipeText(out);
    return false;
  }
  // Clears the unused tail first, because shrinking would put it beyond the size() that WipeText
  // covers. For 3 units out has 14 bytes; with 3 written, 11 are cleared here.
  Wipe(out.data() + written, out.size() - written);
  out.resize(written);
  return true;
}
