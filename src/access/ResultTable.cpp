// Header, Row, ResultTable and Sequence accessors.
#include "src/access/ResultTable.h"

#include <type_traits>

#include "src/core/Trace.h"

Header::Header(std::vector<std::string> names, std::vector<int> types)
    : names_(std::move(names)), types_(std::move(types)) {
  // The names fix the column count. A shorter type list is padded with VALUE_T_NONE and a longer
  // one cut, so columnType may index types_ after a check against names_: three names with two
  // types give column 2 type 0.
  types_.resize(names_.size(), VALUE_T_NONE);
}

std::string Header::columnName(int column) const {
  if (column < 0 || column >= columnCount()) {
    trace(TRACE_ERR, "ERR: Header::columnName column %d of %d", column, columnCount());
    return {};
  }
  return names_[static_cast<size_t>(column)];
}

int Header::columnType(int column) const {
  if (column < 0 || column >= columnCount()) {
    trace(TRACE_ERR, "ERR: Header::columnType column %d of %d", column, columnCount());
    return VALUE_T_NONE;
  }
  return types_[static_cast<size_t>(column)];
}

const Value *Row::value(int i) const {
  if (i < 0 || i >= valueCount()) return nullptr;
  const Slot &slot = values_[static_cast<size_t>(i)];
  // Both kinds of slot come out as a plain pointer, so null can also mean an appended null. A
  // value held in place moves when a later append regrows the row.
  return std::visit(
      [](const auto &held) -> const Value * {
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::unique_ptr<Value>>)
          return held.get();
        else
          return &held;
      },
      slot);
}

const Row *ResultTable::row(int i) const {
  if (i < 0 || i >= rowCount()) return nullptr;
  // This points into rows_, so it goes stale once addRow has to regrow the vector.
  return &rows_[static_cast<size_t>(i)];
}

ResultTable *Sequence::table(int i) const {
  if (i < 0 || i >= tableCount()) return nullptr;
  return tables_[static_cast<size_t>(i)].get();
}
