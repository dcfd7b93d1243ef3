#include "src/access/Live.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "src/access/AsyncConnection.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {

constexpr const char* kStatusCommand = "vkr_status server";
constexpr const char* kRoleCommand = "select show_role()";
constexpr const char* kAdminRole = "sa_role";
constexpr size_t kMaxServerName = 255;
constexpr const char* kProbeUserSetting = "VKL_PROBE_USER";
constexpr const char* kProbePasswordSetting = "VKL_PROBE_PASSWORD";

// A variable that is set but empty wins over the fallback; only an unset one falls back. The value
// is copied because the storage getenv returns can change later.
std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string(fallback);
}

// Strips spaces only, not tabs or newlines. For " ZN1 " first is 1 and last is 3, so substr(1, 3)
// gives "ZN1"; a text of spaces alone gives the empty string.
std::string StripBlanks(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// Compares whole words, so a role such as "sa_role_x" does not pass for "sa_role". In "sso_role
// sa_role" the first word spans 0 to 8 and differs; the search resumes at 8, finds the next word
// at 9 to 16 and matches.
bool HasToken(const std::string& text, const std::string& token) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" \t\n", pos);
        if (start == std::string::npos) break;
        size_t end = text.find_first_of(" \t\n", start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, token) == 0) return true;
        pos = end;
    }
    return false;
}

// The text of cell (0, 0) of the handler's first table, when it is a string.
bool FirstCellText(OVCommandHandler* handler, std::string& text) {
    // A null handler and a handler without tables both end up as a null table here. On every false
    // return the caller's text is left untouched.
    VKLTable* table = handler != nullptr ? handler->GetTable(0) : nullptr;
    if (table == nullptr || table->GetRowCount() < 1 || table->GetColCount() < 1) return false;
    OVItem* item = nullptr;
    if (table->GetPtrItem(0, 0, &item) != 0 || item == nullptr || item->GetItemTypeVal() != OV_ITEM_STRING)
        return false;
    const char* s = item->GetOVStringItem();
    // A string item without text still counts as found and gives an empty string, so callers have
    // to judge emptiness themselves.
    text = s != nullptr ? s : "";
    return true;
}

}  // namespace

Live::Live(int serverMode, const char* serverName, const char* userName, const char* password, const char* appName,
           const char* interfacesFile, Error* error, int packetSize, int loginTimeout, const char* charsetName)
    : ServerControl(serverMode, serverName, userName, password, appName, interfacesFile, error, packetSize,
                    loginTimeout) {
    trace(TRACE_MSG, "MSG: Inside Live::Live");
    Connect(charsetName);
}

std::string Live::ProbeUser() { return Setting(kProbeUserSetting, "probe"); }
std::string Live::ProbePassword() { return Setting(kProbePasswordSetting, ""); }

bool Live::IsUsableServerName(const std::string& name) {
    if (name.empty() || name.size() > kMaxServerName) return false;
    // Spaces (0x20) inside the name are accepted, while control characters such as a newline
    // (0x0a) and every byte from 0x7f up are refused.
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Each step depends on the one before, and an early return leaves the object in place without
// SetConnected(true). Handlers and connections made up to that point stay owned by the members and
// are released by the destructor.
void Live::Connect(const char* charsetName) {
    if (!IsInitialized()) return;
    // The character set goes to the context before either connection is created from it.
    if (charsetName != nullptr && charsetName[0] != '\0') GetContext()->setCharset(charsetName);

    // All four command handlers exist before the first connection, since the status command below
    // already needs the counter handler.
    if (CreateCommandHandler(snapshotHandler_) != 0 || CreateCommandHandler(counterHandler_) != 0 ||
        CreateCommandHandler(summaryHandler_) != 0 || CreateCommandHandler(blockingHandler_) != 0)
        return;

    if (ConnectToServer(velkorConnHandler_, VKL_SERVER_T_VKR, ServerNameProp().c_str(), UserName().c_str(),
                        Password().c_str(), AppName().c_str(), false) != 0) {
        ReportError(VKL_ERR_CONNECT_VELKOR, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_CONNECT);
        return;
    }

    // The first command tells whether this is a Velkor Server at all.
    velkorConnHandler_->SetErrorCount(0);
    // The mark covers just this one command. It is taken back before the outcome is looked at, so
    // no return path leaves it set for later commands.
    velkorConnHandler_->SetFirstCommand(true);
    velkorCommand_ = kStatusCommand;
    const bool sent = LoadCommand(velkorConnHandler_.get(), velkorCommand_, counterHandler_.get()) == 0 &&
                      CommandPropel(velkorConnHandler_.get(), counterHandler_.get()) == 0;
    velkorConnHandler_->SetFirstCommand(false);
    if (!sent) {
        ReportError(VKL_ERR_CONNECT_ZARNEX, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_CONNECT);
        return;
    }
    // Reached when the command itself went through; a message counted along the way still ends the
    // connect.
    if (velkorConnHandler_->GetErrorCount() != 0) {
        // Reported as they came; a message that was only ignored must not
        // end the connect in silence.
        if (!velkorConnHandler_->GetErrorCallbackFired())
            ReportError(VKL_ERR_CONNECT_VELKOR, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_CONNECT);
        return;
    }

    std::string name;
    // The name is copied out of the result table before the cleanup on the next line, which also
    // frees the counter handler for later commands.
    const bool haveName = FirstCellText(counterHandler_.get(), name);
    CleanupCommandHandler(counterHandler_.get());
    name = StripBlanks(name);
    // A name made up only of spaces has become empty by now and is refused here, before it can be
    // used as a connect target.
    if (!haveName || !IsUsableServerName(name)) {
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_ZARNEX_NAME);
        return;
    }
    zarnexName_ = name;

    if (ConnectToServer(zarnexConnHandler_, VKL_SERVER_T_ZN, zarnexName_.c_str(), UserName().c_str(),
                        Password().c_str(), AppName().c_str(), false) != 0)
        return;

    bool privileged = false;
    // Two outcomes must be kept apart: a nonzero result means the roles could not be read, which
    // ends the connect, while zero with privileged false means the role is missing, which leads to
    // the probe account.
    if (QueryConnectionPrivileges(&privileged) != 0) return;
    if (!privileged) {
        trace(TRACE_WRN, "WRN: Live::Live: login lacks %s on %s; reconnecting with the probe account", kAdminRole,
              zarnexName_.c_str());
        // The old connection has to go first, because ConnectToServer resets the handler pointer
        // it is given and would destroy a handler that a connection still reports to.
        Disconnect(zarnexConnHandler_.get());
        // A null connection means the drop is complete and the handler can be deleted. Otherwise
        // it moves to retired_, which leaves the member empty for the new login while the old
        // handler lives on.
        if (zarnexConnHandler_->GetConnection() == nullptr)
            zarnexConnHandler_.reset();
        else
            retired_.push_back(std::move(zarnexConnHandler_));
        // The probe login carries the probe account, never the user's own.
        const std::string probeUser = ProbeUser();
        std::string probePassword = ProbePassword();
        const int rc = ConnectToServer(zarnexConnHandler_, VKL_SERVER_T_ZN, zarnexName_.c_str(), probeUser.c_str(),
                                       probePassword.c_str(), AppName().c_str(), true);
        std::fill(probePassword.begin(), probePassword.end(), '\0');
        if (rc != 0) return;
        // The probe account has to pass the same role check; there is no further account to fall
        // back to.
        if (QueryConnectionPrivileges(&privileged) != 0) return;
        if (!privileged) {
            ReportError(VKL_ERR_LOGIN_SETUP, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_CONNECT);
            return;
        }
    }
    SetConnected(true);
}

// Does nothing for a missing handler or one whose connection is already gone, so the destructor
// can call it after a connect that stopped halfway.
void Live::Disconnect(OVConnectionHandler* handler) {
    if (handler == nullptr) return;
    AsyncConnection* connection = handler->GetConnection();
    if (connection == nullptr) return;
    connection->connectionFailed();
    DisconnectPropel(handler);
}

// The order matters: connections are ended first, then the context is released, and only then are
// the handlers deleted. Deleting a handler earlier would leave a connection that is still dropping
// with a dangling pointer to it.
Live::~Live() {
    trace(TRACE_MSG, "MSG: Inside Live::~Live");
    Disconnect(velkorConnHandler_.get());
    Disconnect(zarnexConnHandler_.get());
    // Whatever has not dropped yet ends with the context, while its
    // handler still listens.
    ReleaseContext();
    counterHandler_.reset();
    summaryHandler_.reset();
    blockingHandler_.reset();
    velkorConnHandler_.reset();
    snapshotHandler_.reset();
    zarnexConnHandler_.reset();
    retired_.clear();
}

// The old handler in the given pointer is destroyed at once, so its connection must have dropped
// or the handler must have been moved away beforehand. On failure the new handler stays in the
// pointer, and reporting is left to the caller.
int Live::ConnectToServer(std::unique_ptr<OVConnectionHandler>& handler, int serverType, const char* server,
                          const char* user, const char* password, const char* appName, bool probe) {
    trace(TRACE_MSG, "MSG: Inside Live::ConnectToServer");
    handler.reset(new (std::nothrow) OVConnectionHandler(serverType, GetPtrError()));
    if (!handler) return 1;
    AsyncConnection* connection = new (std::nothrow)
        AsyncConnection(GetContext(), user, password, server, handler.get(), nullptr, appName, probe);
    if (connection == nullptr) return 1;
    handler->SetConnection(connection);
    ConnectPropel(handler.get(), CONN_STATE_NEW);
    // The connection is read from the handler again instead of through the local pointer, because
    // the handler may no longer have one after the wait.
    return handler->GetConnection() != nullptr && handler->GetConnection()->isConnected() ? 0 : 1;
}

// Waits for a loaded command and returns 0 only if it finished without any reported error. A null
// cmdHandler is allowed and limits the checks to the connection. The tests are ordered so that one
// failure is not reported twice: errors the callback has already raised return 1 without another
// report.
int Live::CommandPropel(OVConnectionHandler* connHandler, OVCommandHandler* cmdHandler) {
    trace(TRACE_MSG, "MSG: Inside Live::CommandPropel");
    if (connHandler == nullptr) return 1;
    // Cleared before the wait so that the flag tells only of messages that arrive during this
    // command.
    connHandler->SetErrorCallbackFired(false);
    const bool waited = WaitForCommand(connHandler, cmdHandler) == 0;
    // A connection that died or stopped before the command finished is a
    // connection error, whether or not a message said so.
    if (!waited || connHandler->GetState() == CONN_STATE_DEAD ||
        (cmdHandler != nullptr && cmdHandler->GetState() == CMD_STATE_LOADED)) {
        ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    if (connHandler->GetErrorCallbackFired()) return 1;
    if (cmdHandler != nullptr && cmdHandler->GetState() == CMD_STATE_ERROR) {
        // The command failed and every message about it was one the handler
        // keeps to itself: the caller must still hear of it.
        ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    return 0;
}

// Overwrites the stored Zarnex command text and uses the blocking handler, so a text set earlier
// with SetServerCommand is lost and must be set again.
int Live::QueryConnectionPrivileges(bool* privileged) {
    trace(TRACE_MSG, "MSG: Inside Live::QueryConnectionPrivileges");
    *privileged = false;
    zarnexCommand_ = kRoleCommand;
    if (SendCommandToServer(VKL_SERVER_T_ZN, VKL_COMMAND_T_BLOCKING) != 0) {
        ReportError(VKL_ERR_CONNECT_ZARNEX, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_CONNECT);
        return 1;
    }
    OVCommandHandler* handler = blockingHandler_.get();
    int code = 0;
    std::string roles;
    // The tests run from the outside in, so GetTable(0) is only dereferenced once a table is known
    // to exist. Exactly one row is demanded here, whereas FirstCellText would accept more.
    if (handler == nullptr)
        code = VKL_ERR_INTERNAL;
    else if (handler->GetTableCount() == 0)
        code = VKL_ERR_NO_RESULT_TABLE;
    else if (handler->GetTable(0)->GetRowCount() != 1 || !FirstCellText(handler, roles))
        code = VKL_ERR_INTERNAL;
    // Done before the error check so that the results are released on success and failure alike;
    // roles already holds its own copy.
    CleanupCommandHandler(handler);
    if (code != 0) {
        ReportError(code, ERR_SEV_FAILURE, ERR_SRC_ZARNEX, FID_LIVE_CONNECT);
        return 1;
    }
    *privileged = HasToken(roles, kAdminRole);
    return 0;
}

// Maps a server and command type to a handler and gives null for pairs that do not exist, such as
// a snapshot on the Velkor Server. Both servers return the same blocking handler, so the results
// of one blocking command must be read before the next is sent to either server.
OVCommandHandler* Live::HandlerOf(int serverType, int commandType) const {
    if (serverType == VKL_SERVER_T_VKR) {
        switch (commandType) {
            case VKL_COMMAND_T_BLOCKING: return blockingHandler_.get();
            case VKL_COMMAND_T_COUNTER: return counterHandler_.get();
            case VKL_COMMAND_T_SUMMARY: return summaryHandler_.get();
            default: return nullptr;
        }
    }
    if (serverType == VKL_SERVER_T_ZN) {
        switch (commandType) {
            case VKL_COMMAND_T_BLOCKING: return blockingHandler_.get();
            case VKL_COMMAND_T_SNAPSHOT: return snapshotHandler_.get();
            default: return nullptr;
        }
    }
    return nullptr;
}

OVConnectionHandler* Live::ConnHandlerOf(int serverType) const {
    if (serverType == VKL_SERVER_T_VKR) return velkorConnHandler_.get();
    if (serverType == VKL_SERVER_T_ZN) return zarnexConnHandler_.get();
    return nullptr;
}

int Live::CleanupCommandResults(int serverType, int commandType) {
    OVCommandHandler* handler = HandlerOf(serverType, commandType);
    if (handler == nullptr) return 1;
    CleanupCommandHandler(handler);
    return 0;
}

// Leaves the blocking handler alone, since it does not belong to one server; its results are
// cleaned through the overload that takes a command type.
int Live::CleanupCommandResults(int serverType) {
    if (serverType == VKL_SERVER_T_VKR) {
        CleanupCommandHandler(counterHandler_.get());
        CleanupCommandHandler(summaryHandler_.get());
        return 0;
    }
    if (serverType == VKL_SERVER_T_ZN) {
        CleanupCommandHandler(snapshotHandler_.get());
        return 0;
    }
    return 1;
}

// Unlike GetServerConnHandler, which just returns null, an unknown pair is also reported as an
// internal error.
OVCommandHandler* Live::GetServerCmdHandler(int serverType, int commandType) {
    OVCommandHandler* handler = HandlerOf(serverType, commandType);
    if (handler == nullptr) ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_GET_CMD_HANDLER);
    return handler;
}

OVConnectionHandler* Live::GetServerConnHandler(int serverType) { return ConnHandlerOf(serverType); }

// The pointer refers to the member string, so it is valid only until that name changes or this
// object is destroyed.
const char* Live::GetServerName(int serverType) {
    if (serverType == VKL_SERVER_T_ZN) return zarnexName_.c_str();
    if (serverType == VKL_SERVER_T_VKR) return velkorName_.c_str();
    return nullptr;
}

// Results of the single cleanups are ignored on purpose of the fixed return value: a handler that
// was never created makes its call return 1, yet this method still returns 0.
int Live::LiveCleanup() {
    CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_COUNTER);
    CleanupCommandResults(VKL_SERVER_T_VKR, VKL_COMMAND_T_SUMMARY);
    CleanupCommandResults(VKL_SERVER_T_ZN, VKL_COMMAND_T_SNAPSHOT);
    return 0;
}

int Live::LivePropel() {
    trace(TRACE_MSG, "MSG: Inside Live::LivePropel");
    // The loaded commands may be those of the outer wait (this call came
    // from a callback it runs): theirs to take.
    if (InsideWait()) {
        ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    WaitScope wait(*this);
    OVConnectionHandler* velkor = velkorConnHandler_.get();
    OVConnectionHandler* zarnex = zarnexConnHandler_.get();
    if (velkor != nullptr) velkor->SetErrorCallbackFired(false);
    if (zarnex != nullptr) zarnex->SetErrorCallbackFired(false);

    auto loaded = [](const std::unique_ptr<OVCommandHandler>& h) { return h && h->GetState() == CMD_STATE_LOADED; };
    const bool counterLoaded = loaded(counterHandler_);
    const bool summaryLoaded = loaded(summaryHandler_);
    const bool snapshotLoaded = loaded(snapshotHandler_);
    // A connection that cannot take its commands is never marked busy; its
    // commands stay loaded and count as failed below.
    if ((counterLoaded || summaryLoaded) && CanSend(velkor)) velkor->SetState(CONN_STATE_BUSY);
    if (snapshotLoaded && CanSend(zarnex)) zarnex->SetState(CONN_STATE_BUSY);
    auto waiting = [&]() {
        const bool v = velkor != nullptr && velkor->GetState() == CONN_STATE_BUSY && !HasStopped(velkor) &&
                       (loaded(counterHandler_) || loaded(summaryHandler_));
        const bool z = zarnex != nullptr && zarnex->GetState() == CONN_STATE_BUSY && !HasStopped(zarnex) &&
                       loaded(snapshotHandler_);
        return v || z;
    };
    while (waiting())
        if (!PropelOnce()) break;

    // A command that was loaded and did not complete whole (it could not be
    // sent, its connection stopped, or the server failed it) fails the wait.
    auto incomplete = [](const std::unique_ptr<OVCommandHandler>& h, bool wasLoaded) {
        return wasLoaded && (h->GetState() == CMD_STATE_LOADED || h->GetState() == CMD_STATE_ERROR);
    };
    const bool failed = incomplete(counterHandler_, counterLoaded) || incomplete(summaryHandler_, summaryLoaded) ||
                        incomplete(snapshotHandler_, snapshotLoaded);
    auto fired = [](const OVConnectionHandler* h) { return h != nullptr && h->GetErrorCallbackFired(); };
    auto dead = [](const OVConnectionHandler* h) { return h != nullptr && h->GetState() == CONN_STATE_DEAD; };
    const bool reported = fired(velkor) || fired(zarnex);
    // A connection that died at an earlier wait fails this one too (the
    // catalog load that follows needs it), and says so again each time.
    const bool lost = dead(velkor) || dead(zarnex);
    if ((failed || lost) && !reported) ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
    return failed || reported || lost ? 1 : 0;
}

int Live::LoadCommandForServer(int serverType, int commandType) {
    OVCommandHandler* handler = HandlerOf(serverType, commandType);
    if (handler == nullptr) return 1;
    // The text is read at load time and there is one per server. Counter and summary therefore
    // share velkorCommand_, and each text has to be set and loaded before the next one is set.
    const std::string& text = serverType == VKL_SERVER_T_VKR ? velkorCommand_ : zarnexCommand_;
    return LoadCommand(ConnHandlerOf(serverType), text, handler);
}

int Live::SendCommandToServer(int serverType, int commandType) {
    OVCommandHandler* handler = HandlerOf(serverType, commandType);
    if (handler == nullptr) {
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_LIVE_SEND_COMMAND);
        return 1;
    }
    OVConnectionHandler* connHandler = ConnHandlerOf(serverType);
    if (LoadCommandForServer(serverType, commandType) != 0) {
        if (!InsideWait()) handler->SetState(CMD_STATE_RESET);
        ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    return CommandPropel(connHandler, handler);
}

void Live::SetMemUsageCommandFlag() {
    // Has no effect before the Zarnex connection handler exists. The flag belongs to that handler,
    // so a handler replaced by the probe login does not pass it on.
    if (zarnexConnHandler_) zarnexConnHandler_->SetProcessingMemUsage(true);
}

int Live::SetServerCommand(int serverType, const char* text) {
    if (serverType == VKL_SERVER_T_VKR) {
        // A null text is stored as an empty string, since assigning a null pointer to a
        // std::string is undefined. Nothing is sent until the command is loaded.
        velkorCommand_ = text != nullptr ? text : "";
        return 0;
    }
    if (serverType == VKL_SERVER_T_ZN) {
        zarnexCommand_ = text != nullptr ? text : "";
        return 0;
    }
    return 1;
}
