// Historical: the server control of a client in historical mode: one
// connection to the Corvath Server with its connection handler and one
// command handler. It proves with a first command that the server is a
// Corvath Server, then sends the recording and playback requests of the
// client context and keeps their result tables for the historical views.
#ifndef VKL_ACCESS_HISTORICAL_H
#define VKL_ACCESS_HISTORICAL_H

#include <memory>
#include <string>

#include "src/access/ServerControl.h"

inline constexpr int FID_HISTORICAL = 46;

class Historical : public ServerControl {
public:
    Historical(int serverMode, const char* serverName, const char* userName, const char* password,
               const char* appName, const char* interfacesFile, Error* error, int packetSize, int loginTimeout);
    ~Historical() override;

    int CleanupCommandResults(int serverType, int commandType) override;
    int CleanupCommandResults(int serverType) override;
    int ConnectToServer(OVConnectionHandler** handler, AsyncConnection** connection, int serverType,
                        const char* server, const char* user, const char* password, const char* appName) override;
    OVCommandHandler* GetServerCmdHandler(int serverType, int commandType) override;
    OVConnectionHandler* GetServerConnHandler(int serverType) override;
    int LoadCommandForServer(int serverType, int commandType) override;
    int SendCommandToServer(int serverType, int commandType) override;
    int SetServerCommand(int serverType, const char* text) override;

    int CommandPropel(OVConnectionHandler* connHandler, OVCommandHandler* cmdHandler);

private:
    void Connect();
    static bool IsValidPair(int serverType, int commandType) {
        return serverType == VKL_SERVER_T_CV && commandType == VKL_COMMAND_T_SNAPSHOT;
    }

    std::unique_ptr<OVConnectionHandler> connHandler_;
    std::string command_;
    std::unique_ptr<OVCommandHandler> cmdHandler_;
};

#endif
