// Reading the object chain of the Java side.
#include "java/native/ObjectChain.h"

#include "java/native/JniCache.h"

namespace {

// The first int field of a name or statistic type object.
bool ReadId(JNIEnv* env, jobject owner, jfieldID handle, jfieldID id, int& out) {
  // The handle is fetched as a local reference, released once the id is read. A null handle
  // returns before GetIntField and leaves out unchanged.
  jobject object = env->GetObjectField(owner, handle);
  if (object == nullptr) return false;
  out = env->GetIntField(object, id);
  env->DeleteLocalRef(object);
  return true;
}

}  // namespace

bool ReadViewClient(JNIEnv* env, jobject view, int& clientId) {
  return ReadId(env, view, Jni().view.cnxn, Jni().cnxn.clientId, clientId);
}

bool ReadDataItem(JNIEnv* env, jobject dataItem, VKL_DATAITEM& item) {
  const auto& j = Jni();
  // The second read runs only if the first succeeded. When statType is null, item.name is already
  // overwritten, so the pair is usable only on true.
  return ReadId(env, dataItem, j.dataItem.name, j.dataItemName.id, item.name) &&
         ReadId(env, dataItem, j.dataItem.statType, j.statType.id, item.stat);
}

bool ReadItemTarget(JNIEnv* env, jobject dataItem, ItemTarget& target) {
  if (!ReadDataItem(env, dataItem, target.item)) return false;
  jobject view = env->GetObjectField(dataItem, Jni().dataItem.view);
  if (view == nullptr) return false;
  target.viewId = env->GetIntField(view, Jni().view.viewId);
  // The outcome is kept in a variable so that the view's local reference is released on failure as
  // well as on success.
  const bool read = ReadViewClient(env, view, target.clientId);
  env->DeleteLocalRef(view);
  return read;
}

bool ReadFilterTarget(JNIEnv* env, jobject filter, ItemTarget& target) {
  jobject dataItem = env->GetObjectField(filter, Jni().filter.dataItem);
  if (dataItem == nullptr) return false;
  const bool read = ReadItemTarget(env, dataItem, target);
  env->DeleteLocalRef(dataItem);
  return read;
}
