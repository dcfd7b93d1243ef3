// The native methods of orvane.trelko.dornel.View.
#include <jni.h>

#include <new>
#include <vector>

#include "java/native/BridgeCall.h"
#include "java/native/JniCache.h"
#include "java/native/ObjectChain.h"
#include "vkl.h"

namespace {

// The first count (name, statistic type) pairs of the two arrays in items;
// the count is checked against both.
int ReadPairs(JNIEnv* env, jint count, jintArray names, jintArray stats,
              std::vector<VKL_DATAITEM>& items) {
  // Runs before the vectors are sized, because count becomes their size directly and a negative
  // jint would turn into a huge one.
  if (CheckCount(env, count, names) != 0 || CheckCount(env, count, stats) != 0)
    return VKL_ERR_INVALID_PARAMETER;
  std::vector<jint> n, s;
  try {
    n.resize(count);
    s.resize(count);
    items.resize(count);
  } catch (const std::bad_alloc&) {
    return VKL_ERR_NO_MEMORY;
  }
  env->GetIntArrayRegion(names, 0, count, n.data());
  env->GetIntArrayRegion(stats, 0, count, s.data());
  if (env->ExceptionCheck()) return VKL_FAILURE;
  // Pairs by index: names {3, 5} with stats {1, 2} give {3, 1} and {5, 2}.
  for (jint i = 0; i < count; ++i) items[i] = VKL_DATAITEM{n[i], s[i]};
  return 0;
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_View_nCreate(
    JNIEnv* env, jobject self, jint count, jintArray names, jintArray statTypes, jobject result) {
  BridgeCall call(env, result);
  // Without a result object the method ends here, before the library is called or the view is
  // touched.
  if (!call.HasResult()) return JNI_FALSE;
  int clientId = 0;
  if (!ReadViewClient(env, self, clientId)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  std::vector<VKL_DATAITEM> items;
  // Any failure in reading the arrays goes to the result object as its own code, and no view is
  // created.
  int rc = ReadPairs(env, count, names, statTypes, items);
  if (rc != 0) return call.FinishBoolean(rc);
  int viewId = 0;
  rc = vkl_create_view(clientId, items.data(), count, nullptr, &viewId);
  // Written only on success, so a failed create leaves the object's viewId as it was. nDrop and
  // nUpdateRowCount later read the id from this field.
  if (rc == 0) env->SetIntField(self, Jni().view.viewId, viewId);
  return call.FinishBoolean(rc);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_View_nDrop(JNIEnv* env,
                                                                          jobject self,
                                                                          jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  int clientId = 0;
  if (!ReadViewClient(env, self, clientId)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const int rc = vkl_drop_view(clientId, env->GetIntField(self, Jni().view.viewId));
  // The id is reset only once the library has dropped the view; after a failed drop the object
  // still names it, and the call can be repeated.
  if (rc == 0) env->SetIntField(self, Jni().view.viewId, 0);
  return call.FinishBoolean(rc);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_View_nUpdateRowCount(
    JNIEnv* env, jobject self, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  int clientId = 0;
  if (!ReadViewClient(env, self, clientId)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  int rows = 0;
  const int rc = vkl_get_row_count(clientId, env->GetIntField(self, Jni().view.viewId), &rows);
  // The count goes through a local, so on failure the object keeps its previous rowCount.
  if (rc == 0) env->SetIntField(self, Jni().view.rowCount, rows);
  return call.FinishBoolean(rc);
}
