// Sources, levels and catalog loads of a live view's classified items. The
// library's items are looked at first, then the Zarnex Server's, then the
// Velkor Server's; some notes of the library pass (lock keys, engine,
// device, data cache) decide levels of the Velkor Server pass too.
#include <initializer_list>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/LiveView.h"
#include "src/view/LiveViewCatalog.h"

namespace {

// Ids and closed ranges of ids.
struct IdRange {
    int32_t first;
    int32_t last;
    IdRange(int32_t id) : first(id), last(id) {}  // a single id is a range of one
    IdRange(int32_t from, int32_t to) : first(from), last(to) {}
};

// Both ends of a range count, and one match is enough. Brace depth matters to callers: {4, 21} is
// two single ids, while {{63, 74}} is one run from 63 to 74.
bool In(int32_t id, std::initializer_list<IdRange> ranges)
{
    for (const IdRange& r : ranges) {
        if (id >= r.first && id <= r.last) return true;
    }
    return false;
}

// Returned by the level functions when an id has no rule or its lock notes are missing;
// AssignDISources turns it into a failure of the whole assignment.
constexpr int32_t kNoLevel = -1;

// What the passes have seen so far, kept for one AssignDISources call. An item's level depends on
// its neighbours, so these flags are gathered from a whole table before any of its levels are
// chosen. They are only ever raised, so the Velkor Server pass still sees what the library pass
// noted.
struct Notes {
    bool processItem = false;
    bool dataCacheId = false;
    bool objectItem = false;
    bool procedureItem = false;
    bool lockType = false;
    bool lockResult = false;
    bool lockResultSummary = false;
    bool engine = false;
    bool device = false;
    bool sqlProcessItem = false;
    bool sqlApplicationItem = false;
    bool keyProcess = false;
    bool keyDatabase = false;
    bool keyObject = false;
    bool keyProcedure = false;
    bool cpuBusy = false;
};

// The pairs must be tested before the single flags, or a view with both type and result would stop
// at the coarser single level. With all three flags set the result wins over the summary:
// LEVEL_LOCK_TYPERES.
int32_t LockLevel(const Notes& n)
{
    if (n.lockType && n.lockResult) return LEVEL_LOCK_TYPERES;
    if (n.lockType && n.lockResultSummary) return LEVEL_LOCK_TYPERESSUM;
    if (n.lockResult) return LEVEL_LOCK_RES;
    if (n.lockType) return LEVEL_LOCK_TYPE;
    if (n.lockResultSummary) return LEVEL_LOCK_RESSUM;
    return kNoLevel;
}

int32_t LibraryLevel(int32_t id, const Notes& n)
{
    if (In(id, {1, 2, 19, 31, 18, 20, {39, 46}, {48, 62}, 84, 198})) return LEVEL_PROCESS;
    if (In(id, {3, 22, {63, 75}})) return LEVEL_CACHE;
    // These ids take the level of the finest item beside them. Id 4 alone gives LEVEL_DB, with id
    // 5 LEVEL_DB_OBJ, with ids 5 and 6 LEVEL_DB_STP because procedures are tested first, and with
    // id 1 LEVEL_PROCESS.
    if (In(id, {4, 21})) {
        if (n.processItem) return LEVEL_PROCESS;
        if (n.procedureItem) return LEVEL_DB_STP;
        if (n.objectItem) return LEVEL_DB_OBJ;
        return LEVEL_DB;
    }
    if (In(id, {5, 23, 24, 25})) return n.processItem ? LEVEL_PROCESS : LEVEL_DB_OBJ;
    if (In(id, {6, 7, 26, 27, 28, 129})) return n.processItem ? LEVEL_PROCESS : LEVEL_DB_STP;
    if (id == 131) return LEVEL_DB_STP;
    // In the library pass each of these ids has raised its own lock flag beforehand, so LockLevel
    // finds a level here.
    if (In(id, {10, 11, 12})) return LockLevel(n);
    if (id == 14) return LEVEL_ENG;
    if (id == 16) return LEVEL_DEV;
    if (id == 17) return LEVEL_PROC_STATE;
    if (id == 29) return LEVEL_APPLICATION;
    if (In(id, {47, {95, 100}, 106, 107, 112, {122, 126}, {135, 137}, 323})) return LEVEL_SERVER;
    return kNoLevel;
}

// Reads only the two flags raised by the Zarnex Server pass itself; a process item among the
// library's items does not move these levels.
int32_t ZarnexLevel(int32_t id, const Notes& n)
{
    if (In(id, {1, 2, 10, 30, 36, 37, 38, 60, 77, 84, 90, 138})) return LEVEL_PROCESS;
    if (In(id, {4, 5, 15})) return n.sqlProcessItem ? LEVEL_PROCESS : LEVEL_DB_OBJ;
    if (id == 13) return n.sqlProcessItem ? LEVEL_PROCESS : LEVEL_LOCK_STATUS;
    if (id == 88) return LEVEL_LOCK_STATUS;
    if (In(id, {17, 121})) return LEVEL_PROC_STATE;
    if (id == 18) return LEVEL_APPLICATION;
    if (id == 113) return n.sqlApplicationItem ? LEVEL_APPLICATION : LEVEL_SERVER;
    return kNoLevel;
}

int32_t VelkorSource(int32_t id, const Notes& n)
{
    // Lock items are read from counters only while neither a process key nor an engine narrows
    // them. The engine flag may come from the library pass, so a library item 14 is enough to turn
    // id 10 here into a summary.
    if (In(id, {10, 11, 12, 86})) {
        return !n.keyProcess && !n.engine ? SOURCE_COUNTER : SOURCE_SUMMARY;
    }
    if (In(id, {1, 2, {4, 9}, 15, 33, 34, 41, 45, 46, 48, 49, 50, {52, 59}, 61, 62, 85, 89, 91, 92,
                93, {114, 120}, 127, 128, 132, 146, 198, {300, 303}})) {
        return SOURCE_SUMMARY;
    }
    if (id == 39) return SOURCE_SUMMARY;
    if (id == 14) return n.cpuBusy ? SOURCE_VKL : SOURCE_SUMMARY;
    if (In(id, {32, 35, 47, {63, 74}, 76, {78, 83}, 87, 94, {101, 111}, 130, {133, 137},
                {139, 145}, {147, 152}, 323, 324, 325})) {
        return SOURCE_COUNTER;
    }
    return SOURCE_NONE;
}

int32_t VelkorLevel(int32_t id, const Notes& n)
{
    if (In(id, {1, 2, 33, 39, 41, 45, 46, 48, 49, 50, {52, 59}, 61, 62, 198})) return LEVEL_PROCESS;
    // The process key outranks the object key, which outranks the procedure key; with none of them
    // the item stands for the whole database.
    if (id == 4) {
        if (n.keyProcess) return LEVEL_PROCESS;
        if (n.keyObject) return LEVEL_DB_OBJ;
        if (n.keyProcedure) return LEVEL_DB_STP;
        return LEVEL_DB;
    }
    if (In(id, {5, 15})) return n.keyProcess ? LEVEL_PROCESS : LEVEL_DB_OBJ;
    if (In(id, {6, 7, 8, 9})) {
        if (n.keyProcess) return LEVEL_PROCESS;
        return n.keyObject ? LEVEL_DB_OBJ : LEVEL_DB_STP;
    }
    if (In(id, {10, 11, 12, 86})) {
        if (n.keyProcess) return LEVEL_PROCESS;
        if (n.engine) return LEVEL_ENG;
        // Lock flags from the library pass count here as well as those of the Velkor Server's own
        // items. Without any of them id 86 still has a meaning for the whole server, while ids 10
        // to 12 are left without a level and make the assignment fail.
        const int32_t lock = LockLevel(n);
        if (lock == kNoLevel && id == 86) return LEVEL_SERVER;
        return lock;
    }
    if (id == 14) {
        if (n.keyProcess) return LEVEL_PROCESS;
        return n.keyObject ? LEVEL_DB_OBJ : LEVEL_ENG;
    }
    if (In(id, {32, 35})) return n.engine ? LEVEL_ENG : LEVEL_SERVER;
    if (id == 34) {
        if (n.keyProcess) return LEVEL_PROCESS;
        return n.engine ? LEVEL_ENG : LEVEL_SERVER;
    }
    // The data cache flag is raised only by id 3 among the library's items, and the device flag
    // tested next only by id 16 there. Without them these items stay at server level.
    if (In(id, {{63, 74}})) return n.dataCacheId ? LEVEL_CACHE : LEVEL_SERVER;
    if (In(id, {{78, 83}})) return n.device ? LEVEL_DEV : LEVEL_SERVER;
    // Here the procedure key comes before the process key, the reverse of ids 4 and 6 to 9: with
    // both keys present id 85 gets LEVEL_DB_STP but id 6 gets LEVEL_PROCESS.
    if (In(id, {85, 89, 91, 92, 93, 300, 301})) {
        if (n.keyProcedure) return LEVEL_DB_STP;
        if (n.keyProcess) return LEVEL_PROCESS;
        return n.keyObject ? LEVEL_DB_OBJ : LEVEL_SERVER;
    }
    if (In(id, {{114, 120}, 302, 303})) {
        if (n.keyProcess) return LEVEL_PROCESS;
        if (n.keyObject) return LEVEL_DB_OBJ;
        // The only use of the database key; it counts just when neither a process nor an object
        // key is present, and it goes ahead of the engine.
        if (n.keyDatabase) return LEVEL_DB;
        return n.engine ? LEVEL_ENG : LEVEL_SERVER;
    }
    if (In(id, {127, 128})) return n.keyProcess ? LEVEL_PROCESS : LEVEL_OBJECT;
    if (id == 132) {
        if (n.keyProcess) return LEVEL_PROCESS;
        return n.keyObject ? LEVEL_DB_STP : LEVEL_SERVER;
    }
    if (In(id, {47, 76, 87, 94, {101, 111}, 130, {133, 137}, {139, 152}, 323, 324, 325})) {
        return LEVEL_SERVER;
    }
    return kNoLevel;
}

// 1 when the catalog lets the item come from the table's source.
bool Obtainable(int32_t id, int CatalogDataItem::*from)
{
    // The member pointer picks which server's column is tested. An id the catalog does not know
    // yields null and is treated as not obtainable.
    const CatalogDataItem* c = CatalogItem(id);
    return c != nullptr && c->*from == 1;
}

}  // namespace

// Handles the tables in the order library, Zarnex Server, Velkor Server, which is not the
// parameter order. Each pass checks its ids, gathers notes, then sets sources and levels. It
// returns 0, or 1 at the first item that fails; items and catalog loads set up to then stay as
// they are, so the tables are complete only after a 0.
int32_t LiveView::AssignDISources(LiveItemTable& library, LiveItemTable& velkor,
                                  LiveItemTable& zarnex)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::AssignDISources");
    // Traces the item's id, reports one internal error and yields the 1 that the method returns.
    auto fail = [this](int32_t id) {
        trace(TRACE_ERR, "ERR: no source or level for data item %d in LiveView::AssignDISources",
              id);
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_ASSIGNSOURCES);
        return 1;
    };
    LiveViewCatalog* cat = catalog_;
    // Loads are only switched on here, never off, so repeated calls for the same load do no harm.
    // A view without a catalog skips them.
    auto set = [cat](void (LiveViewCatalog::*setter)(int32_t)) {
        if (cat != nullptr) (cat->*setter)(1);
    };
    Notes n;

    // The library's items.
    for (const auto& item : library) {
        // The whole table is checked before its notes are taken, so an unobtainable item stops the
        // pass before it requests any load.
        if (!Obtainable(item.name, &CatalogDataItem::fromLibrary)) return fail(item.name);
    }
    for (const auto& item : library) {
        const int32_t id = item.name;
        if (In(id, {1, 2, 18, 19, 31})) {
            set(&LiveViewCatalog::SetLoadProcessData);
            // Id 31 needs process data but does not make the view one per process: ids 31 and 4
            // together leave id 4 at LEVEL_DB, where ids 1 and 4 move it to LEVEL_PROCESS.
            if (id != 31) n.processItem = true;
        } else if (In(id, {3, 22, {63, 75}})) {
            set(&LiveViewCatalog::SetLoadCacheData);
            if (id == 3) n.dataCacheId = true;
        } else if (In(id, {4, 21})) {
            set(&LiveViewCatalog::SetLoadDbData);
        } else if (In(id, {5, 6, {23, 28}, {39, 46}, {48, 62}, 20, 129, 131, 198})) {
            set(&LiveViewCatalog::SetLoadDbData);
            set(&LiveViewCatalog::SetLoadDbObjData);
            if (In(id, {5, 23, 24, 25})) n.objectItem = true;
            if (In(id, {6, 26, 27, 28, {39, 44}, 129, 131})) n.procedureItem = true;
        } else if (id == 29) {
            set(&LiveViewCatalog::SetLoadAppData);
        } else if (id == 47) {
            set(&LiveViewCatalog::SetLoadMaxSqlTextData);
        } else if (In(id, {{95, 100}})) {
            set(&LiveViewCatalog::SetLoadMemUsageData);
        } else if (In(id, {106, 107})) {
            set(&LiveViewCatalog::SetLoadPacketSizeData);
        } else if (id == 10) {
            // The lock, engine and device ids request no catalog load here; they only leave notes
            // for the level rules.
            n.lockType = true;
        } else if (id == 11) {
            n.lockResult = true;
        } else if (id == 12) {
            n.lockResultSummary = true;
        } else if (id == 14) {
            n.engine = true;
        } else if (id == 16) {
            n.device = true;
        }
    }
    for (auto& item : library) item.source = SOURCE_VKL;
    for (auto& item : library) {
        // A separate loop, because a later item can change an earlier one's level: with id 4 first
        // and id 1 second, id 4 must already see the process flag.
        const int32_t level = LibraryLevel(item.name, n);
        if (level == kNoLevel) return fail(item.name);
        item.level = level;
    }

    // The Zarnex Server's items.
    for (const auto& item : zarnex) {
        if (!Obtainable(item.name, &CatalogDataItem::fromZarnex)) return fail(item.name);
    }
    for (const auto& item : zarnex) {
        if (item.name == DI_SPID || item.name == DI_KPID) {
            set(&LiveViewCatalog::SetLoadProcessData);
            n.sqlProcessItem = true;
        } else if (item.name == DI_APPLICATION_NAME) {
            n.sqlApplicationItem = true;
        }
    }
    for (auto& item : zarnex) item.source = SOURCE_ZN;
    for (auto& item : zarnex) {
        const int32_t level = ZarnexLevel(item.name, n);
        if (level == kNoLevel) return fail(item.name);
        item.level = level;
    }

    // The Velkor Server's items.
    for (const auto& item : velkor) {
        if (!Obtainable(item.name, &CatalogDataItem::fromVelkor)) return fail(item.name);
    }
    // The notes are not reset, so these keys add to the lock and engine flags left by the library
    // pass.
    for (const auto& item : velkor) {
        switch (item.name) {
        case DI_SPID:
        case DI_KPID:
            n.keyProcess = true;
            set(&LiveViewCatalog::SetLoadProcessData);
            break;
        case DI_DB_ID: n.keyDatabase = true; break;
        case DI_OBJ_ID: n.keyObject = true; break;
        case DI_ACT_STP_DB_ID:
        case DI_ACT_STP_ID:
            n.keyProcedure = true;
            set(&LiveViewCatalog::SetLoadDbData);
            set(&LiveViewCatalog::SetLoadDbObjData);
            break;
        case DI_LOCK_TYPE: n.lockType = true; break;
        case DI_LOCK_RESULT: n.lockResult = true; break;
        case DI_LOCK_RESULT_SUMMARY: n.lockResultSummary = true; break;
        case DI_ENGINE_NUM: n.engine = true; break;
        case DI_CPU_BUSY_PCT: n.cpuBusy = true; break;
        default: break;
        }
    }
    for (auto& item : velkor) {
        // Needs the finished notes too: the source of id 14 depends on whether DI_CPU_BUSY_PCT
        // stands anywhere in the table.
        const int32_t source = VelkorSource(item.name, n);
        if (source == SOURCE_NONE) return fail(item.name);
        if (item.name == DI_CUR_STMT_ACT_STP_DB_ID) set(&LiveViewCatalog::SetLoadDbData);
        item.source = source;
    }
    for (auto& item : velkor) {
        const int32_t level = VelkorLevel(item.name, n);
        if (level == kNoLevel) return fail(item.name);
        item.level = level;
    }

    // A view only about objects has the catalog load their full data.
    bool objectNames = false, onlyObjects = true;
    // One item outside the list, in any of the three tables, rules the full load out. Ids 4 and 23
    // ask for it; ids 4 and 5 do not, as no id from 23 to 25 is present; ids 1, 4 and 23 do not,
    // because of id 1. Empty tables leave onlyObjects true, so objectNames must be tested as well.
    for (const LiveItemTable* table : {&library, &velkor, &zarnex}) {
        for (const auto& item : *table) {
            if (In(item.name, {23, 24, 25})) objectNames = true;
            if (!In(item.name, {4, 5, 21, 23, 24, 25})) onlyObjects = false;
        }
    }
    if (objectNames && onlyObjects) set(&LiveViewCatalog::SetLoadAllDbObjects);
    return 0;
}
