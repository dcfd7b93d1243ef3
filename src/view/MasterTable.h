// The master data-item table: for every data item, the ways the library can
// obtain it (computed here, Velkor Server summary or counter, Zarnex Server
// SQL), one row per way, with indexes into the text fragments that statements
// and commands are built from. Immutable static data shared by every view.
#pragma once

#include <cstdint>

class Error;

// One way of obtaining a data item. The field order is the row layout that
// row tables copy and compare; keep it.
struct MasterRow {
    int32_t item;           // data item id
    int32_t headStatement;  // index into the head-statement texts
    int32_t tailStatement;  // index into the tail-statement texts (FROM table)
    int32_t where;          // index into the where texts
    int32_t columnItem;     // index into the column items
    int32_t counterGroup;   // index into the counter groups
    int32_t serverType;     // MasterTable::kServerLibrary, kServerVelkor, kServerZarnex
    int32_t keyFlag;        // 1 the item is a key, 2 it is not
    int32_t groupBy;        // index into the group-by texts
    int32_t orderBy;        // index into the order-by texts
    int32_t join;           // index into the join texts
    int32_t versionCode;    // server version codes the row holds for (VersionFits)
};
static_assert(sizeof(MasterRow) == 12 * sizeof(int32_t));

class MasterTable {
public:
    static constexpr int32_t kRowCount = 372;
    // Index returned by the lookups when no row fits; never a valid row.
    static constexpr int32_t kNotFound = kRowCount;

    static constexpr int32_t kHeadStatementCount = 7;
    static constexpr int32_t kTailStatementCount = 11;
    static constexpr int32_t kWhereCount = 8;
    static constexpr int32_t kColumnItemCount = 248;
    static constexpr int32_t kCounterGroupCount = 22;
    static constexpr int32_t kGroupByCount = 4;
    static constexpr int32_t kSeparatorCount = 5;
    static constexpr int32_t kOrderByCount = 8;
    static constexpr int32_t kJoinCount = 6;
    static constexpr int32_t kLockCounterCount = 99;

    // Server types of a row.
    static constexpr int32_t kServerLibrary = 1;
    static constexpr int32_t kServerVelkor = 2;
    static constexpr int32_t kServerZarnex = 3;

    // Head statements of a row.
    static constexpr int32_t kHeadNone = 0;
    static constexpr int32_t kHeadSelect = 1;       // Zarnex Server, process and object tables
    static constexpr int32_t kHeadSelectLocks = 2;  // Zarnex Server, lock table
    static constexpr int32_t kHeadSummary = 3;      // "vkr_enable summary"
    static constexpr int32_t kHeadCounter = 4;      // "vkr_enable counter"

    // Tail statement of the rows that read the lock table.
    static constexpr int32_t kTailLockTable = 5;

    // Row index (0 to 371). An index out of range gives a row of zeros, which
    // no lookup ever returns; callers must not pass kNotFound.
    static const MasterRow& Row(int32_t index);

    // Fragment texts by index; an index out of range gives the empty text.
    static const char* HeadStatement(int32_t index);
    static const char* TailStatement(int32_t index);
    static const char* Where(int32_t index);
    static const char* ColumnItem(int32_t index);
    static const char* CounterGroup(int32_t index);
    static const char* GroupBy(int32_t index);
    static const char* Separator(int32_t index);
    static const char* OrderBy(int32_t index);
    static const char* Join(int32_t index);
    static const char* LockCounter(int32_t index);

    // A row's version code fits a server version code when both are equal,
    // or the row's code is odd and at most the server code plus 1. Server
    // codes other than 2, 4, 6, 8 and 10 fit no row.
    static bool VersionFits(int32_t rowVersionCode, int32_t serverVersionCode);

    // First row of the item, whatever its server type or version. 0 found, 1 not.
    static int32_t SearchMaster(int32_t item, int32_t& row);
    // First row of the item with that head statement whose version fits.
    static int32_t SearchMaster(int32_t item, int32_t headStatement, int32_t serverVersionCode,
                                int32_t& row);
    // First row of the item whose version fits.
    static int32_t SearchMasterOnVersion(int32_t item, int32_t serverVersionCode, int32_t& row);
    // First row of the item with that server type; when there is none,
    // reports "Internal error." through error (when given) and returns 1.
    static int32_t SearchMasteronSvrType(int32_t item, int32_t serverType, int32_t& row,
                                         Error* error);
    // The same, answering the row index or kNotFound, reporting nothing.
    static int32_t SearchMasteronSvrType(int32_t item, int32_t serverType);
    static int32_t SearchMasterOnHeadStmt(int32_t item, int32_t headStatement);
    static int32_t SearchMasterOnTailStmt(int32_t item, int32_t tailStatement);

    // True when one of the first count rows has that item.
    static bool SearchTable(int32_t count, const MasterRow* rows, int32_t item);

    // 1 when the item has no row; else 0 with flag 1 when its first row is a
    // key row and flag 0 otherwise.
    static int32_t IsKey(int32_t item, int32_t& flag);

    // Trace dump of a row table, one line per row; changes nothing.
    static void PrintDiTable(int32_t count, const MasterRow* rows);

    // Function id of the report of a missing row by server type.
    static constexpr int32_t kFidSearchMasteronSvrType = 116;
};
