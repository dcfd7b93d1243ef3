// DataItemLite, the light record of one requested data item used while a
// view's items are classified, and DataItemLiteList, the working list that
// loads the application's pairs and adds the key items a view implies.
#pragma once

#include <cstdint>
#include <memory>

#include "src/core/OwningList.h"
#include "vkl.h"

class DataItemLite : public Base {
 public:
  DataItemLite(int name, int stat, int source, int level, Error* error)
      : Base(error), name_(name), stat_(stat), level_(level), source_(source) {}
  DataItemLite(const DataItemLite&) = delete;
  DataItemLite& operator=(const DataItemLite&) = delete;

  int GetName() const { return name_; }
  int GetStat() const { return stat_; }
  int GetLevel() const { return level_; }
  int GetSource() const { return source_; }
  void SetLevel(int level) { level_ = level; }
  void SetSource(int source) { source_ = source; }

 private:
  int name_;
  int stat_;
  int level_;
  int source_;
};

class DataItemLiteList : public OwningList<DataItemLite> {
 public:
  // Builds the list from count (name, statistic) pairs with source 0 and
  // level 0; refused (1, nothing changed) for a null array, a count of 0 or
  // a list that is not empty. A failure part-way deletes what was loaded.
  int Load(const VKL_DATAITEM* items, uint32_t count);

  // Adds the key items the list needs but does not hold: KPID right after
  // SPID, and DB_NAME right after DB_ID (or first) when an owner, object
  // name or object type item is present. Reports code 2 through the list's
  // Error when an item cannot be made; 0 or 1.
  int Imply();

  // The first member with this name id, or null.
  DataItemLite* Search(int name);
  // 0 and the position of the first match in index, or 1 and index -1.
  int Search(int name, int32_t* index) const;
  int Search(int name, int stat, int32_t* index) const;
  int SearchStat(int stat, int32_t* index) const;
};
