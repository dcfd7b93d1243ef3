#include "src/access/ServerControl.h"

#include <algorithm>
#include <new>

#include "src/access/AsyncConnection.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {

// A std::string must not be built from a null pointer, so a null argument is kept as an empty
// string.
std::string Text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

}  // namespace

ServerControl::ServerControl(int serverMode, const char* serverName, const char* userName, const char* password,
                             const char* appName, const char* interfacesFile, Error* error, int packetSize,
                             int loginTimeout)
    : Base(error),
      hub_(nullptr),
      serverMode_(serverMode),
      serverName_(Text(serverName)),
      userName_(Text(userName)),
      password_(Text(password)),
      appName_(Text(appName)),
      interfacesFile_(Text(interfacesFile)),
      packetSize_(packetSize),
      loginTimeout_(loginTimeout) {
    trace(TRACE_MSG, "MSG: Inside ServerControl::ServerControl");
    // A constructor has no return code, so a failure shows only in initialized_. context_ can be
    // set even then, when init was what failed.
    if (CreateContextObjects() == 0) {
        if (!interfacesFile_.empty()) context_->setInterfacesFile(interfacesFile_.c_str());
        initialized_ = true;
    }
}

ServerControl::~ServerControl() {
    trace(TRACE_MSG, "MSG: Inside ServerControl::~ServerControl");
    ReleaseContext();
    // The password is kept only as long as a connect may need it.
    std::fill(password_.begin(), password_.end(), '\0');
}

void ServerControl::ReleaseContext() {
    // The context was given a raw pointer to the handler in init, so it has to go first. A second
    // call finds both pointers null and does nothing, which lets a subclass release early and the
    // destructor call this again.
    context_.reset();
    contextHandler_.reset();
}

int ServerControl::CreateContextObjects() {
    trace(TRACE_MSG, "MSG: Inside ServerControl::CreateContextObjects");
    contextHandler_.reset(new (std::nothrow) OVContextHandler(GetPtrError()));
    if (!contextHandler_) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_CREATE_CONTEXT_OBJECTS);
        return 1;
    }
    context_.reset(new (std::nothrow) OVContext(&hub_));
    if (!context_) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_CREATE_CONTEXT_OBJECTS);
        return 1;
    }
    std::string errorText;
    if (context_->init(contextHandler_.get(), errorText, NR_IO_DEFERRED, nullptr) != 0) {
        SetErrorMessage(errorText.c_str());
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_CREATE_CONTEXT_OBJECTS);
        return 1;
    }
    context_->setPacketSize(packetSize_);
    // A timeout of 0 leaves the context's own setting alone, while the packet size is handed on
    // whatever its value.
    if (loginTimeout_ != 0) context_->setLoginTimeout(loginTimeout_);
    return 0;
}

// The base answers every operation as "not available here".
int ServerControl::CleanupCommandResults(int, int) { return 1; }
int ServerControl::CleanupCommandResults(int) { return 1; }
int ServerControl::ConnectToServer(OVConnectionHandler**, AsyncConnection**, int, const char*, const char*,
                                   const char*, const char*) {
    return 1;
}
OVCommandHandler* ServerControl::GetServerCmdHandler(int, int) { return nullptr; }
OVConnectionHandler* ServerControl::GetServerConnHandler(int) { return nullptr; }
const char* ServerControl::GetServerName(int) {
    trace(TRACE_WRN, "WRN: ServerControl::GetServerName is to be overridden");
    return nullptr;
}
int ServerControl::LiveCleanup() { return 1; }
int ServerControl::LivePropel() { return 1; }
int ServerControl::LoadCommandForServer(int, int) { return 1; }
int ServerControl::SendCommandToServer(int, int) { return 1; }
void ServerControl::SetMemUsageCommandFlag() {}
int ServerControl::SetServerCommand(int, const char*) { return 1; }

bool ServerControl::PropelOnce() {
    // With the context released there is nothing to poll, and false ends the caller's loop.
    if (!context_) return false;
    const int32_t rc = context_->poll();
    return rc != NR_QUIET && rc != NR_FAIL;
}

bool ServerControl::HasStopped(const OVConnectionHandler* handler) {
    if (handler == nullptr) return true;
    const AsyncConnection* c = handler->GetConnection();
    if (c == nullptr) return true;
    const int s = c->state();
    // StateDisconnecting is not counted as stopped, so a wait keeps polling while a close is under
    // way; CanSend does refuse that state.
    return s == StateError || s == StateUnconnected || s == StateDisconnected;
}

bool ServerControl::CanSend(const OVConnectionHandler* handler) {
    if (handler == nullptr || handler->GetState() == CONN_STATE_DEAD) return false;
    const AsyncConnection* c = handler->GetConnection();
    if (c == nullptr || !c->isConnected()) return false;
    const int s = c->state();
    return s != StateError && s != StateUnconnected && s != StateDisconnected && s != StateDisconnecting;
}

int ServerControl::ConnectPropel(OVConnectionHandler* handler, int state) {
    trace(TRACE_MSG, "MSG: Inside ServerControl::ConnectPropel");
    // The connect must already have been started: a connection still in StateUnconnected counts as
    // stopped and ends the loop without a poll.
    while (handler != nullptr && handler->GetState() == state && !HasStopped(handler))
        if (!PropelOnce()) break;
    return 0;
}

int ServerControl::DisconnectPropel(OVConnectionHandler* handler) {
    trace(TRACE_MSG, "MSG: Inside ServerControl::DisconnectPropel");
    bool progress = true;
    // The handler and its connection are looked at afresh after each poll, since a completion may
    // change both. Unlike HasStopped, StateDisconnected does not end this wait; the handler's own
    // state or StateUnconnected does.
    do {
        progress = PropelOnce();
    } while (progress && handler != nullptr && handler->GetState() != CONN_STATE_DROPPED &&
             handler->GetState() != CONN_STATE_DEAD && handler->GetConnection() != nullptr &&
             handler->GetConnection()->state() != StateError &&
             handler->GetConnection()->state() != StateUnconnected);
    return 0;
}

int ServerControl::WaitForCommand(OVConnectionHandler* connHandler, OVCommandHandler* cmdHandler) {
    if (InsideWait() || !CanSend(connHandler)) return 1;
    WaitScope wait(*this);
    connHandler->SetState(CONN_STATE_BUSY);
    while (connHandler->GetState() == CONN_STATE_BUSY && !HasStopped(connHandler) &&
           (cmdHandler == nullptr || cmdHandler->GetState() == CMD_STATE_LOADED))
        if (!PropelOnce()) break;
    return 0;
}

int ServerControl::CreateCommandHandler(std::unique_ptr<OVCommandHandler>& handler) {
    handler.reset(new (std::nothrow) OVCommandHandler(GetPtrError()));
    if (!handler) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    return 0;
}

int ServerControl::LoadCommand(OVConnectionHandler* connHandler, const std::string& text, OVCommandHandler* cmdHandler) {
    // The handler may be the one the outer wait reads: left as it is.
    if (InsideWait()) return 1;
    cmdHandler->SetState(CMD_STATE_LOADED);
    AsyncConnection* connection = connHandler != nullptr ? connHandler->GetConnection() : nullptr;
    if (connection == nullptr) return 1;
    connection->sendCommand(text.c_str(), cmdHandler);
    return 0;
}

void ServerControl::CleanupCommandHandler(OVCommandHandler* handler) {
    // Inside a wait the handler's results are the outer command's to come.
    if (handler == nullptr || InsideWait()) return;
    handler->SetState(CMD_STATE_RESET);
    handler->DestroyTables();
}
