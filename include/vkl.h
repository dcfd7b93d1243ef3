/*
 * vkl.h - the programming interface of the monitoring library.
 *
 * Usable from C and C++. Every function returns an error code (0 is success)
 * unless its comment says otherwise. Texts the library hands out are malloc
 * copies that the caller frees.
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

/* ---- statistic types, data types, API versions, properties -------------- */

/* ---- error codes ---------------------------------------------------------- */

/* Each code is the index of its message text. */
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
typedef int (*VKL_ERROR_CALLBACK)(int client_id, int code, int severity, int mapped_severity,
                                  int source, const char *message, int function_id);

/* Error callback of clients made by vkl_connect_alloc: client id, command id
 * (the details are read with vkl_get_command_info during the call), user
 * data. The result is ignored. */
typedef int (*VKL_ERROR_CALLBACK_EX)(int client_id, int command_id, void *user_data);

/* ---- functions ------------------------------------------------------------ */

#ifdef __cplusplus
}
#endif

#endif /* VKL_H */
