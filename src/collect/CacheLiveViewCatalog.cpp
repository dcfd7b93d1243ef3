// The catalog cache behind a live view's classification.
#include "src/collect/CacheLiveViewCatalog.h"

#include <new>

#include "src/collect/CacheMember.h"
#include "src/core/DataItemIds.h"
#include "src/core/OVItem.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"

std::vector<int32_t> CacheLiveViewCatalog::GetDataCacheIds()
{
    // A row whose id is not a long value has no counter group name.
    std::vector<int32_t> ids;
    ViewTable* table = cache_->GetPtrCacheTable();
    if (table == nullptr) return ids;
    DataItem* column = table->GetPtrDataItem(DI_CACHE_ID, VKL_STAT_VALUE_SAMPLE);
    ItemList* values = column != nullptr ? column->GetPtrItemList(0) : nullptr;
    if (values == nullptr) return ids;
    for (uint32_t row = 0; row < table->GetNumRows(); ++row) {
        const OVItem* value = values->At(row);
        if (value != nullptr && value->GetItemTypeVal() == OV_ITEM_LONG) {
            ids.push_back(value->GetOVLongItem());
        }
    }
    return ids;
}

std::vector<int32_t> CacheLiveViewCatalog::IdsOf(const CacheMemberList* list)
{
    std::vector<int32_t> ids;
    if (list == nullptr) return ids;
    for (uint32_t i = 0; i < list->GetCount(); ++i) {
        if (const CacheMember* m = list->At(i)) ids.push_back(m->GetId());
    }
    return ids;
}

std::unique_ptr<LiveViewCatalog> MakeCacheLiveViewCatalog(Cache* cache)
{
    if (cache == nullptr) return nullptr;
    return std::unique_ptr<LiveViewCatalog>(new (std::nothrow) CacheLiveViewCatalog(cache));
}
