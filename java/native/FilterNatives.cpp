// The native methods of orvane.trelko.dornel.Filter and its kinds: each
// kind turns its own fields into the filter type, the 8-byte value slots
// and their data type of one vkl_create_filter call.
#include <jni.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "java/native/BridgeCall.h"
#include "java/native/Charsets.h"
#include "java/native/JavaText.h"
#include "java/native/JniCache.h"
#include "java/native/ObjectChain.h"
#include "vkl.h"

namespace {

// All 8 bytes are zeroed because a 32-bit member fills only half of the slot, and the rest would
// otherwise reach the library with chance contents.
VKL_VALUE Slot() {
  VKL_VALUE v;
  std::memset(&v, 0, sizeof v);
  return v;
}

// A true include field lets the listed values through (EQUAL); false shuts them out (NOT_EQUAL).
int ListType(JNIEnv* env, jobject self, jfieldID include) {
  return env->GetBooleanField(self, include) ? VKL_FILTER_EQUAL : VKL_FILTER_NOT_EQUAL;
}

// A limit of 5 with atLeast true becomes a lower limit, so 5 is the smallest value wanted; with
// false it is the largest.
int LimitType(JNIEnv* env, jobject self, jfieldID atLeast) {
  return env->GetBooleanField(self, atLeast) ? VKL_FILTER_LOWER_LIMIT : VKL_FILTER_UPPER_LIMIT;
}

// Makes the filter on the data item the Filter object refers to and stores
// its id; the caller releases the count values after the call.
jboolean Create(BridgeCall& call, jobject self, const ItemTarget& target, int filterType,
                const VKL_VALUE* values, int count, int dataType) {
  // The last step of every nCreate. The id goes into the Filter object only on success, so a
  // failed attempt leaves the id field as it was, and nDrop later reads that field.
  int filterId = 0;
  const int rc = vkl_create_filter(target.clientId, target.viewId, &target.item, filterType,
                                   values, count, dataType, &filterId);
  if (rc == 0) call.Env()->SetIntField(self, Jni().filter.filterId, filterId);
  return call.FinishBoolean(rc);
}

// The integer data type of the filter's data item. The integer kinds'
// values go as 32-bit integers: a data item of another type would read
// those bits as something else.
int IntegerType(const ItemTarget& target, int& type) {
  // type is also an output: the integer kinds pass it on to Create, so the filter carries the
  // item's own type, LONG or ENUMS. An item of type DOUBLE ends with VKL_ERR_INVALID_DATATYPE.
  const int rc = vkl_get_dataitem_type(&target.item, &type);
  if (rc != 0) return rc;
  return type == VKL_DI_TYPE_LONG || type == VKL_DI_TYPE_ENUMS ? 0 : VKL_ERR_INVALID_DATATYPE;
}

// The first count elements of a list kind's values field, one per slot:
// get is the array's region reader, put stores an element in a slot.
template <class Array, class Element, class Put>
int ReadList(JNIEnv* env, jobject self, jfieldID field, jint count, std::vector<VKL_VALUE>& values,
             void (JNIEnv::*get)(Array, jsize, jsize, Element*), Put put) {
  Array array = static_cast<Array>(env->GetObjectField(self, field));
  // Must come before the vectors are sized: a negative count would turn into a huge size there. It
  // also keeps the region read within the array, and a null array fails here because its length
  // counts as 0.
  int rc = CheckCount(env, count, array);
  std::vector<Element> elements;
  if (rc == 0) {
    try {
      // Both allocations sit inside the try, as a C++ exception must not leave a native method.
      elements.resize(count);
      values.assign(count, Slot());
    } catch (const std::bad_alloc&) {
      rc = VKL_ERR_NO_MEMORY;
    }
  }
  if (rc == 0) {
    (env->*get)(array, 0, count, elements.data());
    // Elements are copied one by one because a slot and an element may differ in size: an int
    // takes 4 bytes, its slot 8.
    for (jint i = 0; i < count; ++i) put(values[i], elements[i]);
  }
  // Runs on every path, including a failed check or a pending exception, during which releasing a
  // reference is still allowed.
  if (array != nullptr) env->DeleteLocalRef(array);
  // A pending exception overrides rc. The caller then sees a nonzero code and stops, and Finish
  // leaves the result object alone.
  return env->ExceptionCheck() ? VKL_FAILURE : rc;
}

// Serves both the enum and the integer lists; the two differ only in the data type they give to
// Create.
int ReadIntList(JNIEnv* env, jobject self, jfieldID field, jint count, std::vector<VKL_VALUE>& values) {
  return ReadList(env, self, field, count, values, &JNIEnv::GetIntArrayRegion,
                  [](VKL_VALUE& v, jint x) { v.l = x; });
}

}  // namespace

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_DoubleLimitFilter_nCreate(
    JNIEnv* env, jobject self, jobject result) {
  // Made before any library call, since its constructor empties the error buffer and would
  // otherwise discard errors already reported.
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().doubleLimit;
  VKL_VALUE limit = Slot();
  limit.d = env->GetDoubleField(self, k.limit);
  // With limit 2.5 and atLeast true the library gets VKL_FILTER_LOWER_LIMIT and one slot holding
  // 2.5.
  return Create(call, self, target, LimitType(env, self, k.atLeast), &limit, 1, VKL_DI_TYPE_DOUBLE);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_DoubleListFilter_nCreate(
    JNIEnv* env, jobject self, jint count, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().doubleList;
  std::vector<VKL_VALUE> values;
  const int rc = ReadList(env, self, k.values, count, values, &JNIEnv::GetDoubleArrayRegion,
                          [](VKL_VALUE& v, jdouble x) { v.d = x; });
  if (rc != 0) return call.FinishBoolean(rc);
  // values must live until Create returns, as the library is given a pointer into it. count equals
  // its size, because ReadList sized it so.
  return Create(call, self, target, ListType(env, self, k.include), values.data(), count,
                VKL_DI_TYPE_DOUBLE);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_DoubleRangeFilter_nCreate(
    JNIEnv* env, jobject self, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().doubleRange;
  VKL_VALUE ends[2] = {Slot(), Slot()};
  // The slot order carries the meaning: low goes in slot 0 and high in slot 1.
  ends[0].d = env->GetDoubleField(self, k.low);
  ends[1].d = env->GetDoubleField(self, k.high);
  return Create(call, self, target, VKL_FILTER_RANGE, ends, 2, VKL_DI_TYPE_DOUBLE);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_EnumListFilter_nCreate(
    JNIEnv* env, jobject self, jint count, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().enumList;
  std::vector<VKL_VALUE> values;
  // The data type is fixed for this kind, so there is no IntegerType step as in the integer kinds.
  const int rc = ReadIntList(env, self, k.values, count, values);
  if (rc != 0) return call.FinishBoolean(rc);
  return Create(call, self, target, ListType(env, self, k.include), values.data(), count,
                VKL_DI_TYPE_ENUMS);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_IntLimitFilter_nCreate(
    JNIEnv* env, jobject self, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().intLimit;
  int type = 0;
  // Comes before the limit is read, so an item of the wrong type is refused without building a
  // slot.
  const int rc = IntegerType(target, type);
  if (rc != 0) return call.FinishBoolean(rc);
  VKL_VALUE limit = Slot();
  limit.l = env->GetIntField(self, k.limit);
  return Create(call, self, target, LimitType(env, self, k.atLeast), &limit, 1, type);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_IntListFilter_nCreate(
    JNIEnv* env, jobject self, jint count, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().intList;
  int type = 0;
  int rc = IntegerType(target, type);
  std::vector<VKL_VALUE> values;
  // The list is read only when the item's type fits; either failure leaves through the one check
  // below.
  if (rc == 0) rc = ReadIntList(env, self, k.values, count, values);
  if (rc != 0) return call.FinishBoolean(rc);
  return Create(call, self, target, ListType(env, self, k.include), values.data(), count, type);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_IntRangeFilter_nCreate(
    JNIEnv* env, jobject self, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().intRange;
  int type = 0;
  const int rc = IntegerType(target, type);
  if (rc != 0) return call.FinishBoolean(rc);
  VKL_VALUE ends[2] = {Slot(), Slot()};
  ends[0].l = env->GetIntField(self, k.low);
  ends[1].l = env->GetIntField(self, k.high);
  // For low 10 and high 20 the library gets two slots, 10 then 20, with the type that IntegerType
  // found.
  return Create(call, self, target, VKL_FILTER_RANGE, ends, 2, type);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_StrListFilter_nCreate(
    JNIEnv* env, jobject self, jint count, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const auto& k = Jni().strList;
  jobjectArray array = static_cast<jobjectArray>(env->GetObjectField(self, k.values));
  std::vector<VKL_VALUE> values;
  int rc = CheckCount(env, count, array);
  std::vector<std::string> texts;
  if (rc == 0) {
    try {
      // Sized once and never grown afterwards. Growing would move the strings and break the
      // pointers that the slots take from them.
      texts.resize(count);
      values.assign(count, Slot());
    } catch (const std::bad_alloc&) {
      rc = VKL_ERR_NO_MEMORY;
    }
  }
  // rc is part of the condition, so the first bad element ends the loop and no later one is
  // fetched.
  for (jint i = 0; rc == 0 && i < count; ++i) {
    jstring text = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    if (env->ExceptionCheck()) {
      rc = VKL_FAILURE;
    } else if (text == nullptr) {
      // A null element refuses the whole list and is not skipped, so a filter never covers fewer
      // values than the caller named.
      rc = VKL_ERR_INVALID_PARAMETER;
    } else {
      if (!GetClientText(env, ClientConverter(), text, texts[i])) rc = VKL_ERR_NO_MEMORY;
      // Released in each round, so a long list doesn't pile up local references.
      env->DeleteLocalRef(text);
    }
  }
  if (array != nullptr) env->DeleteLocalRef(array);
  // A pending exception takes precedence over the code set in the loop, and Create must not be
  // reached with one.
  if (env->ExceptionCheck()) rc = VKL_FAILURE;
  if (rc != 0) return call.FinishBoolean(rc);
  // The slots point into texts, which outlive the call.
  for (jint i = 0; i < count; ++i) values[i].s = texts[i].data();
  return Create(call, self, target, ListType(env, self, k.include), values.data(), count,
                VKL_DI_TYPE_CHARP);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_TopNFilter_nCreate(
    JNIEnv* env, jobject self, jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  VKL_VALUE n = Slot();
  n.i = env->GetIntField(self, Jni().topN.n);
  return Create(call, self, target, VKL_FILTER_TOP_N, &n, 1, VKL_DI_TYPE_TOP_N);
}

extern "C" JNIEXPORT jboolean JNICALL Java_orvane_trelko_dornel_Filter_nDrop(JNIEnv* env,
                                                                            jobject self,
                                                                            jobject result) {
  BridgeCall call(env, result);
  if (!call.HasResult()) return JNI_FALSE;
  ItemTarget target;
  if (!ReadFilterTarget(env, self, target)) return call.FinishBoolean(VKL_ERR_INVALID_PARAMETER);
  const int rc = vkl_drop_filter(target.clientId, target.viewId,
                                 env->GetIntField(self, Jni().filter.filterId));
  // The id is reset only once the library has dropped the filter; after a failure it stays, so the
  // drop can be tried again.
  if (rc == 0) env->SetIntField(self, Jni().filter.filterId, 0);
  return call.FinishBoolean(rc);
}
