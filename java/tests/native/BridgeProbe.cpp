// Test natives of orvane.trelko.dornel.BridgeProbe: they drive the bridge's
// own pieces (error buffer and callback, result writer, text conversions,
// count check) from a real virtual machine, where no native method of the
// library can reach them on demand: eleven errors in one call, a chosen
// client character set, arrays of any length.
#include <jni.h>

#include <string>

#include "java/native/BridgeCall.h"
#include "java/native/Charsets.h"
#include "java/native/ErrorBuffer.h"
#include "java/native/JavaText.h"
#include "java/native/JniCache.h"
#include "vkl.h"

namespace {

// A character set name from Java, through the bridge's own conversion.
bool NameText(JNIEnv* env, jstring name, std::string& out) {
  const YOXCONV_HANDLE* iso = nullptr;
  if (yoxconv_HandleGet(YOXCONV_ID_ISO_1, &iso) != YOX_SUCCEED) return false;
  return GetClientText(env, iso, name, out);
}

const YOXCONV_HANDLE* ConverterNamed(JNIEnv* env, jstring name) {
  std::string text;
  if (!NameText(env, name, text)) return nullptr;
  const YOXCONV_HANDLE* handle = nullptr;
  return yoxconv_HandleGet(CharsetConverterId(text.c_str()), &handle) == YOX_SUCCEED ? handle
                                                                                      : nullptr;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK) return JNI_ERR;
  return LoadJniCache(env) ? kJniVersion : JNI_ERR;
}

extern "C" JNIEXPORT jint JNICALL Java_orvane_trelko_dornel_BridgeProbe_converterId(
    JNIEnv* env, jclass /*cls*/, jstring name) {
  if (name == nullptr) return CharsetConverterId(nullptr);
  std::string text;
  if (!NameText(env, name, text)) return -1;
  return CharsetConverterId(text.c_str());
}

// A String's bytes in the named client character set.
extern "C" JNIEXPORT jbyteArray JNICALL Java_orvane_trelko_dornel_BridgeProbe_toClient(
    JNIEnv* env, jclass /*cls*/, jstring charset, jstring text) {
  const YOXCONV_HANDLE* converter = ConverterNamed(env, charset);
  if (converter == nullptr) return nullptr;
  std::string bytes;
  if (!GetClientText(env, converter, text, bytes)) return nullptr;
  jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
  if (out == nullptr) return nullptr;
  env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()),
                          reinterpret_cast<const jbyte*>(bytes.data()));
  return env->ExceptionCheck() ? nullptr : out;
}

// A String of bytes in the named client character set.
extern "C" JNIEXPORT jstring JNICALL Java_orvane_trelko_dornel_BridgeProbe_fromClient(
    JNIEnv* env, jclass /*cls*/, jstring charset, jbyteArray bytes) {
  const YOXCONV_HANDLE* converter = ConverterNamed(env, charset);
  if (converter == nullptr) return nullptr;
  const jsize length = env->GetArrayLength(bytes);
  std::string text(static_cast<std::size_t>(length), '\0');
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(text.data()));
  if (env->ExceptionCheck()) return nullptr;
  return NewJavaString(env, converter, text.data(), text.size());
}

// One call in which a client of the bridge reports count errors (a connect
// property set without a value, code 8, each); the result object receives
// them.
extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_BridgeProbe_reportErrors(
    JNIEnv* env, jclass /*cls*/, jint count, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  int clientId = 0;
  int rc = vkl_connect_alloc(BridgeErrorCallback, &clientId);
  if (rc != 0) return call.FinishBoolean(rc);
  for (jint i = 0; i < count; ++i) {
    rc = vkl_connect_props(clientId, VKL_ACTION_SET, VKL_PROP_APPNAME, nullptr, 0, nullptr);
  }
  {
    ErrorBuffer::Mute mute;
    vkl_connect_drop(clientId);
  }
  return call.FinishBoolean(rc);
}

// The bridge's check of a count against its array.
extern "C" JNIEXPORT jint JNICALL Java_orvane_trelko_dornel_BridgeProbe_checkCount(
    JNIEnv* env, jclass /*cls*/, jint count, jobject array) {
  return CheckCount(env, count, static_cast<jarray>(array));
}
