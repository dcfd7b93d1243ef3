// CounterPool: the counter items and counter tables that a range of Zarnex
// Server versions offers. A pool names its members from the master
// data-item table, maps the names to the ids a connection's Velkor Server
// uses, and dispatches enabling, sampling, calculating and filling to them.
// A client's counter set is made of two to four pools.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/collect/CounterItem.h"
#include "src/collect/CounterTable.h"
#include "src/core/Base.h"

class CounterMapping;
class DataItem;
class VKLTable;

// Function id of a pool's failed allocation.
inline constexpr int FID_COUNTER_POOL = 100;

// What the counter set takes from the catalog loaded at connect: the
// server's version code and the ids of its data caches, devices and engines,
// in catalog order. Per-instance tables get one row per id.
struct CounterInstances {
  int32_t versionCode = 0;
  std::vector<int32_t> cacheIds;
  std::vector<int32_t> deviceIds;
  std::vector<int32_t> engineIds;
};

class CounterPool : public Base {
 public:
  // How many rows a table of a pool has.
  enum class Rows { One, Caches, Devices, Engines };
  struct TableDef {
    int32_t item;
    Rows rows;
    int32_t rowKind;
    int32_t level;
  };

  virtual ~CounterPool();
  CounterPool(const CounterPool&) = delete;
  CounterPool& operator=(const CounterPool&) = delete;

  // Makes, sizes and names every member; 0, or 1 (reported) when a table's
  // cells cannot be made. Naming failures are reported and leave a name
  // empty, which the mapping then refuses.
  int Init();
  // Gives every sample cell its group id and counter id; 0, or 1 at the
  // first name the mapping does not know.
  int MapNamesToIds(const CounterMapping& mapping);
  // Enables every item and table of the data item; true when one of them
  // was not enabled before.
  bool Enable(int32_t dataItemName);
  // 1 when no member serves the name, else 0.
  int IsUnknownName(int32_t dataItemName) const;
  // The first member serving (name, level): 0 with the flag and its index
  // set; 1 with them untouched.
  int FindDataItem(int32_t dataItemName, int32_t level, int* isItem, int* isTable,
                   int32_t* index) const;
  int FillDataItem(int isItem, int isTable, int32_t index, DataItem* item);
  // One sample into every enabled member (with newOnly, only into those
  // enabled since their last sample); 0, or 1 at the first member whose
  // counter the result lacks.
  int UpdateFromResult(VKLTable* result, bool newOnly = false);
  // Computes every enabled table that has cells; 0, or 1 at the first that
  // fails.
  int CalculateTables();

  int32_t GetVersionCode() const { return instances_.versionCode; }
  int32_t GetItemCount() const { return static_cast<int32_t>(itemArray_.size()); }
  int32_t GetTableCount() const { return static_cast<int32_t>(tableArray_.size()); }
  CounterItem* GetItem(int32_t index) const;
  CounterTable* GetTable(int32_t index) const;

 protected:
  CounterPool(const CounterInstances& instances, Error* error, const int32_t* items,
              int32_t itemCount, const TableDef* tables, int32_t tableCount);

 private:
  int32_t RowsOf(Rows rows) const;
  void ResetEnabled();
  int CreateSubObjects();
  void SetGroupNames();
  void SetIdNames();

  CounterInstances instances_;
  const int32_t* itemDefs_;
  int32_t itemDefCount_;
  const TableDef* tableDefs_;
  int32_t tableDefCount_;
  std::vector<std::unique_ptr<CounterItem>> itemArray_;
  std::vector<std::unique_ptr<CounterTable>> tableArray_;
  // Members enabled since their last sample, item then table indexes.
  std::vector<bool> newItems_;
  std::vector<bool> newTables_;
};

class CounterPool_4_9_2_Plus : public CounterPool {
 public:
  CounterPool_4_9_2_Plus(const CounterInstances& instances, Error* error);
};
class CounterPool_10_0_1_Minus : public CounterPool {
 public:
  CounterPool_10_0_1_Minus(const CounterInstances& instances, Error* error);
};
class CounterPool_10_0_1 : public CounterPool {
 public:
  CounterPool_10_0_1(const CounterInstances& instances, Error* error);
};
class CounterPool_10_0_1_Plus : public CounterPool {
 public:
  CounterPool_10_0_1_Plus(const CounterInstances& instances, Error* error);
};
class CounterPool_11_0_Plus : public CounterPool {
 public:
  CounterPool_11_0_Plus(const CounterInstances& instances, Error* error);
};
class CounterPool_11_1_Plus : public CounterPool {
 public:
  CounterPool_11_1_Plus(const CounterInstances& instances, Error* error);
};
