// The client's catalog cache as a live view's classification reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/collect/Cache.h"
#include "src/view/LiveViewCatalog.h"

class CacheLiveViewCatalog : public LiveViewCatalog {
public:
    // cache is not owned, must not be null and must outlive the answer.
    explicit CacheLiveViewCatalog(Cache* cache) : cache_(cache) {}

    int32_t GetProperty(int32_t property) override { return cache_->GetProperty(property); }
    int32_t GetServerVersion() override { return cache_->GetServerVersion(); }
    int32_t GetNewSumId() override { return cache_->GetNewSumId(); }
    std::shared_ptr<SummaryIdPool> GetSummaryIdPool() override { return cache_->GetSummaryIdPool(); }

    std::vector<int32_t> GetDataCacheIds() override;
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
    static std::vector<int32_t> IdsOf(const CacheMemberList* list);

    Cache* cache_;  // not owned
};

// The same behind the interface; null when cache is null or it cannot be
// made.
std::unique_ptr<LiveViewCatalog> MakeCacheLiveViewCatalog(Cache* cache);
