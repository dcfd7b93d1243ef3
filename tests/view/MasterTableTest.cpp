/*
 * Checks the static master table from three sides: the consistency of its rows, the searches that
 * pick a row, and the text fragments that the numbers in a row refer to. A search yields a row
 * index, either as its result or through an out parameter beside a 0 or 1 status, Row turns the
 * index into a row, and the row's numbers are then looked up in the fragment tables. Several
 * expectations name literal row positions and fragment numbers, so inserting or reordering entries
 * breaks them even when the new table is consistent in itself.
 */
#include "src/view/MasterTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "tests/view/RecordingReporter.h"

namespace {

// Pieces are not trimmed, so a blank after a separator stays in the next piece. Because getline
// finds nothing after a final separator, "a,b," gives two pieces, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

TEST(MasterTable, Integrity)
{
    // Filled with the first key flag seen for each item. It serves twice: to compare the later
    // rows of an item, and after the loop as the set of items that have rows.
    std::map<int32_t, int32_t> keyFlagOf;
    std::set<int32_t> finished;  // items whose rows have ended
    // No row may have a negative item, so -1 marks that no item has been seen yet and keeps the
    // first row from adding anything to the finished set.
    int32_t previous = -1;
    for (int32_t i = 0; i < MasterTable::kRowCount; ++i) {
        const MasterRow& r = MasterTable::Row(i);
        SCOPED_TRACE("row " + std::to_string(i) + " item " + std::to_string(r.item));
        if (r.item != previous) {
            // Rows of an item must form one block. With items 5, 5, 9, 5 the change to 9 marks 5
            // as finished, and the last row then fails here.
            EXPECT_EQ(finished.count(r.item), 0u) << "rows of an item are not consecutive";
            if (previous >= 0) finished.insert(previous);
            previous = r.item;
        }
        // emplace leaves an existing entry alone, so it->second is the flag of the item's first
        // row and each later row is measured against that one.
        auto [it, inserted] = keyFlagOf.emplace(r.item, r.keyFlag);
        EXPECT_EQ(it->second, r.keyFlag) << "key flag differs within an item";
        EXPECT_TRUE(r.keyFlag == 1 || r.keyFlag == 2);
        EXPECT_TRUE(r.serverType >= 1 && r.serverType <= 3);
        EXPECT_TRUE(r.item >= 0 && r.item < DI_COUNT);
        // From here on the fields are indexes into the fragment tables, and each count is one past
        // the last valid index. An index beyond it would read as an empty text and silently drop a
        // clause.
        EXPECT_LT(r.headStatement, MasterTable::kHeadStatementCount);
        EXPECT_LT(r.tailStatement, MasterTable::kTailStatementCount);
        EXPECT_LT(r.where, MasterTable::kWhereCount);
        EXPECT_LT(r.columnItem, MasterTable::kColumnItemCount);
        EXPECT_LT(r.counterGroup, MasterTable::kCounterGroupCount);
        EXPECT_LT(r.groupBy, MasterTable::kGroupByCount);
        EXPECT_LT(r.orderBy, MasterTable::kOrderByCount);
        EXPECT_LT(r.join, MasterTable::kJoinCount);
        // The key flag agrees with the catalog's, except for the two name
        // items that identify the rows of procedure and table lists here.
        if (r.item != DI_DB_STP_NAME && r.item != DI_DB_TBL_NAME) {
            EXPECT_EQ(r.keyFlag, CatalogItem(r.item)->keyFlag);
        }
    }
    // Every item but these has rows.
    const std::set<int32_t> without = {156, 157, 304, 305, 306, 307, 308, 311, 312, 313, 326, 327};
    for (int32_t id = 1; id < DI_COUNT; ++id) {
        EXPECT_EQ(keyFlagOf.count(id), without.count(id) ? 0u : 1u) << "item " << id;
    }
    // The total is fixed on purpose: giving rows to one more item makes it 316 and has to be
    // matched here, and in the list above if the item was named there.
    EXPECT_EQ(keyFlagOf.size(), 315u);

    // Past the end is no row.
    EXPECT_EQ(MasterTable::Row(MasterTable::kNotFound).item, 0);
    EXPECT_EQ(MasterTable::Row(MasterTable::kNotFound).serverType, 0);

    // The rows the live view and the counter machinery look up by piece.
    EXPECT_NE(MasterTable::SearchMasterOnHeadStmt(DI_LOCK_CNT, MasterTable::kHeadSummary),
              MasterTable::kNotFound);
    for (int32_t id : {DI_STP_LOCKS_GRANTED_IMMED, DI_STP_LOCKS_GRANTED_WAITED,
                       DI_STP_LOCKS_NOT_GRANTED}) {
        EXPECT_NE(MasterTable::SearchMasterOnHeadStmt(id, MasterTable::kHeadSummary),
                  MasterTable::kNotFound)
            << id;
    }
    EXPECT_NE(MasterTable::SearchMasterOnTailStmt(DI_SPID, MasterTable::kTailLockTable),
              MasterTable::kNotFound);
    for (int32_t id : {1, 2, 10, 11, 12, 45, 48, 55, 39, 41}) {
        EXPECT_NE(MasterTable::SearchMasteronSvrType(id, MasterTable::kServerVelkor),
                  MasterTable::kNotFound)
            << id;
    }
    // The loop relies on the ids between these two names being consecutive. Each of them needs a
    // counter row for every one of the five server codes.
    for (int32_t id = DI_LOCK_DEADLOCK_EX_INT; id <= DI_LOCK_TIMEDOUT_SH_NKL; ++id) {
        int32_t row = -1;
        for (int32_t version : {2, 4, 6, 8, 10}) {
            EXPECT_EQ(MasterTable::SearchMaster(id, MasterTable::kHeadCounter, version, row), 0)
                << id << " version " << version;
        }
    }
}

TEST(MasterTable, VersionFits)
{
    struct Case {
        int32_t row;
        int32_t server;
        bool fits;
    };
    // An even row code fits only the same server code: 4 takes 4 but not 6. An odd row code fits
    // the server code one below it and the later ones up to 10: 7 takes 6 and 10 but not 4. Row
    // code 1 therefore takes 2 to 10. Server codes that are odd, 0 or above 10 fit nothing, not
    // even an equal row code, as 7 with 7 shows.
    const Case cases[] = {
        {1, 2, true},   {1, 10, true},  {1, 1, false},  {1, 0, false},  {1, 3, false},
        {1, 12, false}, {2, 2, true},   {2, 4, false},  {3, 2, true},   {5, 2, false},
        {5, 4, true},   {7, 4, false},  {7, 6, true},   {7, 10, true},  {9, 6, false},
        {9, 8, true},   {11, 8, false}, {11, 10, true}, {4, 4, true},   {4, 6, false},
        {11, 11, false}, {7, 7, false}, {-1, 2, false}, {11, 2, false}, {11, 4, false},
        {11, 6, false}, {2, 6, false}, {2, 8, false},  {2, 10, false}, {3, 4, true},
        {3, 10, true},  {9, 10, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MasterTable::VersionFits(c.row, c.server), c.fits)
            << "row " << c.row << " server " << c.server;
    }
}

TEST(MasterTable, LookupsTakeTheFirstRowThatFits)
{
    int32_t row = -1;
    // Data cache hits exist from 11.0 on.
    EXPECT_EQ(MasterTable::SearchMasterOnVersion(DI_DATA_CACHE_HIT, 4, row), 1);
    ASSERT_EQ(MasterTable::SearchMasterOnVersion(DI_DATA_CACHE_HIT, 6, row), 0);
    EXPECT_EQ(MasterTable::Row(row).item, DI_DATA_CACHE_HIT);
    EXPECT_EQ(MasterTable::Row(row).headStatement, MasterTable::kHeadCounter);
    // 7 is not a server code that rows can fit, so the search returns 1 although DI_SPID has rows.
    EXPECT_EQ(MasterTable::SearchMasterOnVersion(DI_SPID, 7, row), 1);

    // SPID has rows of three server types; the first in table order wins.
    ASSERT_EQ(MasterTable::SearchMaster(DI_SPID, row), 0);
    EXPECT_EQ(MasterTable::Row(row).serverType, MasterTable::kServerVelkor);
    // The row before belongs to another item, which proves that the hit is the first of its block.
    // Row 0 is a DI_LOGIN_NAME row, so the index minus 1 stays within the table.
    EXPECT_NE(MasterTable::Row(row - 1).item, DI_SPID);
    EXPECT_EQ(MasterTable::SearchMaster(156, row), 1);

    // The later lock counters hold only for the latest servers; earlier
    // ones fall through to the next counter row of the item.
    ASSERT_EQ(MasterTable::SearchMaster(DI_LOCK_HIT_PCT, MasterTable::kHeadCounter, 10, row), 0);
    EXPECT_EQ(MasterTable::Row(row).columnItem, 72);
    ASSERT_EQ(MasterTable::SearchMaster(DI_LOCK_HIT_PCT, MasterTable::kHeadCounter, 8, row), 0);
    EXPECT_EQ(MasterTable::Row(row).columnItem, 71);
    EXPECT_EQ(MasterTable::SearchMaster(DI_LOCK_HIT_PCT, MasterTable::kHeadSummary, 8, row), 1);
    EXPECT_EQ(MasterTable::SearchMaster(DI_LOCK_HIT_PCT, MasterTable::kHeadCounter, 9, row), 1);

    // Network counters moved from "performance" to "network" after 4.9.
    ASSERT_EQ(MasterTable::SearchMasterOnVersion(DI_NET_BYTES_SENT, 2, row), 0);
    EXPECT_STREQ(MasterTable::CounterGroup(MasterTable::Row(row).counterGroup), "performance");
    ASSERT_EQ(MasterTable::SearchMasterOnVersion(DI_NET_BYTES_SENT, 4, row), 0);
    EXPECT_STREQ(MasterTable::CounterGroup(MasterTable::Row(row).counterGroup), "network");

    const int32_t lockSide = MasterTable::SearchMasterOnTailStmt(DI_SPID, MasterTable::kTailLockTable);
    ASSERT_NE(lockSide, MasterTable::kNotFound);
    EXPECT_STREQ(MasterTable::ColumnItem(MasterTable::Row(lockSide).columnItem), "pid=l.spid");
    EXPECT_EQ(MasterTable::Row(lockSide).headStatement, MasterTable::kHeadSelectLocks);
    EXPECT_EQ(MasterTable::SearchMasterOnTailStmt(DI_LOGIN_NAME, MasterTable::kTailLockTable),
              MasterTable::kNotFound);
    EXPECT_EQ(MasterTable::SearchMasterOnHeadStmt(DI_LOGIN_NAME, MasterTable::kHeadSummary),
              MasterTable::kNotFound);

    EXPECT_EQ(MasterTable::SearchMasteronSvrType(DI_LOGIN_NAME, MasterTable::kServerZarnex),
              MasterTable::kNotFound);
    EXPECT_EQ(MasterTable::SearchMasteronSvrType(DI_SPID, MasterTable::kServerLibrary), 4);
    // This overload returns 1 for a missing row where the one above returns kNotFound. The error
    // argument may be null, in which case the return value is the only sign of the miss.
    EXPECT_EQ(MasterTable::SearchMasteronSvrType(DI_LOGIN_NAME, MasterTable::kServerZarnex, row,
                                                 nullptr),
              1);

    // The rows store the key flag as 1 or 2, but IsKey writes 1 or 0, so the two must not be
    // compared directly. For an item without rows it returns 1 and leaves the caller's flag as it
    // was.
    int32_t flag = -1;
    EXPECT_EQ(MasterTable::IsKey(DI_SPID, flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(MasterTable::IsKey(DI_LOGIN_NAME, flag), 0);
    EXPECT_EQ(flag, 0);
    flag = -1;
    EXPECT_EQ(MasterTable::IsKey(304, flag), 1);
    EXPECT_EQ(flag, -1);

    // The DI_LOGIN_NAME row is placed second, so it is found with a count of 2 and missed with a
    // count of 1: the search goes by the count it is given. A null table holds nothing, whatever
    // the count.
    const MasterRow rows[] = {MasterTable::Row(1), MasterTable::Row(0)};
    EXPECT_TRUE(MasterTable::SearchTable(2, rows, DI_LOGIN_NAME));
    EXPECT_FALSE(MasterTable::SearchTable(1, rows, DI_LOGIN_NAME));
    EXPECT_FALSE(MasterTable::SearchTable(2, nullptr, DI_SPID));
    // Only shows that printing two rows runs through; the output is not compared.
    MasterTable::PrintDiTable(2, rows);
}

TEST(MasterTable, FragmentTexts)
{
    EXPECT_STREQ(MasterTable::HeadStatement(1), "select ");
    // Heads 1 and 2 have the same text but are different numbers, so code that tells rows apart
    // has to compare the numbers.
    EXPECT_STREQ(MasterTable::HeadStatement(2), "select ");
    EXPECT_STREQ(MasterTable::HeadStatement(3), "vkr_enable summary");
    EXPECT_STREQ(MasterTable::TailStatement(1), " from ");
    EXPECT_STREQ(MasterTable::TailStatement(9), "memusage dbcc traceoff(3604)");
    EXPECT_STREQ(MasterTable::Where(2), "type = \"P\"");
    EXPECT_STREQ(MasterTable::Where(3), "type in (\"S\",\"U\",\"V\")");
    // This text is a single blank and not empty, so a test for an empty text does not catch it.
    EXPECT_STREQ(MasterTable::Where(6), " ");
    // Two groups with one text are still two groups.
    EXPECT_STREQ(MasterTable::CounterGroup(4), "\"Page I/Os\"");
    EXPECT_STREQ(MasterTable::CounterGroup(5), "\"Page I/Os\"");
    EXPECT_STREQ(MasterTable::CounterGroup(6), "Locks");
    EXPECT_STREQ(MasterTable::CounterGroup(7), "\"Procedure Executions\"");
    EXPECT_STREQ(MasterTable::Separator(0), " ");
    EXPECT_STREQ(MasterTable::Separator(4), " and ");
    // The trailing blank is part of the text and ends up in finished statements, so trimming it
    // here would change what the statement builders produce.
    EXPECT_STREQ(MasterTable::OrderBy(7), "l.dbid, l.id, page ");
    EXPECT_STREQ(MasterTable::Join(5), "p.spid = l.spid");
    EXPECT_STREQ(MasterTable::GroupBy(1), " group by ");
    EXPECT_STREQ(MasterTable::ColumnItem(0), "");
    EXPECT_STREQ(MasterTable::ColumnItem(95), "bufgrab_ref_2K");
    EXPECT_STREQ(MasterTable::ColumnItem(247), "stmt_type, count");
    EXPECT_STREQ(MasterTable::LockCounter(0), "deadlock_EX_INT");
    EXPECT_STREQ(MasterTable::LockCounter(10), "deadlock_SH_NKL");
    EXPECT_STREQ(MasterTable::LockCounter(98), "timedout_SH_NKL");
    // Column texts 129 to 227 repeat the 99 lock counter names in the same order: 129 is number 0
    // and 227 is number 98. A column text inserted before them shifts the block and breaks the
    // match.
    for (int32_t i = 0; i < MasterTable::kLockCounterCount; ++i) {
        EXPECT_STREQ(MasterTable::ColumnItem(129 + i), MasterTable::LockCounter(i));
    }
    // Out of range is the empty text, never a neighbour's.
    EXPECT_STREQ(MasterTable::HeadStatement(7), "");
    EXPECT_STREQ(MasterTable::ColumnItem(-1), "");
    EXPECT_STREQ(MasterTable::LockCounter(99), "");

    // The lock-counter number lists: 99 indexes each, all within the table.
    for (int32_t ci : {71, 72}) {
        const auto numbers = Split(MasterTable::ColumnItem(ci), ',');
        // Fatal because the entries at 41 and 42 are read directly afterwards, and a shorter list
        // would be indexed past its end.
        ASSERT_EQ(numbers.size(), 99u) << ci;
        for (const auto& n : numbers) EXPECT_LT(std::stoi(n), MasterTable::kLockCounterCount);
        EXPECT_EQ(numbers[41], "64");
    }
    // The lists have equal length and agree at position 41, but 71 ends in 64 again while 72 ends
    // in 98, the last lock counter. An entry may therefore occur more than once, so a position in
    // a list does not follow from its number.
    EXPECT_EQ(Split(MasterTable::ColumnItem(71), ',').back(), "64");
    EXPECT_EQ(Split(MasterTable::ColumnItem(72), ',')[42], "1");
    EXPECT_EQ(Split(MasterTable::ColumnItem(72), ',').back(), "98");
    const auto prefetch = Split(MasterTable::ColumnItem(107), ',');
    ASSERT_EQ(prefetch.size(), 16u);
    EXPECT_EQ(prefetch.front(), "bufgrab_4k");
    EXPECT_EQ(prefetch.back(), "bufgrab_ref_512K");
    EXPECT_EQ(Split(MasterTable::ColumnItem(115), ',').size(), 9u);
}

TEST(MasterTable, SearchMasteronSvrTypeReportsAMissingRow)
{
    RecordingReporter reporter;
    // A reference and not a copy, so the checks below read the record as it stands after each
    // search.
    const RecordedReport& last = RecordingReporter::Last();
    int32_t row = -1;
    EXPECT_EQ(MasterTable::SearchMasteronSvrType(DI_LOGIN_NAME, MasterTable::kServerZarnex, row,
                                                 reporter.error()),
              1);
    // A failed search leaves the out parameter untouched, so the caller has to go by the return
    // value and not by the row.
    EXPECT_EQ(row, -1);
    EXPECT_EQ(last.code, 37);
    EXPECT_EQ(last.severity, 3);
    EXPECT_EQ(last.source, 2);
    EXPECT_EQ(last.functionId, 116);
    EXPECT_EQ(last.message, "Internal error.");
    EXPECT_EQ(last.count, 1);

    EXPECT_EQ(MasterTable::SearchMasteronSvrType(DI_SPID, MasterTable::kServerZarnex, row,
                                                 reporter.error()),
              0);
    // DI_SPID starts at row 1 with its Velkor row, and the Zarnex row comes next. The report count
    // stays at 1 because a successful search reports nothing.
    EXPECT_EQ(row, 2);
    EXPECT_EQ(last.count, 1);
}

}  // namespace
