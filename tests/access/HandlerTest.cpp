// The library's handlers: how each message of a server or of the client
// library is reported or captured, and how a finished command becomes the
// command result tables.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "src/access/ErrorBundle.h"
#include "src/access/OVCommandHandler.h"
#include "src/access/OVConnectionHandler.h"
#include "src/access/ResultTable.h"
#include "tests/access/ReportCapture.h"

namespace {

// Feeds hand-made messages and results to the connection and command handlers and checks what they
// keep, report or build. A message enters through HandleMessage or notifyError, is counted, and
// then ends as a report, as captured text or as nothing, depending on the first-command flag, the
// server type and a running capture. A finished command enters through commandCompleted, which
// either replaces the handler's tables or leaves none and goes to the error state. Reports are
// read back through a static list, so tests that look at them create their own capture first.
const char* const kText1 =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\nname of a Velkor Server to perform "
    "monitoring.  Please check the Server\nname and try again.";
// The texts are compared character by character, so the line breaks and the one or two spaces
// after a full stop are part of the expectation.
const char* const kText2 =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\nname of a Corvath Server to perform "
    "monitoring.  Please check the Server\nname and try again.";
const char* const kText3 =
    "This Velkor Server appears to be incompatible with this version of\nMonitor. Please obtain the version numbers "
    "of both the Velkor\nServer and Velkor client and refer to the installation and configuration\ninformation in "
    "your product documentation.";
const char* const kText4 =
    "The specified Server appears to be a Velkor Server. The Monitor needs\nthe name of a Corvath Server to perform "
    "monitoring. Please check the Server\nname and try again.";
// Expected for number 30001 during the first command whether the connection was opened as Velkor,
// Corvath or Zarnex.
const char* const kText5 =
    "The specified Server appears to be a Corvath Server. The Monitor needs\nthe name of a Velkor Server to perform "
    "monitoring. Please check the Server\nname and try again.";
// The fallback for a Velkor connection: a first-command number without a text of its own, such as
// 4711, ends here. On a Corvath connection the same number gives kText2.
const char* const kText6 =
    "The specified Server appears to be an unknown Ostrel Server. The Monitor needs\nthe name of a Velkor Server to "
    "perform monitoring.  Please check the Server\nname and try again.";
// Serves as the explanation going in and as the message coming out, which shows that an
// explanation replaces the text "lost".
const char* const kCommFailure = "Communication failure: Check if server is running";

constexpr int S = MSG_KIND_SERVER;
constexpr int C = MSG_KIND_CLIENT;
constexpr int VKR = VKL_SERVER_T_VKR;
constexpr int ZN = VKL_SERVER_T_ZN;
constexpr int CV = VKL_SERVER_T_CV;

// What must reach the error object. Severity is not listed, because it has to arrive exactly as
// the message carried it.
struct Expected {
    int code, source;
    std::string message;
};

// Rows are filled by position, so the order of these fields is fixed. The last two have defaults,
// and rows without a memory-usage capture leave them out.
struct Case {
    // Becomes part of the test's name, so googletest needs it to be unique and free of spaces and
    // punctuation.
    const char* name;
    // During the first command a server message is replaced by a wrong-server text. This comes
    // before plan capture (6213 is reported) and before memory-usage capture (" Code size: 1" is
    // reported), but 5701 and 16190 are still ignored.
    bool first;
    // Decides the source of an ordinary server message: 7000 gives 4 on ZN, 5 on VKR, 1 on CV and
    // 0 on another type. Some numbers override it, so 1703 gives 4 even on VKR.
    int serverType;
    int kind;
    // A server message is reported under this number unchanged. A client message is reported under
    // its low byte with source 3: 0x0501 becomes 1, 0x0403 becomes 3 and 0x0007 becomes 7.
    int number;
    // For client messages this also decides the connection's fate: severities 4 and 5 leave it
    // dead, 0 leaves it idle. A server message of severity 16 does not change the state.
    int severity;
    const char* text;
    const char* explanation;  // null: none
    // When empty, the test demands that nothing was reported and that the error callback flag
    // stayed false.
    std::optional<Expected> report;
    int state;              // handler state afterwards (it starts idle)
    // Plan numbers such as 6213 and 10250 add their text here and are not reported, whereas 6300
    // is reported and adds nothing.
    const char* queryPlan;  // captured plan text afterwards
    bool capture = false;   // a memory-usage capture runs
    // Since the six are compared as one string, a row that expects a single text also proves that
    // the other five stayed empty.
    const char* memTexts = "";  // the six memory-usage texts afterwards, joined
};

class NotifyError : public ::testing::TestWithParam<Case> {};

TEST_P(NotifyError, ReportsOrCaptures) {
    const Case& c = GetParam();
    ReportCapture capture;
    OVConnectionHandler h(c.serverType, capture.error());
    // A new handler starts in CONN_STATE_NEW, so idle is set here to give every row the same
    // starting point.
    h.SetState(CONN_STATE_IDLE);
    h.SetFirstCommand(c.first);
    h.SetProcessingMemUsage(c.capture);
    HandlerMessage m;
    m.kind = c.kind;
    m.number = c.number;
    m.severity = c.severity;
    m.text = c.text;
    // The flag and the text are set together. Without the flag, the message's own text is what
    // gets reported.
    if (c.explanation != nullptr) {
        m.hasExplanation = true;
        m.explanation = c.explanation;
    }
    h.HandleMessage(m);

    // Ignored and captured messages count too, so this holds for every row.
    EXPECT_EQ(h.GetErrorCount(), 1);
    const auto& reports = ReportCapture::Reports();
    if (c.report) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].code, c.report->code);
        EXPECT_EQ(reports[0].severity, c.severity);
        // The mapping depends on severity and source together, so a right severity mapped under
        // the wrong source would show here.
        EXPECT_EQ(reports[0].mapped, Error::MapSeverity(c.severity, c.report->source));
        EXPECT_EQ(reports[0].source, c.report->source);
        EXPECT_EQ(reports[0].message, c.report->message);
        EXPECT_EQ(reports[0].functionId, 51);
        EXPECT_TRUE(h.GetErrorCallbackFired());
    } else {
        EXPECT_TRUE(reports.empty());
        EXPECT_FALSE(h.GetErrorCallbackFired());
    }
    EXPECT_EQ(h.GetState(), c.state);
    EXPECT_EQ(h.GetrwQueryPlanText(), c.queryPlan);
    EXPECT_EQ(h.GetrwCodeSize() + h.GetrwKernelStructSize() + h.GetrwPageCacheSize() + h.GetrwProcBufferSize() +
                  h.GetrwProcHeaderSize() + h.GetrwServerStructSize(),
              c.memTexts);
}

const int IDLE = CONN_STATE_IDLE;
const int DEAD = CONN_STATE_DEAD;

// Each row gets a fresh handler, so the rows do not depend on one another and can be added or
// moved freely.
INSTANTIATE_TEST_SUITE_P(
    Table, NotifyError,
    ::testing::Values(
        // first command: the server's kind shows in its answer
        Case{"FirstVelkor2812", true, VKR, S, 2812, 16, "x", nullptr, Expected{2812, 4, kText1}, IDLE, ""},
        Case{"FirstCorvath2812", true, CV, S, 2812, 16, "x", nullptr, Expected{2812, 4, kText2}, IDLE, ""},
        Case{"FirstVelkor20004", true, VKR, S, 20004, 16, "x", nullptr, Expected{20004, 5, kText3}, IDLE, ""},
        Case{"FirstCorvath20004", true, CV, S, 20004, 16, "x", nullptr, Expected{20004, 5, kText4}, IDLE, ""},
        Case{"FirstVelkor30001", true, VKR, S, 30001, 16, "x", nullptr, Expected{30001, 1, kText5}, IDLE, ""},
        Case{"FirstCorvath30001", true, CV, S, 30001, 14, "x", nullptr, Expected{30001, 1, kText5}, IDLE, ""},
        Case{"FirstVelkorOther", true, VKR, S, 4711, 16, "x", nullptr, Expected{4711, 0, kText6}, IDLE, ""},
        Case{"FirstCorvathOther", true, CV, S, 4711, 16, "x", nullptr, Expected{4711, 0, kText2}, IDLE, ""},
        Case{"FirstIgnored5701", true, VKR, S, 5701, 10, "x", nullptr, std::nullopt, IDLE, ""},
        Case{"FirstIgnored16190", true, CV, S, 16190, 10, "x", nullptr, std::nullopt, IDLE, ""},
        // a client message during the first command takes the normal path
        Case{"FirstClientLost", true, VKR, C, 0x0501, 5, "lost", kCommFailure, Expected{1, 3, kCommFailure}, DEAD,
             ""},
        // query plan lines are captured, never reported
        Case{"Plan6213", false, ZN, S, 6213, 10, "plan line\n", nullptr, std::nullopt, IDLE, "plan line\n"},
        Case{"Plan10250", false, ZN, S, 10250, 10, "other plan\n", nullptr, std::nullopt, IDLE, "other plan\n"},
        Case{"NotPlan6300", false, ZN, S, 6300, 16, "t", nullptr, Expected{6300, 4, "t"}, IDLE, ""},
        // numbers the Zarnex Server owns, whatever the connection
        Case{"Zarnex2812", false, ZN, S, 2812, 16, "no such", nullptr, Expected{2812, 4, "no such"}, IDLE, ""},
        Case{"Velkor1703", false, VKR, S, 1703, 16, "t", nullptr, Expected{1703, 4, "t"}, IDLE, ""},
        Case{"Zarnex2812Explained", false, ZN, S, 2812, 16, "t", "why", Expected{2812, 4, "why"}, IDLE, ""},
        Case{"OtherExplained", false, VKR, S, 7000, 16, "t", "why", Expected{7000, 5, "why"}, IDLE, ""},
        // a wrong-server text replaces whatever the server said
        Case{"FirstZarnex30001", true, ZN, S, 30001, 16, "t", "why", Expected{30001, 1, kText5}, IDLE, ""},
        Case{"FirstPlanLine", true, CV, S, 6213, 10, "plan", nullptr, Expected{6213, 0, kText2}, IDLE, ""},
        // ignored numbers and captures not running
        Case{"Ignored2409", false, ZN, S, 2409, 10, "t", nullptr, std::nullopt, IDLE, ""},
        Case{"Ignored2411", false, ZN, S, 2411, 10, "t", nullptr, std::nullopt, IDLE, ""},
        Case{"Ignored5701", false, ZN, S, 5701, 10, "t", nullptr, std::nullopt, IDLE, ""},
        Case{"Ignored16190", false, ZN, S, 16190, 10, "t", nullptr, std::nullopt, IDLE, ""},
        Case{"No2528Capture", false, ZN, S, 2528, 10, "t", nullptr, std::nullopt, IDLE, ""},
        Case{"NoMemCapture", false, ZN, S, 0, 10, " Code size: 1", nullptr, std::nullopt, IDLE, ""},
        // everything else, by who said it
        Case{"ServerOnZarnex", false, ZN, S, 7000, 16, "t", nullptr, Expected{7000, 4, "t"}, IDLE, ""},
        Case{"ServerOnVelkor", false, VKR, S, 7000, 16, "t", nullptr, Expected{7000, 5, "t"}, IDLE, ""},
        Case{"ServerOnCorvath", false, CV, S, 7000, 16, "t", nullptr, Expected{7000, 1, "t"}, IDLE, ""},
        Case{"ServerOnOther", false, 1, S, 7000, 16, "t", nullptr, Expected{7000, 0, "t"}, IDLE, ""},
        Case{"ClientLost", false, ZN, C, 0x0501, 5, "lost", kCommFailure, Expected{1, 3, kCommFailure}, DEAD, ""},
        Case{"ClientInform", false, ZN, C, 0x0007, 0, "note", nullptr, Expected{7, 3, "note"}, IDLE, ""},
        Case{"ClientRefused", false, VKR, C, 0x0403, 4, "refused", "Configuration failure", Expected{3, 3,
             "Configuration failure"}, DEAD, ""},
        // during a memory-usage capture
        Case{"CaptureProcHeaders", false, ZN, S, 0, 10, " Proc Headers: 3 Mb", nullptr, std::nullopt, IDLE, "", true,
             " Proc Headers: 3 Mb"},
        Case{"CaptureOtherLine", false, ZN, S, 0, 10, "Memory usage:", nullptr, std::nullopt, IDLE, "", true, ""},
        Case{"Capture2528", false, ZN, S, 2528, 10, "DBCC execution completed.", nullptr, std::nullopt, IDLE, "", true,
             ""},
        Case{"CaptureStillReports", false, ZN, S, 7000, 16, "t", nullptr, Expected{7000, 4, "t"}, IDLE, "", true, ""},
        Case{"CaptureFirstCommand", true, VKR, S, 0, 10, " Code size: 1", nullptr, Expected{0, 0, kText6}, IDLE, "",
             true, ""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ConnectionHandler, CapturesMemoryUsageLinesUntilTheSecond2528) {
    ReportCapture capture;
    OVConnectionHandler h(ZN, capture.error());
    h.SetProcessingMemUsage(true);
    // The kind stays at its default, and the expectations below rely on that default being treated
    // as a server message.
    auto say = [&](int n, const char* text) {
        HandlerMessage m;
        m.number = n;
        m.severity = 10;
        m.text = text;
        h.HandleMessage(m);
    };
    // The first 2528 leaves the capture running, and only the second, after the lines, ends it.
    say(2528, "DBCC execution completed.");
    say(0, "Memory usage:");
    say(0, " Page Cache: 12.5 Mb");
    say(0, " Cache Memory: 99 Mb");  // page cache already found
    // A line fills one text at most. This one holds two labels, is stored whole as the code size,
    // and leaves the server structures text empty.
    say(0, " Code size: 3 Mb, Server Structures: 1 Mb");
    say(0, " Code size: 4 Mb");      // already found: no other label in it
    say(0, " Kernel Structures: 2 Mb");
    EXPECT_TRUE(h.GetProcessingMemUsage());
    say(2528, "DBCC execution completed.");
    EXPECT_FALSE(h.GetProcessingMemUsage());
    // With the capture over, a message numbered 0 is neither stored nor reported, but it still
    // counts.
    say(0, " Proc Buffers: 5 Mb");  // capture over
    EXPECT_EQ(h.GetrwPageCacheSize(), " Page Cache: 12.5 Mb");
    EXPECT_EQ(h.GetrwCodeSize(), " Code size: 3 Mb, Server Structures: 1 Mb");
    EXPECT_EQ(h.GetrwServerStructSize(), "");
    EXPECT_EQ(h.GetrwKernelStructSize(), " Kernel Structures: 2 Mb");
    EXPECT_EQ(h.GetrwProcBufferSize(), "");
    EXPECT_TRUE(ReportCapture::Reports().empty());
    // One for each of the nine calls to say so far, whatever became of the line.
    EXPECT_EQ(h.GetErrorCount(), 9);

    // a new capture starts its labels afresh and keeps the texts until found again
    h.SetProcessingMemUsage(true);
    say(0, " Cache Memory: 7 Mb");
    // Both cache labels feed the same text. In the first capture the second label came too late;
    // now it is the first one found and replaces the old text, while the code size keeps its own.
    EXPECT_EQ(h.GetrwPageCacheSize(), " Cache Memory: 7 Mb");
    EXPECT_EQ(h.GetrwCodeSize(), " Code size: 3 Mb, Server Structures: 1 Mb");
}

TEST(ConnectionHandler, NotifyErrorTakesTheBundleApart) {
    ReportCapture capture;
    OVConnectionHandler h(ZN, capture.error());
    h.SetState(CONN_STATE_IDLE);
    // The bundle carries the same facts as a HandlerMessage, and number 6250 must likewise end as
    // plan text without a report.
    h.notifyError(std::make_unique<ErrorBundle>(nullptr, nullptr, "plan\n", 10, BUNDLE_SERVER_MESSAGE, 6250,
                                                std::nullopt));
    EXPECT_EQ(h.GetrwQueryPlanText(), "plan\n");
    h.notifyError(std::make_unique<ErrorBundle>(nullptr, nullptr, "lost", 5, BUNDLE_CLIENT_MESSAGE, 0x0501,
                                                std::string(kCommFailure)));
    // A null bundle is dropped before it is counted: three calls give a count of 2, and the state
    // stays dead.
    h.notifyError(nullptr);
    EXPECT_EQ(h.GetErrorCount(), 2);
    EXPECT_EQ(h.GetState(), CONN_STATE_DEAD);
    ASSERT_EQ(ReportCapture::Reports().size(), 1u);
    const Report& r = ReportCapture::Reports()[0];
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.severity, 5);
    EXPECT_EQ(r.source, 3);
    EXPECT_EQ(r.message, kCommFailure);
    EXPECT_EQ(r.functionId, 51);
}

TEST(ConnectionHandler, PlanTextAccumulatesUntilCleared) {
    // No error object is needed, because plan lines are captured and not reported.
    OVConnectionHandler h(ZN, nullptr);
    HandlerMessage m;
    m.number = 6201;
    m.text = "a";
    h.HandleMessage(m);
    // The message object is used again with a new text. Plan lines are appended, so "a" and then
    // "b" give "ab".
    m.text = "b";
    h.HandleMessage(m);
    EXPECT_EQ(h.GetrwQueryPlanText(), "ab");
    h.ClearQueryPlanText();
    EXPECT_EQ(h.GetrwQueryPlanText(), "");
}

TEST(ConnectionHandler, StatesFollowTheConnection) {
    // The callbacks get a null connection throughout: each still sets its state, and GetConnection
    // stays null.
    OVConnectionHandler h(VKR, nullptr);
    EXPECT_EQ(h.GetState(), CONN_STATE_NEW);
    h.connectionIsIdle(nullptr);
    EXPECT_EQ(h.GetState(), CONN_STATE_IDLE);
    h.ctnIsOnLine(nullptr);
    EXPECT_EQ(h.GetState(), CONN_STATE_ONLINE);
    h.connectionDropped(nullptr);
    EXPECT_EQ(h.GetState(), CONN_STATE_DROPPED);
    EXPECT_EQ(h.GetConnection(), nullptr);
}

// ---- commandCompleted -------------------------------------------------------

std::unique_ptr<ResultTable> MakeTable(std::vector<std::string> names, std::vector<int> types,
                                       std::vector<std::vector<std::unique_ptr<Value>>> rows) {
    // Names and types belong together by position, so both lists must have the same length and
    // order.
    auto t = std::make_unique<ResultTable>(std::make_unique<Header>(std::move(names), std::move(types)));
    for (auto& cells : rows) {
        auto row = std::make_unique<Row>();
        // The cells are moved out, which leaves null pointers behind in rows; the new row owns the
        // values from here on.
        for (auto& v : cells) row->append(std::move(v));
        t->addRow(std::move(row));
    }
    return t;
}

// Takes the cells one by one because a braced list would have to copy its elements, and a
// unique_ptr cannot be copied.
template <typename... V>
std::vector<std::unique_ptr<Value>> Cells(V&&... v) {
    std::vector<std::unique_ptr<Value>> cells;
    (cells.push_back(std::forward<V>(v)), ...);
    return cells;
}

TEST(CommandHandler, BuildsOneTypedTablePerResult) {
    ReportCapture capture;
    OVCommandHandler h(capture.error());
    h.SetState(CMD_STATE_LOADED);
    // Eight different bytes, so the comparison further down would notice a swapped or lost one.
    DateTimeBytes dt{1, 2, 3, 4, 5, 6, 7, 8};
    auto seq = std::make_unique<Sequence>();
    std::vector<std::vector<std::unique_ptr<Value>>> rows;
    rows.push_back(Cells(std::make_unique<LongValue>(-7), std::make_unique<DoubleValue>(1.5),
                         std::make_unique<StringValue>("abc"), std::make_unique<DateTimeValue>(dt)));
    // With nothing but nulls in this row, its items can take their types only from the header. The
    // loop over both rows checks this.
    rows.push_back(Cells(std::make_unique<NullValue>(), std::make_unique<NullValue>(), std::make_unique<NullValue>(),
                         std::make_unique<NullValue>()));
    seq->append(MakeTable({"l", "d", "s", "t"}, {VALUE_T_LONG, VALUE_T_DOUBLE, VALUE_T_STRING, VALUE_T_DATETIME},
                          std::move(rows)));
    // A result without rows must still become a table that keeps its column name, not be skipped.
    seq->append(MakeTable({"empty"}, {VALUE_T_STRING}, {}));
    h.commandCompleted(std::move(seq));

    EXPECT_EQ(h.GetState(), CMD_STATE_COMPLETED);
    ASSERT_EQ(h.GetTableCount(), 2u);
    VKLTable* t = h.GetTable(0);
    ASSERT_EQ(t->GetRowCount(), 2u);
    ASSERT_EQ(t->GetColCount(), 4u);
    const int kinds[] = {OV_ITEM_LONG, OV_ITEM_DOUBLE, OV_ITEM_STRING, OV_ITEM_DATETIME};
    const char* defs[] = {"l", "d", "s", "t"};
    for (uint32_t j = 0; j < 4; ++j) {
        EXPECT_STREQ(t->GetColDef(j), defs[j]);
        for (uint32_t r = 0; r < 2; ++r) {
            OVItem* item = nullptr;
            // The return value 0 means success, and the item comes back through the pointer
            // argument.
            ASSERT_EQ(t->GetPtrItem(r, j, &item), 0);
            EXPECT_EQ(item->GetItemTypeVal(), kinds[j]);
        }
    }
    OVItem* item = nullptr;
    t->GetPtrItem(0, 0, &item);
    EXPECT_EQ(item->GetOVLongItem(), -7);
    t->GetPtrItem(0, 1, &item);
    EXPECT_DOUBLE_EQ(item->GetOVDoubleItem(), 1.5);
    t->GetPtrItem(0, 2, &item);
    EXPECT_STREQ(item->GetOVStringItem(), "abc");
    t->GetPtrItem(0, 3, &item);
    EXPECT_EQ(std::memcmp(item->GetOVDateTimeItem(), dt.data(), 8), 0);
    // null cells keep the items' initial values
    t->GetPtrItem(1, 0, &item);
    EXPECT_EQ(item->GetOVLongItem(), 0);
    t->GetPtrItem(1, 1, &item);
    EXPECT_DOUBLE_EQ(item->GetOVDoubleItem(), 0.0);
    t->GetPtrItem(1, 2, &item);
    EXPECT_STREQ(item->GetOVStringItem(), "");

    VKLTable* empty = h.GetTable(1);
    EXPECT_EQ(empty->GetRowCount(), 0u);
    EXPECT_EQ(empty->GetColCount(), 1u);
    EXPECT_STREQ(empty->GetColDef(0), "empty");
    EXPECT_TRUE(ReportCapture::Reports().empty());

    // An id is added by hand so that DestroyTables has both lists to empty. The table and item
    // pointers taken above are not used after that call.
    h.GetViewIds().Insert(std::make_unique<int>(3));
    h.DestroyTables();
    EXPECT_EQ(h.GetTableCount(), 0u);
    EXPECT_EQ(h.GetViewIds().GetCount(), 0u);
}

TEST(CommandHandler, CleaningEmptiesTheViewIdsEvenWithoutTables) {
    // A snapshot command that left no tables must not leave its view ids
    // for the next command's tables.
    OVCommandHandler h(nullptr);
    h.GetViewIds().Insert(std::make_unique<int>(1));
    h.GetViewIds().Insert(std::make_unique<int>(2));
    // An empty sequence completes without making a table, so the two ids are all that is left to
    // clean. Returning early when there are no tables would leave them in place.
    h.commandCompleted(std::make_unique<Sequence>());
    ASSERT_EQ(h.GetTableCount(), 0u);
    h.DestroyTables();
    EXPECT_EQ(h.GetViewIds().GetCount(), 0u);
}

// A command without results is a success: the state is completed and nothing is reported, unlike a
// result that cannot be turned into a table.
TEST(CommandHandler, NoResultsGiveNoTables) {
    ReportCapture capture;
    OVCommandHandler h(capture.error());
    h.commandCompleted(std::make_unique<Sequence>());
    EXPECT_EQ(h.GetState(), CMD_STATE_COMPLETED);
    EXPECT_EQ(h.GetTableCount(), 0u);
    EXPECT_TRUE(ReportCapture::Reports().empty());
}

// The refused result comes second in the sequence, after a good one.
struct Refusal {
    const char* name;
    std::vector<int> types;  // of the second result's columns
    int code;
};

class CommandRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandRefused, LeavesNoTablesAndReports) {
    ReportCapture capture;
    OVCommandHandler h(capture.error());
    auto seq = std::make_unique<Sequence>();
    // This table is fine on its own. Finding no tables at the end proves that one bad result
    // discards the good ones before it.
    seq->append(MakeTable({"a"}, {VALUE_T_LONG}, {}));
    // One name for each type keeps the header consistent, so the column types, or having no
    // columns, are the only reason for the refusal.
    std::vector<std::string> names(GetParam().types.size(), "c");
    seq->append(MakeTable(names, GetParam().types, {}));
    h.commandCompleted(std::move(seq));
    EXPECT_EQ(h.GetTableCount(), 0u);
    // Failed, so the command that waited for it fails too.
    EXPECT_EQ(h.GetState(), CMD_STATE_ERROR);
    ASSERT_EQ(ReportCapture::Reports().size(), 1u);
    const Report& r = ReportCapture::Reports()[0];
    EXPECT_EQ(r.code, GetParam().code);
    // Severity, source and function id are the same for both refusals.
    EXPECT_EQ(r.severity, 3);
    EXPECT_EQ(r.source, 2);
    EXPECT_EQ(r.functionId, 48);
}

// The second case puts a readable column before the unreadable one, so looking at the first column
// alone would not be enough.
INSTANTIATE_TEST_SUITE_P(Table, CommandRefused,
                         ::testing::Values(Refusal{"NoColumns", {}, 37},
                                           Refusal{"UnreadableColumn", {VALUE_T_LONG, VALUE_T_NONE}, 37}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(CommandHandler, EachCommandReplacesTheTablesOfTheLast) {
    ReportCapture capture;
    OVCommandHandler h(capture.error());
    auto first = std::make_unique<Sequence>();
    first->append(MakeTable({"a"}, {VALUE_T_LONG}, {}));
    first->append(MakeTable({"b"}, {VALUE_T_LONG}, {}));
    h.commandCompleted(std::move(first));
    ASSERT_EQ(h.GetTableCount(), 2u);

    auto second = std::make_unique<Sequence>();
    second->append(MakeTable({"c"}, {VALUE_T_STRING}, {}));
    h.commandCompleted(std::move(second));
    // Adding to the old tables would give three; one table with column "c" shows that they were
    // replaced.
    ASSERT_EQ(h.GetTableCount(), 1u);
    EXPECT_STREQ(h.GetTable(0)->GetColDef(0), "c");

    // a failed command leaves none of the earlier tables either
    auto failed = std::make_unique<Sequence>();
    failed->append(MakeTable({"d"}, {VALUE_T_LONG}, {}));
    // The failed mark outweighs the table already in the sequence, so that table is not taken
    // over.
    failed->setFailed();
    h.commandCompleted(std::move(failed));
    EXPECT_EQ(h.GetTableCount(), 0u);
    EXPECT_EQ(h.GetState(), CMD_STATE_ERROR);
    // A command marked as failed only changes the state. The report belongs to results that the
    // handler itself refuses.
    EXPECT_TRUE(ReportCapture::Reports().empty());
}

// The same failure on a fresh handler, so the error state and the missing tables owe nothing to an
// earlier command.
TEST(CommandHandler, FailedCommandKeepsNothingAndSaysSo) {
    ReportCapture capture;
    OVCommandHandler h(capture.error());
    auto seq = std::make_unique<Sequence>();
    seq->append(MakeTable({"a"}, {VALUE_T_LONG}, {}));
    seq->setFailed();
    h.commandCompleted(std::move(seq));
    EXPECT_EQ(h.GetState(), CMD_STATE_ERROR);
    EXPECT_EQ(h.GetTableCount(), 0u);
}

}  // namespace
