// ViewTable: the library's keyed row table. Its columns are DataItems; a
// row is one combination of key values with the results that belong to it.
// Each sub-column keeps its values in a random-access list (entry i is row
// i's value), beside two per-row flag lists: the delete flag (0 keep,
// 1 delete unless this refresh touches the row, 2 delete) and the
// do-lookup flag (1 while a catalog name lookup for the row is to be
// retried). After every complete row operation every value list and both
// flag lists hold exactly GetNumRows() entries.
//
// Rows that the merges keep are in ascending order of the key: the first
// sub-columns of the data items, in table order, that are keys, are mapped
// to the current result table and are not marked don't-care. The buffer
// (each sub-column's typed value) holds one result row while it is compared
// with or written into the rows.
//
// A table takes no lock: it is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "src/core/Base.h"
#include "src/core/ItemList.h"
#include "src/core/MemberLists.h"
#include "src/core/VKLTable.h"

class DataItem;
class DataItemLiteList;
class ServerControl;
class ViewCatalog;
class ViewCounters;

// One column a table is declared with.
struct VKL_dataitem_members_struct {
    int32_t name;
    int32_t stat;
    int32_t source;
    int32_t level;
};

// Function ids of the table's reports.
inline constexpr int32_t FID_VIEWTABLE = 119;
inline constexpr int32_t FID_VIEWTABLE_LOADCACHEDB = 126;
inline constexpr int32_t FID_VIEWTABLE_LOADCACHEPROCESS = 129;
inline constexpr int32_t FID_VIEWTABLE_LOADCACHEAPP = 130;
inline constexpr int32_t FID_VIEWTABLE_LOADDATAITEMS = 131;
inline constexpr int32_t FID_VIEWTABLE_MERGEPROCCRT = 132;
inline constexpr int32_t FID_VIEWTABLE_LOCKSTATUSCOUNT = 133;
inline constexpr int32_t FID_VIEWTABLE_PROCSTATECOUNT = 134;
inline constexpr int32_t FID_VIEWTABLE_UPDATEKEYSANDRESULTS = 135;
inline constexpr int32_t FID_VIEWTABLE_UPDATERESULTS = 136;
inline constexpr int32_t FID_VIEWTABLE_SETDONTCARE = 138;

// Delete flag values.
inline constexpr int32_t VT_ROW_KEEP = 0;
inline constexpr int32_t VT_ROW_MAYBE_DELETE = 1;
inline constexpr int32_t VT_ROW_DELETE = 2;

class ViewTable : public Base {
public:
    // catalog is what a view's table reads the client's catalog through
    // (not owned), null for the catalog's own tables.
    ViewTable(ViewCatalog* catalog, Error* error);
    ~ViewTable();
    ViewTable(const ViewTable&) = delete;
    ViewTable& operator=(const ViewTable&) = delete;

    // ---- columns -------------------------------------------------------
    // Adds each member as a column, or overwrites the source and level of
    // the column it already is; 1 when one could not be made (the others
    // are still added) and at once for a null array or a count below 1.
    int32_t AddDataItems(const VKL_dataitem_members_struct* members, int32_t count);
    int32_t AddDataItems(const VKL_dataitem_members_struct& member);
    // Appends one column per element; refused on an empty list or a table
    // that already has columns.
    int32_t AddDataItems(const DataItemLiteList& list);
    int32_t AddSummaryId(int32_t summaryId, int32_t summaryType);

    DataItem* GetPtrDataItem(int32_t name, int32_t stat) const;
    DataItem* GetPtrDataItem(int32_t name) const;
    // 0 and its position, or 1 and index 0.
    int32_t GetIndexGivenDataItem(int32_t name, int32_t stat, uint32_t* index) const;
    int32_t IsDIinViewTable(int32_t name) const;
    int32_t IsDIinViewTable(int32_t name, int32_t stat) const;
    // 1 when the result table has a column named as the item's result
    // column in the catalog.
    int32_t IsDIinCRT(int32_t name, VKLTable* resultTable) const;

    // 4 application, 3 process, 2 object, 12 engine, 1 server.
    int32_t GetLevel() const;
    // 1 keys only, 2 results only, 3 both; 0 (reported) for an empty table.
    int32_t GetViewClass();
    // 1 when rows persist from refresh to refresh.
    int32_t DataPersists();
    int32_t NeedsUpdate(int32_t source) const;
    int32_t HasProcDIsinVT() const;
    int32_t HasObjDIsinVT() const;
    int32_t HasOnlyProcKeysinVT() const;

    uint32_t GetNumRows() const { return rowCount_; }
    DataItemList* GetPtrDataItemList() { return &dataItems_; }
    const DataItemList* GetPtrDataItemList() const { return &dataItems_; }
    SummaryList* GetPtrSummaryList() { return &summaries_; }
    ViewCatalog* GetPtrCatalog() const { return catalog_; }

    int32_t GetViewId() const { return viewId_; }
    void SetViewId(int32_t id) { viewId_ = id; }
    int32_t GetImpliedConnectTime() const { return impliedConnectTime_; }
    void SetImpliedConnectTime(int32_t flag) { impliedConnectTime_ = flag; }
    double GetSampleCpuTotalTime() const { return sampleCpuTotal_; }
    double GetSessionCpuTotalTime() const { return sessionCpuTotal_; }

    // ---- result tables and the buffer ----------------------------------
    // Maps every sub-column to the first result column of its name (or -1)
    // and clears every don't-care flag; 0, 1 for a null or empty table.
    int32_t MapVTDIsToCRT(VKLTable* resultTable);
    // Copies a result row into the buffers of the mapped sub-columns; 0 or
    // 1 for a row out of range.
    int32_t FillResTabBuffer(VKLTable* resultTable, uint32_t row);
    // Points the view item's current list at the table's first value list
    // of the same pair; 1 when the table has no such column.
    int32_t MapVDItoVTDI(DataItem* viewDataItem);
    int32_t SetDontCareFlag(int32_t name, int32_t value);
    void SetDontCareFlags(int32_t value);

    // ---- finding rows ----------------------------------------------------
    // 0 buffer before the row, 1 equal, 2 after.
    int32_t CompareVTBufferToRow(uint32_t row) const;
    // 0 and the row when the buffer's key is present; 1 and the position
    // to insert it at otherwise.
    int32_t BinaryFindRow(uint32_t* index) const;
    // Walks forward from row 0 (mode 0) or from *index (mode 1).
    int32_t LinearFindRow(uint32_t* index, int32_t mode) const;

    // The searches above, made ready for many searches with one key: the
    // sub-columns that take part are gathered when it is made, and each
    // search reads the buffers afresh. It is valid while the table's data
    // items, don't-care flags and result columns stay as they were.
    class KeyFinder {
    public:
        explicit KeyFinder(const ViewTable& table);
        // As CompareVTBufferToRow, BinaryFindRow and LinearFindRow.
        int32_t Compare(uint32_t row) const;
        int32_t Find(uint32_t* index) const;
        int32_t FindFrom(uint32_t* index, int32_t mode) const;
        // Whether the key is two numbers, compared in the values of first
        // and then second.
        bool IsPair(const ItemList* first, const ItemList* second) const;
        // The buffers of such a key as one number that sorts as they do.
        uint64_t BufferPair() const;
        // As Find for such a key, each row's values given as rowKeys[row]
        // (as BufferPair gives the buffers), when every row's values are
        // of their buffers' kinds; Find when rowKeys does not have one key
        // per row.
        int32_t FindPair(const std::vector<uint64_t>& rowKeys, uint64_t key, uint32_t* index) const;

    private:
        // A key with more parts than this is compared the long way.
        static constexpr uint32_t kMaxParts = 8;
        struct Part {
            const OVItem* buffer;
            const ItemList* values;
            int kind;
        };
        int32_t CompareNumbers(uint32_t row) const;
        template <class Cmp>
        int32_t Search(Cmp compare, uint32_t* index) const;

        const ViewTable& table_;
        Part parts_[kMaxParts];  // the first count_ are set
        uint32_t count_ = 0;
        bool complete_ = true;
        bool numbers_ = false;  // complete, and every part a long or an enumeration
    };

    // ---- rows --------------------------------------------------------------
    // Each inserts in every sub-column or in none.
    int32_t RowCreateEmptyAt(uint32_t index);
    int32_t RowInsertAt(uint32_t index);
    // Appends both flags (0) and gives the new row's position; a row whose
    // values were appended to the value lists directly is counted by it.
    int32_t RowCreateFlags(uint32_t* index);
    int32_t RowCreateFlagsAt(uint32_t index);
    int32_t RowUpdateResultsAt(uint32_t index);
    int32_t RowUpdateKeysAndResultsAt(uint32_t index);
    int32_t RowDeleteAt(uint32_t index);
    int32_t RowClearDeleteFlagAt(uint32_t index);
    void SetAllDeleteRowFlags(int32_t value);
    void PromoteMaybeDeleteFlags();
    // Deletes every row flagged 2, in one pass over each list.
    int32_t DeleteMarkedRows();
    int32_t RowSetDoLookupFlagAt(uint32_t index, int32_t value);
    uint32_t GetDoLookupCount() const;
    int32_t PopulateRowRetryList();
    void ClearResultsDataItems();
    void CleanOutTable();

    // The flags of a row (0 past the rows) and the lists' lengths.
    int32_t GetDeleteFlagAt(uint32_t index) const;
    int32_t GetDoLookupFlagAt(uint32_t index) const;
    uint32_t GetNumDeleteFlags() const { return static_cast<uint32_t>(deleteFlags_.size()); }
    uint32_t GetNumDoLookupFlags() const { return static_cast<uint32_t>(doLookupFlags_.size()); }
    const std::vector<uint32_t>& GetRowRetryList() const { return rowRetry_; }

    // ---- merging (one refresh) ---------------------------------------------
    // A refresh's load and calculation, reading the catalog through
    // catalog (the client's cache, or a stand-in).
    int32_t LoadDataItems(ViewCatalog* catalog, ViewCounters* counters, ServerControl* serverControl);
    int32_t CalculateDataItems(ViewCatalog* catalog);

    // The catalog's merges.
    int32_t InsertCRT(VKLTable* resultTable);
    int32_t MergeDbObjCRT(VKLTable* resultTable);
    int32_t MergeProcCRT(VKLTable* resultTable);

    // The steps of a load, callable on their own.
    int32_t FixVKRColDefinCRT(VKLTable* resultTable);
    int32_t FixErroneousDbidsinCRT(ViewCatalog* catalog, VKLTable* resultTable);
    int32_t ImplyVKRKeyColumns(ViewCatalog* catalog, VKLTable* resultTable);
    int32_t UnmapStatsNotInSummaryType(VKLTable* resultTable, int32_t summaryType);
    int32_t MergeCountCRT(VKLTable* resultTable);
    int32_t TryToCalculateCpuTotalTime(VKLTable* resultTable);
    int32_t ImplyZNEnumKeyColumn(VKLTable* resultTable);
    // The summary type of the result table's summary id, 0 when the table
    // carries none of this table's summaries.
    int32_t IsCRTofThisSummaryType(VKLTable* resultTable);

    // ---- catalog rows and pruning ------------------------------------------
    int32_t PruneDeadSpids(VKLTable* liveProcesses);
    int32_t PruneDeadSpidsFaster(VKLTable* liveProcesses);
    int32_t OkayToUsePruneDeadSpidsFaster() const;
    int32_t AddMissingSpids(VKLTable* liveProcesses);
    int32_t NeedsProcCache() const;
    int32_t NeedsAppCache() const;
    int32_t NeedsDbCache(int32_t kind) const;
    int32_t NeedsDbObjCache(int32_t kind) const;
    int32_t LoadCacheProcessData(ViewTable* processTable);
    int32_t LoadCacheAppData(ViewTable* applicationTable);
    int32_t LoadCacheDbData(ViewCatalog* catalog, int32_t kind);
    int32_t LoadCacheDbObjData(ViewCatalog* catalog, int32_t kind);
    int32_t PrepareVTforLockStatusCount(ViewCatalog* catalog);
    int32_t PrepareVTforProcStateCount(ViewCatalog* catalog);
    int32_t CorrelateQueryPlanText(ServerControl* serverControl);

private:
    int32_t Report(int32_t code, int32_t functionId) const;
    // The rows' value lists all hold rowCount_ entries: the shortest list
    // of the table, or rowCount_ when there is none shorter.
    uint32_t RowsWalkable() const;
    // Every value list and both flag lists hold exactly the row count.
    bool ListsEven() const;
    // Inserts a row of values (buffer copies where fromBuffer and mapped,
    // else empty) at index, in every sub-column or none.
    int32_t InsertRowValues(uint32_t index, bool fromBuffer);
    int32_t UpdateRow(uint32_t index, bool keysToo, int32_t functionId);
    // A sub-column mapped to the current result table (result column not
    // -1), as a row's fill and update walk them.
    struct MappedColumn {
        OVItem* buffer;  // may be null
        ItemList* list;
        int32_t column;
        bool replace;  // a long that several rows replace rather than sum
        bool key;
    };
    // Gathers the mapped sub-columns, in table order; false (none kept)
    // when there is no room. The fill and the update below walk what was
    // gathered last, so that the rows of one result table gather once.
    bool GatherMapped();
    int32_t FillFromMapped(VKLTable* resultTable, uint32_t row);
    int32_t UpdateFromMapped(uint32_t index, bool keysToo, int32_t functionId);
    // Merges the buffer: found rows are updated, new ones inserted.
    int32_t MergeBufferRow();
    // What a refresh's prune read, for its merges to use rather than read
    // the catalog's and the table's own values again.
    struct PruneKeys {
        // liveKeys_ are numbers, one per live process in the live table's
        // order, which was ascending.
        bool liveInOrder = false;
        // rowKeys_ hold each row's (spid, kpid) (as OrderedPair) in row
        // order, every row's values being of their buffers' kinds; the
        // live-row merges keep them so, and any other change of the rows
        // ends it.
        bool rowsExact = false;
        const ItemList* spids = nullptr;
        const ItemList* kpids = nullptr;
    };
    // Fills the buffer from a result row and merges it; at application
    // level the process keys are ignored first. With a finder the mapped
    // sub-columns gathered by the caller are used and the key's parts are
    // gathered at the first row, and the row is found among the prune's
    // row keys where they hold for that key; without one everything is
    // done the long way. 1 when the row could not be read.
    int32_t MergeResultRow(VKLTable* resultTable, uint32_t row, bool applicationRows,
                           std::optional<KeyFinder>* finder, PruneKeys* prune);
    // Every row of a result table, one after the other.
    int32_t MergeRows(VKLTable* resultTable, bool applicationRows);
    // Inserts the buffer as a new row with flags at index.
    int32_t InsertBufferRowWithFlags(uint32_t index);
    // Looks the buffer's (spid, kpid) up in the process table prepared by
    // PrepareProcessLookup: 0 found.
    int32_t FindLiveProcess(ViewTable* processTable, VKLTable* resultTable, uint32_t row);
    int32_t PrepareProcessCompare(VKLTable* liveProcesses);
    // Prunes as PruneDeadSpids; with result lists (of a table whose every
    // list holds one value per row) it also clears each walked row's
    // results as ClearResultsDataItems does. The live keys it reads are
    // kept in liveKeys_ and, with prune, the kept rows' keys in rowKeys_;
    // prune tells what holds of them.
    int32_t PruneRows(VKLTable* liveProcesses, const std::vector<ItemList*>* resultLists, PruneKeys* prune);
    // The value lists ClearResultsDataItems clears; false (none) when there
    // is no room.
    bool GatherResultLists(std::vector<ItemList*>* lists);
    // Brings every value list to the row count (empty values appended,
    // surplus values dropped) after values were filled in wholesale; a
    // table without rows first takes its row count from item's first list
    // and gives every new row its flags.
    int32_t EvenOutLists(const DataItem* item);
    int32_t PrepareCountView(ViewCatalog* catalog, int32_t keyName, int32_t countName, uint32_t rows,
                             int32_t functionId);
    // Fills one data item from the catalog or the counters, then evens out.
    int32_t FillAndEvenOut(DataItem* item, bool fromCounters, ViewCatalog* catalog, ViewCounters* counters);
    // prune: what this refresh's prune read (see PruneKeys), or null.
    int32_t MergeSummaries(ViewCatalog* catalog, ServerControl* serverControl, int32_t level, int32_t viewClass,
                           PruneKeys* prune);
    int32_t MergeZarnexTables(ViewCatalog* catalog, ServerControl* serverControl, int32_t level, PruneKeys* prune);
    // Merges the rows of live processes only. A process is looked up among
    // the prune's live keys when they are in order, the lookup is by spid
    // and kpid and the catalog's process table bears them out (its row
    // count, its first and last keys); else the catalog is asked.
    int32_t MergeLiveRows(ViewCatalog* catalog, VKLTable* resultTable, bool applicationRows, PruneKeys* prune);
    void IgnoreProcessKeys();
    int32_t LoadComputed(ViewCatalog* catalog, int32_t level, int32_t viewClass);

    DataItemList dataItems_;
    std::vector<int32_t> deleteFlags_;
    std::vector<int32_t> doLookupFlags_;
    int32_t viewId_ = 0;
    int32_t impliedConnectTime_ = 0;
    double sampleCpuTotal_ = 0;
    double sessionCpuTotal_ = 0;
    ViewCatalog* catalog_ = nullptr;  // not owned
    std::vector<uint32_t> rowRetry_;
    uint32_t rowCount_ = 0;
    // Where the next search is likely to land: rows mostly arrive in key
    // order, one after the other.
    mutable uint32_t findHint_ = 0;
    SummaryList summaries_;
    std::vector<int32_t> dbRetry_;
    std::vector<std::pair<int32_t, int32_t>> objRetry_;
    std::vector<MappedColumn> mapped_;
    std::vector<MappedColumn> mappedResults_;  // those that are not keys
    // The sorted keys of the last prune, the keys of the rows it kept (see
    // PruneKeys), and those the last live-row merge gathered from the
    // catalog, kept for the room.
    std::vector<uint64_t> liveKeys_;
    std::vector<uint64_t> rowKeys_;
    std::vector<uint64_t> keys_;
};
