// The lists whose members are this layer's own: ItemList (typed items: the
// rows and columns of a table, a data item's values) and the cell lists
// IntList, LongList and SizetList.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "src/core/OVItem.h"
#include "src/core/OwningList.h"

class ItemList : public OwningList<OVItem> {
 public:
  // Unlinks every member without deleting it: for working lists whose
  // items are owned elsewhere.
  void Clear() { ReleaseAll(); }
};

// View ids of a refresh's result tables, one heap cell each.
class IntList : public OwningList<int> {};

// A first-in, first-out queue of object ids (Get hands out the head).
class LongList : public OwningList<int32_t> {
 public:
  // The first cell holding longVal, or null.
  int32_t* Search(int32_t longVal) {
    if (IsEmpty()) return nullptr;
    int32_t* m = FindFirst([longVal](const int32_t& v) { return v == longVal; });
    MoveTo(0);
    return m;
  }
};

// Row positions to retry.
class SizetList : public OwningList<size_t> {};
