// The data-item catalog: which data items exist, their data type per
// statistic type, where each can be obtained, the result column that carries
// it, its display name, the enumerations whose codes data items and tables
// use, and the process-wide name dictionaries. The tables are constant data
// read in place; the dictionaries are built once by InitGlobalTables.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "src/core/DataItemIds.h"
#include "src/core/Dictionaries.h"
#include "vkl.h"

// Number of columns of the data-type table; the type of (name, stat) is in
// column stat - 1, and the seventh column is always 0.
inline constexpr int STAT_COLUMNS = 7;
inline constexpr int STAT_LAST = VKL_STAT_AVG_SESSION;

// Key flag of a catalog data item.
inline constexpr int KEY_FLAG_KEY = 1;     // the item identifies rows
inline constexpr int KEY_FLAG_NOT_KEY = 2; // it does not

// One row of the catalog data-item table.
struct CatalogDataItem {
  int id;           // equal to the row number
  int keyFlag;      // KEY_FLAG_KEY, KEY_FLAG_NOT_KEY, or 0 for 304..308
  int fromVelkor;   // 1 when the Velkor Server can give the item
  int fromZarnex;   // 1 when SQL on the Zarnex Server can give it
  int fromLibrary;  // 1 when the library computes or looks it up itself
  const char* shortName;
  const char* resultColumn;
};

// A (code, text) pair of an enumeration or a display-name table. A pair with
// no text ends the tables that have an end pair.
struct CodeText {
  int code;
  const char* text;
};

// Sources of a data item.
enum DataItemSource : int {
  SOURCE_NONE = 0,
  SOURCE_VKL = 1,     // computed by the library
  SOURCE_COUNTER = 2, // Velkor Server counter
  SOURCE_SUMMARY = 3, // Velkor Server summary
  SOURCE_ZN = 4,      // Zarnex Server SQL
};

// Levels: the granularity at which a data item is served and a view's rows
// are keyed. Level 4 (application) has no row in the levels enumeration.
enum DataItemLevel : int {
  LEVEL_NONE = 0,
  LEVEL_SERVER = 1,
  LEVEL_OBJECT = 2,
  LEVEL_PROCESS = 3,
  LEVEL_APPLICATION = 4,
  LEVEL_CACHE = 5,
  LEVEL_CACHE_BUFFER = 6,
  LEVEL_DB = 7,
  LEVEL_DB_STP = 8,
  LEVEL_DB_TBL = 9,
  LEVEL_DB_OBJ = 10,
  LEVEL_DEV = 11,
  LEVEL_ENG = 12,
  LEVEL_LOCK_RES = 13,
  LEVEL_LOCK_RESSUM = 14,
  LEVEL_LOCK_STATUS = 15,
  LEVEL_LOCK_TYPE = 16,
  LEVEL_LOCK_TYPERES = 17,
  LEVEL_LOCK_TYPERESSUM = 18,
  LEVEL_PROC_STATE = 19,
};

// Key/result kinds.
enum KeyResultKind : int {
  KIND_NONE = 0,
  KIND_KEYS = 1,
  KIND_RESULTS = 2,
  KIND_BOTH = 3,
};

// Summary types of "vkr_enable summary".
enum SummaryType : int {
  SUMMARY_NONE = 0,
  SUMMARY_PAGE_IO = 1,
  SUMMARY_INDEX_PAGE_IO = 2,
  SUMMARY_LOCKS = 3,
  SUMMARY_CPU_TIMES = 4,
  SUMMARY_PROCEDURE_EXECUTIONS = 5,
  SUMMARY_CURRENT_STATEMENTS = 6,
  SUMMARY_DDL_STATEMENTS = 7,
  SUMMARY_STATEMENT_EXECUTIONS = 8,
};

// Object types (values of VKL_NAME_OBJ_TYPE).
enum ObjectType : int {
  OBJECT_TYPE_NONE = 0,
  OBJECT_TYPE_STP = 1,
  OBJECT_TYPE_TBL = 2,
};

// ---- static tables (read in place) ----------------------------------------

// The data-type table: DI_COUNT rows of STAT_COLUMNS ints.
extern const int kDataTypeTable[DI_COUNT][STAT_COLUMNS];
// The catalog data-item table: DI_COUNT rows, row i has id i.
extern const CatalogDataItem kCatalogDataItems[DI_COUNT];
// The VKL_NAME_ texts of the public ids, index = id (0 is null).
extern const char* const kPublicDataItemNames[DI_PUBLIC_LAST + 1];
// Display names of the public data items, codes 1..152, then an end pair.
extern const CodeText kDataItemDisplayNames[DI_PUBLIC_LAST + 1];
// Display names of the statistic types, codes 1..6, then an end pair.
extern const CodeText kStatDisplayNames[STAT_LAST + 1];

// The eleven enumerations, in stored order.
std::span<const CodeText> StatTypeEnum();
std::span<const CodeText> SourceEnum();
std::span<const CodeText> LevelEnum();  // ends with the end row (0, null)
std::span<const CodeText> LockResultEnum();
std::span<const CodeText> LockResultSummaryEnum();
std::span<const CodeText> LockStatusEnum();
std::span<const CodeText> LockTypeEnum();
std::span<const CodeText> ObjectTypeEnum();
std::span<const CodeText> ProcessStateEnum();
std::span<const CodeText> KeyResultKindEnum();
std::span<const CodeText> SummaryTypeEnum();

// One key-companion entry: a view holding result item and key item must also
// hold needed key.
struct KeyCompanion {
  int resultItem;
  int keyItem;
  int neededKey;
};
std::span<const KeyCompanion> KeyCompanionEntries();

// ---- lookups ----------------------------------------------------------------

// The data type of (name, stat) from the data-type table; 0 for a pair that
// does not exist and for any name or statistic type out of range.
int DataItemType(int name, int stat);

// The catalog row of a name id, or null outside 0..327.
const CatalogDataItem* CatalogItem(int name);
// The result column of a name id, or null outside 0..327.
const char* ResultColumnName(int name);
// The display name of a public id, or null for any other id.
const char* DataItemDisplayName(int name);

// The VKL_NAME_ text of a name id from printStringHash; "" for an id without
// one or before the tables are built.
const char* DataItemNameLookup(int name);
// The VKL_STAT_ text of a statistic type; "" for others.
const char* StatTypeNameLookup(int stat);

// Table 0: data item display names; table 1: statistic display names. The
// text of the first pair with code, or null for an unknown code or table.
const char* keyword_name_from_code(int table, int code);

// 1 when no (name, stat) pair occurs twice among the first count pairs,
// 0 when one does.
int NoDuplicateDataItems(const VKL_DATAITEM* pairs, int count);

// The process state whose text occurs first, in stored order, anywhere in a
// status text (case-sensitive); none when no state text occurs.
std::optional<int> ProcessStateFromStatus(std::string_view status);

// The object type of a catalog type text: 1 (procedure) when it contains
// "P" or "TR" (a trigger is code, as a procedure is), else 2 (table).
int ObjectTypeFromTypeText(std::string_view typeText);

// The library's version text (static).
const char* vkl_version_banner();

// ---- process-wide dictionaries ----------------------------------------------

// The builders and clean-ups of the combination rule tables, which live
// above this folder; InitGlobalTables and FreeGlobalTables run them in their
// place among the catalog's own tables. Either may be null.
struct RuleTableHooks {
  int (*initTables)();  // 1 when every rule table was built
  void (*freeTables)();
};

// Builds the key-companion table and printStringHash, then the rule tables
// (when hooks are given), then the statistic-name dictionary. Returns 1, or
// 0 when the rule tables report that they could not be built or memory runs
// out; the caller then frees with FreeGlobalTables.
// Runs under the process set-up mutex; building again replaces the tables.
int InitGlobalTables(const RuleTableHooks* hooks = nullptr);
// Frees the same tables in the same order and clears every reference.
void FreeGlobalTables(const RuleTableHooks* hooks = nullptr);

void BuildDataItemNameTables();
void FreeDataItemNameTables();
void BuildStatTypeNameTable();
void FreeStatTypeNameTable();

// The dictionaries, or null while they are not built. Read-only once built.
const ItemNameDict* PrintStringHash();
const StatNameDict* StatTypeNameTable();
const PairSetDict* KeyCompanionTable();
