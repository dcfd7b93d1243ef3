/*
 * Keeps a counter's samples and the wrapping difference between the last two. Update searches a
 * result table for the row with the cell's ids and passes its value to SetValue, which shifts the
 * stored values along.
 */
#include "src/collect/CounterObject.h"

#include <cmath>
#include <limits>

#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"

int32_t ClampToLong(double value) {
  // NaN compares false against both bounds below, so it would otherwise reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

void CounterObject::SetValue(int32_t value) {
  // Without this case a counter first read at 5000 would show a delta of 5000, its whole past,
  // instead of 0.
  if (!sampled_) {
    sampled_ = true;
    current_ = value;
    delta_ = 0;
    return;
  }
  previous_ = current_;
  current_ = value;
  // The order above matters, as previous must be saved before current is overwritten. Across the
  // wrap, 2147483647 followed by -2147483648 gives 1.
  delta_ = CounterSub(current_, previous_);
}

namespace {

// A cell read as a long; false for a missing cell or one without a number.
bool LongCell(VKLTable* table, uint32_t row, uint32_t col, int32_t* value) {
  OVItem* item = nullptr;
  if (table->GetPtrItem(row, col, &item) != 0 || item == nullptr) return false;
  switch (item->GetItemTypeVal()) {
    case OV_ITEM_LONG:
    case OV_ITEM_DOUBLE:
      *value = item->GetOVLongItem();
      return true;
    case OV_ITEM_INT:
      *value = item->GetOVIntItem();
      return true;
    default:
      return false;
  }
}

}  // namespace

int CounterObject::Update(VKLTable* result) {
  if (result != nullptr && result->IsPopulate() && result->GetColCount() >= 3) {
    for (uint32_t row = 0; row < result->GetRowCount(); ++row) {
      int32_t group = 0;
      int32_t counter = 0;
      if (!LongCell(result, row, 0, &group) || !LongCell(result, row, 1, &counter)) continue;
      if (group != groupId_ || counter != counterId_) continue;
      int32_t value = 0;
      // The right row without a readable number ends the search and is reported like a missing
      // row.
      if (!LongCell(result, row, 2, &value)) break;
      SetValue(value);
      return 0;
    }
  }
  ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
  return 1;
}

namespace {
void NotOverridden() { trace(TRACE_ERR, "ERR: This function should be overridden\n"); }
}  // namespace

double CalcObject::GetDoubleValue() const {
  NotOverridden();
  return 0.0;
}

int32_t CalcObject::GetLongValue() const {
  NotOverridden();
  return 0;
}

void CalcObject::SetDoubleValue(double) { NotOverridden(); }

void CalcObject::SetLongValue(int32_t) { NotOverridden(); }
