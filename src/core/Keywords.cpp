// The keyword tables, rows in stored order, each ended by a row with no text.
#include "src/core/Keywords.h"

namespace {

// Turns integer codes into keyword text and narrows filter types to filter-kind codes.
// cv_keyword_table picks one static array by table number, and cv_keyword_name_from_code walks
// that array in stored order, comparing the code of each row until one matches or the end row is
// reached. MapFilterTypeToCvFilterType stands apart from the arrays, but the codes it produces are
// those of kFilterKind. All the data is constant, so no call depends on an earlier one.
constexpr KeywordRow kProtectionLevel[] = {{"private", 1}, {"public", 2}, {nullptr, 0}};
constexpr KeywordRow kErrorOption[] = {{"continue", 1}, {"halt", 2}, {nullptr, 0}};
constexpr KeywordRow kScriptType[] = {{"orvane_script", 0}, {"no_script", 1}, {nullptr, 0}};
constexpr KeywordRow kFilterKind[] = {{"eq", 1}, {"neq", 2}, {"range", 3}, {"top", 4}, {nullptr, 0}};
constexpr KeywordRow kBound[] = {{"low", 0}, {"high", 1}, {nullptr, 0}};
// Rows need not be in code order, because the lookup compares codes and does not index: code 1
// skips "log" and gives "execute".
constexpr KeywordRow kAlarmAction[] = {{"log", 2}, {"execute", 1}, {nullptr, 0}};
constexpr KeywordRow kListObject[] = {
    {"sessions", 0},
    {"views", 1},
    {"data_items", 2},
    {"summarization_data_items", 3},
    {"alarms", 4},
    {"filters", 5},
    {"latest_session_id", 6},
    {nullptr, 0},
};
constexpr KeywordRow kSessionState[] = {{"active", 0}, {"inactive", 1}, {"latest", 2}, {nullptr, 0}};
constexpr KeywordRow kDeletionOption[] = {{"delete", 0}, {"retain", 1}, {nullptr, 0}};
constexpr KeywordRow kStatusItem[] = {
    {"directory", 0},
    {"superuser", 1},
    {"interfaces", 2},
    {"max_connections", 3},
    {"logfile", 4},
    {"version", 5},
    {"activity", 6},
    {nullptr, 0},
};
constexpr KeywordRow kWaitOption[] = {{"wait", 0}, {"no_wait", 1}, {nullptr, 0}};
constexpr KeywordRow kRequestName[] = {
    {"cv_create_recording_session", 0},
    {"cv_create_view", 1},
    {"cv_create_filter", 2},
    {"cv_create_alarm", 3},
    {"cv_initiate_recording", 4},
    {"cv_list", 5},
    {"cv_terminate_recording", 6},
    {"cv_create_playback_session", 7},
    {"cv_create_playback_view", 8},
    {"cv_initiate_playback", 9},
    {"cv_playback_sample", 10},
    {"cv_terminate_playback", 11},
    {"cv_delete_data", 12},
    {"cv_status", 13},
    {"cv_shutdown", 14},
    {nullptr, 0},
};
// Code 1 ("Datetime") stands after code 5. Only the end row's place matters: a row added behind it
// would never be reached by the lookup.
constexpr KeywordRow kDataType[] = {
    {"Item", 0},
    {"Double", 2},
    {"Integer", 3},
    {"Long", 4},
    {"String", 5},
    {"Datetime", 1},
    {"Time", 6},
    {nullptr, 0},
};
// No keyword for 2: the playback request writes the interval in its place.
constexpr KeywordRow kSummarization[] = {{"Entire", 0}, {"Actual", 1}, {"Raw", 3}, {nullptr, 0}};
constexpr KeywordRow kAllowOption[] = {{"allow", 0}, {"disallow", 1}, {nullptr, 0}};
constexpr KeywordRow kMissingData[] = {{"skip", 0}, {"show", 1}, {nullptr, 0}};
constexpr KeywordRow kTarget[] = {{"client", 0}, {"file", 1}, {nullptr, 0}};

}  // namespace

std::span<const KeywordRow> cv_keyword_table(int table) {
  switch (table) {
    case KW_PROTECTION_LEVEL: return kProtectionLevel;
    case KW_ERROR_OPTION: return kErrorOption;
    case KW_SCRIPT_TYPE: return kScriptType;
    case KW_FILTER_KIND: return kFilterKind;
    case KW_BOUND: return kBound;
    case KW_ALARM_ACTION: return kAlarmAction;
    case KW_LIST_OBJECT: return kListObject;
    case KW_SESSION_STATE: return kSessionState;
    case KW_DELETION_OPTION: return kDeletionOption;
    case KW_STATUS_ITEM: return kStatusItem;
    case KW_WAIT_OPTION: return kWaitOption;
    case KW_REQUEST_NAME: return kRequestName;
    case KW_DATA_TYPE: return kDataType;
    case KW_SUMMARIZATION: return kSummarization;
    case KW_ALLOW_OPTION: return kAllowOption;
    case KW_MISSING_DATA: return kMissingData;
    case KW_TARGET: return kTarget;
    // The empty span makes the lookup loop run zero times, so an unknown table gives null just as
    // an unknown code does.
    default: return {};
  }
}

const char* cv_keyword_name_from_code(int table, int code) {
  for (const KeywordRow& row : cv_keyword_table(table)) {
    // The end row carries code 0, which is a real code in many tables, so it has to be recognised
    // by its null text. Code 0 in kProtectionLevel misses 1 and 2, stops here and gives null.
    if (!row.keyword) break;
    if (row.code == code) return row.keyword;
  }
  return nullptr;
}

int MapFilterTypeToCvFilterType(int filterType, int* cvType) {
  if (!cvType) return 1;
  int code;
  switch (filterType) {
    case 1: code = 1; break;
    case 2: code = 2; break;
    case 3:
    case 4:
    // Types 3, 4 and 5 all become "range", so the original type cannot be recovered from the code.
    // Type 6 becomes 4, "top".
    case 5: code = 3; break;
    case 6: code = 4; break;
    default: return 1;
  }
  *cvType = code;
  return 0;
}
