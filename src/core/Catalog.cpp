/*
 * Answers lookups over the static catalog tables and owns three dictionaries filled at process
 * set-up. DataItemType and CatalogItem read the static tables directly, while DataItemNameLookup
 * and StatTypeNameLookup go through the dictionaries and give an empty string until
 * InitGlobalTables has run and again after FreeGlobalTables. The globals are replaced and reset
 * without a lock, so neither may overlap a reader.
 */
#include "src/core/Catalog.h"

#include <memory>
#include <new>

#include "src/core/Trace.h"

namespace {

// The process-wide dictionaries: built under the set-up mutex before any
// client exists, read without locks afterwards.
std::unique_ptr<PairSetDict> keyCompanionTable;
std::unique_ptr<ItemNameDict> printStringHash;
std::unique_ptr<StatNameDict> statTypeNameTable;

// Indexed by statistic type. Slot 0 only keeps the index aligned; BuildStatTypeNameTable starts
// past it.
constexpr const char* kStatTypeNames[STAT_LAST + 1] = {
    nullptr,
    "VKL_STAT_VALUE_SAMPLE",
    "VKL_STAT_VALUE_SESSION",
    "VKL_STAT_RATE_SAMPLE",
    "VKL_STAT_RATE_SESSION",
    "VKL_STAT_AVG_SAMPLE",
    "VKL_STAT_AVG_SESSION",
};

// Walks (code, text) pairs in stored order up to the end pair.
const char* TextOfCode(std::span<const CodeText> pairs, int code) {
  for (const CodeText& pair : pairs) {
    // A null text marks the end pair, so a pair stored after it is not reached.
    if (!pair.text) break;
    if (pair.code == code) return pair.text;
  }
  return nullptr;
}

}  // namespace

int DataItemType(int name, int stat) {
  // Statistic types count from 1 and table columns from 0, so stat 1 reads column 0. An id outside
  // the table gives 0 instead of an out-of-bounds read.
  if (name < 0 || name >= DI_COUNT || stat < 1 || stat > STAT_COLUMNS) return 0;
  return kDataTypeTable[name][stat - 1];
}

const CatalogDataItem* CatalogItem(int name) {
  if (name < 0 || name >= DI_COUNT) return nullptr;
  return &kCatalogDataItems[name];
}

const char* ResultColumnName(int name) {
  const CatalogDataItem* item = CatalogItem(name);
  return item ? item->resultColumn : nullptr;
}

const char* DataItemDisplayName(int name) { return TextOfCode(kDataItemDisplayNames, name); }

const char* DataItemNameLookup(int name) {
  return printStringHash ? printStringHash->Get(name) : "";
}

const char* StatTypeNameLookup(int stat) {
  return statTypeNameTable ? statTypeNameTable->Get(stat) : "";
}

const char* keyword_name_from_code(int table, int code) {
  switch (table) {
    case 0:
      return TextOfCode(kDataItemDisplayNames, code);
    case 1:
      return TextOfCode(kStatDisplayNames, code);
    default:
      return nullptr;
  }
}

// Compares each pair with those after it, for three items (0,1), (0,2) and (1,2). The same item
// with a different statistic is no duplicate, and a null or empty list passes with 1.
int NoDuplicateDataItems(const VKL_DATAITEM* pairs, int count) {
  if (!pairs) return 1;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (pairs[i].name == pairs[j].name && pairs[i].stat == pairs[j].stat) return 0;
    }
  }
  return 1;
}

std::optional<int> ProcessStateFromStatus(std::string_view status) {
  for (const CodeText& state : ProcessStateEnum()) {
    // This is a substring match and the first hit wins, so the order of the states matters if one
    // text contains another.
    if (status.find(state.text) != std::string_view::npos) return state.code;
  }
  return std::nullopt;
}

int ObjectTypeFromTypeText(std::string_view typeText) {
  // A capital P anywhere in the text is enough; text with neither mark, even empty, counts as a
  // table.
  return typeText.find('P') != std::string_view::npos || typeText.find("TR") != std::string_view::npos
             ? OBJECT_TYPE_STP
             : OBJECT_TYPE_TBL;
}

void BuildDataItemNameTables() {
  trace(TRACE_MSG, "MSG: Inside BuildDataItemNameTables\n");
  auto companions = std::make_unique<PairSetDict>();
  companions->Create();
  for (const KeyCompanion& entry : KeyCompanionEntries()) {
    companions->Add(entry.resultItem, entry.keyItem, entry.neededKey);
  }
  auto names = std::make_unique<ItemNameDict>();
  for (int id = 1; id <= DI_PUBLIC_LAST; ++id) {
    names->Set(id, kPublicDataItemNames[id]);
  }
  // Both dictionaries are complete before either global changes, so running out of memory above
  // leaves the previous ones in place.
  keyCompanionTable = std::move(companions);
  printStringHash = std::move(names);
}

void FreeDataItemNameTables() {
  trace(TRACE_MSG, "MSG: Inside FreeDataItemNameTables\n");
  keyCompanionTable.reset();
  printStringHash.reset();
}

void BuildStatTypeNameTable() {
  trace(TRACE_MSG, "MSG: Inside BuildStatTypeNameTable\n");
  auto names = std::make_unique<StatNameDict>();
  for (int stat = VKL_STAT_VALUE_SAMPLE; stat <= STAT_LAST; ++stat) names->Set(stat, kStatTypeNames[stat]);
  statTypeNameTable = std::move(names);
}

void FreeStatTypeNameTable() {
  trace(TRACE_MSG, "MSG: Inside FreeStatTypeNameTable\n");
  statTypeNameTable.reset();
}

// Returns 1 on success and 0 on failure. The hooks are optional, and only a result of 1 from
// initTables counts as success.
int InitGlobalTables(const RuleTableHooks* hooks) {
  trace(TRACE_MSG, "MSG: Inside InitGlobalTables\n");
  // A table that cannot be built fails the process set-up, which then frees
  // whatever was built here; a half-built set of tables is never used.
  try {
    BuildDataItemNameTables();
    if (hooks && hooks->initTables && hooks->initTables() != 1) {
      trace(TRACE_ERR, "ERR: InitGlobalTables() Failed\n     rule tables not built\n");
      return 0;
    }
    BuildStatTypeNameTable();
  } catch (const std::bad_alloc&) {
    trace(TRACE_ERR, "ERR: InitGlobalTables() Failed\n     out of memory\n");
    return 0;
  }
  return 1;
}

void FreeGlobalTables(const RuleTableHooks* hooks) {
  trace(TRACE_MSG, "MSG: Inside FreeGlobalTables\n");
  FreeDataItemNameTables();
  // This hook runs even if initTables failed or was not reached, so it must cope with tables that
  // were not built.
  if (hooks && hooks->freeTables) hooks->freeTables();
  FreeStatTypeNameTable();
}

// These pointers are borrowed: null before the build, and invalid once the table is freed or
// rebuilt.
const ItemNameDict* PrintStringHash() { return printStringHash.get(); }
const StatNameDict* StatTypeNameTable() { return statTypeNameTable.get(); }
const PairSetDict* KeyCompanionTable() { return keyCompanionTable.get(); }
