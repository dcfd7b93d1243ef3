// The Velkor Server commands of a live view: one "vkr_enable summary" per
// run of summary rows of one counter group, under a summary id that the
// view table learns with the summary's type (a dropped view's id for the
// same summary, else a new one), then one
// "vkr_enable counter" per counter row, or per data cache, device or
// engine for the rows of a lookup group.
#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "src/view/LiveView.h"
#include "src/view/LiveViewCatalog.h"
#include "src/view/SummaryIdPool.h"

namespace {

constexpr int32_t kGroupCacheLookup = 1;
constexpr int32_t kGroupDeviceLookup = 2;
constexpr int32_t kGroupEngineLookup = 3;

constexpr const char* kIndexFilter = ",FILTER,indid,NEQ,0,FILTER,indid,NEQ,255";

// The first row of the block of summary rows (they stand together once
// sorted), or the row count when there is none.
size_t FirstSummaryRow(const LiveRowTable& rows)
{
    size_t i = 0;
    while (i < rows.size() && rows[i].headStatement != MasterTable::kHeadSummary) ++i;
    return i;
}

// The end of the summary run that starts at first.
size_t SummaryRunEnd(const LiveRowTable& rows, size_t first)
{
    size_t end = first + 1;
    while (end < rows.size() && rows[end].headStatement == MasterTable::kHeadSummary &&
           rows[end].counterGroup == rows[first].counterGroup) {
        ++end;
    }
    return end;
}

const char* InstancePrefix(int32_t group)
{
    switch (group) {
    case kGroupCacheLookup: return "buffer_";
    case kGroupDeviceLookup: return "disk_";
    case kGroupEngineLookup: return "engine_";
    default: return "";
    }
}

bool IsLookupGroup(int32_t group)
{
    return group >= kGroupCacheLookup && group <= kGroupEngineLookup;
}

// The instance ids of a lookup group, in catalog order.
std::vector<int32_t> InstanceIds(LiveViewCatalog* catalog, int32_t group)
{
    if (catalog == nullptr) return {};
    switch (group) {
    case kGroupCacheLookup: return catalog->GetDataCacheIds();
    case kGroupDeviceLookup: return catalog->GetDeviceIds();
    case kGroupEngineLookup: return catalog->GetEngineIds();
    default: return {};
    }
}

}  // namespace

void LiveView::SortVKRTable(LiveRowTable& rows)
{
    // Exchange sort by head: summaries (3) before counters (4). It is not
    // stable, and the order of the counter commands follows from its swaps.
    const size_t n = rows.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (rows[j].headStatement < rows[i].headStatement) std::swap(rows[i], rows[j]);
        }
    }
    // The summary rows by counter group; rows of one group keep their order.
    const size_t first = FirstSummaryRow(rows);
    size_t end = first;
    while (end < n && rows[end].headStatement == MasterTable::kHeadSummary) ++end;
    for (size_t i = first + 1; i < end; ++i) {
        const MasterRow moving = rows[i];
        size_t j = i;
        while (j > first && rows[j - 1].counterGroup > moving.counterGroup) {
            rows[j] = rows[j - 1];
            --j;
        }
        rows[j] = moving;
    }
}

int32_t LiveView::CountVKRQueriesForGroup(const MasterRow& row)
{
    if (!IsLookupGroup(row.counterGroup)) return 1;
    return static_cast<int32_t>(InstanceIds(catalog_, row.counterGroup).size());
}

int32_t LiveView::CountVKRQueries(const LiveRowTable& rows)
{
    int32_t count = 0;
    size_t i = FirstSummaryRow(rows);
    while (i < rows.size() && rows[i].headStatement == MasterTable::kHeadSummary) {
        ++count;
        i = SummaryRunEnd(rows, i);
    }
    for (const MasterRow& r : rows) {
        if (r.headStatement == MasterTable::kHeadCounter) count += CountVKRQueriesForGroup(r);
    }
    return count;
}

int32_t LiveView::SummaryTypeOfCommand(const std::string& command)
{
    auto holds = [&command](const char* text) { return command.find(text) != std::string::npos; };
    if (holds(MasterTable::CounterGroup(4))) {
        return holds(kIndexFilter) ? SUMMARY_INDEX_PAGE_IO : SUMMARY_PAGE_IO;
    }
    if (holds(MasterTable::CounterGroup(6))) return SUMMARY_LOCKS;
    if (holds(MasterTable::CounterGroup(8))) return SUMMARY_CPU_TIMES;
    if (holds(MasterTable::CounterGroup(7))) return SUMMARY_PROCEDURE_EXECUTIONS;
    if (holds(MasterTable::CounterGroup(10))) return SUMMARY_CURRENT_STATEMENTS;
    if (holds(MasterTable::CounterGroup(9))) return SUMMARY_DDL_STATEMENTS;
    if (holds(MasterTable::CounterGroup(11))) return SUMMARY_STATEMENT_EXECUTIONS;
    return SUMMARY_NONE;
}

int32_t LiveView::TakeSummaryId(const std::string& summary)
{
    if (catalog_ == nullptr) return 0;
    if (!summaryIds_) summaryIds_ = catalog_->GetSummaryIdPool();
    if (!summaryIds_) return catalog_->GetNewSumId();
    const int32_t id = summaryIds_->Take(summary);
    takenSummaryIds_.emplace_back(summary, id);
    return id;
}

int32_t LiveView::ConstructVKRQuery(const LiveRowTable& rows, std::vector<std::string>& commands,
                                    const std::string& keyString)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::ConstructVKRQuery");
    const std::string keys =
        keyString.empty() ? std::string() : MasterTable::Separator(1) + keyString;

    size_t i = FirstSummaryRow(rows);
    while (i < rows.size() && rows[i].headStatement == MasterTable::kHeadSummary) {
        const size_t end = SummaryRunEnd(rows, i);
        std::string counters;
        for (size_t k = i; k < end; ++k) {
            const std::string column = MasterTable::ColumnItem(rows[k].columnItem);
            if (column.empty()) continue;
            if (!counters.empty()) counters += MasterTable::Separator(1);
            counters += column;
        }
        const std::string group = MasterTable::CounterGroup(rows[i].counterGroup);
        const std::string columns =
            MasterTable::Separator(1) + counters + keys + MasterTable::Where(rows[end - 1].where);
        // The group and the columns say what the summary is; a zero byte
        // cannot stand in either, so it keeps the two apart.
        const int32_t summaryId = TakeSummaryId(group + '\0' + columns);
        std::string command = MasterTable::HeadStatement(MasterTable::kHeadSummary);
        command += MasterTable::Separator(1) + group;
        command += MasterTable::Separator(1) + std::to_string(summaryId);
        command += columns;
        const int32_t summaryType = SummaryTypeOfCommand(command);
        trace(TRACE_STMT, "STMT: %s", command.c_str());
        commands.push_back(std::move(command));
        if (AddSummaryIdToViewTable(summaryId, summaryType) != 0) return 1;
        i = end;
    }

    const std::string head = std::string(MasterTable::HeadStatement(MasterTable::kHeadCounter)) +
                             MasterTable::Separator(1);
    for (const MasterRow& r : rows) {
        if (r.headStatement != MasterTable::kHeadCounter) continue;
        const std::string column =
            MasterTable::Separator(1) + std::string(MasterTable::ColumnItem(r.columnItem));
        if (!IsLookupGroup(r.counterGroup)) {
            commands.push_back(head + MasterTable::CounterGroup(r.counterGroup) + column);
            continue;
        }
        for (int32_t id : InstanceIds(catalog_, r.counterGroup)) {
            commands.push_back(head + InstancePrefix(r.counterGroup) + std::to_string(id) + column);
        }
    }
    return 0;
}
