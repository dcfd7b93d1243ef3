/*
 * Tests how a list of requested data items is loaded once and then completed by Imply, which
 * inserts the key items that the requested ones depend on. Load has to come first and Imply
 * changes the list in place, so positions can shift and the searches are checked afterwards. Load,
 * Imply and the index searches answer 0 for success and 1 for refusal or not found.
 */
#include "src/core/DataItemLiteList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Names(DataItemLiteList& list) {
  std::vector<int> out;
  for (uint32_t i = 0; i < list.GetCount(); ++i) out.push_back(list[i]->GetName());
  return out;
}

TEST(DataItemLiteList, LoadRefusals) {
  DataItemLiteList list;
  const VKL_DATAITEM items[] = {{VKL_NAME_SPID, 1}, {VKL_NAME_CPU_TIME, 3}};
  // A null array and a zero count are both refused and leave the list empty, so the later Load can
  // still succeed.
  EXPECT_EQ(list.Load(nullptr, 2), 1);
  EXPECT_EQ(list.Load(items, 0), 1);
  EXPECT_TRUE(list.IsEmpty());
  ASSERT_EQ(list.Load(items, 2), 0);
  EXPECT_EQ(list.Load(items, 1), 1);  // already loaded
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list[1]->GetName(), VKL_NAME_CPU_TIME);
  EXPECT_EQ(list[1]->GetStat(), 3);
  EXPECT_EQ(list[1]->GetSource(), 0);
  EXPECT_EQ(list[1]->GetLevel(), 0);
}

TEST(DataItemLiteList, ImplyAddsMissingKeys) {
  struct Case { std::vector<int> in, out; };
  // SPID pulls in KPID right behind it. The object and owner items pull in DB_NAME, placed right
  // after DB_ID if that is present and otherwise at the very front. A key already in the list is
  // neither added again nor moved.
  const Case cases[] = {
      {{VKL_NAME_SPID, VKL_NAME_CPU_TIME}, {VKL_NAME_SPID, VKL_NAME_KPID, VKL_NAME_CPU_TIME}},
      {{VKL_NAME_OBJ_NAME, VKL_NAME_DB_ID}, {VKL_NAME_OBJ_NAME, VKL_NAME_DB_ID, VKL_NAME_DB_NAME}},
      {{VKL_NAME_OBJ_NAME}, {VKL_NAME_DB_NAME, VKL_NAME_OBJ_NAME}},
      {{VKL_NAME_DB_NAME, VKL_NAME_OBJ_NAME}, {VKL_NAME_DB_NAME, VKL_NAME_OBJ_NAME}},
      {{VKL_NAME_KPID}, {VKL_NAME_KPID}},
      {{VKL_NAME_OWNER_NAME}, {VKL_NAME_DB_NAME, VKL_NAME_OWNER_NAME}},
      {{VKL_NAME_OBJ_TYPE, VKL_NAME_SPID, VKL_NAME_KPID},
       {VKL_NAME_DB_NAME, VKL_NAME_OBJ_TYPE, VKL_NAME_SPID, VKL_NAME_KPID}},
      // KPID goes in before DB_ID: DB_NAME still lands right after DB_ID.
      {{VKL_NAME_SPID, VKL_NAME_DB_ID, VKL_NAME_OBJ_NAME},
       {VKL_NAME_SPID, VKL_NAME_KPID, VKL_NAME_DB_ID, VKL_NAME_DB_NAME, VKL_NAME_OBJ_NAME}},
  };
  for (const Case& c : cases) {
    std::vector<VKL_DATAITEM> items;
    for (int n : c.in) items.push_back({n, VKL_STAT_VALUE_SAMPLE});
    DataItemLiteList list;
    ASSERT_EQ(list.Load(items.data(), static_cast<uint32_t>(items.size())), 0);
    EXPECT_EQ(list.Imply(), 0);
    EXPECT_EQ(Names(list), c.out);
  }
}

TEST(DataItemLiteList, ImpliedItemsCarryTheirLevels) {
  const VKL_DATAITEM items[] = {{VKL_NAME_SPID, 3}, {VKL_NAME_OBJ_NAME, 1}};
  DataItemLiteList list;
  ASSERT_EQ(list.Load(items, 2), 0);
  ASSERT_EQ(list.Imply(), 0);
  DataItemLite* kpid = list.Search(VKL_NAME_KPID);
  DataItemLite* db = list.Search(VKL_NAME_DB_NAME);
  ASSERT_NE(kpid, nullptr);
  ASSERT_NE(db, nullptr);
  // The added KPID gets the sample value statistic, although the SPID that caused it was requested
  // with statistic 3.
  EXPECT_EQ(kpid->GetStat(), VKL_STAT_VALUE_SAMPLE);
  EXPECT_EQ(kpid->GetLevel(), 3);
  EXPECT_EQ(db->GetLevel(), 2);
  int32_t index = 0;
  EXPECT_EQ(list.Search(VKL_NAME_SPID, 3, &index), 0);
  EXPECT_EQ(index, 1);  // DB_NAME went in first
  // Both name and statistic have to match. A miss also sets the index to -1, so the earlier 1 does
  // not linger.
  EXPECT_EQ(list.Search(VKL_NAME_SPID, 1, &index), 1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.SearchStat(3, &index), 0);
  EXPECT_EQ(list.Search(VKL_NAME_CPU_PCT), nullptr);
}

}  // namespace
