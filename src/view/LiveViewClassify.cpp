// Classification of a live view's items: which of the library, the Velkor
// Server and the Zarnex Server serves each, what raw statistics and keys
// they need beside, and the statement groups built from their master rows.
#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/DataItemLiteList.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/LiveView.h"
#include "src/view/LiveViewCatalog.h"

namespace {

// Sorts a view's items into three pairs of item and row tables, one pair per server, and turns
// each non-empty pair into a statement group. The view table is filled first, from the requested
// items and the keys they imply; the later rules look only at what was requested. Once items are
// routed, successive passes add keys, swap rows for summaries and move items between servers.
// These passes depend on their order, as each tests what the earlier ones left in the tables.
// Sources are assigned only when the tables are final, then the groups are made and the view's
// items are mapped to the view table's.
constexpr int32_t kFakeDataProperty = 2;

// The Velkor Server rows a result item is computed from, in place of its
// own row.
struct Companion {
    int32_t item;
    std::vector<int32_t> rows;
};

// An item found here does not get its own row unless its list names it, as the list of DI_DEV_HIT
// does. DI_DEV_IO, for example, puts the read and write rows into the query table and no row for
// itself.
const std::vector<Companion>& Companions()
{
    // Counters read in pairs by one counter table come together, so that
    // asking for one of them still enables both.
    static const std::vector<Companion> table = {
        {DI_DEV_IO, {DI_DEV_READ, DI_DEV_WRITE}},
        {DI_MOST_ACT_DEV_IO, {DI_DEV_READ, DI_DEV_WRITE}},
        {DI_MOST_ACT_DEV_NAME, {DI_DEV_READ, DI_DEV_WRITE}},
        {DI_DEV_HIT_PCT, {DI_DEV_HIT, DI_DEV_MISS}},
        {DI_DEV_HIT, {DI_DEV_HIT, DI_DEV_MISS}},
        {DI_DEV_MISS, {DI_DEV_MISS, DI_DEV_HIT}},
        {DI_DEV_READ, {DI_DEV_READ, DI_DEV_WRITE}},
        {DI_DEV_WRITE, {DI_DEV_WRITE, DI_DEV_READ}},
        {DI_DATA_CACHE_EFFICIENCY, {DI_DATA_CACHE_HIT, DI_CACHE_READ}},
        {DI_DATA_CACHE_HIT_PCT, {DI_DATA_CACHE_HIT, DI_CACHE_READ}},
        {DI_DATA_CACHE_MISS, {DI_DATA_CACHE_HIT, DI_CACHE_READ}},
        {DI_DATA_CACHE_HIT, {DI_DATA_CACHE_HIT, DI_CACHE_READ}},
        {DI_DATA_CACHE_LARGE_IO_PERFORMED, {DI_CACHE_PREFETCH_AS_REQ, DI_CACHE_PREFETCH_REALIGN}},
        {DI_DATA_CACHE_LARGE_IO_DENIED,
         {DI_DATA_CACHE_LARGE_IO_REQUESTED, DI_CACHE_PREFETCH_AS_REQ, DI_CACHE_PREFETCH_REALIGN}},
        {DI_DATA_CACHE_PREFETCH_EFFICIENCY,
         {179, 180, 181, 182, 183, 184, 185, 186, 161, 162, 163, 164, 165, 166, 167, 168}},
        {DI_DATA_CACHE_REF_AND_REUSE, {178, 179, 180, 181, 182, 183, 184, 185, 186}},
        {DI_DATA_CACHE_REUSE, {160, 161, 162, 163, 164, 165, 166, 167, 168}},
        {DI_DATA_CACHE_REUSE_DIRTY, {169, 170, 171, 172, 173, 174, 175, 176, 177}},
        {DI_CPU_BUSY_PCT, {DI_ENG_CLOCK, DI_ENG_IDLE}},
        {DI_LOG_CONTENTION_PCT, {DI_ULC_LOCK_GRANTED, DI_ULC_LOCK_WAITED}},
        {DI_NET_PKT_SIZE_RCVD, {DI_NET_BYTES_RCVD, DI_NET_PKTS_RCVD}},
        {DI_NET_PKT_SIZE_SENT, {DI_NET_BYTES_SENT, DI_NET_PKTS_SENT}},
        {DI_THREAD_EXCEEDED_MAX_PCT, {DI_THREAD_EXCEEDED_MAX, DI_THREAD_REQUESTS}},
        {DI_STP_HIT_PCT, {DI_STP_LOGICAL_READ, DI_STP_PHYSICAL_READ}},
        {DI_XACT_DELETE_DIRECT, {DI_XACT_DELETE, DI_XACT_DELETE_DEFERRED}},
        {DI_XACT_INSERT, {DI_XACT_INSERT_HEAP, DI_XACT_INSERT_CLUSTERED}},
        {DI_PAGE_HIT_PCT, {DI_PAGE_CACHE_READ, DI_PAGE_PHYSICAL_READ}},
        {DI_PAGE_LOGICAL_READ, {DI_PAGE_CACHE_READ, DI_PAGE_PHYSICAL_READ}},
        {DI_PAGE_INDEX_LOGICAL_READ, {DI_PAGE_INDEX_CACHE_READ, DI_PAGE_INDEX_PHYSICAL_READ}},
        {DI_CUR_STMT_PAGE_LOGICAL_READ,
         {DI_CUR_STMT_PAGE_CACHE_READ, DI_CUR_STMT_PAGE_PHYSICAL_READ}},
        {DI_CUR_STMT_ELAPSED_TIME, {DI_CUR_STMT_START_TIME}},
        {DI_LOCK_CONTENTION_PCT,
         {DI_LOCKS_GRANTED_IMMED, DI_LOCKS_GRANTED_WAITED, DI_LOCKS_NOT_GRANTED}},
    };
    return table;
}

// The update counters split by kind from version code 6 on.
const std::vector<Companion>& UpdateCompanions()
{
    // Looked at only when Companions() has no entry for the item, so an id put in both tables
    // would take its rows from the other one.
    static const std::vector<Companion> table = {
        {DI_XACT_UPDATE,
         {DI_XACT_UPDATE_DEFERRED, DI_XACT_UPDATE_IN_PLACE, DI_XACT_UPDATE_NOT_IN_PLACE,
          DI_XACT_UPDATE_EXPENSIVE}},
        {DI_XACT_UPDATE_DIRECT,
         {DI_XACT_UPDATE_IN_PLACE, DI_XACT_UPDATE_NOT_IN_PLACE, DI_XACT_UPDATE_EXPENSIVE}},
    };
    return table;
}

// Gives the first entry for the item, or null when it has none and is read from its own row. The
// pointer leads into a function-local static table, so it stays valid after the call.
const Companion* FindCompanion(const std::vector<Companion>& table, int32_t item)
{
    for (const Companion& c : table) {
        if (c.item == item) return &c;
    }
    return nullptr;
}

// The lock counters that stand for the lock count on every version, and
// those the servers of version code 10 add.
constexpr std::array<int32_t, 41> kLockCounters = {
    203, 204, 205, 207, 208, 210, 212, 214, 215, 216, 218, 219, 221, 223,
    225, 226, 227, 229, 230, 232, 234, 236, 237, 238, 240, 241, 243, 245,
    247, 248, 249, 251, 252, 254, 256, 258, 259, 260, 262, 263, 265};
constexpr std::array<int32_t, 57> kLaterLockCounters = {
    202, 206, 209, 211, 213, 217, 220, 222, 224, 228, 231, 233, 246, 250, 253,
    255, 235, 239, 242, 244, 257, 261, 264, 266, 267, 268, 269, 270, 271, 272,
    273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287,
    288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299};

// Both ranges include their ends: 46 and 48 count as current-statement items, 47 between them does
// not.
bool IsCurrentStatementItem(int32_t id)
{
    return (id >= 39 && id <= 46) || (id >= 48 && id <= 62);
}

// A row without any piece of SQL (the query-plan text's row) builds
// nothing: the view table fills its item from the query plans.
bool HasSqlPieces(const MasterRow& r)
{
    return r.headStatement != 0 || r.tailStatement != 0 || r.where != 0 || r.columnItem != 0 ||
           r.groupBy != 0 || r.orderBy != 0 || r.join != 0;
}

// Compares the item id alone, not the statistic or the server, so one row is enough for an item
// requested with several statistics.
bool HoldsItem(const LiveRowTable& rows, int32_t item)
{
    return std::any_of(rows.begin(), rows.end(),
                       [item](const MasterRow& r) { return r.item == item; });
}

// Removes the marked rows (and, when given, the items at the same
// indexes), keeping the order of the others.
void RemoveMarked(LiveRowTable& rows, std::vector<bool>& marks, LiveItemTable* items)
{
    // The write index is never ahead of the read index, so no row is overwritten before it has
    // been looked at. With rows A, B, C and B marked, C is copied to index 1 and the table shrinks
    // to two.
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The marks may be shorter than the table, as rows can be added after the last mark; rows
        // past their end count as unmarked.
        if (i < marks.size() && marks[i]) continue;
        rows[kept] = rows[i];
        if (items != nullptr && i < items->size()) (*items)[kept] = (*items)[i];
        ++kept;
    }
    rows.resize(kept);
    if (items != nullptr && items->size() > kept) items->resize(kept);
    // Old marks refer to indexes that have just shifted, so they are replaced by unset ones for
    // the remaining rows.
    marks.assign(kept, false);
}

// Takes the table's present size, so that the marks grow along with rows added since the last
// call. They are never shortened here, and an index outside them is ignored.
void Mark(std::vector<bool>& marks, size_t size, size_t index)
{
    if (marks.size() < size) marks.resize(size, false);
    if (index < marks.size()) marks[index] = true;
}

}  // namespace

int32_t LiveView::ClassifyDataItems(VKL_DATAITEM* items, int32_t count)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::ClassifyDataItems");
    // Classify uses the view table and the catalog without testing them again, and it turns count
    // into an unsigned number, so zero and negative counts have to stop here.
    if (items == nullptr || count < 1 || !viewTable_ || catalog_ == nullptr) {
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
        return 1;
    }
    // The tables, marks and strings in Classify throw when memory runs out. Catching it here turns
    // that into the same reported error and return value 1 as the other failures.
    try {
        return Classify(items, count);
    } catch (const std::bad_alloc&) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
        return 1;
    }
}

// Expects arguments already checked by ClassifyDataItems. A failing step returns at once, and what
// was added to the view table or built as a group before it is not undone here. The caller's item
// array is reordered in place.
int32_t LiveView::Classify(VKL_DATAITEM* items, int32_t count)
{
    const uint32_t n = static_cast<uint32_t>(count);

    // The view table's items: the requested ones with the keys they imply.
    DataItemLiteList list;
    list.SetPtrError(GetPtrError());
    if (list.Load(items, n) != 0) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
        return 1;
    }
    if (list.Imply() != 0) return 1;  // reported
    if (viewTable_->AddDataItems(list) != 0) return 1;

    // A per-session rate of a process needs its connect time.
    int32_t at = -1;
    // Search gives 0 when it finds something. The item is added only if a process id and some
    // per-session rate are in the list and the session value of the connect time is not. The index
    // written to at is not used. The list still holds the implied keys here, so an implied process
    // id counts too.
    if (list.Search(DI_SPID, &at) == 0 && list.SearchStat(VKL_STAT_RATE_SESSION, &at) == 0 &&
        list.Search(DI_CONNECT_TIME, VKL_STAT_VALUE_SESSION, &at) != 0) {
        viewTable_->SetImpliedConnectTime(1);
        if (viewTable_->AddDataItems({DI_CONNECT_TIME, VKL_STAT_VALUE_SESSION, SOURCE_VKL,
                                      LEVEL_PROCESS}) != 0) {
            return 1;
        }
    }

    // From here on, what the view itself requests.
    list.ClearAndDestroy();
    // Loading the caller's items again leaves out the implied keys. Otherwise an implied DI_DB_ID
    // would count as requested and, for example, switch the lock count to its summary row.
    if (list.Load(items, n) != 0) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
        return 1;
    }
    auto requests = [&list](int32_t id) {
        int32_t index = -1;
        return list.Search(id, &index) == 0;
    };

    // The caller's items by name id (stable insertion sort).
    for (uint32_t i = 1; i < n; ++i) {
        const VKL_DATAITEM moving = items[i];
        uint32_t j = i;
        // The strict comparison keeps items of equal name in their request order. Names 7, 3, 7, 5
        // become 3, 7, 7, 5 after two steps, since 7 is not greater than 7, and then 3, 5, 7, 7.
        while (j > 0 && items[j - 1].name > moving.name) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = moving;
    }

    // The item and row tables, local to this call.
    LiveItemTable zItems, vItems, lItems;
    // Item tables hold what is to be delivered, with the statistic; row tables hold what the
    // statements are built from. For the two servers they do not run in parallel: one item may
    // need several rows, and several items may share one.
    LiveRowTable zRows, vRows, lRows;
    std::vector<std::string> keys;
    const size_t reserve = MasterTable::kRowCount;
    zItems.reserve(reserve);
    vItems.reserve(reserve);
    lItems.reserve(reserve);
    zRows.reserve(reserve);
    vRows.reserve(reserve);
    lRows.reserve(reserve);

    // What the view requests that changes the rules below.
    const bool processKey = requests(DI_SPID) || requests(DI_KPID);
    const bool dbId = requests(DI_DB_ID);
    const bool objId = requests(DI_OBJ_ID);
    const bool actStpId = requests(DI_ACT_STP_ID);
    const bool fakeData = catalog_->GetProperty(kFakeDataProperty) == 1;
    const int32_t version = catalog_->GetServerVersion();

    // Gives the column name that goes into the key list, or an empty string for an item without a
    // Velkor Server row.
    auto velkorColumn = [](int32_t id) {
        const int32_t row = MasterTable::SearchMasteronSvrType(id, MasterTable::kServerVelkor);
        return row == MasterTable::kNotFound ? std::string()
                                             : std::string(MasterTable::ColumnItem(
                                                   MasterTable::Row(row).columnItem));
    };
    // Adds the row that fits the server's version, unless the item already has one. A result of 0
    // therefore means that the row is present, whether or not this call added it.
    auto addVersionRow = [&](int32_t id) {
        if (HoldsItem(vRows, id)) return 0;
        int32_t row = 0;
        if (MasterTable::SearchMasterOnVersion(id, version, row) != 0) {
            ReportNoRowForVersion(id, version);
            return 1;
        }
        vRows.push_back(MasterTable::Row(row));
        return 0;
    };

    // Each item's source by its first row that fits.
    for (uint32_t i = 0; i < n; ++i) {
        const int32_t name = items[i].name;
        const int32_t stat = items[i].stat;
        int32_t index = 0;
        // With sample data on, only library rows are searched for and the server version plays no
        // part in the choice. An item without a library row then fails the whole classification.
        if (fakeData) {
            if (MasterTable::SearchMasteronSvrType(name, MasterTable::kServerLibrary, index,
                                                   GetPtrError()) != 0) {
                return 1;
            }
        } else if (MasterTable::SearchMasterOnVersion(name, version, index) != 0) {
            ReportNoRowForVersion(name, version);
            return 1;
        }
        const MasterRow& row = MasterTable::Row(index);
        switch (row.serverType) {
        case MasterTable::kServerZarnex:
            zItems.push_back({name, stat, 0, 0});
            // Each request keeps its own entry in the item table, but the row is added once. An
            // item asked for with two statistics gives two items and one row.
            if (!HoldsItem(zRows, name)) zRows.push_back(row);
            // The lock status also needs the count of locks being blocked. Only a row is added for
            // it, not an item.
            if (name == DI_LOCK_STATUS &&
                AddDataItemToQueryTable(DI_LOCKS_BEING_BLOCKED_CNT, MasterTable::kServerZarnex,
                                        zRows) != 0) {
                return 1;
            }
            break;
        case MasterTable::kServerVelkor: {
            vItems.push_back({name, stat, 0, 0});
            // A key item contributes a column name instead of a row and leaves the switch before
            // the row rules. A view with nothing but key items therefore ends the loop with vRows
            // empty, which is tested further down.
            if (row.keyFlag == 1) {
                // The active procedure's database id is the key only where the
                // view is about procedures or has no database of its own.
                const bool procedureView = requests(DI_STP_CPU_TIME) ||
                                           requests(DI_STP_ELAPSED_TIME) ||
                                           requests(DI_STP_NUM_TIMES_EXECUTED) ||
                                           requests(DI_LOCKS_GRANTED_IMMED) ||
                                           requests(DI_LOCKS_GRANTED_WAITED) ||
                                           requests(DI_LOCKS_NOT_GRANTED) ||
                                           requests(DI_LOCK_CONTENTION_PCT) ||
                                           requests(DI_LOCK_WAIT_TIME) ||
                                           requests(DI_LOCK_WAIT_TIME_SEC) ||
                                           requests(DI_LOCK_WAIT_TIME_USEC);
                // The column is left out in one case only: the item is the active procedure's
                // database id, the view requests DI_DB_ID, and none of the procedure or lock items
                // above is requested. The item itself stays in vItems even then.
                if (name != DI_ACT_STP_DB_ID || procedureView || !dbId) {
                    keys.push_back(MasterTable::ColumnItem(row.columnItem));
                }
                break;
            }
            const Companion* companion = FindCompanion(Companions(), name);
            // At version code 6, DI_XACT_UPDATE finds its entry and is read from four rows. At
            // code 4 companion stays null and the item's own row is used.
            if (companion == nullptr && version > 5) {
                companion = FindCompanion(UpdateCompanions(), name);
            }
            // The sum of both directions is read from the sent and received rows. It has its own
            // branch because these rows are picked by version, while companion rows are searched
            // by server type.
            if (name == DI_NET_BYTE_IO) {
                if (addVersionRow(DI_NET_BYTES_SENT) != 0 ||
                    addVersionRow(DI_NET_BYTES_RCVD) != 0) {
                    return 1;
                }
            } else if (companion != nullptr) {
                for (int32_t id : companion->rows) {
                    if (AddDataItemToQueryTable(id, MasterTable::kServerVelkor, vRows) != 0) {
                        return 1;
                    }
                }
            } else if (!HoldsItem(vRows, name)) {
                vRows.push_back(row);
            }
            // An average per execution needs the number of executions as its divisor, so that row
            // is added for the two average statistics only.
            if ((name == DI_STP_CPU_TIME || name == DI_STP_ELAPSED_TIME) &&
                (stat == VKL_STAT_AVG_SAMPLE || stat == VKL_STAT_AVG_SESSION) &&
                AddDataItemToQueryTable(DI_STP_NUM_TIMES_EXECUTED, MasterTable::kServerVelkor,
                                        vRows) != 0) {
                return 1;
            }
            break;
        }
        case MasterTable::kServerLibrary:
            // Item and row are added together and repeats are kept, so both sit at the same index.
            // Later steps rely on this when they read a row's statistic from lItems and when they
            // remove marked entries.
            lItems.push_back({name, stat, 0, 0});
            lRows.push_back(row);
            break;
        default:
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
            return 1;
        }
    }

    // An application's Velkor Server data is read per process.
    if (requests(DI_APPLICATION_NAME) && !vItems.empty()) {
        vItems.push_back({DI_SPID, VKL_STAT_VALUE_SAMPLE, 0, 0});
        vItems.push_back({DI_KPID, VKL_STAT_VALUE_SAMPLE, 0, 0});
        keys.push_back(velkorColumn(DI_SPID));
        keys.push_back(velkorColumn(DI_KPID));
    }
    // A process is known by both its ids.
    if (requests(DI_SPID) && !requests(DI_KPID)) {
        // This is done even if the view has no other Velkor Server item. With no rows in vRows,
        // the step for keys alone then hands the id on to the library.
        vItems.push_back({DI_KPID, VKL_STAT_VALUE_SAMPLE, 0, 0});
        keys.push_back(velkorColumn(DI_KPID));
    }
    // A current statement is known by its batch, context and number,
    // and read with its procedure.
    bool currentStatement = false;
    for (uint32_t i = 0; i < n; ++i) currentStatement |= IsCurrentStatementItem(items[i].name);
    if (currentStatement) {
        // These three identify the statement, so they go into the key list. Requested ones are
        // skipped because the loop over the items has already dealt with them.
        for (int32_t id : {DI_CUR_STMT_BATCH_ID, DI_CUR_STMT_CONTEXT_ID, DI_CUR_STMT_NUM}) {
            if (requests(id)) continue;
            vItems.push_back({id, VKL_STAT_VALUE_SAMPLE, 0, 0});
            keys.push_back(velkorColumn(id));
        }
        // The procedure ids are added as rows, not as keys.
        for (int32_t id : {DI_CUR_STMT_ACT_STP_DB_ID, DI_CUR_STMT_ACT_STP_ID}) {
            if (requests(id)) continue;
            vItems.push_back({id, VKL_STAT_VALUE_SAMPLE, 0, 0});
            if (AddDataItemToQueryTable(id, MasterTable::kServerVelkor, vRows) != 0) return 1;
        }
    }
    // Keys alone are not worth a Velkor Server summary: the library (and
    // the Zarnex Server's statement, when there is one) serves them.
    if (!keys.empty() && vRows.empty()) {
        const bool toZarnex = !zItems.empty();
        for (const auto& item : vItems) {
            if (toZarnex && AddDataItemToTableAndList(item.name, item.stat,
                                                      MasterTable::kServerZarnex, zRows,
                                                      zItems) != 0) {
                return 1;
            }
            if (AddDataItemToTableAndList(item.name, item.stat, MasterTable::kServerLibrary, lRows,
                                          lItems) != 0) {
                return 1;
            }
        }
        // With vItems empty, the lock-key step and the building of Velkor Server commands are both
        // passed over, so the names left in keys are not used.
        vItems.clear();
    }

    // The lock count: a summary per process or object, else its lock
    // counters.
    std::vector<bool> vMarks;
    if (HoldsItem(vRows, DI_LOCK_CNT) && (processKey || dbId || objId)) {
        const int32_t summary =
            MasterTable::SearchMasterOnHeadStmt(DI_LOCK_CNT, MasterTable::kHeadSummary);
        if (summary == MasterTable::kNotFound) {
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
            return 1;
        }
        // The summary row takes the place of the old one at the same index, so marks and row order
        // are not disturbed.
        for (MasterRow& r : vRows) {
            if (r.item == DI_LOCK_CNT) r = MasterTable::Row(summary);
        }
    } else if (HoldsItem(vRows, DI_LOCK_CNT) || HoldsItem(vRows, DI_LOCK_HIT_PCT)) {
        // The table's size stands for not found. The first lock count or hit percentage row gives
        // up its place to a lock counter and later ones are marked. With such rows at indexes 1
        // and 3, index 1 is overwritten and index 3 is removed afterwards. The enclosing condition
        // ensures that there is a first one.
        size_t first = vRows.size();
        for (size_t i = 0; i < vRows.size(); ++i) {
            if (vRows[i].item != DI_LOCK_CNT && vRows[i].item != DI_LOCK_HIT_PCT) continue;
            if (first == vRows.size()) {
                first = i;
            } else {
                Mark(vMarks, vRows.size(), i);
            }
        }
        int32_t row = 0;
        if (MasterTable::SearchMasteronSvrType(DI_LOCK_DEADLOCK_EX_INT, MasterTable::kServerVelkor,
                                               row, GetPtrError()) != 0) {
            return 1;
        }
        vRows[first] = MasterTable::Row(row);
        for (int32_t id : kLockCounters) {
            if (AddDataItemToQueryTable(id, MasterTable::kServerVelkor, vRows) != 0) return 1;
        }
        // Code 10 asks for the 57 later ids on top of the 41 common ones; lower codes stop at the
        // common ones.
        if (version > 9) {
            for (int32_t id : kLaterLockCounters) {
                if (AddDataItemToQueryTable(id, MasterTable::kServerVelkor, vRows) != 0) return 1;
            }
        }
    }
    // CPU percentage and time read the same summary column.
    {
        // Again the table's size means not found, and the first row of each kind counts. With the
        // percentage at index 2 and the time at index 5, row 5 is marked. Only the row goes: both
        // items stay in vItems and are still delivered.
        size_t cpuPct = vRows.size(), cpuTime = vRows.size();
        for (size_t i = 0; i < vRows.size(); ++i) {
            if (vRows[i].item == DI_CPU_PCT && cpuPct == vRows.size()) cpuPct = i;
            if (vRows[i].item == DI_CPU_TIME && cpuTime == vRows.size()) cpuTime = i;
        }
        if (cpuPct < vRows.size() && cpuTime < vRows.size()) {
            Mark(vMarks, vRows.size(), std::max(cpuPct, cpuTime));
        }
    }
    // Per active procedure, the lock summaries of procedures.
    if (actStpId) {
        const std::array<std::pair<int32_t, int32_t>, 3> perProcedure = {{
            {DI_LOCKS_GRANTED_IMMED, DI_STP_LOCKS_GRANTED_IMMED},
            {DI_LOCKS_GRANTED_WAITED, DI_STP_LOCKS_GRANTED_WAITED},
            {DI_LOCKS_NOT_GRANTED, DI_STP_LOCKS_NOT_GRANTED},
        }};
        // Rows are swapped in place, so each summary keeps the position of the counter it
        // replaces.
        for (MasterRow& r : vRows) {
            for (const auto& [from, to] : perProcedure) {
                if (r.item != from) continue;
                const int32_t row =
                    MasterTable::SearchMasterOnHeadStmt(to, MasterTable::kHeadSummary);
                if (row == MasterTable::kNotFound) {
                    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                                FID_LIVEVIEW_CLASSIFY);
                    return 1;
                }
                r = MasterTable::Row(row);
                // The row now belongs to another item, so it must not be compared with the
                // remaining pairs.
                break;
            }
        }
    }
    // Rows that another row stands in for go, the others keep their order.
    RemoveMarked(vRows, vMarks, nullptr);

    // Library items and the keys they are looked up by.
    const size_t libraryRows = lRows.size();
    // The bound was taken before the loop because the keys found here are added to lRows itself.
    // The added keys are not searched for keys of their own.
    for (size_t i = 0; i < libraryRows; ++i) {
        std::vector<int32_t> implied;
        switch (lRows[i].item) {
        case DI_LOGIN_NAME:
        case DI_CONNECT_TIME: implied = {DI_SPID, DI_KPID}; break;
        case DI_DB_NAME:
            implied = {DI_DB_ID};
            // A database name requested along with an object id also takes the object id as a key.
            // If the object name is requested, its own case below brings that key.
            if (objId && !requests(DI_OBJ_NAME)) implied.push_back(DI_OBJ_ID);
            break;
        case DI_OWNER_NAME:
        case DI_OBJ_NAME:
        case DI_OBJ_TYPE: implied = {DI_DB_ID, DI_OBJ_ID}; break;
        case DI_ACT_STP_DB_NAME:
        case DI_ACT_STP_OWNER_NAME:
        case DI_ACT_STP_NAME: implied = {DI_ACT_STP_DB_ID, DI_ACT_STP_ID}; break;
        default: break;
        }
        for (int32_t id : implied) {
            if (AddDataItemToTableAndList(id, VKL_STAT_VALUE_SAMPLE, MasterTable::kServerLibrary,
                                          lRows, lItems) != 0) {
                return 1;
            }
        }
    }
    // With Velkor Server data per process, the lock keys come from its
    // summary too.
    std::vector<bool> lMarks;
    if (!vItems.empty() && processKey) {
        // Remembers whether the shared result column is already among the keys. For rows
        // DI_LOCK_RESULT, DI_LOCK_TYPE and DI_LOCK_RESULT_SUMMARY, two column names are added, but
        // all three items go to vItems and all three library rows are marked.
        bool lockResultKey = false;
        for (size_t i = 0; i < lRows.size(); ++i) {
            const int32_t id = lRows[i].item;
            if (id != DI_LOCK_TYPE && id != DI_LOCK_RESULT && id != DI_LOCK_RESULT_SUMMARY) {
                continue;
            }
            // Both lock results are read from one column, named once.
            if (id == DI_LOCK_TYPE || !lockResultKey) keys.push_back(velkorColumn(id));
            if (id != DI_LOCK_TYPE) lockResultKey = true;
            vItems.push_back({id, VKL_STAT_VALUE_SAMPLE, 0, 0});
            Mark(lMarks, lRows.size(), i);
        }
    }
    // With a Zarnex Server statement, it also reads the process keys and
    // the items of its own tables.
    if (!zItems.empty()) {
        // Library rows marked by the step above are still in the table, as removal comes after
        // this loop. A lock type already given to the Velkor Server is thus given to the Zarnex
        // Server as well.
        for (size_t i = 0; i < lRows.size(); ++i) {
            const int32_t id = lRows[i].item;
            const int32_t stat = i < lItems.size() ? lItems[i].stat : VKL_STAT_VALUE_SAMPLE;
            // The process id brings its partner id along. Its library row is not marked, so the
            // library goes on serving it too.
            if (id == DI_SPID) {
                if (AddDataItemToTableAndList(DI_SPID, VKL_STAT_VALUE_SAMPLE,
                                              MasterTable::kServerZarnex, zRows, zItems) != 0 ||
                    AddDataItemToTableAndList(DI_KPID, VKL_STAT_VALUE_SAMPLE,
                                              MasterTable::kServerZarnex, zRows, zItems) != 0) {
                    return 1;
                }
            } else if (id == DI_LOCK_TYPE || id == DI_PROC_STATE) {
                if (AddDataItemToTableAndList(id, stat, MasterTable::kServerZarnex, zRows,
                                              zItems) != 0) {
                    return 1;
                }
                // Lock type and process state leave the library once the Zarnex Server reads them.
                // The application name in the next branch is not marked and stays in both.
                Mark(lMarks, lRows.size(), i);
            } else if (id == DI_APPLICATION_NAME) {
                if (AddDataItemToTableAndList(id, stat, MasterTable::kServerZarnex, zRows,
                                              zItems) != 0) {
                    return 1;
                }
            }
        }
    }
    // Library items served elsewhere now go.
    RemoveMarked(lRows, lMarks, &lItems);

    // Locks are read per process: the lock table's process id joins them.
    if (processKey && std::any_of(zRows.begin(), zRows.end(), [](const MasterRow& r) {
            return r.tailStatement == MasterTable::kTailLockTable;
        })) {
        const int32_t row =
            MasterTable::SearchMasterOnTailStmt(DI_SPID, MasterTable::kTailLockTable);
        if (row == MasterTable::kNotFound) {
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
            return 1;
        }
        // Added without looking for an existing DI_SPID row, because zRows may already hold one
        // from another table and the lock table needs its own for the join.
        zRows.push_back(MasterTable::Row(row));
        zItems.push_back({DI_SPID, VKL_STAT_VALUE_SAMPLE, 0, 0});
    }

    // Sources, levels and the catalog loads of the items.
    if (AssignDISources(lItems, vItems, zItems) != 0) return 1;

    // The Zarnex Server's statement.
    if (!zRows.empty()) {
        // Only the rows with SQL pieces go into the statement. An item whose row is left out stays
        // in zItems and so still belongs to the group.
        LiveRowTable sqlRows;
        for (const MasterRow& r : zRows) {
            if (HasSqlPieces(r)) sqlRows.push_back(r);
        }
        std::vector<std::string> statements;
        SortZNTable(sqlRows);
        // Rows that make up fewer than two queries are built directly; from two on they are put
        // together into one joined statement. Both ways work on the same sorted rows.
        if (CountZNQueries(sqlRows) < 2) {
            if (ConstructZNQuery(sqlRows, statements) != 0) return 1;
        } else {
            std::string joined;
            if (ConstructZNJoin(sqlRows, joined) != 0) return 1;
            statements.push_back(std::move(joined));
        }
        if (MakeGroup(zarnexGroup_, MasterTable::kServerZarnex, std::move(statements), SG_QUERY_SQL,
                      zItems) != 0) {
            return 1;
        }
    }

    // The Velkor Server's commands.
    if (!vItems.empty()) {
        SortVKRTable(vRows);
        // Counted from the sorted rows on their own, as a check on the builder: a different number
        // of commands is reported as an internal error and no Velkor Server group is made.
        const int32_t expected = CountVKRQueries(vRows);
        std::string keyString;
        for (const std::string& k : keys) {
            // The separator goes in front of every key but the first, so three keys get two
            // separators. Without keys the string stays empty.
            if (!keyString.empty()) keyString += MasterTable::Separator(1);
            keyString += k;
        }
        std::vector<std::string> commands;
        if (ConstructVKRQuery(vRows, commands, keyString) != 0) return 1;
        if (static_cast<int32_t>(commands.size()) != expected) {
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
            return 1;
        }
        if (MakeGroup(velkorGroup_, MasterTable::kServerVelkor, std::move(commands),
                      GetQueriesType(vRows), vItems) != 0) {
            return 1;
        }
    }

    // The library's items.
    if (!lItems.empty() &&
        MakeGroup(libraryGroup_, MasterTable::kServerLibrary, {}, SG_QUERY_NONE, lItems) != 0) {
        return 1;
    }

    // The requested items read their view-table twins' values.
    return MapViewDIsToViewTableDIs();
}
