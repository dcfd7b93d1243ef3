/*
 * nr.h - the client connection library the access layer talks to servers
 * through.
 *
 * Every call that talks to a server (connect, send, results, fetch, close)
 * runs deferred: it returns NR_PENDING at once and completes later, one
 * completion per nr_poll call, on the caller's thread. Out-parameters of a
 * deferred call (result type, rows read, bound buffers, copied lengths and
 * null indicators) are written just before its completion is returned by
 * nr_poll. nr_res_info, nr_describe and nr_bind answer at once.
 *
 * A connection has at most one operation outstanding; starting another
 * returns NR_BUSY. Server and client messages reach the installed routines
 * on the caller's thread, from inside nr_poll (or from inside the call that
 * raised them), in the order they occurred.
 *
 * The context is the common-services context (pw_ctx_alloc); nr_init makes
 * it usable here and nr_exit releases what nr kept for it.
 */
#ifndef NR_NR_H
#define NR_NR_H

#include <stdint.h>

#include "platform/pw/pw.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef PW_CONTEXT NR_CONTEXT;
typedef struct nr_connection NR_CONNECTION;
typedef struct nr_command_s NR_COMMAND;

/* ---- return codes (also the status of a polled completion) ---------- */
#define NR_SUCCEED 1
#define NR_FAIL 0
#define NR_PENDING (-2)
#define NR_QUIET (-3)       /* nothing outstanding */
#define NR_BUSY (-4)        /* an operation is already outstanding */
#define NR_INTERRUPT (-5)
#define NR_CANCELED (-202)
#define NR_ROW_FAIL (-203)
#define NR_END_DATA (-204)
#define NR_END_RESULTS (-205)
#define NR_END_ITEM (-206)
#define NR_TIMED_OUT (-208)

/* ---- actions and lengths --------------------------------------------- */
#define NR_GET 33
#define NR_SET 34
#define NR_UNUSED (-99999)
#define NR_NULLTERM (-9)

/* ---- versions --------------------------------------------------------- */
#define NR_VERSION_112 112

/* ---- callback kinds (nr_callback) -------------------------------------- */
#define NR_CB_SERVERMSG 2
#define NR_CB_CLIENTMSG 3
#define NR_CB_NOTIFICATION 4
#define NR_CB_CHALLENGE 6 /* per connection */

/* ---- context properties (nr_config) ------------------------------------ */
#define NR_PROP_USERDATA 9108     /* void*, length sizeof(void*) (the pw property) */
#define NR_PROP_IO_MODE 9110      /* int32_t; only NR_IO_DEFERRED is offered */
#define NR_PROP_IFILE 9115        /* text: the interfaces file */
#define NR_PROP_LOGIN_TIMEOUT 9116 /* int32_t seconds; 0 or less waits forever */
#define NR_IO_DEFERRED 8113

/* ---- connection properties (nr_con_props) ------------------------------ */
#define NR_CPROP_USERNAME 9100   /* text */
#define NR_CPROP_PASSWORD 9101   /* text */
#define NR_CPROP_APPNAME 9102    /* text */
#define NR_CPROP_PACKETSIZE 9107 /* int32_t */
#define NR_CPROP_USERDATA 9108   /* void*, length sizeof(void*) */
#define NR_CPROP_CHALLENGE 9136  /* int32_t: 1 = answer a security challenge */

/* ---- commands ----------------------------------------------------------- */
#define NR_LANG_CMD 148

/* ---- result types (nr_results) ------------------------------------------ */
#define NR_RES_FIRST 4040
#define NR_RES_ROWS 4040
#define NR_RES_PARAMS 4041
#define NR_RES_COMPUTE 4042
#define NR_RES_STATUS 4043
#define NR_RES_CURSOR 4044
#define NR_RES_DESCRIBE 4045
#define NR_RES_DONE 4046
#define NR_RES_SUCCEED 4047
#define NR_RES_FAIL 4048
#define NR_RES_MSG 4049
#define NR_RES_ROWFMT 4050
#define NR_RES_COMPFMT 4051
#define NR_RES_LAST 4051

/* ---- nr_res_info ---------------------------------------------------------- */
#define NR_INFO_COLUMNS 803 /* int32_t column count of the current result */

/* ---- nr_close ------------------------------------------------------------- */
#define NR_CLOSE_FORCE 301

/* ---- function ids of a polled completion --------------------------------- */
#define NR_FN_CONNECT 1
#define NR_FN_SEND 2
#define NR_FN_RESULTS 3
#define NR_FN_FETCH 4
#define NR_FN_CLOSE 5

/* ---- datatypes of a column ------------------------------------------------ */
#define NR_TYPE_CHAR 0
#define NR_TYPE_BINARY 1
#define NR_TYPE_LONGCHAR 2
#define NR_TYPE_LONGBINARY 3
#define NR_TYPE_TEXT 4
#define NR_TYPE_IMAGE 5
#define NR_TYPE_TINYINT 6   /* 1 byte */
#define NR_TYPE_SMALLINT 7  /* 2 bytes, signed */
#define NR_TYPE_INT 8       /* 4 bytes, signed */
#define NR_TYPE_REAL 9      /* 4-byte float */
#define NR_TYPE_FLOAT 10    /* 8-byte float */
#define NR_TYPE_BIT 11
#define NR_TYPE_DATETIME 12 /* 8 bytes, the PW_DATETIME layout */
#define NR_TYPE_DATETIME4 13
#define NR_TYPE_MONEY 14
#define NR_TYPE_MONEY4 15
#define NR_TYPE_NUMERIC 16
#define NR_TYPE_DECIMAL 17
#define NR_TYPE_VARCHAR 18
#define NR_TYPE_VARBINARY 19

/* ---- client messages ----------------------------------------------------- */
/* Levels of a client message (NR_CLIENTMSG.severity). */
#define NR_SV_INFORM 0
#define NR_SV_API_FAIL 1
#define NR_SV_RETRY_FAIL 2
#define NR_SV_RESOURCE_FAIL 3
#define NR_SV_CONFIG_FAIL 4
#define NR_SV_COMM_FAIL 5
#define NR_SV_INTERNAL_FAIL 6
#define NR_SV_FATAL 7

/* A client message number carries its level in the high byte and its own
 * number in the low byte. */
#define NR_MSGNO(level, number) ((((level) & 0xff) << 8) | ((number) & 0xff))
#define NR_MSG_LEVEL(msgno) (((msgno) >> 8) & 0xff)
#define NR_MSG_NUMBER(msgno) ((msgno) & 0xff)

/* The client messages this library raises. */
#define NR_MSG_USAGE NR_MSGNO(NR_SV_API_FAIL, 1)          /* a call made out of turn */
#define NR_MSG_UNKNOWN_SERVER NR_MSGNO(NR_SV_CONFIG_FAIL, 2) /* name not in the directory */
#define NR_MSG_LOGIN_REFUSED NR_MSGNO(NR_SV_CONFIG_FAIL, 3)  /* the server refused the login */
#define NR_MSG_UNKNOWN_KIND NR_MSGNO(NR_SV_CONFIG_FAIL, 4)   /* no endpoint of that kind */
#define NR_MSG_CONNECTION_LOST NR_MSGNO(NR_SV_COMM_FAIL, 1)  /* 0x0501 */
#define NR_MSG_LOGIN_TIMEOUT NR_MSGNO(NR_SV_COMM_FAIL, 2)    /* no answer within 9116 */

#define NR_MAX_NAME 132
#define NR_MAX_MSG 1024

/* A message of this library about a connection. */
typedef struct {
  int32_t severity;  /* level, NR_SV_INFORM .. NR_SV_FATAL */
  int32_t msgnumber; /* NR_MSGNO(level, number) */
  char msgstring[NR_MAX_MSG]; /* NUL-terminated */
  int32_t msgstringlen;
} NR_CLIENTMSG;

/* A message a server sent. */
typedef struct {
  int32_t msgnumber;
  int32_t state;
  int32_t severity;
  char text[NR_MAX_MSG]; /* NUL-terminated */
  int32_t textlen;
} NR_SERVERMSG;

/* The description of a column (nr_describe) and how to bind it (nr_bind). */
typedef struct {
  char name[NR_MAX_NAME]; /* NUL-terminated when it fits */
  int32_t namelen;        /* the name's full length, which may exceed NR_MAX_NAME */
  int32_t datatype;       /* NR_TYPE_* */
  int32_t format;         /* unused; kept as given */
  int32_t maxlength;      /* width of the column in bytes */
  int32_t count;          /* rows per fetch; 0 or 1 means one */
} NR_DATAFMT;

/* Routines; each returns NR_SUCCEED. */
typedef int32_t (*NR_CLIENTMSG_FUNC)(NR_CONTEXT *ctx, NR_CONNECTION *conn, NR_CLIENTMSG *msg);
typedef int32_t (*NR_SERVERMSG_FUNC)(NR_CONTEXT *ctx, NR_CONNECTION *conn, NR_SERVERMSG *msg);
typedef int32_t (*NR_NOTIF_FUNC)(NR_CONNECTION *conn, const char *name, int32_t namelen);
/* Answers a login's security challenge: challenge/challengelen as the server
 * sent them; the routine writes at most answercap bytes to answer and their
 * number to *answerlen, may set *msgid and outfmt->datatype for the reply,
 * and returns NR_SUCCEED when it has an answer. */
typedef int32_t (*NR_CHALLENGE_FUNC)(NR_CONNECTION *conn, int32_t *msgid, NR_DATAFMT *outfmt,
                                     const uint8_t *challenge, int32_t challengelen,
                                     uint8_t *answer, int32_t answercap, int32_t *answerlen);

/* Makes a common-services context usable here (version NR_VERSION_112). */
int32_t nr_init(NR_CONTEXT *ctx, int32_t version);
/* Drops every connection still open on the context and forgets it. */
int32_t nr_exit(NR_CONTEXT *ctx, int32_t option);

/*
 * Installs (NR_SET) or reads (NR_GET) a routine of the given kind, on the
 * connection when conn is not null, else on the context. func points to a
 * variable of the kind's routine type (NR_CLIENTMSG_FUNC ...); a null func,
 * or a variable holding null, clears it. A connection's own routine wins
 * over the context's.
 */
int32_t nr_callback(NR_CONTEXT *ctx, NR_CONNECTION *conn, int32_t action, int32_t kind,
                    void *func);

/* Context properties NR_PROP_*. Integers: buffer is an int32_t*, buflen
 * sizeof(int32_t) or NR_UNUSED. Texts: buflen the length or NR_NULLTERM.
 * NR_PROP_USERDATA: buffer points to a void*, buflen must be sizeof(void*). */
int32_t nr_config(NR_CONTEXT *ctx, int32_t action, int32_t property, void *buffer,
                  int32_t buflen, int32_t *outlen);

int32_t nr_con_alloc(NR_CONTEXT *ctx, NR_CONNECTION **conn);
/* Connection properties NR_CPROP_*, with the same buffer rules as nr_config;
 * get of a text copies at most buflen - 1 bytes and NUL-terminates. */
int32_t nr_con_props(NR_CONNECTION *conn, int32_t action, int32_t property, void *buffer,
                     int32_t buflen, int32_t *outlen);
/* Looks the server up (registered in code, else the interfaces file) and
 * logs in, deferred. An unknown server fails at once. */
int32_t nr_connect(NR_CONNECTION *conn, const char *server, int32_t len);
/* Closes the connection, deferred; whatever is outstanding on it is
 * cancelled without a completion of its own. */
int32_t nr_close(NR_CONNECTION *conn, int32_t option);
/* Frees the connection; no poll names it afterwards. */
int32_t nr_con_drop(NR_CONNECTION *conn);

int32_t nr_cmd_alloc(NR_CONNECTION *conn, NR_COMMAND **cmd);
/* Stores a language command (type NR_LANG_CMD); nothing is sent yet. */
int32_t nr_command(NR_COMMAND *cmd, int32_t type, const char *text, int32_t len,
                   int32_t option);
int32_t nr_send(NR_COMMAND *cmd);
/* Deferred; the completion writes the result type, or ends with
 * NR_END_RESULTS when the command has no more results. */
int32_t nr_results(NR_COMMAND *cmd, int32_t *restype);
/* NR_INFO_COLUMNS of the current result, at once. */
int32_t nr_res_info(NR_COMMAND *cmd, int32_t type, void *buffer, int32_t buflen,
                    int32_t *outlen);
/* Column item (from 1) of the current result, at once. */
int32_t nr_describe(NR_COMMAND *cmd, int32_t item, NR_DATAFMT *fmt);
/* Binds column item to buffer (fmt->maxlength bytes), copied (bytes written)
 * and indicator (-1 null, 0 value), at once. */
int32_t nr_bind(NR_COMMAND *cmd, int32_t item, NR_DATAFMT *fmt, void *buffer, int32_t *copied,
                int16_t *indicator);
/* Deferred: one row into the bound buffers (*rows 1), or NR_END_DATA. */
int32_t nr_fetch(NR_COMMAND *cmd, int32_t type, int32_t offset, int32_t option, int32_t *rows);
/* Not offered: always fails. */
int32_t nr_cancel(NR_CONNECTION *conn, NR_COMMAND *cmd, int32_t type);
int32_t nr_cmd_drop(NR_COMMAND *cmd);

/*
 * Takes one completion of the context's connections (or of conn only, when
 * it is not null), waiting at most timeout_ms for it: NR_SUCCEED with the
 * connection, command (null for connect and close), function id and status
 * written; NR_QUIET when nothing is outstanding; NR_TIMED_OUT when nothing
 * finished in time; NR_INTERRUPT when a message routine of the completion
 * being delivered dropped or closed its connection (the completion is then
 * void). May be called again from inside a message routine.
 */
int32_t nr_poll(NR_CONTEXT *ctx, NR_CONNECTION *conn, int32_t timeout_ms, NR_CONNECTION **outconn,
                NR_COMMAND **outcmd, int32_t *outfunc, int32_t *outstatus);

#ifdef __cplusplus
}
#endif

#endif /* NR_NR_H */
