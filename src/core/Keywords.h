// The Corvath Server's request names and keyword vocabulary: small tables
// that map the codes of the programming interface to the keyword sent.
#pragma once

#include <cstdint>
#include <span>

// One row of a keyword table. Each table ends with a row with no text.
struct KeywordRow {
  const char* keyword;
  int code;
};

// Table numbers (there is no table 6).
enum KeywordTableId : int {
  KW_PROTECTION_LEVEL = 0,
  KW_ERROR_OPTION = 1,
  KW_SCRIPT_TYPE = 2,
  KW_FILTER_KIND = 3,
  KW_BOUND = 4,
  KW_ALARM_ACTION = 5,
  KW_LIST_OBJECT = 7,
  KW_SESSION_STATE = 8,
  KW_DELETION_OPTION = 9,
  KW_STATUS_ITEM = 10,
  KW_WAIT_OPTION = 11,
  KW_REQUEST_NAME = 12,
  KW_DATA_TYPE = 13,
  KW_SUMMARIZATION = 14,
  KW_ALLOW_OPTION = 15,
  KW_MISSING_DATA = 16,
  KW_TARGET = 17,
};

// The rows of a table, end row included; empty for 6 and for numbers
// outside 0..17.
std::span<const KeywordRow> cv_keyword_table(int table);

// The keyword of the first row of table with code, or null when the table
// does not exist or has no such code. The text is static.
const char* cv_keyword_name_from_code(int table, int code);

// Filter types 1..6 to the filter-kind code of table 3 in *cvType; 0.
// Any other filter type, or a null cvType, leaves *cvType unchanged and
// gives 1.
int MapFilterTypeToCvFilterType(int filterType, int* cvType);
