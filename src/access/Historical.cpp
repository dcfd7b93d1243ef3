#include "src/access/Historical.h"

#include <new>

#include "src/access/AsyncConnection.h"
#include "src/core/Error.h"
#include "src/core/Trace.h"

namespace {
constexpr const char* kStatusCommand = "cv_status version";
}

// A failed connect is not thrown: the object is still built, just not marked connected.
Historical::Historical(int serverMode, const char* serverName, const char* userName, const char* password,
                       const char* appName, const char* interfacesFile, Error* error, int packetSize,
                       int loginTimeout)
    : ServerControl(serverMode, serverName, userName, password, appName, interfacesFile, error, packetSize,
                    loginTimeout) {
    trace(TRACE_MSG, "MSG: Inside Historical::Historical");
    Connect();
}

// Runs in stages and stops at the first that fails; the command handler comes first because the
// status command needs it.
void Historical::Connect() {
    if (!IsInitialized() || CreateCommandHandler(cmdHandler_) != 0) return;
    OVConnectionHandler* handler = nullptr;
    AsyncConnection* connection = nullptr;
    if (ConnectToServer(&handler, &connection, VKL_SERVER_T_CV, ServerNameProp().c_str(), UserName().c_str(),
                        Password().c_str(), AppName().c_str()) != 0)
        return;
    // The first command tells whether this is a Corvath Server at all.
    connHandler_->SetErrorCount(0);
    // The flag covers the status command alone and is cleared before the outcome is looked at, on
    // success and failure alike.
    connHandler_->SetFirstCommand(true);
    command_ = kStatusCommand;
    const bool sent = LoadCommand(connHandler_.get(), command_, cmdHandler_.get()) == 0 &&
                      CommandPropel(connHandler_.get(), cmdHandler_.get()) == 0;
    connHandler_->SetFirstCommand(false);
    // The status results are dropped either way, as the verdict is already in sent and the reply
    // itself is not read.
    CleanupCommandHandler(cmdHandler_.get());
    if (!sent) {
        // A connection that stopped without any message still needs saying.
        if (!connHandler_->GetErrorCallbackFired())
            ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return;
    }
    // The command can complete and still have counted errors, and then the object stays
    // unconnected too.
    if (connHandler_->GetErrorCount() != 0) {
        if (!connHandler_->GetErrorCallbackFired())
            ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return;
    }
    SetConnected(true);
}

Historical::~Historical() {
    trace(TRACE_MSG, "MSG: Inside Historical::~Historical");
    // There is no connection handler when the connect stopped before creating one.
    if (connHandler_ && connHandler_->GetConnection() != nullptr) {
        connHandler_->GetConnection()->connectionFailed();
        DisconnectPropel(connHandler_.get());
    }
    // The order matters: the connection was given a plain pointer to the connection handler, so
    // the handler has to outlive the disconnect and the release of the context.
    ReleaseContext();
    connHandler_.reset();
    cmdHandler_.reset();
}

// Returns 0 only when the connection is up after ConnectPropel. The two output pointers are
// optional, are filled in before the attempt and hand over no ownership.
int Historical::ConnectToServer(OVConnectionHandler** handler, AsyncConnection** connection, int serverType,
                                const char* server, const char* user, const char* password, const char* appName) {
    trace(TRACE_MSG, "MSG: Inside Historical::ConnectToServer");
    connHandler_.reset(new (std::nothrow) OVConnectionHandler(serverType, GetPtrError()));
    if (!connHandler_) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    AsyncConnection* c = new (std::nothrow)
        AsyncConnection(GetContext(), user, password, server, connHandler_.get(), nullptr, appName, false);
    if (c == nullptr) {
        ReportError(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    connHandler_->SetConnection(c);
    if (handler != nullptr) *handler = connHandler_.get();
    if (connection != nullptr) *connection = c;
    ConnectPropel(connHandler_.get(), CONN_STATE_NEW);
    // The connection is asked for again, because the handler may hold none after the attempt.
    return connHandler_->GetConnection() != nullptr && connHandler_->GetConnection()->isConnected() ? 0 : 1;
}

// Returns 0 only if the wait succeeded, the connection is not dead, no error callback fired and
// the command reached CMD_STATE_COMPLETED. A null command handler skips the last test.
int Historical::CommandPropel(OVConnectionHandler* connHandler, OVCommandHandler* cmdHandler) {
    trace(TRACE_MSG, "MSG: Inside Historical::CommandPropel");
    if (connHandler == nullptr) return 1;
    // Cleared before the wait, so that the flag afterwards speaks for this command alone.
    connHandler->SetErrorCallbackFired(false);
    if (WaitForCommand(connHandler, cmdHandler) != 0) return 1;
    if (connHandler->GetState() == CONN_STATE_DEAD || connHandler->GetErrorCallbackFired()) return 1;
    if (cmdHandler != nullptr && cmdHandler->GetState() != CMD_STATE_COMPLETED) return 1;
    return 0;
}

int Historical::CleanupCommandResults(int serverType, int commandType) {
    if (!IsValidPair(serverType, commandType)) return 1;
    CleanupCommandHandler(cmdHandler_.get());
    return 0;
}

int Historical::CleanupCommandResults(int serverType) {
    if (serverType != VKL_SERVER_T_CV) return 1;
    CleanupCommandHandler(cmdHandler_.get());
    return 0;
}

// The pointer remains owned by this object; an invalid pair is reported and gives null.
OVCommandHandler* Historical::GetServerCmdHandler(int serverType, int commandType) {
    if (!IsValidPair(serverType, commandType)) {
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_HISTORICAL);
        return nullptr;
    }
    return cmdHandler_.get();
}

// The server type is ignored, as there is just one connection; the result is null until a connect
// has created the handler.
OVConnectionHandler* Historical::GetServerConnHandler(int) { return connHandler_.get(); }

// Loads the text stored last, which is the status command if SetServerCommand has not been called
// since connecting.
int Historical::LoadCommandForServer(int serverType, int commandType) {
    if (!IsValidPair(serverType, commandType) || !cmdHandler_) return 1;
    return LoadCommand(connHandler_.get(), command_, cmdHandler_.get());
}

int Historical::SendCommandToServer(int serverType, int commandType) {
    if (!IsValidPair(serverType, commandType) || !cmdHandler_) {
        ReportError(VKL_ERR_INTERNAL, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, FID_HISTORICAL);
        return 1;
    }
    if (LoadCommandForServer(serverType, commandType) != 0) {
        if (!InsideWait()) cmdHandler_->SetState(CMD_STATE_RESET);
        ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
        return 1;
    }
    if (CommandPropel(connHandler_.get(), cmdHandler_.get()) == 0) return 0;
    // The request failed; when no message of the server or of the client
    // library said so (a connection that stopped, a dead one, a refusal
    // whose messages are ignored), the caller must still hear of it.
    if (!connHandler_ || !connHandler_->GetErrorCallbackFired())
        ReportError(VKL_ERR_CONNECTION, ERR_SEV_FAILURE, ERR_SRC_LIBRARY, 0);
    return 1;
}

// Only stores the text, with null stored as an empty command; nothing reaches the server until
// SendCommandToServer.
int Historical::SetServerCommand(int, const char* text) {
    command_ = text != nullptr ? text : "";
    return 0;
}
