/*
 * Sorts the messages of one connection into reports, captured text and noise, and keeps the state
 * that its callbacks set. notifyError unpacks a bundle into a HandlerMessage and HandleMessage
 * picks its path: a server message during the first command goes to FirstCommandMessage, query
 * plan and memory-usage lines are stored, a few numbers are dropped, and the rest reach the
 * application through Report. The first-command and memory-usage switches are set from outside, so
 * a caller must set them before sending the command whose answers they govern.
 */
#include "src/access/OVConnectionHandler.h"

#include <utility>

#include "src/access/ErrorBundle.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"
#include "vkl.h"

namespace {

// The fixed texts of a first command that a server of another kind answered.
constexpr const char* kZarnexNotVelkor =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\n"
    "name of a Velkor Server to perform monitoring.  Please check the Server\n"
    "name and try again.";
constexpr const char* kZarnexNotCorvath =
    "The specified Server appears to be Zarnex Server. The Monitor needs the\n"
    "name of a Corvath Server to perform monitoring.  Please check the Server\n"
    "name and try again.";
constexpr const char* kVelkorIncompatible =
    "This Velkor Server appears to be incompatible with this version of\n"
    "Monitor. Please obtain the version numbers of both the Velkor\n"
    "Server and Velkor client and refer to the installation and configuration\n"
    "information in your product documentation.";
constexpr const char* kVelkorNotCorvath =
    "The specified Server appears to be a Velkor Server. The Monitor needs\n"
    "the name of a Corvath Server to perform monitoring. Please check the Server\n"
    "name and try again.";
constexpr const char* kCorvathNotVelkor =
    "The specified Server appears to be a Corvath Server. The Monitor needs\n"
    "the name of a Velkor Server to perform monitoring. Please check the Server\n"
    "name and try again.";
constexpr const char* kUnknownNotVelkor =
    "The specified Server appears to be an unknown Ostrel Server. The Monitor needs\n"
    "the name of a Velkor Server to perform monitoring.  Please check the Server\n"
    "name and try again.";

// Messages that carry nothing the application needs.
bool IsIgnoredNumber(int n) { return n == 2409 || n == 2411 || n == 5701 || n == 16190; }

int SourceOfServerType(int serverType) {
    switch (serverType) {
        case VKL_SERVER_T_ZN: return ERR_SRC_ZARNEX;
        case VKL_SERVER_T_VKR: return ERR_SRC_VELKOR;
        case VKL_SERVER_T_CV: return ERR_SRC_CORVATH;
        default: return ERR_SRC_UNKNOWN_SERVER;
    }
}

}  // namespace

OVConnectionHandler::OVConnectionHandler(int serverType, Error* error) : Base(error), serverType_(serverType) {
    trace(TRACE_MSG, "MSG: Inside OVConnectionHandler::OVConnectionHandler");
}

OVConnectionHandler::~OVConnectionHandler() = default;

void OVConnectionHandler::connectionDropped(OVConnection*) {
    trace(TRACE_MSG, "MSG: Inside OVConnectionHandler::connectionDropped");
    state_ = CONN_STATE_DROPPED;
    // Cleared together with the state, so GetConnection gives null from here on instead of a
    // connection that has gone.
    connection_ = nullptr;
}

void OVConnectionHandler::connectionIsIdle(OVConnection*) {
    trace(TRACE_MSG, "MSG: Inside OVConnectionHandler::connectionIsIdle");
    state_ = CONN_STATE_IDLE;
}

void OVConnectionHandler::ctnIsOnLine(OVConnection*) {
    trace(TRACE_MSG, "MSG: Inside OVConnectionHandler::ctnIsOnLine");
    state_ = CONN_STATE_ONLINE;
}

// A captured text stays readable after the capture ends, until a later capture finds a line for
// the same slot.
void OVConnectionHandler::SetProcessingMemUsage(bool on) {
    memUsage_ = on;
    memUsage2528_ = 0;
    for (bool& f : found_) f = false;
}

void OVConnectionHandler::notifyError(std::unique_ptr<ErrorBundle> bundle) {
    trace(TRACE_MSG, "MSG: Inside OVConnectionHandler::notifyError");
    // A null bundle leaves the error count and the state untouched.
    if (!bundle) return;
    HandlerMessage m;
    m.kind = bundle->kind();
    m.number = bundle->messageNumber();
    m.severity = bundle->severity();
    m.text = bundle->text();
    if (bundle->hasExplanation()) {
        m.hasExplanation = true;
        m.explanation = bundle->explanation();
    }
    HandleMessage(m);
    // the bundle is deleted here
}

void OVConnectionHandler::Report(int code, int severity, int source, const std::string& message) {
    Error* error = GetPtrError();
    if (error == nullptr) {
        trace(TRACE_ERR, "ERR: OVConnectionHandler has no error reporter for message %d", code);
    } else {
        // The text must be set first, because the callback itself is passed just the numbers.
        error->SetMessage(message.c_str());
        error->DoErrCallback(code, severity, source, FID_SERVER_MESSAGE);
    }
    // Set even when there was no reporter to call, and it stays set until SetErrorCallbackFired
    // clears it.
    errorReported_ = true;
}

void OVConnectionHandler::HandleMessage(const HandlerMessage& m) {
    // Counted before any sorting, so captured and ignored messages raise the count too.
    ++errorCount_;
    int n = m.number;
    // While the first command runs, a server message means the server is
    // not of the kind asked for. A message of the client library (a lost
    // connection, say) says nothing about the server's kind.
    if (firstCommand_ && m.kind == MSG_KIND_SERVER) {
        FirstCommandMessage(m);
        return;
    }
    // Folds the two blocks of query plan numbers into one case each: 6225 becomes 62 and 10237
    // becomes 102.
    if ((n >= 6200 && n <= 6299) || (n >= 10200 && n <= 10299)) n /= 100;
    // Reports prefer the explanation when there is one; the captures below take the plain text
    // instead.
    const std::string& message = m.hasExplanation ? m.explanation : m.text;
    switch (n) {
        case 62:
        case 102:
            queryPlan_ += m.text;
            return;
        case 1703:
        case 2812:
            Report(n, m.severity, ERR_SRC_ZARNEX, message);
            return;
        case 2528:
            // The first 2528 leaves the capture running and the second ends it, so number 0 lines
            // between the two are still captured. Outside a capture the count does not move.
            if (memUsage_ && ++memUsage2528_ >= 2) memUsage_ = false;
            return;
        case 0:
            // Number 0 is never reported from here; outside a capture the line is dropped.
            if (memUsage_) CaptureMemUsageLine(m.text);
            return;
        default:
            break;
    }
    if (IsIgnoredNumber(n)) return;
    if (m.kind == MSG_KIND_CLIENT) {
        // Client library numbers are cut to their low byte, so 260 is reported as 4. The state
        // changes after the report, which means the error callback still sees the earlier state.
        Report(n & 255, m.severity, ERR_SRC_NR, message);
        if (m.severity != 0) state_ = CONN_STATE_DEAD;
    } else {
        Report(n, m.severity, SourceOfServerType(serverType_), message);
    }
}

// Chooses by message number which kind of server answered, and reports a fixed text in place of
// the server's own. The number and severity are passed on as they came.
void OVConnectionHandler::FirstCommandMessage(const HandlerMessage& m) {
    const int n = m.number;
    if (IsIgnoredNumber(n)) return;
    const bool velkor = serverType_ == VKL_SERVER_T_VKR;
    switch (n) {
        case 2812:
            Report(n, m.severity, ERR_SRC_ZARNEX, velkor ? kZarnexNotVelkor : kZarnexNotCorvath);
            break;
        case 20004:
            Report(n, m.severity, ERR_SRC_VELKOR, velkor ? kVelkorIncompatible : kVelkorNotCorvath);
            break;
        case 30001:
            Report(n, m.severity, ERR_SRC_CORVATH, kCorvathNotVelkor);
            break;
        default:
            Report(n, m.severity, ERR_SRC_UNKNOWN_SERVER, velkor ? kUnknownNotVelkor : kZarnexNotCorvath);
            break;
    }
}

void OVConnectionHandler::CaptureMemUsageLine(const std::string& text) {
    struct Label {
        const char* text;
        int slot;
    };
    static constexpr Label kLabels[] = {
        {" Code size:", kCodeSize},         {" Kernel Structures:", kKernelStruct},
        {" Page Cache:", kPageCache},       {" Cache Memory:", kPageCache},
        {" Proc Buffers:", kProcBuffer},    {" Proc Headers:", kProcHeader},
        {" Server Structures:", kServerStruct},
    };
    for (const Label& label : kLabels) {
        // The first matching line wins a slot. Page Cache and Cache Memory share one, so once
        // either is stored a line with the other label is passed over. The label may stand
        // anywhere in the line, and the whole line is kept.
        if (found_[label.slot]) continue;
        if (text.find(label.text) != std::string::npos) {
            texts_[label.slot] = text;
            found_[label.slot] = true;
            return;
        }
    }
}
