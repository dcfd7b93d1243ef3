// OVConnectionHandler: the library's handler of one connection. Its state
// follows the connection and drives every wait of the server controls; it
// reports every message of the server or of the client connection library
// that arrives for the connection, or captures the ones the library reads
// (server-type probe answers, query plan lines, memory-usage lines).
#ifndef VKL_ACCESS_OVCONNECTIONHANDLER_H
#define VKL_ACCESS_OVCONNECTIONHANDLER_H

#include <string>

#include "src/access/CallbackHandler.h"
#include "src/core/Base.h"

class AsyncConnection;

// Connection handler states.
inline constexpr int CONN_STATE_NEW = 0;
inline constexpr int CONN_STATE_ONLINE = 1;
inline constexpr int CONN_STATE_BUSY = 2;
inline constexpr int CONN_STATE_IDLE = 3;
inline constexpr int CONN_STATE_DROPPED = 4;
inline constexpr int CONN_STATE_DEAD = 5;

// Bundle kinds as the handler sees them.
inline constexpr int MSG_KIND_SERVER = 1;
inline constexpr int MSG_KIND_CLIENT = 2;

// Function id of every report of a server's or the client library's message.
inline constexpr int FID_SERVER_MESSAGE = 51;

// One message as it reached the handler.
struct HandlerMessage {
    int kind = MSG_KIND_SERVER;
    int number = 0;
    int severity = 0;
    std::string text;
    bool hasExplanation = false;
    std::string explanation;
};

class OVConnectionHandler : public CallbackHandler, public Base {
public:
    OVConnectionHandler(int serverType, Error* error);
    ~OVConnectionHandler() override;

    void notifyError(std::unique_ptr<ErrorBundle> bundle) override;
    void connectionDropped(OVConnection* connection) override;
    void connectionIsIdle(OVConnection* connection) override;
    void ctnIsOnLine(OVConnection* connection) override;

    // What notifyError does with the contents of one bundle.
    void HandleMessage(const HandlerMessage& message);

    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    int GetServerType() const { return serverType_; }
    int GetErrorCount() const { return errorCount_; }
    void SetErrorCount(int count) { errorCount_ = count; }
    bool GetErrorCallbackFired() const { return errorReported_; }
    void SetErrorCallbackFired(bool fired) { errorReported_ = fired; }
    bool GetFirstCommand() const { return firstCommand_; }
    void SetFirstCommand(bool on) { firstCommand_ = on; }
    bool GetProcessingMemUsage() const { return memUsage_; }
    // Starts or ends a memory-usage capture; the count of 2528 messages and
    // the found flags start again (the texts stay).
    void SetProcessingMemUsage(bool on);

    const std::string& GetrwCodeSize() const { return texts_[kCodeSize]; }
    const std::string& GetrwKernelStructSize() const { return texts_[kKernelStruct]; }
    const std::string& GetrwPageCacheSize() const { return texts_[kPageCache]; }
    const std::string& GetrwProcBufferSize() const { return texts_[kProcBuffer]; }
    const std::string& GetrwProcHeaderSize() const { return texts_[kProcHeader]; }
    const std::string& GetrwServerStructSize() const { return texts_[kServerStruct]; }
    const std::string& GetrwQueryPlanText() const { return queryPlan_; }
    // Called before each query-plan request, so lines of an earlier plan
    // never run into the next.
    void ClearQueryPlanText() { queryPlan_.clear(); }

    // The connection this handler hears from; none once it has dropped.
    AsyncConnection* GetConnection() const { return connection_; }
    void SetConnection(AsyncConnection* connection) { connection_ = connection; }

private:
    enum { kCodeSize, kKernelStruct, kPageCache, kProcBuffer, kProcHeader, kServerStruct, kMemTexts };

    void Report(int code, int severity, int source, const std::string& message);
    void FirstCommandMessage(const HandlerMessage& message);
    void CaptureMemUsageLine(const std::string& text);

    int state_ = CONN_STATE_NEW;
    int serverType_;
    bool memUsage_ = false;
    int memUsage2528_ = 0;
    bool errorReported_ = false;
    int errorCount_ = 0;
    bool firstCommand_ = false;
    bool found_[kMemTexts] = {};
    std::string texts_[kMemTexts];
    std::string queryPlan_;
    AsyncConnection* connection_ = nullptr;  // not owned
};

#endif
