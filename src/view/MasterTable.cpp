// Lookups over the master data-item table. They scan the rows in order and
// stop at the first fit; nothing is sorted or cached, so the table's row order
// decides every answer.
#include "src/view/MasterTable.h"

#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {

// Finds the row of the master table that describes a data item, optionally narrowed by server
// type, head or tail statement, or server version. The searches over that table hand a predicate
// to FirstRow; some return its index or kNotFound directly, others pass it through Found, which
// turns it into 0 or 1 plus an output row. IsKey builds on the item-only search, and the reporting
// server-type search on its silent twin. SearchTable and PrintDiTable work instead on rows the
// caller supplies.
constexpr int32_t kSeverityFailure = 3;
constexpr int32_t kSourceLibrary = 2;
constexpr int32_t kInternalError = 37;

bool IsServerVersionCode(int32_t code)
{
    return code == 2 || code == 4 || code == 6 || code == 8 || code == 10;
}

// First row index from which pred holds, or kNotFound.
template <typename Pred>
int32_t FirstRow(Pred pred)
{
    for (int32_t i = 0; i < MasterTable::kRowCount; ++i) {
        if (pred(MasterTable::Row(i))) return i;
    }
    return MasterTable::kNotFound;
}

// Turns an index into the 0 found, 1 not found convention. On a miss row keeps whatever the caller
// had in it, so check the result before using it.
int32_t Found(int32_t index, int32_t& row)
{
    if (index == MasterTable::kNotFound) return 1;
    row = index;
    return 0;
}

}  // namespace

bool MasterTable::VersionFits(int32_t rowVersionCode, int32_t serverVersionCode)
{
    // Row code 1 would otherwise fit any server code; an unknown server code
    // fits nothing.
    if (!IsServerVersionCode(serverVersionCode)) return false;
    if (rowVersionCode == serverVersionCode) return true;
    // An odd row code means from that version on: 7 fits server codes 6, 8 and 10, because 7 <= 6
    // + 1, but not 4. An even code fits only its equal.
    return (rowVersionCode % 2) == 1 && rowVersionCode <= serverVersionCode + 1;
}

int32_t MasterTable::SearchMaster(int32_t item, int32_t& row)
{
    trace(1, "MSG: Inside LiveView::SearchMaster");
    return Found(FirstRow([item](const MasterRow& r) { return r.item == item; }), row);
}

int32_t MasterTable::SearchMaster(int32_t item, int32_t headStatement, int32_t serverVersionCode,
                                  int32_t& row)
{
    trace(1, "MSG: Inside LiveView::SearchMaster");
    return Found(FirstRow([=](const MasterRow& r) {
                     return r.item == item && r.headStatement == headStatement &&
                            VersionFits(r.versionCode, serverVersionCode);
                 }),
                 row);
}

int32_t MasterTable::SearchMasterOnVersion(int32_t item, int32_t serverVersionCode, int32_t& row)
{
    trace(1, "MSG: Inside LiveView::SearchMasterOnVersion");
    return Found(FirstRow([=](const MasterRow& r) {
                     return r.item == item && VersionFits(r.versionCode, serverVersionCode);
                 }),
                 row);
}

int32_t MasterTable::SearchMasteronSvrType(int32_t item, int32_t serverType, int32_t& row,
                                           Error* error)
{
    trace(1, "MSG: Inside LiveView::SearchMasteronSvrType");
    if (Found(SearchMasteronSvrType(item, serverType), row) == 0) return 0;
    trace(0, "ERR: no master row for data item %d and server type %d", item, serverType);
    // A null error drops only the report; the trace above and the result 1 stay the same.
    if (error != nullptr) {
        error->DoErrCallback(kInternalError, kSeverityFailure, kSourceLibrary,
                             kFidSearchMasteronSvrType);
    }
    return 1;
}

int32_t MasterTable::SearchMasteronSvrType(int32_t item, int32_t serverType)
{
    return FirstRow([=](const MasterRow& r) { return r.item == item && r.serverType == serverType; });
}

int32_t MasterTable::SearchMasterOnHeadStmt(int32_t item, int32_t headStatement)
{
    return FirstRow(
        [=](const MasterRow& r) { return r.item == item && r.headStatement == headStatement; });
}

int32_t MasterTable::SearchMasterOnTailStmt(int32_t item, int32_t tailStatement)
{
    return FirstRow(
        [=](const MasterRow& r) { return r.item == item && r.tailStatement == tailStatement; });
}

// A null table or a count of 0 or less gives false. count must not exceed the rows supplied.
bool MasterTable::SearchTable(int32_t count, const MasterRow* rows, int32_t item)
{
    if (rows == nullptr) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (rows[i].item == item) return true;
    }
    return false;
}

int32_t MasterTable::IsKey(int32_t item, int32_t& flag)
{
    int32_t row = 0;
    if (SearchMaster(item, row) != 0) return 1;
    // The first row can speak for the whole item because RowsAreValid makes all its rows share one
    // key flag. The stored 2 becomes 0 here.
    flag = Row(row).keyFlag == 1 ? 1 : 0;
    return 0;
}

// Resolves the text indexes to their texts; the where index, server type, key flag and version
// code are not printed.
void MasterTable::PrintDiTable(int32_t count, const MasterRow* rows)
{
    trace(1, "MSG: Inside LiveView::PrintDiTable");
    if (rows == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        const MasterRow& r = rows[i];
        trace(2, "STMT: %d item %d head '%s' group '%s' column '%s' tail '%s' group by '%s' "
                 "order by '%s' join '%s'",
              i, r.item, HeadStatement(r.headStatement), CounterGroup(r.counterGroup),
              ColumnItem(r.columnItem), TailStatement(r.tailStatement), GroupBy(r.groupBy),
              OrderBy(r.orderBy), Join(r.join));
    }
}
