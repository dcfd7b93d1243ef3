/*
 * Seeds two separate splitmix32 streams from one seed and builds the catalog from the same
 * settings, so that a reset model repeats what a new one would give.
 */
#include "sim/ZarnexModel.h"

#include <utility>

#include "sim/ZarnexCatalog.h"

namespace sim {

namespace {

constexpr uint32_t kChallengeSalt = 0xc4a11e6eu;

uint32_t splitmix32(uint32_t& state) {
    uint32_t z = (state += 0x9e3779b9u);
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    return z ^ (z >> 16);
}

}  // namespace

ZarnexModel::ZarnexModel(ModelSettings settings)
    : settings_(std::move(settings)),
      state_(settings_.seed),
      challengeState_(settings_.seed ^ kChallengeSalt),
      catalog_(std::make_unique<ZarnexCatalog>(settings_)) {}

ZarnexModel::~ZarnexModel() = default;

// Replacing the catalog destroys the old one, so a reference taken from catalog() before this call
// must not be used after it.
void ZarnexModel::reset(ModelSettings settings) {
    settings_ = std::move(settings);
    state_ = settings_.seed;
    challengeState_ = settings_.seed ^ kChallengeSalt;
    catalog_ = std::make_unique<ZarnexCatalog>(settings_);
}

std::string versionTextOf(const std::string& version) { return "Zarnex Server/" + version + "/P/Sim/OPT"; }

uint32_t ZarnexModel::nextRandom() { return splitmix32(state_); }

uint32_t ZarnexModel::nextChallengeWord() { return splitmix32(challengeState_); }

}  // namespace sim
