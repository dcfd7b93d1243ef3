// VelkorCounters: the simulated Velkor Server's counters of the monitored
// Zarnex Server. The inventory (groups and their counters, with ids) follows
// from the model's size: one group "engine_<n>", "disk_<n>" and "buffer_<n>"
// per engine, device and data cache, numbered as the Zarnex Server's catalog
// numbers them (0 up). Every counter is cumulative and 32-bit: at a
// connection's k-th "vkr_get_counter" (k from 0) it reads start + k * step,
// wrapping modulo 2^32, so tests know every delta exactly. "xacts" starts
// 50 below 2^31 and passes it at the second sample; "deadlocks" starts at 0.
//
// Commands (one VelkorCounters per connection, which remembers what that
// connection enabled):
//   "vkr_show counter"              rows (group_name, group_id); each name
//                                   padded with a blank on both sides
//   "vkr_show counter,<group>"      rows (counter_name, counter_id) of the
//                                   group named exactly (no blank after the
//                                   comma); names padded with trailing blanks
//   "vkr_enable counter, <group>, <counter>[, <counter> ...]"
//                                   enables them; a counter of group "lock"
//                                   may also be given by its position in the
//                                   lock counter list (0 to 98)
//   "vkr_get_counter"               rows (group_id, counter_id, value), one
//                                   per enabled counter in enabling order
// Anything else, an unknown group or counter included, is not a counter
// command (the server answers it with its error).
#ifndef VKL_SIM_VELKORCOUNTERS_H
#define VKL_SIM_VELKORCOUNTERS_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/ZarnexModel.h"

namespace sim {

struct SimCounter {
    std::string name;
    int32_t id = 0;
    uint32_t start = 0;
    uint32_t step = 0;
};

struct SimCounterGroup {
    std::string name;
    int32_t id = 0;
    std::vector<SimCounter> counters;
};

// The whole inventory of a model of that size, in listing order.
std::vector<SimCounterGroup> counterInventory(const ModelSettings& settings);
// The counter (group, name) of an inventory, or null.
const SimCounter* findCounter(const std::vector<SimCounterGroup>& inventory, const std::string& group,
                              const std::string& name);
// What a counter reads at a connection's sample k.
int32_t counterValue(const SimCounter& counter, int32_t sample);
// The 99 lock counters in the order that positions in enable commands use.
const std::vector<std::string>& lockCounterNames();

class VelkorCounters {
public:
    // The answer to a counter command; nothing for any other text.
    std::optional<nr::Steps> answer(const ModelSettings& settings, const std::string& text);

private:
    std::optional<nr::Steps> enable(const std::string& list);

    bool loaded_ = false;
    std::vector<SimCounterGroup> inventory_;
    std::vector<std::pair<const SimCounterGroup*, const SimCounter*>> enabled_;
    int32_t samples_ = 0;
};

}  // namespace sim

#endif
