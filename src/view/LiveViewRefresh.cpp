// The live view's part of a refresh: filters made active before anything is
// sent, then, once the servers have answered and the catalog and counters
// are up to date, the view table's load and calculation, the filters, and
// the data buffer the application reads until the next refresh.
#include <memory>
#include <new>

#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "src/view/Alarm.h"
#include "src/view/DataItem.h"
#include "src/view/Filter.h"
#include "src/view/LiveView.h"
#include "src/view/ViewCatalog.h"

namespace {

// The data buffer's column kind of a data type; 0 for a type it has none
// for.
int ColumnKindOf(int dataType)
{
    switch (dataType) {
    case 1: return OV_ITEM_STRING;
    case 2: return OV_ITEM_DATETIME;
    case 3: return OV_ITEM_DOUBLE;
    case 4: return OV_ITEM_INT;
    case 6: return OV_ITEM_LONG;
    default: return OV_ITEM_NONE;
    }
}

}  // namespace

void LiveView::SetFilters()
{
    DataItemList* items = GetPtrDataItemList();
    for (uint32_t i = 0; i < items->GetCount(); ++i) {
        DataItem* item = (*items)[i];
        if (item->GetPtrPendingFilter() == nullptr) continue;
        item->SetPtrFilter(item->ReleasePtrPendingFilter());
    }
}

int32_t LiveView::LoadDataItems(ServerControl* serverControl)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::LoadDataItems");
    if (!viewTable_) return 1;
    // A client without a counter set has none to read; a view that needs
    // counters was refused when it was made.
    return viewTable_->LoadDataItems(tables_, counters_, serverControl) != 0 ? 1 : 0;
}

int32_t LiveView::CalculateDataItems()
{
    if (viewTable_) viewTable_->CalculateDataItems(tables_);
    return 0;
}

int32_t LiveView::ApplyFilters()
{
    const uint32_t rows = viewTable_ ? viewTable_->GetNumRows() : 0;
    try {
        reject_.assign(rows, 0);
    } catch (const std::bad_alloc&) {
        reject_.clear();
        hasReject_ = false;
        return 2;
    }
    hasReject_ = true;
    DataItemList* items = GetPtrDataItemList();
    for (uint32_t i = 0; i < items->GetCount(); ++i) {
        DataItem* item = (*items)[i];
        Filter* filter = item->GetPtrFilter();
        if (filter == nullptr) continue;
        const int32_t rc = filter->Apply(item, reject_);
        if (rc != 0) {
            reject_.clear();
            hasReject_ = false;
            return rc;
        }
    }
    uint32_t passing = 0;
    for (int32_t r : reject_)
        if (r == 0) ++passing;
    passingRows_ = passing;
    return 0;
}

int32_t LiveView::LoadDataBuffer()
{
    SetDataBuffer(nullptr);
    if (!hasReject_) return 1;
    int32_t result = 0;
    DataItemList* items = GetPtrDataItemList();
    const uint32_t columns = items->GetCount();
    std::unique_ptr<VKLTable> buffer;
    std::unique_ptr<int[]> kinds;
    std::unique_ptr<int[]> types;
    if (columns == 0) {
        result = 1;
    } else {
        buffer.reset(new (std::nothrow) VKLTable(passingRows_, columns, GetPtrError()));
        kinds.reset(new (std::nothrow) int[columns]);
        types.reset(new (std::nothrow) int[columns]);
        if (!buffer || !kinds || !types) result = 1;
    }
    if (result == 0) {
        for (uint32_t c = 0; c < columns; ++c) {
            DataItem* item = (*items)[c];
            const int type = DataItemType(item->GetName(), item->GetStat());
            types[c] = type;
            kinds[c] = ColumnKindOf(type);
        }
        if (buffer->Populate(kinds.get()) != 0) result = 1;
    }
    if (result == 0) {
        for (uint32_t c = 0; c < columns; ++c) {
            DataItem* item = (*items)[c];
            buffer->SetDIName(c, item->GetName());
            buffer->SetDIStat(c, item->GetStat());
        }
        for (uint32_t c = 0; c < columns; ++c) {
            if (kinds[c] == OV_ITEM_NONE) continue;  // a type without a column kind
            const ItemList* list = (*items)[c]->GetPtrCurrentList();
            if (list == nullptr) continue;
            uint32_t out = 0;
            const uint32_t count = list->GetCount();
            for (uint32_t r = 0; r < count && out < passingRows_; ++r) {
                if (r < reject_.size() && reject_[r] == 1) continue;
                const OVItem* cell = list->At(r);
                const int kind = cell != nullptr ? cell->GetItemTypeVal() : OV_ITEM_NONE;
                switch (types[c]) {
                case 1:
                    buffer->SetStringItem(out, c, kind == OV_ITEM_STRING ? cell->GetOVStringItem() : "ERR");
                    break;
                case 2:
                    // No marker value exists for a date-time cell whose
                    // row holds something else: it is left as made.
                    if (kind == OV_ITEM_DATETIME) buffer->SetDateTimeItem(out, c, cell->GetOVDateTimeItem());
                    break;
                case 3:
                    buffer->SetDoubleItem(out, c, kind == OV_ITEM_DOUBLE ? cell->GetOVDoubleItem() : -1.0);
                    break;
                case 4: buffer->SetIntItem(out, c, kind == OV_ITEM_INT ? cell->GetOVIntItem() : -1); break;
                case 6: buffer->SetLongItem(out, c, kind == OV_ITEM_LONG ? cell->GetOVLongItem() : -1); break;
                default: break;
                }
                ++out;
            }
        }
    }
    if (buffer) SetDataBuffer(std::move(buffer));
    reject_.clear();
    hasReject_ = false;
    return result;
}

int32_t LiveView::ApplyAlarms(AlarmClientContext* context, int32_t flag)
{
    DataItemList* items = GetPtrDataItemList();
    for (uint32_t i = 0; i < items->GetCount(); ++i) {
        DataItem* item = (*items)[i];
        AlarmList* alarms = item->GetPtrAlarmList();
        for (uint32_t a = 0; a < alarms->GetCount(); ++a) (*alarms)[a]->Apply(item, this, context, flag);
    }
    return 0;
}
