// LiveView: construction, its groups and the small helpers that
// classification and the statement builders share.
#include "src/view/LiveView.h"

#include <new>
#include <string>

#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "src/view/DataItem.h"
#include "src/view/SummaryIdPool.h"

// Leaves the view table, catalog and groups null; the methods that can run on such a view test
// viewTable_ first.
LiveView::LiveView(Error* error) : View(error)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::LiveView");
}

LiveView::LiveView(VKL_DATAITEM* items, int32_t count, LiveViewCatalog* catalog, ViewCatalog* tables,
                   ViewCounters* counters, Error* error)
    : View(items, count, error), catalog_(catalog), tables_(tables), counters_(counters)
{
    trace(TRACE_MSG, "MSG: Inside LiveView::LiveView");
    Build(items, count);
}

void LiveView::Build(VKL_DATAITEM* items, int32_t count)
{
    SetConstructed(0);
    if (count < 1 || GetNumDataItems() != static_cast<uint32_t>(count)) return;
    viewTable_.reset(new (std::nothrow) ViewTable(tables_, GetPtrError()));
    if (!viewTable_) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return;
    }
    if (ClassifyDataItems(items, count) == 0) SetConstructed(1);
}

LiveView::~LiveView()
{
    // The requested items read the view table's lists; they let go of them
    // before the table goes.
    UnMapViewDIs();
    // The summaries stay enabled on the server; the next view that asks for
    // one of them takes its id again.
    if (summaryIds_) {
        for (const auto& [summary, id] : takenSummaryIds_) summaryIds_->Give(summary, id);
    }
    viewTable_.reset();
    libraryGroup_.reset();
    velkorGroup_.reset();
    zarnexGroup_.reset();
}

// The pointer is borrowed and ends with the view, or when MakeGroup replaces the group.
StatementGroup* LiveView::GetPtrStatementGroup(int32_t serverType)
{
    switch (serverType) {
    case MasterTable::kServerLibrary: return libraryGroup_.get();
    case MasterTable::kServerVelkor: return velkorGroup_.get();
    case MasterTable::kServerZarnex: return zarnexGroup_.get();
    default: return nullptr;
    }
}

void LiveView::SetViewId(int32_t id)
{
    View::SetViewId(id);
    if (viewTable_) viewTable_->SetViewId(id);
}

int32_t LiveView::MapViewDIsToViewTableDIs()
{
    if (!viewTable_) return 0;
    DataItemList* items = GetPtrDataItemList();
    for (uint32_t i = 0; i < items->GetCount(); ++i) {
        // An item without a twin keeps its own list.
        viewTable_->MapVDItoVTDI((*items)[i]);
    }
    return 0;
}

int32_t LiveView::UnMapViewDIs()
{
    DataItemList* items = GetPtrDataItemList();
    // Clears the pointer for every item, including those that had no twin, so an unmapped item has
    // no current list at all.
    for (uint32_t i = 0; i < items->GetCount(); ++i) (*items)[i]->SetPtrCurrentList(nullptr);
    return 0;
}

int32_t LiveView::IsKey(int32_t item, int32_t& flag) { return MasterTable::IsKey(item, flag); }

// The rows' head kinds are gathered first and judged together. Summary and counter rows may share
// a view and give SG_QUERY_BOTH, but select rows next to either give SG_QUERY_VELKOR_NONE, as does
// one head of an unlisted kind.
int32_t LiveView::GetQueriesType(const LiveRowTable& rows)
{
    // Rows without a head build nothing and do not count.
    bool select = false, summary = false, counter = false, other = false;
    for (const MasterRow& r : rows) {
        switch (r.headStatement) {
        case MasterTable::kHeadNone: break;
        case MasterTable::kHeadSelect: select = true; break;
        case MasterTable::kHeadSummary: summary = true; break;
        case MasterTable::kHeadCounter: counter = true; break;
        default: other = true; break;
        }
    }
    if (other) return SG_QUERY_VELKOR_NONE;
    if (select) return summary || counter ? SG_QUERY_VELKOR_NONE : SG_QUERY_SQL;
    if (summary && counter) return SG_QUERY_BOTH;
    if (summary) return SG_QUERY_SUMMARIES;
    if (counter) return SG_QUERY_COUNTERS;
    return SG_QUERY_VELKOR_NONE;
}

int32_t LiveView::AddDataItemToQueryTable(int32_t item, int32_t serverType, LiveRowTable& rows)
{
    // Duplicates are found by item alone; the server type plays no part, so a table is meant to
    // hold rows for one source.
    for (const MasterRow& r : rows) {
        if (r.item == item) return 0;
    }
    int32_t index = 0;
    if (MasterTable::SearchMasteronSvrType(item, serverType, index, GetPtrError()) != 0) return 1;
    rows.push_back(MasterTable::Row(index));
    return 0;
}

int32_t LiveView::AddDataItemToTableAndList(int32_t item, int32_t stat, int32_t serverType,
                                            LiveRowTable& rows, LiveItemTable& items)
{
    // The size tells a new row from a duplicate, since both return 0. Adding item 10 with
    // statistic 1 and then with statistic 2 leaves one row and one record, the one with statistic
    // 1.
    const size_t before = rows.size();
    if (AddDataItemToQueryTable(item, serverType, rows) != 0) return 1;
    if (rows.size() != before) items.push_back({item, stat, 0, 0});
    return 0;
}

int32_t LiveView::AddSummaryIdToViewTable(int32_t summaryId, int32_t summaryType)
{
    if (!viewTable_) return 1;
    return viewTable_->AddSummaryId(summaryId, summaryType) == 0 ? 0 : 1;
}

void LiveView::ReportNoRowForVersion(int32_t item, int32_t versionCode)
{
    trace(TRACE_ERR, "ERR: no master row of data item %d fits server version code %d", item,
          versionCode);
    const std::string text = "Internal error: data item " + std::to_string(item) +
                             " cannot be had from a server of version code " +
                             std::to_string(versionCode) + ".";
    SetErrorMessage(text.c_str());
    ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVEVIEW_CLASSIFY);
}

int32_t LiveView::MakeGroup(std::unique_ptr<StatementGroup>& group, int32_t serverType,
                            std::vector<std::string> queries, int32_t queryType,
                            const LiveItemTable& items)
{
    // Replaces any earlier group. One that fails the IsOk test stays in place although 1 is
    // returned, so the result has to be checked before the group is used.
    group.reset(new (std::nothrow) StatementGroup(serverType, std::move(queries), queryType, items,
                                                  GetPtrError()));
    if (!group) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    // A group that could not take all its members has reported why.
    if (group->IsOk() != 1) return 1;
    // A group without items is still kept, with its queries; there is just nothing to add to the
    // view table.
    if (items.empty()) return 0;
    return viewTable_->AddDataItems(items.data(), static_cast<int32_t>(items.size())) == 0 ? 0 : 1;
}
