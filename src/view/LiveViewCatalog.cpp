// The catalog cache behind a live view's classification.
#include "src/view/LiveViewCatalog.h"

#include <new>

#include "src/collect/Cache.h"
#include "src/core/DataItemIds.h"
#include "src/core/OVItem.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"

namespace {

class CacheLiveViewCatalog : public LiveViewCatalog {
public:
    explicit CacheLiveViewCatalog(Cache* cache) : cache_(cache) {}

    int32_t GetProperty(int32_t property) override { return cache_->GetProperty(property); }
    int32_t GetServerVersion() override { return cache_->GetServerVersion(); }
    int32_t GetNewSumId() override { return cache_->GetNewSumId(); }
    std::shared_ptr<SummaryIdPool> GetSummaryIdPool() override { return cache_->GetSummaryIdPool(); }

    std::vector<int32_t> GetDataCacheIds() override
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
            // The type is tested before the long is read, and a row that fails is skipped. With
            // long ids in rows 0 and 2 only, the result has two entries, so an index into it is
            // not a row number.
            if (value != nullptr && value->GetItemTypeVal() == OV_ITEM_LONG) {
                ids.push_back(value->GetOVLongItem());
            }
        }
        return ids;
    }
    std::vector<int32_t> GetDeviceIds() override { return IdsOf(cache_->GetPtrDeviceList()); }
    std::vector<int32_t> GetEngineIds() override { return IdsOf(cache_->GetPtrEngineList()); }

    void SetLoadProcessData(int32_t flag) override { cache_->SetLoadProcessData(flag); }
    void SetLoadAppData(int32_t flag) override { cache_->SetLoadAppData(flag); }
    void SetLoadCacheData(int32_t flag) override { cache_->SetLoadCacheData(flag); }
    void SetLoadDbData(int32_t flag) override { cache_->SetLoadDbData(flag); }
    void SetLoadDbObjData(int32_t flag) override { cache_->SetLoadDbObjData(flag); }
    void SetLoadAllDbObjects(int32_t flag) override { cache_->SetLoadAllDbObjects(flag); }
    void SetLoadMemUsageData(int32_t flag) override { cache_->SetLoadMemUsageData(flag); }
    void SetLoadPacketSizeData(int32_t flag) override { cache_->SetLoadPacketSizeData(flag); }
    void SetLoadMaxSqlTextData(int32_t flag) override { cache_->SetLoadMaxSqlTextData(flag); }

private:
    static std::vector<int32_t> IdsOf(const CacheMemberList* list)
    {
        std::vector<int32_t> ids;
        if (list == nullptr) return ids;
        for (uint32_t i = 0; i < list->GetCount(); ++i) {
            if (const CacheMember* m = list->At(i)) ids.push_back(m->GetId());
        }
        return ids;
    }

    Cache* cache_;  // not owned
};

}  // namespace

std::unique_ptr<LiveViewCatalog> MakeCacheLiveViewCatalog(Cache* cache)
{
    if (cache == nullptr) return nullptr;
    // A failed allocation gives null instead of throwing, so one null test covers both this and a
    // null cache.
    return std::unique_ptr<LiveViewCatalog>(new (std::nothrow) CacheLiveViewCatalog(cache));
}
