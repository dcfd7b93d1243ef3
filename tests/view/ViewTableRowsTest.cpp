#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "src/core/DataItemIds.h"
#include "src/view/ViewTable.h"
#include "tests/view/RecordingReporter.h"
#include "tests/view/ViewTableSupport.h"

using vt::Cell;
using vt::Col;
using vt::Result;

namespace {

// The numbers after the item are its statistic type, its source and its level;
// DeclaringAgainChangesOnlySourceAndLevel reads them back in that order.
constexpr VKL_dataitem_members_struct kSpid{DI_SPID, 1, 3, 3};
constexpr VKL_dataitem_members_struct kKpid{DI_KPID, 1, 3, 3};
constexpr VKL_dataitem_members_struct kLogin{DI_LOGIN_NAME, 1, 1, 3};
constexpr VKL_dataitem_members_struct kPageIo{DI_PAGE_IO, 1, 3, 3};
constexpr VKL_dataitem_members_struct kApp{DI_APPLICATION_NAME, 1, 3, 4};

// One search and its expected outcome. A found of 0 means the key exists and index is its row; 1
// means it does not, and index is where a new row must go to keep the key order.
struct FindCase {
    const char* what;
    std::vector<VKL_dataitem_members_struct> columns;
    std::vector<std::string> defs;
    std::vector<std::vector<Cell>> rows;  // merged first, in this order
    // The row searched for. Its last cell belongs to a result column, so its 0 has no effect on
    // the match.
    std::vector<Cell> buffer;
    int32_t found;
    uint32_t index;
};

// The case's buffer, filled from its probe row, is found where the case
// says, by the binary search and by the linear walk alike.
void ExpectFound(ViewTable& table, const FindCase& c)
{
    auto probe = Result(c.defs, {c.buffer});
    ASSERT_EQ(table.MapVTDIsToCRT(probe.get()), 0);
    ASSERT_EQ(table.FillResTabBuffer(probe.get(), 0), 0);
    uint32_t index = 99;
    EXPECT_EQ(table.BinaryFindRow(&index), c.found);
    EXPECT_EQ(index, c.index);
    uint32_t linear = 99;
    EXPECT_EQ(table.LinearFindRow(&linear, 0), c.found);
    EXPECT_EQ(linear, c.index);
}

TEST(ViewTableFind, BinaryFindRowByRowsAndBuffers)
{
    RecordingReporter reporter;
    const std::vector<VKL_dataitem_members_struct> one{kSpid, kPageIo};
    const std::vector<std::string> oneDefs{Col(DI_SPID), Col(DI_PAGE_IO)};
    const std::vector<std::vector<Cell>> three{{30, 1}, {10, 1}, {20, 1}};
    const std::vector<VKL_dataitem_members_struct> two{kSpid, kKpid, kPageIo};
    const std::vector<std::string> twoDefs{Col(DI_SPID), Col(DI_KPID), Col(DI_PAGE_IO)};
    const std::vector<std::vector<Cell>> pairs{{2, 1, 1}, {1, 9, 1}, {1, 5, 1}};
    const std::vector<VKL_dataitem_members_struct> text{kApp, kPageIo};
    const std::vector<std::string> textDefs{Col(DI_APPLICATION_NAME), Col(DI_PAGE_IO)};
    const std::vector<std::vector<Cell>> names{{std::string("delta"), 1}, {std::string("beta"), 1}};
    const FindCase cases[] = {
        {"empty", one, oneDefs, {}, {10, 0}, 1, 0},
        {"one row, before", one, oneDefs, {{10, 1}}, {5, 0}, 1, 0},
        {"one row, equal", one, oneDefs, {{10, 1}}, {10, 0}, 0, 0},
        {"one row, after", one, oneDefs, {{10, 1}}, {15, 0}, 1, 1},
        {"before all", one, oneDefs, three, {5, 0}, 1, 0},
        {"first", one, oneDefs, three, {10, 0}, 0, 0},
        {"between", one, oneDefs, three, {15, 0}, 1, 1},
        {"middle", one, oneDefs, three, {20, 0}, 0, 1},
        {"between last two", one, oneDefs, three, {25, 0}, 1, 2},
        {"last", one, oneDefs, three, {30, 0}, 0, 2},
        {"after all", one, oneDefs, three, {35, 0}, 1, 3},
        {"two keys, second decides", two, twoDefs, pairs, {1, 7, 0}, 1, 1},
        {"two keys, equal", two, twoDefs, pairs, {1, 9, 0}, 0, 1},
        {"two keys, first decides", two, twoDefs, pairs, {2, 0, 0}, 1, 2},
        {"two keys, after", two, twoDefs, pairs, {3, 0, 0}, 1, 3},
        {"text, before", text, textDefs, names, {std::string("alpha"), 0}, 1, 0},
        {"text, equal", text, textDefs, names, {std::string("beta"), 0}, 0, 0},
        {"text, between", text, textDefs, names, {std::string("c"), 0}, 1, 1},
        {"text, after", text, textDefs, names, {std::string("zed"), 0}, 1, 2},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = vt::Table(reporter.error(), c.columns);
        std::vector<int> kinds;
        for (const Cell& cell : c.buffer) kinds.push_back(vt::KindOf(cell));
        auto rows = Result(c.defs, c.rows, kinds);
        vt::MergeAll(*table, rows.get());
        ASSERT_EQ(table->GetNumRows(), c.rows.size());
        vt::ExpectWhole(*table);
        ExpectFound(*table, c);
    }
}

TEST(ViewTableFind, KeysOfEnumerationsAndOfManyParts)
{
    RecordingReporter reporter;
    // A long and an enumeration key.
    const std::vector<VKL_dataitem_members_struct> mixed{kSpid, {DI_LOCK_TYPE, 1, 3, 3}, kPageIo};
    const std::vector<std::string> mixedDefs{Col(DI_SPID), Col(DI_LOCK_TYPE), Col(DI_PAGE_IO)};
    const std::vector<std::vector<Cell>> locks{{2, vt::Enum{5}, 1}, {1, vt::Enum{3}, 1}, {2, vt::Enum{1}, 1}};
    // More key parts than a search gathers at once: the last one decides.
    std::vector<VKL_dataitem_members_struct> many;
    std::vector<std::string> manyDefs;
    for (int32_t name : {DI_SPID, DI_KPID, DI_DB_ID, DI_OBJ_ID, DI_ACT_STP_DB_ID, DI_ACT_STP_ID, DI_ENGINE_NUM,
                         DI_PAGE_NUM, DI_STP_LINE_NUM, DI_STP_STMT_NUM}) {
        many.push_back({name, 1, 3, 3});
        manyDefs.push_back(Col(name));
    }
    auto row = [](int32_t last) {
        std::vector<Cell> cells;
        for (int32_t k = 0; k < 10; ++k) cells.emplace_back(std::in_place_index<0>, k < 9 ? 7 : last);
        return cells;
    };
    const std::vector<std::vector<Cell>> deep{row(30), row(10), row(20)};
    const FindCase cases[] = {
        {"enumeration decides", mixed, mixedDefs, locks, {2, vt::Enum{3}, 0}, 1, 2},
        {"enumeration equal", mixed, mixedDefs, locks, {2, vt::Enum{5}, 0}, 0, 2},
        {"long decides", mixed, mixedDefs, locks, {1, vt::Enum{9}, 0}, 1, 1},
        {"many, before", many, manyDefs, deep, row(5), 1, 0},
        {"many, equal", many, manyDefs, deep, row(20), 0, 1},
        {"many, between", many, manyDefs, deep, row(25), 1, 2},
        {"many, after", many, manyDefs, deep, row(31), 1, 3},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = vt::Table(reporter.error(), c.columns);
        auto rows = Result(c.defs, c.rows);
        vt::MergeAll(*table, rows.get());
        ASSERT_EQ(table->GetNumRows(), c.rows.size());
        ExpectFound(*table, c);
    }
}

TEST(ViewTableFind, KeysOutsideTheComparison)
{
    RecordingReporter reporter;
    auto table = vt::Table(reporter.error(), {kSpid, kKpid, kPageIo});
    // kpid not in the result table: rows differing only in it are one row.
    auto first = Result({Col(DI_SPID), Col(DI_KPID), Col(DI_PAGE_IO)}, {{1, 1, 5}, {2, 1, 5}});
    vt::MergeAll(*table, first.get());
    // With kpid absent, spid 1 alone finds row 0 and its page count becomes 5 + 7 = 12. Had kpid
    // still been compared, a third row could have appeared.
    auto noKpid = Result({Col(DI_SPID), Col(DI_PAGE_IO)}, {{1, 7}});
    vt::MergeAll(*table, noKpid.get());
    EXPECT_EQ(table->GetNumRows(), 2u);
    EXPECT_EQ(vt::LongAt(*table, DI_PAGE_IO, 0), 12);
    // A don't-care key is passed over as well; the name must exist.
    auto probe = Result({Col(DI_SPID), Col(DI_KPID), Col(DI_PAGE_IO)}, {{2, 99, 0}});
    ASSERT_EQ(table->MapVTDIsToCRT(probe.get()), 0);
    ASSERT_EQ(table->FillResTabBuffer(probe.get(), 0), 0);
    uint32_t at = 0;
    // The stored row has kpid 1 and the probe 99, so spid 2 alone is not enough yet. Once kpid is
    // marked as don't-care, the same buffer, not refilled, matches row 1.
    EXPECT_EQ(table->BinaryFindRow(&at), 1);
    EXPECT_EQ(table->SetDontCareFlag(DI_KPID, 1), 0);
    EXPECT_EQ(table->BinaryFindRow(&at), 0);
    EXPECT_EQ(at, 1u);
    // The table has no such item, so the call returns 1 and reports an error instead of ignoring
    // the name.
    EXPECT_EQ(table->SetDontCareFlag(DI_HOST_NAME, 1), 1);
    EXPECT_EQ(RecordingReporter::Last().code, 37);
    EXPECT_EQ(RecordingReporter::Last().functionId, 138);
}

TEST(ViewTableRows, SameKeyAddsNumbersAndReplacesTexts)
{
    RecordingReporter reporter;
    auto table = vt::Table(reporter.error(),
                           {kSpid, kKpid, kLogin, kPageIo, {DI_BLOCKING_SPID, 1, 4, 3}});
    // Both rows have the key (1,1), so the second one updates the row made by the first: page
    // counts add up to 5 + 7 = 12, and ann gives way to bob.
    auto result = Result({Col(DI_SPID), Col(DI_KPID), Col(DI_LOGIN_NAME), Col(DI_PAGE_IO), Col(DI_BLOCKING_SPID)},
                         {{1, 1, std::string("ann"), 5, 40}, {1, 1, std::string("bob"), 7, 41}});
    vt::MergeAll(*table, result.get());
    ASSERT_EQ(table->GetNumRows(), 1u);
    EXPECT_EQ(vt::LongAt(*table, DI_PAGE_IO, 0), 12);
    EXPECT_EQ(vt::TextAt(*table, DI_LOGIN_NAME, 0), "bob");
    // An identifier is replaced, never summed.
    EXPECT_EQ(vt::LongAt(*table, DI_BLOCKING_SPID, 0), 41);
    vt::ExpectWhole(*table);
    // Results go back to 0, keys and texts stay.
    table->ClearResultsDataItems();
    EXPECT_EQ(vt::LongAt(*table, DI_PAGE_IO, 0), 0);
    EXPECT_EQ(vt::LongAt(*table, DI_SPID, 0), 1);
    EXPECT_EQ(vt::TextAt(*table, DI_LOGIN_NAME, 0), "bob");
    // Updates beyond the rows write nothing and say why.
    EXPECT_EQ(table->RowUpdateResultsAt(1), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 136);
    EXPECT_EQ(table->RowUpdateKeysAndResultsAt(5), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 135);
    vt::ExpectWhole(*table);
}

// The order matters: flag every row, merge, promote, then delete. The merge clears the flag of
// each row it finds again, so it has to run between flagging and promotion.
TEST(ViewTableRows, DeleteProtocolOfOneMerge)
{
    RecordingReporter reporter;
    auto table = vt::Table(reporter.error(), {kSpid, kPageIo});
    auto first = Result({Col(DI_SPID), Col(DI_PAGE_IO)}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}});
    vt::MergeAll(*table, first.get());
    // Non-persistent refresh: everything may go, what is delivered stays.
    table->SetAllDeleteRowFlags(VT_ROW_MAYBE_DELETE);
    auto second = Result({Col(DI_SPID), Col(DI_PAGE_IO)}, {{2, 1}, {4, 1}, {5, 1}});
    vt::MergeAll(*table, second.get());
    // Spids 1 and 3 were not delivered again and keep the maybe flag, which reads back as 1. Spids
    // 2 and 4 were cleared by the merge, and 5 is a new row whose flag starts at 0.
    const std::vector<int32_t> flags{1, 0, 1, 0, 0};
    for (uint32_t r = 0; r < 5; ++r) EXPECT_EQ(table->GetDeleteFlagAt(r), flags[r]) << r;
    // Promotion turns the remaining maybe flags into definite ones. Deletion then leaves 2, 4 and
    // 5, moved up without gaps.
    table->PromoteMaybeDeleteFlags();
    EXPECT_EQ(table->GetDeleteFlagAt(0), VT_ROW_DELETE);
    EXPECT_EQ(table->DeleteMarkedRows(), 0);
    ASSERT_EQ(table->GetNumRows(), 3u);
    EXPECT_EQ(vt::LongAt(*table, DI_SPID, 0), 2);
    EXPECT_EQ(vt::LongAt(*table, DI_SPID, 1), 4);
    EXPECT_EQ(vt::LongAt(*table, DI_SPID, 2), 5);
    vt::ExpectWhole(*table);
    // An empty table: nothing to do.
    ViewTable empty(nullptr, reporter.error());
    empty.ClearResultsDataItems();
    empty.PromoteMaybeDeleteFlags();
    EXPECT_EQ(empty.DeleteMarkedRows(), 0);
    EXPECT_EQ(empty.GetNumRows(), 0u);
}

// A set of columns and what the table must derive from it. The class is 1 for keys only, 2 for
// results only and 3 for both.
struct PersistCase {
    const char* what;
    std::vector<VKL_dataitem_members_struct> columns;
    int32_t level;
    int32_t viewClass;
    int32_t persists;
};

TEST(ViewTableClass, LevelClassAndPersistence)
{
    RecordingReporter reporter;
    // One item with statistic type 2, the per-session one, turns the process view from 0 to 1 in
    // persists. The server and engine views persist with per-sample items alone. The server case
    // also expects level 1 although its only item declares 3.
    const PersistCase cases[] = {
        {"process, per sample", {kSpid, kKpid, kPageIo}, 3, 3, 0},
        {"process, one per-session", {kSpid, kKpid, kPageIo, {DI_PAGE_IO, 2, 3, 3}}, 3, 3, 1},
        {"keys only", {kSpid, kKpid}, 3, 1, 0},
        {"process with a per-session connect time", {kSpid, {DI_CONNECT_TIME, 2, 1, 3}}, 3, 3, 1},
        {"server, results only", {kPageIo}, 1, 2, 1},
        {"engine", {{DI_ENGINE_NUM, 1, 1, 12}, kPageIo}, 12, 3, 1},
        {"application", {kApp, kSpid, kPageIo}, 4, 3, 0},
        {"object", {{DI_DB_ID, 1, 3, 2}, {DI_OBJ_ID, 1, 3, 2}, kPageIo}, 2, 3, 0},
    };
    for (const PersistCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = vt::Table(reporter.error(), c.columns);
        EXPECT_EQ(table->GetLevel(), c.level);
        EXPECT_EQ(table->GetViewClass(), c.viewClass);
        EXPECT_EQ(table->DataPersists(), c.persists);
    }
    // Without columns there is no class to derive: the result is 0 and an error is reported.
    ViewTable empty(nullptr, reporter.error());
    EXPECT_EQ(empty.GetViewClass(), 0);
    EXPECT_EQ(RecordingReporter::Last().code, 37);
    EXPECT_EQ(RecordingReporter::Last().functionId, 119);
}

TEST(ViewTableColumns, DeclaringAgainChangesOnlySourceAndLevel)
{
    RecordingReporter reporter;
    auto table = vt::Table(reporter.error(), {kSpid, kPageIo});
    // Same item and statistic type as a column already present, so its source and level are
    // overwritten in place and the count stays at 2.
    const VKL_dataitem_members_struct again{DI_PAGE_IO, 1, 2, 12};
    EXPECT_EQ(table->AddDataItems(again), 0);
    EXPECT_EQ(table->GetPtrDataItemList()->GetCount(), 2u);
    EXPECT_EQ(table->GetPtrDataItem(DI_PAGE_IO, 1)->GetSource(), 2);
    EXPECT_EQ(table->GetPtrDataItem(DI_PAGE_IO, 1)->GetLevel(), 12);
    // A refused member fails the call; the others are still added.
    const VKL_dataitem_members_struct mixed[] = {{DI_SPID, 2, 3, 3}, {DI_LOGIN_NAME, 1, 1, 3}};
    EXPECT_EQ(table->AddDataItems(mixed, 2), 1);
    EXPECT_EQ(table->IsDIinViewTable(DI_LOGIN_NAME, 1), 1);
    // A null array and a count of zero both count as failures, not as an empty list added
    // successfully.
    EXPECT_EQ(table->AddDataItems(nullptr, 1), 1);
    EXPECT_EQ(table->AddDataItems(mixed, 0), 1);
}

TEST(ViewTableRows, RandomOperationsKeepEveryListWhole)
{
    RecordingReporter reporter;
    auto table = vt::Table(reporter.error(), {kSpid, kKpid, kLogin, {DI_CPU_TIME, 1, 3, 3}, kPageIo});
    // The fixed seed makes each run perform the same sequence, so a failure can be repeated.
    std::mt19937 rng(20261219);
    std::vector<int32_t> model;  // spids in table order
    for (int step = 0; step < 600; ++step) {
        const int op = static_cast<int>(rng() % 6);
        if (op <= 1) {
            // Spids run from 1 to 50, so a merge often meets an existing row but never the empty
            // row, whose spid reads as 0.
            const int32_t spid = 1 + static_cast<int32_t>(rng() % 50);
            auto r = Result({Col(DI_SPID), Col(DI_KPID), Col(DI_LOGIN_NAME), Col(DI_CPU_TIME_SEC), Col(DI_PAGE_IO)},
                            {{spid, 1, std::string("u"), 1, 2}});
            vt::MergeAll(*table, r.get());
            // The model stays sorted and free of duplicates, as the table does: a known spid only
            // updates its row, a new one goes in at the lower bound.
            auto at = std::lower_bound(model.begin(), model.end(), spid);
            if (at == model.end() || *at != spid) model.insert(at, spid);
        } else if (op == 2 && table->GetNumRows() > 0) {
            const uint32_t r = static_cast<uint32_t>(rng() % table->GetNumRows());
            ASSERT_EQ(table->RowDeleteAt(r), 0);
            model.erase(model.begin() + r);
        } else if (op == 3) {
            for (uint32_t r = 0; r < table->GetNumRows(); ++r)
                if (rng() % 3 == 0) table->RowClearDeleteFlagAt(r);
            // Every row is marked and about half are cleared again. The spids of the cleared rows,
            // collected in table order, are what must be left after the deletion.
            table->SetAllDeleteRowFlags(VT_ROW_DELETE);
            std::vector<int32_t> kept;
            for (uint32_t r = 0; r < table->GetNumRows(); ++r) {
                if (rng() % 2 == 0) {
                    table->RowClearDeleteFlagAt(r);
                    kept.push_back(model[r]);
                }
            }
            ASSERT_EQ(table->DeleteMarkedRows(), 0);
            model = kept;
        } else if (op == 4) {
            // Adding 1 avoids a division by zero on an empty table. Only position 0 is used, and
            // only while no row with spid 0 exists, so at most one such row is present.
            const uint32_t r = static_cast<uint32_t>(rng() % (table->GetNumRows() + 1));
            // Out-of-order empty rows would break the key order; put them
            // where their (empty) key belongs.
            if (r == 0 && (model.empty() || model[0] > 0)) {
                ASSERT_EQ(table->RowCreateEmptyAt(0), 0);
                // Creating the row extends the value lists but not the flag lists; without this
                // call they would be one entry short.
                ASSERT_EQ(table->RowCreateFlagsAt(0), 0);
                model.insert(model.begin(), 0);
            }
        } else {
            // Also reached when a delete was drawn while the table had no rows.
            table->ClearResultsDataItems();
            // The row count is one past the last index, so the update must be refused, and the
            // checks below show that it changed nothing in the list lengths.
            EXPECT_EQ(table->RowUpdateResultsAt(table->GetNumRows()), 1);
        }
        // The sizes are compared first because the loop below reads the table by the model's
        // indexes.
        ASSERT_EQ(table->GetNumRows(), model.size());
        vt::ExpectWhole(*table);
        for (uint32_t r = 0; r < model.size(); ++r) ASSERT_EQ(vt::LongAt(*table, DI_SPID, r), model[r]);
    }
}

}  // namespace
