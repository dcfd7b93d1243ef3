// A catalog for live-view tests: the version code, the sample-data
// property, the summary ids and the data caches, devices and engines are
// set by the test; the load flags a view switches on are recorded by name.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "src/view/LiveViewCatalog.h"

namespace lv {

class FakeCatalog : public LiveViewCatalog {
public:
    int32_t version = 8;
    int32_t fakeData = 0;
    int32_t nextSumId = 0;
    std::vector<int32_t> caches, devices, engines;
    std::set<std::string> loads;

    int32_t GetProperty(int32_t property) override { return property == 2 ? fakeData : 0; }
    int32_t GetServerVersion() override { return version; }
    int32_t GetNewSumId() override { return nextSumId++; }
    std::vector<int32_t> GetDataCacheIds() override { return caches; }
    std::vector<int32_t> GetDeviceIds() override { return devices; }
    std::vector<int32_t> GetEngineIds() override { return engines; }

    void SetLoadProcessData(int32_t f) override { Set("processes", f); }
    void SetLoadAppData(int32_t f) override { Set("applications", f); }
    void SetLoadCacheData(int32_t f) override { Set("data caches", f); }
    void SetLoadDbData(int32_t f) override { Set("databases", f); }
    void SetLoadDbObjData(int32_t f) override { Set("database objects", f); }
    void SetLoadAllDbObjects(int32_t f) override { Set("all objects", f); }
    void SetLoadMemUsageData(int32_t f) override { Set("memory usage", f); }
    void SetLoadPacketSizeData(int32_t f) override { Set("packet sizes", f); }
    void SetLoadMaxSqlTextData(int32_t f) override { Set("max sql text", f); }

private:
    void Set(const char* name, int32_t flag)
    {
        if (flag == 1) {
            loads.insert(name);
        } else {
            loads.erase(name);
        }
    }
};

}  // namespace lv
