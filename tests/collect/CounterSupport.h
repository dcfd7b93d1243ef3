// What the counter tests share: a registered client whose error callback
// records every report, result tables shaped like a "vkr_get_counter"
// sample, and data items to fill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "tests/support/RegisteredPre11Client.h"

namespace countertest {

struct Report {
  int code;
  int severity;
  int source;
  int functionId;
  bool operator==(const Report&) const = default;
};

inline std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}

class Reporter : public vkltest::RegisteredPre11Client {
 public:
  Reporter() : RegisteredPre11Client(11, &Record) { Reports().clear(); }

 private:
  static int Record(int, int code, int severity, int, int source, const char*, int functionId) {
    Reports().push_back({code, severity, source, functionId});
    return 0;
  }
};

// A sample: one (group id, counter id, value) row each.
using Row = std::tuple<int32_t, int32_t, int32_t>;
inline std::unique_ptr<VKLTable> Sample(const std::vector<Row>& rows, Error* error) {
  auto table = std::make_unique<VKLTable>(static_cast<uint32_t>(rows.size()), 3, error);
  const int kinds[3] = {OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_LONG};
  table->Populate(kinds);
  for (uint32_t r = 0; r < rows.size(); ++r) {
    table->SetLongItem(r, 0, std::get<0>(rows[r]));
    table->SetLongItem(r, 1, std::get<1>(rows[r]));
    table->SetLongItem(r, 2, std::get<2>(rows[r]));
  }
  return table;
}

// A view-table data item of (name, stat) at a level whose values the fills
// write.
inline std::unique_ptr<DataItem> Item(int32_t name, int32_t stat, int32_t level, Error* error) {
  return std::make_unique<DataItem>(name, stat, 2, level, error);
}

inline uint32_t ValueCount(const DataItem& item) {
  return item.GetPtrCurrentList() != nullptr ? item.GetPtrCurrentList()->GetCount() : 0;
}

inline const OVItem* Value(const DataItem& item, uint32_t k) {
  return item.GetPtrCurrentList() != nullptr ? item.GetPtrCurrentList()->At(k) : nullptr;
}

// The lock counters by position: the result of each block, the types in
// position order; servers below code 10 name their first 42 and then
// "waited_UP_PAGE" for every later position.
inline std::vector<std::string> LockCounters(int32_t version) {
  const std::vector<std::string> page = {"EX_INT", "EX_PAGE", "EX_TAB", "SH_INT", "SH_PAGE", "SH_TAB", "UP_PAGE"};
  const std::vector<std::string> row = {"EX_ROW", "SH_ROW", "UP_ROW", "SH_NKL"};
  const std::vector<std::string> all = {"EX_INT", "EX_ROW", "EX_PAGE", "EX_TAB", "SH_INT", "SH_ROW",
                                        "SH_PAGE", "SH_TAB", "UP_ROW", "UP_PAGE", "SH_NKL"};
  const std::vector<std::string> results = {"deadlock", "didntwait", "granted", "interrupted", "notneeded", "waited"};
  std::vector<std::string> names;
  for (const auto& r : results)
    for (const auto& t : page) names.push_back(r + "_" + t);
  for (const auto& r : results)
    for (const auto& t : row) names.push_back(r + "_" + t);
  for (const char* r : {"waited_instant", "granted_instant", "timedout"})
    for (const auto& t : all) names.push_back(std::string(r) + "_" + t);
  if (version < 10)
    for (size_t i = 42; i < names.size(); ++i) names[i] = "waited_UP_PAGE";
  return names;
}

}  // namespace countertest
