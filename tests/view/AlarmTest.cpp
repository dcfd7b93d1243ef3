#include "src/view/Alarm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/core/Catalog.h"
#include "src/core/Error.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/View.h"
#include "tests/view/RecordingReporter.h"

namespace {

using namespace std::chrono;

// The value is zeroed before its one member is set. Its type travels separately as a code, and the
// accepted calls in these tests pair l with 6 and d with 3.
VKL_VALUE Long(int32_t l)
{
    VKL_VALUE v{};
    v.l = l;
    return v;
}
VKL_VALUE Double(double d)
{
    VKL_VALUE v{};
    v.d = d;
    return v;
}

// No time zone is applied: the parts given here are the parts FormatTimeStamp has to write back.
OVTime At(int y, unsigned m, unsigned d, int hh, int mm, int ss)
{
    return sys_days(year{y} / month{m} / day{d}) + hours{hh} + minutes{mm} + seconds{ss};
}

TEST(Alarm, TimeStampsCarryTheFullYear)
{
    EXPECT_EQ(Alarm::FormatTimeStamp(At(1999, 12, 31, 23, 59, 58)), "1999/12/31 23:59:58");
    EXPECT_EQ(Alarm::FormatTimeStamp(At(2001, 11, 18, 20, 5, 17)), "2001/11/18 20:05:17");
    // This year lies past January 2038, where a signed 32-bit count of seconds from 1970 ends, and
    // the single digits show the zero padding.
    EXPECT_EQ(Alarm::FormatTimeStamp(At(2039, 1, 2, 3, 4, 5)), "2039/01/02 03:04:05");
}

// Every row gets a fresh view and alarm, and a refused call must return 1 and report exactly once.
// Two rows carry two bad arguments to fix which check wins: a key item (29) comes before a bad
// threshold (28), and a bad threshold comes before a bad action (8).
TEST(Alarm, PopulateChecksInOrder)
{
    RecordingReporter reporter;
    struct Case {
        const char* what;
        int name;
        VKL_VALUE threshold;
        int valueDataType;
        // The rows use 1 for log, 2 for execute and 3 for callback; 0 and 4 lie just outside that
        // range.
        int actionType;
        // 1 stands for a live session and 2 for a historical one. Callbacks are accepted only in
        // the first, log and execute only in the second, and a mismatch reports 24.
        int serverMode;
        bool callback;
        int code;  // 0: accepted
    };
    const Case cases[] = {
        {"double threshold", VKL_NAME_CPU_PCT, Double(100), 3, 3, 1, true, 0},
        {"long threshold", VKL_NAME_CPU_YIELD, Long(1), 6, 3, 1, true, 0},
        {"historical log", VKL_NAME_CPU_PCT, Double(0.5), 3, 1, 2, false, 0},
        {"historical execute", VKL_NAME_CPU_PCT, Double(0.5), 3, 2, 2, false, 0},
        {"type other than the item's", VKL_NAME_CPU_PCT, Long(1), 6, 3, 1, true, 18},
        {"int values", VKL_NAME_CPU_PCT, Long(1), 5, 3, 1, true, 18},
        {"text item", VKL_NAME_LOGIN_NAME, Long(1), 1, 3, 1, true, 18},
        {"key item", VKL_NAME_SPID, Long(5), 6, 3, 1, true, 29},
        {"key item with a bad threshold too", VKL_NAME_KPID, Long(0), 6, 3, 1, true, 29},
        {"long 0", VKL_NAME_CPU_YIELD, Long(0), 6, 3, 1, true, 28},
        {"long negative", VKL_NAME_CPU_YIELD, Long(-3), 6, 3, 1, true, 28},
        {"double 0", VKL_NAME_CPU_PCT, Double(0.0), 3, 3, 1, true, 28},
        {"bad threshold before bad action", VKL_NAME_CPU_PCT, Double(0.0), 3, 9, 1, true, 28},
        {"action 0", VKL_NAME_CPU_PCT, Double(1), 3, 0, 1, true, 8},
        {"action 4", VKL_NAME_CPU_PCT, Double(1), 3, 4, 1, true, 8},
        {"callback in a historical session", VKL_NAME_CPU_PCT, Double(1), 3, 3, 2, false, 24},
        {"log in a live session", VKL_NAME_CPU_PCT, Double(1), 3, 1, 1, true, 24},
        {"execute in a live session", VKL_NAME_CPU_PCT, Double(1), 3, 2, 1, true, 24},
    };
    // The body has no bearing on the result; only the stored address is compared below.
    VKL_ALARM_CALLBACK callback = [](int, int, int, void*, const char*, const char*, const VKL_DATAITEM*,
                                     const char*, const char*, int, const VKL_VALUE*, const VKL_VALUE*,
                                     const char*, int, const VKL_ALARM_KEY*) { return 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VKL_DATAITEM pair{c.name, 1};
        View view(&pair, 1, reporter.error());
        DataItem* item = (*view.GetPtrDataItemList())[0];
        // Cleared once the view exists, so that only reports made from here on are counted.
        RecordingReporter::Last() = {};
        Alarm alarm(reporter.error());
        int userData = 0;
        // The claimed type and the item's own type are both passed. CPU_PCT is a double item, so
        // claiming 6 or 5 for it is refused with 18.
        EXPECT_EQ(alarm.Populate(&view, item, &userData, c.threshold, c.valueDataType, c.actionType,
                                 "page me", DataItemType(c.name, 1), c.callback ? callback : nullptr,
                                 c.serverMode),
                  c.code == 0 ? 0 : 1);
        EXPECT_EQ(RecordingReporter::Last().count, c.code == 0 ? 0 : 1);
        if (c.code != 0) {
            EXPECT_EQ(RecordingReporter::Last().code, c.code);
            EXPECT_EQ(RecordingReporter::Last().severity, 3);
            EXPECT_EQ(RecordingReporter::Last().source, 2);
            EXPECT_EQ(RecordingReporter::Last().functionId, 0);
        } else {
            EXPECT_EQ(alarm.GetActionText(), "page me");
            EXPECT_EQ(alarm.GetUserData(), &userData);
            EXPECT_EQ(alarm.GetCallbackFunction(), c.callback ? callback : nullptr);
        }
    }
}

// The argument's type picks the setter, but the version in the alarm's Error decides whether the
// pointer is kept. Each alarm is given the other convention's callback first, which must leave its
// getter null even after the matching one is set.
TEST(Alarm, CallbacksAreKeptOnlyInTheClientsConvention)
{
    Error pre(VKL_API_VER_PRE11_1);
    Error ex(VKL_API_VER_11_1);
    VKL_ALARM_CALLBACK old = [](int, int, int, void*, const char*, const char*, const VKL_DATAITEM*,
                                const char*, const char*, int, const VKL_VALUE*, const VKL_VALUE*,
                                const char*, int, const VKL_ALARM_KEY*) { return 0; };
    VKL_CALLBACK current = [](int, int, void*) { return 0; };
    Alarm a(&pre);
    a.SetCallbackFunction(current);
    a.SetCallbackFunction(old);
    EXPECT_EQ(a.GetApiVersion(), VKL_API_VER_PRE11_1);
    EXPECT_EQ(a.GetCallbackFunction(), old);
    EXPECT_EQ(a.GetCallbackFunctionEx(), nullptr);
    Alarm b(&ex);
    b.SetCallbackFunction(old);
    b.SetCallbackFunction(current);
    EXPECT_EQ(b.GetCallbackFunction(), nullptr);
    EXPECT_EQ(b.GetCallbackFunctionEx(), current);

    // A client without a version cannot be given a callback.
    Error none(VKL_API_VER_NONE);
    VKL_DATAITEM pair{VKL_NAME_CPU_PCT, 1};
    View view(&pair, 1, &none);
    Alarm c(&none);
    // The item, threshold, type, action and mode match the accepted "double threshold" case, which
    // leaves the absent version as the reason for the refusal.
    EXPECT_EQ(c.Populate(&view, (*view.GetPtrDataItemList())[0], nullptr, Double(1), 3, 3, nullptr,
                         VKL_DI_TYPE_DOUBLE, current, 1),
              1);
}

// One client as both the error reporter and a firing alarm see it: its
// command-information entries, its server's name and clock, and what its
// callbacks were told.
class FakeClient : public ClientLookup, public ErrorClientContext, public AlarmClientContext {
public:
    // Both sets of details live side by side and kind says which one applies. The Set methods
    // change one part each, so an error can borrow an alarm's entry and leave the alarm details
    // intact, while the Insert methods replace the whole entry.
    struct Entry {
        int kind = 0;
        AlarmDetails alarm;
        ErrorDetails error;
    };
    // Holds what one callback call was given. A pre-11.1 call leaves commandId at -1 and
    // entryFound false; an 11.1 call fills just the ids, the user data and the entry.
    struct Firing {
        int clientId = 0;
        int viewId = 0;
        int alarmId = 0;
        void* userData = nullptr;
        std::string action;
        std::string time;
        VKL_DATAITEM item{0, 0};
        std::string itemName;
        std::string statName;
        int valueDataType = 0;
        VKL_VALUE value{};
        VKL_VALUE threshold{};
        std::string server;
        std::vector<VKL_ALARM_KEY> keys;
        std::vector<std::string> keyTexts;  // texts of text keys, read during the call
        int commandId = -1;
        Entry entry;  // 11.1: the entry as the callback saw it
        bool entryFound = false;
    };

    // The earlier lookup is saved before this object takes its place. The Error gets kClientId
    // because ValidateDataCenter answers for that id alone.
    explicit FakeClient(int apiVersion) : error(apiVersion)
    {
        current = this;
        error.SetClientId(kClientId);
        previous_ = Error::GetClientLookup();
        Error::SetClientLookup(this);
    }
    // Restoring the lookup keeps later reports from reaching a destroyed client. current goes back
    // to null and not to an earlier client, so only one FakeClient can be in use at a time.
    ~FakeClient() override
    {
        Error::SetClientLookup(previous_);
        current = nullptr;
    }

    static constexpr int kClientId = 11;
    static inline FakeClient* current = nullptr;

    std::shared_ptr<ErrorClientContext> ValidateDataCenter(int clientId) override
    {
        if (clientId != kClientId) return nullptr;
        // The aliasing constructor with an empty owner gives a non-null pointer that owns nothing.
        // The client lives on the test's stack, so releasing this pointer must not delete it.
        return std::shared_ptr<ErrorClientContext>(std::shared_ptr<void>(), this);
    }

    void* GetErrorUserData() override { return nullptr; }
    bool ContainsCommandInfo(int id) override { return entries.count(id) != 0; }
    int GetCommandInfoKind(int id) override { return entries.count(id) ? entries[id].kind : -1; }
    void SetCommandInfoKind(int id, int kind) override { entries[id].kind = kind; }
    void SetCommandInfoError(int id, const ErrorDetails& details) override { entries[id].error = details; }
    ErrorDetails GetCommandInfoError(int id) override { return entries[id].error; }
    int InsertErrorCommandInfo(int id, const ErrorDetails& details) override
    {
        entries[id] = Entry{CMDINFO_KIND_ERROR, {}, details};
        return 0;
    }
    void RemoveCommandInfo(int id) override { entries.erase(id); }
    std::string GetAlarmServerName() override { return "ZNPROD"; }
    OVTime GetAlarmServerTime() override { return now; }
    void SetCommandInfoAlarm(int id, const AlarmDetails& details) override { entries[id].alarm = details; }
    int InsertAlarmCommandInfo(int id, const AlarmDetails& details) override
    {
        entries[id] = Entry{CMDINFO_KIND_ALARM, details, {}};
        return 0;
    }

    Error error;
    std::map<int, Entry> entries;
    // A fixed clock makes the time text of a firing predictable: "2001/11/18 20:05:17".
    OVTime now = At(2001, 11, 18, 20, 5, 17);
    std::vector<Firing> firings;
    std::vector<ErrorDetails> nestedErrors;
    std::vector<int> nestedKinds;  // the entry's kind while the nested error was delivered
    // When set, both alarm callbacks report an error from inside their own call, after storing the
    // firing.
    bool raiseError = false;

private:
    ClientLookup* previous_ = nullptr;
};

// Runs inside Apply and copies the texts and pointed-to values into a Firing, so the assertions do
// not depend on the caller's buffers after the call.
int RecordPre11(int clientId, int viewId, int alarmId, void* userData, const char* actionText,
                const char* timeStamp, const VKL_DATAITEM* item, const char* itemName,
                const char* statName, int valueDataType, const VKL_VALUE* value,
                const VKL_VALUE* threshold, const char* serverName, int keyCount,
                const VKL_ALARM_KEY* keys)
{
    FakeClient& c = *FakeClient::current;
    FakeClient::Firing f;
    f.clientId = clientId;
    f.viewId = viewId;
    f.alarmId = alarmId;
    f.userData = userData;
    f.action = actionText;
    f.time = timeStamp;
    f.item = *item;
    f.itemName = itemName;
    f.statName = statName;
    f.valueDataType = valueDataType;
    f.value = *value;
    f.threshold = *threshold;
    f.server = serverName;
    // This copies the key structs but not the texts they point to, which is why those are read
    // separately below.
    f.keys.assign(keys, keys + keyCount);
    for (int i = 0; i < keyCount; ++i) {
        // The s member is read only for text keys. Other keys add an empty string, which keeps
        // keyTexts at the same index as keys.
        f.keyTexts.push_back(keys[i].dataType == VKL_DI_TYPE_CHARP ? keys[i].value.s : "");
    }
    c.firings.push_back(f);
    if (c.raiseError) c.error.DoErrCallback(VKL_ERR_INVALID_ALARMID, 3, ERR_SRC_LIBRARY, 0);
    return 0;
}

// No user data arrives in this convention, so the client is found through current. The client id
// and mapped severity are not kept.
int RecordPre11Error(int, int code, int severity, int, int source, const char* message, int functionId)
{
    ErrorDetails d;
    d.code = code;
    d.severity = severity;
    d.source = source;
    d.message = message;
    d.functionId = functionId;
    FakeClient::current->nestedErrors.push_back(d);
    return 0;
}

// An 11.1 callback receives ids only, so the details have to be copied from the entry while the
// call lasts. The lookup by count keeps an absent entry from being created by the read.
int Record11(int clientId, int commandId, void* userData)
{
    FakeClient& c = *FakeClient::current;
    FakeClient::Firing f;
    f.clientId = clientId;
    f.commandId = commandId;
    f.userData = userData;
    f.entryFound = c.entries.count(commandId) != 0;
    if (f.entryFound) f.entry = c.entries[commandId];
    c.firings.push_back(f);
    if (c.raiseError) c.error.DoErrCallback(VKL_ERR_INVALID_ALARMID, 3, ERR_SRC_LIBRARY, 0);
    return 0;
}

// The kind is read during delivery, since it can change again once the error callback returns.
int Record11Error(int, int commandId, void*)
{
    FakeClient& c = *FakeClient::current;
    c.nestedKinds.push_back(c.GetCommandInfoKind(commandId));
    c.nestedErrors.push_back(c.entries[commandId].error);
    return 0;
}

// A view of (SPID, application name, lock status, CPU percent, CPU yield)
// whose data buffer holds the given rows.
class AlarmView {
public:
    struct Row {
        int32_t spid;
        const char* application;
        int lockStatus;
        double cpu;
        int32_t yield;
    };

    // The view and the buffer are built from the same five pairs. Each column is tagged with its
    // name and statistic, because a pair with another statistic counts as having no column.
    AlarmView(const std::vector<Row>& rows, Error* error) : view_(kPairs, 5, error)
    {
        view_.SetViewId(4);
        auto buffer = std::make_unique<VKLTable>(static_cast<uint32_t>(rows.size()), 5u, error);
        // The order has to follow kPairs and the typed setters in the row loop: column 3, for
        // instance, is CPU_PCT, a double in all three places.
        const int kinds[5] = {OV_ITEM_LONG, OV_ITEM_STRING, OV_ITEM_INT, OV_ITEM_DOUBLE, OV_ITEM_LONG};
        EXPECT_EQ(buffer->Populate(kinds), 0);
        for (uint32_t c = 0; c < 5; ++c) {
            buffer->SetDIName(c, kPairs[c].name);
            buffer->SetDIStat(c, kPairs[c].stat);
        }
        for (uint32_t r = 0; r < rows.size(); ++r) {
            buffer->SetLongItem(r, 0, rows[r].spid);
            buffer->SetStringItem(r, 1, rows[r].application);
            buffer->SetIntItem(r, 2, rows[r].lockStatus);
            buffer->SetDoubleItem(r, 3, rows[r].cpu);
            buffer->SetLongItem(r, 4, rows[r].yield);
        }
        // The buffer is moved into the view after it has been filled, so this class keeps no
        // pointer to it.
        view_.SetDataBuffer(std::move(buffer));
    }

    View* view() { return &view_; }
    // Searching by name is enough because no name occurs twice in kPairs. The result is null for a
    // name outside the view and otherwise points into the view's own list.
    DataItem* item(int name)
    {
        int32_t index = -1;
        if (view_.GetPtrDataItemList()->Search(name, &index) != 0) return nullptr;
        return (*view_.GetPtrDataItemList())[static_cast<uint32_t>(index)];
    }

private:
    // Being static, the array exists before view_ is constructed from it, whatever the order of
    // the members.
    static constexpr VKL_DATAITEM kPairs[5] = {{VKL_NAME_SPID, 1},
                                               {VKL_NAME_APPLICATION_NAME, 1},
                                               {VKL_NAME_LOCK_STATUS, 1},
                                               {VKL_NAME_CPU_PCT, 1},
                                               {VKL_NAME_CPU_YIELD, 1}};
    View view_;
};

class AlarmFiring : public ::testing::Test {
protected:
    // Success is 1 here, unlike Populate and Apply, where it is 0.
    void SetUp() override { ASSERT_EQ(InitGlobalTables(), 1); }
    void TearDown() override { FreeGlobalTables(); }

    // The two callback types select different Populate overloads at compile time, hence the two
    // near-equal calls. The value type is also passed as the item's type, so the two agree by
    // construction, and the client itself is the user data that later tests expect back.
    static std::unique_ptr<Alarm> Make(FakeClient& client, AlarmView& av, int name, VKL_VALUE threshold,
                                       int valueDataType)
    {
        auto alarm = std::make_unique<Alarm>(&client.error);
        int rc = 1;
        if (client.error.GetApiVersion() == VKL_API_VER_PRE11_1) {
            rc = alarm->Populate(av.view(), av.item(name), &client, threshold, valueDataType, 3, "act",
                                 valueDataType, &RecordPre11, 1);
        } else {
            rc = alarm->Populate(av.view(), av.item(name), &client, threshold, valueDataType, 3, "act",
                                 valueDataType, &Record11, 1);
        }
        EXPECT_EQ(rc, 0);
        alarm->SetAlarmId(2);
        return alarm;
    }
};

// Against 100, the row with 99.9 stays quiet while 100.0 and 100.1 fire, so equality counts.
TEST_F(AlarmFiring, FiresForEveryRowAtOrAboveTheThreshold)
{
    FakeClient client(VKL_API_VER_PRE11_1);
    client.error.SetErrorHandler(&RecordPre11Error);
    AlarmView av({{10, "isql", 1, 99.9, 1}, {11, "bcp", 2, 100.0, 7}, {12, "isql", 3, 100.1, 8}},
                 &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 0);
    ASSERT_EQ(client.firings.size(), 2u);
    EXPECT_DOUBLE_EQ(client.firings[0].value.d, 100.0);
    EXPECT_DOUBLE_EQ(client.firings[1].value.d, 100.1);
    for (const auto& f : client.firings) EXPECT_DOUBLE_EQ(f.threshold.d, 100.0);

    // Every refresh tests every row afresh.
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 0);
    // Two more firings on unchanged data bring the total to 4: an alarm does not remember that it
    // has already fired.
    EXPECT_EQ(client.firings.size(), 4u);

    // A long threshold compares longs.
    client.firings.clear();
    // Yields 1, 7 and 8 against 7 give two firings, with equality counting here as well.
    auto yield = Make(client, av, VKL_NAME_CPU_YIELD, Long(7), 6);
    ASSERT_EQ(yield->Apply(av.item(VKL_NAME_CPU_YIELD), av.view(), &client, 0), 0);
    ASSERT_EQ(client.firings.size(), 2u);
    EXPECT_EQ(client.firings[0].value.l, 7);
    EXPECT_EQ(client.firings[1].value.l, 8);
    EXPECT_EQ(client.firings[1].threshold.l, 7);
}

// Only the second row reaches 100, so the keys must be 42 and "bcp"; values from the first row
// would show that the wrong row was read.
TEST_F(AlarmFiring, Pre11CallbackGetsEveryDetailAndTheKeys)
{
    FakeClient client(VKL_API_VER_PRE11_1);
    client.error.SetErrorHandler(&RecordPre11Error);
    AlarmView av({{10, "isql", 1, 5, 1}, {42, "bcp", 2, 150.5, 7}}, &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 0);
    ASSERT_EQ(client.firings.size(), 1u);
    const FakeClient::Firing& f = client.firings[0];
    EXPECT_EQ(f.clientId, FakeClient::kClientId);
    EXPECT_EQ(f.viewId, 4);
    EXPECT_EQ(f.alarmId, 2);
    EXPECT_EQ(f.userData, &client);
    EXPECT_EQ(f.action, "act");
    EXPECT_EQ(f.time, "2001/11/18 20:05:17");
    EXPECT_EQ(f.item.name, VKL_NAME_CPU_PCT);
    EXPECT_EQ(f.item.stat, 1);
    EXPECT_EQ(f.itemName, "VKL_NAME_CPU_PCT");
    EXPECT_EQ(f.statName, "VKL_STAT_VALUE_SAMPLE");
    EXPECT_EQ(f.valueDataType, 3);
    EXPECT_EQ(f.server, "ZNPROD");

    // The key columns in column order: a long, a text and an enumeration,
    // which carries zero.
    ASSERT_EQ(f.keys.size(), 3u);
    EXPECT_EQ(f.keys[0].item.name, VKL_NAME_SPID);
    EXPECT_STREQ(f.keys[0].name, "VKL_NAME_SPID");
    EXPECT_EQ(f.keys[0].dataType, VKL_DI_TYPE_LONG);
    EXPECT_EQ(f.keys[0].value.l, 42);
    EXPECT_EQ(f.keys[1].item.name, VKL_NAME_APPLICATION_NAME);
    EXPECT_EQ(f.keys[1].dataType, VKL_DI_TYPE_CHARP);
    // The text is checked through the copy made during the call, not through the key's pointer.
    EXPECT_EQ(f.keyTexts[1], "bcp");
    EXPECT_EQ(f.keys[2].item.name, VKL_NAME_LOCK_STATUS);
    EXPECT_EQ(f.keys[2].dataType, VKL_DI_TYPE_ENUMS);
    // The row holds lock status 2, so the 0 shows that the key does not carry the column's value.
    EXPECT_EQ(f.keys[2].value.l, 0);
}

// The error is delivered while the alarm callback is still running, and Apply still returns 0.
TEST_F(AlarmFiring, Pre11ErrorInsideTheCallbackReachesTheErrorCallback)
{
    FakeClient client(VKL_API_VER_PRE11_1);
    client.error.SetErrorHandler(&RecordPre11Error);
    client.raiseError = true;
    AlarmView av({{10, "isql", 1, 500, 1}}, &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 0);
    ASSERT_EQ(client.firings.size(), 1u);
    ASSERT_EQ(client.nestedErrors.size(), 1u);
    EXPECT_EQ(client.nestedErrors[0].code, VKL_ERR_INVALID_ALARMID);
    EXPECT_EQ(client.nestedErrors[0].message, "Invalid AlarmId.");
}

// Command id 0 has no entry beforehand, so one has to be inserted for the call and removed after
// it.
TEST_F(AlarmFiring, An11ClientReadsTheEntryDuringTheCallbackOnly)
{
    FakeClient client(VKL_API_VER_11_1);
    client.error.SetErrorHandler(&Record11Error);
    AlarmView av({{10, "isql", 1, 5, 1}, {42, "bcp", 2, 150.5, 7}}, &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 0);
    ASSERT_EQ(client.firings.size(), 1u);
    const FakeClient::Firing& f = client.firings[0];
    EXPECT_EQ(f.clientId, FakeClient::kClientId);
    EXPECT_EQ(f.commandId, 0);
    EXPECT_EQ(f.userData, &client);
    ASSERT_TRUE(f.entryFound);
    EXPECT_EQ(f.entry.kind, CMDINFO_KIND_ALARM);
    EXPECT_EQ(f.entry.alarm.actionText, "act");
    EXPECT_EQ(f.entry.alarm.alarmId, 2);
    EXPECT_DOUBLE_EQ(f.entry.alarm.value.d, 150.5);
    EXPECT_EQ(f.entry.alarm.dataItem.name, VKL_NAME_CPU_PCT);
    EXPECT_EQ(f.entry.alarm.dataItem.stat, 1);
    // Rows count from 0, so this is the second row, the one with 150.5.
    EXPECT_EQ(f.entry.alarm.row, 1);
    EXPECT_DOUBLE_EQ(f.entry.alarm.threshold.d, 100.0);
    EXPECT_EQ(f.entry.alarm.timeText, "2001/11/18 20:05:17");
    EXPECT_EQ(f.entry.alarm.valueDataType, 3);
    EXPECT_EQ(f.entry.alarm.viewId, 4);
    // The new entry is gone afterwards.
    EXPECT_TRUE(client.entries.empty());
}

// Entry 5 already holds an error with code 3. The alarm may use the entry during the call, but
// afterwards the kind must be back and the error details untouched; removing the entry, as is done
// for a new one, would lose them.
TEST_F(AlarmFiring, An11EntryThatExistedGetsItsKindBack)
{
    FakeClient client(VKL_API_VER_11_1);
    client.error.SetErrorHandler(&Record11Error);
    ErrorDetails before;
    before.code = 3;
    client.InsertErrorCommandInfo(5, before);
    AlarmView av({{10, "isql", 1, 500, 1}}, &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 5), 0);
    ASSERT_EQ(client.firings.size(), 1u);
    EXPECT_EQ(client.firings[0].commandId, 5);
    EXPECT_EQ(client.firings[0].entry.kind, CMDINFO_KIND_ALARM);
    EXPECT_DOUBLE_EQ(client.firings[0].entry.alarm.value.d, 500.0);
    ASSERT_EQ(client.entries.count(5), 1u);
    EXPECT_EQ(client.entries[5].kind, CMDINFO_KIND_ERROR);
    EXPECT_EQ(client.entries[5].error.code, 3);
}

// Both rows fire under command id 0 and both callbacks raise an error. The nested report has to
// turn the entry's kind to error for its own delivery, and the next firing must still find an
// alarm there.
TEST_F(AlarmFiring, An11NestedErrorBorrowsTheAlarmsEntry)
{
    FakeClient client(VKL_API_VER_11_1);
    client.error.SetErrorHandler(&Record11Error);
    client.raiseError = true;
    AlarmView av({{10, "isql", 1, 500, 1}, {11, "isql", 1, 600, 1}}, &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);
    ASSERT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 0);
    ASSERT_EQ(client.firings.size(), 2u);
    ASSERT_EQ(client.nestedErrors.size(), 2u);
    EXPECT_EQ(client.nestedKinds, (std::vector<int>{CMDINFO_KIND_ERROR, CMDINFO_KIND_ERROR}));
    EXPECT_EQ(client.nestedErrors[0].code, VKL_ERR_INVALID_ALARMID);
    // The second firing saw its own alarm entry, not the error.
    EXPECT_EQ(client.firings[1].entry.kind, CMDINFO_KIND_ALARM);
    EXPECT_DOUBLE_EQ(client.firings[1].entry.alarm.value.d, 600.0);
    EXPECT_TRUE(client.entries.empty());
}

TEST_F(AlarmFiring, NoBufferOrNoColumnCallsNobody)
{
    FakeClient client(VKL_API_VER_PRE11_1);
    client.error.SetErrorHandler(&RecordPre11Error);
    AlarmView av({{10, "isql", 1, 500, 1}}, &client.error);
    auto alarm = Make(client, av, VKL_NAME_CPU_PCT, Double(100), 3);

    // A watched pair that the buffer has no column of.
    VKL_DATAITEM other{VKL_NAME_CPU_PCT, 2};
    View second(&other, 1, &client.error);
    // The name matches a column but the statistic, 2 against 1, does not, so Apply returns 1
    // without a call.
    EXPECT_EQ(alarm->Apply((*second.GetPtrDataItemList())[0], av.view(), &client, 0), 1);
    // No buffer at all.
    av.view()->SetDataBuffer(nullptr);
    // The item is still valid because it belongs to the view's list, not to the buffer.
    EXPECT_EQ(alarm->Apply(av.item(VKL_NAME_CPU_PCT), av.view(), &client, 0), 1);
    EXPECT_TRUE(client.firings.empty());

    // Historical actions are the Corvath Server's: nobody is called here.
    AlarmView live({{10, "isql", 1, 500, 1}}, &client.error);
    Alarm logged(&client.error);
    // The cast picks one of the two callback overloads, since a bare nullptr would fit both. CPU
    // 500 is well above the threshold of 1, so the silence that follows comes from the log action
    // and not from the value.
    ASSERT_EQ(logged.Populate(live.view(), live.item(VKL_NAME_CPU_PCT), nullptr, Double(1), 3, 1, "x", 3,
                              static_cast<VKL_ALARM_CALLBACK>(nullptr), 2),
              0);
    EXPECT_EQ(logged.Apply(live.item(VKL_NAME_CPU_PCT), live.view(), &client, 0), 0);
    EXPECT_TRUE(client.firings.empty());
}

}  // namespace
