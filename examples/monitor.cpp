// The example monitor: connects live to the Velkor Server VELKOR_SIM,
// creates four views (the monitored server's name and version, a server
// summary, the top N processes by CPU use, the engines) and refreshes them
// every few seconds, for a few rounds or until interrupted, printing each
// view as an aligned table headed by the data items' display names. On a
// terminal each round redraws the screen under a time stamp; otherwise the
// rounds follow one another as plain blocks.
// With --sample it asks the library for its built-in sample data instead
// and shows views of that: data caches, processes and server-wide values.
// The servers are found through the interfaces file in $ORVANE; the login is
// monitor / monitor unless VKL_EXAMPLE_USER and VKL_EXAMPLE_PASSWORD say
// otherwise. It uses the public header only, as an application would; the
// display names are the application's own labels for the data items.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
  std::vector<VKL_DATAITEM> items;
  int sortColumn;  // rows by this column's value, largest first; -1 as they come
  // Filled in by vkl_create_view. The default lets the view lists leave it out and end at
  // sortColumn.
  int viewId = 0;
};

// One cell: its text, and its number for sorting (0 for text).
struct Cell {
  std::string text;
  double number = 0;
};

Cell ReadCell(int client, int view, const VKL_DATAITEM& item, int row) {
  int type = 0;
  vkl_get_dataitem_type(&item, &type);
  VKL_VALUE value{};
  if (vkl_get_dataitem_value(client, view, &item, row, &value) != 0) return {"?"};
  char buffer[64];
  switch (type) {
    case VKL_DI_TYPE_CHARP: {
      Cell cell{value.s != nullptr ? value.s : ""};
      std::free(value.s);
      return cell;
    }
    case VKL_DI_TYPE_DOUBLE:
      std::snprintf(buffer, sizeof buffer, "%.2f", value.d);
      return {buffer, value.d};
    case VKL_DI_TYPE_LONG:
      std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value.l));
      return {buffer, static_cast<double>(value.l)};
    case VKL_DI_TYPE_ENUMS:
      std::snprintf(buffer, sizeof buffer, "%d", value.i);
      return {buffer, static_cast<double>(value.i)};
    case VKL_DI_TYPE_DATIM:
      std::snprintf(buffer, sizeof buffer, "%d/%d", static_cast<int>(value.datetime.days),
                    static_cast<int>(value.datetime.ticks));
      return {buffer};
    default: return {"-"};
  }
}

void PrintView(int client, const Monitored& m) {
  int rows = 0;
  if (vkl_get_row_count(client, m.viewId, &rows) != 0) return;
  std::vector<std::string> heads;
  for (const VKL_DATAITEM& item : m.items) heads.push_back(std::string(Label(item.name)) + StatSuffix(item.stat));
  std::vector<std::vector<Cell>> cells;
  for (int r = 0; r < rows; ++r) {
    std::vector<Cell> line;
    for (const VKL_DATAITEM& item : m.items) line.push_back(ReadCell(client, m.viewId, item, r));
    cells.push_back(std::move(line));
  }
  // The library hands rows back in key order (a top-N filter included), so
  // ordering by value is the application's work.
  if (m.sortColumn >= 0)
    std::stable_sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
      return a[m.sortColumn].number > b[m.sortColumn].number;
    });
  std::vector<size_t> widths;
  for (const std::string& h : heads) widths.push_back(h.size());
  for (const auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], line[c].text.size());
  std::printf("%s (%d rows)\n", m.title, rows);
  for (size_t c = 0; c < heads.size(); ++c) std::printf("  %-*s", static_cast<int>(widths[c]), heads[c].c_str());
  std::printf("\n");
  for (const auto& line : cells) {
    for (size_t c = 0; c < line.size(); ++c) std::printf("  %*s", static_cast<int>(widths[c]), line[c].text.c_str());
    std::printf("\n");
  }
  std::printf("\n");
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: vkl_monitor [--interval SECONDS] [--rounds N] [--top N] [--once] [--sample] [--help]\n"
               "\n"
               "A live monitor of the Zarnex Server that the Velkor Server VELKOR_SIM watches\n"
               "(found through the interfaces file in $ORVANE). It creates four views:\n"
               "the monitored server (its name and version), the server summary (CPU\n"
               "busy percent, transactions), the top N processes by CPU use, busiest\n"
               "first (process ID, login, CPU percent, page I/O per sample and per\n"
               "session) and the engines (engine number, CPU busy percent), refreshes\n"
               "them every SECONDS seconds and prints each view as a table headed by the\n"
               "data items' display names. On a terminal every refresh redraws the\n"
               "screen under a time stamp; otherwise the refreshes follow one another.\n"
               "\n"
               "  --interval SECONDS  the time between two refreshes (0 to 3600, default 1)\n"
               "  --rounds N          the number of refreshes (0 to 100000, default 3);\n"
               "                      0 refreshes until interrupted (Ctrl-C)\n"
               "  --top N             the processes shown, the N busiest (1 to 10000, default 5)\n"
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

// Set by SIGINT and SIGTERM: the monitor ends its round, closes and drops
// its client and exits.
volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStopSignal(int) { g_stop = 1; }

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Waits for the interval in short steps so that a stop signal is seen at once.
void Pause(long seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!g_stop && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The heading of one round: on a terminal, the screen cleared and a time
// stamp; otherwise a plain separator line.
void PrintRound(bool redraw, long round, long rounds, const std::string& user) {
  if (!redraw) {
    if (rounds > 0)
      std::printf("=== refresh %ld of %ld ===\n\n", round, rounds);
    else
      std::printf("=== refresh %ld ===\n\n", round);
    return;
  }
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::printf("\033[H\033[2J%s  VELKOR_SIM as %s  refresh %ld", stamp, user.c_str(), round);
  if (rounds > 0) std::printf(" of %ld", rounds);
  std::printf("%s\n\n", rounds == 0 ? "  (Ctrl-C ends)" : "");
}

struct Options {
  long interval = 1;
  long rounds = 3;  // 0: until interrupted
  long top = 5;
  bool sample = false;
};

int Monitor(const Options& options) {
  int client = 0;
  if (vkl_connect_alloc(OnError, &client) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot make a client\n");
    return 1;
  }
  const std::string user = Setting("VKL_EXAMPLE_USER", "monitor");
  std::string password = Setting("VKL_EXAMPLE_PASSWORD", "monitor");
  int mode = VKL_SERVER_MODE_LIVE;
  const bool set = SetText(client, VKL_PROP_USERNAME, user) &&
                   SetText(client, VKL_PROP_PASSWORD, password) &&
                   SetText(client, VKL_PROP_APPNAME, "vkl_monitor") &&
                   SetText(client, VKL_PROP_SERVERNAME, "VELKOR_SIM") &&
                   vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr) == 0;
  password.assign(password.size(), '\0');
  if (!set) {
    std::fprintf(stderr, "vkl_monitor: cannot set the connect properties\n");
    vkl_connect_drop(client);
    return 1;
  }
  if (vkl_connect_ex(client) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot connect to the Velkor Server VELKOR_SIM\n");
    VKL_CALLBACK none = nullptr;
    vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &none, -1, nullptr);
    vkl_close(client, nullptr);
    vkl_connect_drop(client);
    return 1;
  }
  std::printf("connected live to VELKOR_SIM as %s\n\n", user.c_str());
  int on = 1;
  if (options.sample && vkl_config(client, 0, VKL_CONFIG_SAMPLE_DATA, &on, 0, nullptr) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot switch the sample data on\n");
    vkl_close(client, nullptr);
    vkl_connect_drop(client);
    return 1;
  }

  const VKL_DATAITEM cpu = {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};
  std::vector<Monitored> views = {
      {"Monitored server",
       {{VKL_NAME_ZARNEX_SERVER_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_ZARNEX_SERVER_VERSION, VKL_STAT_VALUE_SAMPLE}},
       -1},
      {"Server summary",
       {{VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE},
        {VKL_NAME_XACT, VKL_STAT_VALUE_SESSION}},
       -1},
      {"Top processes by CPU",
       {{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE}, cpu,
        {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SESSION}},
       2},
      {"Engines",
       {{VKL_NAME_ENGINE_NUM, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE}},
       -1},
  };
  if (options.sample) views = SampleViews();
  bool ok = true;
  for (Monitored& m : views) {
    if (vkl_create_view(client, m.items.data(), static_cast<int>(m.items.size()), nullptr, &m.viewId) != 0) {
      std::fprintf(stderr, "vkl_monitor: cannot create the view %s\n", m.title);
      ok = false;
      break;
    }
  }
  // The process view keeps only the N rows of highest CPU use; the filter's
  // one value is the int N, of the top-N value data type.
  if (ok && !options.sample) {
    VKL_VALUE n{};
    n.i = static_cast<int>(options.top);
    int filterId = 0;
    if (vkl_create_filter(client, views[2].viewId, &cpu, VKL_FILTER_TOP_N, &n, 1, VKL_DI_TYPE_TOP_N, &filterId) != 0) {
      std::fprintf(stderr, "vkl_monitor: cannot create the top-%ld filter\n", options.top);
      ok = false;
    }
  }
  const bool redraw = isatty(STDOUT_FILENO) == 1;
  for (long round = 1; ok && !g_stop && (options.rounds == 0 || round <= options.rounds); ++round) {
    if (round > 1) Pause(options.interval);
    if (g_stop) break;
    if (vkl_refresh_ex(client, 0) != 0) {
      std::fprintf(stderr, "vkl_monitor: the refresh failed\n");
      ok = false;
      break;
    }
    PrintRound(redraw, round, options.rounds, user);
    for (const Monitored& m : views) PrintView(client, m);
    std::fflush(stdout);
  }
  vkl_close(client, nullptr);
  vkl_connect_drop(client);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(arg, "--help") == 0) {
      Usage(stdout);
      return 0;
    }
    if (std::strcmp(arg, "--once") == 0) {
      options.rounds = 1;
    } else if (std::strcmp(arg, "--sample") == 0) {
      options.sample = true;
    } else if (std::strcmp(arg, "--interval") == 0 && NumberOf(next, 0, 3600, &options.interval)) {
      ++i;
    } else if (std::strcmp(arg, "--rounds") == 0 && NumberOf(next, 0, 100000, &options.rounds)) {
      ++i;
    } else if (std::strcmp(arg, "--top") == 0 && NumberOf(next, 1, 10000, &options.top)) {
      ++i;
    } else {
      std::fprintf(stderr, "vkl_monitor: bad option %s\n\n", arg);
      Usage(stderr);
      return 2;
    }
  }
  CatchStopSignals();
  char* version = nullptr;
  if (VKL_Get_Version(&version) != 0 || !version) {
    std::fprintf(stderr, "vkl_monitor: cannot read the library version\n");
    return 1;
  }
  std::printf("%s\n", version);
  std::free(version);
  return Monitor(options);
}
