/*
 * vkl.h - the programming interface of the monitoring library.
 *
 * Usable from C and C++. Texts the library hands out are malloc copies that
 * the caller frees.
 *
 * Errors. A function's result says only whether it worked: 0 on success,
 * 10 (VKL_ERR_INVALID_CLIENTID) for a client id that is not registered, 1
 * for any other failure. The functions whose comments give other results
 * (VKL_Get_Version, vkl_get_dataitem_type, vkl_config,
 * vkl_change_error_handler, vkl_get_command_info ...) are the exceptions.
 * What went wrong reaches only the client's error callback, one report per
 * condition; a failure often sends its cause first and then the library's
 * own summary (an unknown server: 2 from VKL_SRC_NR, then
 * VKL_ERR_CONNECT_VELKOR from VKL_SRC_LIBRARY). A report carries:
 *  - code: a VKL_ERR_* code when the source is VKL_SRC_LIBRARY; for any
 *    other source the number that source gave (a server's message number,
 *    the client connection library's code), which means something else
 *    than the VKL_ERR_* code of the same value. A live connect to an
 *    unknown server reports 2 and one with a wrong password 3, both from
 *    VKL_SRC_NR; the Zarnex Server's name where the Velkor Server's is
 *    needed gives 2812 from VKL_SRC_ZARNEX;
 *  - severity: VKL_SEV_REFUSED or VKL_SEV_FAILURE for the library's own
 *    reports, the source's own severity otherwise (for the Zarnex and
 *    Velkor Servers 10 is informational, anything else an error);
 *  - mapped severity: every source's severity on one scale,
 *    VKL_MAPPED_SEV_INFO, VKL_MAPPED_SEV_WARNING or VKL_MAPPED_SEV_ERROR;
 *  - source: who raised it, VKL_SRC_*;
 *  - function id: the function or step that raised it (the public
 *    functions 1 to 35, the library's own steps 39 and up; 51 marks a
 *    message passed on from a server or the client connection library);
 *  - message: the code's text (beside each VKL_ERR_* below) or the
 *    source's own text.
 * A client made by vkl_connect gets them as the arguments of its
 * VKL_ERROR_CALLBACK; one made by vkl_connect_alloc reads them inside its
 * VKL_CALLBACK with vkl_get_command_info (VKL_INFO_ERROR_*). A failure met
 * before the client exists reaches the callback with client id 0.
 *
 * These failures report nothing (the result is 1):
 *  - with no callback to report to: vkl_connect_alloc and vkl_connect with a
 *    null callback (or a null clientId), vkl_connect_ex on a client whose
 *    VKL_PROP_ERROR_CALLBACK was set to null;
 *  - vkl_connect_props with an action other than VKL_ACTION_*, a property
 *    outside 1 to 11, or a null buffer (with an outLength) for a property
 *    that is not a text, or to set a text;
 *  - vkl_create_view in historical mode with a null view name;
 *  - vkl_create_filter on VKL_NAME_OBJ_NAME or VKL_NAME_ACT_STP_NAME whose
 *    value has a part with more "%" than the filter allows (one for
 *    VKL_FILTER_EQUAL and VKL_FILTER_NOT_EQUAL, none for the others), such
 *    as "%%"; on any other item the same value is refused with 20;
 *  - vkl_create_recording_session with a null text1, and it or
 *    vkl_create_playback_session with an option code that has no keyword
 *    (see the recording and playback calls);
 *  - a Corvath Server answer that is not one status row of 0 and carries no
 *    message: the call fails with nothing to say (except a playback
 *    refresh, which reports VKL_FAILURE with the status it got, or
 *    VKL_ERR_NO_RESULT_TABLE for an answer without its status row);
 *  - vkl_print_server_commands on a client without views, and the functions
 *    that are not supported (vkl_async_refresh, vkl_cancel,
 *    vkl_get_connection_state, vkl_create_client_view).
 */
#ifndef VKL_H
#define VKL_H

#include <stdint.h>

#if defined(VKL_BUILDING_LIBRARY)
#define VKL_API __attribute__((visibility("default")))
#else
#define VKL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- data item names ---------------------------------------------------- */

/* Public data item name ids; a data item is (name, statistic type). */
#define VKL_NAME_SPID                           1
#define VKL_NAME_KPID                           2
#define VKL_NAME_DATA_CACHE_ID                  3
#define VKL_NAME_DB_ID                          4
#define VKL_NAME_OBJ_ID                         5
#define VKL_NAME_ACT_STP_DB_ID                  6
#define VKL_NAME_ACT_STP_ID                     7
#define VKL_NAME_STP_STMT_NUM                   8
#define VKL_NAME_STP_LINE_NUM                   9
#define VKL_NAME_LOCK_TYPE                      10
#define VKL_NAME_LOCK_RESULT                    11
#define VKL_NAME_LOCK_RESULT_SUMMARY            12
#define VKL_NAME_LOCK_STATUS                    13
#define VKL_NAME_ENGINE_NUM                     14
#define VKL_NAME_PAGE_NUM                       15
#define VKL_NAME_DEV_NAME                       16
#define VKL_NAME_PROC_STATE                     17
#define VKL_NAME_APPLICATION_NAME               18
#define VKL_NAME_LOGIN_NAME                     19
#define VKL_NAME_CUR_APP_NAME                   20
#define VKL_NAME_DB_NAME                        21
#define VKL_NAME_DATA_CACHE_NAME                22
#define VKL_NAME_OWNER_NAME                     23
#define VKL_NAME_OBJ_NAME                       24
#define VKL_NAME_OBJ_TYPE                       25
#define VKL_NAME_ACT_STP_DB_NAME                26
#define VKL_NAME_ACT_STP_OWNER_NAME             27
#define VKL_NAME_ACT_STP_NAME                   28
#define VKL_NAME_APP_EXECUTION_CLASS            29
#define VKL_NAME_BLOCKING_SPID                  30
#define VKL_NAME_CONNECT_TIME                   31
#define VKL_NAME_CPU_BUSY_PCT                   32
#define VKL_NAME_CPU_PCT                        33
#define VKL_NAME_CPU_TIME                       34
#define VKL_NAME_CPU_YIELD                      35
#define VKL_NAME_CUR_ENGINE                     36
#define VKL_NAME_CUR_EXECUTION_CLASS            37
#define VKL_NAME_CUR_PROC_STATE                 38
#define VKL_NAME_CUR_STMT_ACT_STP_DB_ID         39
#define VKL_NAME_CUR_STMT_ACT_STP_DB_NAME       40
#define VKL_NAME_CUR_STMT_ACT_STP_ID            41
#define VKL_NAME_CUR_STMT_ACT_STP_NAME          42
#define VKL_NAME_CUR_STMT_ACT_STP_OWNER_NAME    43
#define VKL_NAME_CUR_STMT_ACT_STP_TEXT          44
#define VKL_NAME_CUR_STMT_BATCH_ID              45
#define VKL_NAME_CUR_STMT_BATCH_TEXT            46
#define VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED    47
#define VKL_NAME_CUR_STMT_CONTEXT_ID            48
#define VKL_NAME_CUR_STMT_CPU_TIME              49
#define VKL_NAME_CUR_STMT_ELAPSED_TIME          50
#define VKL_NAME_CUR_STMT_LINE_NUM              51
#define VKL_NAME_CUR_STMT_LOCKS_GRANTED_IMMED   52
#define VKL_NAME_CUR_STMT_LOCKS_GRANTED_WAITED  53
#define VKL_NAME_CUR_STMT_LOCKS_NOT_GRANTED     54
#define VKL_NAME_CUR_STMT_NUM                   55
#define VKL_NAME_CUR_STMT_PAGE_IO               56
#define VKL_NAME_CUR_STMT_PAGE_LOGICAL_READ     57
#define VKL_NAME_CUR_STMT_PAGE_PHYSICAL_READ    58
#define VKL_NAME_CUR_STMT_PAGE_WRITE            59
#define VKL_NAME_CUR_STMT_QUERY_PLAN_TEXT       60
#define VKL_NAME_CUR_STMT_START_TIME            61
#define VKL_NAME_CUR_STMT_TEXT_BYTE_OFFSET      62
#define VKL_NAME_DATA_CACHE_CONTENTION          63
#define VKL_NAME_DATA_CACHE_EFFICIENCY          64
#define VKL_NAME_DATA_CACHE_HIT                 65
#define VKL_NAME_DATA_CACHE_HIT_PCT             66
#define VKL_NAME_DATA_CACHE_LARGE_IO_DENIED     67
#define VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED  68
#define VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED  69
#define VKL_NAME_DATA_CACHE_MISS                70
#define VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY 71
#define VKL_NAME_DATA_CACHE_REF_AND_REUSE       72
#define VKL_NAME_DATA_CACHE_REUSE               73
#define VKL_NAME_DATA_CACHE_REUSE_DIRTY         74
#define VKL_NAME_DATA_CACHE_SIZE                75
#define VKL_NAME_DEADLOCK_CNT                   76
#define VKL_NAME_DEMAND_LOCK                    77
#define VKL_NAME_DEV_HIT                        78
#define VKL_NAME_DEV_HIT_PCT                    79
#define VKL_NAME_DEV_IO                         80
#define VKL_NAME_DEV_MISS                       81
#define VKL_NAME_DEV_READ                       82
#define VKL_NAME_DEV_WRITE                      83
#define VKL_NAME_HOST_NAME                      84
#define VKL_NAME_LOCK_CONTENTION_PCT            85
#define VKL_NAME_LOCK_CNT                       86
#define VKL_NAME_LOCK_HIT_PCT                   87
#define VKL_NAME_LOCK_STATUS_CNT                88
#define VKL_NAME_LOCK_WAIT_TIME                 89
#define VKL_NAME_LOCKS_BEING_BLOCKED_CNT        90
#define VKL_NAME_LOCKS_GRANTED_IMMED            91
#define VKL_NAME_LOCKS_GRANTED_WAITED           92
#define VKL_NAME_LOCKS_NOT_GRANTED              93
#define VKL_NAME_LOG_CONTENTION_PCT             94
#define VKL_NAME_MEM_CODE_SIZE                  95
#define VKL_NAME_MEM_KERNEL_STRUCT_SIZE         96
#define VKL_NAME_MEM_PAGE_CACHE_SIZE            97
#define VKL_NAME_MEM_PROC_BUFFER                98
#define VKL_NAME_MEM_PROC_HEADER                99
#define VKL_NAME_MEM_SERVER_STRUCT_SIZE         100
#define VKL_NAME_MOST_ACT_DEV_IO                101
#define VKL_NAME_MOST_ACT_DEV_NAME              102
#define VKL_NAME_NET_BYTE_IO                    103
#define VKL_NAME_NET_BYTES_RCVD                 104
#define VKL_NAME_NET_BYTES_SENT                 105
#define VKL_NAME_NET_DEFAULT_PKT_SIZE           106
#define VKL_NAME_NET_MAX_PKT_SIZE               107
#define VKL_NAME_NET_PKT_SIZE_RCVD              108
#define VKL_NAME_NET_PKT_SIZE_SENT              109
#define VKL_NAME_NET_PKTS_RCVD                  110
#define VKL_NAME_NET_PKTS_SENT                  111
#define VKL_NAME_NUM_ENGINES                    112
#define VKL_NAME_NUM_PROCESSES                  113
#define VKL_NAME_PAGE_HIT_PCT                   114
#define VKL_NAME_PAGE_INDEX_LOGICAL_READ        115
#define VKL_NAME_PAGE_INDEX_PHYSICAL_READ       116
#define VKL_NAME_PAGE_LOGICAL_READ              117
#define VKL_NAME_PAGE_IO                        118
#define VKL_NAME_PAGE_PHYSICAL_READ             119
#define VKL_NAME_PAGE_WRITE                     120
#define VKL_NAME_PROC_STATE_CNT                 121
#define VKL_NAME_TIMESTAMP                      122
#define VKL_NAME_TIMESTAMP_DATIM                123
#define VKL_NAME_ELAPSED_TIME                   124
#define VKL_NAME_ZARNEX_SERVER_NAME             125
#define VKL_NAME_ZARNEX_SERVER_VERSION          126
#define VKL_NAME_STP_CPU_TIME                   127
#define VKL_NAME_STP_ELAPSED_TIME               128
#define VKL_NAME_STP_EXECUTION_CLASS            129
#define VKL_NAME_STP_HIT_PCT                    130
#define VKL_NAME_STP_LINE_TEXT                  131
#define VKL_NAME_STP_NUM_TIMES_EXECUTED         132
#define VKL_NAME_STP_LOGICAL_READ               133
#define VKL_NAME_STP_PHYSICAL_READ              134
#define VKL_NAME_THREAD_EXCEEDED_MAX            135
#define VKL_NAME_THREAD_EXCEEDED_MAX_PCT        136
#define VKL_NAME_THREAD_MAX_USED                137
#define VKL_NAME_TIME_WAITED_ON_LOCK            138
#define VKL_NAME_XACT                           139
#define VKL_NAME_XACT_DELETE                    140
#define VKL_NAME_XACT_DELETE_DEFERRED           141
#define VKL_NAME_XACT_DELETE_DIRECT             142
#define VKL_NAME_XACT_INSERT                    143
#define VKL_NAME_XACT_INSERT_CLUSTERED          144
#define VKL_NAME_XACT_INSERT_HEAP               145
#define VKL_NAME_XACT_SELECT                    146
#define VKL_NAME_XACT_UPDATE                    147
#define VKL_NAME_XACT_UPDATE_DEFERRED           148
#define VKL_NAME_XACT_UPDATE_DIRECT             149
#define VKL_NAME_XACT_UPDATE_EXPENSIVE          150
#define VKL_NAME_XACT_UPDATE_IN_PLACE           151
#define VKL_NAME_XACT_UPDATE_NOT_IN_PLACE       152

/* ---- statistic types, data types, API versions, properties -------------- */

/* Statistic types. Each data item name allows some of them only; the pair
 * (name, statistic type) exists when vkl_get_dataitem_type gives it a data
 * type other than 0, and a view with a pair that does not exist is refused
 * (16). The common cases:
 *  - identifiers, names, states and texts (VKL_NAME_SPID, VKL_NAME_LOGIN_NAME,
 *    VKL_NAME_DB_NAME, VKL_NAME_PROC_STATE ...): VKL_STAT_VALUE_SAMPLE only;
 *  - counts (VKL_NAME_PAGE_IO, VKL_NAME_XACT, VKL_NAME_LOCK_CNT,
 *    VKL_NAME_NET_BYTES_SENT ...): the two values (long) and the two rates
 *    (double);
 *  - percentages and times (VKL_NAME_CPU_PCT, VKL_NAME_CPU_BUSY_PCT,
 *    VKL_NAME_CPU_TIME, VKL_NAME_DATA_CACHE_HIT_PCT ...): the two values
 *    (double);
 *  - VKL_NAME_LOCK_WAIT_TIME, VKL_NAME_STP_CPU_TIME and
 *    VKL_NAME_STP_ELAPSED_TIME: the two values and the two averages. */
#define VKL_STAT_VALUE_SAMPLE  1
#define VKL_STAT_VALUE_SESSION 2
#define VKL_STAT_RATE_SAMPLE   3
#define VKL_STAT_RATE_SESSION  4
#define VKL_STAT_AVG_SAMPLE    5
#define VKL_STAT_AVG_SESSION   6

/* Data types of a data item; 0 means the (name, statistic) pair does not exist */
#define VKL_DI_TYPE_CHARP  1 /* text */
#define VKL_DI_TYPE_DATIM  2 /* date-time (VKL_DATETIME) */
#define VKL_DI_TYPE_DOUBLE 3 /* double */
#define VKL_DI_TYPE_ENUMS  4 /* enumeration code (int) */
#define VKL_DI_TYPE_TOP_N  5 /* never an item's type: the int N of a VKL_FILTER_TOP_N filter */
#define VKL_DI_TYPE_LONG   6 /* 32-bit signed */

/* API versions of a client */
#define VKL_API_VER_NONE    0
#define VKL_API_VER_PRE11_1 1 /* clients made by vkl_connect */
#define VKL_API_VER_11_1    2 /* clients made by vkl_connect_alloc */

/* Connect properties (vkl_connect_props) */
#define VKL_PROP_APPNAME        1
#define VKL_PROP_ERROR_CALLBACK 2
#define VKL_PROP_IFILE          3
#define VKL_PROP_LOGIN_TIMEOUT  4
#define VKL_PROP_PACKETSIZE     5
#define VKL_PROP_PASSWORD       6
#define VKL_PROP_SERVERMODE     7
#define VKL_PROP_SERVERNAME     8
#define VKL_PROP_SPARE          9
#define VKL_PROP_USERDATA       10
#define VKL_PROP_USERNAME       11

/* ---- error reports: sources, severities, codes ---------------------------- */

/* Sources of a report: who raised it. A code's meaning depends on it. */
#define VKL_SRC_UNKNOWN_SERVER 0 /* a server of none of the three known types */
#define VKL_SRC_CORVATH        1 /* the Corvath Server: its own message numbers */
#define VKL_SRC_LIBRARY        2 /* this library: the VKL_ERR_* codes below */
#define VKL_SRC_NR             3 /* the client connection library: its own codes */
#define VKL_SRC_ZARNEX         4 /* the Zarnex Server: its own message numbers */
#define VKL_SRC_VELKOR         5 /* the Velkor Server: its own message numbers */

/* Severities of the library's own reports (other sources give their own). */
#define VKL_SEV_REFUSED 2 /* refused or put up with; the client carries on (18, 30 ...) */
#define VKL_SEV_FAILURE 3 /* the work failed */

/* Mapped severities: every source's severity on one scale. */
#define VKL_MAPPED_SEV_INFO    1 /* an informational message of a server */
#define VKL_MAPPED_SEV_WARNING 2 /* refused or warned; the client carries on */
#define VKL_MAPPED_SEV_ERROR   3 /* an error */

/* Codes of the library's own reports (source VKL_SRC_LIBRARY); each is the
 * index of its message text. */
#define VKL_SUCCESS 0                          /* "Success." */
#define VKL_FAILURE 1                          /* "Failure." */
#define VKL_ERR_NO_MEMORY 2                    /* "Failure to allocate memory." */
#define VKL_ERR_CONNECTION 3                   /* "Connection error." */
#define VKL_ERR_CONNECT_VELKOR 4               /* "Unable to connect to Velkor Server." */
#define VKL_ERR_CONNECT_ZARNEX 5               /* "Unable to connect to Zarnex Server." */
#define VKL_ERR_NO_RESULT_TABLE 6              /* "Result Table was expected but not received." */
#define VKL_ERR_INVALID_LOGIN 7                /* "Invalid username/password specified." */
#define VKL_ERR_INVALID_PARAMETER 8            /* "Invalid parameter specified." */
#define VKL_ERR_INVALID_CACHE 9                /* "Invalid Cache." */
#define VKL_ERR_INVALID_CLIENTID 10            /* "Invalid ClientId or ClientId does not exist." */
#define VKL_ERR_INVALID_COMMANDID 11           /* "Invalid CommandId or CommandId does not exist." */
#define VKL_ERR_INVALID_VIEWID 12              /* "Invalid ViewId." */
#define VKL_ERR_INVALID_DATAITEM_NAME 13       /* "Invalid DataItem Name." */
#define VKL_ERR_INVALID_DATAITEM_STATTYPE 14   /* "Invalid DataItem StatType." */
#define VKL_ERR_INVALID_DATAITEM_STRUCT 15     /* "Invalid DataItem Struct." */
#define VKL_ERR_DATAITEM_MISMATCH 16           /* "DataItem Name/StatType mismatch." */
#define VKL_ERR_INVALID_DATAITEM_COMBINATION 17 /* "Invalid DataItem combination." */
#define VKL_ERR_INVALID_DATATYPE 18            /* "Invalid Datatype." */
#define VKL_ERR_INVALID_VALUE_COUNT 19         /* "Invalid value count." */
#define VKL_ERR_INVALID_FILTER_VALUE 20        /* "Invalid filter value." */
#define VKL_ERR_INVALID_FILTER_RANGE 21        /* "Invalid filter range." */
#define VKL_ERR_MULTIPLE_FILTERS 22            /* "DataItem contains filter, ..." */
#define VKL_ERR_INVALID_COMPOSITE_FILTER 23    /* "Invalid composite filter." */
#define VKL_ERR_INVALID_SERVER_MODE 24         /* "Invalid server mode for this action." */
#define VKL_ERR_MISSING_DATAITEM 25            /* "Missing DataItem." */
#define VKL_ERR_INVALID_FILTERID 26            /* "Invalid FilterId." */
#define VKL_ERR_INVALID_ALARMID 27             /* "Invalid AlarmId." */
#define VKL_ERR_INVALID_ALARM_VALUE 28         /* "Invalid alarm value." */
#define VKL_ERR_INVALID_ALARM_DATAITEM 29      /* "Invalid DataItem Name for alarm." */
#define VKL_ERR_INVALID_SEQUENCE 30            /* "Invalid API Function Invocation Sequence." */
#define VKL_ERR_INVALID_API_CALL 31            /* "Invalid API Function Call." */
#define VKL_ERR_INVALID_PROPERTY 32            /* "Invalid Property." */
#define VKL_ERR_INVALID_INFOTYPE_CONTEXT 33    /* "Invalid Context for Requested Infotype." */
#define VKL_ERR_CONNECTION_NOT_CLOSED 34       /* "Connection has not been closed." */
#define VKL_ERR_ARITHMETIC_OVERFLOW 35         /* "Arithmetic overflow." */
#define VKL_ERR_LOGIN_SETUP 36                 /* "Error on login - check that ..." */
#define VKL_ERR_INTERNAL 37                    /* "Internal error." */

/* ---- types ---------------------------------------------------------------- */

/* A data item: a name id and a statistic type. */
typedef struct {
  int name;
  int stat;
} VKL_DATAITEM;

/* The one 8-byte date-time layout: days since 1900-01-01 and ticks of
 * 1/300 second since midnight. */
typedef struct {
  int32_t days;
  int32_t ticks;
} VKL_DATETIME;

/* One value of any data type (8 bytes). */
typedef union {
  VKL_DATETIME datetime;
  double d;
  int32_t l;
  int i;
  char *s;
} VKL_VALUE;

#ifdef __cplusplus
static_assert(sizeof(VKL_DATETIME) == 8, "VKL_DATETIME is 8 bytes");
static_assert(sizeof(VKL_VALUE) == 8, "VKL_VALUE is 8 bytes");
#endif

/* Error callback of clients made by vkl_connect: client id, error code,
 * severity, mapped severity, source, message (valid during the call only),
 * function id. The result is ignored. */
typedef int (*VKL_ERROR_CALLBACK)(int clientId, int errorCode, int severity, int mappedSeverity,
                                  int source, const char *message, int functionId);

/* Error callback of clients made by vkl_connect_alloc: client id, command id
 * (the details are read with vkl_get_command_info during the call), user
 * data. The result is ignored. */
typedef int (*VKL_CALLBACK)(int clientId, int commandId, void *userData);

/* ---- filters and alarms --------------------------------------------------- */

/* Filter types of vkl_create_filter: a row passes when the item's value ... */
#define VKL_FILTER_EQUAL       1 /* matches one of the values (text: one "%" wildcard) */
#define VKL_FILTER_NOT_EQUAL   2 /* matches none of the values */
#define VKL_FILTER_LOWER_LIMIT 3 /* is not less than the one value */
#define VKL_FILTER_UPPER_LIMIT 4 /* is not greater than the one value */
#define VKL_FILTER_RANGE       5 /* lies within the two values, both included */
#define VKL_FILTER_TOP_N       6 /* is among the N largest (one int N, VKL_DI_TYPE_TOP_N) */

/* Action types of vkl_create_alarm. */
#define VKL_ALARM_ACTION_EXECUTE  1 /* the Corvath Server acts on it (historical) */
#define VKL_ALARM_ACTION_LOG      2 /* the Corvath Server logs it (historical) */
#define VKL_ALARM_ACTION_CALLBACK 3 /* the library calls the client back (live) */

/* One key column of the data buffer in the row that fired: the key's data
 * item, its name text, its data type and its value (a text pointer, double,
 * int or long by data type; zero for other types). Valid during the
 * callback only. */
typedef struct {
  VKL_DATAITEM item;
  const char *name;
  int dataType;
  VKL_VALUE value;
} VKL_ALARM_KEY;

/* Alarm callback of clients made by vkl_connect. Every pointer is valid
 * during the call only. The result is ignored. */
typedef int (*VKL_ALARM_CALLBACK)(int clientId, int viewId, int alarmId, void *userData,
                                  const char *actionText, const char *timeStamp,
                                  const VKL_DATAITEM *item, const char *itemName,
                                  const char *statName, int valueDataType,
                                  const VKL_VALUE *value, const VKL_VALUE *threshold,
                                  const char *serverName, int keyCount,
                                  const VKL_ALARM_KEY *keys);

/* ---- clients: connect properties, server modes, command information ------ */

/* Properties of vkl_config. */
#define VKL_CONFIG_SAMPLE_DATA 2 /* int: 1 serves the library's built-in sample data */

/* Actions of vkl_connect_props. */
#define VKL_ACTION_SET   0
#define VKL_ACTION_GET   1
#define VKL_ACTION_CLEAR 2

/* Server modes (VKL_PROP_SERVERMODE, vkl_connect). */
#define VKL_SERVER_MODE_LIVE       1 /* Velkor Server and Zarnex Server (default) */
#define VKL_SERVER_MODE_HISTORICAL 2 /* Corvath Server */

/* Information types of vkl_get_command_info. 1 to 9 belong to alarm
 * entries, 11 to 16 to error entries. */
#define VKL_INFO_ALARM_ACTION          1  /* text */
#define VKL_INFO_ALARM_ID              2  /* int */
#define VKL_INFO_ALARM_VALUE           3  /* 8 bytes (VKL_VALUE) */
#define VKL_INFO_ALARM_DATAITEM        4  /* VKL_DATAITEM *, malloc copy */
#define VKL_INFO_ALARM_ROW             5  /* int */
#define VKL_INFO_ALARM_THRESHOLD       6  /* 8 bytes (VKL_VALUE) */
#define VKL_INFO_ALARM_TIME            7  /* text "yyyy/mm/dd hh:mm:ss" */
#define VKL_INFO_ALARM_DATATYPE        8  /* int */
#define VKL_INFO_ALARM_VIEWID          9  /* int */
#define VKL_INFO_RESERVED              10 /* int, always 0 */
#define VKL_INFO_ERROR_MAPPED_SEVERITY 11 /* int */
#define VKL_INFO_ERROR_MESSAGE         12 /* text */
#define VKL_INFO_ERROR_CODE            13 /* int */
#define VKL_INFO_ERROR_SEVERITY        14 /* int */
#define VKL_INFO_ERROR_SOURCE          15 /* int */
#define VKL_INFO_ERROR_FUNCTIONID      16 /* int */

/* ---- server access: server types and command types ------------------------ */

/* Which server a command goes to. */
#define VKL_SERVER_T_CV  0 /* Corvath Server */
#define VKL_SERVER_T_VKR 2 /* Velkor Server */
#define VKL_SERVER_T_ZN  3 /* Zarnex Server */

/* How a command is driven and which handler keeps its result tables. */
#define VKL_COMMAND_T_BLOCKING 0
#define VKL_COMMAND_T_COUNTER  1
#define VKL_COMMAND_T_SNAPSHOT 2
#define VKL_COMMAND_T_SUMMARY  3

/* ---- functions ------------------------------------------------------------ */

/* The library's version text as a new malloc copy in *text (the caller
 * frees it). 1 when text is null or the copy cannot be made. */
VKL_API int VKL_Get_Version(char **text);

/* The data type (VKL_DI_TYPE_*, 0 when the pair does not exist) of a public
 * data item. 1 for a null argument, a name outside 0..152 or a statistic
 * type outside 0..6 (*type is then 0). */
VKL_API int vkl_get_dataitem_type(const VKL_DATAITEM *item, int *type);

/* As vkl_get_dataitem_type for any catalog name 0..327, public or not. */
VKL_API int vkl_get_priv_dataitem_type(int name, int stat, int *type);

/* -- clients: making, configuring and ending them --
 *
 * Value buffers (vkl_connect_props, vkl_config, vkl_get_command_info) always
 * point at the value itself:
 *  - text set:   a `const char *` variable holding the text; length is its
 *                number of characters, or -1 for "up to the terminator";
 *                never more than up to the terminator is read;
 *  - text get:   a `char *` variable that receives a malloc copy (the caller
 *                frees it); *outLength (when given) gets its length without
 *                the terminator; the buffer may be null to ask for the
 *                length alone;
 *  - integer:    an `int` (VKL_PROP_LOGIN_TIMEOUT, VKL_PROP_PACKETSIZE,
 *                VKL_PROP_SERVERMODE);
 *  - pointer:    a `void *` (VKL_PROP_SPARE, VKL_PROP_USERDATA), stored at
 *                full width;
 *  - callback:   a `VKL_CALLBACK` (VKL_PROP_ERROR_CALLBACK), stored at full
 *                width.
 * The password can be set and cleared but never read back.
 *
 * Threads. Make the calls for one client from one thread at a time. Any
 * threads may call at once on different clients, and whatever two threads
 * do with one client id (or with the ids of each other's clients) corrupts
 * nothing, frees nothing that is in use, and never blocks:
 *  - Calls on different clients never wait for each other. No call holds
 *    anything shared between clients while it waits on its server or runs
 *    an application callback: a client whose server is slow to answer (a
 *    call waits for its own server's answer, there is no command time-out)
 *    or whose callback waits for another thread, even for that thread's
 *    call on another client, holds up no other client.
 *  - A call with a client id while another thread is inside a call on the
 *    same client (a connect, a close, a callback running there ...) is
 *    refused at once: it does nothing and reports code 30 ("Invalid API
 *    Function Invocation Sequence.", severity 3, source 2) with the
 *    function's id (0 for a function without one, such as vkl_config or
 *    vkl_set_charset). The report reaches the client's callback on the
 *    refused thread only; for an 11.1 client, vkl_get_command_info reads it
 *    there under command id 0 like any other report, even if the other
 *    thread drops the client meanwhile, and the other thread's reports are
 *    not disturbed. The function then fails as it does otherwise (1; none
 *    for vkl_change_error_handler); vkl_get_command_info returns 30 and
 *    reports nothing. Try again once the other call has returned. Nothing
 *    waits, so a callback that waits for another thread cannot deadlock.
 *  - A call from inside one of the client's own callbacks (an error, alarm
 *    or refresh callback), on the thread the callback runs on:
 *     - goes ahead when it only reads or sets what the library keeps:
 *       vkl_get_row_count, vkl_get_dataitem_value, vkl_get_command_info,
 *       vkl_connect_props, vkl_config, vkl_set_charset,
 *       vkl_change_error_handler, vkl_print_server_commands, the data-type
 *       look-ups, and a live client's vkl_create_filter, vkl_create_alarm
 *       and vkl_create_alarm_ex (nothing is sent for them);
 *     - is refused before anything is sent when it would send to a server
 *       or free what the call whose callback is running still uses: it
 *       returns 1 and reports code 30 (severity 3, source 2) with its
 *       function id. These are vkl_create_view, vkl_refresh,
 *       vkl_refresh_ex, vkl_drop_view, vkl_drop_filter, vkl_drop_alarm, a
 *       historical client's vkl_create_filter, vkl_create_alarm and
 *       vkl_create_alarm_ex, every recording and playback function
 *       (vkl_create_recording_session, vkl_initiate_recording,
 *       vkl_terminate_recording, vkl_create_playback_session,
 *       vkl_initiate_playback, vkl_terminate_playback,
 *       vkl_delete_historical_data_files), vkl_connect_ex, vkl_close and
 *       vkl_disconnect. Make them once the outer call has returned: the
 *       outer call keeps its own request and answer, and every later call
 *       gets its own;
 *     - vkl_connect_drop of a client still connected reports 34
 *       ("Connection has not been closed.", severity 2), as it does
 *       anywhere before vkl_close; of a client not connected, 30.
 *    A failing call made there reports through the callback again, nested;
 *    once that report's callback has returned, the outer callback reads its
 *    own details again (an 11.1 client's vkl_get_command_info under command
 *    id 0; a pre-11.1 callback's text stays as it was handed over).
 *  - No other thread can call on a client before it is fully built:
 *    vkl_connect_alloc's client is complete when its id can be found, and
 *    vkl_connect's client refuses calls (30) until vkl_connect has sent its
 *    trace flag. A drop of an id that another thread has just been given
 *    removes the client (0), finds none (10) or is refused (1, 30); the
 *    thread given the id is not disturbed.
 *  - Once a client is dropped or disconnected, every later call with its id
 *    returns 10 (or the function's own failure value); ids are never reused.
 */

/* A new client of API version 11.1 (not yet connected) in *clientId. The
 * callback is required: a null callback or clientId gives 1 and no client,
 * with nothing reported. */
VKL_API int vkl_connect_alloc(VKL_CALLBACK callback, int *clientId);
/* A new client of API version before 11.1, connected on success. A null
 * password or interfaces file stands for an empty text. Failures met before
 * the client is registered (unknown server, refused login ...) reach the
 * callback with client id 0. */
VKL_API int vkl_connect(int serverMode, const char *server, const char *user,
                        const char *password, const char *interfacesFile,
                        VKL_ERROR_CALLBACK callback, int packetSize, int loginTimeout,
                        int *clientId);
/* Sets (VKL_ACTION_SET), reads (VKL_ACTION_GET) or clears (VKL_ACTION_CLEAR)
 * a connect property (VKL_PROP_*). 0, 1 for any failure, 10 for an unknown
 * client. */
VKL_API int vkl_connect_props(int clientId, int action, int property, void *buffer, int length,
                              int *outLength);
/* Connects an 11.1 client with its properties. In live mode
 * VKL_PROP_SERVERNAME names the Velkor Server (which names the Zarnex Server
 * it monitors); the Zarnex Server's own name fails (2812 from
 * VKL_SRC_ZARNEX, then VKL_ERR_CONNECT_ZARNEX). Refused (1, code 30
 * reported) while another call on the same client is in progress: from
 * inside one of the client's callbacks, or on another thread (see "Threads"
 * above).
 * A live connect that fails after the login (loading the catalog, making
 * the counter set or the trace flag) leaves the client connected, its
 * reports saying why: end it with vkl_close, since vkl_connect_drop refuses
 * a connected client (34). One that fails before or at the login, and a
 * historical connect that fails, leaves the client unconnected, and
 * vkl_close on it reports 3 ("Connection error."). To end the client
 * whatever the outcome without that report, set VKL_PROP_ERROR_CALLBACK to
 * null for the vkl_close, as examples/quickstart.c does. */
VKL_API int vkl_connect_ex(int clientId);
/* Ends the connection of an 11.1 client; the client keeps its properties
 * and may connect again. reserved is not used. Refused (1, code 30 reported)
 * while another call on the same client is in progress: from inside one of
 * the client's callbacks, or on another thread (see "Threads" above). */
VKL_API int vkl_close(int clientId, void *reserved);
/* Removes an 11.1 client once it is closed. A client still connected is
 * refused first, with code 34 (severity 2), also from inside one of its own
 * callbacks. Otherwise, like vkl_disconnect, it is refused (1, code 30
 * reported) while another call on the same client is in progress: from
 * inside one of the client's callbacks, or on another thread; the caller
 * may try again once that call has returned (see "Threads" above). */
VKL_API int vkl_connect_drop(int clientId);
/* Closes and removes a client made by vkl_connect. Refused (1, code 30
 * reported) while another call on the same client is in progress: from
 * inside one of the client's callbacks, or on another thread. */
VKL_API int vkl_disconnect(int clientId);
/* Sets a configuration property of the client: VKL_CONFIG_SAMPLE_DATA, the
 * only one that can be set, is on when *(int *)buffer is 1 and off for any
 * other value. action, length and outLength are not used. 0, or 1 for any
 * other property (37 is reported) and for an unknown client (not 10). */
VKL_API int vkl_config(int clientId, int action, int property, void *buffer, int length,
                       int *outLength);
/* Installs a new error callback for a client made by vkl_connect; the
 * previous one, or null on failure. */
VKL_API VKL_ERROR_CALLBACK vkl_change_error_handler(int clientId, VKL_ERROR_CALLBACK callback);
/* The character set name that the client's next live connect uses. */
VKL_API int vkl_set_charset(int clientId, const char *charset);
/* The default character set name as a malloc copy in *charset. */
VKL_API int vkl_get_charset(char **charset);
/* The data type of a vkl_config property's value in *type: 0 (no value) for
 * property 1, which cannot be set, and VKL_DI_TYPE_ENUMS (an int) for
 * VKL_CONFIG_SAMPLE_DATA. 1 for a null type or any other property. */
VKL_API int vkl_get_property_type(int property, int *type);
/* Not supported: always 1 (10 for an unknown client); *state is not written. */
VKL_API int vkl_get_connection_state(int clientId, int *state);
/* Not supported: always 1 (10 for an unknown client). */
VKL_API int vkl_async_refresh(int clientId, void *arg1, void *arg2, void *arg3, void *arg4,
                              void *arg5);
/* Not supported: always 1 (10 for an unknown client). */
VKL_API int vkl_cancel(int clientId, void *arg1, void *arg2);
/* Not supported: always 1. */
VKL_API int vkl_create_client_view(void *arg1, void *arg2, void *arg3, void *arg4, void *arg5,
                                   void *arg6, void *arg7);

/* One detail (VKL_INFO_*) of the error or alarm whose callback is running,
 * under its command id (0). Returns its code directly: 0, 2, 8, 10, 11, 31,
 * 33 or 37. */
VKL_API int vkl_get_command_info(int clientId, int commandId, int infoType, void *buffer,
                                 int *outLength);

/* -- historical mode: recording and playback on the Corvath Server --
 *
 * For a client connected with VKL_PROP_SERVERMODE 2. Each returns 0 when the
 * server accepted the request and 1 otherwise, 10 for an unknown client. A
 * request the server refuses is reported with its message (source
 * VKL_SRC_CORVATH; the simulated server's is 30002, giving the reason); a
 * client in live mode gets 24, one not connected 3 (vkl_terminate_recording:
 * 37). Texts go to the server as single arguments, quoted as needed; a null
 * or empty optional text is sent as NULL. Options are codes of the Corvath
 * keywords: protection 1 private, 2 public; error option 1 continue, 2 halt;
 * script type 0 orvane_script, 1 no_script; deletion option 0 delete,
 * 1 retain; summarization 0 Entire, 1 Actual, 3 Raw, or 2 to summarize by
 * interval (seconds); allow 0 allow, 1 disallow; missing data 0 skip,
 * 1 show; target 0 client, 1 file. An option without a keyword fails the
 * call before anything is sent, without a report (vkl_terminate_recording
 * reports 8). Where the server decides what an argument means, the comments
 * below say what the simulated Corvath Server of sim/ does with it.
 *
 * A recording: vkl_create_recording_session, vkl_create_view (named) with
 * its filters and alarms, vkl_initiate_recording, later
 * vkl_terminate_recording. A playback: vkl_create_playback_session,
 * vkl_create_view for each view to play, vkl_initiate_playback, one
 * vkl_refresh_ex per step, vkl_terminate_playback. A historical client's
 * views, filters and alarms cannot be dropped (24), and a refresh outside a
 * running playback is refused: 30 with no views (so during a recording,
 * which drops them), 24 with views, the server's refusal once a playback
 * session exists but has not started.
 */

/* Defines a recording session, to which the views, filters and alarms
 * created next belong. text1 is required (null fails without a report) and
 * names the session (the simulated server refuses an empty name); number
 * is sent as a signed integer (the simulated server takes it as the seconds
 * between two samples, 1 to 86400); text3 to text5 are optional texts for
 * the server (the simulated one keeps none); protection, errorOption and
 * scriptType are keyword codes as above (the simulated server only checks
 * them). *sessionId is set to 0, then, when the call succeeds, to the new
 * session's id as the server gives it; a null sessionId is refused with 8. */
VKL_API int vkl_create_recording_session(int clientId, const char *text1, int number,
                                         const char *text3, const char *text4,
                                         const char *text5, int protection, int errorOption,
                                         int scriptType, int *sessionId);
/* Starts the recording on the server and drops the client's views (view ids
 * start again at 1): the recording runs on the server until it is
 * terminated, whether or not the client stays connected. The server takes
 * the samples itself; the library sends nothing for them. The simulated
 * server has no clock of its own: it takes the first sample here and one
 * more at every request it receives from any connection (a refused one and
 * another client's connect too), each reading the monitored server's model
 * at its current step, which moves only when a live client refreshes. Until
 * another session is defined the simulated server refuses new views,
 * filters and alarms, and the deletion of the session's data. */
VKL_API int vkl_initiate_recording(int clientId);
/* Ends the running recording sessionId (on the simulated server, any
 * client's): deletionOption 0 deletes its data, 1 retains it for playback. */
VKL_API int vkl_terminate_recording(int clientId, int sessionId, int deletionOption);
/* Defines a playback session over count recorded sessions (on the simulated
 * server: ended and retained), played in the order given (count below 1 or
 * a null array: 8 reported). text1, text2 and text3 are optional texts for the server;
 * summarization (with interval), allow, missingData and target say how the
 * server plays the data back, protection and scriptType as for a
 * recording (the simulated server checks these keywords but plays every
 * recorded sample as it was); deletionOption 0 deletes the played sessions'
 * data when the playback ends, 1 keeps it. The last argument is ignored;
 * pass 0. Once accepted, the client plays back: the views created next are
 * played back (no combination check); the simulated server plays each pair
 * from the recorded view of the same name, else from the first recorded
 * view that holds it, and a pair no recorded view holds reads 0 or empty. */
VKL_API int vkl_create_playback_session(int clientId, const int *sessionIds, int count,
                                        const char *text1, const char *text2,
                                        int summarization, int interval, int allow,
                                        int missingData, int target, const char *text3,
                                        int protection, int scriptType, int deletionOption,
                                        int unused);
/* Starts the playback (the simulated server then refuses new views). Each
 * vkl_refresh_ex (vkl_refresh) moves it on by sampleCount samples and fills
 * every view with the last of them. sampleCount must be at least 1, or -1
 * (sent as 4294967295) for the last sample: the simulated server refuses 0,
 * and a step past the last sample. A played-back view shows only what was recorded: see
 * "Recording and playback" in README.md for the simulated server's. */
VKL_API int vkl_initiate_playback(int clientId);
/* Ends the playback (vkl_close does too). The client's views keep their last
 * values and a refresh is refused (24): the client no longer plays back,
 * even if the server refused this. */
VKL_API int vkl_terminate_playback(int clientId);
/* Deletes the recorded data of the sessions firstId to lastId; the server
 * refuses a range with none, and a session being recorded or played. */
VKL_API int vkl_delete_historical_data_files(int clientId, int firstId, int lastId);

/* ---- views, refresh and read-back ---------------------------------------
 * A view is a list of data items (name, statistic type) of one client; each
 * refresh takes one sample of every view of the client, and the values are
 * read back by row until the next refresh. These functions return 0 done,
 * 1 failure (reported through the client's error callback) or 10 for a
 * client id that is not registered. From inside one of the client's own
 * callbacks, vkl_create_view, a refresh and vkl_drop_view are refused with
 * code 30 and change nothing; the reads go ahead (see "Threads" above).
 *
 * What a reader meets:
 *  - a view has no rows until its first refresh: vkl_get_row_count and
 *    vkl_get_dataitem_value fail before it (30 reported);
 *  - rows come in the order of the view's key (process id for a
 *    per-process view), also under a top-N filter, which keeps the N rows of
 *    largest value but does not order them: sort them yourself;
 *  - a login name (VKL_NAME_LOGIN_NAME) ends in "*" for a process that was
 *    already there at the client's first refresh; an equal or not-equal
 *    filter on login names matches it with or without the "*". */

/* Refresh callback of clients made by vkl_connect: client id, the user
 * argument given to vkl_refresh, and the text "Called From vkl_refresh".
 * Called once after every refresh that succeeded. */
typedef int (*VKL_REFRESH_CALLBACK)(int clientId, void *userArg, const char *text);

/* Creates a view of count items; *viewId gets its id (1, 2, 3 ...). The
 * view name is used in historical mode only. The view is announced to the
 * server as it is made, so from inside one of the client's callbacks the
 * call is refused (1, code 30 reported) before anything is sent. */
VKL_API int vkl_create_view(int clientId, const VKL_DATAITEM *items, int count, const char *viewName,
                            int *viewId);
/* Drops a live view. The Velkor Server cannot switch off the summaries the
 * view enabled; the next view of the connection that asks for the same
 * summaries takes them over and starts them afresh, so its values begin at
 * its creation and views made and dropped again and again cost no more. */
VKL_API int vkl_drop_view(int clientId, int viewId);
/* One sample of every view (clients made by vkl_connect; the callback is
 * required). sampleCount matters in playback only: the samples to move on
 * by, at least 1 (see vkl_initiate_playback). */
VKL_API int vkl_refresh(int clientId, void *userArg, VKL_REFRESH_CALLBACK callback, int sampleCount);
/* The same for clients made by vkl_connect_alloc, without a callback. */
VKL_API int vkl_refresh_ex(int clientId, int sampleCount);
/* The rows of the view's last refresh. */
VKL_API int vkl_get_row_count(int clientId, int viewId, int *rowCount);
/* The value of the item in a row (from 0) of the view's last refresh. A text
 * value (value->s) is a malloc'd copy that the caller frees. */
VKL_API int vkl_get_dataitem_value(int clientId, int viewId, const VKL_DATAITEM *item, int row,
                                   VKL_VALUE *value);
/* Writes, for every view, the statements and commands it sends (one line
 * each, exactly as sent, under a line naming the view) to standard error
 * and to the trace hook. A view with VKL_NAME_CUR_STMT_QUERY_PLAN_TEXT also
 * sends, at each refresh, one plan query per row ("select show_plan(...)",
 * built from the row's process and current statement); those are not
 * listed. 1 for a client without views, and for a client id that is not
 * registered. */
VKL_API int vkl_print_server_commands(int clientId);

/* -- filters and alarms on a live view --
 *
 * Each returns 0, 1 (the failure is reported) or 10 for an unknown client.
 */

/* A filter (VKL_FILTER_*) on one data item of the view, active from the
 * next refresh; values holds valueCount 8-byte slots of valueDataType (a
 * text pointer, date-time, double, int or long). A value of an object-name
 * filter reads "database.owner.object", "database.object" or "object".
 * A data item carries one filter at most. *filterId gets its id. */
VKL_API int vkl_create_filter(int clientId, int viewId, const VKL_DATAITEM *item, int filterType,
                              const VKL_VALUE *values, int valueCount, int valueDataType,
                              int *filterId);
/* Refused (30) from inside one of the client's callbacks. */
VKL_API int vkl_drop_filter(int clientId, int viewId, int filterId);
/* An alarm on one data item of the view: after every refresh each row whose
 * value is not less than *threshold (a double for value data type 3, a long
 * for 6) calls the callback. For clients made by vkl_connect;
 * vkl_create_alarm_ex is the same for clients made by vkl_connect_alloc,
 * whose callback reads the details with vkl_get_command_info. Alarm ids are
 * numbered per view. */
VKL_API int vkl_create_alarm(int clientId, int viewId, const VKL_DATAITEM *item,
                             const VKL_VALUE *threshold, int valueDataType, int actionType,
                             const char *actionText, void *userData,
                             VKL_ALARM_CALLBACK callback, int *alarmId);
VKL_API int vkl_create_alarm_ex(int clientId, int viewId, const VKL_DATAITEM *item,
                                const VKL_VALUE *threshold, int valueDataType, int actionType,
                                const char *actionText, void *userData, VKL_CALLBACK callback,
                                int *alarmId);
/* Refused (30) from inside one of the client's callbacks. */
VKL_API int vkl_drop_alarm(int clientId, int viewId, int alarmId);

#ifdef __cplusplus
}
#endif

#endif /* VKL_H */
