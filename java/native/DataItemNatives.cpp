// The native methods of orvane.trelko.dornel.DataItem.
#include <jni.h>

#include "java/native/BridgeCall.h"
#include "java/native/JniCache.h"
#include "vkl.h"

namespace {

// The first int field of a name or statistic type object; false for null.
bool ReadId(JNIEnv* env, jobject owner, jfieldID handle, jfieldID id, int& out) {
  jobject object = env->GetObjectField(owner, handle);
  if (object == nullptr) return false;
  out = env->GetIntField(object, id);
  env->DeleteLocalRef(object);
  return true;
}

// The (name, statistic type) pair of a DataItem object; false when either
// handle is null.
bool ReadDataItem(JNIEnv* env, jobject self, VKL_DATAITEM& item) {
  const auto& j = Jni();
  return ReadId(env, self, j.dataItem.name, j.dataItemName.id, item.name) &&
         ReadId(env, self, j.dataItem.statType, j.statType.id, item.stat);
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
  if (rc == 0) env->SetIntField(self, Jni().dataItem.typeCode, type);
  return call.FinishBoolean(rc);
}
