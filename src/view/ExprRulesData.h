// The data-item combination rules as static data: the newest rule set's
// class lists and key tables, and, for each older set, what it lacks or
// takes differently. The rule maps are built from these at process set-up.
#pragma once

#include <cstdint>
#include <span>

namespace exprrules {

// A row of a result-key or name-key table: the items it covers, the keys
// that must accompany them and the keys that may.
struct KeyRule {
    std::span<const int32_t> items;
    std::span<const int32_t> required;
    std::span<const int32_t> allowed;
};

// One rule set: either the full lists (base is null) or a base set with
// items removed and some result rows replaced.
struct RuleSetLists {
    const char* name;
    const RuleSetLists* base;
    std::span<const int32_t> removed;
    std::span<const KeyRule> resultOverrides;
    // full lists, only when base is null
    std::span<const int32_t> keys;  // in key-list order: required keys are stored in it
    std::span<const int32_t> results;
    std::span<const int32_t> systemLevel;
    std::span<const int32_t> names;
    std::span<const KeyRule> resultKeys;
    std::span<const KeyRule> nameKeys;
};

extern const RuleSetLists kRules_11_1;
extern const RuleSetLists kRules_11_0;
extern const RuleSetLists kRules_10_0;
extern const RuleSetLists kRules_4_9;

}  // namespace exprrules
