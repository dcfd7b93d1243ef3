/*
 * Keeps one shared model per server name and, while recording is on, a log per server, with one
 * mutex guarding both. Models are held weakly, so a model lives as long as its users do.
 */
#include "sim/World.h"

namespace sim {

std::shared_ptr<ZarnexModel> World::model(const std::string& zarnexName, const ModelSettings& settings,
                                          bool authoritative) {
    std::lock_guard<std::mutex> lock(mu_);
    Slot& slot = models_[zarnexName];
    std::shared_ptr<ZarnexModel> m = slot.model.lock();
    ModelSettings s = settings;
    s.serverName = zarnexName;
    if (!m) {
        // Also reached when the last holder has let go: the model starts afresh, and the flag is
        // set anew.
        m = std::make_shared<ZarnexModel>(std::move(s));
        slot.model = m;
        slot.authoritative = authoritative;
    } else if (authoritative && !slot.authoritative) {
        // Reset in place, so connections already holding the pointer see the new settings. Later
        // authoritative calls change nothing while this model lives.
        m->reset(std::move(s));
        slot.authoritative = true;
    }
    return m;
}

void World::setRecording(bool on) {
    std::lock_guard<std::mutex> lock(mu_);
    recording_ = on;
    if (!on) logs_.clear();
}

bool World::recording() const {
    std::lock_guard<std::mutex> lock(mu_);
    return recording_;
}

void World::record(const std::string& server, LogEntry::Kind kind, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!recording_) return;
    logs_[server].push_back(LogEntry{kind, text});
}

std::vector<LogEntry> World::log(const std::string& server) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = logs_.find(server);
    return it == logs_.end() ? std::vector<LogEntry>{} : it->second;
}

std::vector<std::string> World::commands(const std::string& server) const {
    std::vector<std::string> out;
    // log takes the mutex and returns a copy; locking here as well would deadlock, as std::mutex
    // is not recursive.
    for (const LogEntry& e : log(server))
        if (e.kind == LogEntry::Kind::Command || e.kind == LogEntry::Kind::Unknown) out.push_back(e.text);
    return out;
}

std::vector<std::string> World::unknown(const std::string& server) const {
    std::vector<std::string> out;
    for (const LogEntry& e : log(server))
        if (e.kind == LogEntry::Kind::Unknown) out.push_back(e.text);
    return out;
}

void World::clearLogs() {
    std::lock_guard<std::mutex> lock(mu_);
    logs_.clear();
}

std::size_t World::recordedEntries() const {
    std::lock_guard<std::mutex> lock(mu_);
    std::size_t n = 0;
    for (const auto& entry : logs_) n += entry.second.size();
    return n;
}

World& defaultWorld() {
    static World world;
    return world;
}

}  // namespace sim
