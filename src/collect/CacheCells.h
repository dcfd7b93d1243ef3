// Checked reads of a result table's cells for the catalog loaders: a cell
// is read only when the table has it and it holds the expected kind.
#pragma once

#include <cstdint>
#include <string>

#include "src/core/VKLTable.h"

// The table has at least this many columns.
inline bool HasColumns(const VKLTable* table, uint32_t columns) {
  return table != nullptr && table->GetColCount() >= columns;
}

inline OVItem* CellOfKind(VKLTable* table, uint32_t row, uint32_t col, int kind) {
  if (table == nullptr || row >= table->GetRowCount() || col >= table->GetColCount()) return nullptr;
  OVItem* item = nullptr;
  if (table->GetPtrItem(row, col, &item) != 0 || item == nullptr || item->GetItemTypeVal() != kind) return nullptr;
  return item;
}

inline bool CellText(VKLTable* table, uint32_t row, uint32_t col, std::string* out) {
  OVItem* item = CellOfKind(table, row, col, OV_ITEM_STRING);
  if (item == nullptr) return false;
  out->assign(item->GetOVStringItem(), item->GetOVStringItemLength());
  return true;
}

inline bool CellLong(VKLTable* table, uint32_t row, uint32_t col, int32_t* out) {
  OVItem* item = CellOfKind(table, row, col, OV_ITEM_LONG);
  if (item == nullptr) item = CellOfKind(table, row, col, OV_ITEM_INT);
  if (item == nullptr) return false;
  *out = item->GetItemTypeVal() == OV_ITEM_LONG ? item->GetOVLongItem() : item->GetOVIntItem();
  return true;
}

inline bool CellDateTime(VKLTable* table, uint32_t row, uint32_t col, VKL_DATETIME* out) {
  OVItem* item = CellOfKind(table, row, col, OV_ITEM_DATETIME);
  if (item == nullptr) return false;
  *out = *item->GetOVDateTimeItem();
  return true;
}
