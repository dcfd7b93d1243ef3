// The classes and field ids of the Java side, looked up once when the
// virtual machine loads the library. Each class is held by a global
// reference so that it (and so its field ids) stays loaded while the
// library is.
#pragma once

#include <jni.h>

struct JniCache {
  struct {
    jclass cls;
    jfieldID clientId, serverName, userName, password;
  } cnxn;
  struct {
    jclass cls;
    jfieldID cnxn, viewId, rowCount;
  } view;
  struct {
    jclass cls;
    jfieldID view, name, statType, typeCode;
  } dataItem;
  struct {
    jclass cls;
    jfieldID id;
  } dataItemName, statType;
  struct {
    jclass cls;
    jfieldID dataItem, filterId;
  } filter;
  struct {
    jclass cls;
    jfieldID limit, atLeast;
  } doubleLimit, intLimit;
  struct {
    jclass cls;
    jfieldID include, values;
  } doubleList, enumList, intList, strList;
  struct {
    jclass cls;
    jfieldID low, high;
  } doubleRange, intRange;
  struct {
    jclass cls;
    jfieldID n;
  } topN;
  struct {
    jclass cls;
    jfieldID resultCode, errorCount, messages, codes, sources, functionIds, severities,
        mappedSeverities;
  } result;
};

// The cache, filled by LoadJniCache.
const JniCache& Jni();

// Looks every class and field up and takes the global references; false
// (nothing kept, no exception left pending) when one is missing.
bool LoadJniCache(JNIEnv* env);
// Releases the global references.
void UnloadJniCache(JNIEnv* env);

// The JNI version the bridge is written against.
constexpr jint kJniVersion = JNI_VERSION_1_8;
