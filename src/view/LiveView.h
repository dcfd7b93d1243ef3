// LiveView: a client's view in live mode. When it is built it classifies
// the requested data items by the master data-item table and the server's
// version code: computed by the library from its catalog, a Velkor Server
// summary column or counter, or a column of a Zarnex Server catalog query.
// It adds the raw statistics and keys those sources need, gives every item
// its source and level, switches on the catalog loads the view needs, and
// builds the Zarnex Server statement and the Velkor Server commands, kept
// in one StatementGroup per source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/view/LiveViewCatalog.h"
#include "src/view/MasterTable.h"
#include "src/view/StatementGroup.h"
#include "src/view/View.h"
#include "src/view/ViewCatalog.h"
#include "src/view/ViewTable.h"

// Function ids of the live view's reports.
inline constexpr int32_t FID_LIVEVIEW_CLASSIFY = 111;
inline constexpr int32_t FID_LIVEVIEW_ASSIGNSOURCES = 112;
inline constexpr int32_t FID_LIVEVIEW_ZNJOIN = 114;
inline constexpr int32_t FID_LIVEVIEW_ZNQUERY = 115;

// Classification's tables: item records {name, statistic, source, level}
// and copies of master rows.
using LiveItemTable = std::vector<VKL_dataitem_members_struct>;
using LiveRowTable = std::vector<MasterRow>;

class LiveView : public View {
public:
    // The process's default view: no items.
    explicit LiveView(Error* error);
    // A client's view: builds the view table and classifies the items
    // (sorting the caller's array by name id); IsConstructed() tells
    // whether all of it succeeded. Classification reads catalog, each
    // refresh's load reads tables and counters: the client's catalog cache
    // and counter set behind the view's own interfaces. None is owned; any
    // may be null (a client without counters, a test without a cache).
    LiveView(VKL_DATAITEM* items, int32_t count, LiveViewCatalog* catalog, ViewCatalog* tables,
             ViewCounters* counters, Error* error);
    ~LiveView() override;

    int32_t ClassifyDataItems(VKL_DATAITEM* items, int32_t count) override;
    // The group of server type 1 (library), 2 (Velkor Server) or 3 (Zarnex
    // Server); null for any other type or while there is none.
    StatementGroup* GetPtrStatementGroup(int32_t serverType) override;
    void SetViewId(int32_t id) override;

    // ---- the refresh steps (in the order a refresh calls them) ----------
    // Each requested item's pending filter becomes its active filter.
    void SetFilters() override;
    // The view table's load from what the servers answered; 0 or 1.
    int32_t LoadDataItems(ServerControl* serverControl) override;
    int32_t CalculateDataItems() override;
    // Marks the rows the active filters reject; 0, 2 (no memory, not
    // reported) or a filter's failure.
    int32_t ApplyFilters() override;
    // Rebuilds the data buffer from the rows that passed; 0 or 1 (then the
    // buffer may be missing or partly filled).
    int32_t LoadDataBuffer() override;
    int32_t ApplyAlarms(AlarmClientContext* context, int32_t flag) override;

    ViewTable* GetPtrViewTable() const { return viewTable_.get(); }
    ViewCatalog* GetPtrTables() const { return tables_; }
    ViewCounters* GetPtrCounters() const { return counters_; }

    // Points each requested item's current list at its view-table twin's;
    // items without a twin are left. UnMapViewDIs clears them all.
    int32_t MapViewDIsToViewTableDIs();
    int32_t UnMapViewDIs();

    // ---- the helpers of classification --------------------------------
    // 1 when the item has no master row; else 0 with flag 1 for a key.
    static int32_t IsKey(int32_t item, int32_t& flag);
    // The query type of the Velkor Server commands built from the rows.
    static int32_t GetQueriesType(const LiveRowTable& rows);
    // Appends the first master row of (item, server type) unless the rows
    // hold the item; 1 (reported) when there is none.
    int32_t AddDataItemToQueryTable(int32_t item, int32_t serverType, LiveRowTable& rows);
    // The same, appending (item, statistic) to items whenever a row is
    // appended.
    int32_t AddDataItemToTableAndList(int32_t item, int32_t stat, int32_t serverType,
                                      LiveRowTable& rows, LiveItemTable& items);
    // Registers a summary the view enables with the view table; 0 or 1.
    int32_t AddSummaryIdToViewTable(int32_t summaryId, int32_t summaryType);
    // Gives every item its source and level and switches on the catalog
    // loads they need; 1 (reported) for an item none of its tables fits.
    int32_t AssignDISources(LiveItemTable& library, LiveItemTable& velkor, LiveItemTable& zarnex);

    // ---- Zarnex Server statements --------------------------------------
    // Exchange sorts, by FROM table and then by column item within one.
    static void SortZNTable(LiveRowTable& rows);
    // Runs of rows with the same FROM table.
    static int32_t CountZNQueries(const LiveRowTable& rows);
    // One statement per run; 0, or 1 (reported) when a table is missing.
    int32_t ConstructZNQuery(const LiveRowTable& rows, std::vector<std::string>& statements);
    // One statement joining all the rows' tables; 0 or 1 (reported).
    int32_t ConstructZNJoin(const LiveRowTable& rows, std::string& statement);

    // ---- Velkor Server commands ----------------------------------------
    // Summary rows before counter rows, summaries in group order.
    static void SortVKRTable(LiveRowTable& rows);
    // The number of commands ConstructVKRQuery builds from the sorted rows.
    int32_t CountVKRQueries(const LiveRowTable& rows);
    // The instances a counter row stands for: the data caches, devices or
    // engines of a lookup group (0 allowed), else 1.
    int32_t CountVKRQueriesForGroup(const MasterRow& row);
    // Builds the commands from the sorted rows and the key columns (joined
    // by ", "), registering each summary with the view table; 0, or 1 when
    // a summary cannot be registered.
    int32_t ConstructVKRQuery(const LiveRowTable& rows, std::vector<std::string>& commands,
                              const std::string& keyString);
    // The summary type of an enable-summary command, by the texts it holds.
    static int32_t SummaryTypeOfCommand(const std::string& command);
    // The id to enable a summary under (its command's text apart from the
    // id): one a dropped view of the connection used for the same summary,
    // else a new one. The view gives it back when it goes.
    int32_t TakeSummaryId(const std::string& summary);

private:
    // What the client constructor does once the view's items are copied.
    void Build(VKL_DATAITEM* items, int32_t count);
    // The steps of ClassifyDataItems once its arguments are checked.
    int32_t Classify(VKL_DATAITEM* items, int32_t count);
    // Reports error 37 with function id 111 naming the item that has no row
    // for the server's version code.
    void ReportNoRowForVersion(int32_t item, int32_t versionCode);
    int32_t MakeGroup(std::unique_ptr<StatementGroup>& group, int32_t serverType,
                      std::vector<std::string> queries, int32_t queryType,
                      const LiveItemTable& items);

    LiveViewCatalog* catalog_ = nullptr;  // not owned
    ViewCatalog* tables_ = nullptr;       // not owned
    ViewCounters* counters_ = nullptr;    // not owned
    // The connection's summary ids and those this view took from them.
    std::shared_ptr<SummaryIdPool> summaryIds_;
    std::vector<std::pair<std::string, int32_t>> takenSummaryIds_;
    std::unique_ptr<ViewTable> viewTable_;
    std::unique_ptr<StatementGroup> libraryGroup_;
    std::unique_ptr<StatementGroup> velkorGroup_;
    std::unique_ptr<StatementGroup> zarnexGroup_;
    // Between ApplyFilters and LoadDataBuffer of one refresh: 1 per
    // view-table row a filter rejected, 0 for one that passes.
    std::vector<int32_t> reject_;
    bool hasReject_ = false;
    uint32_t passingRows_ = 0;
};
