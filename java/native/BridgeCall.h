// One call of a native method: it starts with an empty error buffer and
// ends by writing the library's result and the errors reported meanwhile
// into the Java result object.
#pragma once

#include <jni.h>

class BridgeCall {
 public:
  BridgeCall(JNIEnv* env, jobject result);
  ~BridgeCall();
  BridgeCall(const BridgeCall&) = delete;
  BridgeCall& operator=(const BridgeCall&) = delete;

  JNIEnv* Env() const { return env_; }
  // Without a result object nothing can be told to the caller, so the
  // method does nothing and fails.
  bool HasResult() const { return result_ != nullptr; }

  // Copies the buffered errors (as many as every array of the result object
  // holds, at most 10) and the result code into the result object and
  // empties the buffer; true when code is 0. With a Java exception pending
  // the result object is left alone.
  bool Finish(int code);
  // Finish for a method whose result is a boolean.
  jboolean FinishBoolean(int code) { return Finish(code) ? JNI_TRUE : JNI_FALSE; }

 private:
  JNIEnv* env_;
  jobject result_;
};

// A count the caller passes with an array: 0 when it is at least 1 and at
// most the array's length, else VKL_ERR_INVALID_PARAMETER (a null array has
// length 0).
int CheckCount(JNIEnv* env, jint count, jarray array);
