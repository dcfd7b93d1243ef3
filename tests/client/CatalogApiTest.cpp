/*
 * Checks the catalog queries that need no client: the version text and the type of a data item
 * with a given statistic. The two type functions are compared with the catalog's own DataItemType
 * over the edges of their ranges, then with fixed types for known pairs, and last with null
 * arguments.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "src/core/Catalog.h"
#include "vkl.h"

namespace {

TEST(CatalogApi, GetVersionHandsOutACopy) {
  char* text = nullptr;
  ASSERT_EQ(VKL_Get_Version(&text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Velkor Client Kit/12.0.0.4/32-bit/SWR 9846 ROLLUP/P/NT (IX86)/OS 4.0/OPT/Sun Nov 18 20:05:17 2001");
  // A different address from the library's own banner, so freeing the text below leaves the banner
  // alone.
  EXPECT_NE(text, vkl_version_banner());
  std::free(text);
  EXPECT_EQ(VKL_Get_Version(nullptr), 1);
}

// Each (name, stat) against both type functions: public names 0..152 and
// every catalog name 0..327, statistic types 0..6.
TEST(CatalogApi, TypeFunctionBoundaries) {
  // The values sit on both sides of each limit. 153 is the telling one: the public function
  // refuses it, while the other accepts names up to 327.
  for (int name : {-1, 0, 1, 33, 152, 153, 327, 328}) {
    for (int stat : {-1, 0, 1, 3, 6, 7}) {
      SCOPED_TRACE(testing::Message() << name << "/" << stat);
      bool statOk = stat >= 0 && stat <= 6;
      // Worked out for pairs outside the ranges too, but compared only where the function under
      // test accepts the pair.
      int expectedType = DataItemType(name, stat);

      VKL_DATAITEM item{name, stat};
      // 99 shows that a refused call writes as well: type has to come back as 0.
      int type = 99;
      bool publicOk = statOk && name >= 0 && name <= 152;
      EXPECT_EQ(vkl_get_dataitem_type(&item, &type), publicOk ? 0 : 1);
      EXPECT_EQ(type, publicOk ? expectedType : 0);

      type = 99;
      bool privOk = statOk && name >= 0 && name <= 327;
      EXPECT_EQ(vkl_get_priv_dataitem_type(name, stat, &type), privOk ? 0 : 1);
      EXPECT_EQ(type, privOk ? expectedType : 0);
    }
  }
}

TEST(CatalogApi, TypesOfKnownPairs) {
  struct Case {
    int name, stat, type;
  };
  const Case cases[] = {
      {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_DOUBLE},
      {VKL_NAME_CPU_PCT, VKL_STAT_RATE_SAMPLE, 0},  // the table marks it 0: still result 0
      {VKL_NAME_SPID, 0, 0},
      {VKL_NAME_DEV_NAME, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_CHARP},
      {VKL_NAME_CUR_STMT_START_TIME, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_DATIM},
      {VKL_NAME_LOCK_TYPE, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_ENUMS},
      {VKL_NAME_CPU_YIELD, VKL_STAT_VALUE_SESSION, VKL_DI_TYPE_LONG},
  };
  for (const Case& c : cases) {
    VKL_DATAITEM item{c.name, c.stat};
    int type = 99;
    // A type of 0 is an answer and not a failure, so the result is 0 for all of these pairs.
    EXPECT_EQ(vkl_get_dataitem_type(&item, &type), 0);
    EXPECT_EQ(type, c.type) << c.name << "/" << c.stat;
  }
  int type = 99;
  EXPECT_EQ(vkl_get_priv_dataitem_type(DI_XACT_STMT_TYPE, VKL_STAT_VALUE_SAMPLE, &type), 0);
  EXPECT_EQ(type, VKL_DI_TYPE_LONG);
  EXPECT_EQ(vkl_get_priv_dataitem_type(DI_DATABASE_NAME_ID, VKL_STAT_VALUE_SAMPLE, &type), 0);
  EXPECT_EQ(type, 0);
}

// Either pointer missing gives result 1, even though the pair itself is a valid one.
TEST(CatalogApi, NullArguments) {
  VKL_DATAITEM item{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};
  int type = 99;
  EXPECT_EQ(vkl_get_dataitem_type(nullptr, &type), 1);
  EXPECT_EQ(vkl_get_dataitem_type(&item, nullptr), 1);
  EXPECT_EQ(vkl_get_priv_dataitem_type(VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE, nullptr), 1);
}

}  // namespace
