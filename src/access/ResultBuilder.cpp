// Describing, binding and reading the columns of a result.
#include "src/access/ResultBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "src/core/Trace.h"

// Maps a library column type to the value type in the table header. Unsupported types map to
// VALUE_T_NONE but keep their column, and AppendValue fills it with nulls, so positions in a row
// still match the header.
int valueTypeOf(int32_t datatype) {
  switch (datatype) {
    case NR_TYPE_CHAR:
    case NR_TYPE_TEXT:
      return VALUE_T_STRING;
    case NR_TYPE_TINYINT:
    case NR_TYPE_SMALLINT:
    case NR_TYPE_INT:
      return VALUE_T_LONG;
    case NR_TYPE_REAL:
    case NR_TYPE_FLOAT:
      return VALUE_T_DOUBLE;
    case NR_TYPE_DATETIME:
      return VALUE_T_DATETIME;
    default:
      return VALUE_T_NONE;
  }
}

namespace {

const char *UnsupportedText(int32_t datatype) {
  switch (datatype) {
    case NR_TYPE_BINARY:
      return "DO NOT SUPPORT PW_BINARY_TYPE\n";
    case NR_TYPE_LONGCHAR:
      return "DO NOT SUPPORT PW_LONGCHAR_TYPE\n";
    case NR_TYPE_LONGBINARY:
      return "DO NOT SUPPORT PW_LONGBINARY_TYPE\n";
    case NR_TYPE_IMAGE:
      return "DO NOT SUPPORT PW_IMAGE_TYPE\n";
    case NR_TYPE_BIT:
      return "DO NOT SUPPORT PW_BIT_TYPE\n";
    case NR_TYPE_DATETIME4:
      return "DO NOT SUPPORT PW_DATETIME4_TYPE\n";
    case NR_TYPE_MONEY:
      return "DO NOT SUPPORT PW_MONEY_TYPE\n";
    case NR_TYPE_MONEY4:
      return "DO NOT SUPPORT PW_MONEY4_TYPE\n";
    case NR_TYPE_NUMERIC:
      return "DO NOT SUPPORT PW_NUMERIC_TYPE\n";
    case NR_TYPE_DECIMAL:
      return "DO NOT SUPPORT PW_DECIMAL_TYPE\n";
    case NR_TYPE_VARCHAR:
      return "DO NOT SUPPORT PW_VARCHAR_TYPE\n";
    case NR_TYPE_VARBINARY:
      return "DO NOT SUPPORT PW_VARBINARY_TYPE\n";
    default:
      return "WE DO NOT SUPPORT THIS TYPE YET\n";
  }
}

// The library's copied length, never more than the buffer holds.
size_t Copied(const ColumnInfo &c) {
  // With a capacity of 8, a copied length of 12 gives 8 and one of -1 gives 0.
  return static_cast<size_t>(std::clamp<int32_t>(c.copied, 0, c.capacity));
}

// Reads the value now in the column's bound buffer and hands it to out as
// out.null(), out.integer(v), out.real(v), out.text(data, n) or
// out.dateTime(bytes).
template <class Out>
void ReadValue(const ColumnInfo &c, Out &out) {
  if (c.indicator == -1) return out.null();
  const size_t n = Copied(c);
  switch (c.format.datatype) {
    case NR_TYPE_CHAR:
    case NR_TYPE_TEXT:
      return out.text(c.data, n);
    case NR_TYPE_TINYINT:
    case NR_TYPE_SMALLINT:
    case NR_TYPE_INT:
      // Read by the length the server sent; a 1-byte integer is signed, so
      // values above 127 read negative.
      if (n == 1) {
        int8_t v;
        std::memcpy(&v, c.data, 1);
        return out.integer(v);
      }
      if (n == 2) {
        int16_t v;
        std::memcpy(&v, c.data, 2);
        return out.integer(v);
      }
      if (n == 4) {
        int32_t v;
        std::memcpy(&v, c.data, 4);
        return out.integer(v);
      }
      return out.null();
    case NR_TYPE_REAL:
    case NR_TYPE_FLOAT:
      if (n == 4) {
        float v;
        std::memcpy(&v, c.data, 4);
        return out.real(static_cast<double>(v));
      }
      if (n == 8) {
        double v;
        std::memcpy(&v, c.data, 8);
        return out.real(v);
      }
      return out.null();
    case NR_TYPE_DATETIME:
      // Anything but the whole 8 bytes is not a date-time.
      if (n == 8) {
        DateTimeBytes b;
        std::memcpy(b.data(), c.data, 8);
        return out.dateTime(b);
      }
      return out.null();
    default:
      std::fputs(UnsupportedText(c.format.datatype), stderr);
      return out.null();
  }
}

// Values made in the row.
struct IntoRow {
  Row &row;
  void null() { row.emplace<NullValue>(); }
  void integer(int32_t v) { row.emplace<LongValue>(v); }
  void real(double v) { row.emplace<DoubleValue>(v); }
  void text(const char *data, size_t n) { row.emplace<StringValue>(std::string(data, n)); }
  void dateTime(const DateTimeBytes &b) { row.emplace<DateTimeValue>(b); }
};

// Values appended to a fetched column. A value of a kind the column does
// not hold (which its datatype never gives) is kept as a null.
struct IntoColumn {
  FetchedColumn &column;
  void null() { column.appendNull(); }
  void integer(int32_t v) {
    if (column.type != VALUE_T_LONG) return null();
    column.appendLong(v);
  }
  void real(double v) {
    if (column.type != VALUE_T_DOUBLE) return null();
    column.appendDouble(v);
  }
  void text(const char *data, size_t n) {
    if (column.type != VALUE_T_STRING) return null();
    column.appendText(data, n);
  }
  void dateTime(const DateTimeBytes &b) {
    if (column.type != VALUE_T_DATETIME) return null();
    column.appendDateTime(b);
  }
};

}  // namespace

// Asks for the column count, then describes and binds each column and builds an empty table with
// the matching header. Returns 1 on success and 0 on failure. The old table and columns are
// released at the start and the new ones stored at the very end, so a failure part way leaves the
// builder with no table and a column count of 0.
int ResultBuilder::describe(NR_COMMAND *command, bool status) {
  trace(TRACE_MSG, "MSG: Inside ResultBuilder::describe");
  command_ = command;
  table_.reset();
  columns_.reset();
  columnCount_ = 0;
  int32_t count = 0;
  if (nr_res_info(command, NR_INFO_COLUMNS, &count, sizeof count, nullptr) != NR_SUCCEED ||
      count < 0) {
    trace(TRACE_ERR, "ERR: ResultBuilder::describe: no column count");
    return 0;
  }
  std::unique_ptr<ColumnInfo[]> cols(new (std::nothrow) ColumnInfo[static_cast<size_t>(count)]);
  // A result of no columns is allowed through and gives a table with an empty header.
  if (!cols && count > 0) return 0;
  std::vector<std::string> names;
  std::vector<int> types;
  for (int i = 0; i < count; ++i) {
    ColumnInfo &c = cols[static_cast<size_t>(i)];
    c.index = i;
    c.command = command;
    // The library numbers columns from 1, the array from 0.
    if (nr_describe(command, i + 1, &c.format) != NR_SUCCEED) {
      trace(TRACE_ERR, "ERR: ResultBuilder::describe: column %d not described", i + 1);
      return 0;
    }
    // A column too long for the inline buffer gets one of its own. Capacity must change along with
    // the data pointer, because Copied limits lengths by it.
    if (c.format.maxlength > ColumnInfo::kInlineSize) {
      c.heapBuffer.reset(new (std::nothrow) char[static_cast<size_t>(c.format.maxlength)]);
      if (!c.heapBuffer) return 0;
      c.data = c.heapBuffer.get();
      c.capacity = c.format.maxlength;
    }
    // The library keeps these three addresses and writes to them on each fetch, so the ColumnInfo
    // must stay where it is for as long as rows are read.
    if (nr_bind(command, i + 1, &c.format, c.data, &c.copied, &c.indicator) != NR_SUCCEED) {
      trace(TRACE_ERR, "ERR: ResultBuilder::describe: column %d not bound", i + 1);
      return 0;
    }
    const auto namelen =
        static_cast<size_t>(std::clamp<int32_t>(c.format.namelen, 0, NR_MAX_NAME));
    // The name ends at its first zero byte or at the stated length, whichever comes first, and
    // that length is held within 0 to NR_MAX_NAME.
    names.emplace_back(c.format.name, strnlen(c.format.name, namelen));
    types.push_back(valueTypeOf(c.format.datatype));
  }
  auto header = std::make_unique<Header>(std::move(names), std::move(types));
  if (status) {
    table_ = std::make_unique<StatusTable>(std::move(header));
  } else {
    table_ = std::make_unique<ResultTable>(std::move(header));
  }
  // Moving the pointer leaves the array in place, so the bound addresses stay valid.
  columns_ = std::move(cols);
  columnCount_ = count;
  return 1;
}

// Needs a describe that returned 1, which sets the command and binds the buffers. Each call
// overwrites those buffers, so makeRow must be called before the next fetch.
int32_t ResultBuilder::fetch() {
  rowsRead_ = 0;
  return nr_fetch(command_, NR_UNUSED, NR_UNUSED, NR_UNUSED, &rowsRead_);
}

Row ResultBuilder::makeRow() const {
  Row row;
  row.reserve(columnCount_);
  IntoRow out{row};
  for (int i = 0; i < columnCount_; ++i) ReadValue(columns_[static_cast<size_t>(i)], out);
  return row;
}

void ResultBuilder::appendRowTo(ResultTable &table) const {
  std::vector<FetchedColumn> &columns = table.fetchedColumns();
  if (columns.size() != static_cast<size_t>(columnCount_)) {
    table.addRow(makeRow());
    return;
  }
  for (int i = 0; i < columnCount_; ++i) {
    IntoColumn out{columns[static_cast<size_t>(i)]};
    ReadValue(columns_[static_cast<size_t>(i)], out);
  }
  table.fetchedRowAdded();
}
