/*
 * Makes a view's data items, rebuilds the data buffer of a playback view and reads single values
 * out of it. HistoricalView::LoadDataItems checks the answer table's shape, copies it into a new
 * buffer with one fixed kind per column and installs that buffer at the end. The reading methods
 * then find a column by its name and statistic tags, and report a sequence error while there is no
 * buffer. View leaves its constructed flag at 0, so a subclass has to judge whether the items are
 * complete.
 */
#include "src/view/View.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/core/Catalog.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"

namespace {

constexpr const char* kOverride = "ERR: This function should be overridden";
constexpr const char* kOverrideWarning = "WRN: This function should be overridden";

// The kind of value a data type is held in; 0 for a type no pair has.
int KindOfDataType(int dataType)
{
    // LoadDataItems takes 0 as a reason to give up, so a new data type needs a case here before a
    // playback view can hold it.
    switch (dataType) {
    case VKL_DI_TYPE_CHARP: return OV_ITEM_STRING;
    case VKL_DI_TYPE_DATIM: return OV_ITEM_DATETIME;
    case VKL_DI_TYPE_DOUBLE: return OV_ITEM_DOUBLE;
    case VKL_DI_TYPE_ENUMS: return OV_ITEM_INT;
    case VKL_DI_TYPE_LONG: return OV_ITEM_LONG;
    default: return 0;
    }
}

}  // namespace

View::View(const VKL_DATAITEM* items, int32_t count, Error* error) : Base(error)
{
    trace(TRACE_MSG, "MSG: Inside View::View");
    // The result is dropped because a constructor cannot return it. A failure shows as fewer items
    // than count, which is what HistoricalView compares.
    MakeDataItems(items, count);
}

View::View(Error* error) : Base(error) {}

View::~View()
{
    dataBuffer_.reset();
    dataItems_.ClearAndDestroy();
}

int32_t View::MakeDataItems(const VKL_DATAITEM* items, int32_t count)
{
    // A null array is fine for zero items but fails with a positive count. A negative count skips
    // the loop and returns 0, so the caller has to reject it.
    if (items == nullptr) return count > 0 ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<DataItem> item(new (std::nothrow)
                                           DataItem(items[i].name, items[i].stat, GetPtrError()));
        if (!item) {
            ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
            return 1;
        }
        // An item that did not initialise has reported why.
        if (item->IsValid() != 1) return 1;
        // The list takes the item over. Items inserted before a failure stay in the list, so with
        // three pairs and a bad second one GetNumDataItems() gives 1.
        if (dataItems_.Insert(std::move(item)) != 0) {
            ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_VIEW_MAKE_ITEMS);
            return 1;
        }
    }
    return 0;
}

int32_t View::ApplyFilters()
{
    trace(TRACE_ERR, "%s", kOverride);
    return 1;
}

int32_t View::ApplyAlarms(AlarmClientContext*, int32_t)
{
    trace(TRACE_ERR, "%s", kOverride);
    return 1;
}

int32_t View::CalculateDataItems()
{
    trace(TRACE_WRN, "%s", kOverrideWarning);
    return 1;
}

int32_t View::ClassifyDataItems(VKL_DATAITEM*, int32_t)
{
    trace(TRACE_WRN, "%s", kOverrideWarning);
    return 1;
}

StatementGroup* View::GetPtrStatementGroup(int32_t)
{
    trace(TRACE_WRN, "%s", kOverrideWarning);
    return nullptr;
}

int32_t View::LoadDataBuffer()
{
    trace(TRACE_ERR, "%s", kOverride);
    return 1;
}

int32_t View::LoadDataItems(ServerControl*)
{
    trace(TRACE_ERR, "%s", kOverride);
    return 1;
}

void View::SetFilters()
{
    trace(TRACE_ERR, "%s", kOverride);
}

int32_t View::ValidateDataItem(int32_t name, int32_t stat)
{
    int32_t index = -1;
    if (dataItems_.Search(name, stat, &index) == 0) return 0;
    ReportError(VKL_ERR_INVALID_DATAITEM_STRUCT, ERR_SEV_REFUSED, ERR_SRC_LIBRARY, FID_VIEW_MAKE_ITEMS);
    return 1;
}

int32_t View::GetRowCountFromDataBuffer(uint32_t* count)
{
    // The buffer is checked before the pointer, so a call with a null count still tells whether
    // there is a buffer.
    if (!dataBuffer_) {
        ReportError(VKL_ERR_INVALID_SEQUENCE, ERR_SEV_REFUSED, ERR_SRC_LIBRARY, FID_VIEW_ROW_COUNT);
        return 1;
    }
    if (count != nullptr) *count = dataBuffer_->GetRowCount();
    return 0;
}

int32_t View::GetValueUnionFromDataBuffer(int32_t name, int32_t stat, int32_t row, VKL_VALUE* value)
{
    // The checks run from the view's state to the arguments: no buffer, row out of range, unknown
    // pair. Each of these reports its own error, while a missing cell or a null value pointer
    // returns 1 without a report.
    if (!dataBuffer_) {
        ReportError(VKL_ERR_INVALID_SEQUENCE, ERR_SEV_REFUSED, ERR_SRC_LIBRARY, FID_VIEW_VALUE);
        return 1;
    }
    if (row < 0 || static_cast<uint32_t>(row) >= dataBuffer_->GetRowCount()) {
        ReportError(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, ERR_SRC_LIBRARY, FID_VIEW_VALUE);
        return 1;
    }
    uint32_t col = 0;
    if (dataBuffer_->GetColGivenDINameStatPair(name, stat, &col) != 0) {
        ReportError(VKL_ERR_INVALID_DATAITEM_STRUCT, ERR_SEV_REFUSED, ERR_SRC_LIBRARY, FID_VIEW_VALUE);
        return 1;
    }
    OVItem* cell = nullptr;
    if (dataBuffer_->GetPtrItem(static_cast<uint32_t>(row), col, &cell) != 0 || cell == nullptr ||
        value == nullptr) {
        return 1;
    }
    // The cell's own kind decides which union member is written. The caller gets no kind back and
    // has to know it from the data item's type.
    switch (cell->GetItemTypeVal()) {
    case OV_ITEM_DATETIME: value->datetime = *cell->GetOVDateTimeItem(); return 0;
    case OV_ITEM_DOUBLE: value->d = cell->GetOVDoubleItem(); return 0;
    case OV_ITEM_INT: value->i = cell->GetOVIntItem(); return 0;
    case OV_ITEM_LONG: value->l = cell->GetOVLongItem(); return 0;
    case OV_ITEM_STRING: {
        const uint32_t length = cell->GetOVStringItemLength();
        // The length is widened before the 2 is added, so the sum is not computed in 32 bits. A
        // text of 3 characters gets 5 bytes: the text at 0 to 2 and zero bytes at 3 and 4.
        char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 2));
        if (copy == nullptr) {
            ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
            return 1;
        }
        std::memcpy(copy, cell->GetOVStringItem(), length);
        copy[length] = '\0';
        copy[length + 1] = '\0';
        // From here the caller owns the copy. It comes from malloc, so it has to be released with
        // free and not with delete.
        value->s = copy;
        return 0;
    }
    default: return 1;
    }
}

HistoricalView::HistoricalView(const VKL_DATAITEM* items, int32_t count, const char* viewName,
                               Error* error)
    : View(items, count, error)
{
    bool named = true;
    // Copying the name can throw. Catching it here turns the failure into a constructed flag of 0,
    // the same signal that a missing data item gives.
    try {
        viewName_ = viewName != nullptr ? viewName : "";
    } catch (const std::bad_alloc&) {
        named = false;
    }
    // The sign test comes before the cast, since a count of -1 would otherwise be compared as
    // 4294967295. The item count has to match exactly because MakeDataItems stops at the first bad
    // pair.
    SetConstructed(named && count >= 0 && GetNumDataItems() == static_cast<uint32_t>(count) ? 1 : 0);
}

HistoricalView::~HistoricalView() = default;

int32_t HistoricalView::LoadDataItems(ServerControl* serverControl)
{
    trace(TRACE_MSG, "MSG: Inside HistoricalView::LoadDataItems");
    // The old buffer goes first, so that every failing return below leaves the view without one
    // and a client cannot read the previous refresh's values as new.
    SetDataBuffer(nullptr);
    if (serverControl == nullptr || viewIndex_ < 0) return 1;
    OVCommandHandler* handler = serverControl->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
    if (handler == nullptr) return 1;
    VKLTable* answer = handler->GetTable(static_cast<uint32_t>(viewIndex_));
    if (answer == nullptr || !answer->IsPopulate()) return 1;

    // The server answers one column per data item, in the view's order; an
    // answer of another shape cannot be read column by column.
    DataItemList* items = GetPtrDataItemList();
    const uint32_t cols = items->GetCount();
    if (cols == 0 || answer->GetColCount() != cols) {
        trace(TRACE_ERR, "ERR: HistoricalView::LoadDataItems: %u columns for %u data items",
              answer->GetColCount(), cols);
        return 1;
    }
    const uint32_t rows = answer->GetRowCount();
    // The new table stays local until it is full, so the early returns free it and the view never
    // shows a half-filled buffer.
    std::unique_ptr<int[]> kinds(new (std::nothrow) int[cols]);
    std::unique_ptr<VKLTable> buffer(new (std::nothrow) VKLTable(rows, cols, GetPtrError()));
    if (!kinds || !buffer) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    // Kinds come from the catalog's type of each pair and not from the answer's cells. Populate
    // needs them all beforehand, and one pair without a kind fails the whole load.
    for (uint32_t c = 0; c < cols; ++c) {
        const DataItem* item = items->At(c);
        kinds[c] = KindOfDataType(DataItemType(item->GetName(), item->GetStat()));
        if (kinds[c] == 0) return 1;
    }
    if (buffer->Populate(kinds.get()) != 0) return 1;
    for (uint32_t c = 0; c < cols; ++c) {
        const DataItem* item = items->At(c);
        // These tags are what GetValueUnionFromDataBuffer looks a column up by; without them the
        // values would be there but no pair would find them.
        buffer->SetDIName(c, item->GetName());
        buffer->SetDIStat(c, item->GetStat());
    }
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < cols; ++c) {
            OVItem* cell = nullptr;
            // A cell that cannot be fetched counts as having no kind. It then takes the same path
            // as a cell of the wrong kind and gets the column's substitute: "ERR", the zero
            // date-time, -1.0 or -1. One bad cell therefore does not fail the load.
            if (answer->GetPtrItem(r, c, &cell) != 0) cell = nullptr;
            const int kind = cell != nullptr ? cell->GetItemTypeVal() : OV_ITEM_NONE;
            switch (kinds[c]) {
            case OV_ITEM_STRING:
                if (kind == OV_ITEM_STRING) {
                    buffer->SetStringItem(r, c, cell->GetOVStringItem());
                } else {
                    trace(TRACE_ERR, "ERR: Expected STRINGITEM.");
                    buffer->SetStringItem(r, c, "ERR");
                }
                break;
            case OV_ITEM_DATETIME: {
                // A cell of another kind reads as the zero date-time.
                const VKL_DATETIME zero{0, 0};
                buffer->SetDateTimeItem(r, c, kind == OV_ITEM_DATETIME ? cell->GetOVDateTimeItem() : &zero);
                break;
            }
            case OV_ITEM_DOUBLE:
                buffer->SetDoubleItem(r, c, kind == OV_ITEM_DOUBLE ? cell->GetOVDoubleItem() : -1.0);
                break;
            case OV_ITEM_INT:
                // Result tables carry enumerations as long cells.
                if (kind == OV_ITEM_INT) {
                    buffer->SetIntItem(r, c, cell->GetOVIntItem());
                } else if (kind == OV_ITEM_LONG) {
                    buffer->SetIntItem(r, c, static_cast<int>(cell->GetOVLongItem()));
                } else {
                    buffer->SetIntItem(r, c, -1);
                }
                break;
            case OV_ITEM_LONG:
                buffer->SetLongItem(r, c, kind == OV_ITEM_LONG ? cell->GetOVLongItem() : -1);
                break;
            default: break;
            }
        }
    }
    SetDataBuffer(std::move(buffer));
    return 0;
}
