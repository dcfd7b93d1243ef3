// FakeData: built-in sample values the catalog cache serves in place of
// the catalog's while its sample-data property is on: four named data
// caches, the current statements of three processes and one row of
// server-wide values. The numbers are pseudo-random, drawn from the C
// library's rand; the rows are made once and updated in place at every
// later load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "src/collect/Clock.h"
#include "src/core/Base.h"
#include "vkl.h"

class DataItem;
class ViewTable;

// Function id of the sample data's reports.
inline constexpr int FID_FAKEDATA = 0;

// Ends a sample table; lets this header do without the table's.
struct SampleTableDelete {
  void operator()(ViewTable* table) const;
};
using SampleTablePtr = std::unique_ptr<ViewTable, SampleTableDelete>;

class FakeData : public Base {
 public:
  explicit FakeData(Error* error);
  ~FakeData();
  FakeData(const FakeData&) = delete;
  FakeData& operator=(const FakeData&) = delete;

  // Empties the tables and declares their columns again. 0, or 1
  // (reported) when a table or a column cannot be made.
  int Initialize();
  // Takes the load time and brings the three tables to the refresh count:
  // a row the table does not have yet is made (which happens at the first
  // refresh, or at whatever count the sample data was switched on), every
  // other row is updated in place. 0, or 1 (reported) when a row cannot be
  // made.
  int Load(int32_t refreshCount);
  // Empties the tables' rows; the tables keep their columns. 0.
  int CleanOutData();
  // Fills the data item's values from the sample tables. 0, or 1
  // (reported) for an item or statistic type not served, or a value that
  // cannot be made.
  int FillDataItem(DataItem* item);

  // The loaders Load runs, in this order.
  int LoadCacheData(int32_t refreshCount);
  int LoadCurSqlStmtData(int32_t refreshCount);
  int LoadSystemLevelData(int32_t refreshCount);

  ViewTable* GetPtrCacheTable() const { return cacheTable_.get(); }
  ViewTable* GetPtrStatementTable() const { return statementTable_.get(); }
  ViewTable* GetPtrSystemTable() const { return systemTable_.get(); }
  Clock::Time GetLoadTime() const { return loadTime_; }
  // The load time in the library's date-time layout and as text (the
  // clock's timestamp form).
  VKL_DATETIME GetLoadDateTime() const;
  std::string GetLoadTimeText() const;

 private:
  int Report(int code) const;
  // The wall-clock time of this machine, to the second.
  static Clock::Time Now();

  SampleTablePtr cacheTable_;
  SampleTablePtr statementTable_;
  SampleTablePtr systemTable_;
  std::string serverName_;  // always empty
  Clock::Time loadTime_;
};
