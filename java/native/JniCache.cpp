// Looks up the Java side's classes and fields once, at load: every call
// after that reads and writes fields by the cached ids.
#include "java/native/JniCache.h"

#include <initializer_list>

namespace {

// Resolves the Java classes and their fields into one process-wide cache, which Jni() hands out
// read-only. LoadJniCache fills a local copy through Loader, whose first failure turns the
// remaining lookups into no-ops, so success is tested once at the end. Only a complete copy is
// assigned to the cache; an incomplete one has its global references released. Loading must
// therefore succeed before the ids are used, and after UnloadJniCache the class slots are null
// again.
JniCache cache{};

#define VKL_PKG "orvane/trelko/dornel/"

// Failure is sticky: once ok_ is false, Class and Field return at once without calling JNI.
// Callers can list their lookups without testing each one and ask Ok() at the end.
class Loader {
 public:
  explicit Loader(JNIEnv* env) : env_(env) {}

  // A global reference to the class in *slot; false when it is missing.
  bool Class(const char* name, jclass* slot) {
    if (!ok_) return false;
    jclass local = env_->FindClass(name);
    if (local == nullptr || env_->ExceptionCheck()) return Fail();
    *slot = static_cast<jclass>(env_->NewGlobalRef(local));
    // The global reference keeps the class from here on. Dropping the local one at once keeps them
    // from piling up over the many lookups.
    env_->DeleteLocalRef(local);
    if (*slot == nullptr) return Fail();
    return true;
  }

  bool Field(jclass cls, const char* name, const char* signature, jfieldID* slot) {
    if (!ok_) return false;
    *slot = env_->GetFieldID(cls, name, signature);
    if (*slot == nullptr || env_->ExceptionCheck()) return Fail();
    return true;
  }

  bool Ok() const { return ok_; }

 private:
  bool Fail() {
    // A failed lookup leaves a Java exception pending, and most JNI calls are not allowed until it
    // is cleared. DeleteAll and the return to the virtual machine follow.
    if (env_->ExceptionCheck()) env_->ExceptionClear();
    ok_ = false;
    return false;
  }

  JNIEnv* env_;
  bool ok_ = true;
};

// Kind is deduced from the cache member passed in, so one body serves every struct with these
// slots. Only the signature of limit varies, "D" or "I"; atLeast is a boolean ("Z") in both.
template <typename Kind>
void LoadLimit(Loader& l, const char* name, const char* limitSig, Kind& k) {
  if (l.Class(name, &k.cls)) {
    l.Field(k.cls, "limit", limitSig, &k.limit);
    l.Field(k.cls, "atLeast", "Z", &k.atLeast);
  }
}

template <typename Kind>
void LoadList(Loader& l, const char* name, const char* valuesSig, Kind& k) {
  if (l.Class(name, &k.cls)) {
    l.Field(k.cls, "include", "Z", &k.include);
    l.Field(k.cls, "values", valuesSig, &k.values);
  }
}

template <typename Kind>
void LoadRange(Loader& l, const char* name, const char* boundSig, Kind& k) {
  if (l.Class(name, &k.cls)) {
    l.Field(k.cls, "low", boundSig, &k.low);
    l.Field(k.cls, "high", boundSig, &k.high);
  }
}

// Accepts an empty slot and leaves it null, so a second call on the same slot does nothing.
void DeleteClass(JNIEnv* env, jclass& cls) {
  if (cls != nullptr) env->DeleteGlobalRef(cls);
  cls = nullptr;
}

// Serves both a partly filled copy and the full cache. A class added to JniCache must be listed
// here too, or its global reference outlives the unload.
void DeleteAll(JNIEnv* env, JniCache& c) {
  for (jclass* cls : {&c.cnxn.cls, &c.view.cls, &c.dataItem.cls, &c.dataItemName.cls,
                      &c.statType.cls, &c.filter.cls, &c.doubleLimit.cls, &c.intLimit.cls,
                      &c.doubleList.cls, &c.enumList.cls, &c.intList.cls, &c.strList.cls,
                      &c.doubleRange.cls, &c.intRange.cls, &c.topN.cls, &c.result.cls})
    DeleteClass(env, *cls);
}

}  // namespace

const JniCache& Jni() { return cache; }

bool LoadJniCache(JNIEnv* env) {
  JniCache c{};
  Loader l(env);
  if (l.Class(VKL_PKG "Cnxn", &c.cnxn.cls)) {
    l.Field(c.cnxn.cls, "clientId", "I", &c.cnxn.clientId);
    l.Field(c.cnxn.cls, "serverName", "Ljava/lang/String;", &c.cnxn.serverName);
    l.Field(c.cnxn.cls, "userName", "Ljava/lang/String;", &c.cnxn.userName);
    l.Field(c.cnxn.cls, "password", "Ljava/lang/String;", &c.cnxn.password);
  }
  if (l.Class(VKL_PKG "View", &c.view.cls)) {
    // A field signature needs the "L...;" form, while FindClass takes the bare name. The literals
    // join to "Lorvane/trelko/dornel/Cnxn;" here and to "orvane/trelko/dornel/Cnxn" for the class.
    l.Field(c.view.cls, "cnxn", "L" VKL_PKG "Cnxn;", &c.view.cnxn);
    l.Field(c.view.cls, "viewId", "I", &c.view.viewId);
    l.Field(c.view.cls, "rowCount", "I", &c.view.rowCount);
  }
  if (l.Class(VKL_PKG "DataItem", &c.dataItem.cls)) {
    l.Field(c.dataItem.cls, "view", "L" VKL_PKG "View;", &c.dataItem.view);
    l.Field(c.dataItem.cls, "name", "L" VKL_PKG "DataItemName;", &c.dataItem.name);
    l.Field(c.dataItem.cls, "statType", "L" VKL_PKG "StatType;", &c.dataItem.statType);
    l.Field(c.dataItem.cls, "typeCode", "I", &c.dataItem.typeCode);
  }
  if (l.Class(VKL_PKG "DataItemName", &c.dataItemName.cls))
    l.Field(c.dataItemName.cls, "id", "I", &c.dataItemName.id);
  if (l.Class(VKL_PKG "StatType", &c.statType.cls))
    l.Field(c.statType.cls, "id", "I", &c.statType.id);
  if (l.Class(VKL_PKG "Filter", &c.filter.cls)) {
    l.Field(c.filter.cls, "dataItem", "L" VKL_PKG "DataItem;", &c.filter.dataItem);
    l.Field(c.filter.cls, "filterId", "I", &c.filter.filterId);
  }
  LoadLimit(l, VKL_PKG "DoubleLimitFilter", "D", c.doubleLimit);
  LoadLimit(l, VKL_PKG "IntLimitFilter", "I", c.intLimit);
  LoadList(l, VKL_PKG "DoubleListFilter", "[D", c.doubleList);
  LoadList(l, VKL_PKG "EnumListFilter", "[I", c.enumList);
  LoadList(l, VKL_PKG "IntListFilter", "[I", c.intList);
  LoadList(l, VKL_PKG "StrListFilter", "[Ljava/lang/String;", c.strList);
  LoadRange(l, VKL_PKG "DoubleRangeFilter", "D", c.doubleRange);
  LoadRange(l, VKL_PKG "IntRangeFilter", "I", c.intRange);
  if (l.Class(VKL_PKG "TopNFilter", &c.topN.cls)) l.Field(c.topN.cls, "n", "I", &c.topN.n);
  if (l.Class(VKL_PKG "CallResult", &c.result.cls)) {
    const jclass r = c.result.cls;
    l.Field(r, "resultCode", "I", &c.result.resultCode);
    l.Field(r, "errorCount", "I", &c.result.errorCount);
    l.Field(r, "messages", "[Ljava/lang/String;", &c.result.messages);
    l.Field(r, "codes", "[I", &c.result.codes);
    l.Field(r, "sources", "[I", &c.result.sources);
    l.Field(r, "functionIds", "[I", &c.result.functionIds);
    l.Field(r, "severities", "[I", &c.result.severities);
    l.Field(r, "mappedSeverities", "[I", &c.result.mappedSeverities);
  }
  if (!l.Ok()) {
    DeleteAll(env, c);
    return false;
  }
  // Copies the references along with the ids, so ownership passes to the cache and c must not be
  // released after this.
  cache = c;
  return true;
}

void UnloadJniCache(JNIEnv* env) { DeleteAll(env, cache); }
