// Live: the server control of a client in live mode. It connects to the
// Velkor Server named in the connect properties, asks it which Zarnex Server
// it monitors, connects there with the same login and checks that the login
// holds the system administrator role, falling back to the probe account
// when it does not. Afterwards it queues and drives the command texts of the
// rest of the library on the two connections, one handler per command type.
#ifndef VKL_ACCESS_LIVE_H
#define VKL_ACCESS_LIVE_H

#include <memory>
#include <string>
#include <vector>

#include "src/access/ServerControl.h"

inline constexpr int FID_LIVE_ZARNEX_NAME = 41;
inline constexpr int FID_LIVE_GET_CMD_HANDLER = 42;
inline constexpr int FID_LIVE_SEND_COMMAND = 43;
inline constexpr int FID_LIVE_CONNECT = 110;

class Live : public ServerControl {
public:
    Live(int serverMode, const char* serverName, const char* userName, const char* password, const char* appName,
         const char* interfacesFile, Error* error, int packetSize, int loginTimeout, const char* charsetName);
    ~Live() override;

    int CleanupCommandResults(int serverType, int commandType) override;
    int CleanupCommandResults(int serverType) override;
    using ServerControl::ConnectToServer;
    OVCommandHandler* GetServerCmdHandler(int serverType, int commandType) override;
    OVConnectionHandler* GetServerConnHandler(int serverType) override;
    const char* GetServerName(int serverType) override;
    int LiveCleanup() override;
    int LivePropel() override;
    int LoadCommandForServer(int serverType, int commandType) override;
    int SendCommandToServer(int serverType, int commandType) override;
    void SetMemUsageCommandFlag() override;
    int SetServerCommand(int serverType, const char* text) override;

    // A new connection handler and connection for the server, then waits
    // for the connect; 0 when connected. The handler is the caller's.
    int ConnectToServer(std::unique_ptr<OVConnectionHandler>& handler, int serverType, const char* server,
                        const char* user, const char* password, const char* appName, bool probe);
    int CommandPropel(OVConnectionHandler* connHandler, OVCommandHandler* cmdHandler);
    int QueryConnectionPrivileges(bool* privileged);

    // The probe account the fallback logs in with: the settings
    // VKL_PROBE_USER and VKL_PROBE_PASSWORD (environment), by default
    // "probe" and the empty password.
    static std::string ProbeUser();
    static std::string ProbePassword();

    // Whether the name a Velkor Server gave for its Zarnex Server may be
    // used: non-empty, printable ASCII, at most 255 bytes.
    static bool IsUsableServerName(const std::string& name);

private:
    OVCommandHandler* HandlerOf(int serverType, int commandType) const;
    OVConnectionHandler* ConnHandlerOf(int serverType) const;
    void Connect(const char* charsetName);
    // Ends the connection of a handler and waits until it has dropped.
    void Disconnect(OVConnectionHandler* handler);

    std::unique_ptr<OVConnectionHandler> zarnexConnHandler_;
    std::unique_ptr<OVConnectionHandler> velkorConnHandler_;
    std::unique_ptr<OVCommandHandler> snapshotHandler_;
    std::unique_ptr<OVCommandHandler> counterHandler_;
    std::unique_ptr<OVCommandHandler> summaryHandler_;
    std::unique_ptr<OVCommandHandler> blockingHandler_;
    // Zarnex handlers replaced by the probe login, kept until the context
    // ends in case their connection has not dropped yet.
    std::vector<std::unique_ptr<OVConnectionHandler>> retired_;
    std::string zarnexName_;
    std::string velkorName_;
    std::string zarnexCommand_;
    std::string velkorCommand_;
};

#endif
