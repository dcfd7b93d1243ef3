// Writing a call's outcome into the Java result object.
#include "java/native/BridgeCall.h"

#include <algorithm>

#include "java/native/Charsets.h"
#include "java/native/ErrorBuffer.h"
#include "java/native/JavaText.h"
#include "java/native/JniCache.h"
#include "vkl.h"

namespace {

// An array field of the result object with its length (0 when null). The
// local reference goes when it does.
class ArrayField {
 public:
  ArrayField(JNIEnv* env, jobject object, jfieldID field)
      : env_(env), array_(static_cast<jarray>(env->GetObjectField(object, field))) {
    // A null field keeps length 0, and since WriteErrors takes the shortest of the six lengths,
    // one null array means that no error is copied at all.
    if (array_ != nullptr) length_ = env->GetArrayLength(array_);
  }
  ~ArrayField() {
    // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so this
    // may run on WriteErrors' early returns too.
    if (array_ != nullptr) env_->DeleteLocalRef(array_);
  }
  ArrayField(const ArrayField&) = delete;
  ArrayField& operator=(const ArrayField&) = delete;

  jarray Get() const { return array_; }
  jsize Length() const { return length_; }

 private:
  JNIEnv* env_;
  jarray array_;
  jsize length_ = 0;
};

// The n values of one number of the entries into an int array.
bool StoreInts(JNIEnv* env, const ArrayField& array, int n, int (*pick)(const BufferedError&)) {
  // With n at 0 the array may be null, so the region call must not be reached.
  if (n == 0) return true;
  // The fixed size relies on WriteErrors capping n at kMaxBufferedErrors.
  jint values[kMaxBufferedErrors];
  const ErrorBuffer& buffer = ErrorBuffer::Current();
  for (int i = 0; i < n; ++i) values[i] = pick(buffer.Entry(i));
  env->SetIntArrayRegion(static_cast<jintArray>(array.Get()), 0, n, values);
  return !env->ExceptionCheck();
}

// Fills the messages first, then the five number arrays. written stays 0 until all six are done;
// false means that a Java exception stopped the copying.
bool WriteErrors(JNIEnv* env, jobject result, int& written) {
  const auto& r = Jni().result;
  written = 0;
  ArrayField messages(env, result, r.messages);
  ArrayField codes(env, result, r.codes);
  ArrayField sources(env, result, r.sources);
  ArrayField functionIds(env, result, r.functionIds);
  ArrayField severities(env, result, r.severities);
  ArrayField mapped(env, result, r.mappedSeverities);
  const ErrorBuffer& buffer = ErrorBuffer::Current();
  // One index i names the same error in all six arrays, so the shortest one sets the limit: with 7
  // errors buffered, five arrays of 10 and one of 4, room is 4 and only entries 0 to 3 are copied.
  jsize room = std::min({messages.Length(), codes.Length(), sources.Length(),
                         functionIds.Length(), severities.Length(), mapped.Length()});
  const int n = std::min(buffer.Count(), static_cast<int>(std::min(room, jsize{kMaxBufferedErrors})));
  const YOXCONV_HANDLE* converter = ClientConverter();
  for (int i = 0; i < n; ++i) {
    const std::string& text = buffer.Entry(i).message;
    jstring message = NewJavaString(env, converter, text.data(), text.size());
    if (message == nullptr) return false;
    env->SetObjectArrayElement(static_cast<jobjectArray>(messages.Get()), i, message);
    // Released in each round, so the loop holds no more than one message reference, however many
    // errors there are.
    env->DeleteLocalRef(message);
    if (env->ExceptionCheck()) return false;
  }
  // The chain stops at the first failure, because no further array may be written while an
  // exception is pending.
  if (!StoreInts(env, codes, n, [](const BufferedError& e) { return e.code; }) ||
      !StoreInts(env, sources, n, [](const BufferedError& e) { return e.source; }) ||
      !StoreInts(env, functionIds, n, [](const BufferedError& e) { return e.functionId; }) ||
      !StoreInts(env, severities, n, [](const BufferedError& e) { return e.severity; }) ||
      !StoreInts(env, mapped, n, [](const BufferedError& e) { return e.mappedSeverity; }))
    return false;
  written = n;
  return true;
}

}  // namespace

BridgeCall::BridgeCall(JNIEnv* env, jobject result) : env_(env), result_(result) {
  ErrorBuffer::Current().Clear();
}

// Covers the paths that return without Finish, so that no error stays behind on the thread.
BridgeCall::~BridgeCall() { ErrorBuffer::Current().Clear(); }

bool BridgeCall::Finish(int code) {
  if (result_ == nullptr || env_->ExceptionCheck()) {
    ErrorBuffer::Current().Clear();
    return false;
  }
  int written = 0;
  const bool ok = WriteErrors(env_, result_, written);
  // Must come after WriteErrors, which reads the entries in place.
  ErrorBuffer::Current().Clear();
  if (!ok) return false;  // the virtual machine's exception is pending
  const auto& r = Jni().result;
  // Elements from index written on are not touched and may still hold an earlier call's errors;
  // errorCount tells the Java side where this call's end.
  env_->SetIntField(result_, r.errorCount, written);
  env_->SetIntField(result_, r.resultCode, code);
  return code == 0;
}

int CheckCount(JNIEnv* env, jint count, jarray array) {
  const jsize length = array != nullptr ? env->GetArrayLength(array) : 0;
  return count >= 1 && count <= length ? 0 : VKL_ERR_INVALID_PARAMETER;
}
