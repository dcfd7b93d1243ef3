/*
 * pw.h - the common-services layer the library runs on: contexts with a
 * small property store, locales that carry a character-set name, and the
 * one 8-byte date-time layout (its breakdown into calendar fields and its
 * comparison), plus a byte-wise text comparison.
 *
 * Every call returns PW_SUCCEED (1) on success and PW_FAIL (0) otherwise.
 */
#ifndef PW_PW_H
#define PW_PW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* return codes */
#define PW_SUCCEED 1
#define PW_FAIL 0

/* context versions */
#define PW_VERSION_112 112
#define PW_VERSION_GLOBAL 1100

/* actions */
#define PW_GET 33
#define PW_SET 34

/* lengths */
#define PW_NULLTERM (-9)
#define PW_UNUSED (-99999)

/* data types */
#define PW_DATETIME_TYPE 12

/* context properties */
#define PW_USERDATA 9108   /* the owner's address, stored at full pointer width */
#define PW_MESSAGE_CB 9119 /* the common-services message routine */
#define PW_LOC_PROP 9125   /* the context's locale (its contents are copied) */

/* locale properties */
#define PW_SYB_CHARSET 9

/* text comparison option: plain byte order */
#define PW_COMPARE 7441

/* the character set of a context nobody has given one */
#define PW_DEFAULT_CHARSET "iso_1"

/* The date-time layout shared by the whole system: days since 1900-01-01
 * (negative before it) and ticks of 1/300 second since midnight. */
#define PW_TICKS_PER_SECOND 300
#define PW_TICKS_PER_DAY (300 * 86400)
typedef struct {
  int32_t dtdays;
  int32_t dttime;
} PW_DATETIME;

/* Breakdown of a date-time. */
typedef struct {
  int dateyear;    /* 0: e.g. 2026 */
  int datemonth;   /* 1: 0 to 11 */
  int datedmonth;  /* 2: day of month, 1 to 31 */
  int datedyear;   /* 3: day of year, 1 to 366 */
  int datedweek;   /* 4: day of week, 0 Sunday to 6 Saturday */
  int datehour;    /* 5: 0 to 23 */
  int dateminute;  /* 6: 0 to 59 */
  int datesecond;  /* 7: 0 to 59 */
  int datemsecond; /* 8: milliseconds, 0 to 999 */
  int datetzone;   /* 9: minutes east of UTC; always 0 */
} PW_DATEREC;

typedef struct pw_context_s PW_CONTEXT;
typedef struct pw_locale_s PW_LOCALE;

/* The message routine a context may carry; nothing in this layer calls it
 * with anything but a NUL-terminated text. */
typedef int (*PW_MSGFUNC)(PW_CONTEXT *ctx, const char *text);

/* A new context (version PW_VERSION_112); drop it with pw_ctx_drop. */
int pw_ctx_alloc(int version, PW_CONTEXT **ctx);
/* Releases a context made by pw_ctx_alloc; the global context cannot be
 * dropped. */
int pw_ctx_drop(PW_CONTEXT *ctx);
/* The process's global context (version PW_VERSION_GLOBAL); it lives until
 * the process ends. */
int pw_ctx_global(int version, PW_CONTEXT **ctx);

/*
 * Sets (PW_SET) or reads (PW_GET) a context property.
 *  PW_USERDATA:   buffer points to the bytes to store or to receive; buflen
 *                 is their size and must be sizeof(void *) so an address is
 *                 never cut short. outlen (if not null) gets the size stored.
 *  PW_MESSAGE_CB: buffer points to a PW_MSGFUNC variable (the routine to
 *                 install, or where the installed one is written); buflen
 *                 is PW_UNUSED.
 *  PW_LOC_PROP:   buffer is a PW_LOCALE*; set copies its character set into
 *                 the context (so the locale may be dropped afterwards), get
 *                 copies the context's into it; buflen is PW_UNUSED.
 */
int pw_config(PW_CONTEXT *ctx, int action, int property, void *buffer, int32_t buflen,
              int32_t *outlen);

/* A new locale of the context, carrying the context's character set. */
int pw_loc_alloc(PW_CONTEXT *ctx, PW_LOCALE **locale);
int pw_loc_drop(PW_CONTEXT *ctx, PW_LOCALE *locale);

/*
 * Locale property PW_SYB_CHARSET.
 *  PW_SET: buffer holds the name, buflen its length or PW_NULLTERM.
 *  PW_GET: the name is copied into buffer, at most buflen - 1 bytes, and
 *          always NUL-terminated; outlen (if not null) gets the name's full
 *          length without the terminator. Fails when buflen < 1.
 */
int pw_locale(PW_CONTEXT *ctx, int action, PW_LOCALE *locale, int type, char *buffer,
              int32_t buflen, int32_t *outlen);

/* Breaks a date-time (datatype PW_DATETIME_TYPE) into calendar fields.
 * Fails for ticks outside 0 .. PW_TICKS_PER_DAY - 1. */
int pw_dt_crack(PW_CONTEXT *ctx, int datatype, const void *datetime, PW_DATEREC *rec);

/* Builds a date-time from calendar fields (month 0 to 11, milliseconds
 * rounded up to the next tick); the inverse of pw_dt_crack for the servers and
 * tests that produce date-times. Fails for fields out of range. */
int pw_dt_make(int year, int month, int mday, int hour, int minute, int second,
               int msecond, PW_DATETIME *out);

/* *result below, at or above 0 as first is earlier than, equal to or later
 * than second (datatype PW_DATETIME_TYPE). */
int pw_cmp(PW_CONTEXT *ctx, int datatype, const void *first, const void *second, int *result);

/* Byte-wise comparison of two texts (option PW_COMPARE; the locale is not
 * consulted and may be null). Lengths are byte counts or PW_NULLTERM. */
int pw_strcmp(PW_CONTEXT *ctx, PW_LOCALE *locale, int type, const char *first,
              int32_t firstlen, const char *second, int32_t secondlen, int *result);

#ifdef __cplusplus
}
#endif

#endif /* PW_PW_H */
