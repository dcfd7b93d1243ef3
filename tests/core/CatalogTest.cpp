/*
 * Checks the catalog's constant tables and lookup functions against fixed expectations, then the
 * name and key dictionaries that are built from them at run time. The table tests need no setup:
 * they walk ids from 0 or 1 up to a limit and compare rows with ranges, names and single known
 * values. The dictionary tests share process-wide state, so InitGlobalTables has to come before a
 * lookup that expects text, and FreeGlobalTables has to follow before the next test. The hook
 * tests watch that state from inside the build and free steps to fix their order.
 */
#include "src/core/Catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Statistics count from 1, so the loop starts there and includes STAT_COLUMNS itself. DataItemType
// answers 0 for a pair without a type, which makes one nonzero answer enough to stop.
bool HasAnyType(int id) {
  for (int stat = 1; stat <= STAT_COLUMNS; ++stat) {
    if (DataItemType(id, stat) != 0) return true;
  }
  return false;
}

TEST(CatalogTable, RowNumberIsIdAndEveryRowHasNames) {
  // Lookups index the table directly by id, so the position of a row has to equal its id. One row
  // dropped or inserted in the middle would shift all rows after it, and SCOPED_TRACE names the
  // first id that went wrong.
  for (int id = 0; id < DI_COUNT; ++id) {
    SCOPED_TRACE(id);
    const CatalogDataItem& row = kCatalogDataItems[id];
    EXPECT_EQ(row.id, id);
    // The two ASSERT lines leave the test on a null name, because the checks below read the first
    // character through the pointer.
    ASSERT_NE(row.shortName, nullptr);
    ASSERT_NE(row.resultColumn, nullptr);
    EXPECT_NE(row.shortName[0], '\0');
    EXPECT_NE(row.resultColumn[0], '\0');
    for (int flag : {row.fromVelkor, row.fromZarnex, row.fromLibrary}) EXPECT_TRUE(flag == 0 || flag == 1);
  }
}

TEST(CatalogTable, KeyFlags) {
  for (int id = 0; id < DI_COUNT; ++id) {
    SCOPED_TRACE(id);
    int expected = KEY_FLAG_NOT_KEY;
    // Keys are ids 0 to 18 and 153 to 155. For example 18 expects KEY_FLAG_KEY, 19 expects
    // KEY_FLAG_NOT_KEY, and 306 falls in the next range and expects a plain 0.
    if (id <= 18 || (id >= 153 && id <= 155)) expected = KEY_FLAG_KEY;
    if (id >= 304 && id <= 308) expected = 0;
    EXPECT_EQ(kCatalogDataItems[id].keyFlag, expected);
  }
}

TEST(CatalogTable, DataTypesExistWhereTheyShould) {
  for (int id = 0; id < DI_COUNT; ++id) {
    SCOPED_TRACE(id);
    // Id 0 and ids 304 to 308 have no type under any statistic. A public id needs at least one.
    // The remaining ids above DI_PUBLIC_LAST may go either way, so neither branch tests them.
    bool none = id == 0 || (id >= 304 && id <= 308);
    if (none) {
      EXPECT_FALSE(HasAnyType(id));
    } else if (id <= DI_PUBLIC_LAST) {
      EXPECT_TRUE(HasAnyType(id));
    }
    // The last column is 0 in each row, so the highest statistic number the table has room for
    // never yields a pair.
    EXPECT_EQ(kDataTypeTable[id][STAT_COLUMNS - 1], 0);
    for (int stat = 1; stat <= STAT_COLUMNS; ++stat) {
      // This reads the raw table instead of calling DataItemType, so the one-based statistic has
      // to be turned into a column: statistic 1 is column 0.
      int type = kDataTypeTable[id][stat - 1];
      EXPECT_TRUE(type == 0 || type == VKL_DI_TYPE_CHARP || type == VKL_DI_TYPE_DATIM ||
                  type == VKL_DI_TYPE_DOUBLE || type == VKL_DI_TYPE_ENUMS || type == VKL_DI_TYPE_LONG)
          << "stat " << stat << " type " << type;
    }
  }
}

// Collects the ids that have the enumeration type under at least one statistic and compares the
// whole set. An extra id therefore fails just as a missing one does, and a new enumeration item
// has to be added to the list here.
TEST(CatalogTable, EnumerationTypedItemsAreTheEnumerationDataItems) {
  std::set<int> enumItems;
  for (int id = 0; id < DI_COUNT; ++id) {
    for (int stat = 1; stat <= STAT_LAST; ++stat) {
      if (DataItemType(id, stat) == VKL_DI_TYPE_ENUMS) enumItems.insert(id);
    }
  }
  EXPECT_EQ(enumItems, (std::set<int>{VKL_NAME_LOCK_TYPE, VKL_NAME_LOCK_RESULT, VKL_NAME_LOCK_RESULT_SUMMARY,
                                      VKL_NAME_LOCK_STATUS, VKL_NAME_PROC_STATE, VKL_NAME_OBJ_TYPE,
                                      VKL_NAME_CUR_PROC_STATE}));
}

TEST(CatalogTable, DataTypeOfPairs) {
  struct Case {
    int name, stat, type;
  };
  // Each case is a data item, a statistic and the expected type, with 0 for a pair that does not
  // exist. In the letter strings at the ends of rows, each position stands for one statistic and a
  // dash marks a missing pair: F is a double, so FF--FF has a double in its last place,
  // VKL_STAT_AVG_SESSION.
  const Case cases[] = {
      {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_DOUBLE},
      {VKL_NAME_SPID, VKL_STAT_VALUE_SESSION, 0},
      {VKL_NAME_XACT_UPDATE_NOT_IN_PLACE, VKL_STAT_RATE_SAMPLE, VKL_DI_TYPE_DOUBLE},
      {VKL_NAME_TIMESTAMP_DATIM, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_DATIM},
      {VKL_NAME_PROC_STATE, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_ENUMS},
      {VKL_NAME_LOCK_STATUS_CNT, VKL_STAT_RATE_SAMPLE, VKL_DI_TYPE_DOUBLE},  // L-F---
      {VKL_NAME_LOCK_STATUS_CNT, VKL_STAT_VALUE_SESSION, 0},
      {VKL_NAME_LOCK_WAIT_TIME, VKL_STAT_AVG_SESSION, VKL_DI_TYPE_DOUBLE},   // FF--FF
      {DI_XACT_STMT_TYPE, VKL_STAT_VALUE_SAMPLE, VKL_DI_TYPE_LONG},
      // outside the table: no pair
      {VKL_NAME_CPU_PCT, 0, 0},
      {VKL_NAME_CPU_PCT, 7, 0},
      {VKL_NAME_CPU_PCT, -1, 0},
      {-1, VKL_STAT_VALUE_SAMPLE, 0},
      {DI_COUNT, VKL_STAT_VALUE_SAMPLE, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataItemType(c.name, c.stat), c.type) << c.name << "/" << c.stat;
  }
}

TEST(CatalogTable, ShortNamesOfPublicIdsAreTheirNamesWithoutPrefix) {
  const std::string_view prefix = "VKL_NAME_";
  // Starts at 1 because id 0 is no public item and has no prefixed name to compare.
  for (int id = 1; id <= DI_PUBLIC_LAST; ++id) {
    SCOPED_TRACE(id);
    std::string_view name = kPublicDataItemNames[id];
    // Has to be an ASSERT: substr throws when the start lies beyond the end of the text, which a
    // name shorter than the prefix would cause.
    ASSERT_TRUE(name.starts_with(prefix));
    std::string_view expected = name.substr(prefix.size());
    // 91 to 93 share one short name in the catalog.
    if (id >= VKL_NAME_LOCKS_GRANTED_IMMED && id <= VKL_NAME_LOCKS_NOT_GRANTED) expected = "LOCKS_GRANTED_IMMED";
    // One side is a string_view, so this compares characters and not addresses.
    EXPECT_EQ(kCatalogDataItems[id].shortName, expected);
  }
  // The loop only compares two tables with each other, and both could be shifted by the same
  // amount and still agree. These literals tie four ids to their exact names.
  EXPECT_STREQ(kPublicDataItemNames[VKL_NAME_SPID], "VKL_NAME_SPID");
  EXPECT_STREQ(kPublicDataItemNames[VKL_NAME_CPU_PCT], "VKL_NAME_CPU_PCT");
  EXPECT_STREQ(kPublicDataItemNames[VKL_NAME_ZARNEX_SERVER_NAME], "VKL_NAME_ZARNEX_SERVER_NAME");
  EXPECT_STREQ(kPublicDataItemNames[VKL_NAME_XACT_UPDATE_NOT_IN_PLACE], "VKL_NAME_XACT_UPDATE_NOT_IN_PLACE");
}

TEST(CatalogTable, ShortNamesAreUniqueButForTheSharedOnes) {
  std::set<std::string> seen;
  for (int id = 0; id < DI_COUNT; ++id) {
    // Ids 92 and 93 repeat the short name of 91, and 319 and 320 are repeats in the same way. Id
    // 91 itself stays in the check, so no other row can take the shared name unnoticed.
    if (id == 92 || id == 93 || id == 319 || id == 320) continue;
    // The set holds std::string, so it compares text. The second member of the insert result is
    // false when the name was already there.
    EXPECT_TRUE(seen.insert(kCatalogDataItems[id].shortName).second) << id;
  }
  for (int id = DI_STP_LOCKS_GRANTED_IMMED; id <= DI_STP_LOCKS_NOT_GRANTED; ++id) {
    EXPECT_STREQ(kCatalogDataItems[id].shortName, "STP_LOCKS_GRANTED_IMMED");
  }
  EXPECT_STREQ(kCatalogDataItems[DI_CACHE_ID].shortName, "CACHE_ID");
  EXPECT_STREQ(kCatalogDataItems[DI_VKRSUMMARY_ID].shortName, "VKRSUMMARY_ID");
}

// Result column names are compared letter for letter, case and spaces included, because they do
// not follow from the item's own name: VKL_NAME_ZARNEX_SERVER_NAME maps to "Server Name", not to a
// vkl_ column.
TEST(CatalogTable, ResultColumnQuirks) {
  EXPECT_STREQ(ResultColumnName(VKL_NAME_XACT_UPDATE_EXPENSIVE), "vkl_xact_update_exensive");
  EXPECT_STREQ(ResultColumnName(VKL_NAME_ZARNEX_SERVER_NAME), "Server Name");
  EXPECT_STREQ(ResultColumnName(DI_STP_LOCKS_GRANTED_IMMED), "immed_lock");
  EXPECT_STREQ(ResultColumnName(DI_STP_LOCKS_GRANTED_WAITED), "delayed_lock");
  EXPECT_STREQ(ResultColumnName(DI_STP_LOCKS_NOT_GRANTED), "denied_lock");
  // The buffer-grab columns end in a capital K, the reference ones included.
  for (int id = DI_CACHE_BUFGRAB_2K; id <= DI_CACHE_BUFGRAB_REF_512K; ++id) {
    // A string_view must not be made from a null pointer. The ids of this range lie inside the
    // table, where the rows have a column name.
    std::string_view column = ResultColumnName(id);
    EXPECT_TRUE(column.starts_with("vkl_cache_bufgrab_")) << id;
    EXPECT_TRUE(column.ends_with("K")) << column;
  }
  EXPECT_STREQ(ResultColumnName(DI_CACHE_BUFGRAB_REF_2K), "vkl_cache_bufgrab_ref_2K");
  // Shared result columns: the reader that tags a column decides the id.
  for (int id : {86, 118, 132, 326}) EXPECT_STREQ(ResultColumnName(id), "count") << id;
  for (int id : {115, 117, 198, 302, 303}) EXPECT_STREQ(ResultColumnName(id), "cache_page_read") << id;
  // Outside the table the answer is null, not an empty text. That differs from DataItemNameLookup,
  // which gives "" for an id it does not know. DI_COUNT is the first id past the end.
  EXPECT_EQ(ResultColumnName(-1), nullptr);
  EXPECT_EQ(ResultColumnName(DI_COUNT), nullptr);
  EXPECT_EQ(CatalogItem(DI_COUNT), nullptr);
}

TEST(CatalogTable, DisplayNames) {
  for (int id = 1; id <= DI_PUBLIC_LAST; ++id) {
    // This table has no row for id 0, so an id sits at index id - 1: "Process ID", id 1, is at
    // index 0. That leaves index DI_PUBLIC_LAST for the end row with its null text.
    EXPECT_EQ(kDataItemDisplayNames[id - 1].code, id);
    ASSERT_NE(kDataItemDisplayNames[id - 1].text, nullptr);
    EXPECT_NE(kDataItemDisplayNames[id - 1].text[0], '\0');
  }
  EXPECT_EQ(kDataItemDisplayNames[DI_PUBLIC_LAST].text, nullptr);
  EXPECT_STREQ(DataItemDisplayName(VKL_NAME_SPID), "Process ID");
  EXPECT_STREQ(DataItemDisplayName(VKL_NAME_CPU_PCT), "CPU Percent");
  EXPECT_STREQ(DataItemDisplayName(VKL_NAME_ZARNEX_SERVER_NAME), "Zarnex Server Name");
  EXPECT_STREQ(DataItemDisplayName(VKL_NAME_ZARNEX_SERVER_VERSION), "Zarnex Server Version");
  EXPECT_EQ(DataItemDisplayName(0), nullptr);
  // An internal id has a catalog row and a short name but no display name, so the lookup gives
  // null for it as it does for 0.
  EXPECT_EQ(DataItemDisplayName(DI_CACHE_ID), nullptr);
}

TEST(CatalogLookup, KeywordNameFromCode) {
  struct Case {
    int table, code;
    const char* text;
  };
  // Table 0 holds the data item names, with codes 1 to 152, and table 1 the statistic names, with
  // codes 1 to 6. The cases step just past both ends of table 0, past the upper end of table 1,
  // and try two table numbers that do not exist.
  const Case cases[] = {
      {0, VKL_NAME_ZARNEX_SERVER_NAME, "Zarnex Server Name"},
      {0, 1, "Process ID"},
      {0, 152, "Rows Updated Not In Place"},
      {1, 1, "Value for Sample"},
      {1, 6, "Avg for Session"},
      {1, 7, nullptr},
      {0, 0, nullptr},
      {0, 153, nullptr},
      {2, 1, nullptr},
      {-1, 1, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = keyword_name_from_code(c.table, c.code);
    // A null text in a case means the lookup must return null itself; an empty string would not
    // do.
    if (c.text) {
      EXPECT_STREQ(got, c.text) << c.table << "/" << c.code;
    } else {
      EXPECT_EQ(got, nullptr) << c.table << "/" << c.code;
    }
  }
}

TEST(CatalogLookup, NoDuplicateDataItems) {
  struct Case {
    std::vector<VKL_DATAITEM> items;
    int count;
    int expected;
  };
  // Two entries are duplicates only when both the item and the statistic match, so 33/1 and 33/2
  // may stand together. The result is 1 for no duplicates and 0 once one is found. The same three
  // pairs give 0 with count 3 but 1 with count 2, since the repeated pair is then out of reach.
  const Case cases[] = {
      {{{33, 1}, {33, 2}}, 2, 1},
      {{{33, 1}, {34, 1}, {33, 1}}, 3, 0},
      {{{33, 1}, {34, 1}, {33, 1}}, 2, 1},  // only the first count pairs count
      {{{33, 1}}, 1, 1},
      {{}, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NoDuplicateDataItems(c.items.data(), c.count), c.expected) << c.items.size() << "/" << c.count;
  }
  // With a count of 0 the pointer is not needed, so null is accepted and the empty list counts as
  // free of duplicates.
  EXPECT_EQ(NoDuplicateDataItems(nullptr, 0), 1);
}

TEST(CatalogLookup, ProcessStateFromStatus) {
  struct Case {
    const char* status;
    std::optional<int> state;
  };
  // A status matches when a stored text occurs anywhere in it, which is why surrounding blanks do
  // no harm. "send sleeping" also contains "sleeping", state 10, yet gives 9 because the row for 9
  // is met first. Reordering the rows would change such answers. No match gives an empty optional,
  // not a default state.
  const Case cases[] = {
      {"lock sleep", 5},
      {"sleeping", 10},
      {"remote i/o", 14},
      {"sync sleep", 15},
      {"  runnable  ", 7},
      // The stored order decides between texts that both occur.
      {"send sleeping", 9},
      {"Sleeping", std::nullopt},  // case-sensitive
      {"idle", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessStateFromStatus(c.status), c.state) << c.status;
}

// P, XP and TR mean a stored procedure type, with a trailing blank allowed as in "P ". Everything
// else tried here falls back to the table type, including lower-case "p", a lone "T" and the empty
// text, so the function reports no failure for unknown input.
TEST(CatalogLookup, ObjectTypeFromTypeText) {
  EXPECT_EQ(ObjectTypeFromTypeText("P "), OBJECT_TYPE_STP);
  EXPECT_EQ(ObjectTypeFromTypeText("XP"), OBJECT_TYPE_STP);
  EXPECT_EQ(ObjectTypeFromTypeText("U "), OBJECT_TYPE_TBL);
  EXPECT_EQ(ObjectTypeFromTypeText("TR"), OBJECT_TYPE_STP);
  EXPECT_EQ(ObjectTypeFromTypeText("T"), OBJECT_TYPE_TBL);
  EXPECT_EQ(ObjectTypeFromTypeText("S "), OBJECT_TYPE_TBL);
  EXPECT_EQ(ObjectTypeFromTypeText("p"), OBJECT_TYPE_TBL);
  EXPECT_EQ(ObjectTypeFromTypeText(""), OBJECT_TYPE_TBL);
}

TEST(CatalogEnums, CodesAreUniqueAndOrdersHold) {
  const std::span<const CodeText> tables[] = {
      StatTypeEnum(), SourceEnum(),   LevelEnum(),        LockResultEnum(),    LockResultSummaryEnum(),
      LockStatusEnum(), LockTypeEnum(), ObjectTypeEnum(), ProcessStateEnum(), KeyResultKindEnum(),
      SummaryTypeEnum(),
  };
  for (std::size_t t = 0; t < std::size(tables); ++t) {
    // A fresh set for each table: codes have to be unique within a table, while different tables
    // may use the same code.
    std::set<int> codes;
    for (const CodeText& row : tables[t]) {
      if (!row.text) continue;  // the levels' end row
      EXPECT_TRUE(codes.insert(row.code).second) << "table " << t << " code " << row.code;
    }
  }
  // Levels: no row for 4 (application), ended by (0, null).
  EXPECT_EQ(LevelEnum().size(), 20u);
  // Of the 20 rows, 19 are levels and the last is the end mark, so index 18, PROC_STATE, is the
  // last real level. Code that walks the span has to stop at the null text.
  EXPECT_EQ(LevelEnum().back().text, nullptr);
  for (const CodeText& row : LevelEnum()) EXPECT_NE(row.code, LEVEL_APPLICATION);
  EXPECT_STREQ(LevelEnum()[18].text, "PROC_STATE");
  // Process states 0..15, "remote i/o" before "runnable", "sync sleep" before "terminating".
  ASSERT_EQ(ProcessStateEnum().size(), 16u);
  // Position and code differ in this table: index 7 holds state 14 and index 13 holds state 15. A
  // state's text therefore has to be found by its code, not by using the code as an index.
  EXPECT_EQ(ProcessStateEnum()[7].code, 14);
  EXPECT_EQ(ProcessStateEnum()[13].code, 15);
  EXPECT_EQ(LockTypeEnum().size(), 12u);
  EXPECT_STREQ(LockTypeEnum()[11].text, "sh_nkl");
  EXPECT_EQ(SummaryTypeEnum().size(), 9u);
  // Here the enumeration value does serve as the index, unlike in the process states.
  EXPECT_STREQ(SummaryTypeEnum()[SUMMARY_STATEMENT_EXECUTIONS].text, "STATEMENT EXECUTIONS");
  // Statistic names are stored from index 0 for statistic 1, so STAT_LAST is the index of the null
  // end row.
  EXPECT_STREQ(kStatDisplayNames[VKL_STAT_AVG_SAMPLE - 1].text, "Avg for Sample");
  EXPECT_EQ(kStatDisplayNames[STAT_LAST].text, nullptr);
}

TEST(CatalogLookup, VersionBanner) {
  EXPECT_STREQ(vkl_version_banner(),
               "Velkor Client Kit/12.0.0.4/32-bit/SWR 9846 ROLLUP/P/NT (IX86)/OS 4.0/OPT/Sun Nov 18 20:05:17 2001");
}

// The process-wide dictionaries, built and freed around each test.
class GlobalTables : public ::testing::Test {
 protected:
  // If this ASSERT fails, the test body is skipped but TearDown still runs, so freeing has to cope
  // with tables that were only partly built.
  void SetUp() override { ASSERT_EQ(InitGlobalTables(), 1); }
  void TearDown() override { FreeGlobalTables(); }
};

TEST_F(GlobalTables, NameLookups) {
  EXPECT_STREQ(DataItemNameLookup(VKL_NAME_CPU_PCT), "VKL_NAME_CPU_PCT");
  EXPECT_STREQ(DataItemNameLookup(VKL_NAME_LOCKS_NOT_GRANTED), "VKL_NAME_LOCKS_NOT_GRANTED");
  EXPECT_STREQ(DataItemNameLookup(0), "");
  EXPECT_STREQ(DataItemNameLookup(DI_CACHE_ID), "");
  // The size is checked after lookups of two absent ids. A lookup that added an entry for a
  // missing key would make the count too large.
  EXPECT_EQ(PrintStringHash()->Size(), static_cast<std::size_t>(DI_PUBLIC_LAST));
  EXPECT_STREQ(StatTypeNameLookup(VKL_STAT_VALUE_SAMPLE), "VKL_STAT_VALUE_SAMPLE");
  EXPECT_STREQ(StatTypeNameLookup(VKL_STAT_AVG_SESSION), "VKL_STAT_AVG_SESSION");
  EXPECT_STREQ(StatTypeNameLookup(0), "");
  EXPECT_STREQ(StatTypeNameLookup(7), "");
}

TEST_F(GlobalTables, KeyCompanionTable) {
  const PairSetDict* table = KeyCompanionTable();
  ASSERT_NE(table, nullptr);
  // The key is a result item with a key item, and the value is the set of other keys that must go
  // with them. The first loop covers 10 results and the second 7, which together make up the 17
  // entries.
  EXPECT_EQ(table->Size(), 17u);
  for (int result : {91, 92, 93, 114, 115, 116, 117, 118, 119, 120}) {
    const ValueSet* needs = table->Find(result, VKL_NAME_ACT_STP_ID);
    ASSERT_NE(needs, nullptr) << result;
    // The count is checked before At(0), since At answers 0 for a missing position and would hide
    // an empty set behind a wrong-value failure.
    ASSERT_EQ(needs->Count(), 1);
    EXPECT_EQ(needs->At(0), VKL_NAME_ACT_STP_DB_ID);
  }
  for (int result : {114, 115, 116, 117, 118, 119, 120}) {
    const ValueSet* needs = table->Find(result, VKL_NAME_ACT_STP_DB_ID);
    ASSERT_NE(needs, nullptr) << result;
    ASSERT_EQ(needs->Count(), 1);
    EXPECT_EQ(needs->At(0), VKL_NAME_ACT_STP_ID);
  }
  // The rule for the three lock results, 91 to 93, runs one way: the procedure id needs the
  // database id, but the database id may stand alone. For 114 to 120 each needs the other.
  EXPECT_EQ(table->Find(VKL_NAME_LOCKS_GRANTED_IMMED, VKL_NAME_ACT_STP_DB_ID), nullptr);
  EXPECT_EQ(table->Find(VKL_NAME_ACT_STP_ID, VKL_NAME_PAGE_IO), nullptr);  // order matters
}

TEST_F(GlobalTables, FreeClearsEverythingAndInitBuildsAgain) {
  // Once freed, the tables are null and the name lookups answer "" instead of following a dead
  // pointer. The test builds again before it ends, so TearDown finds tables to free.
  FreeGlobalTables();
  EXPECT_EQ(PrintStringHash(), nullptr);
  EXPECT_EQ(StatTypeNameTable(), nullptr);
  EXPECT_EQ(KeyCompanionTable(), nullptr);
  EXPECT_STREQ(DataItemNameLookup(VKL_NAME_CPU_PCT), "");
  EXPECT_STREQ(StatTypeNameLookup(VKL_STAT_VALUE_SAMPLE), "");
  ASSERT_EQ(InitGlobalTables(), 1);
  EXPECT_STREQ(DataItemNameLookup(VKL_NAME_CPU_PCT), "VKL_NAME_CPU_PCT");
  // Building twice replaces rather than adds to the tables.
  ASSERT_EQ(InitGlobalTables(), 1);
  // Value sets keep duplicates, so a second build that added to the old table would give a count
  // of 2 here.
  EXPECT_EQ(KeyCompanionTable()->Find(VKL_NAME_PAGE_IO, VKL_NAME_ACT_STP_ID)->Count(), 1);
}

// The rule-table hooks run between the name tables and the statistic names,
// in building and in freeing.
struct HookLog {
  // The hooks are lambdas without captures, so they can only report through something static.
  static inline std::vector<std::string> calls;
};

TEST(GlobalTablesHooks, RunInTheirPlace) {
  // The log outlives a test run, so entries from a repeated run would otherwise be counted too.
  HookLog::calls.clear();
  RuleTableHooks hooks{
      [] {
        HookLog::calls.push_back(std::string("init names=") + (PrintStringHash() ? "1" : "0") +
                                 " stats=" + (StatTypeNameTable() ? "1" : "0"));
        return 1;
      },
      [] {
        HookLog::calls.push_back(std::string("free names=") + (PrintStringHash() ? "1" : "0") +
                                 " stats=" + (StatTypeNameTable() ? "1" : "0"));
      },
  };
  ASSERT_EQ(InitGlobalTables(&hooks), 1);
  FreeGlobalTables(&hooks);
  // Building makes the names first and the statistics last, so the init hook sees 1 and 0. Freeing
  // goes in the same direction, not in reverse: the names are already gone and the statistics
  // still there, giving 0 and 1.
  EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"init names=1 stats=0", "free names=0 stats=1"}));
  // Either hook may be null; its step is then skipped and the build still succeeds.
  RuleTableHooks none{nullptr, nullptr};
  EXPECT_EQ(InitGlobalTables(&none), 1);
  FreeGlobalTables(&none);
}

TEST(GlobalTablesHooks, FailedRuleTablesFailTheBuild) {
  RuleTableHooks failing{[] { return 0; }, nullptr};
  EXPECT_EQ(InitGlobalTables(&failing), 0);
  EXPECT_EQ(StatTypeNameTable(), nullptr);  // nothing after the failed step
  // A failed build leaves it to the caller to free what was made before the failing step. The free
  // hook is null here and has to be passed over.
  FreeGlobalTables(&failing);
  EXPECT_EQ(PrintStringHash(), nullptr);
  EXPECT_EQ(KeyCompanionTable(), nullptr);
}

// Runs without the fixture and expects that nothing is built. It holds in any test order only
// because each test that builds the tables also frees them.
TEST(GlobalTablesUnbuilt, LookupsAnswerEmpty) {
  EXPECT_STREQ(DataItemNameLookup(VKL_NAME_SPID), "");
  EXPECT_STREQ(StatTypeNameLookup(VKL_STAT_VALUE_SAMPLE), "");
  EXPECT_EQ(KeyCompanionTable(), nullptr);
}

}  // namespace
