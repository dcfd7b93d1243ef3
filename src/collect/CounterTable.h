// CounterTable: one data item at one level served from several Velkor
// Server counters, for one or more instances (a row per engine, device or
// data cache, or a single row). It holds the sample cells (ids and samples),
// the session cells (running totals of the deltas), the typed result cells
// its calculation writes, and the group name of every row and the counter
// name of every column.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/collect/CounterObject.h"
#include "src/core/Base.h"

class DataItem;
class VKLTable;

// Function ids of the counter tables' reports.
inline constexpr int FID_COUNTER_TABLE = 82;
inline constexpr int FID_COUNTER_TABLE_CREATE = 84;
inline constexpr int FID_COUNTER_TABLE_CALCSET = 87;
inline constexpr int FID_COUNTER_TABLE_GROUPNAME = 88;
inline constexpr int FID_COUNTER_TABLE_IDNAMES = 89;

// The lock tables' columns: the result and the lock type each position
// counts, in the orders of the catalog's lock enumerations.
namespace lockcols {
inline constexpr int kColumns = 99;
// Columns that servers below version code 10 have.
inline constexpr int kOldColumns = 42;
enum Result { Granted, NotNeeded, Waited, DidntWait, Deadlock, Interrupted, TimedOut };
enum Type { ExTab, ShTab, ExInt, ShInt, ExPage, ShPage, UpdPage, ExRow, ShRow, UpdRow, ShNkl };
inline constexpr int kResults = 7;
inline constexpr int kTypes = 11;
// Results and types that servers below version code 10 have.
inline constexpr int kOldResults = 6;
inline constexpr int kOldTypes = 7;
int ResultOf(int position);
int TypeOf(int position);
// The Velkor Server's name of a result and a type ("granted", "EX_INT").
const char* ResultName(int result);
const char* TypeName(int type);
// Whether a result counts as granted in the summaries.
inline bool IsGranted(int result) { return result == Granted || result == NotNeeded || result == Waited; }
}  // namespace lockcols

class CounterTable : public Base {
 public:
  CounterTable(int32_t dataItemName, int32_t rows, int32_t rowKind, int32_t level, Error* error);
  ~CounterTable();
  CounterTable(const CounterTable&) = delete;
  CounterTable& operator=(const CounterTable&) = delete;

  // Sizes and makes the cells, result cells and name arrays by the data
  // item's shape; 0, or 1 (reported). A table of no rows gets none.
  int CreateSubObjects();
  // Names row `row` from the master table's counter group of the data item;
  // with a key, a per-instance group becomes the instance's own group
  // ("engine_" and the key, "disk_" ..., "buffer_" ...). 0 or 1 (reported).
  int SetGroupName(int32_t row, int32_t dataItemName, int32_t versionCode);
  int SetGroupName(int32_t row, int32_t dataItemName, int32_t versionCode, int32_t key);
  // Names every column from the master row that supplies this data item's
  // counters; 1 (reported) only for a data item no counter table serves.
  int SetIdNames(int32_t dataItemName, int32_t versionCode);
  // Column `column` from token `column` of masterItem's counter row.
  int SetIdName(int32_t column, int32_t masterItem, int32_t versionCode);
  // 0, or 1 (traced) past the end.
  int GetGroupName(int32_t row, std::string* name) const;
  int GetIdName(int32_t column, std::string* name) const;

  // Sample cell (row, column), or null out of range.
  CounterObject* GetSampleCell(int32_t row, int32_t column);
  CounterObject* GetSessionCell(int32_t row, int32_t column);
  CalcObject* GetSampleResult(int32_t index) const;
  CalcObject* GetSessionResult(int32_t index) const;
  int32_t GetCellCount() const { return static_cast<int32_t>(cells_.size()); }
  int32_t GetResultCount() const { return static_cast<int32_t>(sampleResults_.size()); }
  int32_t GetCountersPerRow() const { return countersPerRow_; }
  int32_t GetRows() const { return rows_; }
  int32_t GetRowKind() const { return rowKind_; }
  int32_t GetLevel() const { return level_; }
  int32_t GetDataItemName() const { return dataItemName_; }
  int GetEnabled() const { return enabled_; }
  void SetEnabled(int on) { enabled_ = on; }
  // Whether the table has cells; one of no rows is never calculated.
  bool HasCells() const { return !cells_.empty(); }

  // One sample into every sample cell; 0, or 1 at the first cell whose
  // counter the result lacks (the later cells keep their sample).
  int Update(VKLTable* result);
  // Computes the results of the last sample (and the session results where
  // the statistic has its own); 1 only for a data item it does not know.
  int Calculate(int32_t versionCode);
  // Writes the results into the data item's values, one per instance or
  // lock breakdown entry; 0, or 1 (reported).
  int Fill(int32_t versionCode, DataItem* item);

 private:
  // Column `column` from token `column` of masterItem's counter row, split
  // into tokens.
  int SetIdNameFrom(int32_t column, int32_t masterItem, const std::vector<std::string>& tokens);
  int32_t D(int32_t row, int32_t column) const;
  int32_t T(int32_t row, int32_t column) const;
  // Adds each listed column's delta to its session total, for every row;
  // viaDouble forms the sum in double precision (clamped back).
  void AddTotals(int32_t firstColumn, int32_t columnCount, bool viaDouble);
  void SetResult(std::vector<std::unique_ptr<CalcObject>>& results, int32_t index, double value);
  void SetResult(std::vector<std::unique_ptr<CalcObject>>& results, int32_t index, int32_t value);
  // The rows a result covers: all rows at the server level, one row at the
  // instance level.
  void LockBreakdown(int32_t versionCode);
  int FillFail(int code, const char* message, const DataItem* item) const;

  std::vector<CounterObject> cells_;
  std::vector<CounterObject> sessionCells_;
  std::vector<std::unique_ptr<CalcObject>> sampleResults_;
  std::vector<std::unique_ptr<CalcObject>> sessionResults_;
  int enabled_ = 0;
  int32_t dataItemName_;
  int32_t countersPerRow_ = 0;
  std::vector<std::string> groupNames_;
  std::vector<std::string> idNames_;
  int32_t rows_;
  int32_t rowKind_;
  int32_t level_;
};
