/*
 * Builds a fixed inventory of counter groups from the model's size and answers the counter
 * commands from it. The first counter command builds the inventory; enabling then stores pointers
 * into it, and each get computes the values from a start, a step and the connection's sample
 * number, so no running totals are kept. Whatever cannot be resolved gives nullopt, which the
 * server turns into its error. The inventory must not be rebuilt or resized once a counter is
 * enabled, because the stored pointers would dangle.
 */
#include "sim/VelkorCounters.h"

#include <algorithm>

namespace sim {

namespace {

constexpr int32_t kNameWidth = 30;

// The counters whose steps make the derived statistics plain numbers; any
// other counter advances by its id within its group.
struct Named {
    const char* name;
    uint32_t start;
    uint32_t step;
};

// Steps are chosen in ratios: 51200 bytes over 100 packets is 512 per packet sent, as is 4096 over
// 8 received, and 30 p_hits to 10 p_misses is 75 percent. A step of 0 makes a constant reading,
// such as 12 for wtm_high_water_mark.
constexpr Named kNamed[] = {
    {"xacts", 0x80000000u - 50u, 100},
    {"deadlocks", 0, 5},
    {"total_bytes_sent", 0, 51200},
    {"total_packets_sent", 0, 100},
    {"total_bytes_received", 0, 4096},
    {"total_packets_received", 0, 8},
    {"procedure_requests", 0, 100},
    {"procedure_reads", 0, 20},
    {"wtm_thread_requests", 0, 200},
    {"wtm_denied_requests", 0, 5},
    {"wtm_high_water_mark", 12, 0},
    {"cg_cdftpktsz", 2048, 0},
    {"cg_cmaxpktsz", 16384, 0},
    {"log_lock_granted", 0, 30},
    {"log_lock_waited", 0, 10},
    {"clock_ticks", 0, 100},
    {"p_hits", 0, 30},
    {"p_misses", 0, 10},
    {"total_writes", 0, 3},
    {"bufsearch_calls", 0, 100},
    {"prefetch_req", 0, 10},
    {"prefetch_as_requested", 0, 3},
    {"prefetch_page_realign", 0, 2},
};

// Ids count from 1 in the order of the names given, so reordering a list changes both ids and
// default steps. In group 1, "delete" is second: it starts at 1000 with step 2 and reads 1000,
// 1002, 1004.
SimCounterGroup group(int32_t id, const std::string& name, const std::vector<std::string>& counters) {
    SimCounterGroup g;
    g.id = id;
    g.name = name;
    for (size_t i = 0; i < counters.size(); ++i) {
        SimCounter c;
        c.name = counters[i];
        c.id = static_cast<int32_t>(i + 1);
        c.start = 1000u * static_cast<uint32_t>(id);
        c.step = static_cast<uint32_t>(c.id);
        // total_bytes_sent thus reads the same in "network" and in "performance", whatever its
        // place in either list.
        for (const Named& n : kNamed) {
            if (c.name == n.name) {
                c.start = n.start;
                c.step = n.step;
            }
        }
        g.counters.push_back(c);
    }
    return g;
}

// Nine names per call, such as bufgrab_2k to bufgrab_512k. The unit's case is part of the name,
// and lookups are case-sensitive.
std::vector<std::string> sizes(const std::string& prefix, const char* unit) {
    std::vector<std::string> names;
    for (int size : {2, 4, 8, 16, 32, 64, 128, 256, 512}) names.push_back(prefix + std::to_string(size) + unit);
    return names;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks alone has to leave here, since substr would throw on npos. Tabs are not
    // trimmed.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

nr::Steps nameIdRows(const std::string& nameColumn, const std::string& idColumn,
                     const std::vector<std::pair<std::string, int32_t>>& rows) {
    nr::Rows r;
    r.columns = {nr::column(nameColumn, NR_TYPE_CHAR, 255), nr::column(idColumn, NR_TYPE_INT)};
    for (const auto& [name, id] : rows) r.rows.push_back({nr::cellText(name), nr::cellInt(id)});
    return {nr::Step::rowResult(std::move(r))};
}

}  // namespace

const std::vector<std::string>& lockCounterNames() {
    // Built once, on first use, and shared by reference afterwards. The result is the outer loop
    // and the type the inner, so a position is 11 * result + type: 25 is 2 * 11 + 3,
    // granted_EX_TAB. Reordering either list changes what the numbers in enable commands mean.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const char* result : {"deadlock", "didntwait", "granted", "interrupted", "notneeded", "waited",
                                   "waited_instant", "granted_instant", "timedout"})
            for (const char* type : {"EX_INT", "EX_ROW", "EX_PAGE", "EX_TAB", "SH_INT", "SH_ROW", "SH_PAGE",
                                     "SH_TAB", "UP_ROW", "UP_PAGE", "SH_NKL"})
                n.push_back(std::string(result) + "_" + type);
        return n;
    }();
    return names;
}

std::vector<SimCounterGroup> counterInventory(const ModelSettings& settings) {
    std::vector<SimCounterGroup> groups;
    // Group ids run on across all the groups below. The nine fixed groups take 1 to 9, so with two
    // engines engine_0 is 10, engine_1 is 11 and disk_0 is 12.
    int32_t id = 0;
    groups.push_back(group(++id, "access",
                           {"xacts", "delete", "delete_deferred", "ncinsert", "cinsert", "update", "update_direct",
                            "deferred_update", "direct_inplace_update", "direct_notinplace_update",
                            "direct_expensive_update"}));
    groups.push_back(group(++id, "network",
                           {"total_bytes_received", "total_bytes_sent", "total_packets_received",
                            "total_packets_sent"}));
    // Older servers report the byte counts in a group of their own.
    groups.push_back(group(++id, "performance", {"total_bytes_received", "total_bytes_sent"}));
    groups.push_back(group(++id, "procmgr", {"procedure_requests", "procedure_reads"}));
    groups.push_back(group(++id, "kernel", {"wtm_denied_requests", "wtm_high_water_mark", "wtm_thread_requests"}));
    std::vector<std::string> lock = lockCounterNames();
    // Added to a copy, after the 99 positional names: it gets id 100 and can be enabled by name
    // but not by position.
    lock.push_back("deadlocks");
    groups.push_back(group(++id, "lock", lock));
    groups.push_back(group(++id, "xls", {"log_lock_granted", "log_lock_waited"}));
    groups.push_back(group(++id, "config", {"cg_cdftpktsz", "cg_cmaxpktsz"}));
    // A group whose name is no identifier; clients must not paste it into
    // a command.
    groups.push_back(group(++id, "Page I/Os", {"cache_page_read", "phys_page_read"}));
    for (int32_t e = 0; e < settings.engines; ++e) {
        SimCounterGroup g = group(++id, "engine_" + std::to_string(e), {"clock_ticks", "idle_ticks", "engine_sleeps"});
        // The index relies on idle_ticks being second in the list above. Against a clock_ticks
        // step of 100, engine_0 idles 25 percent of the time and engine_1 50.
        g.counters[1].step = 25u * static_cast<uint32_t>(e + 1);
        g.counters[2].step = 3u + static_cast<uint32_t>(e);
        groups.push_back(std::move(g));
    }
    for (int32_t d = 0; d < settings.devices; ++d) {
        SimCounterGroup g = group(++id, "disk_" + std::to_string(d), {"p_hits", "p_misses", "total_reads", "total_writes"});
        // Reads differ by device, 7 per sample on disk_0 and 9 on disk_1, so a client that mixes
        // up two disks shows it.
        g.counters[2].step = 7u + 2u * static_cast<uint32_t>(d);
        groups.push_back(std::move(g));
    }
    for (int32_t c = 0; c < settings.caches; ++c) {
        std::vector<std::string> names = {"bufsearch_finds", "bufsearch_calls", "prefetch_req",
                                          "prefetch_as_requested", "prefetch_page_realign"};
        for (const auto& n : sizes("bufgrab_", "k")) names.push_back(n);
        for (const auto& n : sizes("bufgrab_ref_", "K")) names.push_back(n);
        for (const auto& n : sizes("bufgrab_dirty_", "k")) names.push_back(n);
        SimCounterGroup g = group(++id, "buffer_" + std::to_string(c), names);
        // bufsearch_finds must stay first in the list. Its step runs from 90 for cache 0 down to
        // 10 for cache 8 and starts again at 90 for cache 9; the modulo keeps it positive and
        // below the 100 of bufsearch_calls.
        g.counters[0].step = 90u - 10u * static_cast<uint32_t>(c % 9);
        groups.push_back(std::move(g));
    }
    return groups;
}

// Both names must match exactly. The pointer refers into the caller's inventory and is valid only
// while that is left unchanged.
const SimCounter* findCounter(const std::vector<SimCounterGroup>& inventory, const std::string& group,
                              const std::string& name) {
    for (const SimCounterGroup& g : inventory) {
        if (g.name != group) continue;
        for (const SimCounter& c : g.counters)
            if (c.name == name) return &c;
    }
    return nullptr;
}

int32_t counterValue(const SimCounter& counter, int32_t sample) {
    // The sum is unsigned because signed overflow would be undefined. xacts starts at 2147483598;
    // sample 1 is 2147483698, which does not fit in an int32_t and reads as -2147483598.
    return static_cast<int32_t>(counter.start + counter.step * static_cast<uint32_t>(sample));
}

std::optional<nr::Steps> VelkorCounters::answer(const ModelSettings& settings, const std::string& text) {
    const std::string show = "vkr_show counter";
    const std::string enableHead = "vkr_enable counter, ";
    // The show form with a group is recognised by its comma alone, the enable form by the comma
    // and a blank.
    if (text != show && text.rfind(show + ",", 0) != 0 && text.rfind(enableHead, 0) != 0 &&
        text != "vkr_get_counter")
        return std::nullopt;
    // The inventory is taken at the first counter command, once the Zarnex
    // Server's own line has sized the model.
    if (!loaded_) {
        inventory_ = counterInventory(settings);
        loaded_ = true;
    }
    if (text == show) {
        std::vector<std::pair<std::string, int32_t>> rows;
        // Clients have to strip these blanks before using a name: the group lookup below compares
        // with the bare name.
        for (const SimCounterGroup& g : inventory_) rows.push_back({" " + g.name + " ", g.id});
        return nameIdRows("group_name", "group_id", rows);
    }
    if (text.rfind(show + ",", 0) == 0) {
        // Skips the comma and trims nothing, so "vkr_show counter, access" looks for " access" and
        // finds no group.
        const std::string name = text.substr(show.size() + 1);
        for (const SimCounterGroup& g : inventory_) {
            if (g.name != name) continue;
            std::vector<std::pair<std::string, int32_t>> rows;
            for (const SimCounter& c : g.counters) {
                std::string padded = c.name;
                // Names of 30 characters or more stay whole, as resize would cut them; "xacts"
                // gets 25 blanks.
                if (padded.size() < kNameWidth) padded.resize(kNameWidth, ' ');
                rows.push_back({padded, c.id});
            }
            return nameIdRows("counter_name", "counter_id", rows);
        }
        return std::nullopt;
    }
    if (text.rfind(enableHead, 0) == 0) return enable(text.substr(enableHead.size()));
    nr::Rows r;
    r.columns = {nr::column("group_id", NR_TYPE_INT), nr::column("counter_id", NR_TYPE_INT),
                 nr::column("value", NR_TYPE_INT)};
    // With nothing enabled this is still a row result, with its columns but no rows.
    for (const auto& [g, c] : enabled_)
        r.rows.push_back({nr::cellInt(g->id), nr::cellInt(c->id), nr::cellInt(counterValue(*c, samples_))});
    // The sample number belongs to the connection, not to a counter: one enabled after two gets
    // first reads start + 2 * step. It advances even when no counter is enabled.
    ++samples_;
    return nr::Steps{nr::Step::rowResult(std::move(r))};
}

// Resolves the whole list before enabling anything, so one unknown name refuses the command and
// leaves the enabled counters as they were.
std::optional<nr::Steps> VelkorCounters::enable(const std::string& list) {
    std::vector<std::string> tokens;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        // An empty piece is kept as a token, so a trailing comma makes the command fail at the
        // counter lookup.
        tokens.push_back(trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The first token is the group, and at least one counter must follow it.
    if (tokens.size() < 2) return std::nullopt;
    const SimCounterGroup* group = nullptr;
    for (const SimCounterGroup& g : inventory_)
        if (g.name == tokens[0]) group = &g;
    if (group == nullptr) return std::nullopt;
    std::vector<const SimCounter*> counters;
    for (size_t i = 1; i < tokens.size(); ++i) {
        std::string name = tokens[i];
        if (group->name == "lock" && !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            // Cutting to three digits keeps stoul from throwing on a huge number; the length test
            // then refuses anything longer. "25" and "025" both give granted_EX_TAB, while "99" is
            // past the last position.
            const size_t position = std::stoul(name.substr(0, 3));
            if (name.size() > 3 || position >= lockCounterNames().size()) return std::nullopt;
            name = lockCounterNames()[position];
        }
        const SimCounter* found = nullptr;
        for (const SimCounter& c : group->counters)
            if (c.name == name) found = &c;
        if (found == nullptr) return std::nullopt;
        counters.push_back(found);
    }
    for (const SimCounter* c : counters) {
        // Comparing pointers is enough, as both come from inventory_. A counter named twice, in
        // one command or in two, keeps its first place and gives one row per get.
        const auto same = [&](const auto& e) { return e.first == group && e.second == c; };
        if (std::none_of(enabled_.begin(), enabled_.end(), same)) enabled_.push_back({group, c});
    }
    return nr::Steps{nr::Step::bareResult(NR_RES_SUCCEED)};
}

}  // namespace sim
