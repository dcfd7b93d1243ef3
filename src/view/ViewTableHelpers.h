// Small readers the view table's merge and catalog steps share: result
// columns by name, cells read defensively (a missing cell or one of another
// kind reads as 0 or the empty text), and lookups in the catalog's keyed
// tables. Internal to the view table's sources.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "src/core/Catalog.h"
#include "src/core/OVItem.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"

namespace vtdetail {

// Reads and writes of a value whose kind the caller has just checked,
// without a virtual call: no kind has a kind of its own below it, so the
// type code names the class. The merges touch every row's values this way.
inline int32_t LongOf(const OVItem* v)
{
    return static_cast<const OVLongItem*>(v)->OVLongItem::GetOVLongItem();
}
inline int32_t IntOf(const OVItem* v)
{
    return static_cast<const OVIntItem*>(v)->OVIntItem::GetOVIntItem();
}
inline double DoubleOf(const OVItem* v)
{
    return static_cast<const OVDoubleItem*>(v)->OVDoubleItem::GetOVDoubleItem();
}
inline void SetLong(OVItem* v, int32_t value)
{
    static_cast<OVLongItem*>(v)->OVLongItem::SetOVLongItem(value);
}
inline void SetInt(OVItem* v, int32_t value)
{
    static_cast<OVIntItem*>(v)->OVIntItem::SetOVIntItem(value);
}
inline void SetDouble(OVItem* v, double value)
{
    static_cast<OVDoubleItem*>(v)->OVDoubleItem::SetOVDoubleItem(value);
}

// The first position from from on whose element is not below key, in a
// sorted range, when it lies further than the next one: steps that double
// from from, then a binary search, so that a near position costs a few
// probes and a far one a logarithm.
template <class It, class T>
It GallopFar(It from, It end, const T& key)
{
    const auto n = static_cast<size_t>(end - from);
    size_t below = 0;  // from[below] < key
    for (size_t step = 1;; step *= 2) {
        const size_t probe = below + step;
        if (probe >= n) return std::lower_bound(from + below + 1, end, key);
        if (!(from[probe] < key)) return std::lower_bound(from + below + 1, from + probe, key);
        below = probe;
    }
}

// The same from any position; keys walked in order mostly find it at from
// or right after.
template <class It, class T>
inline It GallopTo(It from, It end, const T& key)
{
    if (from == end || !(*from < key)) return from;
    if (++from == end || !(*from < key)) return from;
    return GallopFar(from, end, key);
}

// Asks for a value ahead of its use (nothing for null); rows walked in
// order ask for the one kPrefetchRows on.
inline constexpr uint32_t kPrefetchRows = 16;
inline void Prefetch(const void* p)
{
    if (p != nullptr) __builtin_prefetch(p);
}

// A result's number back to 0; texts and date-times stay.
inline void ClearNumber(OVItem* value)
{
    switch (value->GetItemTypeVal()) {
    case OV_ITEM_DOUBLE: SetDouble(value, 0.0); break;
    case OV_ITEM_INT: SetInt(value, 0); break;
    case OV_ITEM_LONG: SetLong(value, 0); break;
    default: break;
    }
}

// A long or enumeration value as a number, else the fallback.
inline int32_t LongOr(const OVItem* v, int32_t fallback)
{
    if (v == nullptr) return fallback;
    if (v->GetItemTypeVal() == OV_ITEM_LONG) return LongOf(v);
    if (v->GetItemTypeVal() == OV_ITEM_INT) return IntOf(v);
    return fallback;
}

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

inline OVItem* Cell(VKLTable* table, uint32_t row, int32_t col)
{
    if (table == nullptr || col < 0) return nullptr;
    OVItem* cell = table->CellOrNull(row, static_cast<uint32_t>(col));
    if (cell != nullptr) return cell;
    return table->GetPtrItem(row, static_cast<uint32_t>(col), &cell) == 0 ? cell : nullptr;
}

inline int32_t CellLong(VKLTable* table, uint32_t row, int32_t col)
{
    return LongOr(Cell(table, row, col), 0);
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

// Two signed numbers as one unsigned key that sorts as the pair does.
inline uint64_t OrderedPair(int32_t a, int32_t b)
{
    return IdPair(static_cast<int32_t>(static_cast<uint32_t>(a) ^ 0x80000000u),
                  static_cast<int32_t>(static_cast<uint32_t>(b) ^ 0x80000000u));
}

// Whether the cell holds a number a process key can be: anything else (a
// text, a date, a null, no cell) names no process.
inline bool IsKeyCell(const OVItem* c)
{
    return c != nullptr && (c->GetItemTypeVal() == OV_ITEM_LONG || c->GetItemTypeVal() == OV_ITEM_INT);
}

// A value of a table's first sub-column, or null past its values.
inline const OVItem* CatalogValue(const ViewTable* table, int32_t name, int32_t stat, uint32_t row)
{
    const DataItem* item = table != nullptr ? table->GetPtrDataItem(name, stat) : nullptr;
    const ItemList* list = item != nullptr ? item->GetPtrItemList(0) : nullptr;
    return list != nullptr ? list->At(row) : nullptr;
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

// A lookup in a catalog table by some of its keys (only they take part),
// set up once for any number of searches by the same keys: the table's
// flags and result columns are prepared here, and each search writes only
// the wanted values into the key buffers. Nothing else may change the
// table's flags, result columns or rows while the lookup is in use.
class CatalogLookup {
public:
    static constexpr size_t kMaxKeys = 4;

    // The keys give the names, in order, and which are texts; their values
    // are not used here.
    CatalogLookup(ViewTable* table, std::initializer_list<CatalogKey> keys) : table_(table)
    {
        if (table_ == nullptr || table_->GetNumRows() == 0 || keys.size() > kMaxKeys) return;
        open_ = true;
        count_ = keys.size();
        table_->SetDontCareFlags(1);
        // A key that the table cannot take ends the set-up there: every
        // search then writes the keys before it and fails.
        for (const CatalogKey& k : keys) {
            DataItem* item = table_->GetPtrDataItem(k.name, 1);
            OVItem* buffer = item != nullptr ? item->GetPtrTypedValue(0) : nullptr;
            if (buffer == nullptr) return;
            item->SetResultColumn(0, 0);
            item->SetDontCareFlag(0, 0);
            const int kind = buffer->GetItemTypeVal();
            if (k.text != nullptr ? kind != OV_ITEM_STRING : kind != OV_ITEM_LONG && kind != OV_ITEM_INT) return;
            buffers_[usable_++] = buffer;
        }
        finder_.emplace(*table_);
    }

    // 0 and the row that holds the keys' values (given in the order of the
    // set-up), or 1.
    int32_t Find(std::initializer_list<CatalogKey> keys, uint32_t* row) const
    {
        if (!open_ || keys.size() != count_) return 1;
        const CatalogKey* k = keys.begin();
        for (size_t i = 0; i < usable_; ++i, ++k) {
            OVItem* buffer = buffers_[i];
            switch (buffer->GetItemTypeVal()) {
            case OV_ITEM_STRING: buffer->SetOVStringItem(k->text != nullptr ? k->text : ""); break;
            case OV_ITEM_LONG: SetLong(buffer, k->value); break;
            default: SetInt(buffer, k->value); break;
            }
        }
        if (!finder_) return 1;
        return finder_->Find(row);
    }

private:
    ViewTable* table_;
    OVItem* buffers_[kMaxKeys] = {};
    bool open_ = false;
    size_t count_ = 0;
    size_t usable_ = 0;
    std::optional<ViewTable::KeyFinder> finder_;  // made once every key is set up
};

// Looks the keys up in a catalog table (only they take part): 0 and the
// row, or 1.
inline int32_t FindCatalogRow(ViewTable* table, std::initializer_list<CatalogKey> keys, uint32_t* row)
{
    return CatalogLookup(table, keys).Find(keys, row);
}

// Lookups of processes by spid and, when withKpid, kpid.
class ProcessLookup {
public:
    ProcessLookup(ViewTable* processes, bool withKpid)
        : withKpid_(withKpid),
          lookup_(withKpid ? CatalogLookup(processes, {{DI_SPID, 0, nullptr}, {DI_KPID, 0, nullptr}})
                           : CatalogLookup(processes, {{DI_SPID, 0, nullptr}}))
    {
    }
    int32_t Find(int32_t spid, int32_t kpid, uint32_t* row) const
    {
        if (withKpid_) return lookup_.Find({{DI_SPID, spid, nullptr}, {DI_KPID, kpid, nullptr}}, row);
        return lookup_.Find({{DI_SPID, spid, nullptr}}, row);
    }

private:
    bool withKpid_;
    CatalogLookup lookup_;
};

// A process by spid and, when the caller has one (kpidCol >= 0), kpid.
inline int32_t FindProcess(ViewTable* processes, int32_t spid, int32_t kpidCol, int32_t kpid, uint32_t* row)
{
    return ProcessLookup(processes, kpidCol >= 0).Find(spid, kpid, row);
}

}  // namespace vtdetail
