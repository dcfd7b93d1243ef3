// The result sets of a command: a Header of column names and value types,
// Rows of Values, ResultTable (StatusTable for a status result) and the
// Sequence of all tables of one command.
#ifndef VKL_ACCESS_RESULTTABLE_H
#define VKL_ACCESS_RESULTTABLE_H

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

class ResultTable {
 public:
  explicit ResultTable(std::unique_ptr<Header> header) : header_(std::move(header)) {}
  virtual ~ResultTable() = default;
  ResultTable(const ResultTable &) = delete;
  ResultTable &operator=(const ResultTable &) = delete;

  virtual bool isStatus() const { return false; }
  const Header &header() const { return *header_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  const Row *row(int i) const;
  int columnCount() const { return header_->columnCount(); }
  std::string columnName(int column) const { return header_->columnName(column); }
  int columnType(int column) const { return header_->columnType(column); }
  // Rows are kept in place, so a fetched row costs no allocation of its own.
  void addRow(Row &&row) { rows_.push_back(std::move(row)); }
  void addRow(std::unique_ptr<Row> row) {
    if (row) addRow(std::move(*row));
  }

 private:
  std::unique_ptr<Header> header_;
  std::vector<Row> rows_;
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
