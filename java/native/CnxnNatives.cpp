// The native methods of orvane.trelko.dornel.Cnxn: a client of API version
// 11.1 whose errors go to the calling thread's error buffer.
#include <jni.h>

#include <string>

#include "java/native/BridgeCall.h"
#include "java/native/Charsets.h"
#include "java/native/ErrorBuffer.h"
#include "java/native/JavaText.h"
#include "java/native/JniCache.h"
#include "vkl.h"

namespace {

// The application name every client of the console connects with.
constexpr const char* kAppName = "QD_ZNX_Mon";

int SetText(int clientId, int property, const char* text) {
  return vkl_connect_props(clientId, VKL_ACTION_SET, property, &text, -1, nullptr);
}

// One text property from a String field of the Cnxn object. A null field
// is left unset, so the connect's own check reports it as missing. The
// converted text is wiped after the call, as it may be the password.
int SetTextField(JNIEnv* env, jobject self, jfieldID field, int clientId, int property) {
  jstring value = static_cast<jstring>(env->GetObjectField(self, field));
  if (value == nullptr) return 0;
  std::string text;
  const bool converted = GetClientText(env, ClientConverter(), value, text);
  env->DeleteLocalRef(value);
  if (!converted) return VKL_ERR_NO_MEMORY;
  const int rc = SetText(clientId, property, text.c_str());
  WipeText(text);
  return rc;
}

// Steps after the client is made and before it connects.
int ConfigureClient(JNIEnv* env, jobject self, int clientId) {
  VKL_CALLBACK callback = BridgeErrorCallback;
  int rc = vkl_connect_props(clientId, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &callback, 0,
                             nullptr);
  const auto& c = Jni().cnxn;
  if (rc == 0) rc = SetTextField(env, self, c.serverName, clientId, VKL_PROP_SERVERNAME);
  if (rc == 0) rc = SetTextField(env, self, c.userName, clientId, VKL_PROP_USERNAME);
  if (rc == 0) rc = SetTextField(env, self, c.password, clientId, VKL_PROP_PASSWORD);
  if (rc == 0) rc = SetText(clientId, VKL_PROP_APPNAME, kAppName);
  return rc;
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_Cnxn_nConnect(JNIEnv* env,
                                                                             jobject self,
                                                                             jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  int clientId = 0;
  int rc = vkl_connect_alloc(BridgeErrorCallback, &clientId);
  if (rc != 0) return call.FinishBoolean(rc);
  rc = ConfigureClient(env, self, clientId);
  if (rc == 0) {
    rc = vkl_connect_ex(clientId);
    if (rc == 0) {
      env->SetIntField(self, Jni().cnxn.clientId, clientId);
      return call.FinishBoolean(0);
    }
    // The caller never learns this client's id: it must not stay behind.
    ErrorBuffer::Mute mute;
    vkl_close(clientId, nullptr);
  }
  {
    ErrorBuffer::Mute mute;
    vkl_connect_drop(clientId);
  }
  return call.FinishBoolean(rc);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_Cnxn_nDrop(JNIEnv* env,
                                                                          jobject self,
                                                                          jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  const int clientId = env->GetIntField(self, Jni().cnxn.clientId);
  int rc = vkl_close(clientId, nullptr);
  if (rc == 0) {
    rc = vkl_connect_drop(clientId);
    if (rc == 0) env->SetIntField(self, Jni().cnxn.clientId, 0);
  }
  return call.FinishBoolean(rc);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_Cnxn_nRefresh(JNIEnv* env,
                                                                             jobject self,
                                                                             jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  // A live client takes one sample; the count only matters in playback.
  const int clientId = env->GetIntField(self, Jni().cnxn.clientId);
  return call.FinishBoolean(vkl_refresh_ex(clientId, -1));
}
