// The ids a native method works on, read along the object chain
// Filter -> DataItem -> View -> Cnxn. A null handle anywhere on the way
// gives false, and the method is refused without calling the library.
#pragma once

#include <jni.h>

#include "vkl.h"

// The client id of the Cnxn a View refers to.
bool ReadViewClient(JNIEnv* env, jobject view, int& clientId);
// The (name, statistic type) pair of a DataItem object.
bool ReadDataItem(JNIEnv* env, jobject dataItem, VKL_DATAITEM& item);

// Where a data item's value lives: its client, its view and the pair.
struct ItemTarget {
  int clientId = 0;
  int viewId = 0;
  VKL_DATAITEM item{0, 0};
};

// The target of a DataItem object.
bool ReadItemTarget(JNIEnv* env, jobject dataItem, ItemTarget& target);
// The target of the DataItem a Filter object refers to.
bool ReadFilterTarget(JNIEnv* env, jobject filter, ItemTarget& target);
