// Classification beyond the golden table: the views it refuses and why,
// the hidden connect time, sources and levels that depend on the other
// items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/core/DataItemIds.h"
#include "src/view/DataItem.h"
#include "src/view/LiveView.h"
#include "tests/view/LiveViewSupport.h"
#include "tests/view/RecordingReporter.h"

namespace {

// Builds live views directly from item arrays and checks how each requested item is classified:
// the source that supplies it, the level it is counted at, or the report made when no source fits.
// The table-driven tests give each case a new reporter, catalog and view, so nothing carries over
// between cases. A refused view has to be recognised by IsConstructed() returning 0, since the
// constructor still yields an object that can be queried. The later tests swap the fake catalog
// for one backed by a real Cache, then check a view without items and the passing on of the view
// id.
struct Refused {
    const char* what;
    int32_t version;
    int32_t fakeData;
    std::vector<VKL_DATAITEM> items;
    int32_t functionId;
    std::string message;
};

TEST(LiveViewClassify, RefusedViewsAreNotConstructed)
{
    // Function id 111 goes with a message naming the item and the version code; 112 and 116 carry
    // the bare text. In the second case two items are requested at version code 6, and the report
    // has to name 46, the statement text, not 1, the process id.
    const Refused cases[] = {
        {"an item without a row for the version", 4, 0, {{DI_DATA_CACHE_HIT_PCT, 1}}, 111,
         "Internal error: data item 66 cannot be had from a server of version code 4."},
        {"a current statement before version code 8", 6, 0,
         {{DI_CUR_STMT_BATCH_TEXT, 1}, {DI_SPID, 1}}, 111,
         "Internal error: data item 46 cannot be had from a server of version code 6."},
        {"a version not read yet", 0, 0, {{DI_SPID, 1}}, 111,
         "Internal error: data item 1 cannot be had from a server of version code 0."},
        {"sample data of an item the library cannot make", 8, 1, {{DI_DEV_IO, 1}}, 116,
         "Internal error."},
        // The engine number moves to the Zarnex Server's statement, which
        // cannot read it.
        {"an item its source cannot serve", 8, 0, {{DI_CUR_EXECUTION_CLASS, 1}, {DI_ENGINE_NUM, 1}},
         112, "Internal error."},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingReporter reporter;
        lv::FakeCatalog catalog;
        catalog.version = c.version;
        catalog.fakeData = c.fakeData;
        // The constructor takes a writable array and leaves it in name order, so it gets a copy
        // and the const case table stays as written.
        std::vector<VKL_DATAITEM> items = c.items;
        LiveView view(items.data(), static_cast<int32_t>(items.size()), &catalog, nullptr,
                      nullptr, reporter.error());
        EXPECT_EQ(view.IsConstructed(), 0);
        // Last() is called on the class, not on this reporter. The count of 1 expected in each
        // pass therefore also depends on the record starting afresh with each new reporter.
        const RecordedReport& r = RecordingReporter::Last();
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.code, 37);
        EXPECT_EQ(r.severity, 3);
        EXPECT_EQ(r.source, 2);
        EXPECT_EQ(r.functionId, c.functionId);
        EXPECT_EQ(r.message, c.message);
        // Groups 2 and 3 hold the Velkor Server commands and Zarnex Server statements. A refused
        // view must expose neither, even when another item of the request could have been served.
        EXPECT_EQ(view.GetPtrStatementGroup(2), nullptr);
        EXPECT_EQ(view.GetPtrStatementGroup(3), nullptr);
    }
}

TEST(LiveViewClassify, PerSessionRateOfAProcessAddsItsConnectTime)
{
    RecordingReporter reporter;
    lv::FakeCatalog catalog;
    // A per-session rate needs a duration to divide by, and item 1 makes the row a process, so the
    // view has to supply the connect time of that process itself.
    VKL_DATAITEM items[] = {{DI_PAGE_LOGICAL_READ, VKL_STAT_RATE_SESSION}, {DI_SPID, 1}};
    LiveView view(items, 2, &catalog, nullptr, nullptr, reporter.error());
    ASSERT_EQ(view.IsConstructed(), 1);
    ViewTable* table = view.GetPtrViewTable();
    // The flag tells a column added by classification from a requested one. The column can be
    // found in the view table in either case, so its presence alone doesn't show which it is.
    EXPECT_EQ(table->GetImpliedConnectTime(), 1);
    DataItem* connect = table->GetPtrDataItem(DI_CONNECT_TIME, VKL_STAT_VALUE_SESSION);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->GetSource(), 1);
    EXPECT_EQ(connect->GetLevel(), 3);

    // Asked for, it is not hidden.
    VKL_DATAITEM asked[] = {{DI_PAGE_LOGICAL_READ, VKL_STAT_RATE_SESSION}, {DI_SPID, 1},
                            {DI_CONNECT_TIME, VKL_STAT_VALUE_SESSION}};
    LiveView other(asked, 3, &catalog, nullptr, nullptr, reporter.error());
    ASSERT_EQ(other.IsConstructed(), 1);
    // The third item is the same name and statistic that the first view added by itself, so here
    // the request accounts for the column and the flag stays 0.
    EXPECT_EQ(other.GetPtrViewTable()->GetImpliedConnectTime(), 0);
}

// serverType picks the statement group to search, while source says how the item is obtained, and
// the two numberings differ: group 2 holds items of source 2 (counters) and source 3 (summaries),
// and group 3 holds items of source 4.
struct Placed {
    const char* what;
    std::vector<VKL_DATAITEM> items;
    int32_t serverType;
    int32_t item;
    int32_t source;
    int32_t level;
};

TEST(LiveViewClassify, SourcesAndLevelsFollowTheOtherItems)
{
    // Items beside the tested one decide its level: page reads come out at 7 with a database id
    // and at 12 with an engine number. A lone lock count stays a counter, source 2 at level 1,
    // while lock contention per process needs a summary, source 3 at level 3.
    const Placed cases[] = {
        {"lock contention per process", {{DI_LOCK_CONTENTION_PCT, 1}, {DI_SPID, 1}}, 2,
         DI_LOCK_CONTENTION_PCT, 3, 3},
        {"lock contention per procedure",
         {{DI_LOCK_CONTENTION_PCT, 1}, {DI_ACT_STP_DB_ID, 1}, {DI_ACT_STP_ID, 1}}, 2,
         DI_LOCK_CONTENTION_PCT, 3, 8},
        {"lock count alone", {{DI_LOCK_CNT, 1}}, 2, DI_LOCK_CNT, 2, 1},
        {"application execution class", {{DI_APP_EXECUTION_CLASS, 1}, {DI_APPLICATION_NAME, 1}},
         1, DI_APP_EXECUTION_CLASS, 1, 4},
        {"page reads per database", {{DI_PAGE_LOGICAL_READ, 1}, {DI_DB_ID, 1}}, 2,
         DI_PAGE_LOGICAL_READ, 3, 7},
        {"page reads per engine", {{DI_PAGE_LOGICAL_READ, 1}, {DI_ENGINE_NUM, 1}}, 2,
         DI_PAGE_LOGICAL_READ, 3, 12},
        {"processes per application", {{DI_NUM_PROCESSES, 1}, {DI_APPLICATION_NAME, 1}}, 3,
         DI_NUM_PROCESSES, 4, 4},
        {"processes of the server", {{DI_NUM_PROCESSES, 1}}, 3, DI_NUM_PROCESSES, 4, 1},
    };
    for (const Placed& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingReporter reporter;
        lv::FakeCatalog catalog;
        std::vector<VKL_DATAITEM> items = c.items;
        LiveView view(items.data(), static_cast<int32_t>(items.size()), &catalog, nullptr,
                      nullptr, reporter.error());
        ASSERT_EQ(view.IsConstructed(), 1);
        StatementGroup* group = view.GetPtrStatementGroup(c.serverType);
        ASSERT_NE(group, nullptr);
        // Search returns 0 when it finds the item and then fills in the index. The assertion has
        // to precede At(), because a leftover -1 would turn into 4294967295 in the cast.
        int32_t index = -1;
        ASSERT_EQ(group->GetPtrDataItemList()->Search(c.item, &index), 0);
        const DataItem* d = group->GetPtrDataItemList()->At(static_cast<uint32_t>(index));
        EXPECT_EQ(d->GetSource(), c.source);
        EXPECT_EQ(d->GetLevel(), c.level);
        // This item's values come from the library's own data, so classifying it must also switch
        // on the load of the applications.
        if (c.item == DI_APP_EXECUTION_CLASS) {
            EXPECT_EQ(catalog.loads.count("applications"), 1u);
        }
    }
}

TEST(LiveViewClassify, DefaultViewHoldsNothing)
{
    RecordingReporter reporter;
    LiveView view(reporter.error());
    EXPECT_EQ(view.GetNumDataItems(), 0u);
    EXPECT_EQ(view.GetPtrViewTable(), nullptr);
    // Runs one step past the group types 1 to 3 at both ends, so 0 and 4 must also give null.
    for (int32_t type = 0; type <= 4; ++type) EXPECT_EQ(view.GetPtrStatementGroup(type), nullptr);
    // There is no view table here, so the setter has to cope with a null table and keep the id in
    // the view.
    view.SetViewId(3);
    EXPECT_EQ(view.GetViewId(), 3);
}

TEST(LiveViewClassify, ViewIdReachesTheViewTable)
{
    RecordingReporter reporter;
    lv::FakeCatalog catalog;
    VKL_DATAITEM items[] = {{DI_SPID, 1}};
    LiveView view(items, 1, &catalog, nullptr, nullptr, reporter.error());
    ASSERT_EQ(view.IsConstructed(), 1);
    // The id is set after construction, when the table already exists, so the setter has to update
    // both copies.
    view.SetViewId(9);
    EXPECT_EQ(view.GetViewId(), 9);
    EXPECT_EQ(view.GetPtrViewTable()->GetViewId(), 9);
}

}  // namespace
