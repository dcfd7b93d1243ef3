// The view table's computed values: per-session accumulation, rates over
// the clock's interval or each process's connect time, and the composite
// items formed from their raw sub-columns.
#include <algorithm>
#include <unordered_map>

#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/ViewCatalog.h"
#include "src/view/ViewTable.h"
#include "src/view/ViewTableHelpers.h"

using namespace vtdetail;

namespace {

// Turns a refreshed view table's raw sub-columns into the values shown in sub-column 0.
// CalculateDataItems works in three passes over the data items: session accumulation, then rates,
// then composites, and a later pass reads what an earlier one left behind. The small readers above
// it bound the row walks and give 0 for a missing value, so a composite formula needs no null
// checks of its own, and Put stores the result in the kind of the target. The clock and the cache
// sizes come from the catalog, which may be absent.
constexpr int32_t kMicro = 1000000;

// The rows every listed sub-column of the item has a value for.
uint32_t RowsOf(const DataItem* item, std::initializer_list<uint32_t> subs)
{
    // UINT32_MAX means that no list has been seen yet, and the last line turns it into 0. A
    // missing list counts as 0 rows, so a loop bounded by this does not run at all; counts of 5, 5
    // and 3 give 3.
    uint32_t n = UINT32_MAX;
    for (uint32_t s : subs) {
        const ItemList* list = item->GetPtrItemList(s);
        n = std::min(n, list != nullptr ? list->GetCount() : 0u);
    }
    return n == UINT32_MAX ? 0 : n;
}

// Guards against a missing list only. The row is not compared with the list's count here, so
// callers keep it below RowsOf for the sub-columns they read.
OVItem* At(const DataItem* item, uint32_t sub, uint32_t row)
{
    ItemList* list = item->GetPtrItemList(sub);
    return list != nullptr ? (*list)[row] : nullptr;
}

// A missing value reads as 0, but the kind is not checked: the sub-column must be one that holds
// longs.
int32_t Long(const DataItem* item, uint32_t sub, uint32_t row)
{
    const OVItem* v = At(item, sub, row);
    return v != nullptr ? v->GetOVLongItem() : 0;
}

// Counterpart of Long for sub-columns that hold doubles, such as the raw parts of a rate item.
double Double(const DataItem* item, uint32_t sub, uint32_t row)
{
    const OVItem* v = At(item, sub, row);
    return v != nullptr ? v->GetOVDoubleItem() : 0.0;
}

// Writes a number into sub-column 0 with the setter of its kind.
void Put(const DataItem* item, uint32_t row, double value)
{
    OVItem* v = At(item, 0, row);
    if (v == nullptr) return;
    // The target's kind decides the precision: a double keeps the fraction, a long goes through
    // RoundToLong, and an int is cut towards zero, so 2.9 is stored as 2. Another kind is left
    // untouched.
    switch (v->GetItemTypeVal()) {
    case OV_ITEM_DOUBLE: v->SetOVDoubleItem(value); break;
    case OV_ITEM_LONG: v->SetOVLongItem(RoundToLong(value)); break;
    case OV_ITEM_INT: v->SetOVIntItem(static_cast<int>(value)); break;
    default: break;
    }
}

// Seconds and microseconds of sub-columns 1 and 2, normalised in place
// (value and session accumulator alike) when the microseconds reach a
// second.
double SecondsOf(const DataItem* item, uint32_t row)
{
    OVItem* s = At(item, 1, row);
    OVItem* u = At(item, 2, row);
    if (s == nullptr || u == nullptr) return 0.0;
    int32_t sec = s->GetOVLongItem();
    int32_t usec = u->GetOVLongItem();
    // One second is carried: 3 s and 1250000 us become 4 s and 250000 us, and the result is 4.25.
    if (usec >= kMicro) {
        sec += 1;
        usec -= kMicro;
        // Both halves are written back together. Changing only one would make the stored pair
        // differ from the time returned here by a second.
        for (OVItem* v : {s, u}) {
            const int32_t value = v == s ? sec : usec;
            if (v->GetItemTypeVal() == OV_ITEM_LONG) {
                v->SetOVLongItem(value);
                v->SetLongPrevVal(value);
            } else if (v->GetItemTypeVal() == OV_ITEM_DOUBLE) {
                v->SetOVDoubleItem(value);
                v->SetDoublePrevVal(value);
            }
        }
    }
    return sec + static_cast<double>(usec) / kMicro;
}

// Tells plain values from rates and averages. The composites use it to choose between integer and
// double raw columns, or between a total and a figure per execution.
bool IsPerSampleOrSessionValue(int32_t stat)
{
    return stat == VKL_STAT_VALUE_SAMPLE || stat == VKL_STAT_VALUE_SESSION;
}

}  // namespace

// Returns 0, or the reported error when cache efficiency is asked for with a statistic it does not
// support. The sub-columns must already hold the current sample, because they are read and partly
// rewritten in place.
int32_t ViewTable::CalculateDataItems(ViewCatalog* catalog)
{
    trace(TRACE_MSG, "MSG: Inside ViewTable::CalculateDataItems");
    // Without a catalog the interval and elapsed time are 0, and the formulas below that divide by
    // them test for it.
    const double interval = catalog != nullptr ? catalog->GetInterval() : 0.0;
    const double elapsed = catalog != nullptr ? catalog->GetElapsedTime() : 0.0;
    const VKL_DATETIME now = catalog != nullptr ? catalog->GetServerTime() : VKL_DATETIME{0, 0};
    // Connect time applies per row only where the table has process ids. In other tables the
    // pointer stays null and session rates fall back to the elapsed time.
    const DataItem* connect = IsDIinViewTable(DI_SPID) ? GetPtrDataItem(DI_CONNECT_TIME, VKL_STAT_VALUE_SESSION) : nullptr;

    // This pass finishes for the whole table before a rate is taken. Connect time is itself a
    // session value, so rates over it do not depend on where its item stands among the others.
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s)
            if (item->GetSubDIStat(s) == VKL_STAT_VALUE_SESSION) item->CalculateValuePerSession(s);
    }
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        for (uint32_t s = 0; s < item->GetNumSubDIs(); ++s) {
            const int32_t stat = item->GetSubDIStat(s);
            if (stat == VKL_STAT_RATE_SAMPLE) {
                item->CalculateRatePerSample(s, interval);
            } else if (stat == VKL_STAT_RATE_SESSION) {
                // Each process's rate is taken over its own connect time.
                if (connect != nullptr) {
                    item->CalculateRatePerSession(s, connect->GetPtrItemList(0));
                } else {
                    item->CalculateRatePerSession(s, elapsed);
                }
            }
        }
    }

    // Composites come last, since the raw sub-columns they add or divide may be session values or
    // rates produced above. An item without values in sub-column 0 has nowhere to put a result and
    // is skipped.
    for (uint32_t i = 0; i < dataItems_.GetCount(); ++i) {
        DataItem* item = dataItems_[i];
        if (item->GetPtrItemList(0) == nullptr || item->GetPtrItemList(0)->IsEmpty()) continue;
        const int32_t stat = item->GetStat();
        switch (item->GetName()) {
        case DI_CPU_PCT: {
            // A statistic other than the sample value is measured against the session total. With
            // 1.5 s used out of a total of 6 s the row gets 25; a total of 0 gives 0 instead of a
            // division by zero.
            const double total = stat == VKL_STAT_VALUE_SAMPLE ? sampleCpuTotal_ : sessionCpuTotal_;
            for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2}); r < n; ++r) {
                const double t = SecondsOf(item, r);
                Put(item, r, total == 0.0 ? 0.0 : t / total * 100.0);
            }
            break;
        }
        case DI_CPU_TIME:
        case DI_CUR_STMT_CPU_TIME:
        case DI_LOCK_WAIT_TIME:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2}); r < n; ++r) Put(item, r, SecondsOf(item, r));
            break;
        case DI_STP_CPU_TIME:
        case DI_STP_ELAPSED_TIME:
            if (IsPerSampleOrSessionValue(stat)) {
                for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2}); r < n; ++r) Put(item, r, SecondsOf(item, r));
            } else {
                // The other statistics give the average per execution, so sub-column 3 must have
                // values as well: 3 s over 4 executions is 0.75, and no executions gives 0.
                for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2, 3}); r < n; ++r) {
                    const double t = SecondsOf(item, r);
                    const int32_t executions = Long(item, 3, r);
                    Put(item, r, executions == 0 ? 0.0 : t / executions);
                }
            }
            break;
        case DI_CUR_PROC_STATE:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1}); r < n; ++r) {
                const OVItem* status = At(item, 1, r);
                const char* text = status != nullptr ? status->GetOVStringItem() : "";
                const auto state = ProcessStateFromStatus(text != nullptr ? text : "");
                // An unknown status is traced and the row keeps the state it had; the remaining
                // rows are still translated.
                if (!state) {
                    trace(TRACE_ERR, "ERR: unrecognized sysprocess_status in ViewTable::Calculate \"%s\"", text);
                    continue;
                }
                At(item, 0, r)->SetOVIntItem(*state);
            }
            break;
        case DI_CUR_STMT_ELAPSED_TIME:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1}); r < n; ++r) {
                const OVItem* start = At(item, 1, r);
                const VKL_DATETIME* s = start != nullptr && start->GetItemTypeVal() == OV_ITEM_DATETIME
                                            ? start->GetOVDateTimeItem()
                                            : nullptr;
                if (s == nullptr) continue;
                // Days count 86400 seconds and ticks are 1/300 second. The conversion to double
                // comes before the subtraction, so a smaller tick count today gives a negative
                // part: from day 10, tick 25919700 to day 11, tick 300 is 86400 - 86398 = 2
                // seconds.
                Put(item, r,
                    (static_cast<double>(now.days) - s->days) * 86400.0 +
                        (static_cast<double>(now.ticks) - s->ticks) / 300.0);
            }
            break;
        case DI_CUR_STMT_PAGE_IO:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2, 3}); r < n; ++r) {
                if (IsPerSampleOrSessionValue(stat)) {
                    // Widening the first operand makes the whole sum 64-bit. Two counts of
                    // 2000000000 add up to 4000000000, which would overflow a 32-bit sum.
                    Put(item, r, static_cast<double>(static_cast<int64_t>(Long(item, 1, r)) + Long(item, 2, r) +
                                                     Long(item, 3, r)));
                } else {
                    // For rates the raw columns are doubles already divided by time, so their sum
                    // is the combined rate.
                    Put(item, r, Double(item, 1, r) + Double(item, 2, r) + Double(item, 3, r));
                }
            }
            break;
        case DI_CUR_STMT_PAGE_LOGICAL_READ:
        case DI_PAGE_LOGICAL_READ:
        case DI_PAGE_INDEX_LOGICAL_READ:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2}); r < n; ++r) {
                if (IsPerSampleOrSessionValue(stat)) {
                    Put(item, r, static_cast<double>(static_cast<int64_t>(Long(item, 1, r)) + Long(item, 2, r)));
                } else {
                    Put(item, r, Double(item, 1, r) + Double(item, 2, r));
                }
            }
            break;
        case DI_PAGE_HIT_PCT:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2}); r < n; ++r) {
                const double c = Long(item, 1, r);
                const double p = Long(item, 2, r);
                // With nothing in sub-column 2 the result is 100, which also covers a row where
                // both counts are 0. Counts of 90 and 10 give 90.
                Put(item, r, p == 0.0 ? 100.0 : c / (c + p) * 100.0);
            }
            break;
        case DI_LOCK_CONTENTION_PCT:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1, 2, 3}); r < n; ++r) {
                const double immediate = Long(item, 1, r);
                const double waited = Long(item, 2, r);
                const double refused = Long(item, 3, r);
                const double all = immediate + waited + refused;
                // Waited and refused requests both count as contention: 90 immediate, 6 waited and
                // 4 refused give 10 percent.
                Put(item, r, all == 0.0 ? 0.0 : (waited + refused) / all * 100.0);
            }
            break;
        case DI_DEMAND_LOCK:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1}); r < n; ++r) {
                const int32_t type = Long(item, 1, r);
                // Both limits are exclusive, so 513 to 1023 give Y while 512 and 1024 give N. The
                // string setter is called directly because Put writes numbers only.
                At(item, 0, r)->SetOVStringItem(type > 512 && type < 1024 ? "Y" : "N");
            }
            break;
        case DI_LOCKS_BEING_BLOCKED_CNT: {
            // Counts per blocking process, gathered once.
            const uint32_t n = RowsOf(item, {0, 1, 2, 3});
            // Rows of status 3 are tallied under the id in sub-column 2, and rows of status 1 then
            // look up their own id from sub-column 1. Two walks are needed because a blocked row
            // may stand after its blocker. Three status 3 rows naming 17 give 3 to a status 1 row
            // of process 17; rows of other statuses get 0.
            std::unordered_map<int32_t, int32_t> blocked;
            try {
                for (uint32_t r = 0; r < n; ++r) {
                    const OVItem* status = At(item, 3, r);
                    if (status != nullptr && status->GetOVIntItem() == 3) ++blocked[Long(item, 2, r)];
                }
            } catch (const std::bad_alloc&) {
                Report(VKL_ERR_NO_MEMORY, FID_VIEWTABLE);
                break;
            }
            for (uint32_t r = 0; r < n; ++r) {
                const OVItem* status = At(item, 3, r);
                int32_t count = 0;
                if (status != nullptr && status->GetOVIntItem() == 1) {
                    const auto it = blocked.find(Long(item, 1, r));
                    if (it != blocked.end()) count = it->second;
                }
                Put(item, r, count);
            }
            break;
        }
        case DI_TIME_WAITED_ON_LOCK:
            for (uint32_t r = 0, n = RowsOf(item, {0, 1}); r < n; ++r) {
                const OVItem* status = At(item, 1, r);
                // Only rows of status 3 keep the raw time; the others are cleared to 0.
                if (status == nullptr || status->GetOVIntItem() != 3) Put(item, r, 0.0);
            }
            break;
        case DI_DATA_CACHE_EFFICIENCY: {
            if (stat != VKL_STAT_VALUE_SAMPLE && stat != VKL_STAT_VALUE_SESSION) {
                trace(TRACE_ERR, "ERR: ViewTable::CalculateDataItems: data cache efficiency of statistic %d", stat);
                return Report(VKL_ERR_INTERNAL, FID_VIEWTABLE);
            }
            // The span must match the statistic: the sample value covers the last interval and the
            // session value the whole elapsed time.
            const double span = stat == VKL_STAT_VALUE_SAMPLE ? interval : elapsed;
            const ViewTable* caches = catalog != nullptr ? catalog->GetPtrDataCacheTable() : nullptr;
            for (uint32_t r = 0, n = RowsOf(item, {0}); r < n; ++r) {
                // The cache size is matched by row position, not by key, so row r here must
                // describe the same cache as row r of the catalog's table. A row past that table's
                // values has size 0 and yields 0. A value of 500 with size 10 over 5 seconds gives
                // 10.
                const OVItem* sizeValue = CatalogValue(caches, DI_CACHE_SIZE, 1, r);
                const double size = sizeValue != nullptr ? sizeValue->GetOVDoubleItem() : 0.0;
                Put(item, r, size == 0.0 || span == 0.0 ? 0.0 : Double(item, 0, r) / (size * span));
            }
            break;
        }
        default: break;
        }
    }
    return 0;
}
