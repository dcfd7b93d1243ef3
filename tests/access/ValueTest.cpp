// Describing, binding and decoding the columns of a result: the datatype
// mapping, every kind of value, nulls, narrow and wide buffers, and the
// datatypes the layer cannot read.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "src/access/OVCommandHandler.h"
#include "src/access/ResultBuilder.h"
#include "src/core/Error.h"
#include "tests/access/NrSupport.h"

namespace {

using nr::Step;

TEST(ValueTypeTest, DatatypeMapping) {
  // What counts is what the layer can decode, not the family of the type: CHAR and TEXT are
  // strings, but LONGCHAR and VARCHAR have no value type. Codes outside the known ones, such as -1
  // and 99, are treated alike.
  const std::pair<int32_t, int> map[] = {
      {NR_TYPE_CHAR, VALUE_T_STRING}, {NR_TYPE_TEXT, VALUE_T_STRING},
      {NR_TYPE_TINYINT, VALUE_T_LONG}, {NR_TYPE_SMALLINT, VALUE_T_LONG},
      {NR_TYPE_INT, VALUE_T_LONG},    {NR_TYPE_REAL, VALUE_T_DOUBLE},
      {NR_TYPE_FLOAT, VALUE_T_DOUBLE}, {NR_TYPE_DATETIME, VALUE_T_DATETIME},
      {NR_TYPE_BINARY, VALUE_T_NONE}, {NR_TYPE_LONGCHAR, VALUE_T_NONE},
      {NR_TYPE_IMAGE, VALUE_T_NONE},  {NR_TYPE_BIT, VALUE_T_NONE},
      {NR_TYPE_DATETIME4, VALUE_T_NONE}, {NR_TYPE_MONEY, VALUE_T_NONE},
      {NR_TYPE_NUMERIC, VALUE_T_NONE}, {NR_TYPE_VARCHAR, VALUE_T_NONE},
      {NR_TYPE_VARBINARY, VALUE_T_NONE}, {-1, VALUE_T_NONE}, {99, VALUE_T_NONE},
  };
  for (const auto &[datatype, type] : map) EXPECT_EQ(valueTypeOf(datatype), type) << datatype;
}

TEST(ValueTypeTest, EachKindAnswersOnlyItsOwnAccessor) {
  LongValue l(5);
  StringValue s("x");
  NullValue n;
  EXPECT_EQ(l.getLong(), 5);
  // There is no conversion between kinds: asking the integer 5 for a double gives 0.0, not 5.0.
  // Callers have to look at getType first, as the answer does not show that the question was
  // wrong.
  EXPECT_EQ(l.getDouble(), 0.0);
  EXPECT_EQ(l.getString(), "");
  EXPECT_EQ(s.getLong(), 0);
  EXPECT_EQ(n.getType(), VALUE_T_NULL);
  EXPECT_EQ(n.getDateTime(), DateTimeBytes{});
  Header h({"a"}, {VALUE_T_LONG});
  // The header has only column 0. An index past either end gives an empty name or VALUE_T_NONE and
  // does not read outside the list.
  EXPECT_EQ(h.columnName(1), "");
  EXPECT_EQ(h.columnType(-1), VALUE_T_NONE);
}

// One case per column of a single result.
struct Cell {
  // Only names the case in failure messages; the name the table must show is the one in column.
  const char *name;
  nr::Column column;
  // This is the type from nr, an optional value as it is sent. The plain name Cell means the
  // struct here.
  nr::Cell value;
  // The type of the value once read, which need not be that of the column: a datetime column whose
  // data does not fit gives VALUE_T_NULL.
  int type;
  // May be null where the type says everything, as for the values that read as null.
  std::function<void(const Value &)> check;
  const char *stderrText;  // written when the row is read, or null
};

class ValueTest : public nrtest::VirtualTimeTest {
 protected:
  // Serves command "all" answering one row of every kind's value and one of
  // nulls, and runs it to its result; the cells, and in expectedStderr what
  // reading the values prints.
  std::vector<Cell> ServeEveryKind(std::string *expectedStderr);
  const nr::Cell whenCell_ = nr::cellDateTime(PW_DATETIME{45000, 300});
  const std::string wide_ = std::string(40, 'w');

  void SetUp() override {
    // The base comes first here and last in TearDown, so its support is in place for as long as
    // the library is in use.
    VirtualTimeTest::SetUp();
    ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &ctx_), PW_SUCCEED);
    ASSERT_EQ(nr_init(ctx_, NR_VERSION_112), NR_SUCCEED);
    srv_ = server("SRV");
    ASSERT_EQ(nr_con_alloc(ctx_, &conn_), NR_SUCCEED);
    // Connecting only starts here; next() waits for the end of it. Sending, results and fetching
    // follow the same pattern.
    ASSERT_EQ(nr_connect(conn_, "SRV", NR_NULLTERM), NR_PENDING);
    ASSERT_EQ(next(), NR_SUCCEED);
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the command goes before the library is left, and
    // the context last. A test that ran no command has nothing to drop.
    if (cmd_ != nullptr) nr_cmd_drop(cmd_);
    nr_exit(ctx_, NR_UNUSED);
    pw_ctx_drop(ctx_);
    VirtualTimeTest::TearDown();
  }
  // Waits for the one outstanding call and returns the status it completed with, not the result of
  // the poll. Which connection or command it was is not looked at, since a test has just one of
  // each. After 100 polls that time out it gives up with -1.
  int32_t next() {
    NR_CONNECTION *c;
    NR_COMMAND *cmd;
    int32_t f = 0, s = 0;
    for (int i = 0; i < 100; ++i) {
      if (nr_poll(ctx_, nullptr, 1000, &c, &cmd, &f, &s) != NR_TIMED_OUT) return s;
    }
    return -1;
  }
  // Runs the command to its first result.
  void runToResult(const char *text) {
    // Replaces cmd_, and TearDown drops only the latest command, so a test should call this once.
    ASSERT_EQ(nr_cmd_alloc(conn_, &cmd_), NR_SUCCEED);
    nr_command(cmd_, NR_LANG_CMD, text, NR_NULLTERM, NR_UNUSED);
    ASSERT_EQ(nr_send(cmd_), NR_PENDING);
    ASSERT_EQ(next(), NR_SUCCEED);
    int32_t type = 0;
    // type must live until next() has returned, because the pending call may fill it in only when
    // it completes.
    ASSERT_EQ(nr_results(cmd_, &type), NR_PENDING);
    ASSERT_EQ(next(), NR_SUCCEED);
  }
  // Gives the status of the fetch, which is NR_END_DATA after the last row, or -1 if it did not
  // start as a pending call. The row itself is then in the builder's buffers, from where makeRow
  // reads it.
  int32_t fetch(ResultBuilder &b) {
    if (b.fetch() != NR_PENDING) return -1;
    return next();
  }

  NR_CONTEXT *ctx_ = nullptr;
  NR_CONNECTION *conn_ = nullptr;
  NR_COMMAND *cmd_ = nullptr;
  std::shared_ptr<nr::ScriptedEndpoint> srv_;
};

// One column of every kind the layer reads, and of some it does not.
std::vector<Cell> EveryKind(const nr::Cell &whenCell, const std::string &wide) {
  return {
      {"char3", nr::column("c", NR_TYPE_CHAR, 10), nr::cellText("abc"), VALUE_T_STRING,
       [](const Value &v) { EXPECT_EQ(v.getString(), "abc"); }, nullptr},
      {"text", nr::column("t", NR_TYPE_TEXT, 32), nr::cellText("hello"), VALUE_T_STRING,
       [](const Value &v) { EXPECT_EQ(v.getString(), "hello"); }, nullptr},
      {"wide", nr::column("w", NR_TYPE_CHAR, 40), nr::cellText(wide), VALUE_T_STRING,
       [&](const Value &v) { EXPECT_EQ(v.getString(), wide); }, nullptr},
      {"tiny255", nr::column("t1", NR_TYPE_TINYINT), nr::cellTinyInt(255), VALUE_T_LONG,
       [](const Value &v) { EXPECT_EQ(v.getLong(), -1); }, nullptr},
      {"tiny200", nr::column("t2", NR_TYPE_TINYINT), nr::cellTinyInt(200), VALUE_T_LONG,
       [](const Value &v) { EXPECT_EQ(v.getLong(), -56); }, nullptr},
      {"small", nr::column("s", NR_TYPE_SMALLINT), nr::cellSmallInt(-2), VALUE_T_LONG,
       [](const Value &v) { EXPECT_EQ(v.getLong(), -2); }, nullptr},
      {"int", nr::column("i", NR_TYPE_INT), nr::cellInt(-70000), VALUE_T_LONG,
       [](const Value &v) { EXPECT_EQ(v.getLong(), -70000); }, nullptr},
      {"real", nr::column("r", NR_TYPE_REAL), nr::cellReal(1.5f), VALUE_T_DOUBLE,
       [](const Value &v) { EXPECT_EQ(v.getDouble(), 1.5); }, nullptr},
      {"float", nr::column("f", NR_TYPE_FLOAT), nr::cellFloat(-2.25), VALUE_T_DOUBLE,
       [](const Value &v) { EXPECT_EQ(v.getDouble(), -2.25); }, nullptr},
      {"datetime", nr::column("d", NR_TYPE_DATETIME), whenCell, VALUE_T_DATETIME,
       [&](const Value &v) {
         DateTimeBytes b = v.getDateTime();
         EXPECT_EQ(std::memcmp(b.data(), whenCell->data(), 8), 0);
       },
       nullptr},
      {"datetime4bytes", nr::column("d4", NR_TYPE_DATETIME), nr::cellInt(1), VALUE_T_NULL,
       nullptr, nullptr},
      {"binary", nr::column("b", NR_TYPE_BINARY, 4), nr::cellInt(1), VALUE_T_NULL, nullptr,
       "DO NOT SUPPORT PW_BINARY_TYPE\n"},
      {"varchar", nr::column("v", NR_TYPE_VARCHAR, 8), nr::cellText("x"), VALUE_T_NULL, nullptr,
       "DO NOT SUPPORT PW_VARCHAR_TYPE\n"},
      {"money", nr::column("m", NR_TYPE_MONEY), nr::cellFloat(1), VALUE_T_NULL, nullptr,
       "DO NOT SUPPORT PW_MONEY_TYPE\n"},
      {"unknown", nr::column("u", 30, 4), nr::cellInt(1), VALUE_T_NULL, nullptr,
       "WE DO NOT SUPPORT THIS TYPE YET\n"},
  };
}

// A result of the cells' columns: one row of their values, then one of
// nulls; what reading the values prints is added to expectedStderr.
nr::Rows ValuesThenNulls(const std::vector<Cell> &cells, std::string *expectedStderr) {
  nr::Rows rows;
  nr::RowCells values, nulls;
  for (const Cell &c : cells) {
    rows.columns.push_back(c.column);
    values.push_back(c.value);
    nulls.push_back(nr::cellNull());
    if (c.stderrText) *expectedStderr += c.stderrText;
  }
  rows.rows = {values, nulls};
  return rows;
}

std::vector<Cell> ValueTest::ServeEveryKind(std::string *expectedStderr) {
  std::vector<Cell> cells = EveryKind(whenCell_, wide_);
  srv_->on("all", {Step::rowResult(ValuesThenNulls(cells, expectedStderr))});
  runToResult("all");
  return cells;
}

TEST_F(ValueTest, ValuesOfEveryKindAndNullsOfEveryDatatype) {
  std::string expectedStderr;
  const std::vector<Cell> cells = ServeEveryKind(&expectedStderr);

  ResultBuilder b;
  ASSERT_EQ(b.describe(cmd_, false), 1);
  std::unique_ptr<ResultTable> table = b.takeTable();
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->isStatus());
  ASSERT_EQ(table->columnCount(), static_cast<int>(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    const int col = static_cast<int>(i);
    EXPECT_EQ(table->columnName(col), cells[i].column.name);
    EXPECT_EQ(table->columnType(col), valueTypeOf(cells[i].column.datatype)) << cells[i].name;
    // Wide columns get a buffer of their own.
    const ColumnInfo &info = b.column(col);
    EXPECT_EQ(info.data == info.inlineBuffer, cells[i].column.maxlength <= 32) << cells[i].name;
  }

  ASSERT_EQ(fetch(b), NR_SUCCEED);
  ::testing::internal::CaptureStderr();
  Row row = b.makeRow();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), expectedStderr);
  ASSERT_EQ(row.valueCount(), static_cast<int>(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    const Value *v = row.value(static_cast<int>(i));
    ASSERT_EQ(v->getType(), cells[i].type) << cells[i].name;
    if (cells[i].check) cells[i].check(*v);
  }

  ASSERT_EQ(fetch(b), NR_SUCCEED);
  ::testing::internal::CaptureStderr();
  row = b.makeRow();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // a null is read whatever its type
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(row.value(static_cast<int>(i))->getType(), VALUE_T_NULL) << cells[i].name;
  }
  EXPECT_EQ(fetch(b), NR_END_DATA);
}

// Rows fetched into a table's columns read back as the rows makeRow gives,
// keep their order with rows added as Rows after them, and build the same
// command result table.
TEST_F(ValueTest, FetchedRowsReadAsMadeRows) {
  std::string expectedStderr;
  const std::vector<Cell> cells = ServeEveryKind(&expectedStderr);
  ResultBuilder b;
  ASSERT_EQ(b.describe(cmd_, false), 1);
  std::unique_ptr<ResultTable> table = b.takeTable();
  ASSERT_TRUE(table);
  ASSERT_EQ(fetch(b), NR_SUCCEED);
  ::testing::internal::CaptureStderr();
  b.appendRowTo(*table);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), expectedStderr);
  ASSERT_EQ(fetch(b), NR_SUCCEED);
  b.appendRowTo(*table);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_TRUE(table->onlyFetched());
  ASSERT_NE(table->fetchedColumn(0), nullptr);
  EXPECT_EQ(table->fetchedColumn(static_cast<int>(cells.size())), nullptr);

  Row added;
  added.emplace<LongValue>(9);
  table->addRow(std::move(added));
  EXPECT_FALSE(table->onlyFetched());
  ASSERT_EQ(table->rowCount(), 3);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Value *v = table->row(0)->value(static_cast<int>(i));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->getType(), cells[i].type) << cells[i].name;
    if (cells[i].check) cells[i].check(*v);
    EXPECT_EQ(table->row(1)->value(static_cast<int>(i))->getType(), VALUE_T_NULL) << cells[i].name;
  }
  EXPECT_EQ(table->row(2)->value(0)->getLong(), 9);
  EXPECT_EQ(table->row(3), nullptr);
}

TEST_F(ValueTest, FetchedRowsBuildTheSameResultTable) {
  PW_DATETIME when{45000, 300};
  nr::Rows rows;
  rows.columns = {nr::column("l", NR_TYPE_INT), nr::column("d", NR_TYPE_FLOAT),
                  nr::column("s", NR_TYPE_CHAR, 40), nr::column("t", NR_TYPE_DATETIME)};
  rows.rows = {{nr::cellInt(-7), nr::cellFloat(1.5), nr::cellText(std::string(36, 's')),
                nr::cellDateTime(when)},
               {nr::cellNull(), nr::cellNull(), nr::cellNull(), nr::cellNull()},
               {nr::cellInt(3), nr::cellNull(), nr::cellText(""), nr::cellInt(1)}};
  srv_->on("typed", {Step::rowResult(rows)});
  runToResult("typed");
  ResultBuilder b;
  ASSERT_EQ(b.describe(cmd_, false), 1);
  std::unique_ptr<ResultTable> fetched = b.takeTable();
  auto made = std::make_unique<ResultTable>(std::make_unique<Header>(
      std::vector<std::string>{"l", "d", "s", "t"},
      std::vector<int>{VALUE_T_LONG, VALUE_T_DOUBLE, VALUE_T_STRING, VALUE_T_DATETIME}));
  while (fetch(b) == NR_SUCCEED) {
    b.appendRowTo(*fetched);
    made->addRow(b.makeRow());
  }
  ASSERT_EQ(fetched->rowCount(), 3);
  ASSERT_TRUE(fetched->onlyFetched());

  Error error;
  OVCommandHandler fromFetched(&error), fromRows(&error);
  auto one = std::make_unique<Sequence>(), other = std::make_unique<Sequence>();
  one->append(std::move(fetched));
  other->append(std::move(made));
  fromFetched.commandCompleted(std::move(one));
  fromRows.commandCompleted(std::move(other));
  ASSERT_EQ(fromFetched.GetState(), CMD_STATE_COMPLETED);
  ASSERT_EQ(fromRows.GetState(), CMD_STATE_COMPLETED);
  VKLTable *x = fromFetched.GetTable(0), *y = fromRows.GetTable(0);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(y, nullptr);
  ASSERT_EQ(x->GetRowCount(), 3u);
  ASSERT_EQ(y->GetRowCount(), 3u);
  for (uint32_t r = 0; r < 3; ++r) {
    for (uint32_t j = 0; j < 4; ++j) {
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(j));
      OVItem *p = nullptr, *q = nullptr;
      ASSERT_EQ(x->GetPtrItem(r, j, &p), 0);
      ASSERT_EQ(y->GetPtrItem(r, j, &q), 0);
      ASSERT_EQ(p->GetItemTypeVal(), q->GetItemTypeVal());
      std::ostringstream a, c;
      a << *p;
      c << *q;
      EXPECT_EQ(a.str(), c.str());
    }
  }
  OVItem *item = nullptr;
  x->GetPtrItem(0, 2, &item);
  EXPECT_EQ(std::string(item->GetOVStringItem()), std::string(36, 's'));
  x->GetPtrItem(0, 0, &item);
  EXPECT_EQ(item->GetOVLongItem(), -7);
}

TEST_F(ValueTest, LibraryLengthsAreClampedToTheBuffers) {
  // A name longer than the format holds, and a value longer than its
  // declared width.
  const std::string longName(200, 'n');
  srv_->on("long", {Step::rowResult({nr::column(longName, NR_TYPE_CHAR, 4)},
                                    {{nr::cellText("abcdefgh")}})});
  runToResult("long");
  ResultBuilder b;
  ASSERT_EQ(b.describe(cmd_, false), 1);
  // Of the 200 characters only the first NR_MAX_NAME remain.
  EXPECT_EQ(b.table()->columnName(0), std::string(NR_MAX_NAME, 'n'));
  ASSERT_EQ(fetch(b), NR_SUCCEED);
  // Eight characters were sent for a column declared with four, so only "abcd" is read.
  EXPECT_EQ(b.makeRow().value(0)->getString(), "abcd");
}

TEST_F(ValueTest, StatusResultGivesAStatusTableOfOneInteger) {
  srv_->on("status", {Step::statusResult(-6)});
  runToResult("status");
  ResultBuilder b;
  // With true the single column is described as a return status, and from there it is fetched like
  // any other row.
  ASSERT_EQ(b.describe(cmd_, true), 1);
  EXPECT_TRUE(b.table()->isStatus());
  EXPECT_EQ(b.table()->columnType(0), VALUE_T_LONG);
  ASSERT_EQ(fetch(b), NR_SUCCEED);
  EXPECT_EQ(b.makeRow().value(0)->getLong(), -6);
}

TEST_F(ValueTest, NoResultNoTable) {
  srv_->on("done", {Step::bareResult(NR_RES_DONE)});
  runToResult("done");
  ResultBuilder b;
  // A bare result has no columns. The 0 tells the caller that there is nothing to fetch, and
  // table() stays null.
  EXPECT_EQ(b.describe(cmd_, false), 0);
  EXPECT_EQ(b.table(), nullptr);
}

}  // namespace
