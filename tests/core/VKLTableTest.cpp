#include "src/core/VKLTable.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/CoreTestSupport.h"

namespace {

class VKLTableTest : public ::testing::Test {
 protected:
  // The reports that reached the client since the last call.
  std::vector<Report> Taken() {
    std::vector<Report> out;
    // The swap empties the shared list, so a later check sees new reports alone.
    out.swap(Reports());
    return out;
  }
  void ExpectReport(int code, int functionId) {
    const auto reports = Taken();
    // Stops here when the count is wrong, because the lines below read the first element.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, code);
    EXPECT_EQ(reports[0].severity, 3);
    EXPECT_EQ(reports[0].source, ERR_SRC_LIBRARY);
    EXPECT_EQ(reports[0].functionId, functionId);
  }
  void ExpectNoReport() { EXPECT_TRUE(Taken().empty()); }

  // Tables take the address of its error object. As a fixture member it outlives the tables that
  // are local to a test.
  RecordingReporter r;
};

TEST_F(VKLTableTest, PopulateRefusals) {
  // A table with no columns cannot be populated.
  VKLTable none(2, 0, &r.error);
  const int kinds[] = {3, 4, 5};
  EXPECT_EQ(none.Populate(kinds), 1);
  ExpectReport(37, FID_VKLTABLE_POPULATE);
  EXPECT_EQ(none.IsPopulate(), 0);

  // Kind 7 is unknown, so Populate fails as a whole. The size given to the constructor stays
  // readable, but the cells count as not populated.
  VKLTable bad(2, 3, &r.error);
  const int badKinds[] = {3, 7, 5};
  EXPECT_EQ(bad.Populate(badKinds), 1);
  ExpectReport(2, FID_VKLTABLE);
  EXPECT_EQ(bad.IsPopulate(), 0);
  EXPECT_EQ(bad.GetColCount(), 3u);
  EXPECT_EQ(bad.GetRowCount(), 2u);
  OVItem* item = nullptr;
  EXPECT_EQ(bad.GetPtrItem(0, 0, &item), 1);
  ExpectReport(37, FID_VKLTABLE_GETPTRITEM);

  // A null list of kinds is refused silently and does not use up the single chance to populate, so
  // the next call works.
  VKLTable t(1, 3, &r.error);
  EXPECT_EQ(t.Populate(nullptr), 1);
  ExpectNoReport();
  ASSERT_EQ(t.Populate(kinds), 0);
  EXPECT_EQ(t.Populate(kinds), 1);  // once only
  ExpectReport(37, FID_VKLTABLE_POPULATE);
}

// Populating without rows succeeds and the columns become usable. Asking for a cell is then a
// silent miss, not the report given for a table that was not populated.
TEST_F(VKLTableTest, ZeroRowsPopulatesButNoCellExists) {
  VKLTable t(0, 3, &r.error);
  const int kinds[] = {2, 3, 5};
  ASSERT_EQ(t.Populate(kinds), 0);
  OVItem* item = nullptr;
  EXPECT_EQ(t.GetPtrItem(0, 0, &item), 1);
  EXPECT_EQ(t.SetIntItem(0, 1, 4), 1);
  ExpectNoReport();
  EXPECT_EQ(t.SetColDef(2, "c"), 0);
  EXPECT_STREQ(t.GetColDef(2), "c");
}

TEST_F(VKLTableTest, UnpopulatedOperationsReportTheirIds) {
  VKLTable t(2, 2, &r.error);
  OVItem* item = nullptr;
  int v = 0;
  uint32_t col = 0;
  // A braced list is evaluated from left to right, so the reports arrive in the order of the cases
  // and can be matched by index. Some calls report the table's general id instead of one of their
  // own.
  struct Case { int result; int functionId; };
  const Case cases[] = {
      {t.AddColumn(3), FID_VKLTABLE_ADDCOLUMN},
      {t.DestroyRows(), FID_VKLTABLE_DESTROYROWS},
      {t.GetPtrItem(0, 0, &item), FID_VKLTABLE_GETPTRITEM},
      {t.SetDoubleItem(0, 0, 1), FID_VKLTABLE_SETDOUBLEITEM},
      {t.SetIntItem(0, 0, 1), FID_VKLTABLE_SETINTITEM},
      {t.SetLongItem(0, 0, 1), FID_VKLTABLE_SETLONGITEM},
      {t.SetStringItem(0, 0, "a"), FID_VKLTABLE_SETSTRINGITEM},
      {t.SetDIName(0, 1), FID_VKLTABLE_SETDINAME},
      {t.SetDIStat(0, 1), FID_VKLTABLE_SETDISTAT},
      {t.GetDIName(0, &v), FID_VKLTABLE_GETDINAME},
      {t.GetDIStat(0, &v), FID_VKLTABLE},
      {t.SetColDef(0, "a"), FID_VKLTABLE},
      {t.GetColGivenColDef("a", &col), FID_VKLTABLE},
      {t.GetColGivenDIName(1, &col), FID_VKLTABLE_GETCOLGIVENDINAME},
      {t.GetColGivenDINameStatPair(1, 1, &col), FID_VKLTABLE_GETCOLGIVENDINAMESTATPAIR},
      {t.MapColDefToThisDIName(25), FID_VKLTABLE_MAPCOLDEF},
  };
  const auto reports = Taken();
  // Each call must report exactly once; one more or one less would shift the pairs compared below.
  ASSERT_EQ(reports.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].result, 1) << i;
    EXPECT_EQ(reports[i].code, 37) << i;
    EXPECT_EQ(reports[i].functionId, cases[i].functionId) << i;
  }
}

TEST_F(VKLTableTest, AddColumnGoesInFront) {
  VKLTable t(2, 3, &r.error);
  const int kinds[] = {3, 4, 5};
  ASSERT_EQ(t.Populate(kinds), 0);
  ASSERT_EQ(t.SetColDef(0, "first"), 0);
  ASSERT_EQ(t.SetDIName(0, 33), 0);
  ASSERT_EQ(t.SetIntItem(1, 0, 12), 0);
  // The new column takes index 0 and the old ones move up by one together with their definitions,
  // names and cells: the 12 stored at row 1, column 0 is then found at row 1, column 1. Column
  // numbers kept from before this call are stale.
  ASSERT_EQ(t.AddColumn(2), 0);
  EXPECT_EQ(t.GetColCount(), 4u);
  EXPECT_STREQ(t.GetColDef(1), "first");
  EXPECT_STREQ(t.GetColDef(0), "");
  int name = -1, stat = -1;
  EXPECT_EQ(t.GetDIName(1, &name), 0);
  EXPECT_EQ(name, 33);
  EXPECT_EQ(t.GetDIName(0, &name), 0);
  EXPECT_EQ(t.GetDIStat(0, &stat), 0);
  EXPECT_EQ(name, 0);
  EXPECT_EQ(stat, 0);
  for (uint32_t row = 0; row < 2; ++row) {
    OVItem* cell = nullptr;
    ASSERT_EQ(t.GetPtrItem(row, 0, &cell), 0);
    EXPECT_EQ(cell->GetItemTypeVal(), OV_ITEM_DOUBLE);
    EXPECT_DOUBLE_EQ(cell->GetOVDoubleItem(), 0);
  }
  OVItem* moved = nullptr;
  ASSERT_EQ(t.GetPtrItem(1, 1, &moved), 0);
  EXPECT_EQ(moved->GetOVIntItem(), 12);

  // With rows present the kind must be known, because a cell of it is made for each row. The
  // refusal leaves the columns as they were.
  EXPECT_EQ(t.AddColumn(0), 1);
  ExpectReport(2, FID_VKLTABLE);
  EXPECT_EQ(t.GetColCount(), 4u);
}

// Enough rows that the cells span many blocks of storage: every cell keeps
// its own value and kind, also after a column is added in front.
TEST_F(VKLTableTest, ManyRowsKeepEveryCellApart) {
  constexpr uint32_t kRows = 5000;
  VKLTable t(kRows, 5, &r.error);
  const int kinds[] = {4, 5, 2, 3, 1};
  ASSERT_EQ(t.Populate(kinds), 0);
  for (uint32_t row = 0; row < kRows; ++row) {
    const int32_t v = static_cast<int32_t>(row);
    // Each value is derived from the row number, so a cell that shared storage with another row
    // would show the wrong number.
    const VKL_DATETIME when{v, v + 1};
    ASSERT_EQ(t.SetLongItem(row, 0, v), 0);
    ASSERT_EQ(t.SetStringItem(row, 1, ("row " + std::to_string(row) + " with a text too long to fit inline").c_str()), 0);
    ASSERT_EQ(t.SetDoubleItem(row, 2, v + 0.5), 0);
    ASSERT_EQ(t.SetIntItem(row, 3, -v), 0);
    ASSERT_EQ(t.SetDateTimeItem(row, 4, &when), 0);
  }
  // first is the index of the long column: 0 as populated and 1 once a column stands in front. The
  // asserts leave just this lambda, so the caller's loop goes on after a failure.
  auto expectRow = [&t](uint32_t row, uint32_t first) {
    const int32_t v = static_cast<int32_t>(row);
    OVItem* cell = nullptr;
    ASSERT_EQ(t.GetPtrItem(row, first, &cell), 0);
    EXPECT_EQ(cell->GetOVLongItem(), v);
    ASSERT_EQ(t.GetPtrItem(row, first + 1, &cell), 0);
    EXPECT_EQ(std::string(cell->GetOVStringItem()), "row " + std::to_string(row) + " with a text too long to fit inline");
    ASSERT_EQ(t.GetPtrItem(row, first + 2, &cell), 0);
    EXPECT_DOUBLE_EQ(cell->GetOVDoubleItem(), v + 0.5);
    ASSERT_EQ(t.GetPtrItem(row, first + 3, &cell), 0);
    EXPECT_EQ(cell->GetOVIntItem(), -v);
    ASSERT_EQ(t.GetPtrItem(row, first + 4, &cell), 0);
    EXPECT_EQ(cell->GetOVDateTimeItem()->days, v);
    EXPECT_EQ(cell->GetOVDateTimeItem()->ticks, v + 1);
  };
  for (uint32_t row = 0; row < kRows; row += 7) expectRow(row, 0);
  // The steps of 7 end at row 4998, so the last row, 4999, is checked by itself.
  expectRow(kRows - 1, 0);
  ASSERT_EQ(t.AddColumn(6), 0);
  for (uint32_t row = 0; row < kRows; row += 7) expectRow(row, 1);
  expectRow(kRows - 1, 1);
  OVItem* added = nullptr;
  ASSERT_EQ(t.GetPtrItem(kRows - 1, 0, &added), 0);
  EXPECT_EQ(added->GetItemTypeVal(), OV_ITEM_TIME);
  EXPECT_EQ(t.DestroyRows(), 0);
  EXPECT_EQ(t.GetPtrItem(0, 0, &added), 1);
  ExpectNoReport();
}

// Column n has kind n + 1. A setter fits one kind and converts nothing: an int is refused by the
// long column, silently and without touching the cell.
TEST_F(VKLTableTest, TypedSettersCheckTheCellKind) {
  VKLTable t(1, 5, &r.error);
  const int kinds[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(t.Populate(kinds), 0);
  EXPECT_EQ(t.SetIntItem(0, 3, 5), 1);  // a long cell
  EXPECT_EQ(t.SetLongItem(0, 3, 5), 0);
  EXPECT_EQ(t.SetDoubleItem(0, 3, 5), 1);
  EXPECT_EQ(t.SetStringItem(0, 3, "5"), 1);
  EXPECT_EQ(t.SetStringItem(0, 4, nullptr), 1);
  EXPECT_EQ(t.SetStringItem(0, 4, "text"), 0);
  const VKL_DATETIME dt{45000, 300};
  EXPECT_EQ(t.SetDateTimeItem(0, 0, &dt), 0);
  EXPECT_EQ(t.SetDateTimeItem(0, 1, &dt), 1);
  EXPECT_EQ(t.SetDoubleItem(0, 1, 0.5), 0);
  EXPECT_EQ(t.SetIntItem(0, 2, -4), 0);
  EXPECT_EQ(t.SetIntItem(1, 2, 1), 1);  // no such row
  EXPECT_EQ(t.SetIntItem(0, 5, 1), 1);  // no such column
  ExpectNoReport();
  OVItem* cell = nullptr;
  ASSERT_EQ(t.GetPtrItem(0, 3, &cell), 0);
  EXPECT_EQ(cell->GetOVLongItem(), 5);
  ASSERT_EQ(t.GetPtrItem(0, 0, &cell), 0);
  EXPECT_EQ(cell->GetOVDateTimeItem()->ticks, 300);
  ASSERT_EQ(t.GetPtrItem(0, 4, &cell), 0);
  EXPECT_STREQ(cell->GetOVStringItem(), "text");
  EXPECT_EQ(t.GetPtrItem(0, 0, nullptr), 1);
  // Unlike the cell setters, a column definition outside the table is reported.
  EXPECT_EQ(t.SetColDef(5, "x"), 1);
  ExpectReport(37, FID_VKLTABLE);
  EXPECT_EQ(t.SetColDef(0, nullptr), 1);
}

// A column filled at once ends as the setters would leave it cell by cell.
TEST_F(VKLTableTest, ColumnFillsSetWhatTheSettersWould) {
  VKLTable t(3, 2, &r.error);
  const int kinds[] = {OV_ITEM_LONG, OV_ITEM_STRING};
  ASSERT_EQ(t.Populate(kinds), 0);
  ASSERT_EQ(t.SetLongItem(1, 0, 8), 0);
  const int32_t longs[] = {-1, 99, 7, 5};
  const std::string texts[] = {"a", "b", std::string("c\0d", 3)};
  const uint8_t nulls[] = {0, 1, 0, 0};
  EXPECT_EQ(t.FillLongColumn(0, longs, nulls, 3), 0);
  EXPECT_EQ(t.FillStringColumn(1, texts, nulls, 3), 0);
  OVItem* cell = nullptr;
  const int32_t wantLong[] = {-1, 8, 7};  // the null keeps the 8 set before
  const char* wantText[] = {"a", "", "c"};
  for (uint32_t row = 0; row < 3; ++row) {
    ASSERT_EQ(t.GetPtrItem(row, 0, &cell), 0);
    EXPECT_EQ(cell->GetOVLongItem(), wantLong[row]);
    ASSERT_EQ(t.GetPtrItem(row, 1, &cell), 0);
    EXPECT_STREQ(cell->GetOVStringItem(), wantText[row]);
  }
  // Another kind's column, rows past the table and no column at all fail;
  // the rows that exist are set.
  EXPECT_EQ(t.FillLongColumn(1, longs, nulls, 1), 1);
  EXPECT_EQ(t.FillLongColumn(0, longs, nulls, 4), 1);
  ASSERT_EQ(t.GetPtrItem(2, 0, &cell), 0);
  EXPECT_EQ(cell->GetOVLongItem(), 7);
  EXPECT_EQ(t.FillStringColumn(2, texts, nulls, 1), 1);
  EXPECT_EQ(t.FillLongColumn(0, nullptr, nulls, 1), 1);
  EXPECT_EQ(t.FillLongColumn(0, longs, nulls, 0), 0);
  ExpectNoReport();
  VKLTable unpopulated(1, 1, &r.error);
  EXPECT_EQ(unpopulated.FillLongColumn(0, longs, nulls, 1), 1);
  ExpectReport(37, FID_VKLTABLE_SETLONGITEM);
}

TEST_F(VKLTableTest, ColumnSearches) {
  VKLTable t(1, 3, &r.error);
  const int kinds[] = {3, 3, 3};
  ASSERT_EQ(t.Populate(kinds), 0);
  // Columns 1 and 2 share their definition and name number and differ in stat. A search by one of
  // the first two stops at column 1, and the stat is needed to reach column 2.
  t.SetColDef(1, "dup");
  t.SetColDef(2, "dup");
  t.SetDIName(1, 33);
  t.SetDIStat(1, 3);
  t.SetDIName(2, 33);
  t.SetDIStat(2, 5);
  uint32_t col = 9;
  EXPECT_EQ(t.GetColGivenColDef("dup", &col), 0);
  EXPECT_EQ(col, 1u);
  // 9 is no column here, so it shows what a miss does to the output. This search sets it to 0,
  // which is also a valid column, so callers must look at the return value.
  col = 9;
  EXPECT_EQ(t.GetColGivenColDef("none", &col), 1);
  EXPECT_EQ(col, 0u);
  EXPECT_EQ(t.GetColGivenColDef(nullptr, &col), 1);
  EXPECT_EQ(t.GetColGivenColDef("DUP", &col), 1);
  EXPECT_EQ(t.GetColGivenDIName(33, &col), 0);
  EXPECT_EQ(col, 1u);
  EXPECT_EQ(t.GetColGivenDINameStatPair(33, 5, &col), 0);
  EXPECT_EQ(col, 2u);
  // The search by name and stat leaves the output alone on a miss, unlike the search by
  // definition.
  col = 9;
  EXPECT_EQ(t.GetColGivenDINameStatPair(33, 4, &col), 1);
  EXPECT_EQ(col, 9u);
  ExpectNoReport();
}

TEST_F(VKLTableTest, MapColDefUsesTheCatalogsResultColumn) {
  VKLTable t(1, 2, &r.error);
  const int kinds[] = {3, 5};
  ASSERT_EQ(t.Populate(kinds), 0);
  t.SetColDef(1, "vkl_obj_type");
  t.SetDIStat(1, 1);
  // The number leads to the column text "vkl_obj_type", and the column with that definition
  // receives the name 25. Its stat is still 1 afterwards.
  EXPECT_EQ(t.MapColDefToThisDIName(25), 0);
  int name = 0, stat = 0;
  t.GetDIName(1, &name);
  t.GetDIStat(1, &stat);
  EXPECT_EQ(name, 25);
  EXPECT_EQ(stat, 1);
  EXPECT_EQ(t.MapColDefToThisDIName(24), 1);  // its column is not there
  // Numbers below or beyond the known names are refused without a report.
  for (int bad : {-1, 328, 100000}) EXPECT_EQ(t.MapColDefToThisDIName(bad), 1) << bad;
  ExpectNoReport();
}

// The new int column is derived row by row from the text in "sysobject_type": "U " gives 2, and
// the other types used here give 1. It is put in front like an added column and gets its
// definition and name number as well.
TEST_F(VKLTableTest, ImplyColumnDerivesObjectTypes) {
  VKLTable t(4, 2, &r.error);
  const int kinds[] = {4, 5};
  ASSERT_EQ(t.Populate(kinds), 0);
  t.SetColDef(1, "sysobject_type");
  t.SetStringItem(0, 1, "P ");
  t.SetStringItem(1, 1, "U ");
  t.SetStringItem(2, 1, "XP");
  t.SetStringItem(3, 1, "TR");
  ASSERT_EQ(t.ImplyColumn(25), 0);
  ASSERT_EQ(t.GetColCount(), 3u);
  EXPECT_STREQ(t.GetColDef(0), "vkl_obj_type");
  int name = 0;
  t.GetDIName(0, &name);
  EXPECT_EQ(name, 25);
  const int want[] = {1, 2, 1, 1};
  for (uint32_t row = 0; row < 4; ++row) {
    OVItem* cell = nullptr;
    ASSERT_EQ(t.GetPtrItem(row, 0, &cell), 0);
    EXPECT_EQ(cell->GetOVIntItem(), want[row]) << row;
  }
  ExpectNoReport();
  // 25 can be derived, but 24 cannot, and asking for it is reported.
  EXPECT_EQ(t.ImplyColumn(24), 1);
  ExpectReport(37, FID_VKLTABLE);
}

TEST_F(VKLTableTest, ImplyColumnWithoutOrWithAWrongTypeColumn) {
  VKLTable plain(1, 1, &r.error);
  const int one[] = {5};
  ASSERT_EQ(plain.Populate(one), 0);
  // Without a "sysobject_type" column there is nothing to derive from. That counts as success and
  // adds no column.
  EXPECT_EQ(plain.ImplyColumn(25), 0);
  EXPECT_EQ(plain.GetColCount(), 1u);

  VKLTable wrong(1, 1, &r.error);
  const int intKind[] = {3};
  ASSERT_EQ(wrong.Populate(intKind), 0);
  wrong.SetColDef(0, "sysobject_type");
  // The source column exists but holds ints, not text. This is reported, and no half-filled column
  // is left behind.
  EXPECT_EQ(wrong.ImplyColumn(25), 1);
  EXPECT_EQ(wrong.GetColCount(), 1u);
  ExpectReport(37, FID_VKLTABLE);
}

TEST_F(VKLTableTest, DestroyRowsKeepsColumns) {
  VKLTable t(2, 2, &r.error);
  const int kinds[] = {3, 5};
  ASSERT_EQ(t.Populate(kinds), 0);
  t.SetColDef(1, "name");
  EXPECT_EQ(t.DestroyRows(), 0);
  EXPECT_EQ(t.GetRowCount(), 0u);
  // The table still counts as populated, so a missing cell stays a silent miss and the column
  // searches go on working.
  EXPECT_EQ(t.IsPopulate(), 1);
  OVItem* cell = nullptr;
  EXPECT_EQ(t.GetPtrItem(0, 0, &cell), 1);
  ExpectNoReport();
  uint32_t col = 0;
  EXPECT_EQ(t.GetColGivenColDef("name", &col), 0);
  EXPECT_EQ(col, 1u);
  // Destroying the rows a second time is harmless and succeeds.
  EXPECT_EQ(t.DestroyRows(), 0);
  EXPECT_EQ(t.AddColumn(3), 0);  // a column with no cells
  EXPECT_EQ(t.GetColCount(), 3u);
  // Without rows no cell of the kind is made, so any kind is taken.
  EXPECT_EQ(t.AddColumn(7), 0);
  EXPECT_EQ(t.GetColCount(), 4u);
  // Two columns were added in front, so "name" has moved from index 1 to 3.
  EXPECT_STREQ(t.GetColDef(3), "name");
  ExpectNoReport();
}

}  // namespace
