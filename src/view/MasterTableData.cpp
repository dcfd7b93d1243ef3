// Contents of the master data-item table and its text fragments.
// Rows are in lookup order: the first row of an item that fits wins, so the
// order of an item's rows is significant. Duplicate rows, rows without any
// piece and equal texts at different indexes are deliberate and stay.
#include "src/view/MasterTable.h"

namespace {

// item, head, tail, where, column item, counter group, server type, key flag,
// group by, order by, join, version code
constexpr MasterRow kRows[MasterTable::kRowCount] = {
    { 19,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //   0 VKL_NAME_LOGIN_NAME
    {  1,   3,   0,   0,  27,   0,   2,   1,   0,   0,   0,   1},  //   1 VKL_NAME_SPID
    {  1,   1,   3,   0,   3,   0,   3,   1,   0,   0,   3,   1},  //   2 VKL_NAME_SPID
    {  1,   2,   5,   0,   4,   0,   3,   1,   0,   0,   4,   1},  //   3 VKL_NAME_SPID
    {  1,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //   4 VKL_NAME_SPID
    {  2,   3,   0,   0,  28,   0,   2,   1,   0,   0,   0,   1},  //   5 VKL_NAME_KPID
    {  2,   1,   3,   0,   5,   0,   3,   1,   0,   0,   0,   1},  //   6 VKL_NAME_KPID
    {  2,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //   7 VKL_NAME_KPID
    {153,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   7},  //   8 CACHE_ID
    { 18,   0,   0,   0,   6,   0,   1,   1,   0,   0,   0,   1},  //   9 VKL_NAME_APPLICATION_NAME
    { 18,   1,   3,   0,   6,   0,   3,   1,   3,   0,   0,   1},  //  10 VKL_NAME_APPLICATION_NAME
    { 20,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  11 VKL_NAME_CUR_APP_NAME
    {  3,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   7},  //  12 VKL_NAME_DATA_CACHE_ID
    { 21,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  13 VKL_NAME_DB_NAME
    {  4,   3,   0,   0,  12,   0,   2,   1,   0,   0,   0,   1},  //  14 VKL_NAME_DB_ID
    {  4,   2,   5,   0,  13,   0,   3,   1,   0,   5,   2,   1},  //  15 VKL_NAME_DB_ID
    {  4,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  16 VKL_NAME_DB_ID
    { 24,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  17 VKL_NAME_OBJ_NAME
    {  5,   3,   0,   0,  40,   0,   2,   1,   0,   0,   0,   5},  //  18 VKL_NAME_OBJ_ID
    {  5,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  19 VKL_NAME_OBJ_ID
    {  5,   2,   5,   0,  14,   0,   3,   1,   0,   6,   0,   1},  //  20 VKL_NAME_OBJ_ID
    {  6,   3,   0,   0,  12,   0,   2,   1,   0,   5,   0,   1},  //  21 VKL_NAME_ACT_STP_DB_ID
    {  6,   0,   0,   0,   0,   0,   1,   1,   0,   5,   0,   1},  //  22 VKL_NAME_ACT_STP_DB_ID
    { 26,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  23 VKL_NAME_ACT_STP_DB_NAME
    { 27,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  24 VKL_NAME_ACT_STP_OWNER_NAME
    {  7,   3,   0,   0,  41,   0,   2,   1,   0,   5,   0,   1},  //  25 VKL_NAME_ACT_STP_ID
    {  7,   0,   0,   0,   0,   0,   1,   1,   0,   5,   0,   1},  //  26 VKL_NAME_ACT_STP_ID
    { 28,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  27 VKL_NAME_ACT_STP_NAME
    { 23,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  28 VKL_NAME_OWNER_NAME
    { 25,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  29 VKL_NAME_OBJ_TYPE
    {159,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  30 DB_TBL_NAME
    {155,   3,   0,   3,  40,   0,   2,   1,   0,   0,   0,   1},  //  31 DB_TBL_ID
    {155,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  32 DB_TBL_ID
    {155,   2,   5,   0,  14,   0,   3,   1,   0,   6,   0,   1},  //  33 DB_TBL_ID
    {158,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  34 DB_STP_NAME
    {154,   3,   0,   2,  41,   0,   2,   1,   0,   0,   0,   1},  //  35 DB_STP_ID
    {154,   1,   7,   2,  15,   0,   3,   1,   0,   0,   0,   1},  //  36 DB_STP_ID
    {154,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  37 DB_STP_ID
    {  8,   3,   0,   0,  47,   7,   2,   1,   0,   0,   0,   1},  //  38 VKL_NAME_STP_STMT_NUM
    {  9,   3,   0,   0,  50,   7,   2,   1,   0,   0,   0,   1},  //  39 VKL_NAME_STP_LINE_NUM
    { 16,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  40 VKL_NAME_DEV_NAME
    { 84,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  41 VKL_NAME_HOST_NAME
    { 10,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  42 VKL_NAME_LOCK_TYPE
    { 10,   2,   5,   0,  16,   0,   3,   1,   0,   0,   0,   1},  //  43 VKL_NAME_LOCK_TYPE
    { 10,   3,   0,   0,  42,   6,   2,   1,   0,   0,   0,   1},  //  44 VKL_NAME_LOCK_TYPE
    { 11,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  45 VKL_NAME_LOCK_RESULT
    { 11,   3,   0,   0,  39,   6,   2,   1,   0,   0,   0,   1},  //  46 VKL_NAME_LOCK_RESULT
    { 12,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  47 VKL_NAME_LOCK_RESULT_SUMMARY
    { 12,   3,   0,   0,  39,   6,   2,   1,   0,   0,   0,   1},  //  48 VKL_NAME_LOCK_RESULT_SUMMARY
    { 13,   2,   5,   0,  16,   0,   3,   1,   0,   0,   0,   1},  //  49 VKL_NAME_LOCK_STATUS
    { 14,   3,   0,   0,  59,   0,   2,   1,   0,   0,   0,   1},  //  50 VKL_NAME_ENGINE_NUM
    { 14,   1,   3,   0,  17,   0,   3,   1,   0,   0,   0,   1},  //  51 VKL_NAME_ENGINE_NUM
    { 14,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  52 VKL_NAME_ENGINE_NUM
    { 15,   2,   5,   0,  19,   0,   3,   1,   0,   3,   0,   1},  //  53 VKL_NAME_PAGE_NUM
    { 17,   0,   0,   0,   0,   0,   1,   1,   0,   0,   0,   1},  //  54 VKL_NAME_PROC_STATE
    { 17,   1,   3,   0,  20,   0,   3,   1,   0,   0,   0,   1},  //  55 VKL_NAME_PROC_STATE
    { 29,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  //  56 VKL_NAME_APP_EXECUTION_CLASS
    { 30,   1,   3,   0,   3,   0,   3,   2,   0,   0,   0,   1},  //  57 VKL_NAME_BLOCKING_SPID
    { 30,   1,   3,   0,  24,   0,   3,   2,   0,   0,   0,   1},  //  58 VKL_NAME_BLOCKING_SPID
    { 63,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  59 VKL_NAME_DATA_CACHE_CONTENTION
    { 64,   4,   0,   0, 112,   1,   2,   2,   0,   0,   0,   7},  //  60 VKL_NAME_DATA_CACHE_EFFICIENCY
    { 64,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  61 VKL_NAME_DATA_CACHE_EFFICIENCY
    { 65,   4,   0,   0, 104,   1,   2,   2,   0,   0,   0,   7},  //  62 VKL_NAME_DATA_CACHE_HIT
    { 65,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  63 VKL_NAME_DATA_CACHE_HIT
    { 66,   4,   0,   0, 112,   1,   2,   2,   0,   0,   0,   7},  //  64 VKL_NAME_DATA_CACHE_HIT_PCT
    { 66,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  65 VKL_NAME_DATA_CACHE_HIT_PCT
    { 67,   4,   0,   0, 106,   1,   2,   2,   0,   0,   0,   7},  //  66 VKL_NAME_DATA_CACHE_LARGE_IO_DENIED
    { 68,   4,   0,   0, 108,   1,   2,   2,   0,   0,   0,   7},  //  67 VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED
    { 69,   4,   0,   0, 110,   1,   2,   2,   0,   0,   0,   7},  //  68 VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED
    { 69,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  69 VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED
    { 70,   4,   0,   0, 112,   1,   2,   2,   0,   0,   0,   7},  //  70 VKL_NAME_DATA_CACHE_MISS
    { 70,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  71 VKL_NAME_DATA_CACHE_MISS
    { 71,   4,   0,   0, 107,   1,   2,   2,   0,   0,   0,   7},  //  72 VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY
    { 72,   4,   0,   0, 113,   1,   2,   2,   0,   0,   0,   7},  //  73 VKL_NAME_DATA_CACHE_REF_AND_REUSE
    { 73,   4,   0,   0, 114,   1,   2,   2,   0,   0,   0,   7},  //  74 VKL_NAME_DATA_CACHE_REUSE
    { 74,   4,   0,   0, 115,   1,   2,   2,   0,   0,   0,   7},  //  75 VKL_NAME_DATA_CACHE_REUSE_DIRTY
    { 22,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  76 VKL_NAME_DATA_CACHE_NAME
    { 75,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  //  77 VKL_NAME_DATA_CACHE_SIZE
    {160,   4,   0,   0,  77,   1,   2,   2,   0,   0,   0,   7},  //  78 CACHE_BUFGRAB_2K
    {161,   4,   0,   0,  78,   1,   2,   2,   0,   0,   0,   7},  //  79 CACHE_BUFGRAB_4K
    {162,   4,   0,   0,  79,   1,   2,   2,   0,   0,   0,   7},  //  80 CACHE_BUFGRAB_8K
    {163,   4,   0,   0,  80,   1,   2,   2,   0,   0,   0,   7},  //  81 CACHE_BUFGRAB_16K
    {164,   4,   0,   0,  81,   1,   2,   2,   0,   0,   0,   7},  //  82 CACHE_BUFGRAB_32K
    {165,   4,   0,   0,  82,   1,   2,   2,   0,   0,   0,   7},  //  83 CACHE_BUFGRAB_64K
    {166,   4,   0,   0,  83,   1,   2,   2,   0,   0,   0,   7},  //  84 CACHE_BUFGRAB_128K
    {167,   4,   0,   0,  84,   1,   2,   2,   0,   0,   0,   7},  //  85 CACHE_BUFGRAB_256K
    {168,   4,   0,   0,  85,   1,   2,   2,   0,   0,   0,   7},  //  86 CACHE_BUFGRAB_512K
    {169,   4,   0,   0,  86,   1,   2,   2,   0,   0,   0,   7},  //  87 CACHE_BUFGRAB_DIRTY_2K
    {170,   4,   0,   0,  87,   1,   2,   2,   0,   0,   0,   7},  //  88 CACHE_BUFGRAB_DIRTY_4K
    {171,   4,   0,   0,  88,   1,   2,   2,   0,   0,   0,   7},  //  89 CACHE_BUFGRAB_DIRTY_8K
    {172,   4,   0,   0,  89,   1,   2,   2,   0,   0,   0,   7},  //  90 CACHE_BUFGRAB_DIRTY_16K
    {173,   4,   0,   0,  90,   1,   2,   2,   0,   0,   0,   7},  //  91 CACHE_BUFGRAB_DIRTY_32K
    {174,   4,   0,   0,  91,   1,   2,   2,   0,   0,   0,   7},  //  92 CACHE_BUFGRAB_DIRTY_64K
    {175,   4,   0,   0,  92,   1,   2,   2,   0,   0,   0,   7},  //  93 CACHE_BUFGRAB_DIRTY_128K
    {176,   4,   0,   0,  93,   1,   2,   2,   0,   0,   0,   7},  //  94 CACHE_BUFGRAB_DIRTY_256K
    {177,   4,   0,   0,  94,   1,   2,   2,   0,   0,   0,   7},  //  95 CACHE_BUFGRAB_DIRTY_512K
    {178,   4,   0,   0,  95,   1,   2,   2,   0,   0,   0,   7},  //  96 CACHE_BUFGRAB_REF_2K
    {179,   4,   0,   0,  96,   1,   2,   2,   0,   0,   0,   7},  //  97 CACHE_BUFGRAB_REF_4K
    {180,   4,   0,   0,  97,   1,   2,   2,   0,   0,   0,   7},  //  98 CACHE_BUFGRAB_REF_8K
    {181,   4,   0,   0,  98,   1,   2,   2,   0,   0,   0,   7},  //  99 CACHE_BUFGRAB_REF_16K
    {182,   4,   0,   0,  99,   1,   2,   2,   0,   0,   0,   7},  // 100 CACHE_BUFGRAB_REF_32K
    {183,   4,   0,   0, 100,   1,   2,   2,   0,   0,   0,   7},  // 101 CACHE_BUFGRAB_REF_64K
    {184,   4,   0,   0, 101,   1,   2,   2,   0,   0,   0,   7},  // 102 CACHE_BUFGRAB_REF_128K
    {185,   4,   0,   0, 102,   1,   2,   2,   0,   0,   0,   7},  // 103 CACHE_BUFGRAB_REF_256K
    {186,   4,   0,   0, 103,   1,   2,   2,   0,   0,   0,   7},  // 104 CACHE_BUFGRAB_REF_512K
    {187,   4,   0,   0, 105,   1,   2,   2,   0,   0,   0,   7},  // 105 CACHE_PREFETCH_AS_REQ
    {188,   4,   0,   0, 109,   1,   2,   2,   0,   0,   0,   7},  // 106 CACHE_PREFETCH_REALIGN
    {189,   4,   0,   0, 111,   1,   2,   2,   0,   0,   0,   7},  // 107 CACHE_READ
    {190,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  // 108 CACHE_SIZE
    {191,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  // 109 CACHE_SPINLOCK_P
    {192,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  // 110 CACHE_SPINLOCK_W
    { 31,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 111 VKL_NAME_CONNECT_TIME
    { 32,   4,   0,   0,  73,   3,   2,   2,   0,   0,   0,   1},  // 112 VKL_NAME_CPU_BUSY_PCT
    { 33,   3,   0,   0,  51,   8,   2,   2,   0,   0,   0,   1},  // 113 VKL_NAME_CPU_PCT
    {199,   4,   0,   0,  74,   3,   2,   2,   0,   0,   0,   1},  // 114 ENG_CLOCK
    {200,   4,   0,   0,  75,   3,   2,   2,   0,   0,   0,   1},  // 115 ENG_IDLE
    { 34,   3,   0,   0,  51,   8,   2,   2,   0,   0,   0,   1},  // 116 VKL_NAME_CPU_TIME
    {193,   3,   0,   0,  52,   8,   2,   2,   0,   0,   0,   1},  // 117 CPU_TIME_SEC
    {194,   3,   0,   0,  53,   8,   2,   2,   0,   0,   0,   1},  // 118 CPU_TIME_USEC
    {195,   0,   0,   0,   0,   0,   2,   2,   0,   0,   0,   1},  // 119 CPU_TOTAL_TIME
    { 35,   4,   0,   0,  76,   3,   2,   2,   0,   0,   0,   1},  // 120 VKL_NAME_CPU_YIELD
    { 36,   1,   3,   0,  17,   0,   3,   2,   0,   0,   0,   1},  // 121 VKL_NAME_CUR_ENGINE
    { 37,   1,   3,   0,  18,   0,   3,   2,   0,   0,   0,   1},  // 122 VKL_NAME_CUR_EXECUTION_CLASS
    { 38,   1,   3,   0,  20,   0,   3,   2,   0,   0,   0,   1},  // 123 VKL_NAME_CUR_PROC_STATE
    { 39,   3,   0,   0,  12,  10,   2,   2,   0,   0,   0,   9},  // 124 VKL_NAME_CUR_STMT_ACT_STP_DB_ID
    { 39,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 125 VKL_NAME_CUR_STMT_ACT_STP_DB_ID
    { 40,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 126 VKL_NAME_CUR_STMT_ACT_STP_DB_NAME
    { 41,   3,   0,   0,  41,  10,   2,   2,   0,   0,   0,   9},  // 127 VKL_NAME_CUR_STMT_ACT_STP_ID
    { 41,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 128 VKL_NAME_CUR_STMT_ACT_STP_ID
    { 42,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 129 VKL_NAME_CUR_STMT_ACT_STP_NAME
    { 43,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 130 VKL_NAME_CUR_STMT_ACT_STP_OWNER_NAME
    { 44,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 131 VKL_NAME_CUR_STMT_ACT_STP_TEXT
    { 45,   3,   0,   0,  29,  10,   2,   2,   0,   0,   0,   9},  // 132 VKL_NAME_CUR_STMT_BATCH_ID
    { 45,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 133 VKL_NAME_CUR_STMT_BATCH_ID
    { 46,   3,   0,   0,  30,  10,   2,   2,   0,   0,   0,   9},  // 134 VKL_NAME_CUR_STMT_BATCH_TEXT
    { 46,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 135 VKL_NAME_CUR_STMT_BATCH_TEXT
    { 47,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 136 VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED
    { 47,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 137 VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED
    { 48,   3,   0,   0,  31,  10,   2,   2,   0,   0,   0,   9},  // 138 VKL_NAME_CUR_STMT_CONTEXT_ID
    { 48,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 139 VKL_NAME_CUR_STMT_CONTEXT_ID
    { 49,   3,   0,   0,  54,  10,   2,   2,   0,   0,   0,   9},  // 140 VKL_NAME_CUR_STMT_CPU_TIME
    { 49,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 141 VKL_NAME_CUR_STMT_CPU_TIME
    {196,   3,   0,   0,  55,  10,   2,   2,   0,   0,   0,   9},  // 142 CUR_STMT_CPU_TIME_SEC
    {197,   3,   0,   0,  56,  10,   2,   2,   0,   0,   0,   9},  // 143 CUR_STMT_CPU_TIME_USEC
    { 50,   3,   0,   0,  58,  10,   2,   2,   0,   0,   0,   9},  // 144 VKL_NAME_CUR_STMT_ELAPSED_TIME
    { 51,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 145 VKL_NAME_CUR_STMT_LINE_NUM
    { 52,   3,   0,   0,  43,  10,   2,   2,   0,   0,   0,   9},  // 146 VKL_NAME_CUR_STMT_LOCKS_GRANTED_IMMED
    { 53,   3,   0,   0,  44,  10,   2,   2,   0,   0,   0,   9},  // 147 VKL_NAME_CUR_STMT_LOCKS_GRANTED_WAITED
    { 54,   3,   0,   0,  45,  10,   2,   2,   0,   0,   0,   9},  // 148 VKL_NAME_CUR_STMT_LOCKS_NOT_GRANTED
    { 55,   3,   0,   0,  47,  10,   2,   2,   0,   0,   0,   9},  // 149 VKL_NAME_CUR_STMT_NUM
    { 55,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 150 VKL_NAME_CUR_STMT_NUM
    {198,   3,   0,   0,  33,  10,   2,   2,   0,   0,   0,   9},  // 151 CUR_STMT_PAGE_CACHE_READ
    {198,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 152 CUR_STMT_PAGE_CACHE_READ
    { 56,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 153 VKL_NAME_CUR_STMT_PAGE_IO
    { 57,   3,   0,   0,  37,  10,   2,   2,   0,   0,   0,   9},  // 154 VKL_NAME_CUR_STMT_PAGE_LOGICAL_READ
    { 58,   3,   0,   0,  32,  10,   2,   2,   0,   0,   0,   9},  // 155 VKL_NAME_CUR_STMT_PAGE_PHYSICAL_READ
    { 58,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 156 VKL_NAME_CUR_STMT_PAGE_PHYSICAL_READ
    { 59,   3,   0,   0,  34,  10,   2,   2,   0,   0,   0,   9},  // 157 VKL_NAME_CUR_STMT_PAGE_WRITE
    { 59,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 158 VKL_NAME_CUR_STMT_PAGE_WRITE
    { 60,   0,   0,   0,   0,   0,   3,   2,   0,   0,   0,   9},  // 159 VKL_NAME_CUR_STMT_QUERY_PLAN_TEXT
    { 61,   3,   0,   0,  58,  10,   2,   2,   0,   0,   0,   9},  // 160 VKL_NAME_CUR_STMT_START_TIME
    { 61,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 161 VKL_NAME_CUR_STMT_START_TIME
    { 62,   3,   0,   0,  48,  10,   2,   2,   0,   0,   0,   9},  // 162 VKL_NAME_CUR_STMT_TEXT_BYTE_OFFSET
    { 62,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 163 VKL_NAME_CUR_STMT_TEXT_BYTE_OFFSET
    { 77,   2,   5,   0,  16,   0,   3,   2,   0,   0,   0,   1},  // 164 VKL_NAME_DEMAND_LOCK
    { 76,   4,   0,   0,  70,  15,   2,   2,   0,   0,   0,   1},  // 165 VKL_NAME_DEADLOCK_CNT
    { 95,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 166 VKL_NAME_MEM_CODE_SIZE
    { 96,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 167 VKL_NAME_MEM_KERNEL_STRUCT_SIZE
    { 97,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 168 VKL_NAME_MEM_PAGE_CACHE_SIZE
    { 98,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 169 VKL_NAME_MEM_PROC_BUFFER
    { 99,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 170 VKL_NAME_MEM_PROC_HEADER
    {100,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 171 VKL_NAME_MEM_SERVER_STRUCT_SIZE
    { 78,   4,   0,   0, 116,   2,   2,   2,   0,   0,   0,   1},  // 172 VKL_NAME_DEV_HIT
    { 79,   4,   0,   0, 117,   2,   2,   2,   0,   0,   0,   1},  // 173 VKL_NAME_DEV_HIT_PCT
    { 80,   4,   0,   0, 118,   2,   2,   2,   0,   0,   0,   1},  // 174 VKL_NAME_DEV_IO
    { 81,   4,   0,   0, 119,   2,   2,   2,   0,   0,   0,   1},  // 175 VKL_NAME_DEV_MISS
    { 83,   4,   0,   0, 121,   2,   2,   2,   0,   0,   0,   1},  // 176 VKL_NAME_DEV_WRITE
    { 82,   4,   0,   0, 120,   2,   2,   2,   0,   0,   0,   1},  // 177 VKL_NAME_DEV_READ
    { 87,   4,   0,   0,  72,  15,   2,   2,   0,   0,   0,  11},  // 178 VKL_NAME_LOCK_HIT_PCT
    { 87,   4,   0,   0,  71,  15,   2,   2,   0,   0,   0,   1},  // 179 VKL_NAME_LOCK_HIT_PCT
    { 86,   4,   0,   0,  72,  15,   2,   2,   0,   0,   0,  11},  // 180 VKL_NAME_LOCK_CNT
    { 86,   4,   0,   0,  71,  15,   2,   2,   0,   0,   0,   1},  // 181 VKL_NAME_LOCK_CNT
    { 86,   3,   0,   0,  38,   6,   2,   2,   0,   0,   0,   1},  // 182 VKL_NAME_LOCK_CNT
    { 88,   2,   5,   0,   1,   0,   3,   2,   0,   0,   0,   1},  // 183 VKL_NAME_LOCK_STATUS_CNT
    { 90,   1,   3,   0,  24,   0,   3,   2,   0,   0,   0,   1},  // 184 VKL_NAME_LOCKS_BEING_BLOCKED_CNT
    { 91,   3,   0,   0,  43,   6,   2,   2,   0,   0,   0,   9},  // 185 VKL_NAME_LOCKS_GRANTED_IMMED
    { 92,   3,   0,   0,  44,   6,   2,   2,   0,   0,   0,   9},  // 186 VKL_NAME_LOCKS_GRANTED_WAITED
    { 93,   3,   0,   0,  45,   6,   2,   2,   0,   0,   0,   9},  // 187 VKL_NAME_LOCKS_NOT_GRANTED
    { 89,   3,   0,   0,  51,   6,   2,   2,   0,   0,   0,   1},  // 188 VKL_NAME_LOCK_WAIT_TIME
    {300,   3,   0,   0,  52,   6,   2,   2,   0,   0,   0,   1},  // 189 LOCK_WAIT_TIME_SEC
    {301,   3,   0,   0,  53,   6,   2,   2,   0,   0,   0,   1},  // 190 LOCK_WAIT_TIME_USEC
    { 85,   3,   0,   0,  43,   6,   2,   2,   0,   0,   0,   1},  // 191 VKL_NAME_LOCK_CONTENTION_PCT
    { 94,   4,   0,   0, 228,  21,   2,   2,   0,   0,   0,   7},  // 192 VKL_NAME_LOG_CONTENTION_PCT
    {101,   4,   0,   0, 118,   2,   2,   2,   0,   0,   0,   1},  // 193 VKL_NAME_MOST_ACT_DEV_IO
    {102,   4,   0,   0, 118,   2,   2,   2,   0,   0,   0,   1},  // 194 VKL_NAME_MOST_ACT_DEV_NAME
    {103,   4,   0,   0,  63,  12,   2,   2,   0,   0,   0,   5},  // 195 VKL_NAME_NET_BYTE_IO
    {103,   4,   0,   0,  63,  13,   2,   2,   0,   0,   0,   2},  // 196 VKL_NAME_NET_BYTE_IO
    {104,   4,   0,   0,  62,  12,   2,   2,   0,   0,   0,   5},  // 197 VKL_NAME_NET_BYTES_RCVD
    {104,   4,   0,   0,  62,  13,   2,   2,   0,   0,   0,   2},  // 198 VKL_NAME_NET_BYTES_RCVD
    {105,   4,   0,   0,  61,  12,   2,   2,   0,   0,   0,   5},  // 199 VKL_NAME_NET_BYTES_SENT
    {105,   4,   0,   0,  61,  13,   2,   2,   0,   0,   0,   2},  // 200 VKL_NAME_NET_BYTES_SENT
    {106,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   2},  // 201 VKL_NAME_NET_DEFAULT_PKT_SIZE
    {106,   4,   0,   0,  64,  16,   2,   2,   0,   0,   0,   4},  // 202 VKL_NAME_NET_DEFAULT_PKT_SIZE
    {106,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  // 203 VKL_NAME_NET_DEFAULT_PKT_SIZE
    {107,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   2},  // 204 VKL_NAME_NET_MAX_PKT_SIZE
    {107,   4,   0,   0,  65,  16,   2,   2,   0,   0,   0,   4},  // 205 VKL_NAME_NET_MAX_PKT_SIZE
    {107,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   7},  // 206 VKL_NAME_NET_MAX_PKT_SIZE
    {108,   4,   0,   0,  66,  12,   2,   2,   0,   0,   0,   1},  // 207 VKL_NAME_NET_PKT_SIZE_RCVD
    {109,   4,   0,   0,  67,  12,   2,   2,   0,   0,   0,   1},  // 208 VKL_NAME_NET_PKT_SIZE_SENT
    {110,   4,   0,   0,  68,  12,   2,   2,   0,   0,   0,   1},  // 209 VKL_NAME_NET_PKTS_RCVD
    {111,   4,   0,   0,  69,  12,   2,   2,   0,   0,   0,   1},  // 210 VKL_NAME_NET_PKTS_SENT
    {112,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 211 VKL_NAME_NUM_ENGINES
    {113,   1,   3,   0,  25,   0,   3,   2,   0,   0,   0,   1},  // 212 VKL_NAME_NUM_PROCESSES
    {114,   3,   0,   0,  37,   4,   2,   2,   0,   0,   0,   1},  // 213 VKL_NAME_PAGE_HIT_PCT
    {115,   3,   0,   7,  37,   5,   2,   2,   0,   0,   0,   1},  // 214 VKL_NAME_PAGE_INDEX_LOGICAL_READ
    {116,   3,   0,   7,  32,   5,   2,   2,   0,   0,   0,   1},  // 215 VKL_NAME_PAGE_INDEX_PHYSICAL_READ
    {117,   3,   0,   0,  37,   4,   2,   2,   0,   0,   0,   1},  // 216 VKL_NAME_PAGE_LOGICAL_READ
    {119,   3,   0,   0,  32,   4,   2,   2,   0,   0,   0,   1},  // 217 VKL_NAME_PAGE_PHYSICAL_READ
    {120,   3,   0,   0,  34,   4,   2,   2,   0,   0,   0,   1},  // 218 VKL_NAME_PAGE_WRITE
    {118,   3,   0,   0,  35,   4,   2,   2,   0,   0,   0,   1},  // 219 VKL_NAME_PAGE_IO
    {121,   1,   3,   0,   2,   0,   3,   2,   2,   4,   0,   1},  // 220 VKL_NAME_PROC_STATE_CNT
    {122,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 221 VKL_NAME_TIMESTAMP
    {123,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 222 VKL_NAME_TIMESTAMP_DATIM
    {124,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 223 VKL_NAME_ELAPSED_TIME
    {125,   0,   0,   0,   0,  18,   1,   2,   0,   0,   0,   1},  // 224 VKL_NAME_ZARNEX_SERVER_NAME
    {126,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 225 VKL_NAME_ZARNEX_SERVER_VERSION
    {127,   3,   0,   0,  54,   7,   2,   2,   0,   0,   0,   1},  // 226 VKL_NAME_STP_CPU_TIME
    {314,   3,   0,   0,  54,   7,   2,   2,   0,   0,   0,   1},  // 227 STP_CPU_TIME_SEC
    {315,   3,   0,   0,  54,   7,   2,   2,   0,   0,   0,   1},  // 228 STP_CPU_TIME_USEC
    {128,   3,   0,   0,  51,   7,   2,   2,   0,   0,   0,   1},  // 229 VKL_NAME_STP_ELAPSED_TIME
    {316,   3,   0,   0,  51,   7,   2,   2,   0,   0,   0,   1},  // 230 STP_ELAPSED_TIME_SEC
    {317,   3,   0,   0,  51,   7,   2,   2,   0,   0,   0,   1},  // 231 STP_ELAPSED_TIME_USEC
    {129,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 232 VKL_NAME_STP_EXECUTION_CLASS
    {130,   4,   0,   0, 122,  17,   2,   2,   0,   0,   0,   1},  // 233 VKL_NAME_STP_HIT_PCT
    {131,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 234 VKL_NAME_STP_LINE_TEXT
    {133,   4,   0,   0, 123,  17,   2,   2,   0,   0,   0,   1},  // 235 VKL_NAME_STP_LOGICAL_READ
    {132,   3,   0,   0,  60,   7,   2,   2,   0,   0,   0,   1},  // 236 VKL_NAME_STP_NUM_TIMES_EXECUTED
    {134,   4,   0,   0, 124,  17,   2,   2,   0,   0,   0,   1},  // 237 VKL_NAME_STP_PHYSICAL_READ
    {138,   1,   3,   0,  23,   6,   3,   2,   0,   0,   0,   1},  // 238 VKL_NAME_TIME_WAITED_ON_LOCK
    {318,   3,   0,   0,  43,   7,   2,   2,   0,   0,   0,   9},  // 239 STP_LOCKS_GRANTED_IMMED
    {319,   3,   0,   0,  44,   7,   2,   2,   0,   0,   0,   9},  // 240 STP_LOCKS_GRANTED_IMMED
    {320,   3,   0,   0,  45,   7,   2,   2,   0,   0,   0,   9},  // 241 STP_LOCKS_GRANTED_IMMED
    {321,   0,   0,   0,   0,   0,   3,   2,   0,   0,   0,   1},  // 242 SYSLOCK_TYPE
    {322,   0,   0,   0,   0,  15,   3,   2,   0,   0,   0,   1},  // 243 SYSPROCESS_STATUS
    {201,   4,   0,   0, 129,  15,   2,   2,   0,   0,   0,   1},  // 244 LOCK_DEADLOCK_EX_INT
    {202,   4,   0,   0, 130,  15,   2,   2,   0,   0,   0,   1},  // 245 LOCK_DEADLOCK_EX_ROW
    {203,   4,   0,   0, 131,  15,   2,   2,   0,   0,   0,   1},  // 246 LOCK_DEADLOCK_EX_PAGE
    {204,   4,   0,   0, 132,  15,   2,   2,   0,   0,   0,   1},  // 247 LOCK_DEADLOCK_EX_TAB
    {205,   4,   0,   0, 133,  15,   2,   2,   0,   0,   0,   1},  // 248 LOCK_DEADLOCK_SH_INT
    {206,   4,   0,   0, 134,  15,   2,   2,   0,   0,   0,   1},  // 249 LOCK_DEADLOCK_SH_ROW
    {207,   4,   0,   0, 135,  15,   2,   2,   0,   0,   0,   1},  // 250 LOCK_DEADLOCK_SH_PAGE
    {208,   4,   0,   0, 136,  15,   2,   2,   0,   0,   0,   1},  // 251 LOCK_DEADLOCK_SH_TAB
    {209,   4,   0,   0, 137,  15,   2,   2,   0,   0,   0,   1},  // 252 LOCK_DEADLOCK_UP_ROW
    {210,   4,   0,   0, 138,  15,   2,   2,   0,   0,   0,   1},  // 253 LOCK_DEADLOCK_UP_PAGE
    {211,   4,   0,   0, 139,  15,   2,   2,   0,   0,   0,   1},  // 254 LOCK_DEADLOCK_SH_NKL
    {212,   4,   0,   0, 140,  15,   2,   2,   0,   0,   0,   1},  // 255 LOCK_DIDNTWAIT_EX_INT
    {213,   4,   0,   0, 141,  15,   2,   2,   0,   0,   0,   1},  // 256 LOCK_DIDNTWAIT_EX_ROW
    {214,   4,   0,   0, 142,  15,   2,   2,   0,   0,   0,   1},  // 257 LOCK_DIDNTWAIT_EX_PAGE
    {215,   4,   0,   0, 143,  15,   2,   2,   0,   0,   0,   1},  // 258 LOCK_DIDNTWAIT_EX_TAB
    {216,   4,   0,   0, 144,  15,   2,   2,   0,   0,   0,   1},  // 259 LOCK_DIDNTWAIT_SH_INT
    {217,   4,   0,   0, 145,  15,   2,   2,   0,   0,   0,   1},  // 260 LOCK_DIDNTWAIT_SH_ROW
    {218,   4,   0,   0, 146,  15,   2,   2,   0,   0,   0,   1},  // 261 LOCK_DIDNTWAIT_SH_PAGE
    {219,   4,   0,   0, 147,  15,   2,   2,   0,   0,   0,   1},  // 262 LOCK_DIDNTWAIT_SH_TAB
    {220,   4,   0,   0, 148,  15,   2,   2,   0,   0,   0,   1},  // 263 LOCK_DIDNTWAIT_UP_ROW
    {221,   4,   0,   0, 149,  15,   2,   2,   0,   0,   0,   1},  // 264 LOCK_DIDNTWAIT_UP_PAGE
    {222,   4,   0,   0, 150,  15,   2,   2,   0,   0,   0,   1},  // 265 LOCK_DIDNTWAIT_SH_NKL
    {223,   4,   0,   0, 151,  15,   2,   2,   0,   0,   0,   1},  // 266 LOCK_GRANTED_EX_INT
    {224,   4,   0,   0, 152,  15,   2,   2,   0,   0,   0,   1},  // 267 LOCK_GRANTED_EX_ROW
    {225,   4,   0,   0, 153,  15,   2,   2,   0,   0,   0,   1},  // 268 LOCK_GRANTED_EX_PAGE
    {226,   4,   0,   0, 154,  15,   2,   2,   0,   0,   0,   1},  // 269 LOCK_GRANTED_EX_TAB
    {227,   4,   0,   0, 155,  15,   2,   2,   0,   0,   0,   1},  // 270 LOCK_GRANTED_SH_INT
    {228,   4,   0,   0, 156,  15,   2,   2,   0,   0,   0,   1},  // 271 LOCK_GRANTED_SH_ROW
    {229,   4,   0,   0, 157,  15,   2,   2,   0,   0,   0,   1},  // 272 LOCK_GRANTED_SH_PAGE
    {230,   4,   0,   0, 158,  15,   2,   2,   0,   0,   0,   1},  // 273 LOCK_GRANTED_SH_TAB
    {231,   4,   0,   0, 159,  15,   2,   2,   0,   0,   0,   1},  // 274 LOCK_GRANTED_UP_ROW
    {232,   4,   0,   0, 160,  15,   2,   2,   0,   0,   0,   1},  // 275 LOCK_GRANTED_UP_PAGE
    {233,   4,   0,   0, 161,  15,   2,   2,   0,   0,   0,   1},  // 276 LOCK_GRANTED_SH_NKL
    {234,   4,   0,   0, 162,  15,   2,   2,   0,   0,   0,   1},  // 277 LOCK_INTERRUPTED_EX_INT
    {235,   4,   0,   0, 163,  15,   2,   2,   0,   0,   0,   1},  // 278 LOCK_INTERRUPTED_EX_ROW
    {236,   4,   0,   0, 164,  15,   2,   2,   0,   0,   0,   1},  // 279 LOCK_INTERRUPTED_EX_PAGE
    {237,   4,   0,   0, 165,  15,   2,   2,   0,   0,   0,   1},  // 280 LOCK_INTERRUPTED_EX_TAB
    {238,   4,   0,   0, 166,  15,   2,   2,   0,   0,   0,   1},  // 281 LOCK_INTERRUPTED_SH_INT
    {239,   4,   0,   0, 167,  15,   2,   2,   0,   0,   0,   1},  // 282 LOCK_INTERRUPTED_SH_ROW
    {240,   4,   0,   0, 168,  15,   2,   2,   0,   0,   0,   1},  // 283 LOCK_INTERRUPTED_SH_PAGE
    {241,   4,   0,   0, 169,  15,   2,   2,   0,   0,   0,   1},  // 284 LOCK_INTERRUPTED_SH_TAB
    {242,   4,   0,   0, 170,  15,   2,   2,   0,   0,   0,   1},  // 285 LOCK_INTERRUPTED_UP_ROW
    {243,   4,   0,   0, 171,  15,   2,   2,   0,   0,   0,   1},  // 286 LOCK_INTERRUPTED_UP_PAGE
    {244,   4,   0,   0, 172,  15,   2,   2,   0,   0,   0,   1},  // 287 LOCK_INTERRUPTED_SH_NKL
    {245,   4,   0,   0, 173,  15,   2,   2,   0,   0,   0,   1},  // 288 LOCK_NOTNEEDED_EX_INT
    {246,   4,   0,   0, 174,  15,   2,   2,   0,   0,   0,   1},  // 289 LOCK_NOTNEEDED_EX_ROW
    {247,   4,   0,   0, 175,  15,   2,   2,   0,   0,   0,   1},  // 290 LOCK_NOTNEEDED_EX_PAGE
    {248,   4,   0,   0, 176,  15,   2,   2,   0,   0,   0,   1},  // 291 LOCK_NOTNEEDED_EX_TAB
    {249,   4,   0,   0, 177,  15,   2,   2,   0,   0,   0,   1},  // 292 LOCK_NOTNEEDED_SH_INT
    {250,   4,   0,   0, 178,  15,   2,   2,   0,   0,   0,   1},  // 293 LOCK_NOTNEEDED_SH_ROW
    {251,   4,   0,   0, 179,  15,   2,   2,   0,   0,   0,   1},  // 294 LOCK_NOTNEEDED_SH_PAGE
    {252,   4,   0,   0, 180,  15,   2,   2,   0,   0,   0,   1},  // 295 LOCK_NOTNEEDED_SH_TAB
    {253,   4,   0,   0, 181,  15,   2,   2,   0,   0,   0,   1},  // 296 LOCK_NOTNEEDED_UP_ROW
    {254,   4,   0,   0, 182,  15,   2,   2,   0,   0,   0,   1},  // 297 LOCK_NOTNEEDED_UP_PAGE
    {255,   4,   0,   0, 183,  15,   2,   2,   0,   0,   0,   1},  // 298 LOCK_NOTNEEDED_SH_NKL
    {256,   4,   0,   0, 184,  15,   2,   2,   0,   0,   0,   1},  // 299 LOCK_WAITED_EX_INT
    {257,   4,   0,   0, 185,  15,   2,   2,   0,   0,   0,   1},  // 300 LOCK_WAITED_EX_ROW
    {258,   4,   0,   0, 186,  15,   2,   2,   0,   0,   0,   1},  // 301 LOCK_WAITED_EX_PAGE
    {259,   4,   0,   0, 187,  15,   2,   2,   0,   0,   0,   1},  // 302 LOCK_WAITED_EX_TAB
    {260,   4,   0,   0, 188,  15,   2,   2,   0,   0,   0,   1},  // 303 LOCK_WAITED_SH_INT
    {261,   4,   0,   0, 189,  15,   2,   2,   0,   0,   0,   1},  // 304 LOCK_WAITED_SH_ROW
    {262,   4,   0,   0, 190,  15,   2,   2,   0,   0,   0,   1},  // 305 LOCK_WAITED_SH_PAGE
    {263,   4,   0,   0, 191,  15,   2,   2,   0,   0,   0,   1},  // 306 LOCK_WAITED_SH_TAB
    {264,   4,   0,   0, 192,  15,   2,   2,   0,   0,   0,   1},  // 307 LOCK_WAITED_UP_ROW
    {265,   4,   0,   0, 193,  15,   2,   2,   0,   0,   0,   1},  // 308 LOCK_WAITED_UP_PAGE
    {266,   4,   0,   0, 194,  15,   2,   2,   0,   0,   0,   1},  // 309 LOCK_WAITED_SH_NKL
    {267,   4,   0,   0, 195,  15,   2,   2,   0,   0,   0,   1},  // 310 LOCK_WAITED_INSTANT_EX_INT
    {268,   4,   0,   0, 196,  15,   2,   2,   0,   0,   0,   1},  // 311 LOCK_WAITED_INSTANT_EX_ROW
    {269,   4,   0,   0, 197,  15,   2,   2,   0,   0,   0,   1},  // 312 LOCK_WAITED_INSTANT_EX_PAGE
    {270,   4,   0,   0, 198,  15,   2,   2,   0,   0,   0,   1},  // 313 LOCK_WAITED_INSTANT_EX_TAB
    {271,   4,   0,   0, 199,  15,   2,   2,   0,   0,   0,   1},  // 314 LOCK_WAITED_INSTANT_SH_INT
    {272,   4,   0,   0, 200,  15,   2,   2,   0,   0,   0,   1},  // 315 LOCK_WAITED_INSTANT_SH_ROW
    {273,   4,   0,   0, 201,  15,   2,   2,   0,   0,   0,   1},  // 316 LOCK_WAITED_INSTANT_SH_PAGE
    {274,   4,   0,   0, 202,  15,   2,   2,   0,   0,   0,   1},  // 317 LOCK_WAITED_INSTANT_SH_TAB
    {275,   4,   0,   0, 203,  15,   2,   2,   0,   0,   0,   1},  // 318 LOCK_WAITED_INSTANT_UP_ROW
    {276,   4,   0,   0, 204,  15,   2,   2,   0,   0,   0,   1},  // 319 LOCK_WAITED_INSTANT_UP_PAGE
    {277,   4,   0,   0, 205,  15,   2,   2,   0,   0,   0,   1},  // 320 LOCK_WAITED_INSTANT_SH_NKL
    {278,   4,   0,   0, 206,  15,   2,   2,   0,   0,   0,   1},  // 321 LOCK_GRANTED_INSTANT_EX_INT
    {279,   4,   0,   0, 207,  15,   2,   2,   0,   0,   0,   1},  // 322 LOCK_GRANTED_INSTANT_EX_ROW
    {280,   4,   0,   0, 208,  15,   2,   2,   0,   0,   0,   1},  // 323 LOCK_GRANTED_INSTANT_EX_PAGE
    {281,   4,   0,   0, 209,  15,   2,   2,   0,   0,   0,   1},  // 324 LOCK_GRANTED_INSTANT_EX_TAB
    {282,   4,   0,   0, 210,  15,   2,   2,   0,   0,   0,   1},  // 325 LOCK_GRANTED_INSTANT_SH_INT
    {283,   4,   0,   0, 211,  15,   2,   2,   0,   0,   0,   1},  // 326 LOCK_GRANTED_INSTANT_SH_ROW
    {284,   4,   0,   0, 212,  15,   2,   2,   0,   0,   0,   1},  // 327 LOCK_GRANTED_INSTANT_SH_PAGE
    {285,   4,   0,   0, 213,  15,   2,   2,   0,   0,   0,   1},  // 328 LOCK_GRANTED_INSTANT_SH_TAB
    {286,   4,   0,   0, 214,  15,   2,   2,   0,   0,   0,   1},  // 329 LOCK_GRANTED_INSTANT_UP_ROW
    {287,   4,   0,   0, 215,  15,   2,   2,   0,   0,   0,   1},  // 330 LOCK_GRANTED_INSTANT_UP_PAGE
    {288,   4,   0,   0, 216,  15,   2,   2,   0,   0,   0,   1},  // 331 LOCK_GRANTED_INSTANT_SH_NKL
    {289,   4,   0,   0, 217,  15,   2,   2,   0,   0,   0,   1},  // 332 LOCK_TIMEDOUT_EX_INT
    {291,   4,   0,   0, 218,  15,   2,   2,   0,   0,   0,   1},  // 333 LOCK_TIMEDOUT_EX_PAGE
    {290,   4,   0,   0, 219,  15,   2,   2,   0,   0,   0,   1},  // 334 LOCK_TIMEDOUT_EX_ROW
    {292,   4,   0,   0, 220,  15,   2,   2,   0,   0,   0,   1},  // 335 LOCK_TIMEDOUT_EX_TAB
    {293,   4,   0,   0, 221,  15,   2,   2,   0,   0,   0,   1},  // 336 LOCK_TIMEDOUT_SH_INT
    {295,   4,   0,   0, 222,  15,   2,   2,   0,   0,   0,   1},  // 337 LOCK_TIMEDOUT_SH_PAGE
    {294,   4,   0,   0, 223,  15,   2,   2,   0,   0,   0,   1},  // 338 LOCK_TIMEDOUT_SH_ROW
    {296,   4,   0,   0, 224,  15,   2,   2,   0,   0,   0,   1},  // 339 LOCK_TIMEDOUT_SH_TAB
    {298,   4,   0,   0, 225,  15,   2,   2,   0,   0,   0,   1},  // 340 LOCK_TIMEDOUT_UP_PAGE
    {297,   4,   0,   0, 226,  15,   2,   2,   0,   0,   0,   1},  // 341 LOCK_TIMEDOUT_UP_ROW
    {299,   4,   0,   0, 227,  15,   2,   2,   0,   0,   0,   1},  // 342 LOCK_TIMEDOUT_SH_NKL
    {302,   3,   0,   0,  33,   4,   2,   2,   0,   0,   0,   1},  // 343 PAGE_CACHE_READ
    {303,   3,   0,   7,  33,   5,   2,   2,   0,   0,   0,   1},  // 344 PAGE_INDEX_CACHE_READ
    {135,   4,   0,   0, 125,  19,   2,   2,   0,   0,   0,   9},  // 345 VKL_NAME_THREAD_EXCEEDED_MAX
    {135,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   9},  // 346 VKL_NAME_THREAD_EXCEEDED_MAX
    {136,   4,   0,   0, 126,  19,   2,   2,   0,   0,   0,   9},  // 347 VKL_NAME_THREAD_EXCEEDED_MAX_PCT
    {137,   4,   0,   0, 127,  19,   2,   2,   0,   0,   0,   9},  // 348 VKL_NAME_THREAD_MAX_USED
    {323,   4,   0,   0, 128,  19,   2,   2,   0,   0,   0,   9},  // 349 THREAD_REQUESTS
    {324,   4,   0,   0, 229,  21,   2,   2,   0,   0,   0,   7},  // 350 ULC_LOCK_GRANTED
    {325,   4,   0,   0, 230,  21,   2,   2,   0,   0,   0,   7},  // 351 ULC_LOCK_WAITED
    {139,   4,   0,   0, 231,  14,   2,   2,   0,   0,   0,   1},  // 352 VKL_NAME_XACT
    {140,   4,   0,   0, 237,  14,   2,   2,   0,   0,   0,   1},  // 353 VKL_NAME_XACT_DELETE
    {141,   4,   0,   0, 239,  14,   2,   2,   0,   0,   0,   1},  // 354 VKL_NAME_XACT_DELETE_DEFERRED
    {142,   4,   0,   0, 240,  14,   2,   2,   0,   0,   0,   1},  // 355 VKL_NAME_XACT_DELETE_DIRECT
    {143,   4,   0,   0, 232,  14,   2,   2,   0,   0,   0,   1},  // 356 VKL_NAME_XACT_INSERT
    {145,   4,   0,   0, 233,  14,   2,   2,   0,   0,   0,   1},  // 357 VKL_NAME_XACT_INSERT_HEAP
    {144,   4,   0,   0, 234,  14,   2,   2,   0,   0,   0,   1},  // 358 VKL_NAME_XACT_INSERT_CLUSTERED
    {146,   3,   0,   0, 247,  11,   2,   2,   0,   0,   0,   1},  // 359 VKL_NAME_XACT_SELECT
    {147,   4,   0,   0, 235,  14,   2,   2,   0,   0,   0,   2},  // 360 VKL_NAME_XACT_UPDATE
    {147,   4,   0,   0, 235,  14,   2,   2,   0,   0,   0,   4},  // 361 VKL_NAME_XACT_UPDATE
    {147,   4,   0,   0, 241,  14,   2,   2,   0,   0,   0,   7},  // 362 VKL_NAME_XACT_UPDATE
    {149,   4,   0,   0, 236,  14,   2,   2,   0,   0,   0,   2},  // 363 VKL_NAME_XACT_UPDATE_DIRECT
    {149,   4,   0,   0, 236,  14,   2,   2,   0,   0,   0,   4},  // 364 VKL_NAME_XACT_UPDATE_DIRECT
    {149,   4,   0,   0, 242,  14,   2,   2,   0,   0,   0,   7},  // 365 VKL_NAME_XACT_UPDATE_DIRECT
    {148,   4,   0,   0, 243,  14,   2,   2,   0,   0,   0,   7},  // 366 VKL_NAME_XACT_UPDATE_DEFERRED
    {151,   4,   0,   0, 244,  14,   2,   2,   0,   0,   0,   7},  // 367 VKL_NAME_XACT_UPDATE_IN_PLACE
    {152,   4,   0,   0, 245,  14,   2,   2,   0,   0,   0,   7},  // 368 VKL_NAME_XACT_UPDATE_NOT_IN_PLACE
    {150,   4,   0,   0, 246,  14,   2,   2,   0,   0,   0,   7},  // 369 VKL_NAME_XACT_UPDATE_EXPENSIVE
    {310,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 370 VKL_ROW_DELETE_FLAG
    {309,   0,   0,   0,   0,   0,   1,   2,   0,   0,   0,   1},  // 371 VKL_ROW_AGE
};

// Heads are told apart by position, not by text: entries 1 and 2 both read select, yet
// SearchMasterOnHeadStmt(1, 1) finds row 2, the process table, and SearchMasterOnHeadStmt(1, 2)
// finds row 3, the lock table. Merging the two would make those rows indistinguishable to the
// lookups. Positions 0 to 4 must also match kHeadNone, kHeadSelect, kHeadSelectLocks, kHeadSummary
// and kHeadCounter in the header, because rows store the bare number. The space after select is
// part of the text; the summary and counter heads end without one.
constexpr const char* kHeadStatements[MasterTable::kHeadStatementCount] = {
    "",  // 0
    "select ",  // 1
    "select ",  // 2
    "vkr_enable summary",  // 3
    "vkr_enable counter",  // 4
    "dbcc traceon(3604) dbcc ",  // 5
    "vkr_status ",  // 6
};

// Entries 3 and 5 declare the SQL aliases p and l, and other tables depend on them: the column
// item pid=p.spid and the join text p.spid only make sense with sysprocesses p, while pid=l.spid,
// l.dbid and the order-by text l.id need syslocks l. Changing an alias here means changing those
// texts too. Position 5 must stay equal to kTailLockTable. Row 36 reads sysobjects, entry 7, which
// has no alias, so its column item stpid=id is unqualified.
constexpr const char* kTailStatements[MasterTable::kTailStatementCount] = {
    "",  // 0
    " from ",  // 1
    "master..",  // 2
    "sysprocesses p",  // 3
    "sysdevices",  // 4
    "syslocks l",  // 5
    "sysdatabases",  // 6
    "sysobjects",  // 7
    "syscomments",  // 8
    "memusage dbcc traceoff(3604)",  // 9
    "@@version",  // 10
};

// The fragments serve two different grammars. Entry 2 is an SQL condition, which row 36 pairs with
// sysobjects; its escaped double quotes are part of the text. Entry 7 is a run of comma-separated
// arguments, which rows 214, 215 and 344 use together with the summary head and counter group 5.
// Its leading comma separates it from the arguments written before it; without the comma the first
// FILTER would run into the preceding text. The where keyword is an entry of its own, so a
// condition does not include it.
constexpr const char* kWhereTexts[MasterTable::kWhereCount] = {
    "",  // 0
    " where ",  // 1
    "type = \"P\"",  // 2
    "type in (\"S\",\"U\",\"V\")",  // 3
    "type > 512 and type < 512+18",  // 4
    "colid = 1",  // 5
    " ",  // 6
    ",FILTER,indid,NEQ,0,FILTER,indid,NEQ,255",  // 7
};

// Rows hold positions in this list, so inserting or removing an entry in the middle silently
// repoints rows to other texts: their indexes stay in range and RowsAreValid still passes. Append
// at the end and raise kColumnItemCount instead. Repeated texts, such as time at 51 and 57, keep
// their places for the same reason. Entries 71 and 72 are number lists that agree up to the first
// 64. Rows 178 to 181 choose between them by version code: server code 10 gets 72, lower ones get
// 71.
constexpr const char* kColumnItems[MasterTable::kColumnItemCount] = {
    "",  // 0
    "vkl_lock_status_count=1",  // 1
    "vkl_proc_state_count=count (*)",  // 2
    "pid=p.spid",  // 3
    "pid=l.spid",  // 4
    "kpid",  // 5
    "program_name=rtrim(program_name)",  // 6
    "loginname=suser_name(suid)",  // 7
    "devname=name",  // 8
    "dbname=name",  // 9
    "tablename=name",  // 10
    "stpname=name",  // 11
    "dbid",  // 12
    "l.dbid",  // 13
    "objid=l.id",  // 14
    "stpid=id",  // 15
    "syslock_type=l.type",  // 16
    "vkl_engine_num=enginenum",  // 17
    "sysprocess_execlass=execlass",  // 18
    "page",  // 19
    "sysprocess_status=status",  // 20
    "syslock_type=l.type, blockingpid=blocked",  // 21
    "text",  // 22
    "time_blocked",  // 23
    "blockingpid=blocked",  // 24
    "vkl_num_processes=count(*)",  // 25
    "server",  // 26
    "pid",  // 27
    "kpid",  // 28
    "batch_id",  // 29
    "batch_text",  // 30
    "context_id",  // 31
    "phys_page_read",  // 32
    "cache_page_read",  // 33
    "page_write",  // 34
    "count",  // 35
    "cache_page_read, phys_page_read, page_write",  // 36
    "cache_page_read, phys_page_read",  // 37
    "count",  // 38
    "lock_result",  // 39
    "objid",  // 40
    "procid",  // 41
    "lock_type",  // 42
    "immed_lock",  // 43
    "delayed_lock",  // 44
    "denied_lock",  // 45
    "immed_lock, delayed_lock, denied_lock",  // 46
    "stmt_num",  // 47
    "stmt_offset",  // 48
    "mon_sqltext_enable",  // 49
    "line_num",  // 50
    "time",  // 51
    "time_s",  // 52
    "time_us",  // 53
    "time2",  // 54
    "time2_s",  // 55
    "time2_us",  // 56
    "time",  // 57
    "start_time",  // 58
    "engine_id",  // 59
    "count",  // 60
    "total_bytes_sent",  // 61
    "total_bytes_received",  // 62
    "total_bytes_sent, total_bytes_received",  // 63
    "cg_cdftpktsz",  // 64
    "cg_cmaxpktsz",  // 65
    "total_bytes_received, total_packets_received",  // 66
    "total_bytes_sent, total_packets_sent",  // 67
    "total_packets_received",  // 68
    "total_packets_sent",  // 69
    "deadlocks",  // 70
    "0,2,3,4,6,7,9,11,13,14,15,17,18,20,22,24,25,26,28,29,31,33,35,36,37,39,40,42,44,46,47,48,50,51,53,55,57,58,59,61,62,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64,64",  // 71
    "0,2,3,4,6,7,9,11,13,14,15,17,18,20,22,24,25,26,28,29,31,33,35,36,37,39,40,42,44,46,47,48,50,51,53,55,57,58,59,61,62,64,1,5,8,10,12,16,19,21,23,27,30,32,34,38,41,43,45,49,52,54,56,60,63,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96,97,98",  // 72
    "clock_ticks, idle_ticks",  // 73
    "clock_ticks",  // 74
    "idle_ticks",  // 75
    "engine_sleeps",  // 76
    "bufgrab_2k",  // 77
    "bufgrab_4k",  // 78
    "bufgrab_8k",  // 79
    "bufgrab_16k",  // 80
    "bufgrab_32k",  // 81
    "bufgrab_64k",  // 82
    "bufgrab_128k",  // 83
    "bufgrab_256k",  // 84
    "bufgrab_512k",  // 85
    "bufgrab_dirty_2k",  // 86
    "bufgrab_dirty_4k",  // 87
    "bufgrab_dirty_8k",  // 88
    "bufgrab_dirty_16k",  // 89
    "bufgrab_dirty_32k",  // 90
    "bufgrab_dirty_64k",  // 91
    "bufgrab_dirty_128k",  // 92
    "bufgrab_dirty_256k",  // 93
    "bufgrab_dirty_512k",  // 94
    "bufgrab_ref_2K",  // 95
    "bufgrab_ref_4K",  // 96
    "bufgrab_ref_8K",  // 97
    "bufgrab_ref_16K",  // 98
    "bufgrab_ref_32K",  // 99
    "bufgrab_ref_64K",  // 100
    "bufgrab_ref_128K",  // 101
    "bufgrab_ref_256K",  // 102
    "bufgrab_ref_512K",  // 103
    "bufsearch_finds",  // 104
    "prefetch_as_requested",  // 105
    "prefetch_req, prefetch_as_requested, prefetch_page_realign",  // 106
    "bufgrab_4k,bufgrab_8k,bufgrab_16k,bufgrab_32k,bufgrab_64k,bufgrab_128k,bufgrab_256k,bufgrab_512k,bufgrab_ref_4K,bufgrab_ref_8K,bufgrab_ref_16K,bufgrab_ref_32K,bufgrab_ref_64K,bufgrab_ref_128K,bufgrab_ref_256K,bufgrab_ref_512K",  // 107
    "prefetch_as_requested, prefetch_page_realign",  // 108
    "prefetch_page_realign",  // 109
    "prefetch_req",  // 110
    "bufsearch_calls",  // 111
    "bufsearch_finds, bufsearch_calls",  // 112
    "bufgrab_ref_2K,bufgrab_ref_4K,bufgrab_ref_8K,bufgrab_ref_16K,bufgrab_ref_32K,bufgrab_ref_64K,bufgrab_ref_128K,bufgrab_ref_256K,bufgrab_ref_512K",  // 113
    "bufgrab_2k,bufgrab_4k,bufgrab_8k,bufgrab_16k,bufgrab_32k,bufgrab_64k,bufgrab_128k,bufgrab_256k,bufgrab_512k",  // 114
    "bufgrab_dirty_2k,bufgrab_dirty_4k,bufgrab_dirty_8k,bufgrab_dirty_16k,bufgrab_dirty_32k,bufgrab_dirty_64k,bufgrab_dirty_128k,bufgrab_dirty_256k,bufgrab_dirty_512k",  // 115
    "p_hits",  // 116
    "p_hits, p_misses",  // 117
    "total_reads, total_writes",  // 118
    "p_misses",  // 119
    "total_reads",  // 120
    "total_writes",  // 121
    "procedure_requests, procedure_reads",  // 122
    "procedure_requests",  // 123
    "procedure_reads",  // 124
    "wtm_denied_requests",  // 125
    "wtm_thread_requests, wtm_denied_requests",  // 126
    "wtm_high_water_mark",  // 127
    "wtm_thread_requests",  // 128
    "deadlock_EX_INT",  // 129
    "deadlock_EX_ROW",  // 130
    "deadlock_EX_PAGE",  // 131
    "deadlock_EX_TAB",  // 132
    "deadlock_SH_INT",  // 133
    "deadlock_SH_ROW",  // 134
    "deadlock_SH_PAGE",  // 135
    "deadlock_SH_TAB",  // 136
    "deadlock_UP_ROW",  // 137
    "deadlock_UP_PAGE",  // 138
    "deadlock_SH_NKL",  // 139
    "didntwait_EX_INT",  // 140
    "didntwait_EX_ROW",  // 141
    "didntwait_EX_PAGE",  // 142
    "didntwait_EX_TAB",  // 143
    "didntwait_SH_INT",  // 144
    "didntwait_SH_ROW",  // 145
    "didntwait_SH_PAGE",  // 146
    "didntwait_SH_TAB",  // 147
    "didntwait_UP_ROW",  // 148
    "didntwait_UP_PAGE",  // 149
    "didntwait_SH_NKL",  // 150
    "granted_EX_INT",  // 151
    "granted_EX_ROW",  // 152
    "granted_EX_PAGE",  // 153
    "granted_EX_TAB",  // 154
    "granted_SH_INT",  // 155
    "granted_SH_ROW",  // 156
    "granted_SH_PAGE",  // 157
    "granted_SH_TAB",  // 158
    "granted_UP_ROW",  // 159
    "granted_UP_PAGE",  // 160
    "granted_SH_NKL",  // 161
    "interrupted_EX_INT",  // 162
    "interrupted_EX_ROW",  // 163
    "interrupted_EX_PAGE",  // 164
    "interrupted_EX_TAB",  // 165
    "interrupted_SH_INT",  // 166
    "interrupted_SH_ROW",  // 167
    "interrupted_SH_PAGE",  // 168
    "interrupted_SH_TAB",  // 169
    "interrupted_UP_ROW",  // 170
    "interrupted_UP_PAGE",  // 171
    "interrupted_SH_NKL",  // 172
    "notneeded_EX_INT",  // 173
    "notneeded_EX_ROW",  // 174
    "notneeded_EX_PAGE",  // 175
    "notneeded_EX_TAB",  // 176
    "notneeded_SH_INT",  // 177
    "notneeded_SH_ROW",  // 178
    "notneeded_SH_PAGE",  // 179
    "notneeded_SH_TAB",  // 180
    "notneeded_UP_ROW",  // 181
    "notneeded_UP_PAGE",  // 182
    "notneeded_SH_NKL",  // 183
    "waited_EX_INT",  // 184
    "waited_EX_ROW",  // 185
    "waited_EX_PAGE",  // 186
    "waited_EX_TAB",  // 187
    "waited_SH_INT",  // 188
    "waited_SH_ROW",  // 189
    "waited_SH_PAGE",  // 190
    "waited_SH_TAB",  // 191
    "waited_UP_ROW",  // 192
    "waited_UP_PAGE",  // 193
    "waited_SH_NKL",  // 194
    "waited_instant_EX_INT",  // 195
    "waited_instant_EX_ROW",  // 196
    "waited_instant_EX_PAGE",  // 197
    "waited_instant_EX_TAB",  // 198
    "waited_instant_SH_INT",  // 199
    "waited_instant_SH_ROW",  // 200
    "waited_instant_SH_PAGE",  // 201
    "waited_instant_SH_TAB",  // 202
    "waited_instant_UP_ROW",  // 203
    "waited_instant_UP_PAGE",  // 204
    "waited_instant_SH_NKL",  // 205
    "granted_instant_EX_INT",  // 206
    "granted_instant_EX_ROW",  // 207
    "granted_instant_EX_PAGE",  // 208
    "granted_instant_EX_TAB",  // 209
    "granted_instant_SH_INT",  // 210
    "granted_instant_SH_ROW",  // 211
    "granted_instant_SH_PAGE",  // 212
    "granted_instant_SH_TAB",  // 213
    "granted_instant_UP_ROW",  // 214
    "granted_instant_UP_PAGE",  // 215
    "granted_instant_SH_NKL",  // 216
    "timedout_EX_INT",  // 217
    "timedout_EX_ROW",  // 218
    "timedout_EX_PAGE",  // 219
    "timedout_EX_TAB",  // 220
    "timedout_SH_INT",  // 221
    "timedout_SH_ROW",  // 222
    "timedout_SH_PAGE",  // 223
    "timedout_SH_TAB",  // 224
    "timedout_UP_ROW",  // 225
    "timedout_UP_PAGE",  // 226
    "timedout_SH_NKL",  // 227
    "log_lock_granted, log_lock_waited",  // 228
    "log_lock_granted",  // 229
    "log_lock_waited",  // 230
    "xacts",  // 231
    "ncinsert, cinsert",  // 232
    "ncinsert",  // 233
    "cinsert",  // 234
    "update",  // 235
    "update_direct",  // 236
    "delete",  // 237
    "delete, delete_deferred",  // 238
    "delete_deferred",  // 239
    "delete, delete_deferred",  // 240
    "deferred_update, direct_inplace_update, direct_notinplace_update, direct_expensive_update",  // 241
    "direct_inplace_update, direct_notinplace_update, direct_expensive_update",  // 242
    "deferred_update",  // 243
    "direct_inplace_update",  // 244
    "direct_notinplace_update",  // 245
    "direct_expensive_update",  // 246
    "stmt_type, count",  // 247
};

// Rows with the summary head use names such as Locks or, where the name has spaces, quoted ones;
// rows with the counter head use single words such as cache_lookup. Entries 4 and 5 are equal, but
// 5 goes with the rows that carry where text 7, so the index still separates them. The group can
// depend on the server version: for item 103, server code 2 rejects row 195, as 5 <= 3 is false,
// and takes row 196 with group 13, performance. Server code 4 takes row 195 with group 12,
// network, as 5 <= 5.
constexpr const char* kCounterGroups[MasterTable::kCounterGroupCount] = {
    "",  // 0
    "cache_lookup",  // 1
    "dev_lookup",  // 2
    "eng_lookup",  // 3
    "\"Page I/Os\"",  // 4
    "\"Page I/Os\"",  // 5
    "Locks",  // 6
    "\"Procedure Executions\"",  // 7
    "\"CPU Times\"",  // 8
    "\"DDL Statements\"",  // 9
    "\"Current Statements\"",  // 10
    "\"Statement Executions\"",  // 11
    "network",  // 12
    "performance",  // 13
    "access",  // 14
    "lock",  // 15
    "config",  // 16
    "procmgr",  // 17
    "server",  // 18
    "kernel",  // 19
    "control",  // 20
    "xls",  // 21
};

// Entry 1 is the keyword, entries 2 and 3 are the columns that follow it. Row 220 shows why a row
// needs one: its column item is vkl_proc_state_count=count (*), so grouping by status, entry 2,
// gives one count per process status rather than a single total. Row 10 groups by program_name,
// entry 3, and so gets one result row per program name. The keyword has a space on both sides
// because the column names have none.
constexpr const char* kGroupByTexts[MasterTable::kGroupByCount] = {
    "",  // 0
    " group by ",  // 1
    "status",  // 2
    "program_name",  // 3
};

// No field of MasterRow points into this table, so RowsAreValid has nothing to check against it
// and a reordering would go unnoticed by the build; whoever calls Separator relies on the
// positions. The spaces belong to the texts because the join texts have none at their ends: join
// entry 3, separator 2 and join entry 4 in a row give p.spid = l.spid, the same text as join entry
// 5.
constexpr const char* kSeparators[MasterTable::kSeparatorCount] = {
    " ",  // 0
    ", ",  // 1
    " = ",  // 2
    " or ",  // 3
    " and ",  // 4
};

// Row 220 sorts by status, entry 4, the same column it groups by, and row 20 sorts by l.id, entry
// 6, the column behind its own item objid=l.id. Entries 5 to 7 use the alias l, which tail entry 5
// declares; rows 15, 20 and 33 pair them with that tail. Entry 7 is a complete list of three sort
// columns and, unlike the single columns, ends in a space.
constexpr const char* kOrderByTexts[MasterTable::kOrderByCount] = {
    "",  // 0
    " order by ",  // 1
    "type",  // 2
    "page",  // 3
    "status",  // 4
    "l.dbid",  // 5
    "l.id",  // 6
    "l.dbid, l.id, page ",  // 7
};

// Item 1 shows how the entries are used: row 2 reads the process table and holds 3, p.spid, while
// row 3 reads the lock table and holds 4, l.spid, so each row names the column of its own table.
// Row 15 holds 2, l.dbid, for the database id in the lock table. Entry 5 is a whole condition
// rather than one column. The aliases p and l come from the tail statements, so a change there has
// to be repeated here.
constexpr const char* kJoinTexts[MasterTable::kJoinCount] = {
    "",  // 0
    "p.dbid",  // 1
    "l.dbid",  // 2
    "p.spid",  // 3
    "l.spid",  // 4
    "p.spid = l.spid",  // 5
};

// The 99 names form nine blocks of eleven. Each block is one outcome, from deadlock to timedout,
// and lists the same lock kinds in the same order, EX_INT first and SH_NKL last. A position is
// therefore block * 11 + kind: granted is block 2 and SH_PAGE is kind 6, which gives 2 * 11 + 6 =
// 28, granted_SH_PAGE. The names repeat column items 129 to 227 in the same order, so entry i here
// equals column item 129 + i. Keep both lists in step.
constexpr const char* kLockCounters[MasterTable::kLockCounterCount] = {
    "deadlock_EX_INT",  // 0
    "deadlock_EX_ROW",  // 1
    "deadlock_EX_PAGE",  // 2
    "deadlock_EX_TAB",  // 3
    "deadlock_SH_INT",  // 4
    "deadlock_SH_ROW",  // 5
    "deadlock_SH_PAGE",  // 6
    "deadlock_SH_TAB",  // 7
    "deadlock_UP_ROW",  // 8
    "deadlock_UP_PAGE",  // 9
    "deadlock_SH_NKL",  // 10
    "didntwait_EX_INT",  // 11
    "didntwait_EX_ROW",  // 12
    "didntwait_EX_PAGE",  // 13
    "didntwait_EX_TAB",  // 14
    "didntwait_SH_INT",  // 15
    "didntwait_SH_ROW",  // 16
    "didntwait_SH_PAGE",  // 17
    "didntwait_SH_TAB",  // 18
    "didntwait_UP_ROW",  // 19
    "didntwait_UP_PAGE",  // 20
    "didntwait_SH_NKL",  // 21
    "granted_EX_INT",  // 22
    "granted_EX_ROW",  // 23
    "granted_EX_PAGE",  // 24
    "granted_EX_TAB",  // 25
    "granted_SH_INT",  // 26
    "granted_SH_ROW",  // 27
    "granted_SH_PAGE",  // 28
    "granted_SH_TAB",  // 29
    "granted_UP_ROW",  // 30
    "granted_UP_PAGE",  // 31
    "granted_SH_NKL",  // 32
    "interrupted_EX_INT",  // 33
    "interrupted_EX_ROW",  // 34
    "interrupted_EX_PAGE",  // 35
    "interrupted_EX_TAB",  // 36
    "interrupted_SH_INT",  // 37
    "interrupted_SH_ROW",  // 38
    "interrupted_SH_PAGE",  // 39
    "interrupted_SH_TAB",  // 40
    "interrupted_UP_ROW",  // 41
    "interrupted_UP_PAGE",  // 42
    "interrupted_SH_NKL",  // 43
    "notneeded_EX_INT",  // 44
    "notneeded_EX_ROW",  // 45
    "notneeded_EX_PAGE",  // 46
    "notneeded_EX_TAB",  // 47
    "notneeded_SH_INT",  // 48
    "notneeded_SH_ROW",  // 49
    "notneeded_SH_PAGE",  // 50
    "notneeded_SH_TAB",  // 51
    "notneeded_UP_ROW",  // 52
    "notneeded_UP_PAGE",  // 53
    "notneeded_SH_NKL",  // 54
    "waited_EX_INT",  // 55
    "waited_EX_ROW",  // 56
    "waited_EX_PAGE",  // 57
    "waited_EX_TAB",  // 58
    "waited_SH_INT",  // 59
    "waited_SH_ROW",  // 60
    "waited_SH_PAGE",  // 61
    "waited_SH_TAB",  // 62
    "waited_UP_ROW",  // 63
    "waited_UP_PAGE",  // 64
    "waited_SH_NKL",  // 65
    "waited_instant_EX_INT",  // 66
    "waited_instant_EX_ROW",  // 67
    "waited_instant_EX_PAGE",  // 68
    "waited_instant_EX_TAB",  // 69
    "waited_instant_SH_INT",  // 70
    "waited_instant_SH_ROW",  // 71
    "waited_instant_SH_PAGE",  // 72
    "waited_instant_SH_TAB",  // 73
    "waited_instant_UP_ROW",  // 74
    "waited_instant_UP_PAGE",  // 75
    "waited_instant_SH_NKL",  // 76
    "granted_instant_EX_INT",  // 77
    "granted_instant_EX_ROW",  // 78
    "granted_instant_EX_PAGE",  // 79
    "granted_instant_EX_TAB",  // 80
    "granted_instant_SH_INT",  // 81
    "granted_instant_SH_ROW",  // 82
    "granted_instant_SH_PAGE",  // 83
    "granted_instant_SH_TAB",  // 84
    "granted_instant_UP_ROW",  // 85
    "granted_instant_UP_PAGE",  // 86
    "granted_instant_SH_NKL",  // 87
    "timedout_EX_INT",  // 88
    "timedout_EX_ROW",  // 89
    "timedout_EX_PAGE",  // 90
    "timedout_EX_TAB",  // 91
    "timedout_SH_INT",  // 92
    "timedout_SH_ROW",  // 93
    "timedout_SH_PAGE",  // 94
    "timedout_SH_TAB",  // 95
    "timedout_UP_ROW",  // 96
    "timedout_UP_PAGE",  // 97
    "timedout_SH_NKL",  // 98
};

// Returned by Row for an index outside the table. Its text indexes of 0 are in range, so handing
// them to the text accessors is well defined, while server type 0, key flag 0 and version code 0
// are values that RowsAreValid forbids in real rows. Version code 0 also fits no server, being
// neither odd nor equal to 2, 4, 6, 8 or 10. It is kept outside kRows so that no search can reach
// it.
constexpr MasterRow kZeroRow = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// The table's invariants, checked where the data lives.
constexpr bool RowsAreValid()
{
    // The whole check runs during compilation, through the static_assert below, so a bad row stops
    // the build and costs nothing at run time. The loop covers kRowCount rows, 0 to 371, and not
    // just the ones typed in: if fewer are listed, the language fills the rest with zeros, and the
    // first of those fails the server-type test because 0 is below kServerLibrary. Listing more
    // rows than kRowCount does not compile at all.
    for (int32_t i = 0; i < MasterTable::kRowCount; ++i) {
        // kRows can be read here because it is constexpr; a table filled at run time could not be
        // checked this way. The tests below stop at the first bad field. The item id itself has no
        // range test: any number is accepted, and only its grouping with equal ids is looked at
        // further down.
        const MasterRow& r = kRows[i];
        // Positions 0 to 6 are allowed. The test matters because HeadStatement answers an index
        // outside its table with a fallback text and no error, so a mistyped 7 would otherwise
        // show up only as a statement that lacks its head. Row 78, for example, passes with 4, the
        // counter head.
        if (r.headStatement < 0 || r.headStatement >= MasterTable::kHeadStatementCount) return false;
        // Allows 0 to 10. Row 3 passes with 5, syslocks l. The test proves only that the text
        // exists, not that it suits the row: giving row 3 the tail 3 would pass as well, although
        // its column item pid=l.spid needs the alias l that only tail 5 declares.
        if (r.tailStatement < 0 || r.tailStatement >= MasterTable::kTailStatementCount) return false;
        // Rows 214, 215 and 344 hold 7, the last position allowed while kWhereCount is 8. Dropping
        // the last where text and lowering the count would therefore break the build until those
        // three rows are changed, instead of leaving them without their filter.
        if (r.where < 0 || r.where >= MasterTable::kWhereCount) return false;
        // Row 359 sits on the upper edge with 247, the last of the 248 texts. Only slips beyond
        // the table are caught: if row 60 pointed to 113 instead of 112 it would pass and name
        // quite different columns. After changing an index, compare it with the position number
        // written beside the text.
        if (r.columnItem < 0 || r.columnItem >= MasterTable::kColumnItemCount) return false;
        // Groups 0 to 21 are allowed, and rows 192, 350 and 351 use the last one, xls. The field
        // is tested by itself and not against the head: row 1 has the summary head with group 0,
        // and row 224 has group 18 without a head. Both are accepted, so a stricter rule that ties
        // the two fields together would have to make room for such rows.
        if (r.counterGroup < 0 || r.counterGroup >= MasterTable::kCounterGroupCount) return false;
        // Row 10 passes with 3, the highest position, and row 220 with 2. A 4 is refused here,
        // whereas at run time GroupBy would answer it with the fallback text and the SQL would
        // lose its grouping without any sign.
        if (r.groupBy < 0 || r.groupBy >= MasterTable::kGroupByCount) return false;
        // Allows 0 to 7. An order-by index is not tied to an SQL head: rows 21 and 25 hold 5 with
        // the summary head, and rows 22 and 26 hold 5 with no head at all. They pass because only
        // the range is tested.
        if (r.orderBy < 0 || r.orderBy >= MasterTable::kOrderByCount) return false;
        // Allows 0 to 5; rows 2, 3 and 15 hold 3, 4 and 2. This is the last of the eight text
        // indexes, so once it passes, each index in the row is known to lie inside its own table.
        // The range test in Pick then matters only for indexes that do not come from a row of
        // kRows.
        if (r.join < 0 || r.join >= MasterTable::kJoinCount) return false;
        // The three server types are the consecutive values 1, 2 and 3, so a single range test
        // covers them; a further type numbered 4 would have to move the upper bound. Refusing 0 is
        // what makes a zero-filled row fail, since its eight text indexes of 0 all pass the tests
        // above.
        if (r.serverType < MasterTable::kServerLibrary || r.serverType > MasterTable::kServerZarnex) return false;
        // IsKey compares the flag only with 1, so a 0 or a 3 would be taken as not a key without
        // complaint; this test keeps the field to its two documented values. Row 1 holds 1, so
        // IsKey(1, flag) sets flag to 1. Row 0 holds 2, so IsKey(19, flag) sets it to 0.
        if (r.keyFlag != 1 && r.keyFlag != 2) return false;
        // 11 is the highest code that can still match: an odd code fits when it is at most the
        // server code plus 1, and the largest server code is 10. Row 178 with 11 therefore fits
        // server code 10 alone, and a 13 would be a row no version search could return. At the
        // other end, 1 fits all five server codes. Even codes are allowed too and fit by equality
        // only, like the 2 in row 196.
        if (r.versionCode < 1 || r.versionCode > 11) return false;
        // rows of one item are consecutive and agree on the key flag
        for (int32_t j = 0; j < i; ++j) {
            // j runs over earlier rows only, so each pair is compared once, which makes 372 * 371
            // / 2 = 69006 pairs for the full table. That number grows with the square of the row
            // count and is paid by the compiler. Rows of other items have nothing to agree on and
            // are passed over. For the first row of an item no earlier row matches, so the loop
            // ends without an objection.
            if (kRows[j].item != r.item) continue;
            // An equal id was found earlier, so the row directly above must have it too; otherwise
            // the item's rows are split. Row 20 passes: item 5 is found at row 18, and row 19 also
            // holds item 5. Moved below row 21 it would fail, since the row above it would hold
            // item 6. i - 1 cannot be negative, because this body needs j < i and so i of at least
            // 1. The key flags must agree because IsKey reads the first row alone and answers for
            // the whole item.
            if (kRows[i - 1].item != r.item || kRows[j].keyFlag != r.keyFlag) return false;
        }
    }
    // Getting here proves the ranges, the grouping and the key flags, but not the order of an
    // item's rows. Swapping rows 180 and 181 would still pass, yet SearchMasterOnVersion for item
    // 86 and server code 10 would then stop at the row with version code 1, which fits every known
    // server code, and take column item 71 instead of 72. Where two rows of an item could both
    // fit, the one with the narrower version code has to stand first.
    return true;
}
// The build stops here when a row breaks a rule, but the assertion does not say which row or which
// rule, so change rows in small steps. The row numbers and names in the trailing comments are
// outside the check and have to be kept in step by hand when a row is inserted. kRowCount must be
// raised with it; kNotFound follows, as it is defined from kRowCount.
static_assert(RowsAreValid());

// Shared by all the text accessors below, so they treat a bad index alike. N is deduced from the
// array that is passed, which means the bound is the table's declared size and cannot be mistyped
// by an accessor. Since N is an int32_t, the comparison with index is signed on both sides. The
// returned pointers refer to string literals, so they stay valid for the whole run and must be
// neither freed nor written through.
template <int32_t N>
const char* Pick(const char* const (&table)[N], int32_t index)
{
    // Both ends are tested because index is signed: -1 would read before the table and N just past
    // its end. With the six join texts, 5 is looked up and 6 gets the fallback. An entry in range
    // is returned as it is. If a count were raised without adding a text, the new slot would hold
    // a null pointer and reach the caller that way, and RowsAreValid would not notice, so raise a
    // count only together with its texts.
    return (index >= 0 && index < N) ? table[index] : "";
}

}  // namespace

// Gives access to the static table by reference, so nothing is copied and the reference stays good
// for the whole run. FirstRow calls this for 0, 1, 2 and so on, which makes the order in which
// kRows is written the order of every search. IsKey calls it with an index that a successful
// search has just produced, so it gets a real row.
const MasterRow& MasterTable::Row(int32_t index)
{
    // kNotFound equals kRowCount, 372, so a failed search passed on unchecked lands on kZeroRow
    // and not past the table. The caller then sees item 0 and server type 0 instead of an error,
    // which is why the index has to be compared with kNotFound first. Both branches name objects
    // of static storage, so the conditional yields a reference to one of them; a temporary zero
    // row would leave the caller with a dangling reference.
    return (index >= 0 && index < kRowCount) ? kRows[index] : kZeroRow;
}

// Row 78 holds 4, which gives vkr_enable counter. Since heads 1 and 2 give equal text, code that
// has to know whether a row reads the lock table must compare headStatement with kHeadSelectLocks
// and not look at the returned string.
const char* MasterTable::HeadStatement(int32_t index) { return Pick(kHeadStatements, index); }
// Row 3 holds 5, which gives syslocks l, alias included. The connecting pieces are reached through
// the same call as the table names: entries 1, 2 and 3 one after the other read from
// master..sysprocesses p. Rows store only the table, so the connecting pieces have to be asked for
// by position.
const char* MasterTable::TailStatement(int32_t index) { return Pick(kTailStatements, index); }
// Row 36 holds 2, the condition on type; Where(1) followed by Where(2) reads where type = "P".
// Entry 7 takes no keyword, as it already starts with its own comma and belongs to a summary
// command. PrintDiTable leaves this field out, so its trace does not show which condition a row
// carries.
const char* MasterTable::Where(int32_t index) { return Pick(kWhereTexts, index); }
// The answer may be one column or a whole list, so it is not always a name that can be compared:
// for row 60, index 112 gives bufsearch_finds, bufsearch_calls. Lists are written both with and
// without a space after the comma, as entries 112 and 114 show, and code that splits them has to
// accept both. In the SQL items the part before the equals sign names the result column, pid in
// pid=p.spid.
const char* MasterTable::ColumnItem(int32_t index) { return Pick(kColumnItems, index); }
// Names with spaces come back with their double quotes as part of the text, as for indexes 4, 7
// and 10, so adding quotes again would double them. Indexes 4 and 5 give equal texts; to tell the
// plain page rows from those with the indid filter, compare counterGroup and not the string.
const char* MasterTable::CounterGroup(int32_t index) { return Pick(kCounterGroups, index); }
// Row 220 holds 2, so GroupBy(1) followed by GroupBy(2) reads group by status. The keyword is the
// same for any grouping, which is why a row stores only the position of the column.
const char* MasterTable::GroupBy(int32_t index) { return Pick(kGroupByTexts, index); }
// Unlike its neighbours, this takes an index that no row field supplies. Valid positions are 0 to
// 4: Separator(1) puts a comma and a space between list entries, Separator(4) joins two conditions
// with and. An index of 5 or more gets the empty text promised in the header, which would run two
// fragments together without any error.
const char* MasterTable::Separator(int32_t index) { return Pick(kSeparators, index); }
// Row 53 holds 3, so OrderBy(1) followed by OrderBy(3) reads order by page, the same column the
// row selects through column item 19. As with the group-by texts, the row stores the column and
// the keyword is a separate entry.
const char* MasterTable::OrderBy(int32_t index) { return Pick(kOrderByTexts, index); }
// The answer depends on which row of an item the search picked. For item 1, SearchMaster(1, row)
// stops at row 1, whose join index is 0; SearchMasterOnTailStmt(1, 3) gives row 2 and with it
// p.spid, and SearchMasterOnTailStmt(1, 5) gives row 3 and l.spid. Pick the row by its table first
// when a particular side of the join is wanted.
const char* MasterTable::Join(int32_t index) { return Pick(kJoinTexts, index); }
// Takes 0 to 98, and these are not column-item positions: add 129 to get from one to the other.
// LockCounter(28) and ColumnItem(157) both give granted_SH_PAGE, while ColumnItem(28) is kpid.
// Mixing up the two numberings raises no error, because 0 to 98 is also in range for ColumnItem.
const char* MasterTable::LockCounter(int32_t index) { return Pick(kLockCounters, index); }
