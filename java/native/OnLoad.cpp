// The library's entry and exit as the virtual machine loads and unloads it.
// Loading only looks up the Java side; nothing else in the process changes.
#include <jni.h>

#include "java/native/JniCache.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || env == nullptr)
    return JNI_ERR;
  return LoadJniCache(env) ? kJniVersion : JNI_ERR;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void* /*reserved*/) {
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), kJniVersion) != JNI_OK || env == nullptr)
    return;
  UnloadJniCache(env);
}
