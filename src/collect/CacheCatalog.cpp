#include "src/collect/CacheCatalog.h"

#include "src/collect/Cache.h"
#include "src/collect/CacheMember.h"
#include "src/collect/Counters.h"
#include "src/collect/ZNDatabase.h"
#include "src/collect/ZNObject.h"
#include "src/core/VKLTable.h"
#include "src/view/ViewTable.h"

ViewTable* CacheCatalog::GetPtrProcessTable() { return cache_ != nullptr ? cache_->GetPtrProcessTable() : nullptr; }
ViewTable* CacheCatalog::GetPtrApplicationTable() { return cache_ != nullptr ? cache_->GetPtrAppTable() : nullptr; }
ViewTable* CacheCatalog::GetPtrDatabaseTable() { return cache_ != nullptr ? cache_->GetPtrDbTable() : nullptr; }
ViewTable* CacheCatalog::GetPtrDbObjTable() { return cache_ != nullptr ? cache_->GetPtrDbObjTable() : nullptr; }
ViewTable* CacheCatalog::GetPtrDataCacheTable() { return cache_ != nullptr ? cache_->GetPtrCacheTable() : nullptr; }

int32_t CacheCatalog::ExportProcessTable(std::unique_ptr<VKLTable>* table)
{
    if (cache_ == nullptr) return 1;
    return cache_->ExportProcessTable(table);
}

int32_t CacheCatalog::FillDataItemWithValues(DataItem* item)
{
    return cache_ != nullptr ? cache_->FillDataItemWithValues(item) : 1;
}

int32_t CacheCatalog::LoadDbDataForList(const std::vector<int32_t>& dbIds)
{
    if (cache_ == nullptr) return 1;
    ZNDatabaseList list;
    for (int32_t id : dbIds)
        if (list.CreateAndInsertUnique(id) != 0) return 1;
    return cache_->LoadDbDataForList(&list);
}

int32_t CacheCatalog::UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>& objects, int32_t procedures)
{
    if (cache_ == nullptr) return 1;
    ZNObjectList list;
    for (const auto& [db, obj] : objects)
        if (list.CreateAndInsertInSortOrderUnique(db, obj) != 0) return 1;
    return cache_->UpdateDbObjTable(&list, procedures);
}

uint32_t CacheCatalog::GetNumEngines() { return cache_ != nullptr ? cache_->GetNumEngines() : 0; }
uint32_t CacheCatalog::GetNumDevices() { return cache_ != nullptr ? cache_->GetNumDevices() : 0; }

const char* CacheCatalog::GetDeviceName(uint32_t index)
{
    if (cache_ == nullptr) return nullptr;
    const CacheMember* device = cache_->GetPtrDeviceList()->At(index);
    return device != nullptr ? device->GetName().c_str() : nullptr;
}

double CacheCatalog::GetInterval() { return cache_ != nullptr ? cache_->GetClock().GetInterval() : 0.0; }
double CacheCatalog::GetElapsedTime() { return cache_ != nullptr ? cache_->GetClock().GetElapsed() : 0.0; }

VKL_DATETIME CacheCatalog::GetServerTime()
{
    return cache_ != nullptr ? cache_->GetClock().GetRawTime() : VKL_DATETIME{0, 0};
}

int32_t CountersSource::FillDataItemWithValues(DataItem* item)
{
    return counters_ != nullptr ? counters_->FillDataItemWithValues(item) : 1;
}
