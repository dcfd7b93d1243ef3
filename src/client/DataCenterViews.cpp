// The client context's views, refresh and read-back: a view is checked
// against the catalog and the rules of the server's version, built for the
// server mode and registered under the next view id; a live view then tells
// the Velkor Server what to sample. A refresh asks all servers for what all
// views need in one exchange and lets every view rebuild its data buffer,
// which the application reads until the next refresh.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/client/CorvathRequests.h"
#include "src/client/DataCenter.h"
#include "src/collect/CacheLiveView.h"
#include "src/collect/Counters.h"
#include "src/core/Catalog.h"
#include "src/core/Trace.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/Expression.h"
#include "src/view/LiveView.h"
#include "src/view/StatementGroup.h"
#include "src/view/View.h"

namespace {

// Report takes one of these as its last argument. GetDataItemValue uses two of them:
// kFuncValueMissing for a null pointer and kFuncValueItem for a name or stat out of range.
constexpr int kFuncCreateView = 16;
constexpr int kFuncRefresh = 32;
constexpr int kFuncValueItem = 24;
constexpr int kFuncValueMissing = 26;
constexpr int kFuncNone = 0;

// Both limits are inclusive: a name must lie in 1 to 152 and a stat in 0 to 6, so name 0 is
// refused while stat 0 is accepted. CreateView and GetDataItemValue test against the same two
// limits, which keeps an item that can be put in a view readable from it.
constexpr int kLastPublicName = 152;
constexpr int kLastStat = 6;

constexpr const char* kRefreshText = "Called From vkl_refresh";
constexpr const char* kGetSummary = "vkr_get_summary";
constexpr const char* kGetCounter = "vkr_get_counter";

// The rule set of a server version code; null for a code without one.
std::unique_ptr<Expression> RulesFor(int versionCode) {
  // Codes 8 and 10 share one rule set. A code not listed here, such as 3, gives null, and
  // ValidateDataItems then applies no version rules.
  switch (versionCode) {
    case 2: return std::unique_ptr<Expression>(new (std::nothrow) ExprRules_4_9());
    case 4: return std::unique_ptr<Expression>(new (std::nothrow) ExprRules_10_0());
    case 6: return std::unique_ptr<Expression>(new (std::nothrow) ExprRules_11_0());
    case 8:
    case 10: return std::unique_ptr<Expression>(new (std::nothrow) ExprRules_11_1());
    default: return nullptr;
  }
}

// SG_QUERY_BOTH satisfies this test and the next one, so a single view of that type makes
// LiveRefresh load the counter command as well as the summary command.
bool NeedsCounters(int queryType) {
  return queryType == SG_QUERY_COUNTERS || queryType == SG_QUERY_BOTH;
}
bool NeedsSummaries(int queryType) {
  return queryType == SG_QUERY_SUMMARIES || queryType == SG_QUERY_BOTH;
}

// One line to standard error and the same line to the trace hook (as an
// argument, never as the format).
void PrintLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  trace(TRACE_STMT, "%s\n", line.c_str());
}

}  // namespace

// Copies the caller's items into out, leaving the caller's array untouched, and appends the data
// cache id when the cache name is asked for without it. A list holding just the name thus grows
// from one entry to two, with the added key last. The result is 1 only when memory runs out.
int DataCenter::AddImpliedKeys(const VKL_DATAITEM* items, int count,
                               std::vector<VKL_DATAITEM>& out) {
  try {
    out.assign(items, items + count);
    const auto has = [&](int name) {
      return std::any_of(out.begin(), out.end(), [name](const VKL_DATAITEM& d) { return d.name == name; });
    };
    // The test goes by name alone: an id already listed under any stat counts as present, and no
    // sample-valued one is added beside it.
    if (has(VKL_NAME_DATA_CACHE_NAME) && !has(VKL_NAME_DATA_CACHE_ID))
      out.push_back(VKL_DATAITEM{VKL_NAME_DATA_CACHE_ID, VKL_STAT_VALUE_SAMPLE});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// Looks for duplicates first, then applies the rules of the connected server's version. Duplicates
// are pairs with the same name and the same stat; one name under two stats passes this step. Three
// items are compared as 0-1, 0-2 and 1-2, stopping at the first match.
int DataCenter::ValidateDataItems(const VKL_DATAITEM* items, int count) {
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (items[i].name == items[j].name && items[i].stat == items[j].stat) {
        error_.SetMessage("Expression contained duplicate items");
        Report(VKL_ERR_INVALID_DATAITEM_COMBINATION, ERR_SEV_FAILURE, kFuncNone);
        return 1;
      }
  std::unique_ptr<Expression> rules = RulesFor(cache_.GetServerVersion());
  // Without a rule set the list is accepted on the strength of the duplicate check alone.
  if (!rules) return 0;
  std::vector<int32_t> ids;
  try {
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ids.push_back(items[i].name);
  } catch (const std::bad_alloc&) {
    Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, kFuncCreateView);
    return 1;
  }
  std::string message;
  // Classify has to succeed before Validate is asked, and Validate signals success with 1, unlike
  // the 0 used by most calls here. If Classify fails, Validate is skipped and the message stays
  // empty.
  if (rules->Classify(ids.data(), count) != 0 || rules->Validate(message) != 1) {
    error_.SetMessage(message.c_str());
    Report(VKL_ERR_INVALID_DATAITEM_COMBINATION, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  return 0;
}

int DataCenter::CreateView(const VKL_DATAITEM* items, int count, const char* viewName, int* viewId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::CreateView()\n");
  if (!IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, kFuncCreateView);
    return 1;
  }
  // Every argument fault is told before anything is copied or allocated.
  bool bad = false;
  if (viewId != nullptr) *viewId = 0;
  if (items == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateView);
    bad = true;
  }
  if (count <= 0) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateView);
    bad = true;
  }
  if (viewId == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncCreateView);
    bad = true;
  }
  if (bad) return 1;

  // EXPAND_DI_LIST and CONVERT_TO_PRIVATE_DIS.
  std::vector<VKL_DATAITEM> pairs;
  if (AddImpliedKeys(items, count, pairs) != 0) return 1;
  for (const VKL_DATAITEM& p : pairs) {
    if (p.name < 1 || p.name > kLastPublicName) {
      Report(VKL_ERR_INVALID_DATAITEM_NAME, ERR_SEV_REFUSED, kFuncCreateView);
      return 1;
    }
    if (p.stat < 0 || p.stat > kLastStat) {
      Report(VKL_ERR_INVALID_DATAITEM_STATTYPE, ERR_SEV_REFUSED, kFuncCreateView);
      return 1;
    }
  }
  const int pairCount = static_cast<int>(pairs.size());

  // VALIDATING_DI.
  for (const VKL_DATAITEM& p : pairs) {
    if (DataItemType(p.name, p.stat) != 0) continue;
    std::string message;
    try {
      message = std::string(StatTypeNameLookup(p.stat)) + " is an invalid statType for " +
                DataItemNameLookup(p.name);
    } catch (const std::bad_alloc&) {
      message.clear();
    }
    error_.SetMessage(message.c_str());
    Report(VKL_ERR_DATAITEM_MISMATCH, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  if (playbackFlag_ == 0 && ValidateDataItems(pairs.data(), pairCount) != 0) return 1;

  // CREATING_VIEW.
  const int mode = serverControl_->GetServerMode();
  std::unique_ptr<View> view;
  if (mode == VKL_SERVER_MODE_LIVE) {
    view.reset(new (std::nothrow) CacheLiveView(pairs.data(), pairCount, &cache_, counters_.get(), &error_));
  } else if (mode == VKL_SERVER_MODE_HISTORICAL) {
    if (viewName == nullptr) return 1;
    view.reset(new (std::nothrow) HistoricalView(pairs.data(), pairCount, viewName, &error_));
  }
  if (!view || view->IsConstructed() == 0) return 1;
  StatementGroup* velkor =
      mode == VKL_SERVER_MODE_LIVE ? view->GetPtrStatementGroup(VKL_SERVER_T_VKR) : nullptr;
  if (velkor != nullptr && NeedsCounters(velkor->GetQueryType()) && !counters_) {
    // Without a counter set nobody could take the view's counters.
    Report(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, kFuncCreateView);
    return 1;
  }

  // INSERTING_VIEW.
  View* made = view.get();
  if (views_.Insert(std::move(view)) != 0) return 1;
  const int id = made->GetViewId();
  *viewId = id;

  int failed = 0;
  if (mode == VKL_SERVER_MODE_LIVE && velkor != nullptr) {
    // SENDING_VKR_COMMANDS: every command is sent, even after one failed.
    for (const std::string& command : velkor->GetQueries()) {
      // A lookup of an empty list leaves its command empty: nothing to
      // ask for.
      if (command.empty()) continue;
      if (serverControl_->SetServerCommand(VKL_SERVER_T_VKR, command.c_str()) != 0 ||
          serverControl_->SendCommandToServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_BLOCKING) != 0)
        failed = 1;
      serverControl_->CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_BLOCKING);
    }
    // GETTING_COUNTER_PREVVAL: the first sample gives the counters their
    // previous values.
    if (failed == 0 && NeedsCounters(velkor->GetQueryType())) {
      const DataItemList* members = velkor->GetPtrDataItemList();
      for (uint32_t i = 0; i < members->GetCount(); ++i) counters_->Enable(members->At(i)->GetName());
      if (serverControl_->SetServerCommand(VKL_SERVER_T_VKR, kGetCounter) != 0 ||
          serverControl_->SendCommandToServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER) != 0) {
        failed = 1;
      } else {
        OVCommandHandler* handler = serverControl_->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
        VKLTable* table = handler != nullptr ? handler->GetTable(0) : nullptr;
        if (table == nullptr || counters_->UpdateNewFromResult(table) != 0) failed = 1;
      }
      serverControl_->CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
    }
  } else if (mode == VKL_SERVER_MODE_HISTORICAL) {
    // SENDING_CV_COMMAND.
    std::string request;
    if (BuildCvView(playbackFlag_ != 0, viewName, pairs.data(), pairCount, request) != 0 ||
        ExecuteCorvathCommand(serverControl_, request) != 0) {
      failed = 1;
    } else if (playbackFlag_ != 0) {
      static_cast<HistoricalView*>(made)->SetViewIndex(static_cast<int32_t>(views_.GetCount()) - 1);
    }
  }
  if (failed != 0) {
    views_.Remove(id);
    *viewId = 0;
    return 1;
  }
  return 0;
}

// The pointer handed back is borrowed from views_ and is null for an unknown id. A caller that
// needs just the check passes null for view, as DropView does.
int DataCenter::ValidateView(int viewId, View** view) {
  View* found = views_.Search(viewId);
  if (view != nullptr) *view = found;
  if (found == nullptr) {
    Report(VKL_ERR_INVALID_VIEWID, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  return 0;
}

int DataCenter::DropView(int viewId) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::DropView()\n");
  // Historical views cannot be dropped one by one; InitiateRecording empties the whole list
  // instead.
  if (serverControl_ != nullptr && serverControl_->GetServerMode() == VKL_SERVER_MODE_HISTORICAL) {
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, kFuncNone);
    return 1;
  }
  if (ValidateView(viewId, nullptr) != 0) return 1;
  views_.Remove(viewId);
  return 0;
}

// The guards come first and change nothing. After them the old rows are discarded, the exchange
// for the current mode runs, and the callback is called last.
int DataCenter::Refresh(void* userArg, VKL_REFRESH_CALLBACK callback, int sampleCount, int apiVersion) {
  trace(TRACE_MSG, "MSG: Inside DataCenter::Refresh()\n");
  if (apiVersion != apiVersion_) {
    Report(VKL_ERR_INVALID_API_CALL, ERR_SEV_FAILURE, kFuncRefresh);
    return 1;
  }
  if (!IsConnected()) {
    Report(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, kFuncRefresh);
    return 1;
  }
  // The callback is mandatory for this API version and is called only for it; with another version
  // it may be null and is ignored.
  if (apiVersion == VKL_API_VER_PRE11_1 && callback == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncRefresh);
    return 1;
  }
  if (views_.GetCount() == 0) {
    Report(VKL_ERR_INVALID_SEQUENCE, ERR_SEV_REFUSED, kFuncRefresh);
    return 1;
  }
  const bool historical = serverControl_->GetServerMode() == VKL_SERVER_MODE_HISTORICAL;
  if (historical && playbackFlag_ == 0) {
    // Outside playback there are no samples to take, and the live refresh
    // would send Zarnex statements to the Corvath connection.
    Report(VKL_ERR_INVALID_SERVER_MODE, ERR_SEV_FAILURE, kFuncRefresh);
    return 1;
  }
  // Counted before the exchange, so a refresh that fails afterwards has still advanced the count.
  cache_.IncrementRefreshCount();
  for (uint32_t i = 0; i < views_.GetCount(); ++i) {
    // Old rows go before the servers are asked, so a failed refresh cannot pass off the previous
    // sample as new. A view may have no buffer, for instance after LiveRefresh could not read its
    // answers.
    VKLTable* buffer = views_[i]->GetPtrDataBuffer();
    if (buffer != nullptr) buffer->DestroyRows();
  }
  if ((historical ? PlaybackRefresh(sampleCount) : LiveRefresh()) != 0) return 1;
  if (apiVersion == VKL_API_VER_PRE11_1) callback(clientId_, userArg, kRefreshText);
  return 0;
}

int DataCenter::PlaybackRefresh(int sampleCount) {
  std::string request;
  if (BuildCvPlaybackSample(sampleCount, request) != 0) return 1;
  int failed = 0;
  if (serverControl_->SetServerCommand(VKL_SERVER_T_CV, request.c_str()) != 0 ||
      serverControl_->SendCommandToServer(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT) != 0) {
    failed = 1;
  } else {
    OVCommandHandler* handler = serverControl_->GetServerCmdHandler(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
    const uint32_t tables = handler != nullptr ? handler->GetTableCount() : 0;
    VKLTable* last = tables > 0 ? handler->GetTable(tables - 1) : nullptr;
    OVItem* first = nullptr;
    // The send succeeded, so no message of the server said what went wrong
    // with the answer: the refresh says it itself.
    if (last == nullptr || last->GetRowCount() != 1 || last->GetColCount() < 1 ||
        last->GetPtrItem(0, 0, &first) != 0 || first == nullptr) {
      failed = 1;
      Report(VKL_ERR_NO_RESULT_TABLE, ERR_SEV_FAILURE, kFuncRefresh);
    } else {
      const int kind = first->GetItemTypeVal();
      const int32_t status = kind == OV_ITEM_INT    ? first->GetOVIntItem()
                             : kind == OV_ITEM_LONG ? first->GetOVLongItem()
                                                    : -1;
      failed = status == 0 ? 0 : 1;
      if (failed != 0) {
        const std::string text = "The Corvath Server refused the playback sample (status " +
                                 std::to_string(status) + ").";
        error_.SetMessage(text.c_str());
        Report(VKL_FAILURE, ERR_SEV_FAILURE, kFuncRefresh);
      }
    }
    if (failed == 0)
      for (uint32_t i = 0; i < views_.GetCount(); ++i) views_[i]->LoadDataItems(serverControl_);
  }
  serverControl_->CleanupCommandResults(VKL_SERVER_T_CV, VKL_COMMAND_T_SNAPSHOT);
  return failed;
}

// Loads up to three commands, namely the statement batch, the summaries and the counters, and runs
// them together in one LivePropel. The answers then go to the cache, the counters and finally the
// views, since a live view is built on the first two.
int DataCenter::LiveRefresh() {
  // Tables and view ids of an earlier refresh never reach this one's views.
  serverControl_->LiveCleanup();
  // Early exits go through this, so that commands already loaded and answers already received are
  // dropped.
  const auto fail = [this]() {
    serverControl_->LiveCleanup();
    return 1;
  };
  // This total decides whether a batch is needed and is later compared with the number of tables
  // returned: views with 2 and 1 statements must bring back 3 tables.
  uint32_t statements = 0;
  for (uint32_t i = 0; i < views_.GetCount(); ++i) {
    StatementGroup* zn = views_[i]->GetPtrStatementGroup(VKL_SERVER_T_ZN);
    if (zn != nullptr) statements += static_cast<uint32_t>(zn->GetQueryCount());
  }
  bool loaded = false;
  OVCommandHandler* snapshot = nullptr;
  if (statements > 0) {
    snapshot = serverControl_->GetServerCmdHandler(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT);
    if (snapshot == nullptr) return fail();
    std::string batch;
    // The handler's own id list is filled along with the text, giving each statement the id of the
    // view it belongs to. Code 2 means memory ran out and is the one result reported here.
    const int built = BuildStatementBatch(&views_, batch, &snapshot->GetViewIds());
    if (built == 2) Report(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, kFuncRefresh);
    if (built != 0) return fail();
    if (batch.empty()) return fail();
    if (serverControl_->SetServerCommand(VKL_SERVER_T_ZN, batch.c_str()) != 0 ||
        serverControl_->LoadCommandForServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT) != 0)
      return fail();
    loaded = true;
  }
  // One summary command and one counter command serve all views together, however many of them
  // need the data.
  bool summaries = false;
  bool counters = false;
  for (uint32_t i = 0; i < views_.GetCount(); ++i) {
    StatementGroup* vkr = views_[i]->GetPtrStatementGroup(VKL_SERVER_T_VKR);
    if (vkr == nullptr) continue;
    summaries = summaries || NeedsSummaries(vkr->GetQueryType());
    counters = counters || NeedsCounters(vkr->GetQueryType());
  }
  if (counters && !counters_) return fail();
  if (summaries) {
    if (serverControl_->SetServerCommand(VKL_SERVER_T_VKR, kGetSummary) != 0 ||
        serverControl_->LoadCommandForServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_SUMMARY) != 0)
      return fail();
    loaded = true;
  }
  if (counters) {
    if (serverControl_->SetServerCommand(VKL_SERVER_T_VKR, kGetCounter) != 0 ||
        serverControl_->LoadCommandForServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER) != 0)
      return fail();
    loaded = true;
  }
  for (uint32_t i = 0; i < views_.GetCount(); ++i) views_[i]->SetFilters();
  // When no view needs anything from a server there is nothing to run, but the cache and the views
  // are still brought up to date below.
  if (loaded && serverControl_->LivePropel() != 0) return fail();
  // Each statement answers one table; any other count would hand tables to
  // the wrong views.
  if (snapshot != nullptr && snapshot->GetTableCount() != statements) {
    Report(VKL_ERR_NO_RESULT_TABLE, ERR_SEV_FAILURE, kFuncRefresh);
    return fail();
  }
  // The cache and, further down, the counters are updated before the view loop, because each live
  // view was given pointers to both when it was made.
  if (cache_.Load(serverControl_) != 0) return fail();
  if (counters) {
    OVCommandHandler* handler = serverControl_->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
    VKLTable* table = handler != nullptr ? handler->GetTable(0) : nullptr;
    if (table == nullptr || counters_->UpdateFromResult(table) != 0) return fail();
    counters_->CalculateTables();
  }
  for (uint32_t i = 0; i < views_.GetCount(); ++i) {
    View* view = views_[i];
    // A view whose answers cannot be read is left without data this time,
    // rather than showing what it could make of them.
    if (view->LoadDataItems(serverControl_) != 0) {
      view->SetDataBuffer(nullptr);
      continue;
    }
    // The order matters: calculation needs the loaded items, the filters run once the calculated
    // values exist, and the buffer is filled last.
    view->CalculateDataItems();
    view->ApplyFilters();
    view->LoadDataBuffer();
  }
  // Alarms wait for a loop of their own, so by the time the first one runs all views have finished
  // with this refresh's data.
  for (uint32_t i = 0; i < views_.GetCount(); ++i) views_[i]->ApplyAlarms(this, 0);
  serverControl_->LiveCleanup();
  return 0;
}

// Joins the statements of all views in list order, each with a leading space, and records one view
// id per statement. If view 1 has statements A and B and view 2 has C, the batch is " A B C" and
// the ids are 1, 1, 2. Returns 1 when an id cannot be inserted and 2 when memory runs out.
int DataCenter::BuildStatementBatch(ViewList* views, std::string& batch, IntList* viewIds) {
  try {
    for (uint32_t i = 0; i < views->GetCount(); ++i) {
      View* view = (*views)[i];
      StatementGroup* zn = view->GetPtrStatementGroup(VKL_SERVER_T_ZN);
      if (zn == nullptr) continue;
      for (const std::string& statement : zn->GetQueries()) {
        std::unique_ptr<int> id(new int(view->GetViewId()));
        if (viewIds->Insert(std::move(id)) != 0) return 1;
        batch += ' ';
        batch += statement;
      }
    }
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

// Reads from the buffer filled by the last refresh and contacts no server. The row number is
// passed on to the view unchecked here, and any nonzero result from the view becomes 1.
int DataCenter::GetDataItemValue(int viewId, const VKL_DATAITEM* item, int row, VKL_VALUE* value) {
  if (item == nullptr || value == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncValueMissing);
    return 1;
  }
  View* view = nullptr;
  if (ValidateView(viewId, &view) != 0) return 1;
  if (item->name < 1 || item->name > kLastPublicName) {
    Report(VKL_ERR_INVALID_DATAITEM_NAME, ERR_SEV_REFUSED, kFuncValueItem);
    return 1;
  }
  if (item->stat < 0 || item->stat > kLastStat) {
    Report(VKL_ERR_INVALID_DATAITEM_STATTYPE, ERR_SEV_REFUSED, kFuncValueItem);
    return 1;
  }
  if (view->ValidateDataItem(item->name, item->stat) != 0) return 1;
  return view->GetValueUnionFromDataBuffer(item->name, item->stat, row, value) != 0 ? 1 : 0;
}

// Once the pointer is known to be valid the count is set to 0, so an unknown view id or a failed
// read leaves 0 behind.
int DataCenter::GetRowCount(int viewId, int* rowCount) {
  if (rowCount == nullptr) {
    Report(VKL_ERR_INVALID_PARAMETER, ERR_SEV_REFUSED, kFuncNone);
    return 1;
  }
  *rowCount = 0;
  View* view = nullptr;
  if (ValidateView(viewId, &view) != 0) return 1;
  uint32_t count = 0;
  if (view->GetRowCountFromDataBuffer(&count) != 0) return 1;
  *rowCount = static_cast<int>(count);
  return 0;
}

// Lists what the views ask of the servers without sending anything. Having no views counts as a
// failure, and lines already printed stay printed if memory runs out midway.
int DataCenter::PrintServerCommands() {
  if (views_.GetCount() == 0) return 1;
  try {
    for (uint32_t i = 0; i < views_.GetCount(); ++i) {
      View* view = views_[i];
      PrintLine("View " + std::to_string(view->GetViewId()) + ":");
      StatementGroup* zn = view->GetPtrStatementGroup(VKL_SERVER_T_ZN);
      if (zn != nullptr)
        for (const std::string& s : zn->GetQueries()) PrintLine(s);
      StatementGroup* vkr = view->GetPtrStatementGroup(VKL_SERVER_T_VKR);
      if (vkr != nullptr)
        for (const std::string& s : vkr->GetQueries())
          if (!s.empty()) PrintLine(s);
      // What the library computes itself, by the items it serves; to the
      // trace hook only, since nothing is sent for them.
      StatementGroup* library = view->GetPtrStatementGroup(1);
      if (library != nullptr) {
        const DataItemList* members = library->GetPtrDataItemList();
        for (uint32_t m = 0; m < members->GetCount(); ++m)
          trace(TRACE_STMT, "library: %s\n", DataItemNameLookup(members->At(m)->GetName()));
      }
    }
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}
