// ZarnexModel: the deterministic state of one simulated, monitored Zarnex
// Server. All three simulated servers answer from the same model, so what the
// Velkor Server samples and what the Zarnex Server's catalog shows agree.
// Everything follows from the seed; the same seed gives the same answers.
#ifndef VKL_SIM_ZARNEXMODEL_H
#define VKL_SIM_ZARNEXMODEL_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class ZarnexCatalog;

// The "select @@version" text of a version number.
std::string versionTextOf(const std::string& version);

struct ModelSettings {
    std::string serverName = "ZARNEX_SIM";
    // "select @@version" text; the library reads its second "/" token.
    std::string versionText = versionTextOf("11.5.1");
    uint32_t seed = 1;
    // The size of the monitored server, from the keys of the same names on
    // the Zarnex Server's line (objects are per database).
    int32_t processes = 8;
    int32_t databases = 3;
    int32_t objects = 4;
    int32_t devices = 2;
    int32_t engines = 2;
    int32_t caches = 2;
    // Whether the live process count holds steady: processes still end and
    // start at every clock step, but each slot that empties fills again at
    // the next step with a new process, so no more than one slot is empty
    // at a time (the steady=1 key).
    bool steadyProcesses = false;
};

class ZarnexModel {
public:
    explicit ZarnexModel(ModelSettings settings);
    ~ZarnexModel();

    // The server's system tables and its answers to the catalog batches.
    ZarnexCatalog& catalog() { return *catalog_; }

    const ModelSettings& settings() const { return settings_; }

    const std::string& serverName() const { return settings_.serverName; }
    const std::string& versionText() const { return settings_.versionText; }
    uint32_t seed() const { return settings_.seed; }

    // The model's own pseudo-random stream (splitmix32); later content such
    // as processes and counters draws from it in a fixed order.
    uint32_t nextRandom();
    // The words of the probe login's challenges: a stream of their own, so
    // that how often someone logs in never changes what the model shows.
    uint32_t nextChallengeWord();

    // Starts the model again from new settings.
    void reset(ModelSettings settings);

private:
    ModelSettings settings_;
    uint32_t state_;
    uint32_t challengeState_;
    std::unique_ptr<ZarnexCatalog> catalog_;
};

}  // namespace sim

#endif
