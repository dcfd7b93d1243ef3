// View: what a client creates with vkl_create_view. The requested
// statistics (one DataItem each, in the client's order), the id the
// client's ViewList gives it, and the data buffer the client reads the last
// refresh's values from. LiveView and HistoricalView derive from it and
// override the refresh operations; the base versions only trace the misuse.
// SummaryObj ties a live view's table to one summary it enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "src/core/Base.h"
#include "src/core/MemberLists.h"
#include "src/core/VKLTable.h"
#include "vkl.h"

class AlarmClientContext;
class ServerControl;
class StatementGroup;

// Function ids of the view's reports.
inline constexpr int32_t FID_VIEW_MAKE_ITEMS = 107;
inline constexpr int32_t FID_VIEW_ROW_COUNT = 108;
inline constexpr int32_t FID_VIEW_VALUE = 109;

class View : public Base {
public:
    // One DataItem (source 0, level 1) per pair, in order; making stops at
    // the first pair that cannot be made (the subclass compares
    // GetNumDataItems with count).
    View(const VKL_DATAITEM* items, int32_t count, Error* error);
    // No data items (the client's default live view).
    explicit View(Error* error);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The refresh operations; the base versions trace and fail.
    virtual int32_t ApplyFilters();
    virtual int32_t ApplyAlarms(AlarmClientContext* context, int32_t flag);
    virtual int32_t CalculateDataItems();
    virtual int32_t ClassifyDataItems(VKL_DATAITEM* items, int32_t count);
    virtual StatementGroup* GetPtrStatementGroup(int32_t serverType);
    virtual int32_t LoadDataBuffer();
    virtual int32_t LoadDataItems(ServerControl* serverControl);
    virtual void SetFilters();
    virtual void SetViewId(int32_t id) { viewId_ = id; }

    int32_t GetViewId() const { return viewId_; }
    int32_t IsConstructed() const { return constructed_; }
    // Hands out the next filter id: 1, 2, 3 ... never reused.
    int32_t AssignFilterId() { return nextFilterId_++; }
    // Hands out the next alarm id, numbered per view like the filters'.
    int32_t AssignAlarmId() { return nextAlarmId_++; }

    DataItemList* GetPtrDataItemList() { return &dataItems_; }
    uint32_t GetNumDataItems() const { return dataItems_.GetCount(); }

    // The data buffer of the last refresh, or null.
    VKLTable* GetPtrDataBuffer() const { return dataBuffer_.get(); }
    // Replaces the data buffer (null deletes it).
    void SetDataBuffer(std::unique_ptr<VKLTable> buffer) { dataBuffer_ = std::move(buffer); }

    // 0 when the view has a data item with the pair; else reports 15, 1.
    int32_t ValidateDataItem(int32_t name, int32_t stat);
    // The data buffer's row count; without a buffer reports 30, 1.
    int32_t GetRowCountFromDataBuffer(uint32_t* count);
    // The value at (row, first column tagged (name, stat)); a text is handed
    // out as a fresh malloc copy ending in two zero bytes, which the caller
    // frees. A negative row is out of range like one past the end.
    int32_t GetValueUnionFromDataBuffer(int32_t name, int32_t stat, int32_t row, VKL_VALUE* value);

protected:
    void SetConstructed(int32_t flag) { constructed_ = flag; }

private:
    int32_t MakeDataItems(const VKL_DATAITEM* items, int32_t count);

    DataItemList dataItems_;
    int32_t viewId_ = 0;
    std::unique_ptr<VKLTable> dataBuffer_;
    int32_t nextFilterId_ = 1;
    int32_t nextAlarmId_ = 1;
    int32_t constructed_ = 0;
};

template <>
struct ListIdTraits<View> {
    static int32_t GetId(const View& v) { return v.GetViewId(); }
    static void SetId(View& v, int32_t id) { v.SetViewId(id); }
};

// A view played back from the Corvath Server's recorded samples.
class HistoricalView : public View {
public:
    HistoricalView(const VKL_DATAITEM* items, int32_t count, const char* viewName, Error* error);
    ~HistoricalView() override;

    // Rebuilds the data buffer from the result table at the view's index
    // of the last playback answer; 0 or 1 (then without a buffer). The
    // answer's results are left for the refresh to release.
    int32_t LoadDataItems(ServerControl* serverControl) override;

    const char* GetViewName() const { return viewName_.c_str(); }
    int32_t GetViewIndex() const { return viewIndex_; }
    void SetViewIndex(int32_t index) { viewIndex_ = index; }

private:
    std::string viewName_;
    int32_t viewIndex_ = 0;
};

// One summary a live view enabled: its id and its type (1 to 8).
class SummaryObj : public Base {
public:
    SummaryObj(int32_t summaryId, int32_t summaryType) : summaryId_(summaryId), summaryType_(summaryType) {}
    virtual ~SummaryObj() = default;
    SummaryObj(const SummaryObj&) = delete;
    SummaryObj& operator=(const SummaryObj&) = delete;

    int32_t GetSummaryId() const { return summaryId_; }
    int32_t GetSummaryType() const { return summaryType_; }

private:
    int32_t summaryId_;
    int32_t summaryType_;
};

template <>
struct ListKeyTraits<SummaryObj> {
    static int32_t GetKey(const SummaryObj& s) { return s.GetSummaryId(); }
};
