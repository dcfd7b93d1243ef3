// The refresh's merge of result tables into a view table, the catalog's
// own merges, and the preparation of the Velkor Server's summary tables.
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/MasterTable.h"
#include "src/view/View.h"
#include "src/view/ViewCatalog.h"
#include "src/view/ViewTable.h"
#include "src/view/ViewTableHelpers.h"

using namespace vtdetail;

namespace {

// The summary type whose table carries the items of a counter group.
int32_t SummaryTypeOfGroup(int32_t group)
{
    // Groups without a summary table of their own fall to SUMMARY_NONE, which
    // UnmapStatsNotInSummaryType reads as no restriction.
    switch (group) {
    case 4: return SUMMARY_PAGE_IO;
    case 5: return SUMMARY_INDEX_PAGE_IO;
    case 6: return SUMMARY_LOCKS;
    case 7: return SUMMARY_PROCEDURE_EXECUTIONS;
    case 8: return SUMMARY_CPU_TIMES;
    case 9: return SUMMARY_DDL_STATEMENTS;
    case 10: return SUMMARY_CURRENT_STATEMENTS;
    case 11: return SUMMARY_STATEMENT_EXECUTIONS;
    default: return SUMMARY_NONE;
    }
}

// Prepends an enumeration or text column tagged as the data item; its
// position is 0 afterwards. 0 or 1.
int32_t PrependColumn(VKLTable* table, int kind, int32_t name)
{
    // The new column goes in at the front, so every existing column moves up by one. A position
    // looked up before this call is stale afterwards, which is why callers search for their source
    // column again.
    if (table->AddColumn(kind) != 0) return 1;
    table->SetDIName(0, name);
    const char* def = ResultColumnName(name);
    table->SetColDef(0, def != nullptr ? def : "");
    return 0;
}

// The key sub-columns a process lookup compares (spid, and kpid when
// withKpid) of the catalog's process table, read as that lookup's buffers
// compare them.
class ProcessKeyLists {
public:
    // False when a key is not a numeric key sub-column with its values.
    bool Open(const ViewTable& processes, bool withKpid)
    {
        count_ = withKpid ? 2 : 1;
        const int32_t names[2] = {DI_SPID, DI_KPID};
        for (int k = 0; k < count_; ++k) {
            const DataItem* item = processes.GetPtrDataItem(names[k], 1);
            const OVItem* buffer = item != nullptr ? item->GetPtrTypedValue(0) : nullptr;
            if (buffer == nullptr || item->GetKeyFlag(0) != 1 || item->GetPtrItemList(0) == nullptr) return false;
            kinds_[k] = buffer->GetItemTypeVal();
            if (kinds_[k] != OV_ITEM_LONG && kinds_[k] != OV_ITEM_INT) return false;
            lists_[k] = item->GetPtrItemList(0);
        }
        return true;
    }
    // Whether every key list holds exactly rows values.
    bool Hold(uint32_t rows) const
    {
        for (int k = 0; k < count_; ++k)
            if (lists_[k]->GetCount() != rows) return false;
        return true;
    }
    // The row's key as OrderedPair (kpid 0 without it); false when a
    // value is missing or of another kind than its buffer.
    bool Key(uint32_t row, uint64_t* key) const
    {
        int32_t parts[2] = {0, 0};
        for (int k = 0; k < count_; ++k) {
            const OVItem* v = lists_[k]->At(row);
            if (v == nullptr || v->GetItemTypeVal() != kinds_[k]) return false;
            parts[k] = kinds_[k] == OV_ITEM_LONG ? LongOf(v) : IntOf(v);
        }
        *key = OrderedPair(parts[0], parts[1]);
        return true;
    }

private:
    const ItemList* lists_[2] = {nullptr, nullptr};
    int kinds_[2] = {OV_ITEM_NONE, OV_ITEM_NONE};
    int count_ = 0;
};

// The keys a process lookup compares, one per row of the catalog's process
// table, when they are all numbers of the kind of the lookup's buffers and
// come in ascending order: then a search of the table finds a process
// exactly when its key is among them. False (keys left empty) otherwise.
bool GatherProcessKeys(const ViewTable& processes, bool withKpid, std::vector<uint64_t>* keys)
{
    keys->clear();
    ProcessKeyLists lists;
    if (!lists.Open(processes, withKpid)) return false;
    try {
        keys->reserve(processes.GetNumRows());
        for (uint32_t r = 0; r < processes.GetNumRows(); ++r) {
            uint64_t key = 0;
            if (!lists.Key(r, &key)) break;
            if (!keys->empty() && key < keys->back()) break;
            keys->push_back(key);
        }
    } catch (const std::bad_alloc&) {
        keys->clear();
        return false;
    }
    if (keys->size() == processes.GetNumRows()) return true;
    keys->clear();
    return false;
}

// Whether the prune's live keys (spid, kpid) can stand for the catalog's
// process table in a lookup by both: the export they were read from is
// made from that table row by row in its order, and the prune found them
// numbers in ascending order; here the table is checked to have a numeric
// key sub-column for each with one value per live key, and its first and
// last rows to hold the first and last live keys.
bool MirrorsLiveKeys(const ViewTable& processes, const std::vector<uint64_t>& live)
{
    const uint32_t rows = processes.GetNumRows();
    ProcessKeyLists lists;
    if (live.empty() || live.size() != rows || !lists.Open(processes, true) || !lists.Hold(rows)) return false;
    uint64_t first = 0;
    uint64_t last = 0;
    return lists.Key(0, &first) && lists.Key(rows - 1, &last) && first == live.front() && last == live.back();
}

// Folds the server's lock result codes into the enumeration 1 to 6; -1 and -4 both become 4. A
// code outside the list repeats the value of the row before it: 1, 9, -2 in successive rows give
// 1, 1, 5.
int32_t LockResultCode(int32_t code, int32_t previous)
{
    switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case -1: return 4;
    case -2: return 5;
    case -3: return 6;
    case -4: return 4;
    default: return previous;
    }
}

// The coarser form of LockResultCode: 1 to 3 become 1, -4 to -1 become 2. Zero or any other code
// carries the previous row's value on, so rows must be passed in table order.
int32_t LockResultSummaryCode(int32_t code, int32_t previous)
{
    if (code >= 1 && code <= 3) return 1;
    if (code >= -4 && code <= -1) return 2;
    return previous;
}

}  // namespace

// ---- merging a row ---------------------------------------------------------

int32_t ViewTable::InsertBufferRowWithFlags(uint32_t index)
{
    // The steps depend on each other: the empty cells make the row and count it, the flags
    // complete it, and only then are the buffer's values written into it.
    if (RowCreateEmptyAt(index) != 0) return 1;
    if (RowCreateFlagsAt(index) != 0) {
        // Without its flags the row cannot stay.
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
            DataItem* item = dataItems_[i];
            for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) item->GetPtrItemList(s)->RemoveAndDestroyAt(index);
        }
        // RowCreateEmptyAt has already counted the row, so the count must drop together with the
        // cells, or the lists and rowCount_ would disagree.
        --rowCount_;
        return 1;
    }
    // A new row has no keys yet, so both keys and results are written; MergeBufferRowFrom needs
    // only the results for a row that matched.
    return RowUpdateKeysAndResultsAt(index);
}

int32_t ViewTable::MergeBufferRow()
{
    uint32_t index = 0;
    if (BinaryFindRow(&index) != 0) return InsertBufferRowWithFlags(index);
    const int32_t rc = RowUpdateResultsAt(index);
    RowClearDeleteFlagAt(index);
    return rc;
}

int32_t ViewTable::MergeResultRow(VKLTable* resultTable, uint32_t row, bool applicationRows,
                                  std::optional<KeyFinder>* finder, PruneKeys* prune)
{
    if (finder == nullptr) {
        if (FillResTabBuffer(resultTable, row) != 0) return 1;
        if (applicationRows) IgnoreProcessKeys();
        MergeBufferRow();
        return 0;
    }
    if (FillFromMapped(resultTable, row) != 0) return 1;
    if (applicationRows) IgnoreProcessKeys();
    if (!*finder) {
        finder->emplace(*this);
        // The prune's row keys serve a search by spid and kpid alone.
        if (prune != nullptr && !(*finder)->IsPair(prune->spids, prune->kpids)) prune->rowsExact = false;
    }
    const bool byRowKeys = prune != nullptr && prune->rowsExact;
    const uint64_t key = byRowKeys ? (*finder)->BufferPair() : 0;
    uint32_t index = 0;
    if ((byRowKeys ? (*finder)->FindPair(rowKeys_, key, &index) : (*finder)->Find(&index)) != 0) {
        const bool inserted = InsertBufferRowWithFlags(index) == 0;
        if (!byRowKeys) return 0;
        // The new row's keys are the buffer's; a row left half made ends
        // the row keys.
        try {
            if (inserted) rowKeys_.insert(rowKeys_.begin() + index, key);
        } catch (const std::bad_alloc&) {
            prune->rowsExact = false;
        }
        if (!inserted) prune->rowsExact = false;
        return 0;
    }
    UpdateFromMapped(index, false, FID_VIEWTABLE_UPDATERESULTS);
    RowClearDeleteFlagAt(index);
    return 0;
}

int32_t ViewTable::MergeRows(VKLTable* resultTable, bool applicationRows)
{
    std::optional<KeyFinder> finder;
    const bool gathered = GatherMapped();
    for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r)
        MergeResultRow(resultTable, r, applicationRows, gathered ? &finder : nullptr, nullptr);
    return 0;
}

// ---- the catalog's merges --------------------------------------------------

int32_t ViewTable::InsertCRT(VKLTable* resultTable)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::InsertCRT");
    // The table is emptied before it is loaded, so nothing of the earlier content survives, even
    // when the mapping below fails.
    SetAllDeleteRowFlags(VT_ROW_DELETE);
    if (DeleteMarkedRows() != 0) return 1;
    if (MapVTDIsToCRT(resultTable) != 0) return 1;
    int32_t result = 0;
    for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r) {
        // Rows are appended in the order of the result table with no key search, so two rows with
        // equal keys both stay. A row that fails is passed over and reported through the return
        // value once the rest are loaded.
        if (FillResTabBuffer(resultTable, r) != 0 || RowInsertAt(rowCount_) != 0) {
            result = 1;
            continue;
        }
        // The insert has already counted the row, so the new one is at rowCount_ - 1. If it cannot
        // get flags it is taken out again, since each row must have them.
        if (RowCreateFlagsAt(rowCount_ - 1) != 0) {
            RowDeleteAt(rowCount_ - 1);
            result = 1;
        }
    }
    return result;
}

// Adds to the table and updates it without marking anything for deletion: objects missing from the
// result table keep their rows. Rows are matched by key, unlike in InsertCRT.
int32_t ViewTable::MergeDbObjCRT(VKLTable* resultTable)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::MergeDbObjCRT");
    if (MapVTDIsToCRT(resultTable) != 0) return 1;
    const uint32_t rows = resultTable->GetRowCount();
    std::vector<uint8_t> merged;
    try {
        // One mark per result row, 1 meaning it is to be merged. Without both an object id and a
        // line text column, all marks stay 1 and each row is merged as it is.
        merged.assign(rows, 1);
        const int32_t objCol = ColOfName(resultTable, DI_OBJ_ID);
        const int32_t textCol = ColOfName(resultTable, DI_STP_LINE_TEXT);
        if (objCol >= 0 && textCol >= 0) {
            // One text per object: the lines, in row order, joined into the
            // object's last row, which alone is merged.
            const int32_t dbCol = ColOfName(resultTable, DI_DB_ID);
            std::unordered_map<uint64_t, std::vector<uint32_t>> lines;
            std::vector<uint64_t> order;
            for (uint32_t r = 0; r < rows; ++r) {
                // Object ids are told apart per database, so the key holds both. Without a
                // database column the database part is 0 for every row and the object id alone
                // decides.
                const uint64_t key = IdPair(dbCol >= 0 ? CellLong(resultTable, r, dbCol) : 0,
                                             CellLong(resultTable, r, objCol));
                auto [it, fresh] = lines.try_emplace(key);
                // Keeps the keys in order of first appearance, since the hash map has no defined
                // order of its own.
                if (fresh) order.push_back(key);
                it->second.push_back(r);
            }
            for (uint64_t key : order) {
                const std::vector<uint32_t>& group = lines[key];
                // An object with a single line already has its whole text in that row, and its
                // mark is still 1.
                if (group.size() < 2) continue;
                std::string text;
                for (uint32_t r : group) {
                    // Every row of the group is switched off here and the last one switched on
                    // again below. With objects 7, 7, 9 in rows 0 to 2 the marks end as 0, 1, 1,
                    // and row 1 holds the text of rows 0 and 1.
                    merged[r] = 0;
                    text += CellText(resultTable, r, textCol);
                }
                merged[group.back()] = 1;
                // The joined text is written into the caller's result table, because
                // FillResTabBuffer reads the row from there in the merge loop below.
                resultTable->SetStringItem(group.back(), static_cast<uint32_t>(textCol), text.c_str());
            }
        }
    } catch (const std::bad_alloc&) {
        // Memory can run out here only before the merge loop starts, so no row of the view table
        // has been changed yet.
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    int32_t result = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        if (merged[r] == 0) continue;
        if (FillResTabBuffer(resultTable, r) != 0) {
            result = 1;
            continue;
        }
        uint32_t at = 0;
        // A match gets new keys and results and loses its delete flag; otherwise at is the insert
        // position. An inserted row that cannot get flags is removed again.
        if (BinaryFindRow(&at) == 0) {
            if (RowUpdateKeysAndResultsAt(at) != 0) result = 1;
            RowClearDeleteFlagAt(at);
        } else if (RowInsertAt(at) != 0) {
            result = 1;
        } else if (RowCreateFlagsAt(at) != 0) {
            RowDeleteAt(at);
            result = 1;
        }
    }
    return result;
}

int32_t ViewTable::MergeProcCRT(VKLTable* resultTable)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::MergeProcCRT");
    DataItem* login = GetPtrDataItem(DI_LOGIN_NAME, 1);
    if (login == nullptr) {
        trace(TRACE_ERR, "ERR: ViewTable::MergeProcCRT: no login name");
        return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_MERGEPROCCRT);
    }
    SetAllDeleteRowFlags(VT_ROW_DELETE);
    if (MapVTDIsToCRT(resultTable) != 0) return 1;
    // The mapped sub-columns and the key's parts are gathered once: the
    // rows' inserts and updates below change neither. Without room they
    // are gathered row by row.
    const bool gathered = GatherMapped();
    std::optional<KeyFinder> finder;
    if (gathered) finder.emplace(*this);
    int32_t result = 0;
    for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r) {
        if ((gathered ? FillFromMapped(resultTable, r) : FillResTabBuffer(resultTable, r)) != 0) {
            result = 1;
            continue;
        }
        uint32_t at = 0;
        if ((finder ? finder->Find(&at) : BinaryFindRow(&at)) != 0) {
            if (RowInsertAt(at) != 0) {
                result = 1;
            } else if (RowCreateFlagsAt(at) != 0) {
                RowDeleteAt(at);
                result = 1;
            }
            continue;
        }
        RowClearDeleteFlagAt(at);
        // A known process keeps the names it has.
        const OVItem* name = login->GetPtrItemList(0)->At(at);
        if (name == nullptr || name->GetOVStringItemLength() == 0) {
            if (RowUpdateKeysAndResultsAt(at) != 0) result = 1;
        }
    }
    if (DeleteMarkedRows() != 0) result = 1;
    return result;
}

// ---- preparing summary tables ---------------------------------------------

int32_t ViewTable::IsCRTofThisSummaryType(VKLTable* resultTable)
{
    // Tells the type from the summary id in the first row, taking one table to belong to one
    // summary. A table with no id column, no rows or an id unknown to this view gives
    // SUMMARY_NONE.
    const int32_t col = ColOfName(resultTable, DI_VKRSUMMARY_ID);
    if (col < 0 || resultTable->GetRowCount() == 0) return SUMMARY_NONE;
    const SummaryObj* summary = summaries_.Search(CellLong(resultTable, 0, col));
    return summary != nullptr ? summary->GetSummaryType() : SUMMARY_NONE;
}

// The server uses the same column name for different things in different summaries, count above
// all. The columns are renamed to the name of the data item they mean in this summary, so this
// must run before the items are mapped to columns.
int32_t ViewTable::FixVKRColDefinCRT(VKLTable* resultTable)
{
    if (resultTable == nullptr || !resultTable->IsPopulate()) return 1;
    const int32_t type = IsCRTofThisSummaryType(resultTable);
    // A page summary with a procid but no objid counts per procedure, not per object, and is
    // treated like the procedure summary below.
    const bool procedures = ColOf(resultTable, "procid") >= 0 && ColOf(resultTable, "objid") < 0;
    auto rename = [resultTable](const char* from, int32_t name) {
        const int32_t col = ColOf(resultTable, from);
        // A column that is not there needs no renaming and counts as success; 1 is returned only
        // when the rename itself fails.
        if (col < 0) return 0;
        return resultTable->SetColDef(static_cast<uint32_t>(col), ResultColumnName(name)) == 0 ? 0 : 1;
    };
    if (type == SUMMARY_PROCEDURE_EXECUTIONS ||
        ((type == SUMMARY_PAGE_IO || type == SUMMARY_INDEX_PAGE_IO) && procedures)) {
        if (rename("dbid", DI_ACT_STP_DB_ID) != 0) return 1;
        return rename("count", DI_STP_NUM_TIMES_EXECUTED);
    }
    if (type == SUMMARY_LOCKS) return rename("count", DI_LOCK_CNT);
    if (type == SUMMARY_PAGE_IO || type == SUMMARY_INDEX_PAGE_IO) return rename("count", DI_PAGE_IO);
    if (type == SUMMARY_CURRENT_STATEMENTS) return rename("dbid", DI_CUR_STMT_ACT_STP_DB_ID);
    return 0;
}

// Corrects the database id of procedures the catalog does not know under the id given. It works in
// two passes: collect the unknown pairs and have the catalog look them all up at once, then settle
// each row by what the catalog knows afterwards.
int32_t ViewTable::FixErroneousDbidsinCRT(ViewCatalog* catalog, VKLTable* resultTable)
{
    if (resultTable == nullptr || !resultTable->IsPopulate()) return 1;
    const int32_t type = IsCRTofThisSummaryType(resultTable);
    const int32_t dbCol = ColOf(resultTable, "procdbid");
    const int32_t procCol = ColOf(resultTable, "procid");
    const bool pageProcedures = (type == SUMMARY_PAGE_IO || type == SUMMARY_INDEX_PAGE_IO) &&
                                ColOf(resultTable, "objid") < 0;
    // Other summaries name no procedure, so they are left alone and reported as success, as are
    // tables without the two columns or calls without a catalog.
    if (!(type == SUMMARY_PROCEDURE_EXECUTIONS || type == SUMMARY_CURRENT_STATEMENTS || pageProcedures)) return 0;
    if (dbCol < 0 || procCol < 0 || catalog == nullptr) return 0;
    ViewTable* objects = catalog->GetPtrDbObjTable();
    if (objects == nullptr) return 0;
    // A pair counts as known only if the catalog has the object and its type is a stored
    // procedure; a table with the same id does not qualify.
    auto known = [objects](int32_t db, int32_t proc) {
        uint32_t row = 0;
        return FindCatalogRow(objects, {{DI_DB_ID, db, nullptr}, {DI_OBJ_ID, proc, nullptr}}, &row) == 0 &&
               LongOr(CatalogValue(objects, DI_OBJ_TYPE, 1, row), OBJECT_TYPE_STP) == OBJECT_TYPE_STP;
    };
    std::vector<uint32_t> unknown;
    try {
        objRetry_.clear();
        std::unordered_set<uint64_t> listed;
        auto list = [this, &listed](int32_t db, int32_t proc) {
            // The set lets each pair into the retry list once, however many rows name it.
            if (listed.insert(IdPair(db, proc)).second) objRetry_.emplace_back(db, proc);
        };
        for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r) {
            const int32_t db = CellLong(resultTable, r, dbCol);
            const int32_t proc = CellLong(resultTable, r, procCol);
            if (known(db, proc)) continue;
            unknown.push_back(r);
            // Database 0 names no database, so only the lookup in database 4 is tried for it. A
            // row with database 7 and procedure 120 lists both (7, 120) and (4, 120).
            if (db != 0) list(db, proc);
            // The server's system procedures live in database 4.
            list(4, proc);
        }
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    if (unknown.empty()) return 0;
    // Loads the listed objects into the same table that known searches, so the second pass can
    // give a different answer from the first.
    if (catalog->UpdateDbObjTable(objRetry_, 1) != 0) return 1;
    for (uint32_t r : unknown) {
        const int32_t db = CellLong(resultTable, r, dbCol);
        const int32_t proc = CellLong(resultTable, r, procCol);
        // If the pair is known by now, the given id was right and only the catalog lagged behind.
        // Otherwise the row gets 4 when the procedure is found there, and 0 when it is in neither
        // database.
        if (known(db, proc)) continue;
        resultTable->SetLongItem(r, static_cast<uint32_t>(dbCol), known(4, proc) ? 4 : 0);
    }
    return 0;
}

// Adds the key columns a view expects but the server does not send in that form. The raw columns
// stay in place, and the new ones must exist before the items are mapped.
int32_t ViewTable::ImplyVKRKeyColumns(ViewCatalog* catalog, VKLTable* resultTable)
{
    if (resultTable == nullptr || !resultTable->IsPopulate()) return 1;
    const uint32_t rows = resultTable->GetRowCount();
    if (ColOf(resultTable, "lock_type") >= 0) {
        if (PrependColumn(resultTable, OV_ITEM_INT, DI_LOCK_TYPE) != 0) return 1;
        // Looked up after the new column is in, because the insertion at the front moved
        // lock_type.
        const int32_t from = ColOf(resultTable, "lock_type");
        int32_t previous = 0;
        for (uint32_t r = 0; r < rows; ++r) {
            const int32_t code = CellLong(resultTable, r, from);
            // Only 1 to 11 are lock types; any other code repeats the last valid one. Codes 5, 0,
            // 8 give 5, 5, 8, and rows before the first valid code get 0.
            if (code >= 1 && code <= 11) previous = code;
            resultTable->SetIntItem(r, 0, previous);
        }
    }
    if (ColOf(resultTable, "lock_result") >= 0) {
        if (PrependColumn(resultTable, OV_ITEM_INT, DI_LOCK_RESULT) != 0) return 1;
        int32_t previous = 0;
        int32_t from = ColOf(resultTable, "lock_result");
        for (uint32_t r = 0; r < rows; ++r) {
            previous = LockResultCode(CellLong(resultTable, r, from), previous);
            resultTable->SetIntItem(r, 0, previous);
        }
        if (PrependColumn(resultTable, OV_ITEM_INT, DI_LOCK_RESULT_SUMMARY) != 0) return 1;
        // The second new column has moved lock_result once more, so the position used for the
        // first loop is no longer right. The carried value starts again at 0 too.
        from = ColOf(resultTable, "lock_result");
        previous = 0;
        for (uint32_t r = 0; r < rows; ++r) {
            previous = LockResultSummaryCode(CellLong(resultTable, r, from), previous);
            resultTable->SetIntItem(r, 0, previous);
        }
    }
    // The application name is found through the catalog's process table by pid and kpid. It is
    // added only when the view shows it and the result names processes; a row whose process is not
    // found is skipped and gets no name written.
    if (IsDIinViewTable(DI_APPLICATION_NAME, 1) && ColOf(resultTable, "pid") >= 0) {
        if (PrependColumn(resultTable, OV_ITEM_STRING, DI_APPLICATION_NAME) != 0) return 1;
        const int32_t spidCol = ColOf(resultTable, "pid");
        const int32_t kpidCol = ColOf(resultTable, "kpid");
        ViewTable* processes = catalog != nullptr ? catalog->GetPtrProcessTable() : nullptr;
        for (uint32_t r = 0; processes != nullptr && r < rows; ++r) {
            uint32_t at = 0;
            if (FindProcess(processes, CellLong(resultTable, r, spidCol), kpidCol, CellLong(resultTable, r, kpidCol),
                            &at) != 0)
                continue;
            resultTable->SetStringItem(r, 0, TextOr(CatalogValue(processes, DI_CUR_APP_NAME, 1, at)));
        }
    }
    return 0;
}

// Maps every item to its column by name, then takes back the mappings that would read another
// summary's figures. Keys are kept, since rows are matched on them in every summary.
int32_t ViewTable::UnmapStatsNotInSummaryType(VKLTable* resultTable, int32_t summaryType)
{
    if (MapVTDIsToCRT(resultTable) != 0) return 1;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            if (item->GetResultColumn(s) == -1 || item->GetKeyFlag(s) == 1) continue;
            const int32_t name = item->GetSubDIName(s);
            bool keep = true;
            switch (name) {
            // The first filter names items whose summary is fixed by hand: lock counts come only
            // from the lock summary, and index and data page reads are each refused from the other
            // kind of page summary.
            case DI_LOCK_CNT: keep = summaryType == SUMMARY_LOCKS; break;
            case DI_PAGE_INDEX_LOGICAL_READ:
            case DI_PAGE_INDEX_PHYSICAL_READ:
            case DI_PAGE_INDEX_CACHE_READ: keep = summaryType != SUMMARY_PAGE_IO; break;
            case DI_PAGE_LOGICAL_READ:
            case DI_PAGE_PHYSICAL_READ:
            case DI_PAGE_CACHE_READ: keep = summaryType != SUMMARY_INDEX_PAGE_IO; break;
            case DI_PAGE_IO: keep = summaryType == SUMMARY_PAGE_IO; break;
            case DI_STP_NUM_TIMES_EXECUTED: keep = summaryType == SUMMARY_PROCEDURE_EXECUTIONS; break;
            default: break;
            }
            // Summaries share column names (CPU time and lock wait time,
            // page reads and statement page reads): a result is taken only
            // from the summary of its own group.
            const int32_t row = MasterTable::SearchMasterOnHeadStmt(name, MasterTable::kHeadSummary);
            if (keep && row != MasterTable::kNotFound) {
                // The second filter compares the item's counter group with the summary. An item of
                // group 8 belongs to SUMMARY_CPU_TIMES, so in a lock summary it is unmapped even
                // if a column has its name.
                const int32_t own = SummaryTypeOfGroup(MasterTable::Row(row).counterGroup);
                if (own != SUMMARY_NONE && own != summaryType) keep = false;
            }
            // -1 is the mark for an item without a column, the same one the loop skips above.
            if (!keep) item->SetResultColumn(s, -1);
        }
    }
    return 0;
}

// Gives the server's single row its select count as a sum over several result rows, which a plain
// merge of one row could not do. It writes straight into the item's list, without the row buffer.
int32_t ViewTable::MergeCountCRT(VKLTable* resultTable)
{
    const int32_t countCol = ColOfName(resultTable, DI_XACT_STMT_COUNT);
    const int32_t typeCol = ColOfName(resultTable, DI_XACT_STMT_TYPE);
    if (countCol < 0 || typeCol < 0) {
        trace(TRACE_ERR, "ERR: ViewTable::MergeCountCRT: no count or stmt_type column");
        return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_LOADDATAITEMS);
    }
    uint32_t sum = 0;
    for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r) {
        const int32_t type = CellLong(resultTable, r, typeCol);
        // Only these two statement types count. Rows of types 193, 7, 51 with counts 10, 5, 3 give
        // 13.
        if (type == 193 || type == 51) sum += static_cast<uint32_t>(CellLong(resultTable, r, countCol));
    }
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        if (item->GetName() != DI_XACT_SELECT) continue;
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            // Row 0 is the only row of a server view, and MergeSummaries has made sure it exists
            // before coming here.
            OVItem* value = item->GetPtrItemList(s)->operator[](0);
            if (value == nullptr) continue;
            if (value->GetItemTypeVal() == OV_ITEM_DOUBLE) value->SetOVDoubleItem(static_cast<double>(sum));
            if (value->GetItemTypeVal() == OV_ITEM_LONG) value->SetOVLongItem(static_cast<int32_t>(sum));
        }
    }
    return 0;
}

// Adds up the seconds and microseconds of all rows; 2 and 500000 make 2.5. A table split by
// procedure, or one without both time columns, leaves the totals untouched.
int32_t ViewTable::TryToCalculateCpuTotalTime(VKLTable* resultTable)
{
    if (ColOf(resultTable, "procid") >= 0) return 0;
    const int32_t sCol = ColOf(resultTable, "time_s");
    const int32_t uCol = ColOf(resultTable, "time_us");
    if (sCol < 0 || uCol < 0) return 0;
    double total = 0;
    for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r)
        total += CellLong(resultTable, r, sCol) + CellLong(resultTable, r, uCol) / 1000000.0;
    // The sample total is replaced on each call, while the session total keeps growing over the
    // refreshes.
    sampleCpuTotal_ = total;
    sessionCpuTotal_ += total;
    return 0;
}

// The counterpart of ImplyVKRKeyColumns for the snapshot tables: it derives lock status, lock type
// and process state as key columns in front of the raw ones. Here each row stands alone and no
// value is carried on from the row before.
int32_t ViewTable::ImplyZNEnumKeyColumn(VKLTable* resultTable)
{
    if (resultTable == nullptr || !resultTable->IsPopulate()) return 1;
    const uint32_t rows = resultTable->GetRowCount();
    if (ColOf(resultTable, "blockingpid") >= 0 && ColOf(resultTable, "syslock_type") >= 0) {
        if (PrependColumn(resultTable, OV_ITEM_INT, DI_LOCK_STATUS) != 0) return 1;
        const int32_t from = ColOf(resultTable, "syslock_type");
        for (uint32_t r = 0; r < rows; ++r) {
            const int32_t t = CellLong(resultTable, r, from);
            const bool requested = (t & 0x400) != 0;
            const bool blocked = (t & 0x100) != 0;
            // The two bits give four states: 0x400 with 0x100 is 4, 0x400 alone is 3, 0x100 alone
            // is 1, neither is 2. A syslock_type of 0x503 therefore gives status 4.
            resultTable->SetIntItem(r, 0, requested ? (blocked ? 4 : 3) : (blocked ? 1 : 2));
        }
    }
    if (ColOf(resultTable, "syslock_type") >= 0) {
        if (PrependColumn(resultTable, OV_ITEM_INT, DI_LOCK_TYPE) != 0) return 1;
        const int32_t from = ColOf(resultTable, "syslock_type");
        for (uint32_t r = 0; r < rows; ++r) {
            // The type is in the low four bits, below the status bits: 0x503 gives 3. Values 0 and
            // 12 to 15 are no lock type and become 0.
            const int32_t t = CellLong(resultTable, r, from) & 0xF;
            resultTable->SetIntItem(r, 0, t >= 1 && t <= 11 ? t : 0);
        }
    }
    if (ColOf(resultTable, "sysprocess_status") >= 0) {
        if (PrependColumn(resultTable, OV_ITEM_INT, DI_PROC_STATE) != 0) return 1;
        const int32_t from = ColOf(resultTable, "sysprocess_status");
        for (uint32_t r = 0; r < rows; ++r) {
            const auto state = ProcessStateFromStatus(CellText(resultTable, r, from));
            if (!state) {
                trace(TRACE_ERR, "ERR: unrecognized sysprocess_status \"%s\"", CellText(resultTable, r, from));
                return 1;
            }
            resultTable->SetIntItem(r, 0, *state);
        }
    }
    return 0;
}

// ---- one refresh ---------------------------------------------------------------

int32_t ViewTable::EvenOutLists(const DataItem* item)
{
    // A table without rows takes its row count from the first list of the item just filled, and
    // each such row gets its flags. A table that already has rows keeps its count, and the lists
    // are fitted to it instead.
    if (rowCount_ == 0 && item != nullptr && item->GetPtrItemList(0) != nullptr) {
        const uint32_t n = item->GetPtrItemList(0)->GetCount();
        for (uint32_t r = 0; r < n; ++r) {
            if (RowCreateFlags(nullptr) != 0) return 1;
        }
        rowCount_ = n;
    }
    // A row is the same position in every list, so all lists must have the same length. With 3
    // rows, a list of 5 loses its last two values and a list of 1 gets two items of its own type
    // without a value.
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* d = dataItems_[i];
        for (uint32_t s = 0; s < d->GetNumSubDIs(); ++s) {
            ItemList* list = d->GetPtrItemList(s);
            const OVItem* buffer = d->GetPtrTypedValue(s);
            if (list == nullptr || buffer == nullptr) continue;
            while (list->GetCount() > rowCount_) list->RemoveAndDestroyAt(list->GetCount() - 1);
            while (list->GetCount() < rowCount_) {
                if (list->Insert(MakeOVItem(buffer->GetItemTypeVal(), nullptr)) != 0)
                    return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
            }
        }
    }
    return 0;
}

int32_t ViewTable::FillAndEvenOut(DataItem* item, bool fromCounters, ViewCatalog* catalog, ViewCounters* counters)
{
    if (item == nullptr) return 1;
    int32_t rc = 1;
    if (fromCounters) {
        rc = counters != nullptr ? counters->FillDataItemWithValues(item) : 1;
    } else {
        rc = catalog != nullptr ? catalog->FillDataItemWithValues(item) : 1;
    }
    // Whatever was filled, every list keeps one value per row.
    const int32_t even = EvenOutLists(item);
    // A failed fill is still reported after the lists have been evened out, so the caller gets an
    // error but a table of consistent shape.
    return rc != 0 ? 1 : even;
}

// Must be called after FillResTabBuffer and before MergeBufferRow, so that the flags are in place
// when the row is searched for. A key the view does not have is skipped.
void ViewTable::IgnoreProcessKeys()
{
    // Processes of one application fall into one row.
    for (int32_t name : {DI_SPID, DI_KPID}) {
        DataItem* item = GetPtrDataItem(name);
        if (item != nullptr) item->SetDontCareFlag(0, 1);
    }
}

int32_t ViewTable::MergeLiveRows(ViewCatalog* catalog, VKLTable* resultTable, bool applicationRows,
                                 PruneKeys* prune)
{
    // Rows of processes that ended since the catalog's process load are
    // not merged.
    ViewTable* processes = catalog != nullptr ? catalog->GetPtrProcessTable() : nullptr;
    const int32_t spidCol = ColOf(resultTable, "pid");
    const int32_t kpidCol = ColOf(resultTable, "kpid");
    // The catalog's table is set up for the search at the first row that
    // needs it, once. Only a table that is its own catalog changes under
    // its merge: it is set up again for every row, and its rows are merged
    // the long way.
    std::optional<ProcessLookup> lookup;
    std::optional<KeyFinder> finder;
    const bool steady = processes != this && GatherMapped();
    // Rows merged the long way, or fewer row keys than rows, end the row
    // keys.
    if (prune != nullptr && (!steady || rowKeys_.size() != rowCount_)) prune->rowsExact = false;
    const std::vector<uint64_t>* liveKeys = prune != nullptr && prune->liveInOrder ? &liveKeys_ : nullptr;
    // A catalog in key order is asked through its keys, and searched itself
    // only for the last process looked up, which leaves it as the searches
    // of every row would. A lookup by spid and kpid takes the prune's live
    // keys where they stand for the catalog's rows; otherwise the keys are
    // gathered from the catalog at the first lookup.
    bool byKeys = false;
    const std::vector<uint64_t>* keys = &keys_;
    std::pair<int32_t, int32_t> last{0, 0};
    uint64_t previous = 0;
    auto known = keys->cbegin();
    int32_t result = 0;
    for (uint32_t r = 0; r < resultTable->GetRowCount(); ++r) {
        // A row whose keys are not numbers cannot be matched to a process:
        // the answer cannot be read, rather than the row being passed over
        // as a process that ended.
        const OVItem* spidCell = Cell(resultTable, r, spidCol);
        const OVItem* kpidCell = kpidCol >= 0 ? Cell(resultTable, r, kpidCol) : nullptr;
        if (!IsKeyCell(spidCell) || (kpidCol >= 0 && !IsKeyCell(kpidCell))) {
            result = 1;
            continue;
        }
        uint32_t at = 0;
        const int32_t spid = LongOr(spidCell, 0);
        const int32_t kpid = LongOr(kpidCell, 0);
        if (processes == nullptr) continue;
        if (!lookup) {
            lookup.emplace(processes, kpidCol >= 0);
            if (steady && kpidCol >= 0 && liveKeys != nullptr && MirrorsLiveKeys(*processes, *liveKeys)) {
                keys = liveKeys;
                byKeys = true;
            } else {
                byKeys = steady && GatherProcessKeys(*processes, kpidCol >= 0, &keys_);
            }
            known = keys->cbegin();
        } else if (processes == this) {
            lookup.emplace(processes, kpidCol >= 0);
        }
        if (byKeys) {
            last = {spid, kpid};
            const uint64_t key = OrderedPair(spid, kpidCol >= 0 ? kpid : 0);
            // Rows mostly come in key order: the walk goes on from the last
            // key found and goes back only for a row that sorts before it.
            known = key < previous ? std::lower_bound(keys->cbegin(), keys->cend(), key)
                                   : GallopTo(known, keys->cend(), key);
            previous = key;
            if (known == keys->cend() || *known != key) continue;
        } else if (lookup->Find(spid, kpid, &at) != 0) {
            continue;
        }
        if (MergeResultRow(resultTable, r, applicationRows, steady ? &finder : nullptr, prune) != 0) result = 1;
    }
    if (byKeys) {
        uint32_t at = 0;
        lookup->Find(last.first, last.second, &at);
    }
    return result;
}

int32_t ViewTable::MergeSummaries(ViewCatalog* catalog, ServerControl* serverControl, int32_t level,
                                  int32_t viewClass, PruneKeys* prune)
{
    const bool serverRow = level == LEVEL_SERVER && viewClass == KIND_RESULTS;
    // Rows made here are none of the prune's.
    if (prune != nullptr && rowCount_ == 0 && (serverRow || level == LEVEL_ENG)) prune->rowsExact = false;
    if (serverRow && rowCount_ == 0) {
        if (RowCreateEmptyAt(0) != 0 || RowCreateFlagsAt(0) != 0) return 1;
    } else if (level == LEVEL_ENG && rowCount_ == 0 && catalog != nullptr) {
        const uint32_t engines = catalog->GetNumEngines();
        for (uint32_t e = 0; e < engines; ++e) {
            if (RowCreateEmptyAt(rowCount_) != 0 || RowCreateFlagsAt(rowCount_ - 1) != 0) return 1;
        }
        DataItem* engine = GetPtrDataItem(DI_ENGINE_NUM, 1);
        if (engine != nullptr && FillAndEvenOut(engine, false, catalog, nullptr) != 0) return 1;
    }
    OVCommandHandler* handler =
        serverControl != nullptr ? serverControl->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_SUMMARY) : nullptr;
    if (handler == nullptr) return 1;
    for (uint32_t k = 0; k < summaries_.GetCount(); ++k) {
        const SummaryObj* summary = summaries_.At(k);
        VKLTable* table = nullptr;
        for (uint32_t t = 0; t < handler->GetTableCount() && table == nullptr; ++t) {
            VKLTable* candidate = handler->GetTable(t);
            if (candidate == nullptr || !candidate->IsPopulate() || candidate->GetRowCount() == 0) continue;
            const int32_t col = ColOfName(candidate, DI_VKRSUMMARY_ID);
            if (col >= 0 && CellLong(candidate, 0, col) == summary->GetSummaryId()) table = candidate;
        }
        if (table == nullptr) continue;  // nothing for this view this time
        const int32_t type = summary->GetSummaryType();
        if (FixVKRColDefinCRT(table) != 0 || FixErroneousDbidsinCRT(catalog, table) != 0 ||
            ImplyVKRKeyColumns(catalog, table) != 0)
            return 1;
        UnmapStatsNotInSummaryType(table, type);
        // CPU totals come from the CPU-time summary alone, at every level.
        if (type == SUMMARY_CPU_TIMES && IsDIinViewTable(DI_CPU_PCT)) TryToCalculateCpuTotalTime(table);
        if (serverRow) {
            if (type == SUMMARY_STATEMENT_EXECUTIONS) {
                MergeCountCRT(table);
            } else if (table->GetRowCount() > 0 && FillResTabBuffer(table, 0) == 0) {
                RowUpdateResultsAt(0);
                RowClearDeleteFlagAt(0);
            }
        } else if (HasProcDIsinVT()) {
            if (!IsDIinCRT(DI_SPID, table) || !IsDIinCRT(DI_KPID, table)) {
                trace(TRACE_ERR, "ERR: ViewTable::LoadDataItems: process summary without pid or kpid");
                return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_LOADDATAITEMS);
            }
            if (MergeLiveRows(catalog, table, level == LEVEL_APPLICATION, prune) != 0) return 1;
        } else {
            MergeRows(table, false);
        }
    }
    return 0;
}

int32_t ViewTable::MergeZarnexTables(ViewCatalog* catalog, ServerControl* serverControl, int32_t level,
                                     PruneKeys* prune)
{
    if (IsDIinViewTable(DI_LOCK_STATUS_CNT) && rowCount_ == 0) {
        if (PrepareVTforLockStatusCount(catalog) != 0) return 1;
    } else if (IsDIinViewTable(DI_PROC_STATE_CNT) && rowCount_ == 0) {
        if (PrepareVTforProcStateCount(catalog) != 0) return 1;
    }
    OVCommandHandler* handler =
        serverControl != nullptr ? serverControl->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT) : nullptr;
    if (handler == nullptr) return 1;
    IntList& viewIds = handler->GetViewIds();
    for (uint32_t t = 0; t < handler->GetTableCount() && t < viewIds.GetCount(); ++t) {
        const int* id = viewIds.At(t);
        VKLTable* table = handler->GetTable(t);
        if (id == nullptr || *id != viewId_ || table == nullptr || !table->IsPopulate()) continue;
        ImplyZNEnumKeyColumn(table);
        MapVTDIsToCRT(table);
        if (!HasProcDIsinVT() || level == LEVEL_APPLICATION) {
            MergeRows(table, level == LEVEL_APPLICATION);
            continue;
        }
        if (!IsDIinCRT(DI_SPID, table)) return 1;
        if (MergeLiveRows(catalog, table, false, prune) != 0) return 1;
    }
    return 0;
}

// Fills the items computed from the catalog, in one of two ways: whole lists at once for views
// built from the catalog or of engine or server level, and otherwise row by row data added to the
// rows the other sources have merged.
int32_t ViewTable::LoadComputed(ViewCatalog* catalog, int32_t level, int32_t viewClass)
{
    const bool summary = NeedsUpdate(SOURCE_SUMMARY) != 0;
    const bool counter = NeedsUpdate(SOURCE_COUNTER) != 0;
    const bool zarnex = NeedsUpdate(SOURCE_ZN) != 0;
    // True for key views, and for views that need cached names but have neither summary nor
    // snapshot data to supply their rows.
    const bool catalogOnly = viewClass == KIND_KEYS ||
                             ((NeedsProcCache() || NeedsAppCache() || NeedsDbCache(1) || NeedsDbCache(2) ||
                               NeedsDbObjCache(1) || NeedsDbObjCache(2)) &&
                              !summary && !zarnex);
    if (catalogOnly || (level == LEVEL_SERVER && !summary && !counter && !zarnex)) {
        // Rebuilt from the catalog every time.
        SetAllDeleteRowFlags(VT_ROW_DELETE);
        if (DeleteMarkedRows() != 0) return 1;
    }
    // Engine rows come this way without being emptied above, so they keep the results merged into
    // them earlier in the refresh.
    if (catalogOnly || level == LEVEL_ENG || level == LEVEL_SERVER) {
        const DataItem* first = nullptr;
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
            DataItem* item = dataItems_[i];
            if (item->GetSource() != SOURCE_VKL) continue;
            if (catalog == nullptr || catalog->FillDataItemWithValues(item) != 0) return 1;
            if (first == nullptr) first = item;
        }
        // If the table has no rows yet, the length of the first item's list becomes the row count;
        // otherwise that list is fitted to the rows like the others.
        return EvenOutLists(dataItems_.IsEmpty() ? first : dataItems_.At(0));
    }
    if (NeedsProcCache() && LoadCacheProcessData(catalog != nullptr ? catalog->GetPtrProcessTable() : nullptr) != 0)
        return 1;
    if (NeedsAppCache() && LoadCacheAppData(catalog != nullptr ? catalog->GetPtrApplicationTable() : nullptr) != 0)
        return 1;
    if (NeedsDbCache(1) && LoadCacheDbData(catalog, 1) != 0) return 1;
    if (NeedsDbCache(2) && LoadCacheDbData(catalog, 2) != 0) return 1;
    if (NeedsDbObjCache(1) && LoadCacheDbObjData(catalog, 1) != 0) return 1;
    if (NeedsDbObjCache(2) && LoadCacheDbObjData(catalog, 2) != 0) return 1;
    return 0;
}

int32_t ViewTable::LoadDataItems(ViewCatalog* catalog, ViewCounters* counters, ServerControl* serverControl)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::LoadDataItems");
    const int32_t level = GetLevel();
    const int32_t viewClass = GetViewClass();
    const int32_t persists = DataPersists();
    sampleCpuTotal_ = 0;

    bool showEveryProcess = false;
    bool cleared = false;
    // What the prune read, for the merges below.
    PruneKeys prune;
    if (HasProcDIsinVT()) {
        // Released on every way out, and as soon as it has served.
        std::unique_ptr<VKLTable> live;
        if (catalog == nullptr || catalog->ExportProcessTable(&live) != 0 || !live) return 1;
        const bool addMissing = IsDIinViewTable(DI_CONNECT_TIME) && impliedConnectTime_ == 0;
        // Unless rows are to be added, the prune's walk over the rows also
        // clears their results, while their values are at hand. Both
        // prunes are one walk, whatever the order of the rows.
        std::vector<ItemList*> results;
        cleared = !addMissing && ListsEven() && GatherResultLists(&results);
        if (PruneRows(live.get(), cleared ? &results : nullptr, &prune) != 0) return 1;
        if (addMissing) {
            prune.rowsExact = false;
            if (AddMissingSpids(live.get()) != 0) return 1;
            // Every row left is a live process's, and each is shown.
            showEveryProcess = true;
        }
    }
    if (!cleared) ClearResultsDataItems();
    if (persists == 0 && !showEveryProcess) SetAllDeleteRowFlags(VT_ROW_MAYBE_DELETE);

    if (NeedsUpdate(SOURCE_SUMMARY) && MergeSummaries(catalog, serverControl, level, viewClass, &prune) != 0)
        return 1;
    // The rows' keys are kept in step by the summaries' merges alone.
    prune.rowsExact = false;

    if (NeedsUpdate(SOURCE_COUNTER)) {
        const DataItem* last = nullptr;
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
            DataItem* item = dataItems_[i];
            if (item->GetSource() != SOURCE_COUNTER) continue;
            if (counters == nullptr || counters->FillDataItemWithValues(item) != 0) {
                EvenOutLists(item);
                return 1;
            }
            if (item->GetName() == DI_MOST_ACT_DEV_NAME) {
                OVItem* text = (*item->GetPtrItemList(0))[0];
                if (text != nullptr && text->GetItemTypeVal() == OV_ITEM_STRING) {
                    const char* position = text->GetOVStringItem();
                    char* end = nullptr;
                    const long index = std::strtol(position, &end, 10);
                    const char* name = end != position && index >= 0 && catalog != nullptr
                                           ? catalog->GetDeviceName(static_cast<uint32_t>(index))
                                           : nullptr;
                    text->SetOVStringItem(name != nullptr ? name : "");
                }
            }
            last = item;
        }
        if (EvenOutLists(last) != 0) return 1;
    }

    if (NeedsUpdate(SOURCE_ZN)) {
        if (MergeZarnexTables(catalog, serverControl, level, &prune) != 0) return 1;
        // A plan query that fails has been reported where it failed and
        // costs only the plan texts from its row on: the rows and their
        // other values are loaded all the same.
        CorrelateQueryPlanText(serverControl);
    }

    if (NeedsUpdate(SOURCE_VKL) && LoadComputed(catalog, level, viewClass) != 0) return 1;

    if (persists == 0) {
        PromoteMaybeDeleteFlags();
        if (DeleteMarkedRows() != 0) return 1;
    }
    return 0;
}
