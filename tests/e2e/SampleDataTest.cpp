// Built-in sample data end to end: switched on with vkl_config, it fills
// views of data caches, processes and server-wide values made and
// refreshed through the public functions. The numbers are drawn with
// rand, so what is read back is checked by shape, kind and fixed text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/E2eSupport.h"
#include "vkl.h"

namespace {

using namespace e2e;

constexpr int S1 = VKL_STAT_VALUE_SAMPLE;
constexpr int kSampleData = 2;

class SampleData : public ViewReading<::testing::Test> {
 protected:
  void SetUp() override {
    Forget();
    client_ = NewClient("VELKOR_SIM", "monitor", "monitor", VKL_SERVER_MODE_LIVE);
    ASSERT_NE(client_, 0);
  }
  void TearDown() override {
    if (client_ != 0) {
      vkl_close(client_, nullptr);
      vkl_connect_drop(client_);
    }
  }
  void SetSampleData(int on) { ASSERT_EQ(vkl_config(client_, 0, kSampleData, &on, 0, nullptr), 0); }

};

TEST_F(SampleData, ViewsOfDataCachesAndProcessesOverFourRefreshes) {
  ASSERT_EQ(vkl_connect_ex(client_), 0) << Dump();
  SetSampleData(1);
  const VKL_DATAITEM name{VKL_NAME_DATA_CACHE_NAME, S1};
  const VKL_DATAITEM size{VKL_NAME_DATA_CACHE_SIZE, S1};
  const VKL_DATAITEM hits{VKL_NAME_DATA_CACHE_HIT, S1};
  const VKL_DATAITEM hitPct{VKL_NAME_DATA_CACHE_HIT_PCT, S1};
  const int caches = CreateView({name, size, hits, hitPct});
  const VKL_DATAITEM spid{VKL_NAME_SPID, S1};
  const VKL_DATAITEM app{VKL_NAME_CUR_APP_NAME, S1};
  const int processes = CreateView({spid, app});
  const VKL_DATAITEM server{VKL_NAME_ZARNEX_SERVER_NAME, S1};
  const VKL_DATAITEM stamp{VKL_NAME_TIMESTAMP, S1};
  const VKL_DATAITEM batchText{VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED, S1};
  const int system = CreateView({server, stamp, batchText});
  ASSERT_TRUE(caches != 0 && processes != 0 && system != 0);

  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    ASSERT_EQ(Rows(caches), 4);
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(Text(caches, name, r), "cache_" + std::to_string(r));
      EXPECT_NE(Value(caches, size, r).d, 0.0);
      // Counts start at 0 and are drawn from the second refresh on.
      if (n == 1) {
        EXPECT_EQ(Value(caches, hits, r).l, 0);
        EXPECT_EQ(Value(caches, hitPct, r).d, 0.0);
      }
    }
    ASSERT_EQ(Rows(processes), 3);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(Value(processes, spid, r).l, r);
      EXPECT_EQ(Text(processes, app, r), r == 1 ? "Velkor Monitor" : "ZNM");
    }
    ASSERT_EQ(Rows(system), 1);
    EXPECT_EQ(Text(system, server, 0), "");
    EXPECT_EQ(Text(system, stamp, 0).size(), 19u);
    EXPECT_EQ(Value(system, batchText, 0).l, 1);
  }
  EXPECT_TRUE(told.empty()) << Dump();
}

// Switched on before the connect, the connect-time load makes the sample
// rows, and the first refresh updates them rather than adding more.
TEST_F(SampleData, SwitchedOnBeforeTheConnect) {
  SetSampleData(1);
  ASSERT_EQ(vkl_connect_ex(client_), 0) << Dump();
  const VKL_DATAITEM name{VKL_NAME_DATA_CACHE_NAME, S1};
  const int caches = CreateView({name});
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
    ASSERT_EQ(Rows(caches), 4);
    EXPECT_EQ(Text(caches, name, 3), "cache_3");
  }
  EXPECT_TRUE(told.empty()) << Dump();
}

// Items the sample data has no library row for are refused when the view
// is made, and the sample data can be switched off again.
TEST_F(SampleData, ViewsItCannotServeAreRefused) {
  ASSERT_EQ(vkl_connect_ex(client_), 0) << Dump();
  SetSampleData(1);
  const VKL_DATAITEM busy{VKL_NAME_CPU_BUSY_PCT, S1};
  int view = 0;
  EXPECT_EQ(vkl_create_view(client_, &busy, 1, nullptr, &view), 1);
  EXPECT_FALSE(told.empty());
  Forget();
  SetSampleData(0);
  EXPECT_EQ(vkl_create_view(client_, &busy, 1, nullptr, &view), 0) << Dump();
  ASSERT_EQ(vkl_refresh_ex(client_, 0), 0) << Dump();
  EXPECT_EQ(Rows(view), 1);
}

}  // namespace
