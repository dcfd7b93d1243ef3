#include "src/view/Filter.h"

#include <cwchar>
#include <new>

#include "src/core/Catalog.h"
#include "src/core/Error.h"
#include "src/core/ItemList.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/View.h"

namespace {

// Populate checks a filter type by the bounds kTypeList and kTypeTopN, so the numbers must stay
// contiguous, with these two at the ends.
constexpr int32_t kTypeList = 1;
constexpr int32_t kTypeNotList = 2;
constexpr int32_t kTypeLower = 3;
constexpr int32_t kTypeUpper = 4;
constexpr int32_t kTypeRange = 5;
constexpr int32_t kTypeTopN = 6;

// The filter type the "N" of a top-N filter is given as (an int).
constexpr int32_t kTopNDataType = 5;

// The part a composite name leaves out stands for any: a lone '%'.
constexpr char kAnyPart = '%';

bool IsObjectName(int32_t name)
{
    return name == VKL_NAME_OBJ_NAME || name == VKL_NAME_ACT_STP_NAME;
}

// The value kind a filter's data type is held in.
std::unique_ptr<OVItem> MakeValue(int32_t dataType, Error* error)
{
    switch (dataType) {
    case VKL_DI_TYPE_CHARP: return MakeOVItem(OV_ITEM_STRING, error);
    case VKL_DI_TYPE_DATIM: return MakeOVItem(OV_ITEM_DATETIME, error);
    case VKL_DI_TYPE_DOUBLE: return MakeOVItem(OV_ITEM_DOUBLE, error);
    case VKL_DI_TYPE_ENUMS:
    case kTopNDataType: return MakeOVItem(OV_ITEM_INT, error);
    case VKL_DI_TYPE_LONG: return MakeOVItem(OV_ITEM_LONG, error);
    // StoreValues takes the null as a failure and drops the whole filter.
    default: return nullptr;
    }
}

// Two null pointers do not count as the same kind. The row tests call this before Like or a
// comparison, so those run on two present items of one type.
bool SameKind(const OVItem* a, const OVItem* b)
{
    return a != nullptr && b != nullptr && a->GetItemTypeVal() == b->GetItemTypeVal();
}

bool IsAnyPart(const OVItem* part)
{
    return part != nullptr && part->GetOVStringItemLength() == 1 && part->GetOVStringItem()[0] == kAnyPart;
}

// The column of a data item's values that a test reads.
ItemList* ValuesOf(DataItem* item)
{
    return item != nullptr ? item->GetPtrCurrentList() : nullptr;
}

const OVItem* CellAt(ItemList* list, uint32_t row)
{
    return list != nullptr ? list->At(row) : nullptr;
}

}  // namespace

int32_t Filter::Refuse(int32_t code, int32_t severity, int32_t functionId) const
{
    ReportError(code, severity, ERR_SRC_LIBRARY, functionId);
    return 1;
}

// The constant 1 from Refuse is passed on, so a caller can free, report and return in one
// statement.
int32_t Filter::FailAndFree(int32_t code, int32_t severity, int32_t functionId)
{
    FreeValues();
    return Refuse(code, severity, functionId);
}

void Filter::FreeValues()
{
    values_.clear();
    dbParts_.clear();
    ownerParts_.clear();
    objectParts_.clear();
}

// The pointer is borrowed: the next Populate or FreeValues destroys the item behind it.
const OVItem* Filter::GetValue(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= values_.size()) return nullptr;
    return values_[static_cast<size_t>(index)].get();
}

int32_t Filter::IsObjectNameFilter() const
{
    return dataItem_ != nullptr && IsObjectName(dataItem_->GetName()) ? 1 : 0;
}

int32_t Filter::HasBadWildcard(const char* text) const
{
    // The limit depends on filterType_, so Populate has to set that before any value is stored.
    // "a%b%" holds two and is refused by every type; "a%" is accepted by a list but refused as a
    // range end.
    if (text == nullptr) return 0;
    int32_t wildcards = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '%') ++wildcards;
    }
    const int32_t allowed = filterType_ == kTypeList || filterType_ == kTypeNotList ? 1 : 0;
    return wildcards > allowed ? 1 : 0;
}

int32_t Filter::ParseValue(const char* text, std::string* database, std::string* owner,
                           std::string* object)
{
    trace(TRACE_MSG, "MSG: Inside Filter::ParseValue");
    if (text == nullptr || database == nullptr || owner == nullptr || object == nullptr) return 1;
    try {
        database->assign(1, kAnyPart);
        owner->assign(1, kAnyPart);
        object->clear();
        // Parts are cut at the dots between characters; a byte of a
        // multibyte character never counts as a dot.
        std::string parts[3];
        int32_t dots = 0;
        std::mbstate_t state{};
        const char* p = text;
        const char* end = text + std::char_traits<char>::length(text);
        while (p < end && dots < 3) {
            size_t step = std::mbrlen(p, static_cast<size_t>(end - p), &state);
            if (step == static_cast<size_t>(-1) || step == static_cast<size_t>(-2) || step == 0) {
                // Not a character of the locale: taken as one byte.
                state = std::mbstate_t{};
                step = 1;
            }
            if (step == 1 && *p == '.') {
                ++dots;
            } else {
                parts[dots].append(p, step);
            }
            p += step;
        }
        // What follows the last dot read is the object; a third dot ends it
        // and the rest of the text is ignored.
        *object = parts[dots < 3 ? dots : 2];
        if (object->empty()) return Refuse(VKL_ERR_INVALID_COMPOSITE_FILTER, ERR_SEV_REFUSED);
        const bool ownerGiven = dots >= 2;
        const bool databaseGiven = dots >= 1;
        if (dots == 1) {
            *database = parts[0];
        } else if (dots >= 2) {
            *database = parts[0];
            *owner = parts[1];
        }
        if (HasBadWildcard(object->c_str()) != 0) return 1;
        if (ownerGiven && HasBadWildcard(owner->c_str()) != 0) return 1;
        if (databaseGiven && HasBadWildcard(database->c_str()) != 0) return 1;
        return 0;
    } catch (const std::bad_alloc&) {
        return Refuse(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE);
    }
}

int32_t Filter::Populate(View* view, DataItem* item, int32_t filterType, const VKL_VALUE* values,
                         int32_t valueCount, int32_t dataType, int32_t itemDataType)
{
    trace(TRACE_MSG, "MSG: Inside Filter::Populate");
    // Old values go before any check, so a refused call does not leave the previous filter in
    // force.
    FreeValues();
    dataItem_ = item;
    if (item == nullptr || values == nullptr) return Refuse(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED);

    // 1. The data type of the values.
    bool typeOk = dataType >= 1 && dataType <= 6;
    if (typeOk) {
        if (dataType == kTopNDataType || filterType == kTypeTopN) {
            // Data type 5 and the top-N filter type are valid only together: 5 with a list is
            // refused, and so is top-N with any other data type. The column's own type is not
            // compared here, since N is a row count and not a column value.
            typeOk = dataType == kTopNDataType && filterType == kTypeTopN;
        } else {
            typeOk = dataType == itemDataType;
        }
    }
    if (!typeOk) return Refuse(VKL_ERR_INVALID_DATATYPE, ERR_SEV_REFUSED);

    // 2. The filter type and the value count, before anything is made.
    itemDataType_ = itemDataType;
    if (filterType < kTypeList || filterType > kTypeTopN) {
        return Refuse(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED);
    }
    // The two list types take one value or more; the lines below narrow this to exactly two for a
    // range and exactly one for a limit or top-N.
    bool countOk = valueCount >= 1;
    if (filterType == kTypeRange) countOk = valueCount == 2;
    if (filterType == kTypeLower || filterType == kTypeUpper || filterType == kTypeTopN) {
        countOk = valueCount == 1;
    }
    if (!countOk) return Refuse(VKL_ERR_INVALID_VALUE_COUNT, ERR_SEV_REFUSED);

    // 3.
    filterType_ = filterType;
    valueCount_ = valueCount;
    if (view != nullptr) filterId_ = view->AssignFilterId();

    // 4. and 5.
    const int32_t stored = StoreValues(values, dataType);
    // StoreValues has already freed everything on failure, so the code is just handed on.
    if (stored != 0) return stored;

    // 6.
    if (filterType_ == kTypeTopN && values_[0]->GetOVIntItem() < 1) {
        return FailAndFree(VKL_ERR_INVALID_FILTER_VALUE, ERR_SEV_REFUSED);
    }
    // 7.
    if (filterType_ == kTypeRange && CheckRange() != 0) {
        return FailAndFree(VKL_ERR_INVALID_FILTER_RANGE, ERR_SEV_REFUSED);
    }
    // 8.
    if (IsObjectNameFilter() != 0) return FindPartItems(view);
    return 0;
}

int32_t Filter::StoreValues(const VKL_VALUE* values, int32_t dataType)
{
    const bool objectName = IsObjectNameFilter() != 0;
    const size_t count = static_cast<size_t>(valueCount_);
    try {
        // Reserving up front means the later push_back calls cannot reallocate, so no append
        // throws halfway and leaves arrays of different lengths.
        values_.reserve(count);
        if (objectName) {
            dbParts_.reserve(count);
            ownerParts_.reserve(count);
            objectParts_.reserve(count);
        }
    } catch (const std::bad_alloc&) {
        return FailAndFree(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE);
    }

    Error* error = GetPtrError();
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<OVItem> value = MakeValue(dataType, error);
        if (!value) return FailAndFree(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE);
        const VKL_VALUE& given = values[i];
        switch (dataType) {
        case VKL_DI_TYPE_CHARP: {
            if (given.s == nullptr) return FailAndFree(VKL_ERR_INVALID_FILTER_VALUE, ERR_SEV_REFUSED);
            if (objectName) {
                std::string parts[3];
                if (ParseValue(given.s, &parts[0], &parts[1], &parts[2]) != 0) {
                    // ParseValue has done any reporting itself, so only the values stored so far
                    // are freed here.
                    FreeValues();
                    return 1;
                }
                ValueArray* arrays[3] = {&dbParts_, &ownerParts_, &objectParts_};
                for (int k = 0; k < 3; ++k) {
                    std::unique_ptr<OVItem> part(new (std::nothrow) OVStringItem(error));
                    if (!part) return FailAndFree(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE);
                    part->SetOVStringItem(parts[k].c_str());
                    // The setter's result is checked through the length: a stored text shorter or
                    // longer than the part is treated as a failed copy.
                    if (part->GetOVStringItemLength() != parts[k].size()) {
                        return FailAndFree(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE);
                    }
                    arrays[k]->push_back(std::move(part));  // room reserved above
                }
            } else if (HasBadWildcard(given.s) != 0) {
                return FailAndFree(VKL_ERR_INVALID_FILTER_VALUE, ERR_SEV_REFUSED);
            }
            // The whole text is kept for object names too, so values_ has one entry per given
            // value and GetValue returns the undivided name.
            value->SetOVStringItem(given.s);
            break;
        }
        case VKL_DI_TYPE_DATIM: value->SetOVDateTimeItem(&given.datetime); break;
        case VKL_DI_TYPE_DOUBLE: value->SetOVDoubleItem(given.d); break;
        case VKL_DI_TYPE_LONG: value->SetOVLongItem(given.l); break;
        default: value->SetOVIntItem(given.i); break;
        }
        values_.push_back(std::move(value));  // room reserved above
    }

    // A part array is kept only when some value names that part.
    if (objectName) {
        ValueArray* arrays[3] = {&dbParts_, &ownerParts_, &objectParts_};
        for (ValueArray* parts : arrays) {
            bool named = false;
            for (const auto& part : *parts) named = named || !IsAnyPart(part.get());
            // An array is dropped whole or kept whole. For "db1.t1" and "t2" the database array
            // stays as db1, % and the owner array, %, %, is emptied; removing single entries would
            // break the shared index.
            if (!named) parts->clear();
        }
    }
    return 0;
}

// Equal ends are accepted. For object names each part must be in order by itself: "db1.b" to
// "db2.a" is refused because a sorts before b, although db1 sorts before db2. A part named in one
// end only is refused as well, since its other end is "%".
int32_t Filter::CheckRange() const
{
    if (IsObjectNameFilter() == 0) {
        return values_.size() == 2 && values_[1]->operator<(values_[0].get()) ? 1 : 0;
    }
    const ValueArray* arrays[3] = {&dbParts_, &ownerParts_, &objectParts_};
    for (const ValueArray* parts : arrays) {
        if (parts->empty()) continue;
        if (parts->size() != 2) return 1;
        const OVItem* first = (*parts)[0].get();
        const OVItem* second = (*parts)[1].get();
        if (IsAnyPart(first) || IsAnyPart(second)) return 1;
        if (second->operator<(first)) return 1;
    }
    return 0;
}

// Needs the part arrays already reduced by StoreValues, as a column is looked up only for a part
// still held there. The object part needs no search because it is read from dataItem_. With a null
// view, a named database or owner part fails.
int32_t Filter::FindPartItems(View* view)
{
    const bool procedure = dataItem_->GetName() == VKL_NAME_ACT_STP_NAME;
    DataItemList* items = view != nullptr ? view->GetPtrDataItemList() : nullptr;
    auto find = [items](int32_t name) -> DataItem* {
        int32_t index = -1;
        if (items == nullptr || items->Search(name, VKL_STAT_VALUE_SAMPLE, &index) != 0) return nullptr;
        return (*items)[static_cast<uint32_t>(index)];
    };
    if (!dbParts_.empty()) {
        dbNameItem_ = find(procedure ? VKL_NAME_ACT_STP_DB_NAME : VKL_NAME_DB_NAME);
        if (dbNameItem_ == nullptr) {
            return FailAndFree(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, FID_FILTER_POPULATE);
        }
    }
    if (!ownerParts_.empty()) {
        ownerNameItem_ = find(procedure ? VKL_NAME_ACT_STP_OWNER_NAME : VKL_NAME_OWNER_NAME);
        if (ownerNameItem_ == nullptr) {
            return FailAndFree(VKL_ERR_MISSING_DATAITEM, ERR_SEV_FAILURE, FID_FILTER_POPULATE);
        }
    }
    return 0;
}

int32_t Filter::Apply(DataItem* item, std::vector<int32_t>& rejects)
{
    trace(TRACE_MSG, "MSG: Inside Filter::Apply");
    if (item == nullptr || filterType_ < kTypeList || filterType_ > kTypeTopN || values_.empty()) return 0;
    // Only top-N reads the list of the item passed in; the other tests read the columns remembered
    // by Populate.
    if (filterType_ == kTypeTopN) return ApplyTopN(ValuesOf(item), rejects);
    try {
        ApplyTests(rejects);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

int32_t Filter::ApplyTopN(ItemList* list, std::vector<int32_t>& rejects)
{
    if (list == nullptr) return 0;
    const uint32_t rows = list->GetCount();
    const int32_t given = values_[0]->GetOVIntItem();
    // When N reaches the row count every row is among the N largest, so nothing is marked. This
    // also keeps the work list smaller than the column.
    if (given < 1 || static_cast<uint32_t>(given) >= rows) return 0;
    const size_t keep = static_cast<size_t>(given);

    // Largest first; among equal values the earlier row comes first.
    struct Kept {
        const OVItem* value;
        uint32_t row;
    };
    std::vector<Kept> kept;
    std::vector<char> passes;
    try {
        // One extra place, because a new entry goes in before the smallest is dropped. The inserts
        // below therefore never reallocate, which matters as they stand outside the try.
        kept.reserve(keep + 1);
        passes.assign(rows, 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (uint32_t r = 0; r < rows; ++r) {
        const OVItem* value = list->At(r);
        if (value == nullptr) continue;
        // Once the list is full, a value below the smallest kept one cannot enter. An equal one
        // goes on, lands behind its equals and is popped again, so the earlier row wins.
        if (kept.size() >= keep && value->operator<(kept.back().value)) continue;
        // After every kept value that is not less than this one.
        size_t low = 0;
        size_t high = kept.size();
        // Binary search in a descending list. With N = 2 and the column 5, 7, 7, 9 the list goes
        // 5; 7, 5; 7, 7; 9, 7, leaving rows 3 and 1 to pass and rows 0 and 2 to be rejected.
        while (low < high) {
            const size_t mid = low + (high - low) / 2;
            if (kept[mid].value->operator<(value)) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(low), Kept{value, r});
        if (kept.size() > keep) kept.pop_back();
    }
    for (const Kept& k : kept) passes[k.row] = 1;
    // Rows with a null value never entered the list and are rejected here with the rest.
    for (uint32_t r = 0; r < rows && r < rejects.size(); ++r) {
        if (passes[r] == 0) rejects[r] = 1;
    }
    return 0;
}

void Filter::ApplyTests(std::vector<int32_t>& rejects)
{
    // Ties an array of stored values to the column they are tested against; both are borrowed.
    struct Pair {
        const ValueArray* values;
        ItemList* column;
    };
    std::vector<Pair> pairs;
    if (IsObjectNameFilter() != 0) {
        if (!objectParts_.empty()) pairs.push_back({&objectParts_, ValuesOf(dataItem_)});
        if (!ownerParts_.empty()) pairs.push_back({&ownerParts_, ValuesOf(ownerNameItem_)});
        if (!dbParts_.empty()) pairs.push_back({&dbParts_, ValuesOf(dbNameItem_)});
    } else {
        pairs.push_back({&values_, ValuesOf(dataItem_)});
    }

    ItemList* rowsList = ValuesOf(dataItem_);
    const uint32_t rows = rowsList != nullptr ? rowsList->GetCount() : 0;
    // Reached only by the two list types: the others refuse a typed "%" and the object part may
    // not be empty, so their object array is never dropped.
    if (pairs.empty()) {
        // Every part is "%": every row matches each value, so a list filter
        // keeps them all and an exclusion filter keeps none.
        if (filterType_ == kTypeNotList) {
            for (uint32_t r = 0; r < rows && r < rejects.size(); ++r) rejects[r] = 1;
        }
        return;
    }

    // Login names of processes older than the catalog's first refresh end
    // in "*": list tests try each value again with it appended.
    const bool loginRetry = dataItem_->GetName() == VKL_NAME_LOGIN_NAME &&
                            (filterType_ == kTypeList || filterType_ == kTypeNotList);
    ValueArray starred;
    if (loginRetry) {
        for (const auto& value : values_) {
            // A plain new throws on failure; Apply catches it, and no row has been marked yet at
            // this point.
            std::unique_ptr<OVItem> star(new OVStringItem(GetPtrError()));
            std::string text(value->GetOVStringItem(), value->GetOVStringItemLength());
            text += '*';
            star->SetOVStringItem(text.c_str());
            starred.push_back(std::move(star));
        }
    }

    // A null cell or one of another kind matches nothing. A list filter therefore rejects such a
    // row, while an exclusion filter keeps it.
    auto matches = [&](const Pair& pair, size_t j, uint32_t row) {
        const OVItem* cell = CellAt(pair.column, row);
        const OVItem* value = (*pair.values)[j].get();
        if (!SameKind(cell, value)) return false;
        if (cell->Like(value) != 0) return true;
        // starred is filled only when loginRetry holds, so that test must stay ahead of the index.
        // A filter value "bob" also finds the cell "bob*".
        return loginRetry && pair.values == &values_ && cell->Like(starred[j].get()) != 0;
    };
    auto notBelow = [](const OVItem* cell, const OVItem* limit) {
        return SameKind(cell, limit) && cell->operator<(limit) == 0;
    };
    auto notAbove = [](const OVItem* cell, const OVItem* limit) {
        return SameKind(cell, limit) && cell->operator>(limit) == 0;
    };

    const size_t valueCount = values_.size();
    for (uint32_t r = 0; r < rows && r < rejects.size(); ++r) {
        bool pass = false;
        if (filterType_ == kTypeList || filterType_ == kTypeNotList) {
            bool any = false;
            for (size_t j = 0; j < valueCount && !any; ++j) {
                bool all = true;
                // All parts must match the same value j. With "db1.t1" and "db2.t2", a row of db1
                // and t2 matches neither value, although each of its parts occurs in the list.
                for (const Pair& pair : pairs) all = all && matches(pair, j, r);
                any = all;
            }
            pass = filterType_ == kTypeList ? any : !any;
        } else {
            pass = true;
            for (const Pair& pair : pairs) {
                const OVItem* cell = CellAt(pair.column, r);
                // Index 0 is valid: empty part arrays were not paired, and Apply returned early if
                // values_ was empty.
                const OVItem* first = (*pair.values)[0].get();
                switch (filterType_) {
                case kTypeLower: pass = pass && notBelow(cell, first); break;
                case kTypeUpper: pass = pass && notAbove(cell, first); break;
                default: {
                    const OVItem* second = pair.values->size() > 1 ? (*pair.values)[1].get() : nullptr;
                    // Both ends belong to the range, as the helpers reject only a cell strictly
                    // below or strictly above its limit.
                    pass = pass && second != nullptr && notBelow(cell, first) && notAbove(cell, second);
                    break;
                }
                }
            }
        }
        if (!pass) rejects[r] = 1;
    }
}
