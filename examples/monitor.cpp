// The example monitor: connects live to the Velkor Server VELKOR_SIM,
// creates four views (the monitored server's name and version, a server
// summary, the processes by CPU use, the engines), refreshes them every few seconds for a few rounds and prints
// each view as an aligned table headed by the data items' display names.
// With --sample it asks the library for its built-in sample data instead
// and shows views of that: data caches, processes and server-wide values.
// The servers are found through the interfaces file in $ORVANE; the login is
// monitor / monitor unless VKL_EXAMPLE_USER and VKL_EXAMPLE_PASSWORD say
// otherwise. It uses the public header only, as an application would; the
// display names are the application's own labels for the data items.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vkl.h"

namespace {

// Command-line options become one monitoring session: main parses them, prints the library version
// and calls Monitor, which connects a client, creates the views and then refreshes and prints them
// round by round. A Monitored entry holds a view's definition and, once the view is created, the
// id by which PrintView reads its rows. PrintView collects all cells as text before printing,
// since sorting and column widths depend on them. OnError prints the library's error details,
// while return codes decide the exit status. After a connection attempt the client is closed first
// and dropped second.
struct PublicItem {
  int name;
  const char* constant;
  const char* label;
};

// The # operator takes the argument before macro expansion, so the constant's spelling survives
// beside its value: ITEM(VKL_NAME_SPID, "Process ID") gives {VKL_NAME_SPID, "VKL_NAME_SPID",
// "Process ID"}. The macro is undefined again right after the table.
#define ITEM(name, label) {name, #name, label}

// Searched from the top by Label, so the order has no effect on the result as long as each name
// occurs once. An item used in a view but absent here is headed "?".
constexpr PublicItem kItems[] = {
    ITEM(VKL_NAME_SPID, "Process ID"),
    ITEM(VKL_NAME_KPID, "Kernel Process ID"),
    ITEM(VKL_NAME_DATA_CACHE_ID, "Cache ID"),
    ITEM(VKL_NAME_DB_ID, "Database ID"),
    ITEM(VKL_NAME_OBJ_ID, "Object ID"),
    ITEM(VKL_NAME_ACT_STP_DB_ID, "Procedure Database ID"),
    ITEM(VKL_NAME_ACT_STP_ID, "Procedure ID"),
    ITEM(VKL_NAME_STP_STMT_NUM, "Procedure Statement Number"),
    ITEM(VKL_NAME_STP_LINE_NUM, "Procedure Line Number"),
    ITEM(VKL_NAME_LOCK_TYPE, "Lock Type"),
    ITEM(VKL_NAME_LOCK_RESULT, "Lock Result"),
    ITEM(VKL_NAME_LOCK_RESULT_SUMMARY, "Lock Results Summarized"),
    ITEM(VKL_NAME_LOCK_STATUS, "Lock Status"),
    ITEM(VKL_NAME_ENGINE_NUM, "Engine Number"),
    ITEM(VKL_NAME_PAGE_NUM, "Page Number"),
    ITEM(VKL_NAME_DEV_NAME, "Device Name"),
    ITEM(VKL_NAME_PROC_STATE, "Process State"),
    ITEM(VKL_NAME_APPLICATION_NAME, "Application Name"),
    ITEM(VKL_NAME_LOGIN_NAME, "Login Name"),
    ITEM(VKL_NAME_CUR_APP_NAME, "Current Application Name"),
    ITEM(VKL_NAME_DB_NAME, "Database Name"),
    ITEM(VKL_NAME_DATA_CACHE_NAME, "Cache Name"),
    ITEM(VKL_NAME_OWNER_NAME, "Owner Name"),
    ITEM(VKL_NAME_OBJ_NAME, "Object Name"),
    ITEM(VKL_NAME_OBJ_TYPE, "Object Type"),
    ITEM(VKL_NAME_ACT_STP_DB_NAME, "Procedure Database Name"),
    ITEM(VKL_NAME_ACT_STP_OWNER_NAME, "Procedure Owner Name"),
    ITEM(VKL_NAME_ACT_STP_NAME, "Procedure Name"),
    ITEM(VKL_NAME_APP_EXECUTION_CLASS, "Application Execution Class"),
    ITEM(VKL_NAME_BLOCKING_SPID, "Blocking Process ID"),
    ITEM(VKL_NAME_CONNECT_TIME, "Connect Time"),
    ITEM(VKL_NAME_CPU_BUSY_PCT, "CPU Busy Percent"),
    ITEM(VKL_NAME_CPU_PCT, "CPU Percent"),
    ITEM(VKL_NAME_CPU_TIME, "CPU Time"),
    ITEM(VKL_NAME_CPU_YIELD, "CPU Yields"),
    ITEM(VKL_NAME_CUR_ENGINE, "Current Engine"),
    ITEM(VKL_NAME_CUR_EXECUTION_CLASS, "Current Execution Class"),
    ITEM(VKL_NAME_CUR_PROC_STATE, "Current Process State"),
    ITEM(VKL_NAME_CUR_STMT_ACT_STP_DB_ID, "Current Stmt Procedure Database ID"),
    ITEM(VKL_NAME_CUR_STMT_ACT_STP_DB_NAME, "Current Stmt Procedure Database Name"),
    ITEM(VKL_NAME_CUR_STMT_ACT_STP_ID, "Current Stmt Procedure ID"),
    ITEM(VKL_NAME_CUR_STMT_ACT_STP_NAME, "Current Stmt Procedure Name"),
    ITEM(VKL_NAME_CUR_STMT_ACT_STP_OWNER_NAME, "Current Stmt Procedure Owner Name"),
    ITEM(VKL_NAME_CUR_STMT_ACT_STP_TEXT, "Current Stmt Procedure Text"),
    ITEM(VKL_NAME_CUR_STMT_BATCH_ID, "Current Stmt Batch ID"),
    ITEM(VKL_NAME_CUR_STMT_BATCH_TEXT, "Current Stmt Batch Text"),
    ITEM(VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED, "Current Stmt Batch Text Enabled"),
    ITEM(VKL_NAME_CUR_STMT_CONTEXT_ID, "Current Stmt Context ID"),
    ITEM(VKL_NAME_CUR_STMT_CPU_TIME, "Current Stmt Cpu Time"),
    ITEM(VKL_NAME_CUR_STMT_ELAPSED_TIME, "Current Stmt Elapsed Time"),
    ITEM(VKL_NAME_CUR_STMT_LINE_NUM, "Current Stmt Line Number"),
    ITEM(VKL_NAME_CUR_STMT_LOCKS_GRANTED_IMMED, "Current Stmt Locks Granted Immediately"),
    ITEM(VKL_NAME_CUR_STMT_LOCKS_GRANTED_WAITED, "Current Stmt Locks Granted After Wait"),
    ITEM(VKL_NAME_CUR_STMT_LOCKS_NOT_GRANTED, "Current Stmt Locks Not Granted"),
    ITEM(VKL_NAME_CUR_STMT_NUM, "Current Stmt Number"),
    ITEM(VKL_NAME_CUR_STMT_PAGE_IO, "Current Stmt Page I/O"),
    ITEM(VKL_NAME_CUR_STMT_PAGE_LOGICAL_READ, "Current Stmt Logical Reads"),
    ITEM(VKL_NAME_CUR_STMT_PAGE_PHYSICAL_READ, "Current Stmt Physical Reads"),
    ITEM(VKL_NAME_CUR_STMT_PAGE_WRITE, "Current Stmt Page Writes"),
    ITEM(VKL_NAME_CUR_STMT_QUERY_PLAN_TEXT, "Current Stmt Query Plan Text"),
    ITEM(VKL_NAME_CUR_STMT_START_TIME, "Current Stmt Start Time"),
    ITEM(VKL_NAME_CUR_STMT_TEXT_BYTE_OFFSET, "Current Stmt Batch Text Byte Offset"),
    ITEM(VKL_NAME_DATA_CACHE_CONTENTION, "Cache Spinlock Contention"),
    ITEM(VKL_NAME_DATA_CACHE_EFFICIENCY, "Cache Efficiency"),
    ITEM(VKL_NAME_DATA_CACHE_HIT, "Cache Hits"),
    ITEM(VKL_NAME_DATA_CACHE_HIT_PCT, "Cache Hit Pct"),
    ITEM(VKL_NAME_DATA_CACHE_LARGE_IO_DENIED, "Large I/O Denied"),
    ITEM(VKL_NAME_DATA_CACHE_LARGE_IO_PERFORMED, "Large I/O Performed"),
    ITEM(VKL_NAME_DATA_CACHE_LARGE_IO_REQUESTED, "Large I/O Requested"),
    ITEM(VKL_NAME_DATA_CACHE_MISS, "Cache Misses"),
    ITEM(VKL_NAME_DATA_CACHE_PREFETCH_EFFICIENCY, "Cache Prefetch Efficiency"),
    ITEM(VKL_NAME_DATA_CACHE_REF_AND_REUSE, "Cache Refer And Reuse"),
    ITEM(VKL_NAME_DATA_CACHE_REUSE, "Cache Reuse"),
    ITEM(VKL_NAME_DATA_CACHE_REUSE_DIRTY, "Cache Reuse Dirty"),
    ITEM(VKL_NAME_DATA_CACHE_SIZE, "Cache Size"),
    ITEM(VKL_NAME_DEADLOCK_CNT, "Deadlock Count"),
    ITEM(VKL_NAME_DEMAND_LOCK, "Demand Lock"),
    ITEM(VKL_NAME_DEV_HIT, "Device Hits"),
    ITEM(VKL_NAME_DEV_HIT_PCT, "Device Hit Percent"),
    ITEM(VKL_NAME_DEV_IO, "Device I/O"),
    ITEM(VKL_NAME_DEV_MISS, "Device Misses"),
    ITEM(VKL_NAME_DEV_READ, "Device Reads"),
    ITEM(VKL_NAME_DEV_WRITE, "Device Writes"),
    ITEM(VKL_NAME_HOST_NAME, "Host Name"),
    ITEM(VKL_NAME_LOCK_CONTENTION_PCT, "Lock Contention Percent"),
    ITEM(VKL_NAME_LOCK_CNT, "Lock Count"),
    ITEM(VKL_NAME_LOCK_HIT_PCT, "Lock Hit Percent"),
    ITEM(VKL_NAME_LOCK_STATUS_CNT, "Lock Status Count"),
    ITEM(VKL_NAME_LOCK_WAIT_TIME, "Lock Wait Time"),
    ITEM(VKL_NAME_LOCKS_BEING_BLOCKED_CNT, "Locks Being Blocked Count"),
    ITEM(VKL_NAME_LOCKS_GRANTED_IMMED, "Locks Granted Immediately"),
    ITEM(VKL_NAME_LOCKS_GRANTED_WAITED, "Locks Granted After Wait"),
    ITEM(VKL_NAME_LOCKS_NOT_GRANTED, "Locks Not Granted"),
    ITEM(VKL_NAME_LOG_CONTENTION_PCT, "Log Contention Percent"),
    ITEM(VKL_NAME_MEM_CODE_SIZE, "Code Memory Size"),
    ITEM(VKL_NAME_MEM_KERNEL_STRUCT_SIZE, "Kernel Structures Memory Size"),
    ITEM(VKL_NAME_MEM_PAGE_CACHE_SIZE, "Page Cache Size"),
    ITEM(VKL_NAME_MEM_PROC_BUFFER, "Procedure Buffer Size"),
    ITEM(VKL_NAME_MEM_PROC_HEADER, "Procedure Header Size"),
    ITEM(VKL_NAME_MEM_SERVER_STRUCT_SIZE, "Server Structures Size"),
    ITEM(VKL_NAME_MOST_ACT_DEV_IO, "Most Active Device I/O"),
    ITEM(VKL_NAME_MOST_ACT_DEV_NAME, "Most Active Device Name"),
    ITEM(VKL_NAME_NET_BYTE_IO, "Net I/O Bytes"),
    ITEM(VKL_NAME_NET_BYTES_RCVD, "Net Bytes Received"),
    ITEM(VKL_NAME_NET_BYTES_SENT, "Net Bytes Sent"),
    ITEM(VKL_NAME_NET_DEFAULT_PKT_SIZE, "Net Default Packet Size"),
    ITEM(VKL_NAME_NET_MAX_PKT_SIZE, "Net Max Packet Size"),
    ITEM(VKL_NAME_NET_PKT_SIZE_RCVD, "Net Packet Size Received"),
    ITEM(VKL_NAME_NET_PKT_SIZE_SENT, "Net Packet Size Sent"),
    ITEM(VKL_NAME_NET_PKTS_RCVD, "Net Packets Received"),
    ITEM(VKL_NAME_NET_PKTS_SENT, "Net Packets Sent"),
    ITEM(VKL_NAME_NUM_ENGINES, "Number of Engines"),
    ITEM(VKL_NAME_NUM_PROCESSES, "Number of Processes"),
    ITEM(VKL_NAME_PAGE_HIT_PCT, "Page Hit Percent"),
    ITEM(VKL_NAME_PAGE_INDEX_LOGICAL_READ, "Index Logical Reads"),
    ITEM(VKL_NAME_PAGE_INDEX_PHYSICAL_READ, "Index Physical Reads"),
    ITEM(VKL_NAME_PAGE_LOGICAL_READ, "Logical Page Reads"),
    ITEM(VKL_NAME_PAGE_IO, "Page I/O"),
    ITEM(VKL_NAME_PAGE_PHYSICAL_READ, "Physical Page Reads"),
    ITEM(VKL_NAME_PAGE_WRITE, "Page Writes"),
    ITEM(VKL_NAME_PROC_STATE_CNT, "Process State Count"),
    ITEM(VKL_NAME_TIMESTAMP, "Timestamp"),
    ITEM(VKL_NAME_TIMESTAMP_DATIM, "Timestamp Datim"),
    ITEM(VKL_NAME_ELAPSED_TIME, "Elapsed Time"),
    ITEM(VKL_NAME_ZARNEX_SERVER_NAME, "Zarnex Server Name"),
    ITEM(VKL_NAME_ZARNEX_SERVER_VERSION, "Zarnex Server Version"),
    ITEM(VKL_NAME_STP_CPU_TIME, "Procedure CPU Time"),
    ITEM(VKL_NAME_STP_ELAPSED_TIME, "Procedure Elapsed Time"),
    ITEM(VKL_NAME_STP_EXECUTION_CLASS, "Procedure Execution Class"),
    ITEM(VKL_NAME_STP_HIT_PCT, "Procedure Hit Percent"),
    ITEM(VKL_NAME_STP_LINE_TEXT, "Procedure Line Text"),
    ITEM(VKL_NAME_STP_NUM_TIMES_EXECUTED, "Procedure Execution Count"),
    ITEM(VKL_NAME_STP_LOGICAL_READ, "Procedure Logical Reads"),
    ITEM(VKL_NAME_STP_PHYSICAL_READ, "Procedure Physical Reads"),
    ITEM(VKL_NAME_THREAD_EXCEEDED_MAX, "Thread Exceeded Max"),
    ITEM(VKL_NAME_THREAD_EXCEEDED_MAX_PCT, "Thread Exceeded Max Percent"),
    ITEM(VKL_NAME_THREAD_MAX_USED, "Thread Max Used"),
    ITEM(VKL_NAME_TIME_WAITED_ON_LOCK, "Time Waited on Lock"),
    ITEM(VKL_NAME_XACT, "Transactions"),
    ITEM(VKL_NAME_XACT_DELETE, "Rows Deleted"),
    ITEM(VKL_NAME_XACT_DELETE_DEFERRED, "Rows Deleted Deferred"),
    ITEM(VKL_NAME_XACT_DELETE_DIRECT, "Rows Deleted Direct"),
    ITEM(VKL_NAME_XACT_INSERT, "Rows Inserted"),
    ITEM(VKL_NAME_XACT_INSERT_CLUSTERED, "Rows Inserted Clustered"),
    ITEM(VKL_NAME_XACT_INSERT_HEAP, "Rows Inserted Heap"),
    ITEM(VKL_NAME_XACT_SELECT, "Select Statements"),
    ITEM(VKL_NAME_XACT_UPDATE, "Rows Updated"),
    ITEM(VKL_NAME_XACT_UPDATE_DEFERRED, "Rows Updated Deferred"),
    ITEM(VKL_NAME_XACT_UPDATE_DIRECT, "Rows Updated Directly"),
    ITEM(VKL_NAME_XACT_UPDATE_EXPENSIVE, "Rows Updated Expensive"),
    ITEM(VKL_NAME_XACT_UPDATE_IN_PLACE, "Rows Updated In Place"),
    ITEM(VKL_NAME_XACT_UPDATE_NOT_IN_PLACE, "Rows Updated Not In Place"),
};

#undef ITEM

// A linear search is enough because PrintView calls it once per column, not once per cell. The
// returned text is a string literal, so the caller neither copies nor frees it.
const char* Label(int name) {
  for (const PublicItem& item : kItems)
    if (item.name == name) return item.label;
  return "?";
}

// Keeps columns apart that show the same item with different statistics. In the server summary
// VKL_NAME_XACT appears twice, headed "Transactions" and "Transactions (session)".
const char* StatSuffix(int stat) {
  switch (stat) {
    case VKL_STAT_VALUE_SESSION: return " (session)";
    case VKL_STAT_RATE_SAMPLE: return " /s";
    case VKL_STAT_RATE_SESSION: return " /s (session)";
    case VKL_STAT_AVG_SAMPLE: return " avg";
    case VKL_STAT_AVG_SESSION: return " avg (session)";
    // VKL_STAT_VALUE_SAMPLE ends up here and gets the bare label, as does any statistic without a
    // case of its own.
    default: return "";
  }
}

// The error callback: the details are read while it runs.
int OnError(int clientId, int commandId, void* userData) {
  (void)userData;
  // The results of the four queries below are not checked, so these starting values are what gets
  // printed when a detail cannot be read.
  int code = 0;
  int source = 0;
  int function = 0;
  char* text = nullptr;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &code, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_SOURCE, &source, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_FUNCTIONID, &function, nullptr);
  // The message comes back as a separately allocated string that this callback has to free.
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MESSAGE, &text, nullptr);
  // A null passed to %s is undefined behaviour, so a missing message is printed as empty text.
  std::fprintf(stderr, "vkl_monitor: error %d (source %d, function %d): %s\n", code, source,
               function, text != nullptr ? text : "");
  // Freed after the print that uses it; free accepts null, so no test is needed when there was no
  // message.
  std::free(text);
  return 0;
}

// A variable that is set but empty counts as unset, so VKL_EXAMPLE_USER="" still logs in as
// monitor. The result is a copy, independent of the environment.
std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

// The property call takes the address of a pointer to the text, not the text itself, hence the
// local variable. That pointer refers into value, which stays alive for the length of the call.
// True means the library returned 0.
bool SetText(int client, int property, const std::string& value) {
  const char* text = value.c_str();
  return vkl_connect_props(client, VKL_ACTION_SET, property, &text, -1, nullptr) == 0;
}

struct Monitored {
  const char* title;
  // The order here is the order of the printed columns, and sortColumn is an index into it.
  std::vector<VKL_DATAITEM> items;
  int sortColumn;  // rows by this column, largest first; -1 as they come
  // Filled in by vkl_create_view. The default lets the view lists leave it out and end at
  // sortColumn.
  int viewId = 0;
};

// One cell as text, by the pair's data type.
std::string CellText(int client, int view, const VKL_DATAITEM& item, int row) {
  // Stays 0 if the type cannot be found, since the call's result is not checked.
  int type = 0;
  vkl_get_dataitem_type(&item, &type);
  // Zeroed first, so that the pointer member is null rather than indeterminate if the call leaves
  // it alone.
  VKL_VALUE value{};
  // A cell that cannot be read becomes "?" and the rest of the table is still printed.
  if (vkl_get_dataitem_value(client, view, &item, row, &value) != 0) return "?";
  // Large enough for ordinary numbers; snprintf cuts longer text, such as a huge double in %.2f
  // form, instead of writing past the end.
  char buffer[64];
  switch (type) {
    // The string is owned by the caller: it is copied first and freed afterwards, in that order. A
    // null string gives an empty cell.
    case VKL_DI_TYPE_CHARP: {
      std::string text = value.s != nullptr ? value.s : "";
      std::free(value.s);
      return text;
    }
    case VKL_DI_TYPE_DOUBLE: std::snprintf(buffer, sizeof buffer, "%.2f", value.d); break;
    // The cast makes the argument match %ld whatever integer type the member has.
    case VKL_DI_TYPE_LONG: std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value.l)); break;
    case VKL_DI_TYPE_ENUMS: std::snprintf(buffer, sizeof buffer, "%d", value.i); break;
    // Shown as the two raw fields, not as a calendar date: 45000 days and 300 ticks print as
    // "45000/300".
    case VKL_DI_TYPE_DATIM:
      std::snprintf(buffer, sizeof buffer, "%d/%d", static_cast<int>(value.datetime.days),
                    static_cast<int>(value.datetime.ticks));
      break;
    default: return "-";
  }
  // The return type turns the local buffer into a std::string before the buffer goes out of scope.
  return buffer;
}

// Works on the printed text, so sorting uses the rounded value: 12.501 and 12.504 are both "12.50"
// and tie. Text without a leading number, such as "?" or "-", counts as 0.
double SortKey(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void PrintView(int client, const Monitored& m) {
  int rows = 0;
  // Skips this view without a line on stdout; the other views are still printed and the exit
  // status is unaffected.
  if (vkl_get_row_count(client, m.viewId, &rows) != 0) return;
  std::vector<std::string> heads;
  for (const VKL_DATAITEM& item : m.items) heads.push_back(std::string(Label(item.name)) + StatSuffix(item.stat));
  std::vector<std::vector<std::string>> cells;
  // Each row gets exactly one cell per item, in item order. The width and sort steps below index
  // by column and depend on that.
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> line;
    for (const VKL_DATAITEM& item : m.items) line.push_back(CellText(client, m.viewId, item, r));
    cells.push_back(std::move(line));
  }
  // The sort is stable, so rows with equal keys keep the order in which the library gave them.
  // With -1 the rows are left as they came.
  if (m.sortColumn >= 0)
    std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
      // Greater-than puts the largest value first. It has to stay strict, because std::stable_sort
      // requires that equal elements compare false.
      return SortKey(a[m.sortColumn]) > SortKey(b[m.sortColumn]);
    });
  std::vector<size_t> widths;
  // Starting from the heading lengths gives each column a width even when the view has no rows,
  // and leaves one entry per column for the loop below.
  for (const std::string& h : heads) widths.push_back(h.size());
  for (const auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].size());
  std::printf("%s (%d rows)\n", m.title, rows);
  // Headings are padded on the right and cells on the left, to the same width. "CPU Percent" has
  // 11 characters, so a cell of "7.25" gets seven spaces in front. Widths count bytes, as printf
  // does.
  for (size_t c = 0; c < heads.size(); ++c) std::printf("%s%-*s", c ? "  " : "  ", static_cast<int>(widths[c]), heads[c].c_str());
  std::printf("\n");
  for (const auto& line : cells) {
    for (size_t c = 0; c < line.size(); ++c) std::printf("%s%*s", c ? "  " : "  ", static_cast<int>(widths[c]), line[c].c_str());
    std::printf("\n");
  }
  std::printf("\n");
}

// The stream is a parameter because --help is an answer for stdout while a bad option is an error
// for stderr. The ranges and defaults in the text repeat values in main and must be changed
// together with them.
void Usage(FILE* out) {
  std::fprintf(out,
               "usage: vkl_monitor [--interval SECONDS] [--rounds N] [--once] [--sample] [--help]\n"
               "\n"
               "A live monitor of the Zarnex Server that the Velkor Server VELKOR_SIM watches\n"
               "(found through the interfaces file in $ORVANE). It creates four views:\n"
               "the monitored server (its name and version), the server summary (CPU\n"
               "busy percent, transactions), the processes by CPU use (process ID,\n"
               "login, CPU percent, page I/O per sample and per session) and the\n"
               "engines (engine number, CPU busy percent), refreshes them every SECONDS\n"
               "seconds (default 1) for N rounds (default 3) and prints each view\n"
               "as a table headed by the data items' display names.\n"
               "\n"
               "  --interval SECONDS  the time between two refreshes (0 to 3600)\n"
               "  --rounds N          the number of refreshes (1 to 100000)\n"
               "  --once              one refresh, printed, then exit\n"
               "  --sample            the library's built-in sample data instead: views of\n"
               "                      the data caches, the processes and server-wide values\n"
               "  --help              this text\n"
               "\n"
               "The login is monitor / monitor unless VKL_EXAMPLE_USER and\n"
               "VKL_EXAMPLE_PASSWORD say otherwise.\n");
}

// A whole-number option value in [low, high]; false for anything else.
bool NumberOf(const char* text, long low, long high, long* out) {
  // Without this test an empty argument would pass as 0, since strtol returns 0 and leaves end at
  // the terminator; 0 is a valid interval.
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // Trailing characters make the whole value invalid, so "5s" is refused rather than read as 5. A
  // number too large for long is clamped by strtol to a limit of the type, which lies outside the
  // ranges used here. On failure out keeps its old value.
  if (*end != '\0' || v < low || v > high) return false;
  *out = v;
  return true;
}

// The views over the library's built-in sample data.
std::vector<Monitored> SampleViews() {
  return {
      {"Sample data caches",
       {{VKL_NAME_DATA_CACHE_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_DATA_CACHE_SIZE, VKL_STAT_VALUE_SAMPLE},
        {VKL_NAME_DATA_CACHE_HIT, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_DATA_CACHE_HIT_PCT, VKL_STAT_VALUE_SAMPLE}},
       -1},
      {"Sample processes",
       {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CUR_APP_NAME, VKL_STAT_VALUE_SAMPLE}},
       -1},
      {"Sample server values",
       {{VKL_NAME_TIMESTAMP, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_THREAD_EXCEEDED_MAX, VKL_STAT_VALUE_SAMPLE},
        {VKL_NAME_CUR_STMT_BATCH_TEXT_ENABLED, VKL_STAT_VALUE_SAMPLE}},
       -1},
  };
}

// Returns the process exit status: 0 when all rounds were refreshed, 1 otherwise. Each early
// return after the allocation has to release the client itself; later failures clear ok and share
// the cleanup at the end.
int Monitor(long interval, long rounds, bool sample) {
  int client = 0;
  // The callback is given at allocation, so errors from the property calls onwards can be reported
  // through OnError. If this call fails there is no client to drop.
  if (vkl_connect_alloc(OnError, &client) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot make a client\n");
    return 1;
  }
  const std::string user = Setting("VKL_EXAMPLE_USER", "monitor");
  // Not const, unlike user, because its contents are replaced once the properties are set.
  std::string password = Setting("VKL_EXAMPLE_PASSWORD", "monitor");
  int mode = VKL_SERVER_MODE_LIVE;
  // The chain stops at the first property that fails. The server mode is an integer and is passed
  // by its address, so it cannot go through SetText.
  const bool set = SetText(client, VKL_PROP_USERNAME, user) &&
                   SetText(client, VKL_PROP_PASSWORD, password) &&
                   SetText(client, VKL_PROP_APPNAME, "vkl_monitor") &&
                   SetText(client, VKL_PROP_SERVERNAME, "VELKOR_SIM") &&
                   vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr) == 0;
  // Replaces the local copy with zero characters of the same length, whether or not the properties
  // were accepted. It must stay below the last SetText that reads the password, and nothing after
  // it may use the value.
  password.assign(password.size(), '\0');
  if (!set) {
    std::fprintf(stderr, "vkl_monitor: cannot set the connect properties\n");
    // No connection has been tried yet, so there is a client to drop but nothing to close.
    vkl_connect_drop(client);
    return 1;
  }
  if (vkl_connect_ex(client) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot connect to the Velkor Server VELKOR_SIM\n");
    // The property takes the address of a callback, so the null needs a variable of its own type.
    // With the callback removed before the close and the drop, those calls cannot add OnError
    // messages to the failure already reported.
    VKL_CALLBACK none = nullptr;
    vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &none, -1, nullptr);
    vkl_close(client, nullptr);
    vkl_connect_drop(client);
    return 1;
  }
  std::printf("connected live to VELKOR_SIM as %s\n\n", user.c_str());
  // Property 2 of vkl_config: the built-in sample data.
  int on = 1;
  // The switch is made after connecting and before any view is created. Without --sample the call
  // is skipped by the short circuit.
  if (sample && vkl_config(client, 0, 2, &on, 0, nullptr) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot switch the sample data on\n");
    vkl_close(client, nullptr);
    vkl_connect_drop(client);
    return 1;
  }

  // Sort column 2 of the process view is VKL_NAME_CPU_PCT, counted from 0 after the process ID and
  // the login name. Moving or inserting items in that view means changing the index too.
  std::vector<Monitored> views = {
      {"Monitored server",
       {{VKL_NAME_ZARNEX_SERVER_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_ZARNEX_SERVER_VERSION, VKL_STAT_VALUE_SAMPLE}},
       -1},
      {"Server summary",
       {{VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE},
        {VKL_NAME_XACT, VKL_STAT_VALUE_SESSION}},
       -1},
      {"Top processes by CPU",
       {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE},
        {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE},
        {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SESSION}},
       2},
      {"Engines",
       {{VKL_NAME_ENGINE_NUM, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE}},
       -1},
  };
  // Replaces the whole list before any view is created, so the live definitions above never reach
  // the library in sample mode.
  if (sample) views = SampleViews();
  bool ok = true;
  // Iterates by reference because the id is written back into the list; with a copy PrintView
  // would later read view 0.
  for (Monitored& m : views) {
    if (vkl_create_view(client, m.items.data(), static_cast<int>(m.items.size()), nullptr, &m.viewId) != 0) {
      std::fprintf(stderr, "vkl_monitor: cannot create the view %s\n", m.title);
      ok = false;
      // Stops at the first failure. With ok false the refresh loop does not run at all, so
      // PrintView never sees an entry without an id, and control goes on to the close and drop.
      break;
    }
  }
  for (long round = 1; ok && round <= rounds; ++round) {
    // Waits between rounds, not before the first or after the last: three rounds at one second
    // sleep twice, and --once does not sleep. The time taken by refreshing and printing comes on
    // top of the interval.
    if (round > 1) std::this_thread::sleep_for(std::chrono::seconds(interval));
    // One refresh covers the client and not a single view, so the tables of a round are printed
    // from the same refresh.
    if (vkl_refresh_ex(client, 0) != 0) {
      std::fprintf(stderr, "vkl_monitor: the refresh failed\n");
      ok = false;
      break;
    }
    std::printf("=== refresh %ld of %ld ===\n\n", round, rounds);
    for (const Monitored& m : views) PrintView(client, m);
    // When stdout is a pipe or a file it is usually block buffered; flushing makes each round
    // visible before the next sleep.
    std::fflush(stdout);
  }
  // Reached after success, a failed view and a failed refresh alike.
  vkl_close(client, nullptr);
  vkl_connect_drop(client);
  return ok ? 0 : 1;
}

}  // namespace

// Exit status 0 means success or --help, 1 a failure while running, and 2 a bad command line. All
// options are checked before the library is called.
int main(int argc, char** argv) {
  long interval = 1;
  long rounds = 3;
  bool sample = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Takes effect as soon as it is reached, so arguments after it are not examined, while a bad
    // option before it still ends with status 2.
    if (std::strcmp(arg, "--help") == 0) {
      Usage(stdout);
      return 0;
    }
    if (std::strcmp(arg, "--once") == 0) {
      // Sets the same variable as --rounds, so whichever of the two comes last on the command line
      // wins.
      rounds = 1;
    } else if (std::strcmp(arg, "--sample") == 0) {
      // The bounds test on i + 1 comes first, so a missing value is never read. A missing or
      // invalid value makes the condition false and falls through to the last branch, which names
      // the option: "--interval 5s" reports --interval.
      sample = true;
    } else if (std::strcmp(arg, "--interval") == 0 && i + 1 < argc && NumberOf(argv[i + 1], 0, 3600, &interval)) {
      // Steps over the value just read, which would otherwise be taken for an option in the next
      // pass.
      ++i;
    } else if (std::strcmp(arg, "--rounds") == 0 && i + 1 < argc && NumberOf(argv[i + 1], 1, 100000, &rounds)) {
      ++i;
    } else {
      std::fprintf(stderr, "vkl_monitor: bad option %s\n\n", arg);
      Usage(stderr);
      return 2;
    }
  }
  char* version = nullptr;
  // A null pointer is tested as well as the return code, because the string goes straight to
  // printf.
  if (VKL_Get_Version(&version) != 0 || !version) {
    std::fprintf(stderr, "vkl_monitor: cannot read the library version\n");
    return 1;
  }
  std::printf("%s\n", version);
  // The version string is the caller's to free, and is released once printed, before the session
  // starts.
  std::free(version);
  return Monitor(interval, rounds, sample);
}
