// Filter: a row test on one data item of a live view. A row passes when its
// value equals one of a list of values (type 1), none of them (2), is not
// below a lower limit (3), not above an upper limit (4), within a range (5)
// or among the N largest of the view (6). A filter on an object name takes
// values "database.owner.object" and tests each part against its own
// column. The data item that owns the filter deletes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/core/Base.h"
#include "src/core/OVItem.h"
#include "vkl.h"

class DataItem;
class ItemList;
class View;

// Function id of the report about a missing database or owner column.
inline constexpr int32_t FID_FILTER_POPULATE = 175;

class Filter : public Base {
public:
    explicit Filter(Error* error) : Base(error) {}
    ~Filter() { FreeValues(); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // Checks and stores the filter. values holds valueCount 8-byte slots of
    // the kind of dataType (text pointer, date-time, double, int or long);
    // itemDataType is the catalog data type of the filtered pair. 0, or 1
    // (reported, unless a part of an object name was refused for its
    // wildcards).
    int32_t Populate(View* view, DataItem* item, int32_t filterType, const VKL_VALUE* values,
                     int32_t valueCount, int32_t dataType, int32_t itemDataType);
    // Splits "database.owner.object" (stepping over multibyte characters of
    // the current locale whole); absent parts are "%". 0, or 1: an empty
    // object part (reported, 23) or a part with wildcards not allowed.
    int32_t ParseValue(const char* text, std::string* database, std::string* owner,
                       std::string* object);
    // 1 when the text has more "%" than the filter type allows: one for
    // types 1 and 2, none for the others.
    int32_t HasBadWildcard(const char* text) const;
    // Marks the rows of item's values that fail the test with 1 in rejects
    // (entry i is row i); rows already marked stay marked. 0, or 1 when the
    // top-N work list cannot grow (nothing marked).
    int32_t Apply(DataItem* item, std::vector<int32_t>& rejects);
    // Frees the values and the three part arrays.
    void FreeValues();

    int32_t GetFilterId() const { return filterId_; }
    void SetFilterId(int32_t id) { filterId_ = id; }
    int32_t GetFilterType() const { return filterType_; }
    int32_t GetValueCount() const { return valueCount_; }
    int32_t GetItemDataType() const { return itemDataType_; }
    DataItem* GetPtrDataItem() const { return dataItem_; }
    // The index-th value, or null.
    const OVItem* GetValue(int32_t index) const;
    // 1 for a filter on an object name.
    int32_t IsObjectNameFilter() const;

private:
    using ValueArray = std::vector<std::unique_ptr<OVItem>>;

    int32_t Refuse(int32_t code, int32_t severity, int32_t functionId = 0) const;
    // Frees what Populate had stored; 1.
    int32_t FailAndFree(int32_t code, int32_t severity, int32_t functionId = 0);
    int32_t StoreValues(const VKL_VALUE* values, int32_t dataType);
    int32_t CheckRange() const;
    int32_t FindPartItems(View* view);
    int32_t ApplyTopN(ItemList* list, std::vector<int32_t>& rejects);
    void ApplyTests(std::vector<int32_t>& rejects);

    DataItem* dataItem_ = nullptr;       // not owned
    DataItem* dbNameItem_ = nullptr;     // not owned
    DataItem* ownerNameItem_ = nullptr;  // not owned
    int32_t filterType_ = 0;
    ValueArray values_;
    ValueArray dbParts_;
    ValueArray ownerParts_;
    ValueArray objectParts_;
    int32_t valueCount_ = 0;
    int32_t itemDataType_ = 0;
    int32_t filterId_ = 0;
};
