// The example monitor: prints the library's version text and every public
// data item with its display name and the data type of each statistic type,
// then connects live to the Velkor Server VELKOR_SIM, closes, and connects
// in historical mode to the Corvath Server CORVATH_SIM. The servers are
// found through the interfaces file in $ORVANE; the login is monitor /
// monitor unless VKL_EXAMPLE_USER and VKL_EXAMPLE_PASSWORD say otherwise.
// It uses the public header only, as an application would; the display names
// are the application's own labels for the data items.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vkl.h"

namespace {

struct PublicItem {
  int name;
  const char* constant;
  const char* label;
};

#define ITEM(name, label) {name, #name, label}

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

const char* TypeName(int type) {
  switch (type) {
    case VKL_DI_TYPE_CHARP: return "text";
    case VKL_DI_TYPE_DATIM: return "datetime";
    case VKL_DI_TYPE_DOUBLE: return "double";
    case VKL_DI_TYPE_ENUMS: return "enum";
    case VKL_DI_TYPE_LONG: return "long";
    default: return "-";
  }
}

// The error callback: the details are read while it runs.
int OnError(int clientId, int commandId, void* userData) {
  (void)userData;
  int code = 0;
  int source = 0;
  int function = 0;
  char* text = nullptr;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &code, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_SOURCE, &source, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_FUNCTIONID, &function, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MESSAGE, &text, nullptr);
  std::fprintf(stderr, "vkl_monitor: error %d (source %d, function %d): %s\n", code, source,
               function, text != nullptr ? text : "");
  std::free(text);
  return 0;
}

std::string Setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : fallback;
}

bool SetText(int client, int property, const std::string& value) {
  const char* text = value.c_str();
  return vkl_connect_props(client, VKL_ACTION_SET, property, &text, -1, nullptr) == 0;
}

// Connects the client to server in the given mode and closes it again.
bool ConnectAndClose(int client, const char* server, int mode, const char* what) {
  if (!SetText(client, VKL_PROP_SERVERNAME, server) ||
      vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot set the connect properties\n");
    return false;
  }
  if (vkl_connect_ex(client) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot connect to %s %s\n", what, server);
    return false;
  }
  std::printf("connected %s to %s\n", mode == VKL_SERVER_MODE_LIVE ? "live" : "historical",
              server);
  if (mode == VKL_SERVER_MODE_LIVE) {
    // The connect has loaded the monitored Zarnex Server's catalog, its
    // name and version text among it; an application reads them as the data
    // items VKL_NAME_ZARNEX_SERVER_NAME and VKL_NAME_ZARNEX_SERVER_VERSION
    // of a view, and this build offers no views through its functions yet.
    std::printf("  the catalog of the Zarnex Server it monitors was loaded; its name and version\n"
                "  are read through a view (not in this build)\n");
  }
  if (vkl_close(client, nullptr) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot close the connection to %s\n", server);
    return false;
  }
  std::printf("closed %s\n", server);
  return true;
}

int Connect() {
  int client = 0;
  if (vkl_connect_alloc(OnError, &client) != 0) {
    std::fprintf(stderr, "vkl_monitor: cannot make a client\n");
    return 1;
  }
  const std::string user = Setting("VKL_EXAMPLE_USER", "monitor");
  std::string password = Setting("VKL_EXAMPLE_PASSWORD", "monitor");
  const bool set = SetText(client, VKL_PROP_USERNAME, user) &&
                   SetText(client, VKL_PROP_PASSWORD, password) &&
                   SetText(client, VKL_PROP_APPNAME, "vkl_monitor");
  password.assign(password.size(), '\0');
  if (!set) {
    std::fprintf(stderr, "vkl_monitor: cannot set the connect properties\n");
    vkl_connect_drop(client);
    return 1;
  }
  std::printf("as %s:\n", user.c_str());
  const bool ok = ConnectAndClose(client, "VELKOR_SIM", VKL_SERVER_MODE_LIVE, "Velkor Server") &&
                  ConnectAndClose(client, "CORVATH_SIM", VKL_SERVER_MODE_HISTORICAL,
                                  "Corvath Server");
  if (!ok) {
    // A connect that failed after reaching its servers keeps them; they go
    // quietly, since the failure has been told.
    VKL_CALLBACK none = nullptr;
    vkl_connect_props(client, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &none, -1, nullptr);
    vkl_close(client, nullptr);
  }
  vkl_connect_drop(client);
  return ok ? 0 : 1;
}

}  // namespace

int main() {
  char* version = nullptr;
  if (VKL_Get_Version(&version) != 0 || !version) {
    std::fprintf(stderr, "vkl_monitor: cannot read the library version\n");
    return 1;
  }
  std::printf("%s\n\n", version);
  std::free(version);

  static const char* const kStatHeads[] = {"value/sample", "value/session", "rate/sample",
                                           "rate/session", "avg/sample",    "avg/session"};
  std::printf("%4s  %-40s %-40s", "id", "name", "display name");
  for (int i = 0; i < 6; ++i) std::printf(i < 5 ? " %-13s" : " %s", kStatHeads[i]);
  std::printf("\n");

  int listed = 0;
  for (const PublicItem& item : kItems) {
    std::printf("%4d  %-40s %-40s", item.name, item.constant, item.label);
    for (int stat = VKL_STAT_VALUE_SAMPLE; stat <= VKL_STAT_AVG_SESSION; ++stat) {
      VKL_DATAITEM pair{item.name, stat};
      int type = 0;
      if (vkl_get_dataitem_type(&pair, &type) != 0) {
        std::fprintf(stderr, "vkl_monitor: no data type for %s\n", item.constant);
        return 1;
      }
      std::printf(stat < VKL_STAT_AVG_SESSION ? " %-13s" : " %s", TypeName(type));
    }
    std::printf("\n");
    ++listed;
  }
  std::printf("\n%d public data items\n\n", listed);
  if (listed != 152) return 1;
  return Connect();
}
