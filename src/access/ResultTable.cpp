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

void FetchedColumn::appendNull() {
  isNull.push_back(1);
  switch (type) {
    case VALUE_T_LONG:
      longs.push_back(0);
      break;
    case VALUE_T_DOUBLE:
      doubles.push_back(0.0);
      break;
    case VALUE_T_STRING:
      texts.emplace_back();
      break;
    case VALUE_T_DATETIME:
      dates.push_back({});
      break;
    default:
      break;
  }
}

void FetchedColumn::appendValueTo(size_t r, Row &row) const {
  if (r >= isNull.size() || isNull[r] != 0) return row.emplace<NullValue>();
  if (type == VALUE_T_LONG && r < longs.size()) return row.emplace<LongValue>(longs[r]);
  if (type == VALUE_T_DOUBLE && r < doubles.size()) return row.emplace<DoubleValue>(doubles[r]);
  if (type == VALUE_T_STRING && r < texts.size()) return row.emplace<StringValue>(texts[r]);
  if (type == VALUE_T_DATETIME && r < dates.size()) return row.emplace<DateTimeValue>(dates[r]);
  row.emplace<NullValue>();
}

std::vector<FetchedColumn> &ResultTable::fetchedColumns() {
  if (fetched_.empty() && columnCount() > 0) {
    fetched_.resize(static_cast<size_t>(columnCount()));
    for (int j = 0; j < columnCount(); ++j) fetched_[static_cast<size_t>(j)].type = columnType(j);
  }
  return fetched_;
}

const FetchedColumn *ResultTable::fetchedColumn(int j) const {
  if (j < 0 || static_cast<size_t>(j) >= fetched_.size()) return nullptr;
  return &fetched_[static_cast<size_t>(j)];
}

void ResultTable::makeRows() const {
  if (fetchedRows_ == 0) return;
  rows_.reserve(rows_.size() + fetchedRows_);
  for (size_t r = 0; r < fetchedRows_; ++r) {
    Row row;
    row.reserve(static_cast<int>(fetched_.size()));
    for (const FetchedColumn &c : fetched_) c.appendValueTo(r, row);
    rows_.push_back(std::move(row));
  }
  fetched_.clear();
  fetchedRows_ = 0;
}

void ResultTable::addRow(Row &&row) {
  makeRows();
  rows_.push_back(std::move(row));
}

const Row *ResultTable::row(int i) const {
  if (i < 0 || i >= rowCount()) return nullptr;
  if (static_cast<size_t>(i) >= rows_.size()) makeRows();
  return &rows_[static_cast<size_t>(i)];
}

ResultTable *Sequence::table(int i) const {
  if (i < 0 || i >= tableCount()) return nullptr;
  return tables_[static_cast<size_t>(i)].get();
}
