// The catalog cache as a live view's classification reads it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/collect/Cache.h"
#include "src/collect/CacheLiveView.h"
#include "src/collect/CacheMember.h"
#include "src/core/DataItemIds.h"
#include "tests/view/RecordingReporter.h"

namespace {

TEST(LiveViewClassify, ReadsTheClientsCache)
{
    RecordingReporter reporter;
    Cache cache(nullptr, reporter.error());
    ASSERT_EQ(cache.GetPtrEngineList()->Insert(std::make_unique<CacheMember>(0, "engine_0")), 0);
    ASSERT_EQ(cache.GetPtrEngineList()->Insert(std::make_unique<CacheMember>(3, "engine_3")), 0);
    ASSERT_EQ(cache.GetPtrDeviceList()->Insert(std::make_unique<CacheMember>(5, "data_dev")), 0);
    std::unique_ptr<LiveViewCatalog> catalog = MakeCacheLiveViewCatalog(&cache);
    ASSERT_NE(catalog, nullptr);
    EXPECT_EQ(catalog->GetEngineIds(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(catalog->GetDeviceIds(), (std::vector<int32_t>{5}));
    EXPECT_EQ(catalog->GetNewSumId(), 0);
    EXPECT_EQ(catalog->GetNewSumId(), 1);
    catalog->SetLoadProcessData(1);
    catalog->SetLoadAllDbObjects(1);
    EXPECT_EQ(cache.GetLoadFlag(CacheLoad::ProcessList), 1);
    EXPECT_EQ(cache.GetLoadFlag(CacheLoad::AllDbObjects), 1);
    EXPECT_EQ(MakeCacheLiveViewCatalog(nullptr), nullptr);

    // Before the cache has read the server's version no item has a source.
    VKL_DATAITEM items[] = {{DI_SPID, 1}};
    CacheLiveView view(items, 1, &cache, nullptr, reporter.error());
    EXPECT_EQ(view.IsConstructed(), 0);
    EXPECT_EQ(RecordingReporter::Last().functionId, 111);
    EXPECT_EQ(view.GetPtrCache(), &cache);
}

}  // namespace
