// ServerControl: one client's access to its servers. It owns the access
// layer's context with its context handler and error hub and keeps the login
// data; the rest of the library sends command texts and reads result tables
// through its virtual operations without knowing which servers stand behind
// them. Live and Historical derive from it; a plain one proves at process
// set-up that the client libraries start. Every wait polls the context on
// the caller's thread until the awaited state is reached.
#ifndef VKL_ACCESS_SERVERCONTROL_H
#define VKL_ACCESS_SERVERCONTROL_H

#include <memory>
#include <string>

#include "src/access/ErrorHub.h"
#include "src/access/OVContext.h"
#include "src/access/OVCommandHandler.h"
#include "src/access/OVConnectionHandler.h"
#include "src/access/OVContextHandler.h"
#include "src/core/Base.h"
#include "vkl.h"

class AsyncConnection;

inline constexpr int FID_CREATE_CONTEXT_OBJECTS = 40;

class ServerControl : public Base {
public:
    ServerControl(int serverMode, const char* serverName, const char* userName, const char* password,
                  const char* appName, const char* interfacesFile, Error* error, int packetSize,
                  int loginTimeout);
    virtual ~ServerControl();
    ServerControl(const ServerControl&) = delete;
    ServerControl& operator=(const ServerControl&) = delete;

    virtual int CleanupCommandResults(int serverType, int commandType);
    virtual int CleanupCommandResults(int serverType);
    virtual int ConnectToServer(OVConnectionHandler** handler, AsyncConnection** connection, int serverType,
                                const char* server, const char* user, const char* password,
                                const char* appName);
    virtual OVCommandHandler* GetServerCmdHandler(int serverType, int commandType);
    virtual OVConnectionHandler* GetServerConnHandler(int serverType);
    virtual const char* GetServerName(int serverType);
    virtual int LiveCleanup();
    virtual int LivePropel();
    virtual int LoadCommandForServer(int serverType, int commandType);
    virtual int SendCommandToServer(int serverType, int commandType);
    virtual void SetMemUsageCommandFlag();
    virtual int SetServerCommand(int serverType, const char* text);

    bool IsInitialized() const { return initialized_; }
    bool IsConnected() const { return connected_; }
    int GetServerMode() const { return serverMode_; }
    // The Zarnex Server's version code, as the catalog load found it.
    void SetVersionCode(int code) { versionCode_ = code; }
    int GetVersionCode() const { return versionCode_; }

    // One poll of the context (at most one completion); true while a wait
    // may still see progress, false when nothing is outstanding on any
    // connection or the poll itself failed, so no wait can hang on it.
    bool PropelOnce();
    // Polls while the handler's state equals state and its connection is
    // still on its way; 0.
    int ConnectPropel(OVConnectionHandler* handler, int state);
    // Polls at least once, then until the handler has dropped or is dead,
    // or its connection can go no further; 0.
    int DisconnectPropel(OVConnectionHandler* handler);

    // Whether the handler's connection is there and can still take a
    // command; a dead handler's cannot.
    static bool CanSend(const OVConnectionHandler* handler);
    // Whether the handler's connection has stopped for good (gone, in
    // error, or back to unconnected).
    static bool HasStopped(const OVConnectionHandler* handler);

    // The command handling Live and Historical share. A new command handler
    // reporting through this control's Error; 0, or 1 (reported) when it
    // could not be made.
    int CreateCommandHandler(std::unique_ptr<OVCommandHandler>& handler);
    // Marks the command handler loaded and sends the text on the handler's
    // connection; 0, or 1 when there is no connection or a wait of this
    // control is under way further up the stack (nothing is sent then).
    int LoadCommand(OVConnectionHandler* connHandler, const std::string& text, OVCommandHandler* cmdHandler);
    // Resets the command handler and drops its tables (null, or inside a
    // wait: nothing).
    void CleanupCommandHandler(OVCommandHandler* handler);

protected:
    OVContext* GetContext() const { return context_.get(); }
    void SetConnected(bool on) { connected_ = on; }
    // Ends the context (and with it any connection still open) while the
    // subclass's handlers still exist, so no connection outlives the
    // handler it reports to.
    void ReleaseContext();

    const std::string& ServerNameProp() const { return serverName_; }
    const std::string& UserName() const { return userName_; }
    const std::string& Password() const { return password_; }
    const std::string& AppName() const { return appName_; }

    // Connection handler state 2 for a command wait, then polls until the
    // command handler completed, the connection handler left state 2, or
    // the connection stopped. 0 when the wait began, 1 when the connection
    // could not take the command (nothing was waited for).
    int WaitForCommand(OVConnectionHandler* connHandler, OVCommandHandler* cmdHandler);

    // True while one of this control's waits is under way: a call made from
    // a callback that the wait runs must neither send nor wait, for the
    // answer the outer wait is waiting for would be taken by the inner one
    // and every later answer would go to the command after its own.
    bool InsideWait() const { return waits_ > 0; }
    // Counts a wait for as long as it lives.
    class WaitScope {
    public:
        explicit WaitScope(ServerControl& control) : control_(control) { ++control_.waits_; }
        ~WaitScope() { --control_.waits_; }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        ServerControl& control_;
    };

private:
    int CreateContextObjects();

    bool initialized_ = false;
    bool connected_ = false;
    ErrorHub hub_;
    std::unique_ptr<OVContextHandler> contextHandler_;
    std::unique_ptr<OVContext> context_;
    int serverMode_;
    std::string serverName_;
    std::string userName_;
    std::string password_;
    std::string appName_;
    std::string interfacesFile_;
    int packetSize_;
    int loginTimeout_;
    int versionCode_ = 0;
    int waits_ = 0;
};

#endif
