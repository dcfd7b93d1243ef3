// Drives a client's counter set the way view creation and refresh will:
// the Velkor Server commands that enable a data item's counters, and
// counter samples, sent through the client's server control.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/collect/Counters.h"
#include "src/view/MasterTable.h"
#include "vkl.h"

namespace vkltest {

// Sends one counter command; 0 or 1.
inline int SendCounterCommand(ServerControl* control, const std::string& text) {
  control->CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
  if (control->SetServerCommand(VKL_SERVER_T_VKR, text.c_str()) != 0) return 1;
  return control->SendCommandToServer(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER) != 0 ? 1 : 0;
}

// The first result table of a "vkr_get_counter", or null.
inline VKLTable* CounterSample(ServerControl* control) {
  if (SendCounterCommand(control, "vkr_get_counter") != 0) return nullptr;
  OVCommandHandler* handler = control->GetServerCmdHandler(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
  return handler != nullptr ? handler->GetTable(0) : nullptr;
}

// Enables a data item in the counter set and asks the server for its
// counters as a view does: one command per group of each member, the lock
// counters by their positions in the master table's text.
inline void EnableAsAView(ServerControl* control, Counters& counters, int32_t name) {
  ASSERT_EQ(counters.Enable(name), 0) << name;
  std::set<std::string> commands;
  for (CounterPool* pool : counters.GetPools()) {
    for (int32_t i = 0; i < pool->GetItemCount(); ++i) {
      const CounterItem& item = *pool->GetItem(i);
      if (item.GetDataItemName() == name)
        commands.insert("vkr_enable counter, " + item.GetGroupName() + ", " + item.GetIdName());
    }
    for (int32_t t = 0; t < pool->GetTableCount(); ++t) {
      const CounterTable& table = *pool->GetTable(t);
      if (table.GetDataItemName() != name) continue;
      std::string list;
      if (name == VKL_NAME_LOCK_CNT || name == VKL_NAME_LOCK_HIT_PCT) {
        int32_t row = 0;
        ASSERT_EQ(MasterTable::SearchMaster(name, MasterTable::kHeadCounter, counters.GetVersionCode(), row), 0);
        list = MasterTable::ColumnItem(MasterTable::Row(row).columnItem);
      } else {
        for (int32_t c = 0; c < table.GetCountersPerRow(); ++c) {
          std::string counter;
          table.GetIdName(c, &counter);
          list += (c == 0 ? "" : ", ") + counter;
        }
      }
      for (int32_t r = 0; r < table.GetRows(); ++r) {
        std::string group;
        table.GetGroupName(r, &group);
        commands.insert("vkr_enable counter, " + group + ", " + list);
      }
    }
  }
  for (const std::string& text : commands) ASSERT_EQ(SendCounterCommand(control, text), 0) << text;
}

}  // namespace vkltest
