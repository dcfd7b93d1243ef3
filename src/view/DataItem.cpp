/*
 * Builds one requested statistic with its sub-columns and does the arithmetic over their values.
 * Construction settles the sub-column count, sizes the parallel arrays by it, fills in names and
 * statistics, and then takes key flags and data types from the master data. Later, values are
 * appended through currentList_, and the Calculate methods rewrite one sub-column's values in
 * place. A failed construction shows only in valid_, so a caller must check IsValid before using
 * the item.
 */
#include "src/view/DataItem.h"

#include <new>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/MasterTable.h"

namespace {

constexpr int32_t kCodeNoMemory = 2;
constexpr int32_t kCodeNameStatMismatch = 16;
constexpr int32_t kCodeOverflow = 35;
constexpr int32_t kCodeInternal = 37;
constexpr int32_t kFidNone = 0;

// Together with IsAverage this decides which name and statistic pairs are refused; IsAverage also
// selects the extra sub-column of the procedure times.
bool IsRate(int32_t stat)
{
    return stat == VKL_STAT_RATE_SAMPLE || stat == VKL_STAT_RATE_SESSION;
}

bool IsAverage(int32_t stat)
{
    return stat == VKL_STAT_AVG_SAMPLE || stat == VKL_STAT_AVG_SESSION;
}

// The raw statistics a composite item is computed from. stat is the
// statistic of the sub-columns unless a row says otherwise.
struct Composite {
    int32_t item;
    // Counts sub-column 0, the item itself, so it is one more than the number of names in the row.
    int32_t count;
    // Unused places are zero. DI_CPU_PCT, for example, has count 3, two names and a 0 in the last
    // place.
    int32_t subNames[DataItem::kMaxSubColumns - 1];
};

// An item with no row here is simple and gets a single sub-column. When a row is added, its count
// must be the number of names plus one, since the fill loop trusts it.
constexpr Composite kComposites[] = {
    {DI_CPU_PCT, 3, {DI_CPU_TIME_SEC, DI_CPU_TIME_USEC}},
    {DI_CPU_TIME, 3, {DI_CPU_TIME_SEC, DI_CPU_TIME_USEC}},
    {DI_CUR_PROC_STATE, 2, {DI_SYSPROCESS_STATUS}},
    {DI_CUR_STMT_CPU_TIME, 3, {DI_CUR_STMT_CPU_TIME_SEC, DI_CUR_STMT_CPU_TIME_USEC}},
    {DI_CUR_STMT_ELAPSED_TIME, 3, {DI_CUR_STMT_START_TIME, DI_TIMESTAMP_DATIM}},
    {DI_CUR_STMT_PAGE_IO,
     4,
     {DI_CUR_STMT_PAGE_CACHE_READ, DI_CUR_STMT_PAGE_PHYSICAL_READ, DI_CUR_STMT_PAGE_WRITE}},
    {DI_CUR_STMT_PAGE_LOGICAL_READ,
     3,
     {DI_CUR_STMT_PAGE_CACHE_READ, DI_CUR_STMT_PAGE_PHYSICAL_READ}},
    {DI_DEMAND_LOCK, 2, {DI_SYSLOCK_TYPE}},
    {DI_LOCK_CONTENTION_PCT,
     4,
     {DI_LOCKS_GRANTED_IMMED, DI_LOCKS_GRANTED_WAITED, DI_LOCKS_NOT_GRANTED}},
    {DI_LOCK_WAIT_TIME, 3, {DI_LOCK_WAIT_TIME_SEC, DI_LOCK_WAIT_TIME_USEC}},
    {DI_LOCKS_BEING_BLOCKED_CNT, 4, {DI_SPID, DI_BLOCKING_SPID, DI_LOCK_STATUS}},
    {DI_PAGE_HIT_PCT, 3, {DI_PAGE_CACHE_READ, DI_PAGE_PHYSICAL_READ}},
    {DI_PAGE_LOGICAL_READ, 3, {DI_PAGE_CACHE_READ, DI_PAGE_PHYSICAL_READ}},
    {DI_PAGE_INDEX_LOGICAL_READ, 3, {DI_PAGE_INDEX_CACHE_READ, DI_PAGE_INDEX_PHYSICAL_READ}},
    {DI_STP_CPU_TIME, 3, {DI_STP_CPU_TIME_SEC, DI_STP_CPU_TIME_USEC}},
    {DI_STP_ELAPSED_TIME, 3, {DI_STP_ELAPSED_TIME_SEC, DI_STP_ELAPSED_TIME_USEC}},
    {DI_TIME_WAITED_ON_LOCK, 2, {DI_LOCK_STATUS}},
};

// Null means a simple item, which is a normal answer and not an error.
const Composite* FindComposite(int32_t item)
{
    for (const Composite& c : kComposites) {
        if (c.item == item) return &c;
    }
    return nullptr;
}

bool IsProcedureTime(int32_t name)
{
    return name == DI_STP_CPU_TIME || name == DI_STP_ELAPSED_TIME;
}

}  // namespace

DataItem::DataItem(int32_t name, int32_t stat, Error* error) : DataItem(name, stat, 0, 1, error) {}

DataItem::DataItem(int32_t name, int32_t stat, int32_t source, int32_t level, Error* error)
    : Base(error)
{
    trace(TRACE_MSG, "MSG: Inside DataItem::DataItem");
    // Initialize has already reported the reason when it fails; the constructor only records the
    // outcome.
    valid_ = Initialize(name, stat, source, level) == 0 ? 1 : 0;
}

// Out of line: the alarm and filter types are complete here.
DataItem::~DataItem() = default;

int32_t DataItem::Fail(int32_t code, int32_t functionId)
{
    ReportError(code, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, functionId);
    return 1;
}

// The order matters: the count comes before the arrays it sizes, and the names and statistics come
// before the master data lookups that use them.
int32_t DataItem::Initialize(int32_t name, int32_t stat, int32_t source, int32_t level)
{
    trace(TRACE_MSG, "MSG: Inside DataItem::Initialize");
    activeFilter_.reset();
    pendingFilter_.reset();
    source_ = source;
    level_ = level;

    // A refused pair leaves here with the arrays still empty, so GetName and GetStat answer 0 for
    // it.
    if (SetNumSubDIs(name, stat) != 0) return 1;

    try {
        names_.assign(subColumnCount_, 0);
        stats_.assign(subColumnCount_, 0);
        // Slot 0 must be set before FillSimpleDIInfo, which looks up the composite by names_[0]
        // and copies stats_[0] to the others.
        names_[0] = name;
        stats_[0] = stat;
        if (FillSimpleDIInfo() != 0) return 1;

        valueLists_.clear();
        for (uint32_t i = 0; i < subColumnCount_; ++i) {
            valueLists_.push_back(std::make_unique<ItemList>());
        }
        // This points at the list object, which is allocated on its own, so it stays valid if the
        // vector moves its elements but not after valueLists_ is cleared.
        currentList_ = valueLists_[0].get();

        // -1 means that no result column has been assigned yet; 0 could not serve, being a
        // possible column index.
        resultColumns_.assign(subColumnCount_, -1);
        dontCareFlags_.assign(subColumnCount_, 0);
        keyFlags_.assign(subColumnCount_, 0);
        // Clearing first drops old scratch values, since resize alone would keep those already in
        // place.
        typedValues_.clear();
        typedValues_.resize(subColumnCount_);
    } catch (const std::bad_alloc&) {
        trace(TRACE_ERR, "ERR: out of memory in DataItem::Initialize");
        return Fail(kCodeNoMemory, kFidNone);
    }

    for (uint32_t i = 0; i < subColumnCount_; ++i) {
        int32_t flag = 0;
        // The return value tells whether a master row exists; the key flag itself comes back
        // through the second argument.
        if (MasterTable::IsKey(names_[i], flag) != 0) {
            trace(TRACE_ERR, "ERR: no master row for sub-column %u (%d) in DataItem::Initialize", i,
                  names_[i]);
            return Fail(kCodeInternal, kFidInitialize);
        }
        keyFlags_[i] = flag;
    }

    for (uint32_t i = 0; i < subColumnCount_; ++i) {
        const int32_t dataType = DataItemType(names_[i], stats_[i]);
        // Unknown types are turned away here, so a null from MakeTypedValue below can only mean
        // that memory ran out.
        if (dataType != VKL_DI_TYPE_CHARP && dataType != VKL_DI_TYPE_DATIM &&
            dataType != VKL_DI_TYPE_DOUBLE && dataType != VKL_DI_TYPE_ENUMS &&
            dataType != VKL_DI_TYPE_LONG) {
            trace(TRACE_ERR, "ERR: data type %d of (%d, %d) in DataItem::Initialize", dataType,
                  names_[i], stats_[i]);
            return Fail(kCodeInternal, kFidInitialize);
        }
        typedValues_[i] = MakeTypedValue(dataType);
        if (!typedValues_[i]) return Fail(kCodeNoMemory, kFidNone);
    }
    return 0;
}

// The allocation is the non-throwing kind, because the caller runs this outside its try block and
// tests for null. Enumerated values are held in an int item.
std::unique_ptr<OVItem> DataItem::MakeTypedValue(int32_t dataType)
{
    Error* error = GetPtrError();
    switch (dataType) {
    case VKL_DI_TYPE_CHARP: return std::unique_ptr<OVItem>(new (std::nothrow) OVStringItem(error));
    case VKL_DI_TYPE_DATIM: return std::unique_ptr<OVItem>(new (std::nothrow) OVDateTimeItem(error));
    case VKL_DI_TYPE_DOUBLE: return std::unique_ptr<OVItem>(new (std::nothrow) OVDoubleItem(error));
    case VKL_DI_TYPE_ENUMS: return std::unique_ptr<OVItem>(new (std::nothrow) OVIntItem(error));
    case VKL_DI_TYPE_LONG: return std::unique_ptr<OVItem>(new (std::nothrow) OVLongItem(error));
    default: return nullptr;
    }
}

int32_t DataItem::SetNumSubDIs(int32_t name, int32_t stat)
{
    trace(TRACE_MSG, "MSG: Inside DataItem::SetNumSubDIs");
    // The procedure times have no rate, and the lock wait time's raw
    // seconds and microseconds have no average: such pairs are refused
    // rather than built from sub-columns that cannot exist.
    if ((IsProcedureTime(name) && IsRate(stat)) || (name == DI_LOCK_WAIT_TIME && IsAverage(stat))) {
        trace(TRACE_ERR, "ERR: name %d with statistic %d in DataItem::SetNumSubDIs", name, stat);
        // The count is left at 1 although no arrays are made, so it is no proof that sub-column 0
        // exists.
        subColumnCount_ = 1;
        return Fail(kCodeNameStatMismatch, kFidNone);
    }
    const Composite* composite = FindComposite(name);
    subColumnCount_ = composite != nullptr ? static_cast<uint32_t>(composite->count) : 1;
    // The table gives the procedure times a count of 3; averaging needs the executions as divisor,
    // which makes 4, the limit set by kMaxSubColumns.
    if (IsProcedureTime(name) && IsAverage(stat)) subColumnCount_ = 4;  // and the execution count
    return 0;
}

int32_t DataItem::FillSimpleDIInfo()
{
    trace(TRACE_MSG, "MSG: Inside DataItem::FillSimpleDIInfo");
    const Composite* composite = FindComposite(names_[0]);
    if (composite == nullptr) return 0;
    // For an averaged procedure time the loop also runs for i = 3 and copies the zero in the
    // table's unused third place; the execution count replaces it below.
    for (uint32_t i = 1; i < subColumnCount_; ++i) {
        names_[i] = composite->subNames[i - 1];
        stats_[i] = stats_[0];
    }
    if (IsProcedureTime(names_[0]) && IsAverage(stats_[0])) {
        // An average per execution: the raw times and the execution count
        // are read as values of the same span.
        names_[3] = DI_STP_NUM_TIMES_EXECUTED;
        const int32_t raw =
            stats_[0] == VKL_STAT_AVG_SAMPLE ? VKL_STAT_VALUE_SAMPLE : VKL_STAT_VALUE_SESSION;
        // Starts at 1 so that the item itself keeps its average statistic. DI_STP_CPU_TIME with
        // VKL_STAT_AVG_SAMPLE thus reads its seconds, microseconds and execution count as
        // VKL_STAT_VALUE_SAMPLE.
        for (uint32_t i = 1; i < subColumnCount_; ++i) stats_[i] = raw;
    }
    return 0;
}

int32_t DataItem::AddItemToItemList(std::unique_ptr<OVItem> value)
{
    // The value was taken over with the call, so it is deleted on this early return too.
    if (currentList_ == nullptr || !value) return 1;
    return currentList_->Insert(std::move(value)) == 0 ? 0 : 1;
}

int32_t DataItem::CalculateRatePerSample(uint32_t subColumn, double interval)
{
    // The second test is needed for a refused item, whose count is 1 while it has no lists.
    if (subColumn >= subColumnCount_ || subColumn >= valueLists_.size()) return 1;
    ItemList& list = *valueLists_[subColumn];
    for (uint32_t r = 0; r < list.GetCount(); ++r) {
        OVItem* value = list[r];
        // Values of other types are passed over without an error, so a mixed list has only its
        // doubles divided.
        if (value->GetItemTypeVal() == OV_ITEM_DOUBLE) value->DoAveCountPerSample(interval);
    }
    return 0;
}

int32_t DataItem::CalculateRatePerSession(uint32_t subColumn, double interval)
{
    if (subColumn >= subColumnCount_ || subColumn >= valueLists_.size()) return 1;
    ItemList& list = *valueLists_[subColumn];
    for (uint32_t r = 0; r < list.GetCount(); ++r) {
        OVItem* value = list[r];
        if (value->GetItemTypeVal() == OV_ITEM_DOUBLE) value->DoAveCountPerSession(interval);
    }
    return 0;
}

int32_t DataItem::CalculateRatePerSession(uint32_t subColumn, ItemList* intervals)
{
    if (subColumn >= subColumnCount_ || subColumn >= valueLists_.size()) return 1;
    // Without intervals nothing changes, and that still counts as success.
    if (intervals == nullptr) return 0;
    ItemList& list = *valueLists_[subColumn];
    // A row without an interval of its own is left as it is.
    for (uint32_t r = 0; r < list.GetCount() && r < intervals->GetCount(); ++r) {
        OVItem* value = list[r];
        // The index moves on for a skipped row as well, which keeps each value paired with its own
        // interval.
        if (value->GetItemTypeVal() != OV_ITEM_DOUBLE) continue;
        const OVItem* interval = (*intervals)[r];
        value->DoAveCountPerSession(static_cast<double>(interval->GetOVLongItem()));
    }
    return 0;
}

int32_t DataItem::CalculateValuePerSession(uint32_t subColumn)
{
    if (subColumn >= subColumnCount_ || subColumn >= valueLists_.size()) return 1;
    int32_t result = 0;
    ItemList& list = *valueLists_[subColumn];
    for (uint32_t r = 0; r < list.GetCount(); ++r) {
        OVItem* value = list[r];
        switch (value->GetItemTypeVal()) {
        case OV_ITEM_DOUBLE: value->DoValuePerSession(); break;
        case OV_ITEM_LONG:
            // The overflow is remembered and the walk goes on, so the later rows still get their
            // session values; a later success does not reset the result.
            if (value->DoValuePerSession() == kCodeOverflow) result = kCodeOverflow;
            break;
        default: break;
        }
    }
    return result;
}

void DataItem::DeleteContentsOfItemLists()
{
    // The lists themselves stay, so currentList_ remains usable. A list of another item that
    // currentList_ may be mapped to is not emptied here.
    for (auto& list : valueLists_) list->ClearAndDestroy();
}

int32_t DataItem::InsertAlarm(std::unique_ptr<Alarm> alarm)
{
    return alarms_.Insert(std::move(alarm));
}

// Alarms are found by the id their view gave them, which the list's own
// numbering does not know.
std::unique_ptr<Alarm> DataItem::RemoveAlarm(int32_t alarmId)
{
    // Ownership of the alarm passes to the caller; dropping the result deletes the alarm.
    std::unique_ptr<Alarm> alarm =
        alarms_.RemoveFirst([alarmId](const Alarm& a) { return a.GetAlarmId() == alarmId; });
    // Puts the list's position back to the start whether or not an alarm was found, as SearchAlarm
    // does too.
    alarms_.MoveTo(0);
    return alarm;
}

Alarm* DataItem::SearchAlarm(int32_t alarmId)
{
    Alarm* alarm = alarms_.FindFirst([alarmId](const Alarm& a) { return a.GetAlarmId() == alarmId; });
    alarms_.MoveTo(0);
    return alarm;
}

int32_t DataItem::GetSubDIName(uint32_t subColumn) const
{
    // The bound is the array's own size and not subColumnCount_, which is 1 for a refused item
    // with empty arrays.
    return subColumn < names_.size() ? names_[subColumn] : 0;
}

int32_t DataItem::GetSubDIStat(uint32_t subColumn) const
{
    return subColumn < stats_.size() ? stats_[subColumn] : 0;
}







void DataItem::SetDontCare()
{
    // An item whose construction stopped early has no flags, and the call then does nothing.
    if (!dontCareFlags_.empty()) dontCareFlags_[0] = 1;
}

