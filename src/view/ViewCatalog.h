// What a view table reads of the client's catalog and counters while it is
// loaded and computed: the catalog's keyed tables, its engines, devices and
// clock, the values it fills data items with, and the batches that load
// databases and objects it does not know yet. The catalog cache and the
// counters answer through these (tests answer with small fakes).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "vkl.h"

class DataItem;
class ViewTable;
class VKLTable;

class ViewCatalog {
public:
    virtual ~ViewCatalog() = default;

    // The catalog's tables, or null while the catalog has none.
    virtual ViewTable* GetPtrProcessTable() = 0;
    virtual ViewTable* GetPtrApplicationTable() = 0;
    virtual ViewTable* GetPtrDatabaseTable() = 0;
    virtual ViewTable* GetPtrDbObjTable() = 0;
    virtual ViewTable* GetPtrDataCacheTable() = 0;

    // A result table of the live processes (spid, kpid, login name, both
    // connect times, application name, host name) in the process table's
    // order; 0, or 1 and no table.
    virtual int32_t ExportProcessTable(std::unique_ptr<VKLTable>* table) = 0;
    // Fills a catalog-valued data item's first value list, one value per
    // row; 0 or 1.
    virtual int32_t FillDataItemWithValues(DataItem* item) = 0;
    // Loads the named databases / objects into the catalog's tables; 0 or 1.
    virtual int32_t LoadDbDataForList(const std::vector<int32_t>& dbIds) = 0;
    virtual int32_t UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>& objects,
                                     int32_t procedures) = 0;

    virtual uint32_t GetNumEngines() = 0;
    virtual uint32_t GetNumDevices() = 0;
    // The device's name, or null past the list.
    virtual const char* GetDeviceName(uint32_t index) = 0;

    // The clock: seconds between the last two readings, seconds since the
    // first, and the server's time at the last reading.
    virtual double GetInterval() = 0;
    virtual double GetElapsedTime() = 0;
    virtual VKL_DATETIME GetServerTime() = 0;
};

class ViewCounters {
public:
    virtual ~ViewCounters() = default;
    // Fills a counter data item's first value list, one value per row; 0 or 1.
    virtual int32_t FillDataItemWithValues(DataItem* item) = 0;
};
