// The native methods of orvane.trelko.dornel.DataItem.
#include <jni.h>

#include <cstdlib>
#include <cstring>

#include "java/native/BridgeCall.h"
#include "java/native/Charsets.h"
#include "java/native/JavaText.h"
#include "java/native/JniCache.h"
#include "java/native/ObjectChain.h"
#include "vkl.h"

namespace {

// Which data types a getter reads.
enum class Reads { kText, kDouble, kEnum, kInteger, kLong };

// Only kInteger takes two types; each other getter insists on exactly one, so an ENUMS item read
// with kLong is refused.
bool Accepts(Reads reads, int type) {
  switch (reads) {
    case Reads::kText: return type == VKL_DI_TYPE_CHARP;
    case Reads::kDouble: return type == VKL_DI_TYPE_DOUBLE;
    case Reads::kEnum: return type == VKL_DI_TYPE_ENUMS;
    case Reads::kInteger: return type == VKL_DI_TYPE_ENUMS || type == VKL_DI_TYPE_LONG;
    case Reads::kLong: return type == VKL_DI_TYPE_LONG;
  }
  return false;
}

// Reads the value of the item in a row after checking that the item's data
// type is one the getter reads: the value's 8 bytes mean something else for
// every type, and a text's are a pointer.
int ReadValue(JNIEnv* env, jobject self, jint row, Reads reads, VKL_VALUE& value) {
  ItemTarget target;
  if (!ReadItemTarget(env, self, target)) return VKL_ERR_INVALID_PARAMETER;
  int type = 0;
  // The type is asked for before the value, so a mismatch ends here and no text is handed over
  // that somebody would have to free.
  const int rc = vkl_get_dataitem_type(&target.item, &type);
  if (rc != 0) return rc;
  if (!Accepts(reads, type)) return VKL_ERR_INVALID_DATATYPE;
  // Zeroed so that a text the library leaves unset reads as null, which nGetStrValue tests for.
  std::memset(&value, 0, sizeof value);
  return vkl_get_dataitem_value(target.clientId, target.viewId, &target.item, row, &value);
}

// The shared body of the three integer getters. It makes the BridgeCall itself, so they must not
// make their own: a second one would empty the same thread's error buffer.
jint GetInt(JNIEnv* env, jobject self, jint row, jobject result, Reads reads) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return 0;
  VKL_VALUE value;
  const int rc = ReadValue(env, self, row, reads, value);
  // value is set only when ReadValue succeeds, and Finish is true only for code 0, so an unset
  // value is never read. A 0 returned on failure looks like a real 0; the result object tells them
  // apart.
  return call.Finish(rc) ? value.l : 0;
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL
Java_orvane_trelko_dornel_DataItem_nUpdateDITypeCode(JNIEnv* env, jobject self, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  VKL_DATAITEM item{0, 0};
  if (!ReadDataItem(env, self, item)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  int type = 0;
  const int rc = vkl_get_dataitem_type(&item, &type);
  // On failure the object keeps the type code it had.
  if (rc == 0) env->SetIntField(self, Jni().dataItem.typeCode, type);
  return call.FinishBoolean(rc);
}

extern "C" JNIEXPORT jstring JNICALL Java_orvane_trelko_dornel_DataItem_nGetStrValue(
    JNIEnv* env, jobject self, jint row, jobject result) {
  BridgeCall call(env, result);
  VKL_VALUE value;
  int rc = VKL_ERR_INVALID_PARAMETER;
  if (call.HasResult()) rc = ReadValue(env, self, row, Reads::kText, value);
  jstring text = nullptr;
  if (rc == 0) {
    const char* s = value.s != nullptr ? value.s : "";
    text = NewJavaString(env, ClientConverter(), s, std::strlen(s));
    // The text belongs to this method once the call succeeds, and is freed only after the Java
    // string has been made from it.
    std::free(value.s);
    // Finish is skipped here; the destructor of call empties the error buffer.
    if (text == nullptr) return nullptr;  // the virtual machine's exception is pending
  }
  if (!call.Finish(rc)) {
    // Finish can fail even with rc 0, when filling the result object raises an exception, so the
    // finished string may have to be dropped.
    if (text != nullptr) env->DeleteLocalRef(text);
    // No new string may be made while an exception is pending. Other failures give the caller a
    // string, not null.
    if (env->ExceptionCheck()) return nullptr;
    return NewJavaString(env, ClientConverter(), "", 0);
  }
  return text;
}

extern "C" JNIEXPORT jdouble JNICALL Java_orvane_trelko_dornel_DataItem_nGetDoubleValue(
    JNIEnv* env, jobject self, jint row, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return 0.0;
  VKL_VALUE value;
  const int rc = ReadValue(env, self, row, Reads::kDouble, value);
  return call.Finish(rc) ? value.d : 0.0;
}

// Stricter than nGetIntValue: an item of type LONG gives VKL_ERR_INVALID_DATATYPE here.
extern "C" JNIEXPORT jint JNICALL Java_orvane_trelko_dornel_DataItem_nGetEnumValue(
    JNIEnv* env, jobject self, jint row, jobject result) {
  return GetInt(env, self, row, result, Reads::kEnum);
}

extern "C" JNIEXPORT jint JNICALL Java_orvane_trelko_dornel_DataItem_nGetIntValue(
    JNIEnv* env, jobject self, jint row, jobject result) {
  return GetInt(env, self, row, result, Reads::kInteger);
}

extern "C" JNIEXPORT jint JNICALL Java_orvane_trelko_dornel_DataItem_nGetLongValue(
    JNIEnv* env, jobject self, jint row, jobject result) {
  return GetInt(env, self, row, result, Reads::kLong);
}
