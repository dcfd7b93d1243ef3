// The view table's catalog steps: pruning the rows of ended processes,
// adding rows for live ones, filling names, texts and classes from the
// catalog (asking it to load what it lacks), the fixed rows of the count
// views and the query plans of current statements.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "src/access/OVConnectionHandler.h"
#include "src/access/ServerControl.h"
#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/ViewCatalog.h"
#include "src/view/ViewTable.h"
#include "src/view/ViewTableHelpers.h"

using namespace vtdetail;

namespace {

// Keeps a view table's rows in step with the live processes and fills the columns that come from
// the catalog or the server rather than from the view's own query. Pruning and adding both match
// rows on the process keys. The Needs methods tell which catalog data a view wants, and the
// LoadCache methods copy it in; for databases and objects, rows the catalog cannot answer are
// flagged, their ids are requested once, and the rows are tried again. Ids with no real name get
// fixed placeholder texts. Lookup flags, the row retry list and the id lists are members reused
// between calls, so these steps cannot overlap on one table.
OVItem* OwnValue(DataItem* item, uint32_t row)
{
    return item != nullptr && item->GetPtrItemList(0) != nullptr ? (*item->GetPtrItemList(0))[row] : nullptr;
}

// A null item, a missing value or a column of another kind is silently ignored. The load methods
// rely on this and pass items the view may not contain.
void SetText(DataItem* item, uint32_t row, const char* text)
{
    OVItem* v = OwnValue(item, row);
    if (v != nullptr && v->GetItemTypeVal() == OV_ITEM_STRING) v->SetOVStringItem(text != nullptr ? text : "");
}

// Like SetText, it tolerates an absent item, and it writes only to int and long columns.
void SetNumber(DataItem* item, uint32_t row, int32_t value)
{
    OVItem* v = OwnValue(item, row);
    if (v == nullptr) return;
    if (v->GetItemTypeVal() == OV_ITEM_INT) v->SetOVIntItem(value);
    if (v->GetItemTypeVal() == OV_ITEM_LONG) v->SetOVLongItem(value);
}

// A missing value reads as 0, which the database and object loads then treat as having no id.
int32_t OwnLong(DataItem* item, uint32_t row)
{
    return LongOr(OwnValue(item, row), 0);
}

bool HasAny(const ViewTable& t, std::initializer_list<int32_t> names)
{
    for (int32_t n : names)
        if (t.IsDIinViewTable(n)) return true;
    return false;
}

}  // namespace

// Sets the table up so that a row search compares spid and kpid alone. The flags must be set for
// all columns first and then cleared for the two keys; the other way round would wipe the keys out
// of the comparison.
int32_t ViewTable::PrepareProcessCompare(VKLTable* liveProcesses)
{
    if (MapVTDIsToCRT(liveProcesses) != 0) return 1;
    SetDontCareFlags(1);
    if (SetDontCareFlag(DI_SPID, 0) != 0 || SetDontCareFlag(DI_KPID, 0) != 0) return 1;
    return 0;
}

int32_t ViewTable::PruneDeadSpids(VKLTable* liveProcesses)
{
    return PruneRows(liveProcesses, nullptr, nullptr);
}

int32_t ViewTable::PruneRows(VKLTable* liveProcesses, const std::vector<ItemList*>* resultLists, PruneKeys* prune)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::PruneDeadSpids");
    if (prune != nullptr) *prune = PruneKeys{};
    liveKeys_.clear();
    rowKeys_.clear();
    SetAllDeleteRowFlags(VT_ROW_DELETE);
    if (liveProcesses != nullptr && liveProcesses->IsPopulate() && liveProcesses->GetRowCount() > 0) {
        if (PrepareProcessCompare(liveProcesses) != 0) return 1;
        // Every row of a live process stays, wherever it stands. The live
        // keys come in key order and the rows mostly do too: the rows are
        // walked once beside the keys, sorted only when they come out of
        // order, and a row whose key is below its predecessor's is searched
        // for instead.
        std::vector<uint64_t>& live = liveKeys_;
        bool sorted = true;
        bool numbers = true;
        try {
            const int32_t spidCol = ColOf(liveProcesses, "pid");
            const int32_t kpidCol = ColOf(liveProcesses, "kpid");
            numbers = spidCol >= 0 && kpidCol >= 0;
            live.reserve(liveProcesses->GetRowCount());
            for (uint32_t r = 0; r < liveProcesses->GetRowCount(); ++r) {
                const OVItem* spid = Cell(liveProcesses, r, spidCol);
                const OVItem* kpid = Cell(liveProcesses, r, kpidCol);
                if (!IsKeyCell(spid) || !IsKeyCell(kpid)) numbers = false;
                const uint64_t key = OrderedPair(LongOr(spid, 0), LongOr(kpid, 0));
                if (!live.empty() && key < live.back()) sorted = false;
                live.push_back(key);
            }
        } catch (const std::bad_alloc&) {
            liveKeys_.clear();
            return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
        }
        if (!sorted) std::sort(live.begin(), live.end());
        DataItem* spid = GetPtrDataItem(DI_SPID, 1);
        DataItem* kpid = GetPtrDataItem(DI_KPID, 1);
        const ItemList* spids = spid != nullptr ? spid->GetPtrItemList(0) : nullptr;
        const ItemList* kpids = kpid != nullptr ? kpid->GetPtrItemList(0) : nullptr;
        const uint32_t n = RowsWalkable();
        // The kept rows' keys are noted while every row of a table of even
        // lists has its spid and kpid values of their buffers' kinds, which
        // are numbers: then they compare as the values do.
        const OVItem* spidBuffer = spid != nullptr ? spid->GetPtrTypedValue(0) : nullptr;
        const OVItem* kpidBuffer = kpid != nullptr ? kpid->GetPtrTypedValue(0) : nullptr;
        const int spidKind = spidBuffer != nullptr ? spidBuffer->GetItemTypeVal() : OV_ITEM_NONE;
        const int kpidKind = kpidBuffer != nullptr ? kpidBuffer->GetItemTypeVal() : OV_ITEM_NONE;
        bool exact = prune != nullptr && spids != nullptr && kpids != nullptr && ListsEven() &&
                     (spidKind == OV_ITEM_LONG || spidKind == OV_ITEM_INT) &&
                     (kpidKind == OV_ITEM_LONG || kpidKind == OV_ITEM_INT);
        if (exact) {
            try {
                rowKeys_.reserve(n);
            } catch (const std::bad_alloc&) {
                exact = false;
            }
        }
        auto at = live.cbegin();
        uint64_t previous = 0;
        for (uint32_t r = 0; r < n && r < deleteFlags_.size(); ++r) {
            // The values are made one by one: the ones a few rows on are
            // asked for early, so that the walk waits for memory less.
            if (spids != nullptr) Prefetch(spids->At(r + kPrefetchRows));
            if (kpids != nullptr) Prefetch(kpids->At(r + kPrefetchRows));
            const OVItem* spidValue = spids != nullptr ? spids->At(r) : nullptr;
            const OVItem* kpidValue = kpids != nullptr ? kpids->At(r) : nullptr;
            const uint64_t key = OrderedPair(LongOr(spidValue, 0), LongOr(kpidValue, 0));
            if (key < previous) {
                at = std::lower_bound(live.cbegin(), live.cend(), key);
            } else {
                at = GallopTo(at, live.cend(), key);
            }
            previous = key;
            if (exact && (spidValue == nullptr || spidValue->GetItemTypeVal() != spidKind || kpidValue == nullptr ||
                          kpidValue->GetItemTypeVal() != kpidKind))
                exact = false;
            if (at != live.cend() && *at == key) {
                deleteFlags_[r] = VT_ROW_KEEP;
                if (exact) rowKeys_.push_back(key);
            }
            // The row's values are at hand: a refresh's sums start here.
            if (resultLists == nullptr) continue;
            for (ItemList* list : *resultLists) ClearNumber((*list)[r]);
        }
        if (prune != nullptr) {
            // Keys read as numbers, one per live process in the table's own
            // order, which was ascending: the merges may look processes up
            // among them.
            prune->liveInOrder = numbers && sorted;
            prune->rowsExact = exact;
            prune->spids = spids;
            prune->kpids = kpids;
        }
    }
    if (DeleteMarkedRows() == 0) return 0;
    if (prune != nullptr) *prune = PruneKeys{};
    return 1;
}

int32_t ViewTable::PruneDeadSpidsFaster(VKLTable* liveProcesses)
{
    // One pass over the live processes and one over the rows; the same
    // walk serves a table in (spid, kpid) order and any other.
    return PruneDeadSpids(liveProcesses);
}

// Answers 1 only if the process keys are the table's sole keys and spid stands before kpid, that
// is, if the rows are ordered by spid and then kpid.
int32_t ViewTable::OkayToUsePruneDeadSpidsFaster() const
{
    if (!HasOnlyProcKeysinVT()) return 0;
    uint32_t spid = 0;
    uint32_t kpid = 0;
    if (GetIndexGivenDataItem(DI_SPID, 1, &spid) != 0 || GetIndexGivenDataItem(DI_KPID, 1, &kpid) != 0) return 0;
    return spid < kpid ? 1 : 0;
}

int32_t ViewTable::AddMissingSpids(VKLTable* liveProcesses)
{
    // With no live processes there is nothing to add, and that counts as success; PruneDeadSpids
    // treats the same input as a reason to delete.
    if (liveProcesses == nullptr || !liveProcesses->IsPopulate() || liveProcesses->GetRowCount() == 0) return 0;
    if (PrepareProcessCompare(liveProcesses) != 0) return 1;
    int32_t result = 0;
    // The live row is loaded into the items' buffers and searched for. On a miss the search leaves
    // in at the place where the row belongs, so inserting there keeps the table in key order for
    // the next search. A failure is remembered in result, but the remaining processes are still
    // tried.
    for (uint32_t r = 0; r < liveProcesses->GetRowCount(); ++r) {
        if (FillResTabBuffer(liveProcesses, r) != 0) continue;
        uint32_t at = 0;
        if (BinaryFindRow(&at) == 0) continue;
        if (RowInsertAt(at) != 0) {
            result = 1;
        } else if (RowCreateFlagsAt(at) != 0) {
            // Rows and their flags have to stay the same length, so a row whose flags could not be
            // created is taken out again.
            RowDeleteAt(at);
            result = 1;
        }
    }
    return result;
}

// These are the items LoadCacheProcessData fills; an item added there has to be listed here too.
int32_t ViewTable::NeedsProcCache() const
{
    return HasAny(*this, {DI_LOGIN_NAME, DI_CONNECT_TIME, DI_HOST_NAME, DI_CUR_APP_NAME}) ? 1 : 0;
}

int32_t ViewTable::NeedsAppCache() const
{
    return IsDIinViewTable(DI_APP_EXECUTION_CLASS);
}

// Kind 1 asks for the database names of procedures, active or of the current statement, and kind 2
// for the plain database name. The numbers match those of LoadCacheDbData.
int32_t ViewTable::NeedsDbCache(int32_t kind) const
{
    if (kind == 1) return HasAny(*this, {DI_ACT_STP_DB_NAME, DI_CUR_STMT_ACT_STP_DB_NAME}) ? 1 : 0;
    if (kind == 2) return IsDIinViewTable(DI_DB_NAME);
    return 0;
}

// A lookup makes sense only if the view has both ids to search by and at least one column to fill.
// For kind 1 the active procedure's ids are tried before those of the current statement, in the
// same order as in LoadCacheDbObjData.
int32_t ViewTable::NeedsDbObjCache(int32_t kind) const
{
    if (kind == 1) {
        if (IsDIinViewTable(DI_ACT_STP_DB_ID) && IsDIinViewTable(DI_ACT_STP_ID) &&
            HasAny(*this, {DI_ACT_STP_OWNER_NAME, DI_ACT_STP_NAME, DI_OBJ_TYPE, DI_STP_LINE_TEXT}))
            return 1;
        if (IsDIinViewTable(DI_CUR_STMT_ACT_STP_DB_ID) && IsDIinViewTable(DI_CUR_STMT_ACT_STP_ID) &&
            HasAny(*this, {DI_CUR_STMT_ACT_STP_OWNER_NAME, DI_CUR_STMT_ACT_STP_NAME, DI_OBJ_TYPE,
                           DI_CUR_STMT_ACT_STP_TEXT}))
            return 1;
        return 0;
    }
    if (kind == 2)
        return IsDIinViewTable(DI_DB_ID) && IsDIinViewTable(DI_OBJ_ID) &&
                       HasAny(*this, {DI_OWNER_NAME, DI_OBJ_NAME, DI_OBJ_TYPE})
                   ? 1
                   : 0;
    return 0;
}

// An empty table returns before the key check. With rows present, a missing spid or kpid is an
// internal error, while a missing process table just leaves the rows as they are.
int32_t ViewTable::LoadCacheProcessData(ViewTable* processTable)
{
    if (rowCount_ == 0) return 0;
    DataItem* spid = GetPtrDataItem(DI_SPID, 1);
    DataItem* kpid = GetPtrDataItem(DI_KPID, 1);
    if (spid == nullptr || kpid == nullptr) return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_LOADCACHEPROCESS);
    if (processTable == nullptr) return 0;
    DataItem* login = GetPtrDataItem(DI_LOGIN_NAME, 1);
    DataItem* connect1 = GetPtrDataItem(DI_CONNECT_TIME, 1);
    DataItem* connect2 = GetPtrDataItem(DI_CONNECT_TIME, 2);
    DataItem* app = GetPtrDataItem(DI_CUR_APP_NAME, 1);
    DataItem* host = GetPtrDataItem(DI_HOST_NAME, 1);
    const bool connect = IsDIinViewTable(DI_CONNECT_TIME) != 0;
    const uint32_t n = RowsWalkable();
    for (uint32_t r = 0; r < n; ++r) {
        const OVItem* known = OwnValue(login, r);
        const bool named = known != nullptr && known->GetOVStringItemLength() > 0;
        // Names, once filled, stay while the view has no connect time.
        if (named && !connect) continue;
        uint32_t at = 0;
        // The 0 only says that a kpid is supplied; FindProcess tests that argument for being
        // non-negative and does not use it as a column. A process not in the table leaves its row
        // unchanged.
        if (FindProcess(processTable, OwnLong(spid, r), 0, OwnLong(kpid, r), &at) != 0) continue;
        if (login != nullptr) SetText(login, r, TextOr(CatalogValue(processTable, DI_LOGIN_NAME, 1, at)));
        if (connect1 != nullptr) SetNumber(connect1, r, LongOr(CatalogValue(processTable, DI_CONNECT_TIME, 1, at), 0));
        if (connect2 != nullptr) {
            OVItem* v = OwnValue(connect2, r);
            if (v != nullptr && v->GetItemTypeVal() == OV_ITEM_LONG) {
                // The catalog's figure replaces the value, and both accumulator fields go back to
                // 0 so that nothing from an earlier refresh stays in them.
                v->SetOVLongItem(LongOr(CatalogValue(processTable, DI_CONNECT_TIME, 2, at), 0));
                v->SetLongCurVal(0);
                v->SetLongPrevVal(0);
            }
        }
        if (app != nullptr) SetText(app, r, TextOr(CatalogValue(processTable, DI_CUR_APP_NAME, 1, at)));
        if (host != nullptr) SetText(host, r, TextOr(CatalogValue(processTable, DI_HOST_NAME, 1, at)));
    }
    return 0;
}

int32_t ViewTable::LoadCacheAppData(ViewTable* applicationTable)
{
    if (rowCount_ == 0) return 0;
    DataItem* name = GetPtrDataItem(DI_APPLICATION_NAME, 1);
    if (name == nullptr) return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_LOADCACHEAPP);
    DataItem* execClass = GetPtrDataItem(DI_APP_EXECUTION_CLASS, 1);
    if (applicationTable == nullptr || execClass == nullptr) return 0;
    const uint32_t n = RowsWalkable();
    for (uint32_t r = 0; r < n; ++r) {
        const OVItem* known = OwnValue(execClass, r);
        // A class once filled is kept. A row whose application was not found stays empty and so is
        // looked up again on the next call.
        if (known != nullptr && known->GetOVStringItemLength() > 0) continue;
        uint32_t at = 0;
        const OVItem* app = OwnValue(name, r);
        if (FindCatalogRow(applicationTable, {{DI_APPLICATION_NAME, 0, TextOr(app)}}, &at) != 0) continue;
        SetText(execClass, r, TextOr(CatalogValue(applicationTable, DI_APP_EXECUTION_CLASS, 1, at)));
    }
    return 0;
}

int32_t ViewTable::LoadCacheDbData(ViewCatalog* catalog, int32_t kind)
{
    int32_t idName = DI_DB_ID;
    int32_t nameName = DI_DB_NAME;
    if (kind == 1) {
        // Kind 1 serves two sets of columns. The active procedure's wins when its database id is
        // in the view; otherwise the current statement's is used.
        const bool active = IsDIinViewTable(DI_ACT_STP_DB_ID) != 0;
        idName = active ? DI_ACT_STP_DB_ID : DI_CUR_STMT_ACT_STP_DB_ID;
        nameName = active ? DI_ACT_STP_DB_NAME : DI_CUR_STMT_ACT_STP_DB_NAME;
    } else if (kind != 2) {
        return 1;
    }
    DataItem* id = GetPtrDataItem(idName, 1);
    DataItem* name = GetPtrDataItem(nameName, 1);
    if (id == nullptr || name == nullptr) return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_LOADCACHEDB);
    if (rowCount_ == 0) return 0;
    ViewTable* databases = catalog != nullptr ? catalog->GetPtrDatabaseTable() : nullptr;
    auto lookUp = [databases, id, name](uint32_t r) {
        uint32_t at = 0;
        if (FindCatalogRow(databases, {{DI_DB_ID, OwnLong(id, r), nullptr}}, &at) != 0) return false;
        SetText(name, r, TextOr(CatalogValue(databases, DI_DB_NAME, 1, at)));
        return true;
    };
    // The lookup flags are indexed by row, so the walk is capped by their number as well.
    const uint32_t n = std::min(RowsWalkable(), static_cast<uint32_t>(doLookupFlags_.size()));
    for (uint32_t r = 0; r < n; ++r) {
        // Id 0, which is also what a missing value reads as, gets its placeholder at once and is
        // never requested from the catalog.
        if (OwnLong(id, r) == 0) {
            SetText(name, r, "**NoDatabase**");
            doLookupFlags_[r] = 0;
        } else {
            doLookupFlags_[r] = lookUp(r) ? 0 : 1;
        }
    }
    // When the first pass resolved the rows, the catalog is not asked to load anything.
    if (GetDoLookupCount() == 0) return 0;
    if (PopulateRowRetryList() != 0) return 1;
    try {
        dbRetry_.clear();
        std::unordered_set<int32_t> listed;
        // The set lets an id through only on its first appearance, so rows with ids 7, 7 and 9
        // request 7 and 9 once each, in row order.
        for (uint32_t r : rowRetry_)
            if (listed.insert(OwnLong(id, r)).second) dbRetry_.push_back(OwnLong(id, r));
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    if (catalog == nullptr || catalog->LoadDbDataForList(dbRetry_) != 0) return 1;
    databases = catalog->GetPtrDatabaseTable();
    for (uint32_t r : rowRetry_) {
        if (lookUp(r)) {
            doLookupFlags_[r] = 0;
        } else {
            // The flag stays at 1 here, so the row remains marked as unresolved.
            SetText(name, r, "**UnknownDatabase**");
        }
    }
    return 0;
}

int32_t ViewTable::LoadCacheDbObjData(ViewCatalog* catalog, int32_t kind)
{
    // The item names for one lookup, chosen once by kind so that the rest of the method is the
    // same for procedures of either sort and for plain objects.
    struct Names {
        int32_t db, obj, owner, name, type, text, cls;
    } k{};
    if (kind == 1 && IsDIinViewTable(DI_ACT_STP_DB_ID) && IsDIinViewTable(DI_ACT_STP_ID)) {
        k = {DI_ACT_STP_DB_ID, DI_ACT_STP_ID, DI_ACT_STP_OWNER_NAME, DI_ACT_STP_NAME,
             DI_OBJ_TYPE,      DI_STP_LINE_TEXT, DI_STP_EXECUTION_CLASS};
    } else if (kind == 1) {
        k = {DI_CUR_STMT_ACT_STP_DB_ID, DI_CUR_STMT_ACT_STP_ID, DI_CUR_STMT_ACT_STP_OWNER_NAME,
             DI_CUR_STMT_ACT_STP_NAME,  DI_OBJ_TYPE,            DI_CUR_STMT_ACT_STP_TEXT,
             DI_STP_EXECUTION_CLASS};
    } else if (kind == 2) {
        k = {DI_DB_ID, DI_OBJ_ID, DI_OWNER_NAME, DI_OBJ_NAME, DI_OBJ_TYPE, DI_STP_LINE_TEXT, DI_STP_EXECUTION_CLASS};
    } else {
        return 1;
    }
    // Only the two ids are required. The other items may be null, because SetText and SetNumber
    // skip them.
    DataItem* db = GetPtrDataItem(k.db, 1);
    DataItem* obj = GetPtrDataItem(k.obj, 1);
    if (db == nullptr || obj == nullptr) return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_LOADCACHEDB);
    if (rowCount_ == 0) return 0;
    DataItem* owner = GetPtrDataItem(k.owner, 1);
    DataItem* name = GetPtrDataItem(k.name, 1);
    DataItem* type = GetPtrDataItem(k.type, 1);
    DataItem* text = GetPtrDataItem(k.text, 1);
    DataItem* cls = GetPtrDataItem(k.cls, 1);
    // Writes the four placeholder columns. The execution class is not among them, so a row given
    // placeholders keeps the class it had.
    auto place = [&](uint32_t r, const char* o, const char* n, int32_t t, const char* x) {
        SetText(owner, r, o);
        SetText(name, r, n);
        SetNumber(type, r, t);
        SetText(text, r, x);
    };
    ViewTable* objects = catalog != nullptr ? catalog->GetPtrDbObjTable() : nullptr;
    // 0 placed, 1 unknown to the catalog.
    auto pass = [&](uint32_t r) {
        const int32_t d = OwnLong(db, r);
        const int32_t o = OwnLong(obj, r);
        // This test comes first, so a row with database 0 is labelled as having no object even if
        // its object id is negative.
        if (d == 0 || o == 0) {
            place(r, "**NoOwner**", "**NoObject**", OBJECT_TYPE_NONE, "**NoLineText**");
            return 0;
        }
        // Such ids are labelled as temporary tables without a search, and so they never reach the
        // retry list.
        if (d == 2 || o < 0 || o == 99) {
            place(r, "**TempOwner**", "**TempObject**", OBJECT_TYPE_TBL, "**TempLineText**");
            return 0;
        }
        uint32_t at = 0;
        // Both ids take part in the search, since the same object id can occur in different
        // databases.
        if (FindCatalogRow(objects, {{DI_DB_ID, d, nullptr}, {DI_OBJ_ID, o, nullptr}}, &at) != 0) return 1;
        SetText(owner, r, TextOr(CatalogValue(objects, DI_OWNER_NAME, 1, at)));
        SetText(name, r, TextOr(CatalogValue(objects, DI_OBJ_NAME, 1, at)));
        SetNumber(type, r, LongOr(CatalogValue(objects, DI_OBJ_TYPE, 1, at), 0));
        SetText(text, r, TextOr(CatalogValue(objects, DI_STP_LINE_TEXT, 1, at)));
        SetText(cls, r, TextOr(CatalogValue(objects, DI_STP_EXECUTION_CLASS, 1, at)));
        return 0;
    };
    const uint32_t n = std::min(RowsWalkable(), static_cast<uint32_t>(doLookupFlags_.size()));
    // The result of pass is stored directly as the flag: 0 is settled and 1 needs a lookup.
    for (uint32_t r = 0; r < n; ++r) doLookupFlags_[r] = pass(r);
    if (GetDoLookupCount() == 0) return 0;
    if (PopulateRowRetryList() != 0) return 1;
    try {
        objRetry_.clear();
        std::unordered_set<uint64_t> listed;
        for (uint32_t r : rowRetry_) {
            const int32_t d = OwnLong(db, r);
            const int32_t o = OwnLong(obj, r);
            // Pairs are compared as one packed number with the database in the upper half, so (5,
            // 9) and (9, 5) stay distinct while a repeated pair is requested once.
            if (listed.insert(IdPair(d, o)).second) objRetry_.emplace_back(d, o);
        }
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    if (catalog == nullptr || catalog->UpdateDbObjTable(objRetry_, kind == 1 ? 1 : 0) != 0) return 1;
    // pass captured objects by reference, so assigning it here makes the retry search the table as
    // it stands after the update.
    objects = catalog->GetPtrDbObjTable();
    for (uint32_t r : rowRetry_) {
        if (pass(r) == 0) {
            doLookupFlags_[r] = 0;
        } else {
            place(r, "**UnknownOwner**", "**UnknownObject**", OBJECT_TYPE_NONE, "**UnknownLineText**");
        }
    }
    return 0;
}

int32_t ViewTable::PrepareVTforLockStatusCount(ViewCatalog* catalog)
{
    return PrepareCountView(catalog, DI_LOCK_STATUS, DI_LOCK_STATUS_CNT, 4, FID_VIEWTABLE_LOCKSTATUSCOUNT);
}

int32_t ViewTable::PrepareVTforProcStateCount(ViewCatalog* catalog)
{
    return PrepareCountView(catalog, DI_PROC_STATE, DI_PROC_STATE_CNT, 16, FID_VIEWTABLE_PROCSTATECOUNT);
}

// Gives a count view a fixed number of rows, whether or not the server reports anything for a
// state. An item other than the key or its count is refused as an internal error before a row is
// created.
int32_t ViewTable::PrepareCountView(ViewCatalog* catalog, int32_t keyName, int32_t countName, uint32_t rows,
                                    int32_t functionId)
{
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        const int32_t name = dataItems_.At(i)->GetName();
        if (name != keyName && name != countName) {
            trace(TRACE_ERR, "ERR: ViewTable count view with data item %d", name);
            return Report(VKL_ERR_INTERNAL, functionId);
        }
    }
    // Starting at the present row count makes repeated calls harmless: an empty table asked for 4
    // rows gets rows 0 to 3, and the next call adds none.
    for (uint32_t r = rowCount_; r < rows; ++r) {
        if (RowCreateEmptyAt(r) != 0 || RowCreateFlagsAt(r) != 0) return 1;
    }
    DataItem* key = GetPtrDataItem(keyName, 1);
    // A view may show the counts without the key; then there is nothing to fill in and the rows
    // alone are enough.
    if (key == nullptr) return 0;
    return FillAndEvenOut(key, false, catalog, nullptr);
}

int32_t ViewTable::CorrelateQueryPlanText(ServerControl* serverControl)
{
    if (!IsDIinViewTable(DI_CUR_STMT_QUERY_PLAN_TEXT)) return 0;
    DataItem* plan = GetPtrDataItem(DI_CUR_STMT_QUERY_PLAN_TEXT);
    DataItem* spid = GetPtrDataItem(DI_SPID);
    DataItem* context = GetPtrDataItem(DI_CUR_STMT_CONTEXT_ID);
    DataItem* batch = GetPtrDataItem(DI_CUR_STMT_BATCH_ID);
    DataItem* number = GetPtrDataItem(DI_CUR_STMT_NUM);
    if (spid == nullptr || context == nullptr || batch == nullptr || number == nullptr) {
        trace(TRACE_ERR, "ERR: ViewTable::CorrelateQueryPlanText: required DIs do not exist in ViewTable");
        return 1;
    }
    if (serverControl == nullptr) return rowCount_ == 0 ? 0 : 1;
    const uint32_t n = RowsWalkable();
    if (n == 0) return 0;
    OVConnectionHandler* handler = serverControl->GetServerConnHandler(VKL_SERVER_T_ZN);
    // From the row whose plan cannot be had on, the rows show none rather
    // than the plan of a statement they ran before.
    const auto noPlans = [&](uint32_t from) {
        for (uint32_t r = from; r < n; ++r) SetText(plan, r, "");
        if (handler != nullptr) handler->ClearQueryPlanText();
        serverControl->CleanupCommandResults(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
        return 1;
    };
    if (handler == nullptr) {
        Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
        return noPlans(0);
    }
    for (uint32_t r = 0; r < n; ++r) {
        std::string query;
        try {
            query = "select show_plan(" + std::to_string(OwnLong(spid, r)) + ", ";
            const int32_t statement = OwnLong(number, r);
            if (statement != 0) {
                query += std::to_string(OwnLong(batch, r)) + ", " + std::to_string(OwnLong(context, r)) + ", " +
                         std::to_string(statement) + ")";
            } else {
                query += "NULL, NULL, NULL)";
            }
        } catch (const std::bad_alloc&) {
            Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
            return noPlans(r);
        }
        // Plan lines that came with any other command are not this
        // statement's.
        handler->ClearQueryPlanText();
        if (serverControl->SetServerCommand(VKL_SERVER_T_ZN, query.c_str()) != 0 ||
            serverControl->SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) != 0)
            return noPlans(r);
        SetText(plan, r, handler->GetrwQueryPlanText().c_str());
        handler->ClearQueryPlanText();
        serverControl->CleanupCommandResults(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING);
    }
    return 0;
}
