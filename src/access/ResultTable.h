// The result sets of a command: a Header of column names and value types,
// Rows of Values, ResultTable (StatusTable for a status result) and the
// Sequence of all tables of one command.
#ifndef VKL_ACCESS_RESULTTABLE_H
#define VKL_ACCESS_RESULTTABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "src/access/Value.h"

class Header {
 public:
  Header(std::vector<std::string> names, std::vector<int> types);
  int columnCount() const { return static_cast<int>(names_.size()); }
  // A column at or above the count is a programming error: traced, and
  // answered with an empty name and type 0.
  std::string columnName(int column) const;
  int columnType(int column) const;

 private:
  std::vector<std::string> names_;
  std::vector<int> types_;
};

class Row {
 public:
  int valueCount() const { return static_cast<int>(values_.size()); }
  const Value *value(int i) const;
  void append(std::unique_ptr<Value> v) { values_.emplace_back(std::move(v)); }
  // Appends a value of one of the fetched kinds made in the row itself, so
  // that a fetched row costs no allocation per cell.
  template <class V, class... Args>
  void emplace(Args &&...args) {
    values_.emplace_back(std::in_place_type<V>, std::forward<Args>(args)...);
  }
  // Room for count values, so that appending them does not regrow the row.
  void reserve(int count) { values_.reserve(static_cast<size_t>(count > 0 ? count : 0)); }

 private:
  // A value held in place, or one appended as made elsewhere (possibly
  // null).
  using Slot = std::variant<LongValue, DoubleValue, StringValue, DateTimeValue, NullValue,
                            std::unique_ptr<Value>>;
  std::vector<Slot> values_;
};

// One column of the rows fetched into a table, kept by kind rather than as
// a value per cell, so that a fetched row costs no allocation of its own.
// Row r is null when isNull[r] is set; the vector of the column's type has
// an entry for every row (a default one for a null), the others stay empty.
struct FetchedColumn {
  int type = VALUE_T_NONE;
  std::vector<uint8_t> isNull;
  std::vector<int32_t> longs;
  std::vector<double> doubles;
  std::vector<std::string> texts;
  std::vector<DateTimeBytes> dates;

  // A null cell, or one of the column's type (inline: one per fetched cell).
  void appendNull();
  void appendLong(int32_t v) {
    isNull.push_back(0);
    longs.push_back(v);
  }
  void appendDouble(double v) {
    isNull.push_back(0);
    doubles.push_back(v);
  }
  void appendText(const char *data, size_t n) {
    isNull.push_back(0);
    texts.emplace_back(data, n);
  }
  void appendDateTime(const DateTimeBytes &v) {
    isNull.push_back(0);
    dates.push_back(v);
  }
  // Row r as a value appended to row.
  void appendValueTo(size_t r, Row &row) const;
};

class ResultTable {
 public:
  explicit ResultTable(std::unique_ptr<Header> header) : header_(std::move(header)) {}
  virtual ~ResultTable() = default;
  ResultTable(const ResultTable &) = delete;
  ResultTable &operator=(const ResultTable &) = delete;

  virtual bool isStatus() const { return false; }
  const Header &header() const { return *header_; }
  int rowCount() const { return static_cast<int>(rows_.size() + fetchedRows_); }
  // Rows fetched into columns are made into Rows when one is first asked for.
  const Row *row(int i) const;
  int columnCount() const { return header_->columnCount(); }
  std::string columnName(int column) const { return header_->columnName(column); }
  int columnType(int column) const { return header_->columnType(column); }
  // Rows are kept in place, so a row costs no allocation of its own.
  void addRow(Row &&row);
  void addRow(std::unique_ptr<Row> row) {
    if (row) addRow(std::move(*row));
  }

  // The fetched columns, one per header column, for the caller to append
  // one cell to each and then count the row with fetchedRowAdded. They
  // follow the rows added as Rows.
  std::vector<FetchedColumn> &fetchedColumns();
  void fetchedRowAdded() { ++fetchedRows_; }
  // Whether every row is in the fetched columns (and none was added as a
  // Row or has been made into one yet), so a reader may take them from
  // fetchedColumn.
  bool onlyFetched() const { return rows_.empty(); }
  // Column j of the fetched rows; null past the columns or when none were
  // fetched.
  const FetchedColumn *fetchedColumn(int j) const;

 private:
  // Moves the fetched rows, in order, to the end of rows_.
  void makeRows() const;

  std::unique_ptr<Header> header_;
  mutable std::vector<Row> rows_;
  mutable std::vector<FetchedColumn> fetched_;
  mutable size_t fetchedRows_ = 0;
};

class StatusTable : public ResultTable {
 public:
  using ResultTable::ResultTable;
  bool isStatus() const override { return true; }
};

// All tables of one command, in arrival order; deleting it deletes them.
// failed() is set when a fetch failed or the command reported failure, so
// that an incomplete set is never taken for a whole one.
class Sequence {
 public:
  int tableCount() const { return static_cast<int>(tables_.size()); }
  ResultTable *table(int i) const;
  void append(std::unique_ptr<ResultTable> t) { tables_.push_back(std::move(t)); }
  bool failed() const { return failed_; }
  void setFailed() { failed_ = true; }

 private:
  std::vector<std::unique_ptr<ResultTable>> tables_;
  bool failed_ = false;
};

#endif  // VKL_ACCESS_RESULTTABLE_H
