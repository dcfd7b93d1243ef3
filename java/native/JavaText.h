// Texts between the client character set and Java Strings. The way goes
// through UTF-16, the units of a Java String (NewString, GetStringRegion),
// so no text ever passes through JNI's modified UTF-8.
#pragma once

#include <jni.h>

#include <cstddef>
#include <string>

#include "platform/yoxc/yoxc.h"

// A Java String of length bytes of client text (the empty String when the
// text cannot be converted). Null only when the virtual machine could not
// make it; its exception is then pending.
jstring NewJavaString(JNIEnv* env, const YOXCONV_HANDLE* converter, const char* text,
                      std::size_t length);

// The text of a Java String in the client character set, in out. false when
// it cannot be had: memory ran out or the conversion failed (no exception
// pending), or the virtual machine failed (its exception pending). The
// intermediate buffers are wiped, as the text may be a password.
bool GetClientText(JNIEnv* env, const YOXCONV_HANDLE* converter, jstring text, std::string& out);

// Overwrites a text's characters before it is released.
void WipeText(std::string& text);
