// The statement builders on their own, over hand-made row tables: the
// clauses of the Zarnex Server statement, the faults its builders refuse,
// the order and count of the Velkor Server commands and the summary types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/view/LiveView.h"
#include "tests/view/LiveViewSupport.h"
#include "tests/view/RecordingReporter.h"

namespace {

// The first master row of (item, server type).
MasterRow RowOf(int32_t item, int32_t serverType)
{
    const int32_t index = MasterTable::SearchMasteronSvrType(item, serverType);
    // The check is not fatal: after a miss the function goes on to return Row(kNotFound), which
    // has item 0 and server type 0. A statement that fails to compare later in the same test may
    // only be the result of this miss.
    EXPECT_NE(index, MasterTable::kNotFound) << item;
    return MasterTable::Row(index);
}

MasterRow Zarnex(int32_t item) { return RowOf(item, MasterTable::kServerZarnex); }
MasterRow Velkor(int32_t item) { return RowOf(item, MasterTable::kServerVelkor); }

// A Zarnex Server row on the object table with the given pieces.
MasterRow ObjectRow(int32_t item, int32_t column, int32_t where)
{
    // Head, tail and the other pieces are copied from the DI_DB_STP_ID row, which is what ties the
    // result to master..sysobjects. Only the item, the column text and the where text are
    // replaced, so a test can combine where texts freely without leaving that table.
    MasterRow r = Zarnex(DI_DB_STP_ID);
    r.item = item;
    r.columnItem = column;
    r.where = where;
    return r;
}

// A view of its own (a process id, served by the library) whose table
// takes the summaries the builders register.
class LiveViewStatements : public ::testing::Test {
protected:
    // The members must stay in this order. The view's initializer takes the catalog's address, the
    // item array and the reporter's error object, and members are built from top to bottom and
    // destroyed in reverse, so the view comes last and goes first.
    RecordingReporter reporter;
    lv::FakeCatalog catalog;
    VKL_DATAITEM items[1] = {{DI_SPID, 1}};
    LiveView view{items, 1, &catalog, nullptr, nullptr, reporter.error()};
};

TEST_F(LiveViewStatements, CountZNQueriesCountsRunsOfTables)
{
    EXPECT_EQ(LiveView::CountZNQueries({}), 0);
    EXPECT_EQ(LiveView::CountZNQueries({Zarnex(DI_CUR_EXECUTION_CLASS)}), 1);
    // The rows alternate between the lock table and the process table, so each row starts a new
    // run and the count is 4. Sorting brings the rows of one table together, which leaves 2 runs.
    // The count depends on row order, so a caller that wants one query per table has to sort
    // first.
    LiveRowTable rows = {Zarnex(DI_PAGE_NUM), Zarnex(DI_CUR_EXECUTION_CLASS),
                         Zarnex(DI_LOCK_STATUS), Zarnex(DI_PROC_STATE)};
    EXPECT_EQ(LiveView::CountZNQueries(rows), 4);
    LiveView::SortZNTable(rows);
    EXPECT_EQ(LiveView::CountZNQueries(rows), 2);
}

TEST_F(LiveViewStatements, QueryClauses)
{
    // Each case holds rows of a single table, so one statement is expected. Columns keep the order
    // of the rows, and the where numbers select texts: 2 is type = "P", 3 is the type in list and
    // 0 adds nothing. Brackets appear only once a second where text joins the first, as in the
    // last case.
    struct Case {
        const char* what;
        LiveRowTable rows;
        std::string statement;
    };
    const Case cases[] = {
        {"one row", {Zarnex(DI_CUR_EXECUTION_CLASS)},
         "select sysprocess_execlass=execlass from master..sysprocesses p"},
        {"two group-by texts", {Zarnex(DI_PROC_STATE_CNT), Zarnex(DI_APPLICATION_NAME)},
         "select vkl_proc_state_count=count (*), program_name=rtrim(program_name) from "
         "master..sysprocesses p group by status, program_name order by status"},
        {"a row without group by changes nothing",
         {Zarnex(DI_PROC_STATE_CNT), Zarnex(DI_CUR_EXECUTION_CLASS)},
         "select vkl_proc_state_count=count (*), sysprocess_execlass=execlass from "
         "master..sysprocesses p group by status order by status"},
        {"one where text", {ObjectRow(DI_DB_STP_ID, 15, 2)},
         "select stpid=id from master..sysobjects where type = \"P\""},
        {"a row without a where text adds none",
         {ObjectRow(DI_DB_STP_ID, 15, 2), ObjectRow(7, 40, 0)},
         "select stpid=id, objid from master..sysobjects where type = \"P\""},
        {"where texts joined by or are bracketed",
         {ObjectRow(DI_DB_STP_ID, 15, 2), ObjectRow(7, 40, 3)},
         "select stpid=id, objid from master..sysobjects where (type = \"P\" or type in "
         "(\"S\",\"U\",\"V\"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh vector for each case lets the comparison below prove that exactly one statement
        // was added, not just that the right one is among several.
        std::vector<std::string> statements;
        EXPECT_EQ(view.ConstructZNQuery(c.rows, statements), 0);
        EXPECT_EQ(statements, std::vector<std::string>{c.statement});
    }
    // One check after the loop covers all the cases: a builder that returns 0 must not have
    // reported an error on the way.
    EXPECT_EQ(RecordingReporter::Last().count, 0);
}

TEST_F(LiveViewStatements, QueryWithoutAnyPieceBuildsNothing)
{
    // The query-plan text's row has no piece; an empty statement is never made.
    std::vector<std::string> statements;
    // Having no piece to select is not a fault. The builder returns 0 and adds nothing, so a
    // caller must look at the vector and cannot take 0 to mean that there is a statement to send.
    EXPECT_EQ(view.ConstructZNQuery({Zarnex(DI_CUR_STMT_QUERY_PLAN_TEXT)}, statements), 0);
    EXPECT_TRUE(statements.empty());
}

TEST_F(LiveViewStatements, QueryOfRowsWithoutTableFails)
{
    MasterRow a = Zarnex(DI_CUR_EXECUTION_CLASS), b = Zarnex(DI_PROC_STATE);
    // With tail number 0 neither row names a table to select from. The rows still have their
    // columns, so this is refused with 1 and an error, unlike the row without pieces above, which
    // is passed over quietly.
    a.tailStatement = b.tailStatement = 0;
    std::vector<std::string> statements;
    EXPECT_EQ(view.ConstructZNQuery({a, b}, statements), 1);
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(RecordingReporter::Last().code, 37);
    // The function id tells which builder failed: 115 comes from ConstructZNQuery and 114 from
    // ConstructZNJoin, both with code 37.
    EXPECT_EQ(RecordingReporter::Last().functionId, 115);
}

TEST_F(LiveViewStatements, JoinConditions)
{
    // An item read from both tables equates its rows' join columns.
    LiveRowTable rows = {Zarnex(DI_SPID), Zarnex(DI_CUR_EXECUTION_CLASS),
                         MasterTable::Row(MasterTable::SearchMasterOnTailStmt(DI_SPID, 5)),
                         Zarnex(DI_PAGE_NUM)};
    std::string statement;
    // DI_SPID occurs twice, once per table. The second row supplies the condition l.spid = p.spid
    // and no second column, so pid is selected once. The order by text of the page row carries its
    // own trailing blank, which is why the expected statement ends in one.
    ASSERT_EQ(view.ConstructZNJoin(rows, statement), 0);
    EXPECT_EQ(statement,
              "select pid=p.spid, sysprocess_execlass=execlass, page from master..sysprocesses p, "
              "master..syslocks l where l.spid = p.spid order by page ");

    // The lock-status count always joins on the process id; the last row
    // reads the process table, so no blank ends the statement.
    rows = {Zarnex(DI_LOCK_STATUS_CNT), Zarnex(DI_LOCKS_BEING_BLOCKED_CNT)};
    // No item repeats in these rows, so the condition cannot come from a shared item as it did
    // above. The from clause follows row order, with syslocks first this time. The same string is
    // passed again, and the builder has to replace its old content for the full comparison to
    // hold.
    ASSERT_EQ(view.ConstructZNJoin(rows, statement), 0);
    EXPECT_EQ(statement,
              "select vkl_lock_status_count=1, blockingpid=blocked from master..syslocks l, "
              "master..sysprocesses p where p.spid = l.spid");

    // A where text follows the join condition, bracketed when it is a chain.
    rows = {Zarnex(DI_SPID), MasterTable::Row(MasterTable::SearchMasterOnTailStmt(DI_SPID, 5)),
            ObjectRow(DI_DB_STP_ID, 15, 2), ObjectRow(7, 40, 3)};
    // The last two rows read the same table, so master..sysobjects is listed once. The brackets
    // keep the or chain together: and binds tighter than or, so without them the join condition
    // would apply to the first type test alone.
    ASSERT_EQ(view.ConstructZNJoin(rows, statement), 0);
    EXPECT_EQ(statement,
              "select pid=p.spid, stpid=id, objid from master..sysprocesses p, master..syslocks l, "
              "master..sysobjects where l.spid = p.spid and (type = \"P\" or type in "
              "(\"S\",\"U\",\"V\"))");
    EXPECT_EQ(RecordingReporter::Last().count, 0);
}

TEST_F(LiveViewStatements, JoinWithoutConditionFails)
{
    // Tables that share no item cannot be joined; nothing is sent rather
    // than a cross product under an empty where clause.
    std::string statement;
    EXPECT_EQ(view.ConstructZNJoin({Zarnex(DI_CUR_EXECUTION_CLASS), Zarnex(DI_PAGE_NUM)},
                                   statement),
              1);
    EXPECT_TRUE(statement.empty());
    EXPECT_EQ(RecordingReporter::Last().code, 37);
    EXPECT_EQ(RecordingReporter::Last().functionId, 114);
}

TEST_F(LiveViewStatements, JoinWithoutTableFails)
{
    MasterRow a = Zarnex(DI_SPID);
    MasterRow b = MasterTable::Row(MasterTable::SearchMasterOnTailStmt(DI_SPID, 5));
    // Both rows are DI_SPID, so a join condition could be found. Clearing the tails leaves the
    // missing table as the only reason to refuse.
    a.tailStatement = b.tailStatement = 0;
    std::string statement;
    EXPECT_EQ(view.ConstructZNJoin({a, b}, statement), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 114);
}

TEST_F(LiveViewStatements, SortVKRTableOrdersSummariesByGroup)
{
    // Summary rows of groups 10, 7, 10 with a counter row first.
    LiveRowTable rows = {Velkor(DI_XACT), Velkor(DI_CUR_STMT_BATCH_ID),
                         Velkor(DI_STP_NUM_TIMES_EXECUTED), Velkor(DI_CUR_STMT_NUM)};
    LiveView::SortVKRTable(rows);
    std::vector<int32_t> order;
    for (const MasterRow& r : rows) order.push_back(r.item);
    EXPECT_EQ(order, (std::vector<int32_t>{DI_STP_NUM_TIMES_EXECUTED, DI_CUR_STMT_BATCH_ID,
                                           DI_CUR_STMT_NUM, DI_XACT}));
    // The three commands are one for group 7, one shared by the two rows of group 10, and one for
    // the counter. Rows of a group share a command only when they are adjacent, so sorting comes
    // before counting and building.
    EXPECT_EQ(view.CountVKRQueries(rows), 3);
    std::vector<std::string> commands;
    EXPECT_EQ(view.ConstructVKRQuery(rows, commands, ""), 0);
    // The numbers 0 and 1 after the group texts are summary ids drawn from the fake catalog, which
    // starts at 0 and counts up. They follow the order of the commands, so another sort order
    // would also change the ids.
    EXPECT_EQ(commands, (std::vector<std::string>{
                            "vkr_enable summary, \"Procedure Executions\", 0, count",
                            "vkr_enable summary, \"Current Statements\", 1, batch_id, stmt_num",
                            "vkr_enable counter, access, xacts"}));
}

TEST_F(LiveViewStatements, ExchangeSortIsNotStable)
{
    // The head sort swaps a counter row past another: the counters come out
    // in the order the swaps leave them, not the order they came in.
    LiveRowTable rows = {Velkor(DI_XACT), Velkor(DI_DEADLOCK_CNT), Velkor(DI_PAGE_IO)};
    LiveView::SortVKRTable(rows);
    std::vector<int32_t> order;
    for (const MasterRow& r : rows) order.push_back(r.item);
    // DI_PAGE_IO is the only summary row. It changes places with DI_XACT at the front, which sends
    // DI_XACT to the end behind DI_DEADLOCK_CNT. A stable sort would give DI_PAGE_IO, DI_XACT,
    // DI_DEADLOCK_CNT instead.
    EXPECT_EQ(order, (std::vector<int32_t>{DI_PAGE_IO, DI_DEADLOCK_CNT, DI_XACT}));
}

TEST(LiveViewCommands, InstancesOfLookupGroupsAndKeys)
{
    RecordingReporter reporter;
    lv::FakeCatalog catalog;
    catalog.engines = {0, 1, 2, 3};
    // Starting at 41 rather than 0 makes the id easy to recognise, both in the command text and in
    // the registered summary.
    catalog.nextSumId = 41;
    VKL_DATAITEM items[] = {{DI_SPID, 1}};
    LiveView view(items, 1, &catalog, nullptr, nullptr, reporter.error());
    ASSERT_EQ(view.IsConstructed(), 1);

    const MasterRow yield = Velkor(DI_CPU_YIELD);
    // A row whose group stands for engines needs one command per engine id, here 4. A plain
    // counter needs 1, and a device row needs none while the catalog lists no devices.
    EXPECT_EQ(view.CountVKRQueriesForGroup(yield), 4);
    EXPECT_EQ(view.CountVKRQueriesForGroup(Velkor(DI_XACT)), 1);
    EXPECT_EQ(view.CountVKRQueriesForGroup(Velkor(DI_DEV_READ)), 0);  // no devices

    std::vector<std::string> commands;
    // The key columns are appended to the summary command only; counter commands take none. The
    // counter row is written out once per engine, with the id completing the group name, as in
    // engine_0.
    EXPECT_EQ(view.ConstructVKRQuery({Velkor(DI_LOCK_WAIT_TIME), yield}, commands, "pid, kpid"),
              0);
    EXPECT_EQ(commands, (std::vector<std::string>{
                            "vkr_enable summary, Locks, 41, time, pid, kpid",
                            "vkr_enable counter, engine_0, engine_sleeps",
                            "vkr_enable counter, engine_1, engine_sleeps",
                            "vkr_enable counter, engine_2, engine_sleeps",
                            "vkr_enable counter, engine_3, engine_sleeps"}));
    SummaryList* summaries = view.GetPtrViewTable()->GetPtrSummaryList();
    // Five commands were built but only the summary was registered. The assertion stops the test
    // before At(0) could be asked for an entry that is not there.
    ASSERT_EQ(summaries->GetCount(), 1u);
    EXPECT_EQ(summaries->At(0)->GetSummaryId(), 41);
    EXPECT_EQ(summaries->At(0)->GetSummaryType(), SUMMARY_LOCKS);
}

TEST(LiveViewCommands, SummaryTypeByText)
{
    // The second text begins with the whole of the first, so the group name alone cannot decide
    // between them: the filter at the end has to be considered before the plain page type is
    // chosen.
    const std::pair<const char*, int32_t> cases[] = {
        {"vkr_enable summary, \"Page I/Os\", 1, count", SUMMARY_PAGE_IO},
        {"vkr_enable summary, \"Page I/Os\", 1, count,FILTER,indid,NEQ,0,FILTER,indid,NEQ,255",
         SUMMARY_INDEX_PAGE_IO},
        {"vkr_enable summary, Locks, 1, count", SUMMARY_LOCKS},
        {"vkr_enable summary, \"CPU Times\", 1, time", SUMMARY_CPU_TIMES},
        {"vkr_enable summary, \"Procedure Executions\", 1, count", SUMMARY_PROCEDURE_EXECUTIONS},
        {"vkr_enable summary, \"Current Statements\", 1, batch_id", SUMMARY_CURRENT_STATEMENTS},
        {"vkr_enable summary, \"DDL Statements\", 1, count", SUMMARY_DDL_STATEMENTS},
        {"vkr_enable summary, \"Statement Executions\", 1, count", SUMMARY_STATEMENT_EXECUTIONS},
        {"vkr_enable summary, Page I/Os, 1, count", SUMMARY_NONE},  // the quotes belong to it
    };
    for (const auto& [command, type] : cases) {
        EXPECT_EQ(LiveView::SummaryTypeOfCommand(command), type) << command;
    }
}

TEST(LiveViewCommands, QueriesTypeByHeads)
{
    const MasterRow summary = Velkor(DI_PAGE_IO), counter = Velkor(DI_XACT);
    const MasterRow select = Zarnex(DI_CUR_EXECUTION_CLASS);
    MasterRow headless = summary;
    // A row without a head has no say in the type: paired with a summary row it still gives 3. The
    // other results are 5 for selects, 2 for counters, 3 for summaries and 4 for counters with
    // summaries, while 0 stands for no rows or a select mixed with a summary.
    headless.headStatement = 0;
    EXPECT_EQ(LiveView::GetQueriesType({}), 0);
    EXPECT_EQ(LiveView::GetQueriesType({select}), 5);
    EXPECT_EQ(LiveView::GetQueriesType({counter, counter}), 2);
    EXPECT_EQ(LiveView::GetQueriesType({summary}), 3);
    EXPECT_EQ(LiveView::GetQueriesType({counter, summary}), 4);
    EXPECT_EQ(LiveView::GetQueriesType({select, summary}), 0);
    EXPECT_EQ(LiveView::GetQueriesType({headless, summary}), 3);
}

}  // namespace
