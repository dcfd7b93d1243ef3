// The catalog's small tables: statistic display names, the eleven
// enumerations in their stored order, the key-companion entries and the
// version text.
#include "src/core/Catalog.h"

// The extern declaration in Catalog.h gives this const array external linkage, so the include
// above must stay. The bound is STAT_LAST + 1, six texts and the end pair, so a seventh text does
// not compile until STAT_LAST grows.
constexpr CodeText kStatDisplayNames[STAT_LAST + 1] = {
    {VKL_STAT_VALUE_SAMPLE, "Value for Sample"},
    {VKL_STAT_VALUE_SESSION, "Value for Session"},
    {VKL_STAT_RATE_SAMPLE, "Rate for Sample"},
    {VKL_STAT_RATE_SESSION, "Rate for Session"},
    {VKL_STAT_AVG_SAMPLE, "Avg for Sample"},
    {VKL_STAT_AVG_SESSION, "Avg for Session"},
    {0, nullptr},
};

namespace {

// Row number and code agree here. There is no end pair, so a reader must stop at the span's size
// and not look for a null text.
constexpr CodeText kStatTypeEnum[] = {
    {0, "NONE"},
    {1, "VALUE_SAMPLE"},
    {2, "VALUE_SESSION"},
    {3, "RATE_SAMPLE"},
    {4, "RATE_SESSION"},
    {5, "AVG_SAMPLE"},
    {6, "AVG_SESSION"},
};

constexpr CodeText kSourceEnum[] = {
    {0, "NONE"},
    {1, "VKL"},
    {2, "COUNTER"},
    {3, "SUMMARY"},
    {4, "ZN"},
};

// Code 4 has no row, so from there on the row number is one less than the code: CACHE, code 5,
// sits in row 4. The end row repeats code 0, so a loop has to test the text for null to tell it
// from NONE.
constexpr CodeText kLevelEnum[] = {
    {0, "NONE"},
    {1, "SERVER"},
    {2, "OBJECT"},
    {3, "PROCESS"},
    {5, "CACHE"},
    {6, "CACHE_BUFFER"},
    {7, "DB"},
    {8, "DB_STP"},
    {9, "DB_TBL"},
    {10, "DB_OBJ"},
    {11, "DEV"},
    {12, "ENG"},
    {13, "LOCK_RES"},
    {14, "LOCK_RESSUM"},
    {15, "LOCK_STATUS"},
    {16, "LOCK_TYPE"},
    {17, "LOCK_TYPERES"},
    {18, "LOCK_TYPERESSUM"},
    {19, "PROC_STATE"},
    {0, nullptr},
};

constexpr CodeText kLockResultEnum[] = {
    {0, "none"},
    {1, "granted"},
    {2, "notneeded"},
    {3, "waited"},
    {4, "didntwait"},
    {5, "deadlock"},
    {6, "interrupted"},
    {7, "timedout"},
};

// These codes are not interchangeable with those of kLockResultEnum: 1 is "granted" in both
// tables, but 2 is "notneeded" there and "notgranted" here.
constexpr CodeText kLockResultSummaryEnum[] = {
    {0, "none"},
    {1, "granted"},
    {2, "notgranted"},
};

constexpr CodeText kLockStatusEnum[] = {
    {0, "none"},
    {1, "held_blocking"},
    {2, "held_notblocking"},
    {3, "requested_blocked"},
    {4, "requested_notblocked"},
};

constexpr CodeText kLockTypeEnum[] = {
    {0, "none"},
    {1, "ex_tab"},
    {2, "sh_tab"},
    {3, "ex_int"},
    {4, "sh_int"},
    {5, "ex_page"},
    {6, "sh_page"},
    {7, "upd_page"},
    {8, "ex_row"},
    {9, "sh_row"},
    {10, "upd_row"},
    {11, "sh_nkl"},
};

// The codes must stay equal to the ObjectType values, which ObjectTypeFromTypeText also answers
// with: 1 for a procedure or trigger, 2 for a table.
constexpr CodeText kObjectTypeEnum[] = {
    {0, "none"},
    {1, "stp"},
    {2, "tbl"},
};

// The order decides between overlapping texts when a status text is matched.
constexpr CodeText kProcessStateEnum[] = {
    {0, "none"},
    {1, "alarm sleep"},
    {2, "background"},
    {3, "bad status"},
    {4, "infected"},
    {5, "lock sleep"},
    {6, "recv sleep"},
    {14, "remote i/o"},
    {7, "runnable"},
    {8, "running"},
    {9, "send sleep"},
    {10, "sleeping"},
    {11, "stopped"},
    {15, "sync sleep"},
    {12, "terminating"},
    {13, "yielding"},
};

constexpr CodeText kKeyResultKindEnum[] = {
    {0, "NONE"},
    {1, "KEYS"},
    {2, "RESULTS"},
    {3, "BOTH"},
};

// Words are parted by spaces here, while the level and statistic texts use underscores, so a
// comparison by text must keep this spelling.
constexpr CodeText kSummaryTypeEnum[] = {
    {0, "NONE"},
    {1, "PAGE IO"},
    {2, "INDEX PAGE IO"},
    {3, "LOCKS"},
    {4, "CPU TIMES"},
    {5, "PROCEDURE EXECUTIONS"},
    {6, "CURRENT STATEMENTS"},
    {7, "DDL STATEMENTS"},
    {8, "STATEMENT EXECUTIONS"},
};

// result item, key item, key the view must also hold
constexpr KeyCompanion kKeyCompanions[] = {
    {VKL_NAME_LOCKS_GRANTED_IMMED, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_LOCKS_GRANTED_WAITED, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_LOCKS_NOT_GRANTED, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_HIT_PCT, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_INDEX_LOGICAL_READ, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_INDEX_PHYSICAL_READ, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_LOGICAL_READ, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_IO, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_PHYSICAL_READ, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_WRITE, VKL_NAME_ACT_STP_ID, VKL_NAME_ACT_STP_DB_ID},
    {VKL_NAME_PAGE_HIT_PCT, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
    {VKL_NAME_PAGE_INDEX_LOGICAL_READ, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
    {VKL_NAME_PAGE_INDEX_PHYSICAL_READ, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
    {VKL_NAME_PAGE_LOGICAL_READ, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
    {VKL_NAME_PAGE_IO, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
    {VKL_NAME_PAGE_PHYSICAL_READ, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
    {VKL_NAME_PAGE_WRITE, VKL_NAME_ACT_STP_DB_ID, VKL_NAME_ACT_STP_ID},
};

constexpr const char kVersionText[] =
    "Velkor Client Kit/12.0.0.4/32-bit/SWR 9846 ROLLUP/P/NT (IX86)/OS 4.0/OPT/Sun Nov 18 20:05:17 2001";

}  // namespace

// Each of these accessors builds its span from a whole array, so the length follows the table when
// a row is added. The arrays are static, so the spans stay valid for the life of the process.
std::span<const CodeText> StatTypeEnum() { return kStatTypeEnum; }
std::span<const CodeText> SourceEnum() { return kSourceEnum; }
// The span holds 20 rows for 19 levels, because the end row is counted in.
std::span<const CodeText> LevelEnum() { return kLevelEnum; }
std::span<const CodeText> LockResultEnum() { return kLockResultEnum; }
std::span<const CodeText> LockResultSummaryEnum() { return kLockResultSummaryEnum; }
std::span<const CodeText> LockStatusEnum() { return kLockStatusEnum; }
std::span<const CodeText> LockTypeEnum() { return kLockTypeEnum; }
std::span<const CodeText> ObjectTypeEnum() { return kObjectTypeEnum; }
// Callers get the matching order, not code order: row 7 is "remote i/o" with code 14. A status
// holding "alarm sleeping" contains both "alarm sleep" (row 1) and "sleeping" (row 11), and the
// earlier row decides.
std::span<const CodeText> ProcessStateEnum() { return kProcessStateEnum; }
std::span<const CodeText> KeyResultKindEnum() { return kKeyResultKindEnum; }
std::span<const CodeText> SummaryTypeEnum() { return kSummaryTypeEnum; }
// The first ten rows make a view with ACT_STP_ID also hold ACT_STP_DB_ID, and the last seven ask
// the reverse for the page items. The three lock items have no reverse row, so with ACT_STP_DB_ID
// they need no companion from this table.
std::span<const KeyCompanion> KeyCompanionEntries() { return kKeyCompanions; }

// The text has static storage, so the pointer stays valid and the caller must not free it.
const char* vkl_version_banner() { return kVersionText; }
