// What a live view's classification reads of the client's catalog cache and
// switches on in it: the sample-data property, the server's version code,
// summary ids, the instances of the data caches, devices and engines
// that per-instance counters are enabled for, and the load flags of the
// catalog tables the view needs. The catalog cache answers through one of
// these, made in src/collect (tests answer with a small fake).
#pragma once

#include <cstdint>
#include <vector>

class SummaryIdPool;

class LiveViewCatalog {
public:
    virtual ~LiveViewCatalog() = default;

    // Property 2: 1 while built-in sample data is served.
    virtual int32_t GetProperty(int32_t property) = 0;
    // 2, 4, 6, 8 or 10; 0 until the version has been read.
    virtual int32_t GetServerVersion() = 0;
    // The next summary id; 0 once they are exhausted.
    virtual int32_t GetNewSumId() = 0;
    // The connection's summary ids, which a view gives back when it goes;
    // null when the catalog keeps none (ids then come from GetNewSumId).
    virtual std::shared_ptr<SummaryIdPool> GetSummaryIdPool() { return nullptr; }

    // The ids of the catalog's data caches (CACHE_ID of each row of its
    // data-cache table), devices and online engines, in catalog order.
    virtual std::vector<int32_t> GetDataCacheIds() = 0;
    virtual std::vector<int32_t> GetDeviceIds() = 0;
    virtual std::vector<int32_t> GetEngineIds() = 0;

    // The load flags a view switches on (0 or 1).
    virtual void SetLoadProcessData(int32_t flag) = 0;
    virtual void SetLoadAppData(int32_t flag) = 0;
    virtual void SetLoadCacheData(int32_t flag) = 0;
    virtual void SetLoadDbData(int32_t flag) = 0;
    virtual void SetLoadDbObjData(int32_t flag) = 0;
    virtual void SetLoadAllDbObjects(int32_t flag) = 0;
    virtual void SetLoadMemUsageData(int32_t flag) = 0;
    virtual void SetLoadPacketSizeData(int32_t flag) = 0;
    virtual void SetLoadMaxSqlTextData(int32_t flag) = 0;
};
