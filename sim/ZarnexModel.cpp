#include "sim/ZarnexModel.h"

#include <utility>

namespace sim {

ZarnexModel::ZarnexModel(ModelSettings settings)
    : settings_(std::move(settings)), state_(settings_.seed) {}

void ZarnexModel::reset(ModelSettings settings) {
    settings_ = std::move(settings);
    state_ = settings_.seed;
}

std::string versionTextOf(const std::string& version) { return "Zarnex Server/" + version + "/P/Sim/OPT"; }

uint32_t ZarnexModel::nextRandom() {
    uint32_t z = (state_ += 0x9e3779b9u);
    z = (z ^ (z >> 16)) * 0x85ebca6bu;
    z = (z ^ (z >> 13)) * 0xc2b2ae35u;
    return z ^ (z >> 16);
}

}  // namespace sim
