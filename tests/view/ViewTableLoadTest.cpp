#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/core/DataItemIds.h"
#include "src/view/ViewTable.h"
#include "src/view/ViewTableHelpers.h"
#include "tests/view/RecordingReporter.h"
#include "tests/view/ViewTableFakes.h"
#include "tests/view/ViewTableSupport.h"

using vt::Cell;
using vt::Col;
using vt::Result;

namespace {

// The id under which the test views register their summary. A row with another id belongs to some
// other view.
constexpr int32_t kSummaryId = 5;

// A page-I/O summary answer: summary id, pid, kpid, count per row.
std::unique_ptr<VKLTable> PageIo(int32_t summaryId, const std::vector<std::vector<int32_t>>& rows)
{
    std::vector<std::vector<Cell>> cells;
    // Each inner row needs at least three values, in the order pid, kpid and count; the summary id
    // is put in front of all of them.
    for (const auto& r : rows) cells.push_back({summaryId, r[0], r[1], r[2]});
    return Result({"summary_id", "pid", "kpid", "count"}, cells, std::vector<int>(4, OV_ITEM_LONG));
}

std::vector<std::unique_ptr<VKLTable>> Tables(std::unique_ptr<VKLTable> a, std::unique_ptr<VKLTable> b = nullptr)
{
    // The pointers can only be moved, and an initializer list would have to copy them, so the
    // vector is filled step by step. A null second table is left out rather than stored.
    std::vector<std::unique_ptr<VKLTable>> v;
    v.push_back(std::move(a));
    if (b) v.push_back(std::move(b));
    return v;
}

// The table's rows are these (spid, page I/O), in order, and whole.
void ExpectPageIo(const ViewTable& t, const std::vector<std::pair<int32_t, int32_t>>& want)
{
    ASSERT_EQ(t.GetNumRows(), want.size());
    for (uint32_t r = 0; r < want.size(); ++r) {
        EXPECT_EQ(vt::LongAt(t, DI_SPID, r), want[r].first);
        EXPECT_EQ(vt::LongAt(t, DI_PAGE_IO, r), want[r].second);
    }
    vt::ExpectWhole(t);
}

// The catalog and the control both take the reporter's error object, so the reporter has to be
// declared, and thereby built, first.
struct Refresh : ::testing::Test {
    RecordingReporter reporter;
    vt::FakeCatalog catalog{reporter.error()};
    vt::FakeServerControl control{reporter.error()};

    std::unique_ptr<ViewTable> View(std::vector<VKL_dataitem_members_struct> members)
    {
        auto t = vt::Table(reporter.error(), members);
        // Without this registration the view would not recognise the rows of PageIo as its own.
        // Only tests that need other summaries build their table without this helper.
        t->AddSummaryId(kSummaryId, SUMMARY_PAGE_IO);
        t->SetViewId(3);
        return t;
    }
    int32_t Load(ViewTable& t) { return t.LoadDataItems(static_cast<ViewCatalog*>(&catalog), nullptr, &control); }
};

TEST_F(Refresh, ProcessViewTakesLiveProcessesOnlyAndLosesUntouchedRows)
{
    catalog.SetProcesses({{1, 1, "ann", "a"}, {2, 2, "bob", "a"}});
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}});
    control.Summaries(Tables(PageIo(kSummaryId, {{1, 1, 10}, {2, 2, 20}, {3, 3, 30}})));
    ASSERT_EQ(Load(*view), 0);
    // Of the three processes delivered only 1 and 2 are live, so the count of 30 is dropped along
    // with its process.
    ASSERT_EQ(view->GetNumRows(), 2u);  // process 3 is not in the catalog
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 0), 10);
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 1), 20);
    vt::ExpectWhole(*view);

    // Next refresh: only process 2 delivers; the view is not persistent.
    control.Summaries(Tables(PageIo(kSummaryId, {{2, 2, 5}})));
    ASSERT_EQ(Load(*view), 0);
    // Process 1 is still live but delivered nothing, and this view holds only statistic 1 of the
    // page I/O, so its row goes.
    ASSERT_EQ(view->GetNumRows(), 1u);
    EXPECT_EQ(vt::LongAt(*view, DI_SPID, 0), 2);
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 0), 5);

    // Another view's summary is ignored: nothing is delivered.
    control.Summaries(Tables(PageIo(kSummaryId + 1, {{2, 2, 7}})));
    ASSERT_EQ(Load(*view), 0);
    EXPECT_EQ(view->GetNumRows(), 0u);
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, PersistentViewKeepsRowsWithZeroResultsUntilTheProcessEnds)
{
    catalog.SetProcesses({{1, 1, "ann", "a"}, {2, 2, "bob", "a"}});
    // Statistic 2 of the page I/O is the one difference from the view in the test before, and it
    // is what makes the rows outlast a refresh without data.
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}, {DI_PAGE_IO, 2, 3, 3}});
    control.Summaries(Tables(PageIo(kSummaryId, {{1, 1, 10}, {2, 2, 20}})));
    ASSERT_EQ(Load(*view), 0);
    control.Summaries(Tables(PageIo(kSummaryId, {{2, 2, 5}})));
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 2u);
    // The row is kept, but its sample value is set to 0 and does not stay at the old 10.
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 0), 0);
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 1), 5);
    // Process 1 ends: its row goes, whatever the view keeps.
    catalog.SetProcesses({{2, 2, "bob", "a"}});
    // The control still holds the answer for process 2, so the process list is the only thing that
    // changed before this load.
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 1u);
    EXPECT_EQ(vt::LongAt(*view, DI_SPID, 0), 2);
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, ConnectTimeAskedForShowsEveryLiveProcess)
{
    catalog.SetProcesses({{1, 1, "ann", "a"}, {2, 2, "bob", "a"}, {4, 4, "cy", "b"}});
    // Asking for the connect time turns the process list into the source of rows: three live
    // processes give three rows, although only process 2 has page I/O.
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_CONNECT_TIME, 1, 1, 3}, {DI_PAGE_IO, 1, 3, 3}});
    control.Summaries(Tables(PageIo(kSummaryId, {{2, 2, 20}})));
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 3u);
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 1), 20);
    EXPECT_EQ(vt::LongAt(*view, DI_CONNECT_TIME, 2), 100);
    // Added by the library itself, the connect time shows no extra rows.
    auto implied = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_CONNECT_TIME, 1, 1, 3}, {DI_PAGE_IO, 1, 3, 3}});
    // The columns are the same as above; this flag alone brings the count back to the one process
    // that delivered.
    implied->SetImpliedConnectTime(1);
    ASSERT_EQ(Load(*implied), 0);
    EXPECT_EQ(implied->GetNumRows(), 1u);
    vt::ExpectWhole(*view);
    vt::ExpectWhole(*implied);
}

// Without a key column there is a single row. The second source row, with 100, is neither added to
// it nor given a row of its own.
TEST_F(Refresh, ServerLevelViewHasOneRowFromRowZero)
{
    auto view = View({{DI_PAGE_IO, 1, 3, 1}});
    // The second round expects 8, not 7 + 8 = 15: a sample value is replaced at each refresh.
    for (int round = 0; round < 2; ++round) {
        control.Summaries(Tables(Result({"summary_id", "count"}, {{kSummaryId, 7 + round}, {kSummaryId, 100}})));
        ASSERT_EQ(Load(*view), 0);
        ASSERT_EQ(view->GetNumRows(), 1u);
        EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 0), 7 + round);
    }
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, ApplicationLevelSumsItsProcesses)
{
    catalog.SetProcesses({{1, 1, "ann", "edit"}, {2, 2, "bob", "edit"}, {3, 3, "cy", "mail"}});
    // The process keys are included although the rows expected are per application. Processes 1
    // and 2 both run "edit", so their 10 and 5 meet in one row of 15, while "mail" keeps its 1.
    auto view = View({{DI_APPLICATION_NAME, 1, 3, 4}, {DI_SPID, 1, 3, 4}, {DI_KPID, 1, 3, 4}, {DI_PAGE_IO, 1, 3, 4}});
    control.Summaries(Tables(PageIo(kSummaryId, {{1, 1, 10}, {2, 2, 5}, {3, 3, 1}})));
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 2u);
    EXPECT_EQ(vt::TextAt(*view, DI_APPLICATION_NAME, 0), "edit");
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 0), 15);
    EXPECT_EQ(vt::TextAt(*view, DI_APPLICATION_NAME, 1), "mail");
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 1), 1);
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, ApplicationLevelAddsDoubleResultsOfItsProcesses)
{
    // A per-sample rate is kept as a double: the processes' counts add up
    // in it as they do in a long.
    catalog.SetProcesses({{1, 1, "ann", "edit"}, {2, 2, "bob", "edit"}, {3, 3, "cy", "mail"}});
    auto view = View({{DI_APPLICATION_NAME, 1, 3, 4}, {DI_SPID, 1, 3, 4}, {DI_KPID, 1, 3, 4},
                      {DI_PAGE_IO, VKL_STAT_RATE_SAMPLE, 3, 4}});
    control.Summaries(Tables(PageIo(kSummaryId, {{1, 1, 10}, {2, 2, 5}, {3, 3, 1}})));
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 2u);
    ASSERT_EQ(vt::ValueAt(*view, DI_PAGE_IO, VKL_STAT_RATE_SAMPLE, 0)->GetItemTypeVal(), OV_ITEM_DOUBLE);
    EXPECT_EQ(vt::DoubleAt(*view, DI_PAGE_IO, 0, VKL_STAT_RATE_SAMPLE), 15.0);
    EXPECT_EQ(vt::DoubleAt(*view, DI_PAGE_IO, 1, VKL_STAT_RATE_SAMPLE), 1.0);
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, EngineViewMakesOneRowPerEngineOnce)
{
    auto view = View({{DI_ENGINE_NUM, 1, 1, 12}, {DI_PAGE_IO, 1, 3, 12}});
    // Only engine 1 delivers. The row for engine 0 can come only from the catalog's list of
    // engines.
    control.Summaries(Tables(Result({"summary_id", "engine_id", "count"}, {{kSummaryId, 1, 4}})));
    ASSERT_EQ(Load(*view), 0);
    // A second load must find the existing rows again; adding the engines anew would leave four.
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 2u);
    EXPECT_EQ(vt::LongAt(*view, DI_ENGINE_NUM, 0), 0);
    EXPECT_EQ(vt::LongAt(*view, DI_ENGINE_NUM, 1), 1);
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 1), 4);
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, SummaryColumnsOfAnotherGroupAreNotTaken)
{
    // Lock wait time and CPU time share time_s/time_us: a CPU-time view
    // takes nothing from a lock summary, and its CPU total comes from the
    // CPU-time summary only.
    catalog.SetProcesses({{1, 1, "ann", "a"}});
    auto view = vt::Table(reporter.error(), {{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_CPU_PCT, 1, 3, 3},
                                             {DI_CPU_TIME, 1, 3, 3}});
    // Both summaries are registered with the same view, so the id does not rule out the lock rows.
    // What decides is the kind of summary each id was registered with.
    view->AddSummaryId(7, SUMMARY_LOCKS);
    view->AddSummaryId(8, SUMMARY_CPU_TIMES);
    // The 50 s are lock wait and the 2 s are CPU time. Mixing them up would show as 50 or 52 in
    // the checks below, while the right source gives 2 s out of a total of 2 s, or 100 percent.
    control.Summaries(Tables(Result({"summary_id", "pid", "kpid", "time_s", "time_us"}, {{7, 1, 1, 50, 0}}),
                             Result({"summary_id", "pid", "kpid", "time_s", "time_us"}, {{8, 1, 1, 2, 0}})));
    ASSERT_EQ(view->LoadDataItems(static_cast<ViewCatalog*>(&catalog), nullptr, &control), 0);
    ASSERT_EQ(view->GetNumRows(), 1u);
    EXPECT_EQ(vt::LongAt(*view, DI_CPU_TIME, 0, 1, 1), 2);
    EXPECT_DOUBLE_EQ(view->GetSampleCpuTotalTime(), 2.0);
    view->CalculateDataItems(static_cast<ViewCatalog*>(&catalog));
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*view, DI_CPU_PCT, 0), 100.0);
}

TEST_F(Refresh, CpuPercentPerSessionIsOfEverySampleSoFar)
{
    // Each process's session CPU time over the session's total of all
    // samples: the percentages stay exact and add up to 100 at every
    // refresh, not only the first.
    catalog.SetProcesses({{1, 1, "ann", "a"}, {2, 2, "bob", "a"}});
    auto view = vt::Table(reporter.error(),
                          {{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_CPU_PCT, VKL_STAT_VALUE_SESSION, 3, 3}});
    view->AddSummaryId(8, SUMMARY_CPU_TIMES);
    struct Sample {
        int32_t seconds1, micros1, seconds2;
        double pct1, pct2;  // of the sums so far
    };
    const Sample samples[] = {
        {1, 500000, 4, 100 * 1.5 / 5.5, 100 * 4 / 5.5},
        {3, 500000, 3, 100 * 5.0 / 12, 100 * 7.0 / 12},
        {6, 0, 0, 100 * 11.0 / 18, 100 * 7.0 / 18},
    };
    int refresh = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(++refresh);
        control.Summaries(Tables(Result({"summary_id", "pid", "kpid", "time_s", "time_us"},
                                        {{8, 1, 1, s.seconds1, s.micros1}, {8, 2, 2, s.seconds2, 0}})));
        ASSERT_EQ(Load(*view), 0);
        view->CalculateDataItems(static_cast<ViewCatalog*>(&catalog));
        ASSERT_EQ(view->GetNumRows(), 2u);
        const double pct1 = vt::DoubleAt(*view, DI_CPU_PCT, 0, VKL_STAT_VALUE_SESSION);
        const double pct2 = vt::DoubleAt(*view, DI_CPU_PCT, 1, VKL_STAT_VALUE_SESSION);
        EXPECT_NEAR(pct1, s.pct1, 1e-9);
        EXPECT_NEAR(pct2, s.pct2, 1e-9);
        EXPECT_NEAR(pct1 + pct2, 100.0, 1e-9);
    }
    vt::ExpectWhole(*view);
}

TEST_F(Refresh, MissingHandlerOrColumnsFailTheLoad)
{
    catalog.SetProcesses({{1, 1, "ann", "a"}});
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}});
    // The kpid column is left out although the view has it as a key, so the source rows cannot be
    // matched to the view.
    control.Summaries(Tables(Result({"summary_id", "pid", "count"}, {{kSummaryId, 1, 4}})));
    EXPECT_EQ(Load(*view), 1);
    EXPECT_EQ(RecordingReporter::Last().code, 37);
    EXPECT_EQ(RecordingReporter::Last().functionId, 131);
    // A null server control is a failure as well, not an empty refresh.
    EXPECT_EQ(view->LoadDataItems(static_cast<ViewCatalog*>(&catalog), nullptr, nullptr), 1);
}

TEST(ViewTableCatalogMerges, ProcedureTextInSeveralRowsIsJoined)
{
    RecordingReporter reporter;
    vt::FakeCatalog catalog(reporter.error());
    auto r = Result({Col(DI_DB_ID), Col(DI_OBJ_ID), Col(DI_OWNER_NAME), Col(DI_OBJ_NAME), Col(DI_OBJ_TYPE),
                     Col(DI_STP_LINE_TEXT)},
                    {{5, 10, std::string("dbo"), std::string("p"), vt::Enum{1}, std::string("create ")},
                     {5, 10, std::string("dbo"), std::string("p"), vt::Enum{1}, std::string("procedure ")},
                     {5, 10, std::string("dbo"), std::string("p"), vt::Enum{1}, std::string("p as")},
                     {5, 11, std::string("dbo"), std::string("q"), vt::Enum{1}, std::string("one line")}});
    ASSERT_EQ(catalog.objects->MergeDbObjCRT(r.get()), 0);
    ASSERT_EQ(catalog.objects->GetNumRows(), 2u);
    EXPECT_EQ(vt::TextAt(*catalog.objects, DI_STP_LINE_TEXT, 0), "create procedure p as");
    EXPECT_EQ(vt::TextAt(*catalog.objects, DI_STP_LINE_TEXT, 1), "one line");
    vt::ExpectWhole(*catalog.objects);
}

TEST(ViewTableCatalogMerges, ProcessMergeKeepsKnownNamesAndDropsEndedProcesses)
{
    RecordingReporter reporter;
    vt::FakeCatalog catalog(reporter.error());
    // Process 2 starts with an empty login name, which the merge is expected to fill in.
    catalog.SetProcesses({{1, 1, "ann", "a"}, {2, 2, "", "a"}});
    auto again = Result({Col(DI_SPID), Col(DI_KPID), Col(DI_LOGIN_NAME)},
                        {{2, 2, std::string("bob")}, {3, 3, std::string("cy")}});
    ASSERT_EQ(catalog.processes->MergeProcCRT(again.get()), 0);
    // The merged list decides who lives: process 1 is missing from it and goes, 2 stays and takes
    // the name "bob", and 3 is added.
    ASSERT_EQ(catalog.processes->GetNumRows(), 2u);
    EXPECT_EQ(vt::TextAt(*catalog.processes, DI_LOGIN_NAME, 0), "bob");
    EXPECT_EQ(vt::TextAt(*catalog.processes, DI_LOGIN_NAME, 1), "cy");
    vt::ExpectWhole(*catalog.processes);
    ViewTable noLogin(nullptr, reporter.error());
    const VKL_dataitem_members_struct spid{DI_SPID, 1, 1, 3};
    noLogin.AddDataItems(spid);
    // A table without kpid and login name columns is refused, and the report carries the function
    // id of the merge.
    EXPECT_EQ(noLogin.MergeProcCRT(again.get()), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 132);
}

TEST(ViewTableCatalogRows, PlaceholdersAndOneRetryForUnknownIds)
{
    RecordingReporter reporter;
    vt::FakeCatalog catalog(reporter.error());
    catalog.AddDatabase(5, "sales");
    catalog.LoadDatabasesNow();
    // Database 6 is known to the server but not yet loaded, so its name can appear in the view
    // only after a lookup through the catalog.
    catalog.serverDbs[6] = "hr";
    catalog.serverObjects[{5, 10}] = "proc10";
    auto view = vt::Table(reporter.error(), {{DI_DB_ID, 1, 4, 2}, {DI_OBJ_ID, 1, 4, 2}, {DI_DB_NAME, 1, 1, 2},
                                             {DI_OWNER_NAME, 1, 1, 2}, {DI_OBJ_NAME, 1, 1, 2}, {DI_OBJ_TYPE, 1, 1, 2}});
    auto rows = Result({Col(DI_DB_ID), Col(DI_OBJ_ID)}, {{0, 1}, {2, 3}, {5, 10}, {5, 12}, {6, 99}, {7, 1}});
    vt::MergeAll(*view, rows.get());
    // Database names are loaded before object names, in the order the two lookups are declared to
    // work here.
    ASSERT_EQ(view->LoadCacheDbData(&catalog, 2), 0);
    ASSERT_EQ(view->LoadCacheDbObjData(&catalog, 2), 0);
    struct Expect {
        const char* db;
        const char* name;
        int type;
        int lookup;
    };
    // One entry per view row, in key order. A lookup of 1 marks a row to be asked for again: (5,
    // 12) and (7, 1), whose objects stayed unknown. Rows shown as no object or as a temporary
    // object are settled and keep 0.
    const Expect expect[] = {
        {"**NoDatabase**", "**NoObject**", 0, 0}, {"**UnknownDatabase**", "**TempObject**", 2, 0},
        {"sales", "proc10", 1, 0},                {"sales", "**UnknownObject**", 0, 1},
        {"hr", "**TempObject**", 2, 0},           {"**UnknownDatabase**", "**UnknownObject**", 0, 1},
    };
    for (uint32_t r = 0; r < 6; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(vt::TextAt(*view, DI_DB_NAME, r), expect[r].db);
        EXPECT_EQ(vt::TextAt(*view, DI_OBJ_NAME, r), expect[r].name);
        EXPECT_EQ(vt::IntAt(*view, DI_OBJ_TYPE, r), expect[r].type);
        EXPECT_EQ(view->GetDoLookupFlagAt(r), expect[r].lookup);
    }
    EXPECT_EQ(vt::TextAt(*view, DI_OWNER_NAME, 0), "**NoOwner**");
    // Databases 2, 6 and 7 were all missing from the table, yet they are requested together in one
    // call, not one call each.
    EXPECT_EQ(catalog.dbLoads, 1);
    EXPECT_EQ(catalog.objLoads, 1);
    // Still unknown: asked for again at the next refresh.
    ASSERT_EQ(view->LoadCacheDbObjData(&catalog, 2), 0);
    EXPECT_EQ(catalog.objLoads, 2);
    vt::ExpectWhole(*view);
}

TEST(ViewTablePruning, LiveProcessesKeepTheirRowsWhateverTheOrder)
{
    RecordingReporter reporter;
    // The columns, the source rows and the live list of one case, with the spids that must remain
    // in table order.
    struct Case {
        const char* what;
        std::vector<VKL_dataitem_members_struct> columns;
        std::vector<std::string> defs;
        std::vector<std::vector<Cell>> rows;  // merged in key order
        std::vector<std::vector<Cell>> live;  // (spid, kpid)
        std::vector<int32_t> keptSpids;
    };
    // In "database first" the spids run 9, 1, 9, 2 while the live list runs 1, 9. A single pass
    // that took both to be sorted by spid would step past live rows; only the row of process 2 may
    // go. In "process order" the live process 4 has no row and must not gain one.
    const Case cases[] = {
        {"application rows", {{DI_APPLICATION_NAME, 1, 3, 4}, {DI_SPID, 1, 3, 4}, {DI_KPID, 1, 3, 4}},
         {"program_name", "pid", "kpid"},
         {{std::string("a"), 5, 5}, {std::string("b"), 1, 1}, {std::string("c"), 3, 3}},
         {{1, 1}, {5, 5}}, {5, 1}},
        {"database first", {{DI_DB_ID, 1, 3, 3}, {DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}}, {"dbid", "pid", "kpid"},
         {{1, 9, 9}, {2, 1, 1}, {3, 9, 9}, {4, 2, 2}}, {{1, 1}, {9, 9}}, {9, 1, 9}},
        {"process order", {{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}}, {"pid", "kpid"},
         {{1, 1}, {2, 2}, {3, 3}}, {{2, 2}, {3, 3}, {4, 4}}, {2, 3}},
        {"no live process", {{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}}, {"pid", "kpid"}, {{1, 1}}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = vt::Table(reporter.error(), c.columns);
        auto rows = Result(c.defs, c.rows);
        vt::MergeAll(*t, rows.get());
        // The types are stated because the last case has no live row that could show them.
        auto live = Result({"pid", "kpid"}, c.live, {OV_ITEM_LONG, OV_ITEM_LONG});
        // The table itself says whether the faster method suits its layout. Both methods must give
        // the same outcome, so the expectations do not depend on the choice.
        const int32_t rc = t->OkayToUsePruneDeadSpidsFaster() ? t->PruneDeadSpidsFaster(live.get())
                                                              : t->PruneDeadSpids(live.get());
        ASSERT_EQ(rc, 0);
        // Fatal on purpose, as the loop below would otherwise read rows that do not exist.
        ASSERT_EQ(t->GetNumRows(), c.keptSpids.size());
        for (uint32_t r = 0; r < c.keptSpids.size(); ++r) EXPECT_EQ(vt::LongAt(*t, DI_SPID, r), c.keptSpids[r]);
        vt::ExpectWhole(*t);
    }
    auto noKpid = vt::Table(reporter.error(), {{DI_SPID, 1, 3, 3}});
    auto live = Result({"pid", "kpid"}, {{1, 1}});
    // With the spid alone a reused process number could not be told from the old process, and the
    // call fails instead of pruning by half a key.
    EXPECT_EQ(noKpid->PruneDeadSpids(live.get()), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 138);
}

TEST(ViewTablePruning, LiveProcessesOutOfOrderAndRowsOfOneProcess)
{
    RecordingReporter reporter;
    // Application rows: several rows carry one process, and the rows' keys
    // jump back and forth; the live processes come out of order.
    auto t = vt::Table(reporter.error(), {{DI_APPLICATION_NAME, 1, 3, 4}, {DI_SPID, 1, 3, 4}, {DI_KPID, 1, 3, 4}});
    auto rows = Result({"program_name", "pid", "kpid"}, {{std::string("a"), 40, 4},
                                                         {std::string("b"), 2, 2},
                                                         {std::string("c"), 40, 4},
                                                         {std::string("d"), -7, 1},
                                                         {std::string("e"), 900, 9},
                                                         {std::string("f"), 2, 3}});
    vt::MergeAll(*t, rows.get());
    auto live = Result({"pid", "kpid"}, {{900, 9}, {2, 2}, {-7, 1}, {40, 4}, {5, 5}});
    ASSERT_EQ(t->PruneDeadSpids(live.get()), 0);
    std::vector<std::string> kept;
    for (uint32_t r = 0; r < t->GetNumRows(); ++r) kept.push_back(vt::TextAt(*t, DI_APPLICATION_NAME, r));
    EXPECT_EQ(kept, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    vt::ExpectWhole(*t);
}

TEST_F(Refresh, SummaryRowsInAnyOrderMergeIntoTheRowsOfLiveProcesses)
{
    catalog.SetProcesses({{1, 1, "a", "x"}, {2, 2, "b", "x"}, {3, 3, "c", "x"}, {50, 5, "d", "x"}, {900, 9, "e", "x"}});
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}});
    // Out of order, a process twice, processes the catalog does not have
    // (ended, or another kpid) between them, and far jumps.
    control.Summaries(Tables(PageIo(kSummaryId, {{900, 9, 1},
                                                 {2, 2, 10},
                                                 {4, 4, 99},
                                                 {1, 1, 20},
                                                 {2, 2, 5},
                                                 {50, 6, 99},
                                                 {50, 5, 7},
                                                 {3, 3, 30}})));
    ASSERT_EQ(Load(*view), 0);
    ExpectPageIo(*view, {{1, 20}, {2, 15}, {3, 30}, {50, 7}, {900, 1}});

    // Process 2 ends; the rest come in order this time.
    catalog.SetProcesses({{1, 1, "a", "x"}, {3, 3, "c", "x"}, {50, 5, "d", "x"}, {900, 9, "e", "x"}});
    control.Summaries(Tables(PageIo(kSummaryId, {{1, 1, 2}, {2, 2, 8}, {3, 3, 3}, {900, 9, 4}})));
    ASSERT_EQ(Load(*view), 0);
    ExpectPageIo(*view, {{1, 2}, {3, 3}, {900, 4}});
}

// A catalog whose export of its processes is not its table's: the table's
// rows with some of them replaced and some added at the end.
struct ExportOtherThanTable : vt::FakeCatalog {
    using FakeCatalog::FakeCatalog;
    std::vector<std::pair<uint32_t, int32_t>> replaced;  // row, spid and kpid
    std::vector<int32_t> added;                          // spid and kpid
    int32_t ExportProcessTable(std::unique_ptr<VKLTable>* out) override
    {
        std::vector<std::vector<Cell>> rows;
        for (uint32_t r = 0; r < processes->GetNumRows(); ++r)
            rows.push_back({vt::LongAt(*processes, DI_SPID, r), vt::LongAt(*processes, DI_KPID, r)});
        for (const auto& [row, id] : replaced) rows[row] = {id, id};
        for (int32_t id : added) rows.push_back({id, id});
        *out = Result({"pid", "kpid"}, rows, {OV_ITEM_LONG, OV_ITEM_LONG});
        return 0;
    }
};

TEST_F(Refresh, SummaryRowsAreMergedForTheProcessesTheCatalogsSearchFinds)
{
    // The catalog out of key order between its first and last rows: its
    // search misses process 2 and finds process 1.
    catalog.SetProcesses({{1, 1, "a", "x"}, {3, 3, "c", "x"}, {2, 2, "b", "x"}, {4, 4, "d", "x"}});
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}});
    control.Summaries(Tables(PageIo(kSummaryId, {{2, 2, 20}, {1, 1, 10}})));
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 1u);
    EXPECT_EQ(vt::LongAt(*view, DI_SPID, 0), 1);
    EXPECT_EQ(vt::LongAt(*view, DI_PAGE_IO, 0), 10);

    // An export in order that is not the catalog's table: a process the
    // table lacks is not merged, whether the export has one row more or
    // another last row.
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int32_t>> replaced;
        std::vector<int32_t> added;
    };
    const Case cases[] = {{"one process more", {}, {3}}, {"another last process", {{1, 3}}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportOtherThanTable other(reporter.error());
        other.SetProcesses({{1, 1, "a", "x"}, {2, 2, "b", "x"}});
        other.replaced = c.replaced;
        other.added = c.added;
        auto t = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}});
        control.Summaries(Tables(PageIo(kSummaryId, {{1, 1, 10}, {3, 3, 30}})));
        ASSERT_EQ(t->LoadDataItems(static_cast<ViewCatalog*>(&other), nullptr, &control), 0);
        ASSERT_EQ(t->GetNumRows(), 1u);
        EXPECT_EQ(vt::LongAt(*t, DI_SPID, 0), 1);
        vt::ExpectWhole(*t);
    }
}

TEST_F(Refresh, RowsOneSummaryInsertsAreFoundByTheNext)
{
    catalog.SetProcesses({{1, 1, "a", "x"}, {2, 2, "b", "x"}, {3, 3, "c", "x"}, {6, 6, "d", "x"}, {8, 8, "e", "x"}});
    auto view = View({{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}});
    view->AddSummaryId(kSummaryId + 1, SUMMARY_PAGE_IO);
    control.Summaries(Tables(PageIo(kSummaryId, {{6, 6, 60}, {1, 1, 10}})));
    ASSERT_EQ(Load(*view), 0);
    // The rows kept from the last refresh, then rows inserted before,
    // between and after them by the first summary; the second adds to
    // each of them and inserts more.
    control.Summaries(Tables(PageIo(kSummaryId, {{2, 2, 20}, {8, 8, 80}, {6, 6, 61}, {3, 3, 30}}),
                             PageIo(kSummaryId + 1, {{3, 3, 3}, {1, 1, 1}, {8, 8, 8}, {2, 2, 2}, {6, 6, 6}})));
    ASSERT_EQ(Load(*view), 0);
    ExpectPageIo(*view, {{1, 1}, {2, 22}, {3, 33}, {6, 67}, {8, 88}});
}

TEST_F(Refresh, StatementRowsWithoutKpidFindTheirProcessBySpid)
{
    // The catalog holds spid 1 twice (two kpids); a statement row without
    // a kpid column is that process's whichever kpid it has.
    catalog.SetProcesses({{1, 1, "a", "x"}, {1, 2, "b", "x"}, {3, 3, "c", "x"}});
    auto view = vt::Table(reporter.error(), {{DI_SPID, 1, 4, 3}, {DI_KPID, 1, 4, 3}, {DI_BLOCKING_SPID, 1, 4, 3}});
    view->SetViewId(3);
    std::vector<std::unique_ptr<VKLTable>> tables;
    tables.push_back(Result({"pid", "blockingpid"}, {{3, 30}, {2, 20}, {1, 10}}));
    control.Snapshot(std::move(tables), {3});
    ASSERT_EQ(Load(*view), 0);
    ASSERT_EQ(view->GetNumRows(), 2u);
    EXPECT_EQ(vt::LongAt(*view, DI_SPID, 0), 1);
    EXPECT_EQ(vt::LongAt(*view, DI_BLOCKING_SPID, 0), 10);
    EXPECT_EQ(vt::LongAt(*view, DI_SPID, 1), 3);
    EXPECT_EQ(vt::LongAt(*view, DI_BLOCKING_SPID, 1), 30);
    vt::ExpectWhole(*view);
}

// A name once found stays in the view. The view has no connect time column, and the second lookup
// leaves its filled names alone.
TEST(ViewTableCatalogRows, KnownProcessNamesAreNotLookedUpAgainWithoutConnectTime)
{
    RecordingReporter reporter;
    vt::FakeCatalog catalog(reporter.error());
    catalog.SetProcesses({{1, 1, "ann", "a"}, {2, 2, "bob", "b"}});
    auto view = vt::Table(reporter.error(), {{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_LOGIN_NAME, 1, 1, 3},
                                             {DI_HOST_NAME, 1, 1, 3}});
    auto rows = Result({"pid", "kpid"}, {{1, 1}, {2, 2}, {3, 3}});
    vt::MergeAll(*view, rows.get());
    // Process 3 has a row in the view but none in the catalog. That is no error; its name just
    // stays empty.
    ASSERT_EQ(view->LoadCacheProcessData(catalog.processes.get()), 0);
    EXPECT_EQ(vt::TextAt(*view, DI_LOGIN_NAME, 0), "ann");
    EXPECT_EQ(vt::TextAt(*view, DI_HOST_NAME, 1), "h");
    EXPECT_EQ(vt::TextAt(*view, DI_LOGIN_NAME, 2), "");  // not in the catalog
    // The catalog's names change; the view keeps the ones it has.
    catalog.SetProcesses({{1, 1, "zed", "a"}});
    ASSERT_EQ(view->LoadCacheProcessData(catalog.processes.get()), 0);
    // The catalog now says "zed" for the same spid and kpid, so a fresh lookup would have replaced
    // the name.
    EXPECT_EQ(vt::TextAt(*view, DI_LOGIN_NAME, 0), "ann");
    auto noKeys = vt::Table(reporter.error(), {{DI_LOGIN_NAME, 1, 1, 3}});
    auto one = Result({Col(DI_LOGIN_NAME)}, {{std::string("x")}});
    vt::MergeAll(*noKeys, one.get());
    // Names are found by process, so a view without the process keys cannot be served and the call
    // fails.
    EXPECT_EQ(noKeys->LoadCacheProcessData(catalog.processes.get()), 1);
    EXPECT_EQ(RecordingReporter::Last().functionId, 129);
}

TEST(ViewTableHelpers, GallopFindsWhatLowerBoundFinds)
{
    std::vector<int> v;
    for (int i = 0; i < 300; ++i) v.push_back(i / 3 * 2);  // runs of equal values
    const std::vector<int> keys{-1, 0, 1, 2, 3, 50, 51, 197, 198, 199, 500};
    for (size_t from : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{150}, size_t{299}, size_t{300}}) {
        for (int key : keys) {
            const auto start = v.cbegin() + static_cast<std::ptrdiff_t>(from);
            EXPECT_EQ(vtdetail::GallopTo(start, v.cend(), key) - v.cbegin(),
                      std::lower_bound(start, v.cend(), key) - v.cbegin())
                << "from " << from << " key " << key;
        }
    }
}

// A server code with the two enumeration keys expected for it, the detailed result and the
// summary.
struct LockCase {
    int32_t code;
    int result;
    int summary;
};

TEST(ViewTableHelpers, ServerCodesBecomeEnumerationKeys)
{
    RecordingReporter reporter;
    auto view = vt::Table(reporter.error(), {{DI_LOCK_RESULT, 1, 3, 13}, {DI_LOCK_CNT, 1, 3, 13}});
    // A code outside the list carries the previous row's value over.
    const LockCase cases[] = {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {-1, 4, 2}, {-2, 5, 2},
                              {-3, 6, 2}, {-4, 4, 2}, {0, 4, 2}, {-5, 4, 2}};
    std::vector<std::vector<Cell>> rows;
    for (const LockCase& c : cases) rows.push_back({c.code, 1});
    auto r = Result({"lock_result", "count"}, rows);
    // The keys are written into the result table itself as extra columns, not into the view.
    ASSERT_EQ(view->ImplyVKRKeyColumns(nullptr, r.get()), 0);
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        OVItem* result = nullptr;
        OVItem* summary = nullptr;
        // The new columns are found by name, since their position depends on what the call
        // appended.
        r->GetPtrItem(i, static_cast<uint32_t>(vt::ColIndex(r.get(), "vkl_lock_result")), &result);
        r->GetPtrItem(i, static_cast<uint32_t>(vt::ColIndex(r.get(), "vkl_lock_result_summary")), &summary);
        EXPECT_EQ(result->GetOVIntItem(), cases[i].result) << cases[i].code;
        EXPECT_EQ(summary->GetOVIntItem(), cases[i].summary) << cases[i].code;
    }
}

}  // namespace
