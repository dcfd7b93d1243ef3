// A firing alarm of an 11.1 client, with the client's own context as the
// alarm's: the details are read with vkl_get_command_info during the
// callback, an error raised inside it is read the same way, and nothing is
// left behind afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "src/core/VKLTable.h"
#include "src/view/Alarm.h"
#include "src/view/View.h"
#include "tests/client/ClientTestSupport.h"

using namespace clienttest;

namespace {

// What one run of AlarmCallback read, copied out so the test can check it once Apply has returned.
// The numbers start at values the test does not expect, such as -1 for rc where 0 is wanted, so a
// read that stored nothing shows up.
struct Seen {
  int rc = -1;
  double value = 0;
  double threshold = 0;
  int row = -1;
  int alarmId = -1;
  int viewId = -1;
  VKL_DATAITEM item{0, 0};
  std::string action;
  std::string time;
  int codeWhileAlarm = -1;  // info type 13 during the alarm: 33
  int nestedCode = -1;      // the nested error's code, read during its own callback
  int afterNested = -1;     // info type 13 back in the alarm callback: 33 again
};

// One entry for each run of AlarmCallback since the last clear(). NestedErrorCallback writes into
// the newest entry, so one has to be there before it runs.
std::vector<Seen> seen;
bool raiseNested = false;

int NestedErrorCallback(int clientId, int commandId, void*) {
  int code = 0;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &code, nullptr) == 0)
    seen.back().nestedCode = code;
  return 0;
}

int AlarmCallback(int clientId, int commandId, void*) {
  Seen s;
  VKL_VALUE v{};
  // Value and threshold both arrive in v, so v.d has to be copied out before the next call
  // overwrites it.
  s.rc = vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_VALUE, &v, nullptr);
  s.value = v.d;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_THRESHOLD, &v, nullptr);
  s.threshold = v.d;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_ROW, &s.row, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_ID, &s.alarmId, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_VIEWID, &s.viewId, nullptr);
  VKL_DATAITEM* pair = nullptr;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_DATAITEM, &pair, nullptr) == 0) {
    s.item = *pair;
    // The pair is the caller's to free. s.item took its contents by value, so nothing in seen
    // points at released memory; the two texts below are handled the same way.
    std::free(pair);
  }
  char* text = nullptr;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_ACTION, &text, nullptr) == 0) {
    s.action = text;
    std::free(text);
  }
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_TIME, &text, nullptr) == 0) {
    s.time = text;
    std::free(text);
  }
  int code = 0;
  // The return value is what counts here, not code: during an alarm the call itself answers with
  // the refusal.
  s.codeWhileAlarm = vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &code, nullptr);
  // Has to come before the nested error is raised, because NestedErrorCallback stores into
  // seen.back(). From here on results go into that entry and no longer into s.
  seen.push_back(s);
  if (raiseNested) {
    Context(clientId)->GetPtrError()->DoErrCallback(VKL_ERR_INVALID_ALARMID, 3, 2, 0);
    seen.back().afterNested =
        vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_CODE, &code, nullptr);
  }
  return 0;
}

TEST(AlarmCommandInfo, ReadDuringTheCallbackAndGoneAfterIt) {
  const int id = MakeClient(Kind::Api11WithCallback);
  ASSERT_NE(id, 0);
  DataCenter* client = Context(id);
  ASSERT_NE(client, nullptr);
  VKL_CALLBACK nested = NestedErrorCallback;
  ASSERT_EQ(vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &nested, -1, nullptr), 0);

  VKL_DATAITEM pair{VKL_NAME_CPU_PCT, 1};
  View view(&pair, 1, client->GetPtrError());
  view.SetViewId(3);
  auto buffer = std::make_unique<VKLTable>(2u, 1u, client->GetPtrError());
  const int kinds[1] = {OV_ITEM_DOUBLE};
  ASSERT_EQ(buffer->Populate(kinds), 0);
  buffer->SetDIName(0, VKL_NAME_CPU_PCT);
  buffer->SetDIStat(0, 1);
  buffer->SetDoubleItem(0, 0, 12.5);
  // With the threshold at 50, row 0 (12.5) stays below it and row 1 (80) is above, so one callback
  // is expected, with row 1 and value 80.
  buffer->SetDoubleItem(1, 0, 80.0);
  view.SetDataBuffer(std::move(buffer));

  Alarm alarm(client->GetPtrError());
  VKL_VALUE threshold{};
  threshold.d = 50.0;
  ASSERT_EQ(alarm.Populate(&view, (*view.GetPtrDataItemList())[0], nullptr, threshold, 3, 3, "cpu high",
                           3, static_cast<VKL_CALLBACK>(AlarmCallback), 1),
            0);
  alarm.SetAlarmId(6);

  // The same alarm is applied in both passes, so the second also shows that it can fire again
  // after the first.
  for (bool withError : {false, true}) {
    SCOPED_TRACE(withError ? "nested error" : "plain");
    seen.clear();
    raiseNested = withError;
    ASSERT_EQ(alarm.Apply((*view.GetPtrDataItemList())[0], &view, client, 0), 0);
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    EXPECT_EQ(s.rc, 0);
    EXPECT_DOUBLE_EQ(s.value, 80.0);
    EXPECT_DOUBLE_EQ(s.threshold, 50.0);
    EXPECT_EQ(s.row, 1);
    EXPECT_EQ(s.alarmId, 6);
    EXPECT_EQ(s.viewId, 3);
    EXPECT_EQ(s.item.name, VKL_NAME_CPU_PCT);
    EXPECT_EQ(s.item.stat, 1);
    EXPECT_EQ(s.action, "cpu high");
    // The catalog clock's time, as it stands.
    EXPECT_EQ(s.time, Alarm::FormatTimeStamp(client->GetPtrCache()->GetClock().GetCurrentTime()));
    EXPECT_EQ(s.codeWhileAlarm, VKL_ERR_INVALID_INFOTYPE_CONTEXT);
    if (withError) {
      EXPECT_EQ(s.nestedCode, VKL_ERR_INVALID_ALARMID);
      EXPECT_EQ(s.afterNested, VKL_ERR_INVALID_INFOTYPE_CONTEXT);
    }
    // Apply has returned, so the alarm can no longer be read, even with a valid client id.
    int code = 0;
    EXPECT_EQ(vkl_get_command_info(id, 0, VKL_INFO_ALARM_ID, &code, nullptr), VKL_ERR_INVALID_COMMANDID);
  }
  raiseNested = false;
}

}  // namespace
