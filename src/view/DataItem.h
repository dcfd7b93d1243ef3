// DataItem: one requested statistic (a data item name with a statistic
// type), where its values come from, the level of the rows it belongs to and
// its values, one per row of the table that owns it. A composite item is
// split into sub-columns: sub-column 0 is the item itself, the others are the
// raw statistics it is computed from, each with its own values, flags and
// typed scratch value. It also carries the view-level attachments of a
// statistic: its alarms and its active and pending filters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "src/core/Base.h"
#include "src/core/ItemList.h"
#include "src/core/MemberLists.h"
#include "src/core/OVItem.h"
#include "src/view/Alarm.h"
#include "src/view/Filter.h"

class DataItem : public Base {
public:
    static constexpr uint32_t kMaxSubColumns = 4;
    // Function id of the reports about a sub-column that has no master row
    // or no usable data type.
    static constexpr int32_t kFidInitialize = 141;

    // A view's requested item: source 0, level 1.
    DataItem(int32_t name, int32_t stat, Error* error);
    // An item of a view table, a statement group or a catalog table.
    DataItem(int32_t name, int32_t stat, int32_t source, int32_t level, Error* error);
    ~DataItem();
    DataItem(const DataItem&) = delete;
    DataItem& operator=(const DataItem&) = delete;

    // 1 after a successful construction; an invalid item must be deleted.
    int32_t IsValid() const { return valid_; }

    // Builds everything; called only by the constructors. 0 or 1.
    int32_t Initialize(int32_t name, int32_t stat, int32_t source, int32_t level);
    // Sets the sub-column count of (name, stat); 1 (reported) for a pair
    // that is refused.
    int32_t SetNumSubDIs(int32_t name, int32_t stat);
    // Fills sub-columns 1.. of the name and statistic arrays.
    int32_t FillSimpleDIInfo();

    // Appends a value to the current list (which takes it); 0, or 1 when
    // there is no current list or the value cannot be appended (it is then
    // deleted).
    int32_t AddItemToItemList(std::unique_ptr<OVItem> value);

    // Per-value arithmetic over one sub-column's values: 0, 1 for a
    // sub-column index out of range (nothing changes), 35 when a per-session
    // sum of long values overflowed (the walk still goes to the end). An
    // item refused before its lists were made answers 1 as well.
    int32_t CalculateRatePerSample(uint32_t subColumn, double interval);
    int32_t CalculateRatePerSession(uint32_t subColumn, double interval);
    // The interval of each row is the long value at the same index of
    // intervals; rows beyond either list are left.
    int32_t CalculateRatePerSession(uint32_t subColumn, ItemList* intervals);
    int32_t CalculateValuePerSession(uint32_t subColumn);

    // Empties every sub-column's values, deleting them.
    void DeleteContentsOfItemLists();

    // The operations of the item's alarm list.
    int32_t InsertAlarm(std::unique_ptr<Alarm> alarm);
    std::unique_ptr<Alarm> RemoveAlarm(int32_t alarmId);
    Alarm* SearchAlarm(int32_t alarmId);

    int32_t GetName() const { return names_.empty() ? 0 : names_[0]; }
    int32_t GetStat() const { return stats_.empty() ? 0 : stats_[0]; }
    int32_t GetSource() const { return source_; }
    int32_t GetLevel() const { return level_; }
    AlarmList* GetPtrAlarmList() { return &alarms_; }

    Filter* GetPtrFilter() const { return activeFilter_.get(); }
    // Replaces the active filter, deleting the one it had.
    void SetPtrFilter(std::unique_ptr<Filter> filter) { activeFilter_ = std::move(filter); }
    Filter* GetPtrPendingFilter() const { return pendingFilter_.get(); }
    void SetPtrPendingFilter(std::unique_ptr<Filter> filter) { pendingFilter_ = std::move(filter); }
    // Hands the pending filter over (to become the active one).
    std::unique_ptr<Filter> ReleasePtrPendingFilter() { return std::move(pendingFilter_); }

    // The list values are appended to: sub-column 0's own list, or the list
    // of the view-table twin while the item is mapped to it (not owned
    // through this reference). Null after it has been cleared.
    ItemList* GetPtrCurrentList() const { return currentList_; }
    void SetPtrCurrentList(ItemList* list) { currentList_ = list; }

    uint32_t GetNumSubDIs() const { return subColumnCount_; }
    // Per sub-column; an index out of range gives 0, -1 or null.
    int32_t GetSubDIName(uint32_t subColumn) const;
    int32_t GetSubDIStat(uint32_t subColumn) const;
    ItemList* GetPtrItemList(uint32_t subColumn) const
    {
        return subColumn < valueLists_.size() ? valueLists_[subColumn].get() : nullptr;
    }
    int32_t GetResultColumn(uint32_t subColumn) const
    {
        return subColumn < resultColumns_.size() ? resultColumns_[subColumn] : -1;
    }
    void SetResultColumn(uint32_t subColumn, int32_t column)
    {
        if (subColumn < resultColumns_.size()) resultColumns_[subColumn] = column;
    }
    int32_t GetKeyFlag(uint32_t subColumn) const
    {
        return subColumn < keyFlags_.size() ? keyFlags_[subColumn] : 0;
    }
    int32_t GetDontCareFlag(uint32_t subColumn) const
    {
        return subColumn < dontCareFlags_.size() ? dontCareFlags_[subColumn] : 0;
    }
    OVItem* GetPtrTypedValue(uint32_t subColumn) const
    {
        return subColumn < typedValues_.size() ? typedValues_[subColumn].get() : nullptr;
    }

    // Sub-column 0 is ignored when rows are matched by key.
    void SetDontCare();
    // The don't-care flag of one sub-column; an index out of range is ignored.
    void SetDontCareFlag(uint32_t subColumn, int32_t flag)
    {
        if (subColumn < dontCareFlags_.size()) dontCareFlags_[subColumn] = flag;
    }
    // A view table overwrites these when a column is declared again.
    void SetSource(int32_t source) { source_ = source; }
    void SetLevel(int32_t level) { level_ = level; }

private:
    // Reports a failure of construction with severity 3, source 2; 1.
    int32_t Fail(int32_t code, int32_t functionId);
    std::unique_ptr<OVItem> MakeTypedValue(int32_t dataType);

    std::vector<std::unique_ptr<ItemList>> valueLists_;
    ItemList* currentList_ = nullptr;
    std::vector<int32_t> resultColumns_;
    std::vector<int32_t> keyFlags_;
    std::vector<int32_t> dontCareFlags_;
    std::vector<std::unique_ptr<OVItem>> typedValues_;
    int32_t valid_ = 0;
    uint32_t subColumnCount_ = 0;
    std::vector<int32_t> names_;
    std::vector<int32_t> stats_;
    int32_t level_ = 1;
    int32_t source_ = 0;
    AlarmList alarms_;
    std::unique_ptr<Filter> activeFilter_;
    std::unique_ptr<Filter> pendingFilter_;
};

template <>
struct DataItemListTraits<DataItem> {
    static int GetName(const DataItem& d) { return d.GetName(); }
    static int GetStat(const DataItem& d) { return d.GetStat(); }
    static int GetSource(const DataItem& d) { return d.GetSource(); }
    static bool IsKey(const DataItem& d) { return d.GetKeyFlag(0) == 1; }
    static bool HasAlarm(DataItem& d, int32_t alarmId) { return d.SearchAlarm(alarmId) != nullptr; }
    static bool HasFilter(const DataItem& d, int32_t filterId)
    {
        const Filter* active = d.GetPtrFilter();
        const Filter* pending = d.GetPtrPendingFilter();
        return (active != nullptr && active->GetFilterId() == filterId) ||
               (pending != nullptr && pending->GetFilterId() == filterId);
    }
};
