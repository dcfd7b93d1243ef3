/*
 * Looks up keywords by table and code, checks the layout of the tables themselves, and maps filter
 * types to codes. A table is a run of rows closed by an end row with a null keyword and code 0, so
 * a lookup has to stop before that row or code 0 would match it. Number 6 is a gap in the range 0
 * to 17 and gives an empty table, as 18 and -1 do.
 */
#include "src/core/Keywords.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Keywords, NameFromCode) {
  struct Case {
    int table, code;
    const char* keyword;
  };
  const Case cases[] = {
      {KW_REQUEST_NAME, 10, "cv_playback_sample"},
      {KW_REQUEST_NAME, 0, "cv_create_recording_session"},
      {KW_REQUEST_NAME, 14, "cv_shutdown"},
      {KW_REQUEST_NAME, 15, nullptr},
      {KW_SUMMARIZATION, 2, nullptr},
      {KW_SUMMARIZATION, 3, "Raw"},
      {KW_ALARM_ACTION, 1, "execute"},
      {KW_ALARM_ACTION, 2, "log"},
      {KW_LIST_OBJECT, 6, "latest_session_id"},
      {KW_DATA_TYPE, 1, "Datetime"},
      {KW_PROTECTION_LEVEL, 0, nullptr},  // the end row's code 0 is not a keyword
      {KW_TARGET, 1, "file"},
      {-1, 0, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = cv_keyword_name_from_code(c.table, c.code);
    if (c.keyword) {
      EXPECT_STREQ(got, c.keyword) << c.table << "/" << c.code;
    } else {
      EXPECT_EQ(got, nullptr) << c.table << "/" << c.code;
    }
  }
}

TEST(Keywords, MissingTablesGiveNothing) {
  for (int table : {6, 18, -1}) {
    EXPECT_TRUE(cv_keyword_table(table).empty()) << table;
    for (int code = -1; code <= 20; ++code) EXPECT_EQ(cv_keyword_name_from_code(table, code), nullptr);
  }
}

TEST(Keywords, EveryTableEndsWithAnEndRowAndHasUniqueCodes) {
  for (int table = 0; table <= 17; ++table) {
    if (table == 6) continue;
    auto rows = cv_keyword_table(table);
    // back() below needs a row, so a table that is too short ends the test here.
    ASSERT_GE(rows.size(), 3u) << table;
    EXPECT_EQ(rows.back().keyword, nullptr) << table;
    EXPECT_EQ(rows.back().code, 0) << table;
    std::set<int> codes;
    // The end row is left out because its code 0 may repeat a real one, as it does in
    // KW_REQUEST_NAME.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
      ASSERT_NE(rows[i].keyword, nullptr) << table;
      EXPECT_TRUE(codes.insert(rows[i].code).second) << table << " code " << rows[i].code;
    }
  }
  EXPECT_EQ(cv_keyword_table(KW_REQUEST_NAME).size(), 16u);
}

TEST(Keywords, FilterTypeMapping) {
  struct Case {
    int filterType, result, cvType;
  };
  const Case cases[] = {
      {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 3}, {5, 0, 3}, {6, 0, 4},
      {0, 1, -5}, {7, 1, -5}, {-1, 1, -5},  // unchanged
  };
  for (const Case& c : cases) {
    // -5 is no mapping result, so it shows that a refused type leaves the output alone.
    int cvType = -5;
    EXPECT_EQ(MapFilterTypeToCvFilterType(c.filterType, &cvType), c.result) << c.filterType;
    EXPECT_EQ(cvType, c.cvType) << c.filterType;
  }
  EXPECT_STREQ(cv_keyword_name_from_code(KW_FILTER_KIND, 4), "top");
  EXPECT_EQ(MapFilterTypeToCvFilterType(1, nullptr), 1);
}

}  // namespace
