// Hand-built result tables and view tables for the view-table tests, and
// the checks every test of a complete operation makes: the length
// invariant and reading values back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/OVItem.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewTable.h"

namespace vt {

struct Enum {
    int value;
};
using Cell = std::variant<int32_t, double, std::string, Enum, VKL_DATETIME>;

inline int KindOf(const Cell& c)
{
    switch (c.index()) {
    case 0: return OV_ITEM_LONG;
    case 1: return OV_ITEM_DOUBLE;
    case 2: return OV_ITEM_STRING;
    case 3: return OV_ITEM_INT;
    default: return OV_ITEM_DATETIME;
    }
}

// A populated result table with the given column definitions; the kind of
// each column is that of the first row's cell (long when there is no row).
inline std::unique_ptr<VKLTable> Result(const std::vector<std::string>& defs,
                                        const std::vector<std::vector<Cell>>& rows,
                                        std::vector<int> kinds = {})
{
    auto t = std::make_unique<VKLTable>(static_cast<uint32_t>(rows.size()), static_cast<uint32_t>(defs.size()),
                                        nullptr);
    if (kinds.empty()) {
        for (size_t c = 0; c < defs.size(); ++c) kinds.push_back(rows.empty() ? OV_ITEM_LONG : KindOf(rows[0][c]));
    }
    EXPECT_EQ(t->Populate(kinds.data()), 0);
    for (size_t c = 0; c < defs.size(); ++c) t->SetColDef(static_cast<uint32_t>(c), defs[c].c_str());
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < defs.size(); ++c) {
            const Cell& cell = rows[r][c];
            const auto R = static_cast<uint32_t>(r);
            const auto C = static_cast<uint32_t>(c);
            switch (cell.index()) {
            case 0: t->SetLongItem(R, C, std::get<0>(cell)); break;
            case 1: t->SetDoubleItem(R, C, std::get<1>(cell)); break;
            case 2: t->SetStringItem(R, C, std::get<2>(cell).c_str()); break;
            case 3: t->SetIntItem(R, C, std::get<3>(cell).value); break;
            default: t->SetDateTimeItem(R, C, &std::get<4>(cell)); break;
            }
        }
    }
    return t;
}

// The first column of a result table with that definition.
inline int ColIndex(VKLTable* t, const char* def)
{
    uint32_t col = 0;
    EXPECT_EQ(t->GetColGivenColDef(def, &col), 0) << def;
    return static_cast<int>(col);
}

// The catalog's result column name of a data item.
inline std::string Col(int name)
{
    return ResultColumnName(name);
}

inline std::unique_ptr<ViewTable> Table(Error* error, const std::vector<VKL_dataitem_members_struct>& members)
{
    auto t = std::make_unique<ViewTable>(nullptr, error);
    EXPECT_EQ(t->AddDataItems(members.data(), static_cast<int32_t>(members.size())), 0);
    return t;
}

// Every sub-column's value list and both flag lists hold one entry per row.
inline void ExpectWhole(const ViewTable& t)
{
    const uint32_t n = t.GetNumRows();
    EXPECT_EQ(t.GetNumDeleteFlags(), n);
    EXPECT_EQ(t.GetNumDoLookupFlags(), n);
    const DataItemList* items = t.GetPtrDataItemList();
    for (uint32_t i = 0; i < items->GetCount(); ++i) {
        const DataItem* d = items->At(i);
        for (uint32_t s = 0; s < d->GetNumSubDIs(); ++s)
            EXPECT_EQ(d->GetPtrItemList(s)->GetCount(), n) << "item " << d->GetName() << " sub " << s;
    }
}

inline const OVItem* ValueAt(const ViewTable& t, int name, int stat, uint32_t row, uint32_t sub = 0)
{
    const DataItem* d = t.GetPtrDataItem(name, stat);
    if (d == nullptr || d->GetPtrItemList(sub) == nullptr) return nullptr;
    return d->GetPtrItemList(sub)->At(row);
}

inline int32_t LongAt(const ViewTable& t, int name, uint32_t row, int stat = 1, uint32_t sub = 0)
{
    const OVItem* v = ValueAt(t, name, stat, row, sub);
    return v != nullptr ? v->GetOVLongItem() : INT32_MIN;
}

inline double DoubleAt(const ViewTable& t, int name, uint32_t row, int stat = 1, uint32_t sub = 0)
{
    const OVItem* v = ValueAt(t, name, stat, row, sub);
    return v != nullptr ? v->GetOVDoubleItem() : -99999.0;
}

inline int IntAt(const ViewTable& t, int name, uint32_t row, int stat = 1, uint32_t sub = 0)
{
    const OVItem* v = ValueAt(t, name, stat, row, sub);
    return v != nullptr ? v->GetOVIntItem() : INT32_MIN;
}

inline std::string TextAt(const ViewTable& t, int name, uint32_t row, int stat = 1, uint32_t sub = 0)
{
    const OVItem* v = ValueAt(t, name, stat, row, sub);
    return v != nullptr ? v->GetOVStringItem() : "<none>";
}

// Merges every row of a result table the way a refresh does: found rows
// are updated, new ones inserted in key order.
inline void MergeAll(ViewTable& t, VKLTable* result)
{
    ASSERT_EQ(t.MapVTDIsToCRT(result), 0);
    for (uint32_t r = 0; r < result->GetRowCount(); ++r) {
        ASSERT_EQ(t.FillResTabBuffer(result, r), 0);
        uint32_t at = 0;
        if (t.BinaryFindRow(&at) == 0) {
            ASSERT_EQ(t.RowUpdateResultsAt(at), 0);
            ASSERT_EQ(t.RowClearDeleteFlagAt(at), 0);
        } else {
            ASSERT_EQ(t.RowCreateEmptyAt(at), 0);
            ASSERT_EQ(t.RowCreateFlagsAt(at), 0);
            ASSERT_EQ(t.RowUpdateKeysAndResultsAt(at), 0);
        }
    }
}

}  // namespace vt
