// What classification makes of a view: for each case (server version code,
// requested items, the catalog's data caches, devices and engines) the exact
// Zarnex Server statements, the exact Velkor Server commands with the
// summaries registered with the view table, the Velkor Server group's query
// type, the items of each group with their source and level, and the catalog
// loads switched on. The expectations are worked out by hand from the rules
// of classification, not read back from the code.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/core/DataItemIds.h"
#include "src/view/DataItem.h"
#include "src/view/LiveView.h"
#include "tests/view/LiveViewSupport.h"
#include "tests/view/RecordingReporter.h"

namespace {

// Runs each row of a hand-written table through the LiveView constructor and compares the whole
// outcome. A row first fills a fake catalog with a version code, instance ids and a starting
// summary id; the view then classifies a copy of the row's items against it. The resulting groups
// are flattened into plain records and compared in order, so a change in the sequence of commands
// or hidden items fails as surely as a wrong value. Helpers generate the long, regular command
// lists, and the last checks tie the groups, the view table and the requested items together.
struct Member {
    int32_t name, stat, source, level;
    friend bool operator==(const Member&, const Member&) = default;
};

// GoogleTest finds this operator by argument-dependent lookup and prints readable members when a
// list comparison fails; without it a mismatch would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Member& m)
{
    return out << "{" << m.name << ", " << m.stat << ", source " << m.source << ", level "
               << m.level << "}";
}

// Fills velkorType in rows without a Velkor Server group. The test compares the type only inside
// the branch where that group exists, so this value is never checked against the view.
constexpr int32_t kNoGroup = -1;

// The fields are filled by position in the table, so inserting or reordering one shifts the
// meaning of each row. A new field belongs at the end with a default, as fakeData has.
struct Golden {
    const char* name;
    int32_t version;
    std::vector<VKL_DATAITEM> items;
    // The ids become the numbers in the counter group names: caches {0, 2} give buffer_0 and
    // buffer_2, devices {3, 7} give disk_3 and disk_7, engines {0, 1} give engine_0 and engine_1.
    std::vector<int32_t> caches, devices, engines;
    // The id the fake catalog hands out first. With 5 the summary command carries a 5 and the pair
    // in summaries starts with 5; a second summary in the same view takes the next number.
    int32_t firstSumId;
    std::vector<std::string> zarnex;  // statements; group only with zItems
    std::vector<std::string> velkor;  // commands; group only with vItems
    // The type follows the summary's kind, not its position: in these rows 1 is page I/O, 2 page
    // I/O with the index filter, 3 locks, 4 CPU times, 5 procedure executions, 6 current
    // statements and 8 statement executions.
    std::vector<std::pair<int32_t, int32_t>> summaries;  // (id, type)
    // 2 when the group works from counters, 3 when it works from summaries and 4 when it needs
    // both.
    int32_t velkorType;
    // The expected members of groups 3, 2 and 1, in list order and including the hidden items that
    // classification adds. Members of zItems have source 4, those of vItems source 2 for counters
    // or 3 for summaries, and those of lItems source 1. An empty list means that the group must
    // not exist at all.
    std::vector<Member> zItems, vItems, lItems;
    // A set, so neither the order in which loads are switched on nor a repeated switch matters,
    // but a load too many fails the row as much as a missing one.
    std::set<std::string> loads;
    // Last and defaulted so that rows can leave it out; SampleDataFromTheLibrary is the one that
    // sets it.
    int32_t fakeData = 0;
};

// The lock counter text of lock-counter item 201 to 299. Three pairs of
// items carry each other's counter (the catalog numbers them differently).
std::string LockCounter(int32_t item)
{
    // Nine kinds times eleven types cover the 99 items 201 to 299. Nothing checks the bounds, so
    // an item outside that range would index past these arrays.
    static const char* const kinds[] = {"deadlock", "didntwait",      "granted",
                                        "interrupted", "notneeded",   "waited",
                                        "waited_instant", "granted_instant", "timedout"};
    static const char* const types[] = {"EX_INT", "EX_ROW",  "EX_PAGE", "EX_TAB",
                                        "SH_INT", "SH_ROW",  "SH_PAGE", "SH_TAB",
                                        "UP_ROW", "UP_PAGE", "SH_NKL"};
    // The quotient by 11 picks the kind and the remainder the type. Item 265 gives 64, which is 5
    // * 11 + 9, hence waited_UP_PAGE.
    int32_t index = item - 201;
    // Both tests compare the item, not the index changed by the first one, so a swap cannot be
    // undone halfway. Item 290 takes the index of 291, 90, which is 8 * 11 + 2 and gives
    // timedout_EX_PAGE; item 291 takes 89 and gives timedout_EX_ROW.
    for (auto [a, b] : {std::pair{290, 291}, std::pair{294, 295}, std::pair{297, 298}}) {
        if (item == a) index = b - 201;
        if (item == b) index = a - 201;
    }
    return std::string(kinds[index / 11]) + "_" + types[index % 11];
}

// Builds the commands expected for a lock count that no process or other key splits up. The order
// counts, because the test compares the complete vector.
std::vector<std::string> LockCommands(int32_t versionCode)
{
    // These 42 items serve version codes 2 to 8 alike. They cover the first six kinds, deadlock to
    // waited, without the types EX_ROW, SH_ROW, UP_ROW and SH_NKL: 202, for instance, would be
    // deadlock_EX_ROW and is left out.
    std::vector<int32_t> items = {201, 203, 204, 205, 207, 208, 210, 212, 214, 215, 216,
                                  218, 219, 221, 223, 225, 226, 227, 229, 230, 232, 234,
                                  236, 237, 238, 240, 241, 243, 245, 247, 248, 249, 251,
                                  252, 254, 256, 258, 259, 260, 262, 263, 265};
    if (versionCode == 10) {
        // The 24 items missing above: four types for each of six kinds. They are not in numeric
        // order, as 246 to 255 (notneeded) come before 235 to 244 (interrupted), and sorting them
        // would break the comparison with the commands.
        for (int32_t id : {202, 206, 209, 211, 213, 217, 220, 222, 224, 228, 231, 233,
                           246, 250, 253, 255, 235, 239, 242, 244, 257, 261, 264, 266}) {
            items.push_back(id);
        }
        // Adds the three remaining kinds, waited_instant, granted_instant and timedout, in full.
        // That makes 42 + 24 + 33 = 99 commands, each item from 201 to 299 once.
        for (int32_t id = 267; id <= 299; ++id) items.push_back(id);
    }
    std::vector<std::string> commands;
    for (int32_t id : items) commands.push_back("vkr_enable counter, lock, " + LockCounter(id));
    return commands;
}

// Writes one command per column and instance. An empty id list gives no commands, whatever the
// columns are.
std::vector<std::string> PerInstance(const char* prefix, const std::vector<int32_t>& ids,
                                     const std::vector<const char*>& columns)
{
    std::vector<std::string> commands;
    // Columns are the outer loop, so all instances of one column come before the next column:
    // disk_0 and disk_1 total_reads, then disk_0 and disk_1 total_writes. Swapping the loops would
    // produce the same commands in an order the test rejects.
    for (const char* column : columns) {
        for (int32_t id : ids) {
            commands.push_back(std::string("vkr_enable counter, ") + prefix + std::to_string(id) +
                               ", " + column);
        }
    }
    return commands;
}

// The quotation marks belong to the command text. Summary names that contain a space carry them,
// while Locks is written bare.
const char* const kPageIo = "\"Page I/Os\"";
// Follows the last key column directly, with no space after the comma. It sets the index page
// summary apart from the plain page summary, whose command otherwise differs only in its id.
const std::string kIndexFilter = ",FILTER,indid,NEQ,0,FILTER,indid,NEQ,255";
// The columns that follow dbid and procid in each current statement summary. They are requested
// even when the view asks for just the text and the process id, which is why those rows also list
// the hidden items 45, 48, 55, 39 and 41.
const std::string kStatementKeys = ", pid, kpid, batch_id, context_id, stmt_num";

// Returns the table by value. Rows for the same item at several version codes pin down where its
// treatment changes: item 103 reads the performance counters at code 2 and the network counters
// from 4 on, item 147 is one counter up to 4 and four from 6 on, and item 106 is a counter at 4
// but comes from the library at 2 and 8.
std::vector<Golden> Cases()
{
    // Stands in the caches, devices and engines columns, in that order, where a row has no such
    // instances. For a per-device item that still leaves a group: DeviceIoWithoutDevices expects a
    // Velkor Server group of type 2 holding item 80 but no commands.
    const std::vector<int32_t> none;
    // In SummaryAndCountersWorkedExample items 117 and 1 share summary 5 at level 3, and hidden
    // item 2 joins them for kpid. Item 80 becomes reads and writes for disks 0 and 1, and item 139
    // a single counter; both stay at level 1. One summary plus five counters makes type 4. Item 60
    // is a special case: it joins the Zarnex Server group without adding to any statement, so that
    // group can exist with no queries. In the procedure averages the statistic 5 item has level 2
    // while its keys have level 8.
    return {
        // Process keys only.
        {"ProcessIdAlone", 8, {{1, 1}}, none, none, none, 0, {}, {}, {}, kNoGroup, {}, {},
         {{1, 1, 1, 3}, {2, 1, 1, 3}}, {"processes"}},
        {"LoginNameWithItsProcess", 8, {{19, 1}, {1, 1}}, none, none, none, 0, {}, {}, {},
         kNoGroup, {}, {}, {{19, 1, 1, 3}, {1, 1, 1, 3}, {2, 1, 1, 3}}, {"processes"}},
        {"SampleDataFromTheLibrary", 8, {{19, 1}}, none, none, none, 0, {}, {}, {}, kNoGroup, {},
         {}, {{19, 1, 1, 3}, {1, 1, 1, 3}, {2, 1, 1, 3}}, {"processes"}, 1},
        {"DatabaseNameAlone", 8, {{21, 1}}, none, none, none, 0, {}, {}, {}, kNoGroup, {}, {},
         {{21, 1, 1, 7}, {4, 1, 1, 7}}, {"databases"}},
        {"ObjectNamesOnly", 8, {{24, 1}, {5, 1}, {4, 1}}, none, none, none, 0, {}, {}, {},
         kNoGroup, {}, {}, {{24, 1, 1, 10}, {4, 1, 1, 10}, {5, 1, 1, 10}},
         {"databases", "database objects", "all objects"}},

        // Zarnex Server statements.
        {"ProcessStateCount", 8, {{121, 1}, {17, 1}}, none, none, none, 0,
         {"select vkl_proc_state_count=count (*), sysprocess_status=status from "
          "master..sysprocesses p group by status order by status"},
         {}, {}, kNoGroup, {{121, 1, 4, 19}, {17, 1, 4, 19}}, {}, {}, {}},
        {"ProcessPageAndClassJoined", 8, {{37, 1}, {15, 1}, {1, 1}}, none, none, none, 0,
         {"select pid=p.spid, kpid, sysprocess_execlass=execlass, page from "
          "master..sysprocesses p, master..syslocks l where l.spid = p.spid order by page "},
         {}, {}, kNoGroup,
         {{15, 1, 4, 3}, {37, 1, 4, 3}, {1, 1, 4, 3}, {2, 1, 4, 3}, {1, 1, 4, 3}}, {},
         {{1, 1, 1, 3}, {2, 1, 1, 3}}, {"processes"}},
        {"LockViewJoinedOnTheProcessId", 8, {{1, 1}, {4, 1}, {5, 1}, {13, 1}, {30, 1}}, none,
         none, none, 0,
         {"select pid=p.spid, kpid, blockingpid=blocked, l.dbid, objid=l.id, syslock_type=l.type "
          "from master..sysprocesses p, master..syslocks l where l.spid = p.spid "
          "order by l.dbid, l.id "},
         {}, {}, kNoGroup,
         {{13, 1, 4, 3}, {30, 1, 4, 3}, {1, 1, 4, 3}, {4, 1, 4, 3}, {5, 1, 4, 3}, {2, 1, 4, 3},
          {1, 1, 4, 3}},
         {}, {{1, 1, 1, 3}, {4, 1, 1, 3}, {5, 1, 1, 3}, {2, 1, 1, 3}},
         {"processes", "databases", "database objects"}},
        {"LockStatusCount", 8, {{88, 1}, {13, 1}}, none, none, none, 0,
         {"select blockingpid=blocked, vkl_lock_status_count=1, syslock_type=l.type from "
          "master..sysprocesses p, master..syslocks l where p.spid = l.spid "},
         {}, {}, kNoGroup, {{13, 1, 4, 15}, {88, 1, 4, 15}}, {}, {}, {}},

        // Velkor Server commands.
        {"SummaryAndCountersWorkedExample", 8, {{139, 1}, {117, 1}, {80, 1}, {1, 1}}, none,
         {0, 1}, none, 5,
         {},
         {std::string("vkr_enable summary, ") + kPageIo +
              ", 5, cache_page_read, phys_page_read, pid, kpid",
          "vkr_enable counter, disk_0, total_reads", "vkr_enable counter, disk_1, total_reads",
          "vkr_enable counter, disk_0, total_writes", "vkr_enable counter, disk_1, total_writes",
          "vkr_enable counter, access, xacts"},
         {{5, 1}}, 4, {},
         {{1, 1, 3, 3}, {80, 1, 2, 1}, {117, 1, 3, 3}, {139, 1, 2, 1}, {2, 1, 3, 3}}, {},
         {"processes"}},
        {"IndexAndDataPagesInTwoSummaries", 8, {{117, 1}, {115, 1}, {1, 1}}, none, none, none, 0,
         {},
         {std::string("vkr_enable summary, ") + kPageIo +
              ", 0, cache_page_read, phys_page_read, pid, kpid",
          std::string("vkr_enable summary, ") + kPageIo +
              ", 1, cache_page_read, phys_page_read, pid, kpid" + kIndexFilter},
         {{0, 1}, {1, 2}}, 3, {},
         {{1, 1, 3, 3}, {115, 1, 3, 3}, {117, 1, 3, 3}, {2, 1, 3, 3}}, {}, {"processes"}},

        // Device I/O.
        {"DeviceIoPerDevice", 6, {{80, 1}}, none, {0, 1, 2}, none, 0, {},
         PerInstance("disk_", {0, 1, 2}, {"total_reads", "total_writes"}), {}, 2, {},
         {{80, 1, 2, 1}}, {}, {}},
        {"DeviceIoPerDeviceCode2", 2, {{80, 1}}, none, {0}, none, 0, {},
         PerInstance("disk_", {0}, {"total_reads", "total_writes"}), {}, 2, {}, {{80, 1, 2, 1}},
         {}, {}},
        {"DeviceIoPerDeviceCode10", 10, {{80, 1}}, none, {0}, none, 0, {},
         PerInstance("disk_", {0}, {"total_reads", "total_writes"}), {}, 2, {}, {{80, 1, 2, 1}},
         {}, {}},
        {"DeviceIoByDeviceName", 8, {{80, 1}, {16, 1}}, none, {3, 7}, none, 0, {},
         PerInstance("disk_", {3, 7}, {"total_reads", "total_writes"}), {}, 2, {},
         {{80, 1, 2, 11}}, {{16, 1, 1, 11}}, {}},
        {"DeviceIoWithoutDevices", 8, {{80, 1}}, none, none, none, 0, {}, {}, {}, 2, {},
         {{80, 1, 2, 1}}, {}, {}},
        {"DeviceMissesWithTheirHits", 8, {{81, 1}}, none, {0}, none, 0, {},
         {"vkr_enable counter, disk_0, p_misses", "vkr_enable counter, disk_0, p_hits"}, {}, 2,
         {}, {{81, 1, 2, 1}}, {}, {}},
        {"DeviceReadsWithTheirWrites", 8, {{82, 1}}, none, {4}, none, 0, {},
         {"vkr_enable counter, disk_4, total_reads", "vkr_enable counter, disk_4, total_writes"},
         {}, 2, {}, {{82, 1, 2, 1}}, {}, {}},

        // Lock counts per version code.
        {"LockCountCountersCode2", 2, {{86, 1}}, none, none, none, 0, {}, LockCommands(2), {}, 2,
         {}, {{86, 1, 2, 1}}, {}, {}},
        {"LockCountCountersCode4", 4, {{86, 1}}, none, none, none, 0, {}, LockCommands(4), {}, 2,
         {}, {{86, 1, 2, 1}}, {}, {}},
        {"LockCountCountersCode6", 6, {{86, 1}}, none, none, none, 0, {}, LockCommands(6), {}, 2,
         {}, {{86, 1, 2, 1}}, {}, {}},
        {"LockCountCountersCode8", 8, {{86, 1}}, none, none, none, 0, {}, LockCommands(8), {}, 2,
         {}, {{86, 1, 2, 1}}, {}, {}},
        {"LockCountCountersCode10", 10, {{86, 1}}, none, none, none, 0, {}, LockCommands(10), {},
         2, {}, {{86, 1, 2, 1}}, {}, {}},
        {"LockHitPercentageCode10", 10, {{87, 1}}, none, none, none, 0, {}, LockCommands(10), {},
         2, {}, {{87, 1, 2, 1}}, {}, {}},
        {"LockCountPerProcess", 8, {{86, 1}, {1, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, Locks, 0, count, pid, kpid"}, {{0, 3}}, 3, {},
         {{1, 1, 3, 3}, {86, 1, 3, 3}, {2, 1, 3, 3}}, {}, {"processes"}},
        {"LockKeysFromTheSummary", 8, {{86, 1}, {11, 1}, {10, 1}, {1, 1}}, none, none, none, 0,
         {}, {"vkr_enable summary, Locks, 0, count, pid, kpid, lock_type, lock_result"},
         {{0, 3}}, 3, {},
         {{1, 1, 3, 3}, {86, 1, 3, 3}, {2, 1, 3, 3}, {10, 1, 3, 3}, {11, 1, 3, 3}}, {},
         {"processes"}},

        // CPU.
        {"CpuPerProcessOneColumn", 8, {{34, 1}, {33, 1}, {1, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"CPU Times\", 0, time, pid, kpid"}, {{0, 4}}, 3, {},
         {{1, 1, 3, 3}, {33, 1, 3, 3}, {34, 1, 3, 3}, {2, 1, 3, 3}}, {}, {"processes"}},
        {"CpuBusyPerEngine", 8, {{32, 1}}, none, none, {0, 1, 2, 3}, 0, {},
         PerInstance("engine_", {0, 1, 2, 3}, {"clock_ticks", "idle_ticks"}), {}, 2, {},
         {{32, 1, 2, 1}}, {}, {}},
        {"CpuBusyPerEngineCode2", 2, {{32, 1}}, none, none, {1}, 0, {},
         PerInstance("engine_", {1}, {"clock_ticks", "idle_ticks"}), {}, 2, {}, {{32, 1, 2, 1}},
         {}, {}},
        {"CpuBusyByEngineNumber", 8, {{32, 1}, {14, 1}}, none, none, {0, 1}, 0, {},
         PerInstance("engine_", {0, 1}, {"clock_ticks", "idle_ticks"}), {}, 2, {},
         {{14, 1, 1, 12}, {32, 1, 2, 12}}, {}, {}},

        // Procedure executions.
        {"ProcedureCpuAverage", 8, {{127, 5}, {7, 1}, {6, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Procedure Executions\", 0, time2, count, dbid, procid"},
         {{0, 5}}, 3, {}, {{6, 1, 3, 8}, {7, 1, 3, 8}, {127, 5, 3, 2}}, {},
         {"databases", "database objects"}},
        {"ProcedureCpuAverageCode2", 2, {{127, 5}, {7, 1}, {6, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Procedure Executions\", 0, time2, count, dbid, procid"},
         {{0, 5}}, 3, {}, {{6, 1, 3, 8}, {7, 1, 3, 8}, {127, 5, 3, 2}}, {},
         {"databases", "database objects"}},
        {"ProcedureLockSummary", 8, {{91, 1}, {7, 1}, {6, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Procedure Executions\", 0, immed_lock, dbid, procid"},
         {{0, 5}}, 3, {}, {{6, 1, 3, 8}, {7, 1, 3, 8}, {91, 1, 3, 8}}, {},
         {"databases", "database objects"}},

        // Current statements.
        {"CurrentStatementText", 8, {{46, 1}, {1, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Current Statements\", 0, batch_text, dbid, procid" +
          kStatementKeys},
         {{0, 6}}, 3, {},
         {{1, 1, 3, 3}, {46, 1, 3, 3}, {2, 1, 3, 3}, {45, 1, 3, 3}, {48, 1, 3, 3},
          {55, 1, 3, 3}, {39, 1, 3, 3}, {41, 1, 3, 3}},
         {}, {"processes", "databases"}},
        {"CurrentStatementTextCode10", 10, {{46, 1}, {1, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Current Statements\", 0, batch_text, dbid, procid" +
          kStatementKeys},
         {{0, 6}}, 3, {},
         {{1, 1, 3, 3}, {46, 1, 3, 3}, {2, 1, 3, 3}, {45, 1, 3, 3}, {48, 1, 3, 3},
          {55, 1, 3, 3}, {39, 1, 3, 3}, {41, 1, 3, 3}},
         {}, {"processes", "databases"}},
        {"QueryPlanTextBuildsNoStatement", 8, {{60, 1}, {1, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Current Statements\", 0, dbid, procid" + kStatementKeys},
         {{0, 6}}, 3, {{60, 1, 4, 3}},
         {{1, 1, 3, 3}, {2, 1, 3, 3}, {45, 1, 3, 3}, {48, 1, 3, 3}, {55, 1, 3, 3},
          {39, 1, 3, 3}, {41, 1, 3, 3}},
         {}, {"processes", "databases"}},
        {"QueryPlanTextBesideAStatement", 8, {{60, 1}, {37, 1}, {1, 1}}, none, none, none, 0,
         {"select sysprocess_execlass=execlass from master..sysprocesses p"},
         {"vkr_enable summary, \"Current Statements\", 0, dbid, procid" + kStatementKeys},
         {{0, 6}}, 3, {{37, 1, 4, 3}, {60, 1, 4, 3}},
         {{1, 1, 3, 3}, {2, 1, 3, 3}, {45, 1, 3, 3}, {48, 1, 3, 3}, {55, 1, 3, 3},
          {39, 1, 3, 3}, {41, 1, 3, 3}},
         {}, {"processes", "databases"}},

        // Statement executions.
        {"StatementExecutions", 8, {{146, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Statement Executions\", 0, stmt_type, count"}, {{0, 8}}, 3, {},
         {{146, 1, 3, 1}}, {}, {}},

        // Counters per data cache.
        {"StatementExecutionsCode4", 4, {{146, 1}}, none, none, none, 0, {},
         {"vkr_enable summary, \"Statement Executions\", 0, stmt_type, count"}, {{0, 8}}, 3,
         {}, {{146, 1, 3, 1}}, {}, {}},
        {"DataCacheHitPercentagePerCache", 8, {{66, 1}, {3, 1}}, {0, 2}, none, none, 0, {},
         PerInstance("buffer_", {0, 2}, {"bufsearch_finds", "bufsearch_calls"}), {}, 2, {},
         {{66, 1, 2, 5}}, {{3, 1, 1, 5}}, {"data caches"}},
        {"DataCacheHitsWithTheirReads", 8, {{65, 1}, {3, 1}}, {1}, none, none, 0, {},
         PerInstance("buffer_", {1}, {"bufsearch_finds", "bufsearch_calls"}), {}, 2, {},
         {{65, 1, 2, 5}}, {{3, 1, 1, 5}}, {"data caches"}},

        // Network items per version code.
        {"NetworkBytesCode2", 2, {{103, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, performance, total_bytes_sent",
          "vkr_enable counter, performance, total_bytes_received"},
         {}, 2, {}, {{103, 1, 2, 1}}, {}, {}},
        {"NetworkBytesCode4", 4, {{103, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, network, total_bytes_sent",
          "vkr_enable counter, network, total_bytes_received"},
         {}, 2, {}, {{103, 1, 2, 1}}, {}, {}},
        {"NetworkBytesCode6", 6, {{103, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, network, total_bytes_sent",
          "vkr_enable counter, network, total_bytes_received"},
         {}, 2, {}, {{103, 1, 2, 1}}, {}, {}},
        {"NetworkBytesCode8", 8, {{103, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, network, total_bytes_sent",
          "vkr_enable counter, network, total_bytes_received"},
         {}, 2, {}, {{103, 1, 2, 1}}, {}, {}},
        {"NetworkBytesCode10", 10, {{103, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, network, total_bytes_sent",
          "vkr_enable counter, network, total_bytes_received"},
         {}, 2, {}, {{103, 1, 2, 1}}, {}, {}},
        {"PacketSizeReceived", 8, {{108, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, network, total_bytes_received",
          "vkr_enable counter, network, total_packets_received"},
         {}, 2, {}, {{108, 1, 2, 1}}, {}, {}},
        {"DefaultPacketSizeCode2", 2, {{106, 1}}, none, none, none, 0, {}, {}, {}, kNoGroup, {},
         {}, {{106, 1, 1, 1}}, {"packet sizes"}},
        {"DefaultPacketSizeCode4", 4, {{106, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, config, cg_cdftpktsz"}, {}, 2, {}, {{106, 1, 2, 1}}, {}, {}},
        {"DefaultPacketSizeCode8", 8, {{106, 1}}, none, none, none, 0, {}, {}, {}, kNoGroup, {},
         {}, {{106, 1, 1, 1}}, {"packet sizes"}},

        // Update counters: one before version code 6, split by kind from it on.
        {"UpdatesCode2", 2, {{147, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, access, update"}, {}, 2, {}, {{147, 1, 2, 1}}, {}, {}},
        {"UpdatesCode4", 4, {{147, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, access, update"}, {}, 2, {}, {{147, 1, 2, 1}}, {}, {}},
        {"UpdatesCode6", 6, {{147, 1}}, none, none, none, 0, {},
         {"vkr_enable counter, access, deferred_update",
          "vkr_enable counter, access, direct_inplace_update",
          "vkr_enable counter, access, direct_notinplace_update",
          "vkr_enable counter, access, direct_expensive_update"},
         {}, 2, {}, {{147, 1, 2, 1}}, {}, {}},
    };
}

// Flattens a group into comparable records in list order. The group must not be null; the test
// calls this only after checking that.
std::vector<Member> Members(StatementGroup* group)
{
    std::vector<Member> members;
    DataItemList* list = group->GetPtrDataItemList();
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        const DataItem* d = list->At(i);
        members.push_back({d->GetName(), d->GetStat(), d->GetSource(), d->GetLevel()});
    }
    return members;
}

// Adds nothing to the fixture; it exists to carry a Golden row as the test parameter.
class LiveViewGolden : public ::testing::TestWithParam<Golden> {};

// The catalog has to be filled before the view is built, because classification takes place in the
// constructor. Everything after that only reads the result.
TEST_P(LiveViewGolden, StatementsCommandsAndGroups)
{
    const Golden& g = GetParam();
    RecordingReporter reporter;
    lv::FakeCatalog catalog;
    catalog.version = g.version;
    catalog.fakeData = g.fakeData;
    catalog.nextSumId = g.firstSumId;
    catalog.caches = g.caches;
    catalog.devices = g.devices;
    catalog.engines = g.engines;
    // GetParam() returns a const row and the constructor reorders the array it is given, so the
    // view works on this copy. The copy is also what the sorting check below inspects.
    std::vector<VKL_DATAITEM> items = g.items;

    LiveView view(items.data(), static_cast<int32_t>(items.size()), &catalog, nullptr, nullptr,
                  reporter.error());
    // Stops the test here on a refused view, since the checks below dereference its table. The
    // report's code and function id go into the failure message to show which step refused.
    ASSERT_EQ(view.IsConstructed(), 1) << "report " << RecordingReporter::Last().code << " fid "
                                       << RecordingReporter::Last().functionId;
    EXPECT_EQ(RecordingReporter::Last().count, 0);

    // The caller's items are left in name order.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const VKL_DATAITEM& a, const VKL_DATAITEM& b) {
                                   // Compares names alone, so two requests for the same item with
                                   // different statistics may stand in either order.
                                   return a.name < b.name;
                               }));

    StatementGroup* zarnex = view.GetPtrStatementGroup(3);
    // Compares presence on both sides: a group that should not exist fails just as a missing one
    // does. After this line a non-null group is known to have expected members.
    ASSERT_EQ(zarnex != nullptr, !g.zItems.empty());
    if (zarnex != nullptr) {
        EXPECT_EQ(zarnex->GetQueries(), g.zarnex);
        // Holds even when the group has no statement, as in QueryPlanTextBuildsNoStatement, so the
        // type follows from the group and not from its queries.
        EXPECT_EQ(zarnex->GetQueryType(), SG_QUERY_SQL);
        EXPECT_EQ(zarnex->GetServerType(), 3);
        EXPECT_EQ(Members(zarnex), g.zItems);
    }
    StatementGroup* velkor = view.GetPtrStatementGroup(2);
    ASSERT_EQ(velkor != nullptr, !g.vItems.empty());
    if (velkor != nullptr) {
        EXPECT_EQ(velkor->GetQueries(), g.velkor);
        // The count is kept beside the list of commands, so it is compared separately; it must be
        // 0 for a group whose item has no instances.
        EXPECT_EQ(velkor->GetQueryCount(), static_cast<int32_t>(g.velkor.size()));
        EXPECT_EQ(velkor->GetQueryType(), g.velkorType);
        EXPECT_EQ(Members(velkor), g.vItems);
    }
    StatementGroup* library = view.GetPtrStatementGroup(1);
    ASSERT_EQ(library != nullptr, !g.lItems.empty());
    if (library != nullptr) {
        // Library items need no query to a server, so their group has members but neither queries
        // nor a query type.
        EXPECT_EQ(library->GetQueryCount(), 0);
        EXPECT_EQ(library->GetQueryType(), SG_QUERY_NONE);
        EXPECT_EQ(Members(library), g.lItems);
    }
    // The types just outside 1 to 3 must give null instead of a neighbouring group.
    EXPECT_EQ(view.GetPtrStatementGroup(0), nullptr);
    EXPECT_EQ(view.GetPtrStatementGroup(4), nullptr);

    // Every summary is registered with the view table, in command order.
    std::vector<std::pair<int32_t, int32_t>> summaries;
    // Registration order must match the order of the summary commands.
    // IndexAndDataPagesInTwoSummaries expects (0, 1) and then (1, 2).
    SummaryList* list = view.GetPtrViewTable()->GetPtrSummaryList();
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        summaries.emplace_back(list->At(i)->GetSummaryId(), list->At(i)->GetSummaryType());
    }
    EXPECT_EQ(summaries, g.summaries);
    EXPECT_EQ(catalog.loads, g.loads);

    // Every group item is a column of the view table with its source and
    // level, and every requested item reads its twin's values.
    ViewTable* table = view.GetPtrViewTable();
    // Iterates over pointers so that the three lists are not copied. The lookup key is the name
    // together with the statistic, so item 127 is found under statistic 5.
    for (const std::vector<Member>* group : {&g.zItems, &g.vItems, &g.lItems}) {
        for (const Member& m : *group) {
            EXPECT_NE(table->GetPtrDataItem(m.name, m.stat), nullptr) << m;
        }
    }
    DataItemList* requested = view.GetPtrDataItemList();
    for (uint32_t i = 0; i < requested->GetCount(); ++i) {
        DataItem* d = (*requested)[i];
        DataItem* twin = table->GetPtrDataItem(d->GetName(), d->GetStat());
        ASSERT_NE(twin, nullptr) << d->GetName();
        // Compares the pointers, not the contents: a requested item and its column in the view
        // table must share one list, so that values stored through the column are visible through
        // the request.
        EXPECT_EQ(d->GetPtrCurrentList(), twin->GetPtrCurrentList()) << d->GetName();
    }
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// row needs a name of its own without spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Cases, LiveViewGolden, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
