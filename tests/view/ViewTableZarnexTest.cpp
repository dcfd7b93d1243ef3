#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/access/OVConnectionHandler.h"
#include "src/core/DataItemIds.h"
#include "src/view/ViewTable.h"
#include "tests/view/RecordingReporter.h"
#include "tests/view/ViewTableFakes.h"
#include "tests/view/ViewTableSupport.h"

using vt::Cell;
using vt::Col;
using vt::Enum;
using vt::Result;

namespace {

// Gives -999 when there is no cell, a value no test expects. A missing column is recorded as a
// failure by ColIndex, which then yields column 0.
int IntCell(VKLTable* t, uint32_t row, const char* def)
{
    OVItem* cell = nullptr;
    t->GetPtrItem(row, static_cast<uint32_t>(vt::ColIndex(t, def)), &cell);
    return cell != nullptr ? cell->GetOVIntItem() : -999;
}

struct Bits {
    int32_t lockType;
    int status;
    int type;
};

TEST(ViewTableEnumKeys, LockTypeBitsBecomeStatusAndType)
{
    RecordingReporter reporter;
    ViewTable t(nullptr, reporter.error());
    // The 0x400 bit chooses between the requested statuses 3 and 4 and the held ones 1 and 2. The
    // 0x100 bit then works in opposite directions: it turns held from 2 into 1 but requested from
    // 3 into 4. So 0x400 | 0x100 | 5 gives status 4 and type 5.
    const Bits cases[] = {
        {0x400 | 0x100 | 5, 4, 5},  // requested, not blocked
        {0x400 | 3, 3, 3},          // requested, blocked
        {0x100 | 1, 1, 1},          // held, blocking
        {11, 2, 11},                // held, not blocking
        {0x200 | 12, 2, 0},         // a type outside 1 to 11
    };
    std::vector<std::vector<Cell>> rows;
    for (const Bits& b : cases) rows.push_back({1, b.lockType});
    auto r = Result({"blockingpid", "syslock_type"}, rows);
    // The two vkl_ columns read below are not among the definitions above; this call adds them to
    // the result table.
    ASSERT_EQ(t.ImplyZNEnumKeyColumn(r.get()), 0);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(IntCell(r.get(), i, "vkl_lock_status"), cases[i].status) << i;
        EXPECT_EQ(IntCell(r.get(), i, "vkl_lock_type"), cases[i].type) << i;
    }
}

TEST(ViewTableEnumKeys, ProcessStatesByTheFirstTextContained)
{
    RecordingReporter reporter;
    ViewTable t(nullptr, reporter.error());
    // The state text is looked for inside the status, so the blanks around sleeping do not matter.
    // Since none is a valid state with code 0, a 0 in the column does not by itself mean failure;
    // the return value tells them apart.
    const std::vector<std::pair<std::string, int>> cases{
        {"running", 8}, {"recv sleep", 6}, {"remote i/o", 14}, {"sync sleep", 15}, {"  sleeping ", 10},
        {"none", 0},    {"yielding", 13},
    };
    std::vector<std::vector<Cell>> rows;
    for (const auto& c : cases) rows.push_back({c.first});
    auto r = Result({"sysprocess_status"}, rows);
    ASSERT_EQ(t.ImplyZNEnumKeyColumn(r.get()), 0);
    for (uint32_t i = 0; i < cases.size(); ++i) EXPECT_EQ(IntCell(r.get(), i, "vkl_proc_state"), cases[i].second);
    // A status without any state text fails; the rows after it keep 0.
    auto bad = Result({"sysprocess_status"}, {{std::string("running")}, {std::string("Running")},
                                              {std::string("sleeping")}});
    // The comparison is case-sensitive: Running does not contain running. The conversion stops
    // there, so the last row keeps 0 although sleeping would have given 10.
    EXPECT_EQ(t.ImplyZNEnumKeyColumn(bad.get()), 1);
    EXPECT_EQ(IntCell(bad.get(), 0, "vkl_proc_state"), 8);
    EXPECT_EQ(IntCell(bad.get(), 2, "vkl_proc_state"), 0);
}

// The reporter has to be declared first: members are initialized in declaration order, and the
// other two take its error object.
struct Zarnex : ::testing::Test {
    RecordingReporter reporter;
    vt::FakeCatalog catalog{reporter.error()};
    vt::FakeServerControl control{reporter.error()};
};

TEST_F(Zarnex, LockStatusCountViewKeepsItsFourRows)
{
    auto view = vt::Table(reporter.error(), {{DI_LOCK_STATUS, 1, 1, 15}, {DI_LOCK_STATUS_CNT, 1, 4, 15}});
    view->SetViewId(4);
    // The second round loads the same data again. The counts must come out the same, not doubled,
    // and the view must still have four rows.
    for (int round = 0; round < 2; ++round) {
        // Rebuilt in each round because the snapshot takes the tables over by move.
        std::vector<std::unique_ptr<VKLTable>> tables;
        tables.push_back(Result({"blockingpid", "syslock_type", Col(DI_LOCK_STATUS_CNT)},
                                {{0, 0x100 | 1, 1}, {0, 0x100 | 2, 1}, {1, 0x400, 1}}));
        tables.push_back(Result({"blockingpid", "syslock_type", Col(DI_LOCK_STATUS_CNT)}, {{0, 0x100, 50}}));
        // Had the second table been merged too, its 50 locks with the 0x100 bit would have raised
        // the first count from 2 to 52.
        control.Snapshot(std::move(tables), {4, 9});  // the second table is another view's
        ASSERT_EQ(view->LoadDataItems(static_cast<ViewCatalog*>(&catalog), nullptr, &control), 0);
        ASSERT_EQ(view->GetNumRows(), 4u);
        // Both 0x100 rows are held and blocking, status 1, and add up to 2; the 0x400 row has
        // status 3. Statuses 2 and 4 have no locks but keep their rows with a count of 0.
        const std::vector<int32_t> counts{2, 0, 1, 0};
        for (uint32_t s = 0; s < 4; ++s) {
            EXPECT_EQ(vt::IntAt(*view, DI_LOCK_STATUS, s), static_cast<int>(s + 1));
            EXPECT_EQ(vt::LongAt(*view, DI_LOCK_STATUS_CNT, s), counts[s]) << s;
        }
        vt::ExpectWhole(*view);
    }
    // Here the second column is a spid instead of the count, so the preparation is refused.
    auto wrong = vt::Table(reporter.error(), {{DI_LOCK_STATUS, 1, 1, 15}, {DI_SPID, 1, 4, 15}});
    EXPECT_EQ(wrong->PrepareVTforLockStatusCount(&catalog), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 133);
}

// Answers each plan query with one plan line that echoes the query.
class PlanControl : public vt::FakeServerControl {
public:
    explicit PlanControl(Error* error) : FakeServerControl(error), handler_(VKL_SERVER_T_ZN, error) {}
    std::vector<std::string> queries;
    int SetServerCommand(int, const char* text) override
    {
        queries.push_back(text);
        return 0;
    }
    int SendCommandToServer(int, int) override
    {
        if (queries.size() == failAt) return 1;
        HandlerMessage m;
        m.number = 6201;
        m.text = "plan of " + queries.back();
        handler_.HandleMessage(m);
        return 0;
    }
    OVConnectionHandler* GetServerConnHandler(int) override { return &handler_; }
    int CleanupCommandResults(int, int) override { return 0; }
    // A plan line that came with some other command.
    void Stray()
    {
        HandlerMessage m;
        m.number = 10250;
        m.text = "stray ";
        handler_.HandleMessage(m);
    }
    size_t failAt = 0;

private:
    OVConnectionHandler handler_;
};

TEST(ViewTablePlans, OnePlanQueryPerRow)
{
    RecordingReporter reporter;
    PlanControl control(reporter.error());
    auto view = vt::Table(reporter.error(), {{DI_SPID, 1, 4, 3}, {DI_CUR_STMT_BATCH_ID, 1, 4, 3},
                                             {DI_CUR_STMT_CONTEXT_ID, 1, 4, 3}, {DI_CUR_STMT_NUM, 1, 4, 3},
                                             {DI_CUR_STMT_QUERY_PLAN_TEXT, 1, 4, 3}});
    auto r = Result({"pid", "batch_id", "context_id", "stmt_num"}, {{7, 0, 0, 0}, {12, 3, 1, 5}});
    vt::MergeAll(*view, r.get());
    control.Stray();
    ASSERT_EQ(view->CorrelateQueryPlanText(&control), 0);
    ASSERT_EQ(control.queries.size(), 2u);
    EXPECT_EQ(control.queries[0], "select show_plan(7, NULL, NULL, NULL)");
    EXPECT_EQ(control.queries[1], "select show_plan(12, 3, 1, 5)");
    EXPECT_EQ(vt::TextAt(*view, DI_CUR_STMT_QUERY_PLAN_TEXT, 0), "plan of select show_plan(7, NULL, NULL, NULL)");
    EXPECT_EQ(vt::TextAt(*view, DI_CUR_STMT_QUERY_PLAN_TEXT, 1), "plan of select show_plan(12, 3, 1, 5)");
    // A failed query stops the walk; earlier rows keep their plans, and
    // the failing row has none rather than its last one.
    control.queries.clear();
    control.failAt = 2;
    control.Stray();
    EXPECT_EQ(view->CorrelateQueryPlanText(&control), 1);
    EXPECT_EQ(control.queries.size(), 2u);
    EXPECT_EQ(vt::TextAt(*view, DI_CUR_STMT_QUERY_PLAN_TEXT, 0), "plan of select show_plan(7, NULL, NULL, NULL)");
    EXPECT_EQ(vt::TextAt(*view, DI_CUR_STMT_QUERY_PLAN_TEXT, 1), "");
    // Without the items a plan needs, nothing is asked.
    auto bare = vt::Table(reporter.error(), {{DI_SPID, 1, 4, 3}, {DI_CUR_STMT_QUERY_PLAN_TEXT, 1, 4, 3}});
    EXPECT_EQ(bare->CorrelateQueryPlanText(&control), 1);
}

// Counters that fill every counter item with one row of fixed values.
class FakeCounters : public ViewCounters {
public:
    int32_t FillDataItemWithValues(DataItem* item) override
    {
        // Old values are dropped first, so repeated fills still leave one value and the view one
        // row.
        item->DeleteContentsOfItemLists();
        // The device item receives a position as text, which the load must replace by a name; the
        // other items get a plain number.
        if (item->GetName() == DI_MOST_ACT_DEV_NAME) {
            item->GetPtrItemList(0)->Insert(std::make_unique<OVStringItem>(position.c_str(), nullptr));
        } else {
            item->GetPtrItemList(0)->Insert(std::make_unique<OVLongItem>(42, nullptr));
        }
        return 0;
    }
    std::string position = "1";
};

class DeviceCatalog : public vt::FakeCatalog {
public:
    using FakeCatalog::FakeCatalog;
    uint32_t GetNumDevices() override { return 2; }
    const char* GetDeviceName(uint32_t index) override
    {
        static const char* names[] = {"master", "data1"};
        // Past the last device there is no name, only a null pointer.
        return index < 2 ? names[index] : nullptr;
    }
};

TEST(ViewTableCounters, MostActiveDeviceByName)
{
    RecordingReporter reporter;
    DeviceCatalog catalog(reporter.error());
    FakeCounters counters;
    struct Case {
        const char* position;
        const char* name;
    };
    // Positions count from 0, so 1 is the second device. 2 is just past the end, -1 lies before
    // the start and x is no number; all three give an empty name. If x were read as 0, master
    // would appear instead.
    for (const Case& c : {Case{"1", "data1"}, Case{"0", "master"}, Case{"2", ""}, Case{"-1", ""}, Case{"x", ""}}) {
        SCOPED_TRACE(c.position);
        counters.position = c.position;
        auto view = vt::Table(reporter.error(), {{DI_MOST_ACT_DEV_NAME, 1, 2, 1}, {DI_NUM_PROCESSES, 1, 2, 1}});
        ASSERT_EQ(view->LoadDataItems(static_cast<ViewCatalog*>(&catalog), &counters, nullptr), 0);
        ASSERT_EQ(view->GetNumRows(), 1u);
        EXPECT_EQ(vt::TextAt(*view, DI_MOST_ACT_DEV_NAME, 0), c.name);
        EXPECT_EQ(vt::LongAt(*view, DI_NUM_PROCESSES, 0), 42);
        vt::ExpectWhole(*view);
    }
}

TEST(ViewTableSummaries, StatementCountsAndProceduresOfTheWrongDatabase)
{
    RecordingReporter reporter;
    vt::FakeCatalog catalog(reporter.error());
    auto view = vt::Table(reporter.error(), {{DI_XACT_SELECT, 1, 3, 1}});
    // Statement types 193 and 51 both count as selects, 3 + 4 = 7. Type 7 does not, otherwise the
    // sum would be 107.
    auto counts = Result({"count", "stmt_type"}, {{3, 193}, {4, 51}, {100, 7}});
    EXPECT_EQ(view->MergeCountCRT(counts.get()), 0);  // no row yet: nothing to write
    // The merge of counts writes into an existing row and does not create one, so the row and its
    // flags are made here.
    ASSERT_EQ(view->RowCreateEmptyAt(0), 0);
    ASSERT_EQ(view->RowCreateFlagsAt(0), 0);
    EXPECT_EQ(view->MergeCountCRT(counts.get()), 0);
    EXPECT_EQ(vt::LongAt(*view, DI_XACT_SELECT, 0), 7);
    // Without the stmt_type column the counts cannot be assigned to items, and the call fails.
    auto noType = Result({"count"}, {{3}});
    EXPECT_EQ(view->MergeCountCRT(noType.get()), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 131);

    // A procedure the server reports under database 9 is the system
    // database's (4); one nobody knows gets database 0.
    catalog.serverObjects[{4, 77}] = "sp_who";
    catalog.serverObjects[{5, 10}] = "p10";
    auto procs = vt::Table(reporter.error(), {{DI_ACT_STP_DB_ID, 1, 3, 2}, {DI_ACT_STP_ID, 1, 3, 2},
                                              {DI_STP_NUM_TIMES_EXECUTED, 1, 3, 2}});
    // Ties summary id 3, which all rows below carry, to procedure executions; the column fix that
    // follows relies on it.
    procs->AddSummaryId(3, SUMMARY_PROCEDURE_EXECUTIONS);
    auto r = Result({"summary_id", "dbid", "procid", "count"}, {{3, 9, 77, 1}, {3, 5, 10, 1}, {3, 9, 78, 1}});
    // This has to come before the database ids are corrected: it makes the dbid column available
    // as procdbid, the name under which the corrected values are read.
    ASSERT_EQ(procs->FixVKRColDefinCRT(r.get()), 0);
    EXPECT_GE(vt::ColIndex(r.get(), "procdbid"), 0);
    ASSERT_EQ(procs->FixErroneousDbidsinCRT(&catalog, r.get()), 0);
    // One load of the server's objects is enough for all three rows.
    EXPECT_EQ(catalog.objLoads, 1);
    const int col = vt::ColIndex(r.get(), "procdbid");
    // Procedure 77 is found under database 4, 10 is already right under 5, and 78 is known in
    // neither 9 nor 4 and gets 0.
    const std::vector<int32_t> dbs{4, 5, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        OVItem* cell = nullptr;
        r->GetPtrItem(i, static_cast<uint32_t>(col), &cell);
        EXPECT_EQ(cell->GetOVLongItem(), dbs[i]) << i;
    }
}

}  // namespace
