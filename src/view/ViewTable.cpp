#include "src/view/ViewTable.h"

#include <algorithm>
#include <limits>
#include <new>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/DataItemLiteList.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/MasterTable.h"
#include "src/view/View.h"
#include "src/view/ViewTableHelpers.h"

using namespace vtdetail;

namespace {

bool IsSessionStat(int32_t stat)
{
    return stat == VKL_STAT_VALUE_SESSION || stat == VKL_STAT_RATE_SESSION ||
           stat == VKL_STAT_AVG_SESSION;
}

// Longs that identify something rather than count it: when several result
// rows fall into one row they are replaced, never summed.
bool IsIdentifierLong(int32_t name)
{
    switch (name) {
    case DI_SPID:
    case DI_KPID:
    case DI_BLOCKING_SPID:
    case DI_TIME_WAITED_ON_LOCK:
    case DI_CUR_STMT_BATCH_ID:
    case DI_CUR_STMT_CONTEXT_ID:
    case DI_CUR_STMT_NUM:
        return true;
    default:
        return false;
    }
}

int32_t SaturatingAdd(int32_t a, int32_t b)
{
    // The sum is formed in 64 bits, where two 32-bit values cannot overflow, and is then clamped:
    // 2147483647 + 1 stays 2147483647 instead of wrapping to a negative count.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

bool IsValueKind(int kind)
{
    // Tells the five kinds that carry a value from OV_ITEM_NONE and unknown ones. Row inserts and
    // updates ask this before they make a value from the buffer's kind.
    return kind == OV_ITEM_STRING || kind == OV_ITEM_DATETIME || kind == OV_ITEM_DOUBLE ||
           kind == OV_ITEM_INT || kind == OV_ITEM_LONG;
}

}  // namespace

ViewTable::ViewTable(ViewCatalog* catalog, Error* error) : Base(error), catalog_(catalog) {}

// Out of line: the member types of the lists are complete here.
ViewTable::~ViewTable()
{
    // CleanOutTable leaves the summaries alone because it also serves to empty a table that lives
    // on, so they are destroyed separately here.
    CleanOutTable();
    summaries_.ClearAndDestroy();
}

int32_t ViewTable::Report(int32_t code, int32_t functionId) const
{
    ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, functionId);
    // The fixed 1 lets a caller report and fail in one statement, as in "return Report(...)".
    return 1;
}

// ---- columns ------------------------------------------------------------

int32_t ViewTable::AddDataItems(const VKL_dataitem_members_struct* members, int32_t count)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::AddDataItems");
    if (members == nullptr || count <= 0) return 1;
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        const VKL_dataitem_members_struct& m = members[i];
        // A pair that is already a column is not added twice; it only takes the new source and
        // level and keeps its values. A pair listed twice in one call therefore ends with the
        // source and level of its last record.
        DataItem* existing = GetPtrDataItem(m.name, m.stat);
        if (existing != nullptr) {
            existing->SetSource(m.source);
            existing->SetLevel(m.level);
            continue;
        }
        std::unique_ptr<DataItem> item(new (std::nothrow)
                                           DataItem(m.name, m.stat, m.source, m.level, GetPtrError()));
        if (!item) {
            Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
            // A failed item does not stop the loop. The result turns to 1 and the remaining
            // members are still tried, so after a failure the table may hold part of the columns.
            result = 1;
            continue;
        }
        if (item->IsValid() != 1) {
            result = 1;
            continue;
        }
        if (dataItems_.Insert(std::move(item)) != 0) {
            Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
            result = 1;
        }
    }
    return result;
}

int32_t ViewTable::AddDataItems(const VKL_dataitem_members_struct& member)
{
    return AddDataItems(&member, 1);
}

int32_t ViewTable::AddDataItems(const DataItemLiteList& list)
{
    // This form only fills a table that has no data items yet, and it counts an empty list as a
    // failure. Unlike the array form, it does not look for a pair that is already there.
    if (list.IsEmpty() || !dataItems_.IsEmpty()) return 1;
    int32_t result = 0;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const DataItemLite* lite = list.At(i);
        std::unique_ptr<DataItem> item(new (std::nothrow) DataItem(
            lite->GetName(), lite->GetStat(), lite->GetSource(), lite->GetLevel(), GetPtrError()));
        if (!item) {
            Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
            result = 1;
            continue;
        }
        if (item->IsValid() != 1) {
            result = 1;
            continue;
        }
        if (dataItems_.Insert(std::move(item)) != 0) {
            Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
            result = 1;
        }
    }
    return result;
}

int32_t ViewTable::AddSummaryId(int32_t summaryId, int32_t summaryType)
{
    std::unique_ptr<SummaryObj> summary(new (std::nothrow) SummaryObj(summaryId, summaryType));
    if (!summary || summaries_.Insert(std::move(summary)) != 0) return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    return 0;
}

DataItem* ViewTable::GetPtrDataItem(int32_t name, int32_t stat) const
{
    return dataItems_.FindFirst([name, stat](const DataItem& d) { return d.GetName() == name && d.GetStat() == stat; });
}

DataItem* ViewTable::GetPtrDataItem(int32_t name) const
{
    // The statistic is ignored, so when a name is present with two statistics the one that stands
    // first in the list is returned.
    return dataItems_.FindFirst([name](const DataItem& d) { return d.GetName() == name; });
}

int32_t ViewTable::GetIndexGivenDataItem(int32_t name, int32_t stat, uint32_t* index) const
{
    int32_t i = -1;
    const int32_t rc = dataItems_.Search(name, stat, &i);
    // The index is set to 0 on failure as well, which is also a valid position; only the return
    // value tells the two apart.
    if (index != nullptr) *index = rc == 0 ? static_cast<uint32_t>(i) : 0;
    return rc == 0 ? 0 : 1;
}

int32_t ViewTable::IsDIinViewTable(int32_t name) const
{
    return GetPtrDataItem(name) != nullptr ? 1 : 0;
}

int32_t ViewTable::IsDIinViewTable(int32_t name, int32_t stat) const
{
    return GetPtrDataItem(name, stat) != nullptr ? 1 : 0;
}

int32_t ViewTable::IsDIinCRT(int32_t name, VKLTable* resultTable) const
{
    const char* column = ResultColumnName(name);
    if (resultTable == nullptr || column == nullptr || !resultTable->IsPopulate()) return 0;
    for (uint32_t c = 0; c < resultTable->GetColCount(); ++c) {
        const char* def = resultTable->GetColDef(c);
        // The views make this a comparison of text, exact and case-sensitive; comparing the two
        // char pointers would compare addresses.
        if (def != nullptr && std::string_view(def) == column) return 1;
    }
    return 0;
}

int32_t ViewTable::GetLevel() const
{
    // The first match wins, so the order of the tests is the rule: a table with both DI_SPID and
    // DI_OBJ_ID is at process level, and adding DI_APPLICATION_NAME moves it to application level.
    // With none of the identifying items it falls through to the server level.
    if (IsDIinViewTable(DI_APPLICATION_NAME)) return LEVEL_APPLICATION;
    if (HasProcDIsinVT()) return LEVEL_PROCESS;
    if (HasObjDIsinVT()) return LEVEL_OBJECT;
    if (IsDIinViewTable(DI_ENGINE_NUM)) return LEVEL_ENG;
    return LEVEL_SERVER;
}

int32_t ViewTable::GetViewClass()
{
    if (dataItems_.IsEmpty()) {
        trace(TRACE_ERR, "ERR: ViewTable::GetViewClass on a table without data items");
        Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
        return KIND_NONE;
    }
    uint32_t keys = 0;
    uint32_t results = 0;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        int32_t flag = 0;
        // Each data item is counted as a key or as a result, and one that the master table cannot
        // classify makes the whole answer KIND_NONE. Two keys and one result give KIND_BOTH.
        if (MasterTable::IsKey(dataItems_.At(i)->GetName(), flag) != 0) {
            Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
            return KIND_NONE;
        }
        if (flag == 1) {
            ++keys;
        } else {
            ++results;
        }
    }
    if (results == 0) return KIND_KEYS;
    if (keys == 0) return KIND_RESULTS;
    return KIND_BOTH;
}

int32_t ViewTable::DataPersists()
{
    // The order matters: a table of keys alone returns 0 even at server or engine level. At the
    // finer levels a single session statistic is enough for a 1.
    if (GetViewClass() == KIND_KEYS) return 0;
    const int32_t level = GetLevel();
    if (level == LEVEL_SERVER || level == LEVEL_ENG) return 1;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        if (IsSessionStat(dataItems_.At(i)->GetStat())) return 1;
    }
    return 0;
}

int32_t ViewTable::NeedsUpdate(int32_t source) const
{
    return dataItems_.FindFirst([source](const DataItem& d) { return d.GetSource() == source; }) != nullptr ? 1
                                                                                                         : 0;
}

int32_t ViewTable::HasProcDIsinVT() const
{
    return IsDIinViewTable(DI_SPID) || IsDIinViewTable(DI_KPID) ? 1 : 0;
}

int32_t ViewTable::HasObjDIsinVT() const
{
    return IsDIinViewTable(DI_DB_ID) || IsDIinViewTable(DI_OBJ_ID) || IsDIinViewTable(DI_ACT_STP_DB_ID) ||
                   IsDIinViewTable(DI_ACT_STP_ID)
               ? 1
               : 0;
}

int32_t ViewTable::HasOnlyProcKeysinVT() const
{
    return dataItems_.GetNumKeys() == 2 && IsDIinViewTable(DI_SPID) && IsDIinViewTable(DI_KPID) ? 1 : 0;
}

// ---- result tables and the buffer ------------------------------------------

int32_t ViewTable::MapVTDIsToCRT(VKLTable* resultTable)
{
    if (resultTable == nullptr || !resultTable->IsPopulate()) return 1;
    // The column numbers are stored in the data items, so this has to run for each new result
    // table before its rows are read; otherwise FillResTabBuffer would use the places of the
    // previous table.
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            const int32_t name = item->GetSubDIName(s);
            // The mapping has to come before the lookup, which searches by data item name. A
            // sub-item without a column gets -1, and the fill, compare and update steps skip it on
            // that mark.
            resultTable->MapColDefToThisDIName(name);
            uint32_t col = 0;
            item->SetResultColumn(s, resultTable->GetColGivenDIName(name, &col) == 0 ? static_cast<int32_t>(col) : -1);
        }
    }
    // Clears the marks left from an earlier search, so a caller that wants keys ignored has to set
    // its flags after the mapping.
    SetDontCareFlags(0);
    return 0;
}

bool ViewTable::GatherMapped()
{
    mapped_.clear();
    mappedResults_.clear();
    try {
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
            DataItem* item = dataItems_[i];
            for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
                const int32_t rc = item->GetResultColumn(s);
                if (rc == -1) continue;
                const bool key = item->GetKeyFlag(s) == 1;
                const MappedColumn m{item->GetPtrTypedValue(s), item->GetPtrItemList(s), rc,
                                     key || IsIdentifierLong(item->GetSubDIName(s)), key};
                mapped_.push_back(m);
                if (!key) mappedResults_.push_back(m);
            }
        }
    } catch (const std::bad_alloc&) {
        mapped_.clear();
        mappedResults_.clear();
        return false;
    }
    return true;
}

int32_t ViewTable::FillResTabBuffer(VKLTable* resultTable, uint32_t row)
{
    if (resultTable == nullptr || !resultTable->IsPopulate() || row >= resultTable->GetRowCount()) return 1;
    if (!GatherMapped()) return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    return FillFromMapped(resultTable, row);
}

int32_t ViewTable::FillFromMapped(VKLTable* resultTable, uint32_t row)
{
    if (resultTable == nullptr || !resultTable->IsPopulate() || row >= resultTable->GetRowCount()) return 1;
    const uint32_t cols = resultTable->GetColCount();
    static const VKL_DATETIME kZeroTime{0, 0};
    for (const MappedColumn& m : mapped_) {
        OVItem* buffer = m.buffer;
        if (m.column < 0 || buffer == nullptr) continue;
        OVItem* cell = static_cast<uint32_t>(m.column) < cols ? Cell(resultTable, row, m.column) : nullptr;
        const int kind = cell != nullptr ? cell->GetItemTypeVal() : OV_ITEM_NONE;
        switch (buffer->GetItemTypeVal()) {
        case OV_ITEM_STRING: buffer->SetOVStringItem(kind == OV_ITEM_STRING ? cell->GetOVStringItem() : ""); break;
        case OV_ITEM_DATETIME:
            buffer->SetOVDateTimeItem(kind == OV_ITEM_DATETIME ? cell->GetOVDateTimeItem() : &kZeroTime);
            break;
        case OV_ITEM_DOUBLE:
            // The servers deliver such columns as doubles or longs.
            SetDouble(buffer, kind == OV_ITEM_DOUBLE ? DoubleOf(cell)
                              : kind == OV_ITEM_LONG ? static_cast<double>(LongOf(cell))
                                                     : 0.0);
            break;
        case OV_ITEM_INT:
            SetInt(buffer, kind == OV_ITEM_INT ? IntOf(cell) : kind == OV_ITEM_LONG ? LongOf(cell) : 0);
            break;
        case OV_ITEM_LONG:
            SetLong(buffer, kind == OV_ITEM_LONG ? LongOf(cell) : kind == OV_ITEM_INT ? IntOf(cell) : 0);
            break;
        default: break;
        }
    }
    return 0;
}

int32_t ViewTable::MapVDItoVTDI(DataItem* viewDataItem)
{
    if (viewDataItem == nullptr) return 1;
    DataItem* own = GetPtrDataItem(viewDataItem->GetName(), viewDataItem->GetStat());
    if (own == nullptr) return 1;
    viewDataItem->SetPtrCurrentList(own->GetPtrItemList(0));
    return 0;
}

int32_t ViewTable::SetDontCareFlag(int32_t name, int32_t value)
{
    DataItem* item = GetPtrDataItem(name);
    if (item == nullptr) {
        trace(TRACE_ERR, "ERR: ViewTable::SetDontCareFlag: no data item %d", name);
        return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE_SETDONTCARE);
    }
    // Only the first sub-item of the first data item with this name is marked. A mark of 1 makes
    // CompareVTBufferToRow pass over that key, so that a search can match on part of the keys.
    item->SetDontCareFlag(0, value);
    return 0;
}

void ViewTable::SetDontCareFlags(int32_t value)
{
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) item->SetDontCareFlag(s, value);
    }
}

// ---- finding rows -----------------------------------------------------------

int32_t ViewTable::CompareVTBufferToRow(uint32_t row) const
{
    // Compares key by key in data item order and lets the first difference decide: 0 when the
    // buffer sorts before the row, 2 when after, 1 when no key differs. A buffer of (5, 2) against
    // a row of (5, 7) ties on the first key and gives 0 on the second.
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        const DataItem* item = dataItems_.At(i);
        // Keys that are marked as don't care or were not delivered take no part. If that leaves no
        // key at all, the result is 1 for any row.
        if (item->GetDontCareFlag(0) == 1 || item->GetResultColumn(0) == -1 || item->GetKeyFlag(0) != 1) continue;
        const OVItem* buffer = item->GetPtrTypedValue(0);
        const ItemList* values = item->GetPtrItemList(0);
        const OVItem* value = values != nullptr ? values->At(row) : nullptr;
        if (buffer == nullptr || value == nullptr) continue;
        // The operator is called by name because value is a pointer; "buffer < value" would
        // compare the two addresses.
        if (buffer->operator<(value)) return 0;
        if (buffer->operator>(value)) return 2;
    }
    return 1;
}

// ---- the key finder: the key's sub-columns gathered once -------------------

ViewTable::KeyFinder::KeyFinder(const ViewTable& table) : table_(table)
{
    const DataItemList& items = table.dataItems_;
    for (uint32_t i = 0; i < items.GetCount(); ++i) {
        const DataItem* item = items.At(i);
        if (item->GetDontCareFlag(0) == 1 || item->GetResultColumn(0) == -1 || item->GetKeyFlag(0) != 1) continue;
        const OVItem* buffer = item->GetPtrTypedValue(0);
        const ItemList* values = item->GetPtrItemList(0);
        if (buffer == nullptr || values == nullptr) continue;
        if (count_ == kMaxParts) {
            complete_ = false;
            return;
        }
        parts_[count_++] = {buffer, values, buffer->GetItemTypeVal()};
    }
    numbers_ = true;
    for (uint32_t k = 0; k < count_; ++k) {
        if (parts_[k].kind != OV_ITEM_LONG && parts_[k].kind != OV_ITEM_INT) numbers_ = false;
    }
}

// Compare for a key of longs and enumerations only, which the searches of
// the merges mostly have.
inline int32_t ViewTable::KeyFinder::CompareNumbers(uint32_t row) const
{
    for (uint32_t k = 0; k < count_; ++k) {
        const Part& p = parts_[k];
        const OVItem* value = p.values->At(row);
        if (value == nullptr || value->GetItemTypeVal() != p.kind) continue;
        const bool isLong = p.kind == OV_ITEM_LONG;
        const int32_t b = isLong ? LongOf(p.buffer) : IntOf(p.buffer);
        const int32_t v = isLong ? LongOf(value) : IntOf(value);
        if (b != v) return b < v ? 0 : 2;
    }
    return 1;
}

int32_t ViewTable::KeyFinder::Compare(uint32_t row) const
{
    if (!complete_) return table_.CompareVTBufferToRow(row);
    // Longs, enumerations and doubles are compared without a virtual call,
    // other kinds by the value's own comparison; a value of another kind
    // than the buffer's compares equal, as there.
    for (uint32_t k = 0; k < count_; ++k) {
        const Part& p = parts_[k];
        const OVItem* value = p.values->At(row);
        if (value == nullptr || value->GetItemTypeVal() != p.kind) continue;
        switch (p.kind) {
        case OV_ITEM_LONG:
        case OV_ITEM_INT: {
            const bool isLong = p.kind == OV_ITEM_LONG;
            const int32_t b = isLong ? LongOf(p.buffer) : IntOf(p.buffer);
            const int32_t v = isLong ? LongOf(value) : IntOf(value);
            if (b < v) return 0;
            if (b > v) return 2;
            break;
        }
        case OV_ITEM_DOUBLE: {
            const double b = DoubleOf(p.buffer);
            const double v = DoubleOf(value);
            if (b < v) return 0;
            if (b > v) return 2;
            break;
        }
        default:
            if (p.buffer->operator<(value)) return 0;
            if (p.buffer->operator>(value)) return 2;
            break;
        }
    }
    return 1;
}

int32_t ViewTable::KeyFinder::Find(uint32_t* index) const
{
    if (numbers_) return Search([this](uint32_t row) { return CompareNumbers(row); }, index);
    return Search([this](uint32_t row) { return Compare(row); }, index);
}

template <class Cmp>
int32_t ViewTable::KeyFinder::Search(Cmp compare, uint32_t* index) const
{
    uint32_t unused = 0;
    uint32_t& at = index != nullptr ? *index : unused;
    const uint32_t n = table_.rowCount_;
    uint32_t& hint = table_.findHint_;
    if (n == 0) {
        at = 0;
        return 1;
    }
    // Rows that arrive in key order: the row after the last one found, or
    // the place right after it, is checked first.
    if (hint < n) {
        const int32_t c = compare(hint);
        if (c == 1) {
            at = hint++;
            return 0;
        }
        if (c == 2 && (hint + 1 == n || compare(hint + 1) == 0)) {
            at = hint + 1;
            hint = at + 1;
            return 1;
        }
    }
    const int32_t last = compare(n - 1);
    if (last == 2) {
        at = n;
        hint = n + 1;
        return 1;
    }
    if (n == 1) {
        at = 0;
        return last == 1 ? 0 : 1;
    }
    uint32_t lo = 0;
    uint32_t hi = n;
    uint32_t mid = (lo + hi) / 2;
    for (;;) {
        const int32_t c = compare(mid);
        if (c == 1) {
            at = mid;
            hint = mid + 1;
            return 0;
        }
        if (c == 0) {
            if (hi - lo == 1) {
                at = lo;
                hint = lo + 1;
                return 1;
            }
            hi = mid;
        } else {
            if (hi - lo == 1) {
                at = hi;
                hint = hi + 1;
                return 1;
            }
            lo = mid;
        }
        mid = (lo + hi) / 2;
    }
}

bool ViewTable::KeyFinder::IsPair(const ItemList* first, const ItemList* second) const
{
    return complete_ && numbers_ && count_ == 2 && parts_[0].values == first && parts_[1].values == second;
}

uint64_t ViewTable::KeyFinder::BufferPair() const
{
    int32_t values[2] = {0, 0};
    for (uint32_t k = 0; k < count_ && k < 2; ++k)
        values[k] = parts_[k].kind == OV_ITEM_LONG ? LongOf(parts_[k].buffer) : IntOf(parts_[k].buffer);
    return OrderedPair(values[0], values[1]);
}

int32_t ViewTable::KeyFinder::FindPair(const std::vector<uint64_t>& rowKeys, uint64_t key, uint32_t* index) const
{
    if (rowKeys.size() != table_.rowCount_) return Find(index);
    // The comparison CompareNumbers makes of two parts whose values are of
    // their buffers' kinds.
    return Search(
        [&rowKeys, key](uint32_t row) {
            const uint64_t v = rowKeys[row];
            return key == v ? 1 : key < v ? 0 : 2;
        },
        index);
}

int32_t ViewTable::KeyFinder::FindFrom(uint32_t* index, int32_t mode) const
{
    if (index == nullptr) return 1;
    const uint32_t n = table_.rowCount_;
    uint32_t at = mode == 1 ? *index : 0;
    for (; at < n; ++at) {
        const int32_t c = Compare(at);
        if (c == 1) {
            *index = at;
            return 0;
        }
        if (c == 0) break;
    }
    *index = std::min(at, n);
    return 1;
}

int32_t ViewTable::BinaryFindRow(uint32_t* index) const
{
    return KeyFinder(*this).Find(index);
}

int32_t ViewTable::LinearFindRow(uint32_t* index, int32_t mode) const
{
    return KeyFinder(*this).FindFrom(index, mode);
}

// ---- rows ---------------------------------------------------------------------

uint32_t ViewTable::RowsWalkable() const
{
    uint32_t n = rowCount_;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        const DataItem* item = dataItems_.At(i);
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            const ItemList* list = item->GetPtrItemList(s);
            // The shortest list sets the limit, because a walk across all columns must not run
            // past the end of one. With 5 rows and one list of 3 values the answer is 3, and a
            // missing list makes it 0.
            n = std::min(n, list != nullptr ? list->GetCount() : 0u);
        }
    }
    return n;
}

bool ViewTable::ListsEven() const
{
    if (deleteFlags_.size() != rowCount_ || doLookupFlags_.size() != rowCount_) return false;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        const DataItem* item = dataItems_.At(i);
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            const ItemList* list = item->GetPtrItemList(s);
            if (list == nullptr || list->GetCount() != rowCount_) return false;
        }
    }
    return true;
}

int32_t ViewTable::InsertRowValues(uint32_t index, bool fromBuffer)
{
    // An index equal to the row count is allowed and appends.
    if (index > rowCount_) {
        trace(TRACE_ERR, "ERR: ViewTable row insert at %u of %u rows", index, rowCount_);
        return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
    }
    // Everything is made first, so that a failure changes nothing.
    std::vector<std::unique_ptr<OVItem>> made;
    std::vector<ItemList*> lists;
    try {
        size_t columns = 0;
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) columns += dataItems_[i]->GetNumSubDIs();
        made.reserve(columns);
        lists.reserve(columns);
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
            DataItem* item = dataItems_[i];
            for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
                ItemList* list = item->GetPtrItemList(s);
                const OVItem* buffer = item->GetPtrTypedValue(s);
                if (list == nullptr || buffer == nullptr || !IsValueKind(buffer->GetItemTypeVal())) {
                    trace(TRACE_ERR, "ERR: ViewTable row insert meets a sub-column without a kind");
                    return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
                }
                // A list may lag behind when its column was added after rows existed. Inserting
                // into it would put the value at another row's index, so the insert is refused.
                if (list->GetCount() < index) {
                    trace(TRACE_ERR, "ERR: ViewTable row insert at %u into a list of %u", index, list->GetCount());
                    return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
                }
                // The buffer is cloned only where the current result table delivers the column.
                // Elsewhere the row gets an empty value of the same kind, which keeps all lists
                // equally long.
                std::unique_ptr<OVItem> value = fromBuffer && item->GetResultColumn(s) != -1
                                                    ? buffer->Clone()
                                                    : MakeOVItem(buffer->GetItemTypeVal(), nullptr);
                if (!value) return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
                made.push_back(std::move(value));
                lists.push_back(list);
            }
        }
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    for (size_t k = 0; k < lists.size(); ++k) {
        if (lists[k]->InsertAt(index, std::move(made[k])) != 0) {
            // Undoes the insert in the lists already changed. If the third list fails, the first
            // two drop their new value again, so the columns do not shift against each other.
            // Values not yet inserted are freed with the vector.
            for (size_t u = 0; u < k; ++u) lists[u]->RemoveAndDestroyAt(index);
            return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
        }
    }
    // The flags are not made here; RowCreateFlagsAt has to follow with the same index, or the
    // flags of later rows belong to the wrong rows.
    ++rowCount_;
    return 0;
}

int32_t ViewTable::RowCreateEmptyAt(uint32_t index)
{
    return InsertRowValues(index, false);
}

int32_t ViewTable::RowInsertAt(uint32_t index)
{
    return InsertRowValues(index, true);
}

int32_t ViewTable::RowCreateFlags(uint32_t* index)
{
    if (RowCreateFlagsAt(static_cast<uint32_t>(deleteFlags_.size())) != 0) return 1;
    if (index != nullptr) *index = static_cast<uint32_t>(deleteFlags_.size() - 1);
    return 0;
}

int32_t ViewTable::RowCreateFlagsAt(uint32_t index)
{
    if (index > deleteFlags_.size() || index > doLookupFlags_.size()) {
        trace(TRACE_ERR, "ERR: ViewTable flags insert at %u of %zu", index, deleteFlags_.size());
        return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
    }
    try {
        deleteFlags_.insert(deleteFlags_.begin() + index, VT_ROW_KEEP);
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    try {
        doLookupFlags_.insert(doLookupFlags_.begin() + index, 0);
    } catch (const std::bad_alloc&) {
        // Takes the first flag back, so that both flag lists keep the same length when the second
        // insert fails.
        deleteFlags_.erase(deleteFlags_.begin() + index);
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    // A row appended value by value is counted once its flags exist.
    rowCount_ = std::max(rowCount_, static_cast<uint32_t>(deleteFlags_.size()));
    return 0;
}

int32_t ViewTable::UpdateRow(uint32_t index, bool keysToo, int32_t functionId)
{
    if (index >= rowCount_) {
        trace(TRACE_ERR, "ERR: ViewTable row update at %u of %u rows", index, rowCount_);
        return Report(VKL_ERR_INTERNAL, functionId);
    }
    if (!GatherMapped()) return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    return UpdateFromMapped(index, keysToo, functionId);
}

int32_t ViewTable::UpdateFromMapped(uint32_t index, bool keysToo, int32_t functionId)
{
    if (index >= rowCount_) {
        trace(TRACE_ERR, "ERR: ViewTable row update at %u of %u rows", index, rowCount_);
        return Report(VKL_ERR_INTERNAL, functionId);
    }
    // First the checks and the missing values, so that a failure writes
    // nothing.
    const std::vector<MappedColumn>& columns = keysToo ? mapped_ : mappedResults_;
    for (const MappedColumn& m : columns) {
        if (m.buffer == nullptr || m.list == nullptr || !IsValueKind(m.buffer->GetItemTypeVal()))
            return Report(VKL_ERR_INVALID_DATATYPE, FID_VIEWTABLE);
        while (m.list->GetCount() <= index) {
            if (m.list->Insert(MakeOVItem(m.buffer->GetItemTypeVal(), nullptr)) != 0)
                return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
        }
    }
    for (const MappedColumn& m : columns) {
        const OVItem* buffer = m.buffer;
        OVItem* value = (*m.list)[index];
        if (value == nullptr || value->GetItemTypeVal() != buffer->GetItemTypeVal()) continue;
        switch (buffer->GetItemTypeVal()) {
        case OV_ITEM_STRING: value->SetOVStringItem(buffer->GetOVStringItem()); break;
        case OV_ITEM_DATETIME: value->SetOVDateTimeItem(buffer->GetOVDateTimeItem()); break;
        case OV_ITEM_INT: SetInt(value, IntOf(buffer)); break;
        case OV_ITEM_DOUBLE: SetDouble(value, m.key ? DoubleOf(buffer) : DoubleOf(value) + DoubleOf(buffer)); break;
        case OV_ITEM_LONG:
            SetLong(value, m.replace ? LongOf(buffer) : SaturatingAdd(LongOf(value), LongOf(buffer)));
            break;
        default: break;
        }
    }
    return 0;
}

int32_t ViewTable::RowUpdateResultsAt(uint32_t index)
{
    // The keys stay untouched, so the row keeps its place in the key order.
    return UpdateRow(index, false, FID_VIEWTABLE_UPDATERESULTS);
}

int32_t ViewTable::RowUpdateKeysAndResultsAt(uint32_t index)
{
    // The row is not moved when its keys are rewritten. The new keys still have to sort at this
    // index, or the searches that rely on key order go wrong.
    return UpdateRow(index, true, FID_VIEWTABLE_UPDATEKEYSANDRESULTS);
}

int32_t ViewTable::RowDeleteAt(uint32_t index)
{
    if (index >= rowCount_) return 1;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            // Lists may be shorter than the row count, so each is checked before the removal.
            // Later rows move down by one, and a caller that deletes while walking upwards must
            // not advance after a deletion.
            ItemList* list = item->GetPtrItemList(s);
            if (list != nullptr && index < list->GetCount()) list->RemoveAndDestroyAt(index);
        }
    }
    if (index < deleteFlags_.size()) deleteFlags_.erase(deleteFlags_.begin() + index);
    if (index < doLookupFlags_.size()) doLookupFlags_.erase(doLookupFlags_.begin() + index);
    --rowCount_;
    return 0;
}

int32_t ViewTable::RowClearDeleteFlagAt(uint32_t index)
{
    if (index >= deleteFlags_.size()) return 1;
    deleteFlags_[index] = VT_ROW_KEEP;
    return 0;
}

void ViewTable::SetAllDeleteRowFlags(int32_t value)
{
    // Serves as the first step of a sweep: mark all rows, clear the flag of those that turn up
    // again with RowClearDeleteFlagAt, then let DeleteMarkedRows drop the rest.
    std::fill(deleteFlags_.begin(), deleteFlags_.end(), value);
}

void ViewTable::PromoteMaybeDeleteFlags()
{
    for (int32_t& f : deleteFlags_) {
        // DeleteMarkedRows removes only rows marked VT_ROW_DELETE, so a row marked as maybe
        // survives until this call.
        if (f == VT_ROW_MAYBE_DELETE) f = VT_ROW_DELETE;
    }
}

int32_t ViewTable::DeleteMarkedRows()
{
    const uint32_t n = std::min(rowCount_, static_cast<uint32_t>(deleteFlags_.size()));
    const auto count = static_cast<uint32_t>(
        std::count(deleteFlags_.begin(), deleteFlags_.begin() + n, VT_ROW_DELETE));
    if (count == 0) return 0;
    std::vector<uint8_t> doomed;
    try {
        doomed.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    for (uint32_t r = 0; r < n; ++r) {
        if (deleteFlags_[r] == VT_ROW_DELETE) doomed[r] = 1;
    }
    auto isDoomed = [&doomed, n](uint32_t r) { return r < n && doomed[r] != 0; };
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            ItemList* list = item->GetPtrItemList(s);
            if (list != nullptr) list->RemoveAndDestroyWhere(isDoomed);
        }
    }
    auto compact = [&isDoomed](std::vector<int32_t>& flags) {
        size_t kept = 0;
        for (size_t r = 0; r < flags.size(); ++r) {
            if (isDoomed(static_cast<uint32_t>(r))) continue;
            flags[kept++] = flags[r];
        }
        flags.resize(kept);
    };
    compact(deleteFlags_);
    compact(doLookupFlags_);
    rowCount_ -= count;
    return 0;
}

int32_t ViewTable::RowSetDoLookupFlagAt(uint32_t index, int32_t value)
{
    if (index >= doLookupFlags_.size()) return 1;
    doLookupFlags_[index] = value;
    return 0;
}

uint32_t ViewTable::GetDoLookupCount() const
{
    // Only a flag of exactly 1 counts, the same test that PopulateRowRetryList makes.
    return static_cast<uint32_t>(std::count(doLookupFlags_.begin(), doLookupFlags_.end(), 1));
}

int32_t ViewTable::PopulateRowRetryList()
{
    rowRetry_.clear();
    try {
        for (uint32_t r = 0; r < doLookupFlags_.size() && r < rowCount_; ++r) {
            // Stores row numbers, so flags of 0, 1, 1 give rows 1 and 2. The numbers hold only
            // until a row is inserted or deleted, after which the list has to be built again.
            if (doLookupFlags_[r] == 1) rowRetry_.push_back(r);
        }
    } catch (const std::bad_alloc&) {
        return Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
    }
    return 0;
}

bool ViewTable::GatherResultLists(std::vector<ItemList*>* lists)
{
    lists->clear();
    try {
        for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
            DataItem* item = dataItems_[i];
            for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
                int32_t flag = 0;
                if (MasterTable::IsKey(item->GetSubDIName(s), flag) != 0 || flag == 1) continue;
                if (item->GetPtrItemList(s) != nullptr) lists->push_back(item->GetPtrItemList(s));
            }
        }
    } catch (const std::bad_alloc&) {
        lists->clear();
        return false;
    }
    return true;
}

void ViewTable::ClearResultsDataItems()
{
    if (rowCount_ == 0) return;
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            int32_t flag = 0;
            if (MasterTable::IsKey(item->GetSubDIName(s), flag) != 0 || flag == 1) continue;
            ItemList* list = item->GetPtrItemList(s);
            for (uint32_t r = 0; list != nullptr && r < list->GetCount(); ++r) ClearNumber((*list)[r]);
        }
    }
}

void ViewTable::CleanOutTable()
{
    // The columns go along with the rows, so data items have to be added again before the table
    // can take a row.
    dataItems_.ClearAndDestroy();
    deleteFlags_.clear();
    doLookupFlags_.clear();
    rowRetry_.clear();
    rowCount_ = 0;
}

int32_t ViewTable::GetDeleteFlagAt(uint32_t index) const
{
    // An index past the end reads as 0 instead of failing, so a caller that needs to know whether
    // the row exists has to check the row count.
    return index < deleteFlags_.size() ? deleteFlags_[index] : 0;
}

int32_t ViewTable::GetDoLookupFlagAt(uint32_t index) const
{
    // Past the end this gives 0, which the lookup methods treat as a row that needs no lookup.
    return index < doLookupFlags_.size() ? doLookupFlags_[index] : 0;
}
