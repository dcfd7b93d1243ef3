#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The reporter must stay declared before the catalog: members are built in declaration order, and
// the catalog's tables take the reporter's error object.
struct Calc : ::testing::Test {
    RecordingReporter reporter;
    vt::FakeCatalog catalog{reporter.error()};

    // A table keyed by spid with the given item, filled from the rows.
    std::unique_ptr<ViewTable> Rows(std::vector<VKL_dataitem_members_struct> items, const std::vector<std::string>& defs,
                                    const std::vector<std::vector<Cell>>& rows)
    {
        // The spid key goes in front of the caller's items, so the definitions handed in have to
        // start with "pid" and the rows with the spid.
        items.insert(items.begin(), {DI_SPID, 1, 3, 3});
        auto t = vt::Table(reporter.error(), items);
        auto r = Result(defs, rows);
        vt::MergeAll(*t, r.get());
        return t;
    }
    void Calculate(ViewTable& t) { t.CalculateDataItems(static_cast<ViewCatalog*>(&catalog)); }
};

TEST_F(Calc, SecondsAndMicrosecondsAreNormalised)
{
    auto t = Rows({{DI_CPU_TIME, 1, 3, 3}}, {"pid", "time_s", "time_us"},
                  {{1, 3, 1500000}, {2, 0, 999999}, {3, 2, 1000000}});
    Calculate(*t);
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*t, DI_CPU_TIME, 0), 4.5);
    EXPECT_EQ(vt::LongAt(*t, DI_CPU_TIME, 0, 1, 1), 4);
    EXPECT_EQ(vt::LongAt(*t, DI_CPU_TIME, 0, 1, 2), 500000);
    EXPECT_EQ(vt::ValueAt(*t, DI_CPU_TIME, 1, 0, 1)->GetLongPrevVal(), 4);
    EXPECT_EQ(vt::ValueAt(*t, DI_CPU_TIME, 1, 0, 2)->GetLongPrevVal(), 500000);
    EXPECT_NEAR(vt::DoubleAt(*t, DI_CPU_TIME, 1), 0.999999, 1e-12);
    EXPECT_EQ(vt::LongAt(*t, DI_CPU_TIME, 1, 1, 2), 999999);
    // Exactly a second of microseconds is carried too.
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*t, DI_CPU_TIME, 2), 3.0);
    EXPECT_EQ(vt::LongAt(*t, DI_CPU_TIME, 2, 1, 1), 3);
    EXPECT_EQ(vt::LongAt(*t, DI_CPU_TIME, 2, 1, 2), 0);
    EXPECT_EQ(vt::ValueAt(*t, DI_CPU_TIME, 1, 2, 2)->GetLongPrevVal(), 0);
}

TEST_F(Calc, CpuPercentOfTheSummaryTotal)
{
    auto t = Rows({{DI_CPU_PCT, 1, 3, 3}}, {"pid", "time_s", "time_us"}, {{1, 2, 0}});
    // With a total of zero the percentage is 0, not the result of a division by zero.
    Calculate(*t);  // no total yet
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*t, DI_CPU_PCT, 0), 0.0);
    auto totals = Result({"time_s", "time_us"}, {{7, 500000}, {0, 500000}});
    t->TryToCalculateCpuTotalTime(totals.get());
    // Both rows count: 7.5 s plus 0.5 s. The process used 2 s of these 8 s, which gives the 25
    // percent below once the same table is calculated again.
    EXPECT_DOUBLE_EQ(t->GetSampleCpuTotalTime(), 8.0);
    Calculate(*t);
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*t, DI_CPU_PCT, 0), 25.0);
    // Procedure executions carry CPU times too, but not the total.
    auto procedures = Result({"procid", "time_s", "time_us"}, {{1, 100, 0}});
    // The procid column sets this table apart. Had its 100 s been added, the total would be 108.
    t->TryToCalculateCpuTotalTime(procedures.get());
    EXPECT_DOUBLE_EQ(t->GetSampleCpuTotalTime(), 8.0);
}

// One row of the formula table: the item under test, the source columns it is derived from, and
// the value expected. The columns and cells must agree in number and order.
struct Formula {
    const char* what;
    VKL_dataitem_members_struct item;
    std::vector<std::string> defs;  // after "pid"
    std::vector<Cell> cells;        // after the spid
    double expect;
};

TEST_F(Calc, CompositeFormulasAndTheirZeroCases)
{
    const VKL_dataitem_members_struct hit{DI_PAGE_HIT_PCT, 1, 3, 3};
    const VKL_dataitem_members_struct contention{DI_LOCK_CONTENTION_PCT, 1, 3, 3};
    const VKL_dataitem_members_struct stpAvg{DI_STP_CPU_TIME, 5, 3, 3};
    const VKL_dataitem_members_struct stmtIo{DI_CUR_STMT_PAGE_IO, 1, 3, 3};
    const VKL_dataitem_members_struct logical{DI_PAGE_LOGICAL_READ, 1, 3, 3};
    const VKL_dataitem_members_struct elapsed{DI_CUR_STMT_ELAPSED_TIME, 1, 3, 3};
    const VKL_dataitem_members_struct state{DI_CUR_PROC_STATE, 1, 3, 3};
    const Formula cases[] = {
        {"hit, no reads at all", hit, {"cache_page_read", "phys_page_read"}, {0, 0}, 100},
        {"hit, no physical reads", hit, {"cache_page_read", "phys_page_read"}, {9, 0}, 100},
        {"hit", hit, {"cache_page_read", "phys_page_read"}, {3, 1}, 75},
        {"contention, no locks", contention, {"immed_lock", "delayed_lock", "denied_lock"}, {0, 0, 0}, 0},
        {"contention", contention, {"immed_lock", "delayed_lock", "denied_lock"}, {2, 1, 1}, 50},
        {"procedure average, no executions", stpAvg, {"time2_s", "time2_us", "count"}, {3, 0, 0}, 0},
        {"procedure average", stpAvg, {"time2_s", "time2_us", "count"}, {3, 0, 2}, 1.5},
        {"statement page i/o", stmtIo, {"cache_page_read", "phys_page_read", "page_write"}, {1, 2, 3}, 6},
        {"logical reads", logical, {"cache_page_read", "phys_page_read"}, {4, 5}, 9},
        {"statement elapsed", elapsed, {"start_time"}, {VKL_DATETIME{10, 0}}, 86402},
        {"process state", state, {"sysprocess_status"}, {std::string("lock sleep")}, 5},
        {"process state unknown", state, {"sysprocess_status"}, {std::string("dreaming")}, 0},
    };
    // Against the start time {10, 0} this is one day and 600 ticks later. At 300 ticks a second
    // that makes 86400 + 2 = 86402 seconds.
    catalog.serverTime = {11, 600};
    for (const Formula& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> defs{"pid"};
        defs.insert(defs.end(), c.defs.begin(), c.defs.end());
        std::vector<Cell> cells{1};
        cells.insert(cells.end(), c.cells.begin(), c.cells.end());
        auto t = Rows({c.item}, defs, {cells});
        Calculate(*t);
        const OVItem* v = vt::ValueAt(*t, c.item.name, c.item.stat, 0);
        ASSERT_NE(v, nullptr);
        // The formulas store their results in different item types, so the value is read through
        // the getter for its type before it is compared as a double.
        const double got = v->GetItemTypeVal() == OV_ITEM_DOUBLE ? v->GetOVDoubleItem()
                           : v->GetItemTypeVal() == OV_ITEM_INT  ? v->GetOVIntItem()
                                                                 : v->GetOVLongItem();
        EXPECT_DOUBLE_EQ(got, c.expect);
    }
}

TEST_F(Calc, DemandLockLiesStrictlyBetween512And1024)
{
    // Both ends are excluded: 512 and 1024 give N, while their inner neighbours 513 and 1023 give
    // Y.
    auto t = Rows({{DI_DEMAND_LOCK, 1, 4, 3}}, {"pid", "syslock_type"}, {{1, 512}, {2, 513}, {3, 1023}, {4, 1024}});
    Calculate(*t);
    EXPECT_EQ(vt::TextAt(*t, DI_DEMAND_LOCK, 0), "N");
    EXPECT_EQ(vt::TextAt(*t, DI_DEMAND_LOCK, 1), "Y");
    EXPECT_EQ(vt::TextAt(*t, DI_DEMAND_LOCK, 2), "Y");
    EXPECT_EQ(vt::TextAt(*t, DI_DEMAND_LOCK, 3), "N");
}

TEST_F(Calc, BlockedCountsOnlyForHeldBlockingRows)
{
    // lock status: 1 held_blocking, 2 held_notblocking, 3 requested_blocked
    auto t = vt::Table(reporter.error(), {{DI_SPID, 1, 4, 3}, {DI_LOCK_STATUS, 1, 4, 3},
                                          {DI_LOCKS_BEING_BLOCKED_CNT, 1, 4, 3}, {DI_TIME_WAITED_ON_LOCK, 1, 4, 3}});
    auto r = Result({"pid", "vkl_lock_status", "blockingpid", "time_blocked"},
                    {{1, Enum{1}, 0, 9}, {1, Enum{2}, 0, 9}, {2, Enum{3}, 1, 9}, {3, Enum{3}, 1, 9}, {4, Enum{2}, 1, 9},
                     {5, Enum{1}, 0, 9}, {6, Enum{3}, 2, 9}});
    vt::MergeAll(*t, r.get());
    Calculate(*t);
    // Row 0 holds a blocking lock as process 1, and rows 2 and 3 wait for it, hence 2. Row 4 also
    // names process 1 but is not waiting, so it does not count. Row 6 waits for process 2, whose
    // only row is itself a waiting one, so nothing is counted there.
    const std::vector<int32_t> blocked{2, 0, 0, 0, 0, 0, 0};
    // The time of 9 is in every source row, but it survives only where the status is
    // requested_blocked: rows 2, 3 and 6.
    const std::vector<int32_t> waited{0, 0, 9, 9, 0, 0, 9};
    ASSERT_EQ(t->GetNumRows(), blocked.size());
    for (uint32_t i = 0; i < blocked.size(); ++i) {
        EXPECT_EQ(vt::LongAt(*t, DI_LOCKS_BEING_BLOCKED_CNT, i), blocked[i]) << i;
        EXPECT_EQ(vt::LongAt(*t, DI_TIME_WAITED_ON_LOCK, i), waited[i]) << i;
    }
}

TEST_F(Calc, PerSessionRateOverEachProcesssOwnConnectTime)
{
    auto t = vt::Table(reporter.error(),
                       {{DI_SPID, 1, 3, 3}, {DI_CONNECT_TIME, 2, 1, 3}, {DI_PAGE_IO, 4, 3, 3}});
    auto r = Result({"pid", "vkl_connect_time", "count"}, {{1, 10, 100}, {2, 20, 100}});
    vt::MergeAll(*t, r.get());
    // Far from both connect times on purpose: dividing by this interval would give 0.1 for the
    // first process instead of 100 / 10 = 10.
    catalog.elapsed = 1000;
    Calculate(*t);
    // Connect times accumulate first (10 and 20), then divide.
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*t, DI_PAGE_IO, 0, 4) / vt::DoubleAt(*t, DI_PAGE_IO, 1, 4), 2.0);
    EXPECT_DOUBLE_EQ(vt::DoubleAt(*t, DI_PAGE_IO, 0, 4), 10.0);
}

}  // namespace
