// ResultBuilder: describes and binds the columns of one result of a
// command, creates its table and turns each fetched row into typed Values.
#ifndef VKL_ACCESS_RESULTBUILDER_H
#define VKL_ACCESS_RESULTBUILDER_H

#include <cstdint>
#include <memory>

#include "platform/nr/nr.h"
#include "src/access/ResultTable.h"

// The value type a library datatype gives (VALUE_T_NONE when unsupported).
int valueTypeOf(int32_t datatype);

// One bound column: the library writes the fetched bytes, their length and
// the null indicator here.
struct ColumnInfo {
  static constexpr int32_t kInlineSize = 32;

  int index = 0;
  NR_COMMAND *command = nullptr;
  NR_DATAFMT format{};
  int32_t copied = 0;
  int16_t indicator = 0;
  char inlineBuffer[kInlineSize] = {};
  std::unique_ptr<char[]> heapBuffer;  // columns wider than the inline buffer
  char *data = inlineBuffer;
  int32_t capacity = kInlineSize;  // bytes behind data
};

class ResultBuilder {
 public:
  ResultBuilder() = default;
  ResultBuilder(const ResultBuilder &) = delete;
  ResultBuilder &operator=(const ResultBuilder &) = delete;

  // Describes the current result of command and binds its columns: 1 with
  // a table (a StatusTable when status is set), 0 with none.
  int describe(NR_COMMAND *command, bool status);
  ResultTable *table() const { return table_.get(); }
  std::unique_ptr<ResultTable> takeTable() { return std::move(table_); }
  // One nr_fetch; its return code.
  int32_t fetch();
  // The row now in the bound buffers.
  Row makeRow() const;
  // Appends the row now in the bound buffers to the table's fetched
  // columns (as a Row when the table's columns are not the builder's).
  void appendRowTo(ResultTable &table) const;

  int columnCount() const { return columnCount_; }
  int32_t rowsRead() const { return rowsRead_; }
  const ColumnInfo &column(int i) const { return columns_[static_cast<size_t>(i)]; }

 private:
  NR_COMMAND *command_ = nullptr;
  int columnCount_ = 0;
  std::unique_ptr<ResultTable> table_;
  int32_t rowsRead_ = 0;
  std::unique_ptr<ColumnInfo[]> columns_;
};

#endif  // VKL_ACCESS_RESULTBUILDER_H
