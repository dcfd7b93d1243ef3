/*
 * Checks how a data item turns a name and a statistic into value columns, and how it then does
 * arithmetic on the values stored there. A valid item has one value list per sub-column, and new
 * values go to whichever list is current. The arithmetic tests build an item, fill it through the
 * current list, and call a rate or sum method that changes the values in place. Refused
 * constructions are read back from the last report of RecordingReporter, which is shared through a
 * static accessor.
 */
#include "src/view/DataItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/core/DataItemIds.h"
#include "tests/view/RecordingReporter.h"

namespace {

// One row of the table: constructor arguments and what must come out of them. The three vectors
// run in parallel, one element per expected sub-column, so they need equal lengths.
struct Shape {
    const char* what;
    int32_t name;
    int32_t stat;
    std::vector<int32_t> names;  // empty: construction fails
    std::vector<int32_t> stats;
    std::vector<int32_t> keys;
    int errorCode;  // when construction fails
    int functionId;
};

TEST(DataItem, SubColumnsByNameAndStatistic)
{
    // Sub-columns may carry another statistic than the one asked for: procedure CPU time with
    // statistic 5 expects 5 for its first column but 1 for the three that follow. A refused row
    // leaves the vectors empty and gives the report's code and function id instead, such as 16 and
    // 0 for the procedure CPU rate.
    const Shape shapes[] = {
        {"plain key", DI_SPID, 1, {1}, {1}, {1}, 0, 0},
        {"plain result", DI_LOGIN_NAME, 1, {19}, {1}, {0}, 0, 0},
        {"cpu percent", DI_CPU_PCT, 1, {33, 193, 194}, {1, 1, 1}, {0, 0, 0}, 0, 0},
        {"statement reads rate", DI_CUR_STMT_PAGE_LOGICAL_READ, 3, {57, 198, 58}, {3, 3, 3},
         {0, 0, 0}, 0, 0},
        {"process state", DI_CUR_PROC_STATE, 1, {38, 322}, {1, 1}, {0, 0}, 0, 0},
        {"statement elapsed time", DI_CUR_STMT_ELAPSED_TIME, 1, {50, 61, 123}, {1, 1, 1},
         {0, 0, 0}, 0, 0},
        {"statement page i/o", DI_CUR_STMT_PAGE_IO, 1, {56, 198, 58, 59}, {1, 1, 1, 1},
         {0, 0, 0, 0}, 0, 0},
        {"blocked locks", DI_LOCKS_BEING_BLOCKED_CNT, 1, {90, 1, 30, 13}, {1, 1, 1, 1},
         {0, 1, 0, 1}, 0, 0},
        {"lock contention", DI_LOCK_CONTENTION_PCT, 2, {85, 91, 92, 93}, {2, 2, 2, 2},
         {0, 0, 0, 0}, 0, 0},
        {"lock wait time", DI_LOCK_WAIT_TIME, 1, {89, 300, 301}, {1, 1, 1}, {0, 0, 0}, 0, 0},
        {"index reads", DI_PAGE_INDEX_LOGICAL_READ, 2, {115, 303, 116}, {2, 2, 2}, {0, 0, 0}, 0, 0},
        {"procedure cpu value", DI_STP_CPU_TIME, 2, {127, 314, 315}, {2, 2, 2}, {0, 0, 0}, 0, 0},
        {"procedure cpu per sample", DI_STP_CPU_TIME, 5, {127, 314, 315, 132}, {5, 1, 1, 1},
         {0, 0, 0, 0}, 0, 0},
        {"procedure elapsed per session", DI_STP_ELAPSED_TIME, 6, {128, 316, 317, 132},
         {6, 2, 2, 2}, {0, 0, 0, 0}, 0, 0},
        {"time waited on lock", DI_TIME_WAITED_ON_LOCK, 1, {138, 13}, {1, 1}, {0, 1}, 0, 0},
        // refused
        {"procedure elapsed rate", DI_STP_ELAPSED_TIME, 4, {}, {}, {}, 16, 0},
        {"procedure cpu rate", DI_STP_CPU_TIME, 3, {}, {}, {}, 16, 0},
        {"lock wait average", DI_LOCK_WAIT_TIME, 5, {}, {}, {}, 16, 0},
        {"lock wait session average", DI_LOCK_WAIT_TIME, 6, {}, {}, {}, 16, 0},
        {"no master row", 156, 1, {}, {}, {}, 37, 141},
        {"no such statistic", DI_SPID, 2, {}, {}, {}, 37, 141},
        {"statistic out of range", DI_LOGIN_NAME, 7, {}, {}, {}, 37, 141},
        {"cpu percent has no rate", DI_CPU_PCT, 3, {}, {}, {}, 37, 141},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.what);
        RecordingReporter reporter;
        // A reference to the shared record, so it shows reports made after this line. Several
        // refused rows follow one another and each expects a count of 1, so the count has to start
        // again with each reporter.
        const RecordedReport& last = RecordingReporter::Last();
        DataItem item(s.name, s.stat, reporter.error());
        if (s.names.empty()) {
            EXPECT_EQ(item.IsValid(), 0);
            EXPECT_EQ(last.count, 1);
            EXPECT_EQ(last.code, s.errorCode);
            EXPECT_EQ(last.severity, 3);
            EXPECT_EQ(last.source, 2);
            EXPECT_EQ(last.functionId, s.functionId);
            continue;
        }
        ASSERT_EQ(item.IsValid(), 1);
        EXPECT_EQ(last.count, 0);
        // Fatal on a mismatch, since the loop below indexes the expected vectors by the item's own
        // count.
        ASSERT_EQ(item.GetNumSubDIs(), s.names.size());
        EXPECT_EQ(item.GetName(), s.name);
        EXPECT_EQ(item.GetStat(), s.stat);
        for (uint32_t i = 0; i < item.GetNumSubDIs(); ++i) {
            EXPECT_EQ(item.GetSubDIName(i), s.names[i]) << i;
            EXPECT_EQ(item.GetSubDIStat(i), s.stats[i]) << i;
            EXPECT_EQ(item.GetKeyFlag(i), s.keys[i]) << i;
            EXPECT_EQ(item.GetResultColumn(i), -1);
            EXPECT_EQ(item.GetDontCareFlag(i), 0);
            ASSERT_NE(item.GetPtrItemList(i), nullptr);
            EXPECT_TRUE(item.GetPtrItemList(i)->IsEmpty());
            EXPECT_NE(item.GetPtrTypedValue(i), nullptr);
        }
        // The count is one past the last valid index, and the getter answers null there instead of
        // reading beyond its lists.
        EXPECT_EQ(item.GetPtrItemList(item.GetNumSubDIs()), nullptr);
        // AddItemToItemList relies on this starting state: until SetPtrCurrentList is called,
        // values land in sub-column 0.
        EXPECT_EQ(item.GetPtrCurrentList(), item.GetPtrItemList(0));
        EXPECT_EQ(item.GetPtrFilter(), nullptr);
        EXPECT_EQ(item.GetPtrPendingFilter(), nullptr);
        EXPECT_EQ(item.GetSource(), 0);
        EXPECT_EQ(item.GetLevel(), 1);
    }
}

TEST(DataItem, TypedValueFollowsTheDataType)
{
    struct Kind {
        int32_t name;
        int32_t stat;
        int itemType;
    };
    const Kind kinds[] = {
        {DI_SPID, 1, OV_ITEM_LONG},           {DI_LOGIN_NAME, 1, OV_ITEM_STRING},
        {DI_PROC_STATE, 1, OV_ITEM_INT},      {DI_TIMESTAMP_DATIM, 1, OV_ITEM_DATETIME},
        {DI_CPU_PCT, 1, OV_ITEM_DOUBLE},
    };
    for (const Kind& k : kinds) {
        DataItem item(k.name, k.stat, 3, 7, nullptr);
        ASSERT_EQ(item.IsValid(), 1) << k.name;
        EXPECT_EQ(item.GetPtrTypedValue(0)->GetItemTypeVal(), k.itemType) << k.name;
        EXPECT_EQ(item.GetSource(), 3);
        EXPECT_EQ(item.GetLevel(), 7);
    }
}

// A data item of one sub-column filled with the given values.
class Arithmetic : public ::testing::Test {
protected:
    // Takes the vector by value because its elements are moved into the item's current list,
    // sub-column 0 on a fresh item. A failed ASSERT leaves this helper but not the calling test.
    void Fill(DataItem& item, std::vector<std::unique_ptr<OVItem>> values)
    {
        ASSERT_EQ(item.IsValid(), 1);
        for (auto& v : values) ASSERT_EQ(item.AddItemToItemList(std::move(v)), 0);
    }
    // The row must exist and hold a double, as nothing is checked before the dereference.
    static double Double(DataItem& item, uint32_t row)
    {
        return (*item.GetPtrItemList(0))[row]->GetOVDoubleItem();
    }
    static int32_t Long(DataItem& item, uint32_t row)
    {
        return (*item.GetPtrItemList(0))[row]->GetOVLongItem();
    }
};

TEST_F(Arithmetic, RatesChangeDoublesOnly)
{
    DataItem item(DI_PAGE_IO, 3, nullptr);
    std::vector<std::unique_ptr<OVItem>> values;
    values.push_back(std::make_unique<OVDoubleItem>(10.0, nullptr));
    values.push_back(std::make_unique<OVLongItem>(10, nullptr));
    Fill(item, std::move(values));

    EXPECT_EQ(item.CalculateRatePerSample(item.GetNumSubDIs(), 4.0), 1);
    EXPECT_EQ(item.CalculateRatePerSession(item.GetNumSubDIs(), 4.0), 1);
    EXPECT_EQ(item.CalculateValuePerSession(item.GetNumSubDIs()), 1);
    EXPECT_EQ(Double(item, 0), 10.0);

    EXPECT_EQ(item.CalculateRatePerSample(0, 4.0), 0);
    EXPECT_EQ(Double(item, 0), 2.5);
    EXPECT_EQ(Long(item, 1), 10);

    EXPECT_EQ(item.CalculateRatePerSession(0, 2.0), 0);
    EXPECT_EQ(Double(item, 0), 1.25);  // the session sum 2.5 over 2
    EXPECT_EQ(Long(item, 1), 10);
}

// Row i is divided by interval i: 10 / 2 gives 5, 20 / 5 gives 4, and the third row has no
// interval and keeps its 30.
TEST_F(Arithmetic, RatePerSessionOverIntervalsReadsAsFarAsBothListsReach)
{
    DataItem item(DI_PAGE_IO, 4, nullptr);
    std::vector<std::unique_ptr<OVItem>> values;
    for (double v : {10.0, 20.0, 30.0}) values.push_back(std::make_unique<OVDoubleItem>(v, nullptr));
    Fill(item, std::move(values));
    ItemList intervals;
    intervals.Insert(std::make_unique<OVLongItem>(2, nullptr));
    intervals.Insert(std::make_unique<OVLongItem>(5, nullptr));

    EXPECT_EQ(item.CalculateRatePerSession(0, &intervals), 0);
    EXPECT_EQ(Double(item, 0), 5.0);
    EXPECT_EQ(Double(item, 1), 4.0);
    EXPECT_EQ(Double(item, 2), 30.0);
    EXPECT_EQ(item.CalculateRatePerSession(3, &intervals), 1);
    EXPECT_EQ(item.CalculateRatePerSession(0, nullptr), 0);
}

// The method adds a long's previous value to its current one. Row 0 was given no previous value
// and stays 5, row 1 would be 1 + 2147483647 and is held at the 32-bit maximum, and row 2 still
// becomes 7 + 3 = 10. So the 35 for the overflow is not an early exit, and the text is left as it
// was.
TEST_F(Arithmetic, ValuePerSessionGoesOnAfterAnOverflow)
{
    DataItem item(DI_PAGE_IO, 2, nullptr);
    std::vector<std::unique_ptr<OVItem>> values;
    values.push_back(std::make_unique<OVLongItem>(5, nullptr));
    auto full = std::make_unique<OVLongItem>(1, nullptr);
    full->SetLongPrevVal(2147483647);
    values.push_back(std::move(full));
    auto third = std::make_unique<OVLongItem>(7, nullptr);
    third->SetLongPrevVal(3);
    values.push_back(std::move(third));
    values.push_back(std::make_unique<OVStringItem>("text", nullptr));
    Fill(item, std::move(values));

    EXPECT_EQ(item.CalculateValuePerSession(0), 35);
    EXPECT_EQ(Long(item, 0), 5);
    EXPECT_EQ(Long(item, 1), 2147483647);
    EXPECT_EQ(Long(item, 2), 10);
    EXPECT_STREQ((*item.GetPtrItemList(0))[3]->GetOVStringItem(), "text");

    EXPECT_EQ(item.CalculateValuePerSession(0), 35);  // the saturated sum stays over
    item.DeleteContentsOfItemLists();
    EXPECT_TRUE(item.GetPtrItemList(0)->IsEmpty());
    EXPECT_EQ(item.CalculateValuePerSession(0), 0);
}

TEST_F(Arithmetic, ARefusedItemHasNoValuesToWorkOn)
{
    // Refused before any value list was made.
    DataItem item(DI_STP_CPU_TIME, 3, nullptr);
    ASSERT_EQ(item.IsValid(), 0);
    ItemList intervals;
    // With no sub-column made, even index 0 is out of range, so the arithmetic answers 1.
    EXPECT_EQ(item.CalculateRatePerSample(0, 1.0), 1);
    EXPECT_EQ(item.CalculateRatePerSession(0, 1.0), 1);
    EXPECT_EQ(item.CalculateRatePerSession(0, &intervals), 1);
    EXPECT_EQ(item.CalculateValuePerSession(0), 1);
    EXPECT_EQ(item.GetPtrItemList(0), nullptr);
    item.DeleteContentsOfItemLists();
}

TEST(DataItem, CurrentListAlarmsAndFilters)
{
    // Held by pointer because the item moves into a DataItemList further down. That passes on
    // ownership without moving the object, so the reference stays valid.
    auto owned = std::make_unique<DataItem>(DI_SPID, 1, nullptr);
    DataItem& item = *owned;
    ASSERT_EQ(item.IsValid(), 1);
    ItemList twin;
    item.SetPtrCurrentList(&twin);
    EXPECT_EQ(item.AddItemToItemList(std::make_unique<OVLongItem>(3, nullptr)), 0);
    EXPECT_EQ(twin.GetCount(), 1u);
    EXPECT_TRUE(item.GetPtrItemList(0)->IsEmpty());
    item.SetPtrCurrentList(nullptr);
    EXPECT_EQ(item.AddItemToItemList(std::make_unique<OVLongItem>(4, nullptr)), 1);

    item.SetDontCare();
    EXPECT_EQ(item.GetDontCareFlag(0), 1);

    // Neither alarm is given an id here, yet ids 1 and 2 can be looked up afterwards. Removing 1
    // does not renumber 2.
    EXPECT_EQ(item.InsertAlarm(std::make_unique<Alarm>(nullptr)), 0);
    EXPECT_EQ(item.InsertAlarm(std::make_unique<Alarm>(nullptr)), 0);
    ASSERT_NE(item.SearchAlarm(2), nullptr);
    EXPECT_EQ(item.SearchAlarm(2)->GetAlarmId(), 2);
    EXPECT_NE(item.RemoveAlarm(1), nullptr);
    EXPECT_EQ(item.SearchAlarm(1), nullptr);
    EXPECT_EQ(item.GetPtrAlarmList()->GetCount(), 1u);

    // The lists find items by either filter slot.
    auto pending = std::make_unique<Filter>(nullptr);
    pending->SetFilterId(9);
    item.SetPtrPendingFilter(std::move(pending));
    DataItemList list;
    // An item without the wanted filter or alarm goes in first, so the searches have to step past
    // it.
    list.Insert(std::make_unique<DataItem>(DI_LOGIN_NAME, 1, nullptr));
    DataItem* raw = owned.get();
    list.Insert(std::move(owned));
    DataItem* found = nullptr;
    EXPECT_EQ(list.SearchForFilterId(9, &found), 0);
    EXPECT_EQ(found, raw);
    EXPECT_EQ(list.SearchForAlarmId(2, &found), 0);
    EXPECT_EQ(found, raw);
    EXPECT_EQ(list.SearchForAlarmId(1, &found), 1);
    EXPECT_EQ(list.GetNumKeys(), 1);
}

}  // namespace
