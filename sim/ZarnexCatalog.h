// ZarnexCatalog: what the simulated Zarnex Server's system tables hold
// (processes with their logins, programs and hosts, applications with their
// execution classes, databases, objects with owners and procedure text,
// devices, engines, named data caches, configuration, memory and the
// clock), and its answers to the library's catalog batches. One catalog
// belongs to one model and is shared by every connection to the server;
// the cursor and temporary tables of the data-cache batches belong to a
// connection (CatalogSession).
//
// The catalog changes between refreshes: every "select getdate()" moves
// the clock on by one step, and with it one process ends and another
// starts in its place, one process slot empties or fills, and the
// spinlock counts of the next sample change. All of it follows from the
// settings; nothing is drawn at random.
#ifndef VKL_SIM_ZARNEXCATALOG_H
#define VKL_SIM_ZARNEXCATALOG_H

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "platform/pw/pw.h"
#include "sim/ZarnexModel.h"

namespace sim {

// Seconds the server's clock moves on at every reading.
inline constexpr int32_t kClockStepSeconds = 60;

struct SimProcess {
    int32_t spid = 0;
    int32_t kpid = 0;
    std::string login;
    std::string program;
    std::string host;
    bool live = true;
};

struct SimObject {
    int32_t id = 0;
    std::string owner;
    std::string name;
    std::string type;  // "P", "S", "U" or "TR"
    std::vector<std::string> text;  // syscomments rows, in colid order
    std::string execClass;          // empty: no sysattributes row
};

struct SimDatabase {
    int32_t id = 0;
    std::string name;
};

struct SimApplication {
    std::string name;
    std::string execClass;
    int32_t loginBindings = 0;
};

// One connection's state of the data-cache batches.
struct CatalogSession {
    bool cursorDeclared = false;
    bool orderedMapping = false;  // #ordered_mapping exists
};

class ZarnexCatalog {
public:
    explicit ZarnexCatalog(const ModelSettings& settings);

    // The answer to a catalog batch; nothing for a text that is none.
    std::optional<nr::Steps> answer(CatalogSession& session, const std::string& text);

    // Moves the clock on by one step, and the processes with it.
    void advance();
    PW_DATETIME now() const;
    int32_t step() const {
        std::lock_guard<std::mutex> lock(mu_);
        return step_;
    }
    // The live processes, by spid.
    std::vector<SimProcess> liveProcesses() const;
    // How many processes are live, without making them.
    int32_t liveCount() const;
    const std::vector<SimDatabase>& databases() const { return databases_; }
    // The objects of database id (there are as many in each).
    std::vector<SimObject> objectsOf(int32_t dbId) const;
    const std::vector<SimApplication>& applications() const { return applications_; }
    // Grabs and waits of data cache id in the current sample.
    int32_t grabs(int32_t cacheId) const;
    int32_t waits(int32_t cacheId) const;
    // The memory-usage report's lines, each a message numbered 0.
    static std::vector<std::string> memUsageLines();

    static constexpr int32_t kDefaultPacketSize = 2048;
    static constexpr int32_t kMaxPacketSize = 16384;
    static constexpr int32_t kMaxSqlText = 1024;

private:
    nr::Steps databasesAnswer(const std::vector<int32_t>* only) const;
    nr::Steps objectsAnswer(int32_t label, int32_t dbId, const std::vector<int32_t>& ids, int form) const;
    std::optional<nr::Steps> parametrised(const std::string& text) const;
    const SimDatabase* findDatabase(const std::string& name) const;
    const SimDatabase* findDatabase(int32_t id) const;
    SimProcess processAt(int32_t slot, int32_t generation) const;

    mutable std::mutex mu_;
    ModelSettings settings_;
    int32_t step_ = 0;
    PW_DATETIME start_{};
    // Per process slot: its generation (a new process each time) and
    // whether it is live.
    std::vector<int32_t> generation_;
    std::vector<bool> live_;
    int32_t liveCount_ = 0;
    // With steady processes: the slot emptied at the last step; -1 none.
    int32_t vacant_ = -1;
    std::vector<SimDatabase> databases_;
    std::vector<SimApplication> applications_;
};

}  // namespace sim

#endif
