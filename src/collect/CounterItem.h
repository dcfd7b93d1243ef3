// CounterItem: a statistic that is exactly one Velkor Server counter. It
// owns the counter's cell, knows the group and counter names the server
// reports it under, and fills the statistic into a view's data item.
#pragma once

#include <cstdint>
#include <string>

#include "src/collect/CounterObject.h"
#include "src/core/Base.h"

class DataItem;
class OVItem;
class VKLTable;

// Function id of the counter items' reports.
inline constexpr int FID_COUNTER_ITEM = 81;

class CounterItem : public Base {
 public:
  CounterItem(int32_t dataItemName, int32_t level, Error* error);

  // Name the item from the master data-item table's counter row of the
  // data item for the server version code; 0, or 1 (reported, the name
  // stays empty).
  int SetGroupName(int32_t dataItemName, int32_t versionCode);
  int SetIdName(int32_t dataItemName, int32_t versionCode);

  // One sample from a "vkr_get_counter" result; 0 or 1.
  int Update(VKLTable* result);
  // Writes the item's value (the last delta, or the current value for the
  // statistics that report a level) as the data item's first value; 0 or 1.
  int Fill(DataItem* item);

  int GetEnabled() const { return enabled_; }
  void SetEnabled(int on) { enabled_ = on; }
  int32_t GetDataItemName() const { return dataItemName_; }
  int32_t GetLevel() const { return level_; }
  const std::string& GetGroupName() const { return groupName_; }
  const std::string& GetIdName() const { return idName_; }
  int32_t GetGroupId() const { return cell_.GetGroupId(); }
  int32_t GetCounterId() const { return cell_.GetCounterId(); }
  void SetGroupId(int32_t id) { cell_.SetGroupId(id); }
  void SetCounterId(int32_t id) { cell_.SetCounterId(id); }
  const CounterObject& GetCell() const { return cell_; }

 private:
  CounterObject cell_;
  std::string groupName_;
  std::string idName_;
  int enabled_ = 0;
  int32_t dataItemName_;
  int32_t level_;
};

// Writes value k of a data item's current value list: set in place when the
// list already holds a value of the kind at k, appended otherwise. The
// written value is handed back (null when there is no list, the value there
// is of another kind, or it cannot be made).
OVItem* PutLongValue(DataItem* item, uint32_t k, int32_t value);
OVItem* PutDoubleValue(DataItem* item, uint32_t k, double value);
OVItem* PutStringValue(DataItem* item, uint32_t k, const char* value);
