// The client's catalog cache and counters as a view table reads them: the
// view declares what it asks, and these answer it from src/collect.
#pragma once

#include "src/view/ViewCatalog.h"

class Cache;
class Counters;

class CacheCatalog : public ViewCatalog {
public:
    explicit CacheCatalog(Cache* cache) : cache_(cache) {}

    ViewTable* GetPtrProcessTable() override;
    ViewTable* GetPtrApplicationTable() override;
    ViewTable* GetPtrDatabaseTable() override;
    ViewTable* GetPtrDbObjTable() override;
    ViewTable* GetPtrDataCacheTable() override;
    int32_t ExportProcessTable(std::unique_ptr<VKLTable>* table) override;
    int32_t FillDataItemWithValues(DataItem* item) override;
    int32_t LoadDbDataForList(const std::vector<int32_t>& dbIds) override;
    int32_t UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>& objects, int32_t procedures) override;
    uint32_t GetNumEngines() override;
    uint32_t GetNumDevices() override;
    const char* GetDeviceName(uint32_t index) override;
    double GetInterval() override;
    double GetElapsedTime() override;
    VKL_DATETIME GetServerTime() override;

private:
    Cache* cache_;  // not owned; may be null
};

// The client's counters as a view table reads them.
class CountersSource : public ViewCounters {
public:
    explicit CountersSource(Counters* counters) : counters_(counters) {}
    int32_t FillDataItemWithValues(DataItem* item) override;

private:
    Counters* counters_;  // not owned; may be null
};
