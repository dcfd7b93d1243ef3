// Filters and alarms end to end against the simulated servers: made through
// the public functions on live views, applied by each refresh, and dropped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sim/World.h"
#include "sim/ZarnexCatalog.h"
#include "tests/e2e/E2eSupport.h"
#include "vkl.h"

namespace {

using namespace e2e;

// Runs each filter and alarm test against FA_VKR, a simulated Velkor Server that watches the
// Zarnex Server FA_ZN. A test connects by one of the two conventions, creates views, attaches a
// filter or alarm, and calls Refresh before it reads any rows. An unfiltered view with the same
// items, filled by the same refresh, serves as the reference for a filtered one. Alarm callbacks
// run inside the refresh and append to the global fired, while error reports go to the global
// told, so both are cleared before each fixture test. The historical test stands apart: it has its
// own servers and checks which definitions were sent.
const char* const kInterfaces =
    "FA_VKR velkor-sim zarnex=FA_ZN logins=monitor:monitor\n"
    "FA_ZN zarnex-sim version=11.5.1 processes=8 engines=2 devices=2 logins=monitor:monitor:sa_role\n";

// The filter, alarm and value calls take the address of a data item, so the items are named
// objects and not temporaries.
const VKL_DATAITEM kSpid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kKpid{VKL_NAME_KPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLogin{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kCpu{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};

// A value does not say which member was filled. The caller states that in a separate data type
// argument, so the helper and the type number must be changed together: the top-N filters, for
// instance, pass i with type 5.
VKL_VALUE IntValue(int i) {
  VKL_VALUE v{};
  v.i = i;
  return v;
}
VKL_VALUE LongValue(int32_t l) {
  VKL_VALUE v{};
  v.l = l;
  return v;
}
VKL_VALUE DoubleValue(double d) {
  VKL_VALUE v{};
  v.d = d;
  return v;
}

// Serves clients of both conventions. The base class supplies client_ and the reading helpers;
// pre11_ decides which refresh and which teardown calls fit the client.
class Fixture : public ViewReading<::testing::Test> {
 protected:
  void SetUp() override {
    Forget();
    interfaces_ = WriteInterfaces(kInterfaces);
  }
  void TearDown() override {
    // The hook is global and would otherwise stay set for the tests that follow.
    duringCallback = nullptr;
    // The id is still 0 when no client was allocated, and then there is nothing to release.
    if (client_ != 0) {
      if (pre11_) {
        vkl_disconnect(client_);
      } else {
        // An 11.1 client is released in two steps, the connection first and then the client
        // itself; the older convention does both with one call.
        vkl_close(client_, nullptr);
        vkl_connect_drop(client_);
      }
    }
  }
  void Connect11() {
    // Stored in the member before the connect is tried, so TearDown also releases a client whose
    // connect failed.
    client_ = NewClient("FA_VKR", "monitor", "monitor", VKL_SERVER_MODE_LIVE, interfaces_);
    ASSERT_NE(client_, 0);
    ASSERT_EQ(vkl_connect_ex(client_), 0) << Dump();
  }
  void ConnectPre11() {
    // Set before the connect, so that Refresh and TearDown take the older path even if the
    // assertion below ends this function early.
    pre11_ = true;
    ASSERT_EQ(vkl_connect(VKL_SERVER_MODE_LIVE, "FA_VKR", "monitor", "monitor", interfaces_.c_str(),
                          PreCallback, 0, 0, &client_),
              0)
        << Dump();
  }
  // Hands back the library's own return code for the test to judge. The older refresh takes a
  // callback; this one does nothing, because the tests read their views after the refresh has
  // returned.
  int Refresh() {
    if (!pre11_) return vkl_refresh_ex(client_, 0);
    return vkl_refresh(client_, nullptr, [](int, void*, const char*) { return 0; }, 0);
  }
  // Reads the d member, so it fits items with a double value only. The values come in the view's
  // row order.
  std::vector<double> Column(int view, VKL_DATAITEM item) {
    std::vector<double> out;
    for (int r = 0; r < Rows(view); ++r) out.push_back(Value(view, item, r).d);
    return out;
  }

  std::string interfaces_;
  bool pre11_ = false;
};

using Filters = Fixture;

TEST_F(Filters, TopNOnCpuPercentKeepsTheLargestRows) {
  Connect11();
  const int all = CreateView({kSpid, kCpu});
  const int top = CreateView({kSpid, kCpu});
  // The N of a top-N filter travels as the filter's value: 2 keeps two rows.
  const VKL_VALUE n = IntValue(2);
  int filter = 0;
  ASSERT_EQ(vkl_create_filter(client_, top, &kCpu, VKL_FILTER_TOP_N, &n, 1, 5, &filter), 0) << Dump();
  EXPECT_EQ(filter, 1);
  ASSERT_EQ(Refresh(), 0) << Dump();
  std::vector<double> cpu = Column(all, kCpu);
  // With two rows or fewer the filter would have nothing to remove, and cpu[1] below might not
  // exist.
  ASSERT_GT(cpu.size(), 2u);
  // Sorting through reverse iterators puts the largest value first. Both lists are sorted because
  // only the set of kept values matters: from 10, 40 and 20 the filter must leave 40 and 20.
  std::sort(cpu.rbegin(), cpu.rend());
  std::vector<double> kept = Column(top, kCpu);
  std::sort(kept.rbegin(), kept.rend());
  EXPECT_EQ(kept, (std::vector<double>{cpu[0], cpu[1]}));

  // Dropped, the filter no longer filters (from the next refresh on).
  ASSERT_EQ(vkl_drop_filter(client_, top, filter), 0) << Dump();
  ASSERT_EQ(Refresh(), 0) << Dump();
  EXPECT_EQ(Rows(top), Rows(all));
  // The id is gone after the first drop, so a second one fails and is reported.
  EXPECT_EQ(vkl_drop_filter(client_, top, filter), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_FILTERID);
}

TEST_F(Filters, ALoginListKeepsNamesMarkedWithAStar) {
  Connect11();
  const int all = CreateView({kSpid, kLogin});
  const int some = CreateView({kSpid, kLogin});
  // This refresh comes before the filter exists, because the name to filter on is taken from a row
  // the server really delivered.
  ASSERT_EQ(Refresh(), 0) << Dump();
  // The processes there at the first refresh carry a star.
  const std::string marked = Text(all, kLogin, 0);
  ASSERT_FALSE(marked.empty());
  ASSERT_EQ(marked.back(), '*');
  // The filter gets the bare name, so "sa*" in the row becomes "sa" in the filter. The test then
  // shows that the star plays no part in the comparison.
  const std::string name = marked.substr(0, marked.size() - 1);
  VKL_VALUE value{};
  // The member is a plain char pointer, hence the cast. It points into name, which must live until
  // the create calls have returned.
  value.s = const_cast<char*>(name.c_str());
  int filter = 0;
  ASSERT_EQ(vkl_create_filter(client_, some, &kLogin, VKL_FILTER_EQUAL, &value, 1, 1, &filter), 0)
      << Dump();
  // A second filter on the same item is refused.
  int second = 0;
  EXPECT_EQ(vkl_create_filter(client_, some, &kLogin, VKL_FILTER_NOT_EQUAL, &value, 1, 1, &second), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_MULTIPLE_FILTERS);
  ASSERT_EQ(Refresh(), 0) << Dump();
  // Counted in the unfiltered view after the same refresh, with and without the star, since both
  // forms must pass the filter.
  int expected = 0;
  for (int r = 0; r < Rows(all); ++r) {
    const std::string login = Text(all, kLogin, r);
    if (login == name || login == name + "*") ++expected;
  }
  // Equal counts show that no matching row was lost; the loop after it shows that no other row
  // slipped in.
  ASSERT_EQ(Rows(some), expected);
  for (int r = 0; r < Rows(some); ++r) {
    const std::string login = Text(some, kLogin, r);
    EXPECT_TRUE(login == name || login == name + "*") << login;
  }
}

TEST_F(Filters, ARangeOnSpidsKeepsBothEnds) {
  Connect11();
  const int all = CreateView({kSpid, kCpu});
  const int range = CreateView({kSpid, kCpu});
  ASSERT_EQ(Refresh(), 0) << Dump();
  std::vector<int32_t> spids;
  for (int r = 0; r < Rows(all); ++r) spids.push_back(Value(all, kSpid, r).l);
  // The range runs from the second smallest spid to the second largest. Spids 1 to 8 give the ends
  // 2 and 7, which leaves one row out on each side. With only two spids the ends would come out
  // reversed.
  ASSERT_GE(spids.size(), 3u);
  std::sort(spids.begin(), spids.end());
  const VKL_VALUE ends[2] = {LongValue(spids[1]), LongValue(spids[spids.size() - 2])};
  int filter = 0;
  ASSERT_EQ(vkl_create_filter(client_, range, &kSpid, VKL_FILTER_RANGE, ends, 2, VKL_DI_TYPE_LONG, &filter), 0)
      << Dump();
  // Reversed ends are refused.
  const VKL_VALUE reversed[2] = {ends[1], ends[0]};
  int other = 0;
  EXPECT_EQ(vkl_create_filter(client_, range, &kCpu, VKL_FILTER_RANGE, reversed, 2, VKL_DI_TYPE_LONG, &other), 1);
  ASSERT_EQ(Refresh(), 0) << Dump();
  // Read again, because processes may have come or gone since the refresh that supplied the ends.
  // The expected count has to come from the refresh that applied the filter.
  std::vector<int32_t> now;
  for (int r = 0; r < Rows(all); ++r) now.push_back(Value(all, kSpid, r).l);
  int expected = 0;
  for (int32_t s : now)
    if (s >= ends[0].l && s <= ends[1].l) ++expected;
  ASSERT_EQ(Rows(range), expected);
  for (int r = 0; r < Rows(range); ++r) {
    const int32_t s = Value(range, kSpid, r).l;
    EXPECT_GE(s, ends[0].l);
    EXPECT_LE(s, ends[1].l);
  }
}

TEST_F(Filters, RefusedArgumentsLeaveNothingBehind) {
  Connect11();
  const int view = CreateView({kSpid, kCpu});
  const VKL_VALUE v = DoubleValue(1);
  int filter = 0;
  struct Case {
    const char* what;
    int viewId;
    VKL_DATAITEM item;
    int type;
    int count;
    int dataType;
    int code;
  };
  // The accepted call at the end of the test uses kCpu, filter type 3, count 1 and data type 3.
  // Each row departs from that in one argument, except the count row, which also uses filter type
  // 1.
  const Case cases[] = {
      {"unknown view", 9, kCpu, 3, 1, 3, VKL_ERR_INVALID_VIEWID},
      {"item not in the view", view, kLogin, 3, 1, 3, VKL_ERR_INVALID_PARAMETER},
      {"name out of range", view, {153, 1}, 3, 1, 3, VKL_ERR_INVALID_DATAITEM_NAME},
      {"statistic out of range", view, {VKL_NAME_CPU_PCT, 7}, 3, 1, 3, VKL_ERR_INVALID_DATAITEM_STATTYPE},
      {"filter type 7", view, kCpu, 7, 1, 3, VKL_ERR_INVALID_PARAMETER},
      {"count 0", view, kCpu, 1, 0, 3, VKL_ERR_INVALID_VALUE_COUNT},
      {"wrong data type", view, kCpu, 3, 1, 6, VKL_ERR_INVALID_DATATYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the reports of the case before, so that the last report can only come from this call.
    Forget();
    EXPECT_EQ(vkl_create_filter(client_, c.viewId, &c.item, c.type, &v, c.count, c.dataType, &filter), 1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().code, c.code);
  }
  EXPECT_EQ(vkl_create_filter(client_, view, &kCpu, 3, nullptr, 1, 3, &filter), 1);
  // An id that belongs to no client gives 10, not the 1 of a refused argument.
  EXPECT_EQ(vkl_create_filter(client_ + 1000, view, &kCpu, 3, &v, 1, 3, &filter), 10);
  // Nothing was attached: a valid filter still can be.
  EXPECT_EQ(vkl_create_filter(client_, view, &kCpu, 3, &v, 1, 3, &filter), 0) << Dump();
}

// What the alarm callbacks saw.
struct Fired {
  int viewId = 0;
  int alarmId = 0;
  double value = 0;
  double threshold = 0;
  std::string time;
  std::string server;
  std::string itemName;
  std::vector<int32_t> keyLongs;  // spid, kpid
  // Stays -1 when the nested call was not made or brought no report.
  int nestedCode = -1;
  // Stays -1 when no drop was tried; otherwise it holds what the drop returned.
  int dropResult = -1;
};
// The alarm callbacks are plain functions without access to the fixture, so they share data with
// the tests through these globals. dropView counts only while dropInside is set, so a test assigns
// it along with that flag.
std::vector<Fired> fired;
bool raiseInside = false;
bool dropInside = false;
int dropView = 0;

// In this convention all the details arrive as arguments. They are copied into a Fired entry,
// strings included, so that the test can look at them after the refresh.
int PreAlarm(int clientId, int viewId, int alarmId, void*, const char*, const char* timeStamp,
             const VKL_DATAITEM*, const char* itemName, const char*, int, const VKL_VALUE* value,
             const VKL_VALUE* threshold, const char* serverName, int keyCount, const VKL_ALARM_KEY* keys) {
  Fired f;
  f.viewId = viewId;
  f.alarmId = alarmId;
  f.value = value->d;
  f.threshold = threshold->d;
  f.time = timeStamp;
  f.server = serverName;
  f.itemName = itemName;
  // Keeps the long keys in the order given. A view with spid and kpid therefore yields two
  // entries, spid first.
  for (int k = 0; k < keyCount; ++k)
    if (keys[k].dataType == VKL_DI_TYPE_LONG) f.keyLongs.push_back(keys[k].value.l);
  // Stored before the nested calls, which write their outcome into fired.back().
  fired.push_back(f);
  if (raiseInside) {
    // A nested error reaches told before the failing call returns. Comparing sizes keeps an older
    // report from being taken for the nested one.
    const size_t before = told.size();
    // Statistic 7 is out of range, so the read below fails on purpose.
    const VKL_DATAITEM bad{VKL_NAME_CPU_PCT, 7};
    VKL_VALUE v{};
    vkl_get_dataitem_value(clientId, viewId, &bad, 0, &v);
    if (told.size() > before) fired.back().nestedCode = told.back().code;
  }
  // Tries to drop the very alarm whose callback is running.
  if (dropInside) fired.back().dropResult = vkl_drop_alarm(clientId, dropView, alarmId);
  return 0;
}

// Gets nothing but a command id here and asks for each detail with it. This has to happen during
// the call, since the id is no longer known once the refresh is over.
int ExAlarm(int clientId, int commandId, void*) {
  Fired f;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_VIEWID, &f.viewId, nullptr);
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_ID, &f.alarmId, nullptr);
  VKL_VALUE v{};
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_VALUE, &v, nullptr);
  // Copied out at once, because the same variable receives the threshold next.
  f.value = v.d;
  vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_THRESHOLD, &v, nullptr);
  f.threshold = v.d;
  char* text = nullptr;
  // The text is handed over to the caller, who frees it. It is touched only on success, as the
  // pointer is still null otherwise.
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ALARM_TIME, &text, nullptr) == 0) {
    f.time = text;
    std::free(text);
  }
  fired.push_back(f);
  if (raiseInside) {
    const VKL_DATAITEM bad{VKL_NAME_CPU_PCT, 7};
    VKL_VALUE value{};
    const size_t before = told.size();
    vkl_get_dataitem_value(clientId, f.viewId, &bad, 0, &value);
    if (told.size() > before) fired.back().nestedCode = told.back().code;
  }
  return 0;
}

class Alarms : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    fired.clear();
    raiseInside = false;
    dropInside = false;
  }
  // The rows of the view at or above the threshold.
  int AtOrAbove(int view, double threshold) {
    int n = 0;
    // Needs kCpu among the view's items.
    for (double c : Column(view, kCpu))
      if (c >= threshold) ++n;
    return n;
  }
};

// Accepts the layout yyyy/mm/dd hh:mm:ss, 19 characters with separators at 4, 7, 10, 13 and 16.
// The length is tested first, which keeps the indexes in range. A year beginning with 00 is
// refused, as an unset time might give; the other digits are not examined.
bool LooksLikeATimeStamp(const std::string& t) {
  return t.size() == 19 && t[4] == '/' && t[7] == '/' && t[10] == ' ' && t[13] == ':' && t[16] == ':' &&
         t.substr(0, 2) != "00";
}

TEST_F(Alarms, Pre11CallbackFiresWithKeysAndTimeStamp) {
  ConnectPre11();
  const int view = CreateView({kSpid, kKpid, kCpu});
  // Low enough that practically any CPU use fires the alarm. Zero itself is refused as a
  // threshold.
  const VKL_VALUE threshold = DoubleValue(1e-6);
  int alarm = 0;
  ASSERT_EQ(vkl_create_alarm(client_, view, &kCpu, &threshold, 3, VKL_ALARM_ACTION_CALLBACK, "busy",
                             nullptr, PreAlarm, &alarm),
            0)
      << Dump();
  EXPECT_EQ(alarm, 1);
  ASSERT_EQ(Refresh(), 0) << Dump();
  // The alarm fires once for each row at or above the threshold, not once per refresh.
  ASSERT_EQ(static_cast<int>(fired.size()), AtOrAbove(view, 1e-6));
  ASSERT_FALSE(fired.empty());
  for (size_t i = 0; i < fired.size(); ++i) {
    const Fired& f = fired[i];
    EXPECT_EQ(f.viewId, view);
    EXPECT_EQ(f.alarmId, alarm);
    EXPECT_DOUBLE_EQ(f.threshold, 1e-6);
    EXPECT_EQ(f.server, "FA_ZN");
    EXPECT_EQ(f.itemName, "VKL_NAME_CPU_PCT");
    EXPECT_TRUE(LooksLikeATimeStamp(f.time)) << f.time;
    ASSERT_EQ(f.keyLongs.size(), 2u);
  }
  // The keys are those of the row that fired.
  int row = 0;
  // The alarm fires in row order, so row moves on only at rows that reach the threshold. For CPU
  // values 0, 30 and 70, view row 1 belongs to fired[0] and view row 2 to fired[1].
  for (int r = 0; r < Rows(view) && row < static_cast<int>(fired.size()); ++r) {
    if (Value(view, kCpu, r).d < 1e-6) continue;
    EXPECT_EQ(fired[row].keyLongs[0], Value(view, kSpid, r).l);
    EXPECT_EQ(fired[row].keyLongs[1], Value(view, kKpid, r).l);
    ++row;
  }

  // An error inside the callback reaches the error callback; a drop of the
  // alarm there is refused with 30.
  fired.clear();
  Forget();
  raiseInside = true;
  dropInside = true;
  dropView = view;
  ASSERT_EQ(Refresh(), 0) << Dump();
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(fired[0].nestedCode, VKL_ERR_INVALID_DATAITEM_STATTYPE);
  EXPECT_EQ(fired[0].dropResult, 1);
  raiseInside = false;
  dropInside = false;

  // Dropped, it no longer fires.
  ASSERT_EQ(vkl_drop_alarm(client_, view, alarm), 0) << Dump();
  fired.clear();
  ASSERT_EQ(Refresh(), 0) << Dump();
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(vkl_drop_alarm(client_, view, alarm), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_ALARMID);
}

TEST_F(Alarms, An11CallbackReadsTheDetailsAndANestedError) {
  Connect11();
  const int view = CreateView({kSpid, kCpu});
  const VKL_VALUE threshold = DoubleValue(1e-6);
  int alarm = 0;
  // The plain function belongs to the other convention.
  EXPECT_EQ(vkl_create_alarm(client_, view, &kCpu, &threshold, 3, 3, "busy", nullptr, PreAlarm, &alarm), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_API_CALL);
  ASSERT_EQ(vkl_create_alarm_ex(client_, view, &kCpu, &threshold, 3, 3, "busy", nullptr, ExAlarm, &alarm), 0)
      << Dump();
  raiseInside = true;
  // From here on told and commandIds hold only what the nested errors add during the refresh.
  Forget();
  ASSERT_EQ(Refresh(), 0) << Dump();
  ASSERT_EQ(static_cast<int>(fired.size()), AtOrAbove(view, 1e-6));
  ASSERT_FALSE(fired.empty());
  for (const Fired& f : fired) {
    EXPECT_EQ(f.viewId, view);
    EXPECT_EQ(f.alarmId, alarm);
    EXPECT_GE(f.value, 1e-6);
    EXPECT_DOUBLE_EQ(f.threshold, 1e-6);
    EXPECT_TRUE(LooksLikeATimeStamp(f.time)) << f.time;
    EXPECT_EQ(f.nestedCode, VKL_ERR_INVALID_DATAITEM_STATTYPE);
  }
  // Every nested report came under command id 0, and no entry is left.
  for (int id : commandIds) EXPECT_EQ(id, 0);
  int any = 0;
  EXPECT_EQ(vkl_get_command_info(client_, 0, VKL_INFO_ALARM_ID, &any, nullptr), VKL_ERR_INVALID_COMMANDID);
}

TEST_F(Alarms, IdsAreNumberedPerViewSoEachCanBeDropped) {
  Connect11();
  const VKL_DATAITEM yield{VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE};
  const int view = CreateView({kSpid, kCpu, yield});
  // Both thresholds are only stored: this test never refreshes, so neither alarm fires.
  const VKL_VALUE d = DoubleValue(1000.0);
  const VKL_VALUE l = LongValue(1000000);
  int first = 0;
  int second = 0;
  ASSERT_EQ(vkl_create_alarm_ex(client_, view, &kCpu, &d, 3, 3, nullptr, nullptr, ExAlarm, &first), 0) << Dump();
  ASSERT_EQ(vkl_create_alarm_ex(client_, view, &yield, &l, 6, 3, nullptr, nullptr, ExAlarm, &second), 0)
      << Dump();
  // Alarms on different items of one view share one numbering.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(vkl_drop_alarm(client_, view, 2), 0);
  EXPECT_EQ(vkl_drop_alarm(client_, view, 1), 0);
  // Refused: a key item, a zero threshold, an action of historical sessions.
  const VKL_VALUE zero = DoubleValue(0);
  int id = 0;
  Forget();
  EXPECT_EQ(vkl_create_alarm_ex(client_, view, &kSpid, &l, 6, 3, nullptr, nullptr, ExAlarm, &id), 1);
  EXPECT_EQ(vkl_create_alarm_ex(client_, view, &kCpu, &zero, 3, 3, nullptr, nullptr, ExAlarm, &id), 1);
  EXPECT_EQ(vkl_create_alarm_ex(client_, view, &kCpu, &d, 3, 1, nullptr, nullptr, ExAlarm, &id), 1);
  // Action 3 calls back, so it is refused when no function is given.
  EXPECT_EQ(vkl_create_alarm_ex(client_, view, &kCpu, &d, 3, 3, nullptr, nullptr, nullptr, &id), 1);
  // Four refusals must leave four reports in call order; the size is asserted before the entries
  // are indexed.
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].code, VKL_ERR_INVALID_ALARM_DATAITEM);
  EXPECT_EQ(told[1].code, VKL_ERR_INVALID_ALARM_VALUE);
  EXPECT_EQ(told[2].code, VKL_ERR_INVALID_SERVER_MODE);
  EXPECT_EQ(told[3].code, VKL_ERR_INVALID_PARAMETER);
}

// In a historical session the Corvath Server keeps the filters and alarms;
// the library sends their definitions and drops nothing.
TEST(HistoricalFiltersAndAlarms, AreSentToTheCorvathServer) {
  Forget();
  const std::string data = testing::TempDir() + "/fa.cvdata." + std::to_string(static_cast<long>(getpid()));
  // Clears what an earlier run with the same process id may have left.
  std::filesystem::remove_all(data);
  const std::string interfaces = WriteInterfaces(
      "FA_CV corvath-sim zarnex=FA_HZN data=" + data + " logins=monitor:monitor\n"
      "FA_HZN zarnex-sim logins=monitor:monitor:sa_role\n");
  const int id = NewClient("FA_CV", "monitor", "monitor", VKL_SERVER_MODE_HISTORICAL, interfaces);
  ASSERT_NE(id, 0);
  ASSERT_EQ(vkl_connect_ex(id), 0);
  int session = 0;
  ASSERT_EQ(vkl_create_recording_session(id, "fa", 60, "", "", "", 1, 1, 0, &session), 0);
  const VKL_DATAITEM items[2] = {kSpid, kCpu};
  int view = 0;
  ASSERT_EQ(vkl_create_view(id, items, 2, "busy", &view), 0);
  const VKL_VALUE n = IntValue(3);
  int filter = 0;
  EXPECT_EQ(vkl_create_filter(id, view, &kCpu, VKL_FILTER_TOP_N, &n, 1, 5, &filter), 0);
  EXPECT_EQ(filter, 1);
  const VKL_VALUE threshold = DoubleValue(90);
  int alarm = 0;
  EXPECT_EQ(vkl_create_alarm_ex(id, view, &kCpu, &threshold, 3, VKL_ALARM_ACTION_LOG, "hot", nullptr,
                                nullptr, &alarm),
            0);
  // Filters and alarms are numbered separately: the view's first filter and first alarm are both
  // 1.
  EXPECT_EQ(alarm, 1);
  // A callback belongs to live sessions.
  EXPECT_EQ(vkl_create_alarm_ex(id, view, &kCpu, &threshold, 3, VKL_ALARM_ACTION_LOG, "hot", nullptr,
                                ExCallback, &alarm),
            1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(vkl_drop_filter(id, view, filter), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_SERVER_MODE);
  EXPECT_EQ(vkl_drop_alarm(id, view, 1), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_INVALID_SERVER_MODE);
  const Log log = ServerLog("FA_CV");
  int sent = 0;
  for (const sim::LogEntry& e : log)
    if (e.text.rfind("cv_create_filter ", 0) == 0 || e.text.rfind("cv_create_alarm ", 0) == 0) ++sent;
  // One filter and one alarm. The alarm with a callback was refused by the library and must not
  // appear here.
  EXPECT_EQ(sent, 2);
  // The named action reaches the server as its keyword.
  bool logged = false;
  // The commas around the keyword make sure that a whole argument matches and not part of a name.
  for (const sim::LogEntry& e : log)
    logged = logged || (e.text.rfind("cv_create_alarm ", 0) == 0 && e.text.find(",log,") != std::string::npos);
  EXPECT_TRUE(logged);
  vkl_close(id, nullptr);
  vkl_connect_drop(id);
  std::filesystem::remove_all(data);
}

class ObjectNames : public Fixture {};

TEST_F(ObjectNames, ACompositeValueTestsEachPart) {
  Connect11();
  const VKL_DATAITEM db{VKL_NAME_DB_NAME, 1};
  const VKL_DATAITEM owner{VKL_NAME_OWNER_NAME, 1};
  const VKL_DATAITEM obj{VKL_NAME_OBJ_NAME, 1};
  const VKL_DATAITEM dbId{VKL_NAME_DB_ID, 1};
  const VKL_DATAITEM objId{VKL_NAME_OBJ_ID, 1};
  const VKL_DATAITEM io{VKL_NAME_PAGE_IO, 1};
  // Three views with the same items take part in one refresh: one without a filter as the
  // reference, one that includes by pattern and one that excludes by pattern.
  const int all = CreateView({dbId, objId, db, owner, obj, io});
  const int some = CreateView({dbId, objId, db, owner, obj, io});
  const int none = CreateView({dbId, objId, db, owner, obj, io});
  VKL_VALUE value{};
  // The dots split the value into database, owner and object, and % stands for any run of
  // characters. A row with master, dbo and proc_a would pass; one from tempdb would not.
  value.s = const_cast<char*>("m%.dbo.proc%");
  int filter = 0;
  ASSERT_EQ(vkl_create_filter(client_, some, &obj, VKL_FILTER_EQUAL, &value, 1, 1, &filter), 0) << Dump();
  VKL_VALUE any{};
  any.s = const_cast<char*>("%.%.%");
  ASSERT_EQ(vkl_create_filter(client_, none, &obj, VKL_FILTER_NOT_EQUAL, &any, 1, 1, &filter), 0) << Dump();
  ASSERT_EQ(Refresh(), 0) << Dump();
  ASSERT_GT(Rows(all), 0) << Dump();
  // master and model hold procedures of dbo's; tempdb's objects are temporary.
  auto matches = [](const std::string& d, const std::string& o) {
    return d.rfind("m", 0) == 0 && o.rfind("proc", 0) == 0;
  };
  int expected = 0;
  for (int r = 0; r < Rows(all); ++r)
    if (matches(Text(all, db, r), Text(all, obj, r))) ++expected;
  ASSERT_GT(expected, 0);
  // Together with the check above, this proves that the filter has rows to keep as well as rows to
  // remove.
  ASSERT_LT(expected, Rows(all));
  ASSERT_EQ(Rows(some), expected);
  for (int r = 0; r < Rows(some); ++r) EXPECT_TRUE(matches(Text(some, db, r), Text(some, obj, r)));
  // Every part any: an exclusion keeps nothing.
  EXPECT_EQ(Rows(none), 0);
  // A database part needs the database name in the view.
  const int bare = CreateView({dbId, objId, obj, io});
  // The value still has its database part "m%", but this view has no column to test it on.
  EXPECT_EQ(vkl_create_filter(client_, bare, &obj, VKL_FILTER_EQUAL, &value, 1, 1, &filter), 1);
  EXPECT_EQ(told.back().code, VKL_ERR_MISSING_DATAITEM);
  EXPECT_EQ(told.back().functionId, 175);
}

}  // namespace
