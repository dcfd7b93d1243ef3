/*
 * Plays hand-built result tables back through a fake server control and checks what HistoricalView
 * stores and returns. The view index selects the table a view reads, so one two-table answer
 * serves both a view whose cells match its item types and one whose cells do not. The calls under
 * test return 0 on success and 1 on failure, and the reporter keeps the last error's code and
 * function id. The buffer getters fail until a load has succeeded.
 */
#include "src/view/View.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/core/DataItemIds.h"
#include "tests/view/RecordingReporter.h"
#include "tests/view/ViewTableFakes.h"
#include "tests/view/ViewTableSupport.h"

using vt::Cell;
using vt::Result;

namespace {

// Entry n is read from column n of a played-back table, so this order and the columns in Answer()
// must change together. DI_SPID must stay absent, because a lookup below expects it to be unknown.
const VKL_DATAITEM kItems[] = {
    {DI_LOGIN_NAME, 1}, {DI_PAGE_IO, 1}, {DI_CPU_TIME, 1}, {DI_LOCK_TYPE, 1}};

std::vector<std::unique_ptr<VKLTable>> Answer()
{
    std::vector<std::unique_ptr<VKLTable>> v;
    // One column per data item, in the view's order.
    v.push_back(Result({"a", "b", "c", "d"}, {{std::string("ann"), 5, 1.5, 3}, {std::string("bob"), 6, 0.5, 1}},
                       {OV_ITEM_STRING, OV_ITEM_LONG, OV_ITEM_DOUBLE, OV_ITEM_LONG}));
    // Columns of the wrong kinds.
    v.push_back(Result({"a", "b", "c", "d"}, {{7, 2.5, 4, std::string("x")}},
                       {OV_ITEM_LONG, OV_ITEM_DOUBLE, OV_ITEM_LONG, OV_ITEM_STRING}));
    return v;
}

TEST(HistoricalViewTest, PlaybackFillsTheBufferByTheItemsTypes)
{
    RecordingReporter reporter;
    vt::FakeServerControl control(reporter.error());
    HistoricalView view(kItems, 4, "v1", reporter.error());
    ASSERT_EQ(view.IsConstructed(), 1);
    EXPECT_STREQ(view.GetViewName(), "v1");

    uint32_t rows = 0;
    // Before any load the row count is an error, not a successful zero.
    EXPECT_EQ(view.GetRowCountFromDataBuffer(&rows), 1);
    EXPECT_EQ(RecordingReporter::Last().code, 30);
    EXPECT_EQ(RecordingReporter::Last().functionId, 108);

    control.Playback(Answer());
    ASSERT_EQ(view.LoadDataItems(&control), 0);
    // A second view of the same answer still gets its data.
    HistoricalView other(kItems, 4, "v2", reporter.error());
    other.SetViewIndex(1);
    ASSERT_EQ(other.LoadDataItems(&control), 0);
    // Still two after both loads: loading does not take a table out of the control.
    EXPECT_EQ(control.PlaybackTables(), 2u);

    ASSERT_EQ(view.GetRowCountFromDataBuffer(&rows), 0);
    EXPECT_EQ(rows, 2u);
    VKL_VALUE v{};
    ASSERT_EQ(view.GetValueUnionFromDataBuffer(DI_PAGE_IO, 1, 0, &v), 0);
    EXPECT_EQ(v.l, 5);
    ASSERT_EQ(view.GetValueUnionFromDataBuffer(DI_LOCK_TYPE, 1, 0, &v), 0);
    EXPECT_EQ(v.i, 3);  // a long cell narrowed to the enumeration
    ASSERT_EQ(view.GetValueUnionFromDataBuffer(DI_CPU_TIME, 1, 1, &v), 0);
    EXPECT_EQ(v.d, 0.5);
    ASSERT_EQ(view.GetValueUnionFromDataBuffer(DI_LOGIN_NAME, 1, 0, &v), 0);
    // Comparing five bytes also checks two zero bytes after the three letters, where a string
    // comparison would stop at the first.
    EXPECT_EQ(std::memcmp(v.s, "ann\0\0", 5), 0);
    v.s[0] = 'X';  // the caller's copy
    std::free(v.s);
    ASSERT_EQ(view.GetValueUnionFromDataBuffer(DI_LOGIN_NAME, 1, 0, &v), 0);
    EXPECT_STREQ(v.s, "ann");
    std::free(v.s);
    // Cells of the wrong kinds read as the fixed values.
    ASSERT_EQ(other.GetValueUnionFromDataBuffer(DI_LOGIN_NAME, 1, 0, &v), 0);
    // The cell holds the long 7, yet the call returned 0, so the return code does not reveal a
    // mismatch.
    EXPECT_STREQ(v.s, "ERR");
    std::free(v.s);
    ASSERT_EQ(other.GetValueUnionFromDataBuffer(DI_PAGE_IO, 1, 0, &v), 0);
    EXPECT_EQ(v.l, -1);
    ASSERT_EQ(other.GetValueUnionFromDataBuffer(DI_CPU_TIME, 1, 0, &v), 0);
    EXPECT_EQ(v.d, -1.0);  // a long cell in a double column
    ASSERT_EQ(other.GetValueUnionFromDataBuffer(DI_LOCK_TYPE, 1, 0, &v), 0);
    EXPECT_EQ(v.i, -1);

    struct Bad {
        int32_t name;
        int32_t row;
        int code;
    };
    // Rows count from zero, so with two loaded, row 2 is the first past the end. DI_SPID fails
    // with its own code although row 0 exists.
    for (const Bad& b : {Bad{DI_PAGE_IO, 2, 8}, Bad{DI_PAGE_IO, -1, 8}, Bad{DI_SPID, 0, 15}}) {
        EXPECT_EQ(view.GetValueUnionFromDataBuffer(b.name, 1, b.row, &v), 1);
        EXPECT_EQ(RecordingReporter::Last().code, b.code);
        EXPECT_EQ(RecordingReporter::Last().functionId, 109);
    }
    EXPECT_EQ(view.ValidateDataItem(DI_PAGE_IO, 1), 0);
    // The item's second number must match as well as its name.
    EXPECT_EQ(view.ValidateDataItem(DI_PAGE_IO, 2), 1);
    EXPECT_EQ(RecordingReporter::Last().code, 15);

    // An answer of another shape leaves no buffer.
    std::vector<std::unique_ptr<VKLTable>> narrow;
    narrow.push_back(Result({"a"}, {{std::string("x")}}));
    control.Playback(std::move(narrow));
    // One column cannot serve four items, and the failed load also discards the rows loaded
    // earlier.
    EXPECT_EQ(view.LoadDataItems(&control), 1);
    EXPECT_EQ(view.GetRowCountFromDataBuffer(&rows), 1);
    EXPECT_EQ(other.LoadDataItems(&control), 1);  // no table at its index
}

TEST(HistoricalViewTest, AnItemThatCannotBeMadeEndsConstruction)
{
    RecordingReporter reporter;
    const VKL_DATAITEM items[] = {{DI_PAGE_IO, 1}, {DI_SPID, 2}, {DI_LOGIN_NAME, 1}};
    HistoricalView view(items, 3, "v", reporter.error());
    // Construction stops at the second item, so the valid third is not added; skipping the bad one
    // would give 2.
    EXPECT_EQ(view.GetNumDataItems(), 1u);
    EXPECT_EQ(view.IsConstructed(), 0);
    // Filter ids count up and are never reused.
    EXPECT_EQ(view.AssignFilterId(), 1);
    EXPECT_EQ(view.AssignFilterId(), 2);
    EXPECT_EQ(view.AssignFilterId(), 3);
    // The base versions of the refresh operations only fail.
    View plain(reporter.error());
    EXPECT_EQ(plain.LoadDataItems(nullptr), 1);
    EXPECT_EQ(plain.GetPtrStatementGroup(2), nullptr);
}

}  // namespace
