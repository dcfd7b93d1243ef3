// Small readers the view table's merge and catalog steps share: result
// columns by name, cells read defensively (a missing cell or one of another
// kind reads as 0 or the empty text), and lookups in the catalog's keyed
// tables. Internal to the view table's sources.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "src/core/Catalog.h"
#include "src/core/OVItem.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"

namespace vtdetail {

// The first column with this definition, or -1.
inline int32_t ColOf(VKLTable* table, const char* def)
{
    if (table == nullptr || def == nullptr || !table->IsPopulate()) return -1;
    uint32_t col = 0;
    return table->GetColGivenColDef(def, &col) == 0 ? static_cast<int32_t>(col) : -1;
}

inline int32_t ColOfName(VKLTable* table, int32_t name)
{
    return ColOf(table, ResultColumnName(name));
}

inline const OVItem* Cell(VKLTable* table, uint32_t row, int32_t col)
{
    if (table == nullptr || col < 0) return nullptr;
    OVItem* cell = nullptr;
    return table->GetPtrItem(row, static_cast<uint32_t>(col), &cell) == 0 ? cell : nullptr;
}

inline int32_t CellLong(VKLTable* table, uint32_t row, int32_t col)
{
    const OVItem* c = Cell(table, row, col);
    if (c == nullptr) return 0;
    if (c->GetItemTypeVal() == OV_ITEM_LONG) return c->GetOVLongItem();
    if (c->GetItemTypeVal() == OV_ITEM_INT) return c->GetOVIntItem();
    return 0;
}

inline const char* CellText(VKLTable* table, uint32_t row, int32_t col)
{
    const OVItem* c = Cell(table, row, col);
    return c != nullptr && c->GetItemTypeVal() == OV_ITEM_STRING ? c->GetOVStringItem() : "";
}

inline uint64_t IdPair(int32_t a, int32_t b)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// A value of a table's first sub-column, or null past its values.
inline const OVItem* CatalogValue(const ViewTable* table, int32_t name, int32_t stat, uint32_t row)
{
    const DataItem* item = table != nullptr ? table->GetPtrDataItem(name, stat) : nullptr;
    const ItemList* list = item != nullptr ? item->GetPtrItemList(0) : nullptr;
    return list != nullptr ? list->At(row) : nullptr;
}

inline int32_t LongOr(const OVItem* v, int32_t fallback)
{
    if (v == nullptr) return fallback;
    if (v->GetItemTypeVal() == OV_ITEM_LONG) return v->GetOVLongItem();
    if (v->GetItemTypeVal() == OV_ITEM_INT) return v->GetOVIntItem();
    return fallback;
}

inline const char* TextOr(const OVItem* v, const char* fallback = "")
{
    return v != nullptr && v->GetItemTypeVal() == OV_ITEM_STRING ? v->GetOVStringItem() : fallback;
}

// One key of a catalog lookup: a long, or a text when text is not null.
struct CatalogKey {
    int32_t name;
    int32_t value;
    const char* text;
};

// Looks the keys up in a catalog table (only they take part): 0 and the
// row, or 1.
inline int32_t FindCatalogRow(ViewTable* table, std::initializer_list<CatalogKey> keys, uint32_t* row)
{
    if (table == nullptr || table->GetNumRows() == 0) return 1;
    table->SetDontCareFlags(1);
    for (const CatalogKey& k : keys) {
        DataItem* item = table->GetPtrDataItem(k.name, 1);
        if (item == nullptr) return 1;
        OVItem* buffer = item->GetPtrTypedValue(0);
        if (buffer == nullptr) return 1;
        item->SetResultColumn(0, 0);
        item->SetDontCareFlag(0, 0);
        if (k.text != nullptr) {
            if (buffer->GetItemTypeVal() != OV_ITEM_STRING) return 1;
            buffer->SetOVStringItem(k.text);
        } else if (buffer->GetItemTypeVal() == OV_ITEM_LONG) {
            buffer->SetOVLongItem(k.value);
        } else if (buffer->GetItemTypeVal() == OV_ITEM_INT) {
            buffer->SetOVIntItem(k.value);
        } else {
            return 1;
        }
    }
    return table->BinaryFindRow(row);
}

// A process by spid and, when the caller has one (kpidCol >= 0), kpid.
inline int32_t FindProcess(ViewTable* processes, int32_t spid, int32_t kpidCol, int32_t kpid, uint32_t* row)
{
    if (kpidCol >= 0) return FindCatalogRow(processes, {{DI_SPID, spid, nullptr}, {DI_KPID, kpid, nullptr}}, row);
    return FindCatalogRow(processes, {{DI_SPID, spid, nullptr}}, row);
}

}  // namespace vtdetail
