// Views over the sample data: the live view takes every item from the
// library's rows, and its table is filled from the sample tables at each
// refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/collect/Cache.h"
#include "src/collect/CacheCatalog.h"
#include "src/collect/CacheLiveView.h"
#include "src/core/DataItemIds.h"
#include "src/view/DataItem.h"
#include "src/view/LiveView.h"
#include "src/view/ViewTable.h"
#include "tests/collect/CounterSupport.h"
#include "vkl.h"

namespace {

// Fills live views from generated sample data, with no server and a null library pointer
// throughout. The fixture turns the sample property on after Initialize, and each refresh advances
// the count, loads the cache, copies the cache's values into the view's table and then calculates.
// The tests refresh a view four times and check that its rows are replaced rather than added to.
// The error list must be empty at the end.
constexpr int32_t S1 = VKL_STAT_VALUE_SAMPLE;

class SampleViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cache.Initialize(nullptr), 0);
    const int on = 1;
    ASSERT_EQ(cache.SetProperty(CACHE_PROPERTY_FAKE_DATA, &on), 0);
  }
  void Refresh(LiveView& view) {
    // No server here: only the sample data loads.
    for (const CacheLoadFlagInfo& f : kCacheLoadFlags) cache.SetLoadFlag(f.flag, 0);
    cache.IncrementRefreshCount();
    ASSERT_EQ(cache.Load(nullptr), 0);
    CacheCatalog catalog(&cache);
    ASSERT_EQ(view.GetPtrViewTable()->LoadDataItems(&catalog, static_cast<ViewCounters*>(nullptr), nullptr), 0);
    ASSERT_EQ(view.GetPtrViewTable()->CalculateDataItems(&catalog), 0);
  }
  std::vector<std::string> Texts(LiveView& view, int32_t name) {
    DataItem* item = view.GetPtrViewTable()->GetPtrDataItem(name, S1);
    std::vector<std::string> out;
    if (item == nullptr || item->GetPtrItemList(0) == nullptr) return out;
    for (uint32_t r = 0; r < item->GetPtrItemList(0)->GetCount(); ++r)
      out.push_back(item->GetPtrItemList(0)->At(r)->GetOVStringItem());
    return out;
  }

  countertest::Reporter reporter;
  Cache cache{nullptr, reporter.error()};
};

// The efficiency has no sample values: its column stays empty and the view
// is still filled.
TEST_F(SampleViewTest, DataCaches) {
  VKL_DATAITEM items[] = {{VKL_NAME_DATA_CACHE_NAME, S1},
                          {VKL_NAME_DATA_CACHE_HIT, S1},
                          {VKL_NAME_DATA_CACHE_SIZE, S1},
                          {VKL_NAME_DATA_CACHE_EFFICIENCY, S1}};
  CacheLiveView view(items, 4, &cache, nullptr, reporter.error());
  ASSERT_EQ(view.IsConstructed(), 1);
  for (int n = 1; n <= 4; ++n) {
    Refresh(view);
    EXPECT_EQ(view.GetPtrViewTable()->GetNumRows(), 4u) << n;
    EXPECT_EQ(Texts(view, VKL_NAME_DATA_CACHE_NAME),
              (std::vector<std::string>{"cache_0", "cache_1", "cache_2", "cache_3"}));
  }
  EXPECT_TRUE(countertest::Reports().empty());
}

// A process view gets KPID implied, which the sample data serves as well.
TEST_F(SampleViewTest, Processes) {
  VKL_DATAITEM items[] = {{VKL_NAME_SPID, S1}, {VKL_NAME_CUR_APP_NAME, S1}};
  CacheLiveView view(items, 2, &cache, nullptr, reporter.error());
  ASSERT_EQ(view.IsConstructed(), 1);
  ViewTable* table = view.GetPtrViewTable();
  ASSERT_NE(table->GetPtrDataItem(VKL_NAME_KPID, S1), nullptr);
  for (int n = 1; n <= 4; ++n) {
    Refresh(view);
    ASSERT_EQ(table->GetNumRows(), 3u) << n;
    for (uint32_t r = 0; r < 3; ++r) {
      EXPECT_EQ(table->GetPtrDataItem(VKL_NAME_SPID, S1)->GetPtrItemList(0)->At(r)->GetOVLongItem(),
                static_cast<int32_t>(r));
      EXPECT_EQ(table->GetPtrDataItem(VKL_NAME_KPID, S1)->GetPtrItemList(0)->At(r)->GetItemTypeVal(), OV_ITEM_LONG);
    }
    EXPECT_EQ(Texts(view, VKL_NAME_CUR_APP_NAME), (std::vector<std::string>{"ZNM", "Velkor Monitor", "ZNM"}));
  }
  EXPECT_TRUE(countertest::Reports().empty());
}

TEST_F(SampleViewTest, ServerWideValues) {
  VKL_DATAITEM items[] = {{VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED, S1}, {VKL_NAME_THREAD_EXCEEDED_MAX, S1},
                          {VKL_NAME_ZARNEX_SERVER_NAME, S1}, {VKL_NAME_TIMESTAMP, S1}};
  CacheLiveView view(items, 4, &cache, nullptr, reporter.error());
  ASSERT_EQ(view.IsConstructed(), 1);
  for (int n = 1; n <= 4; ++n) {
    Refresh(view);
    ASSERT_EQ(view.GetPtrViewTable()->GetNumRows(), 1u) << n;
    EXPECT_EQ(Texts(view, VKL_NAME_ZARNEX_SERVER_NAME), (std::vector<std::string>{""}));
    EXPECT_EQ(Texts(view, VKL_NAME_TIMESTAMP), (std::vector<std::string>{cache.GetPtrFakeData()->GetLoadTimeText()}));
  }
  EXPECT_TRUE(countertest::Reports().empty());
}

}  // namespace
