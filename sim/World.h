// World: what the simulated servers of one process share. The monitored
// Zarnex Server's model is kept here by server name so that every connection
// to any of the three servers sees the same state. While a test asks for
// it, every login and command a simulated server receives is recorded here
// by server name, so the test can check exactly what the library sent; the
// record is off by default, so that a long-running process pointed at the
// simulated servers does not grow with every command (the log=FILE key of a
// server's line is the way for anyone else to see what was sent).
#ifndef VKL_SIM_WORLD_H
#define VKL_SIM_WORLD_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/Faults.h"
#include "sim/ZarnexModel.h"

namespace sim {

struct LogEntry {
    enum class Kind { Login, LoginRefused, Command, Unknown, Close };
    Kind kind;
    std::string text;  // the user name of a login, the text of a command
    bool operator==(const LogEntry&) const = default;
};

class World {
public:
    World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The model of the Zarnex Server of that name. While any connection
    // holds it, it is the same object. The Zarnex Server's own line is the
    // authority on its settings: a model first made for a server that only
    // monitors it takes the authoritative settings when they arrive.
    std::shared_ptr<ZarnexModel> model(const std::string& zarnexName, const ModelSettings& settings,
                                       bool authoritative);

    // Turns the record on or off; turning it off forgets what it held.
    void setRecording(bool on);
    bool recording() const;

    // Adds to the record while it is on; does nothing while it is off.
    void record(const std::string& server, LogEntry::Kind kind, const std::string& text);
    std::vector<LogEntry> log(const std::string& server) const;
    // Only the command texts the server received, in order.
    std::vector<std::string> commands(const std::string& server) const;
    // Texts the server did not know (each was answered with an error).
    std::vector<std::string> unknown(const std::string& server) const;
    void clearLogs();
    // How many entries the record holds, over all servers.
    std::size_t recordedEntries() const;
    // The faults set on the servers (see Faults.h).
    Faults& faults() { return faults_; }

private:
    mutable std::mutex mu_;
    struct Slot {
        std::weak_ptr<ZarnexModel> model;
        bool authoritative = false;
    };
    std::map<std::string, Slot> models_;
    std::map<std::string, std::vector<LogEntry>> logs_;
    bool recording_ = false;
    Faults faults_;
};

// The world the built-in endpoint kinds serve from.
World& defaultWorld();

}  // namespace sim

#endif
