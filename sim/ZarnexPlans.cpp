#include "sim/ZarnexPlans.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>

#include "sim/ZarnexCatalog.h"

namespace sim {

namespace {

constexpr const char* kPrefix = "select show_plan(";
constexpr const char* kQueryTypes[4] = {"select", "insert", "update", "delete"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One argument, blanks around it aside: a decimal number of 32 bits, or
// NULL (out then holds nothing). False when it reads as neither.
bool ParseArgument(const std::string& text, std::optional<int32_t>& out) {
    size_t from = 0;
    size_t to = text.size();
    while (from < to && IsBlank(text[from])) ++from;
    while (to > from && IsBlank(text[to - 1])) --to;
    const std::string word = text.substr(from, to - from);
    if (word == "NULL") {
        out.reset();
        return true;
    }
    const size_t i = !word.empty() && word[0] == '-' ? 1 : 0;
    if (word.size() == i || word.size() - i > 10) return false;
    for (size_t j = i; j < word.size(); ++j)
        if (std::isdigit(static_cast<unsigned char>(word[j])) == 0) return false;
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The four arguments of a plan query; false for any other text.
bool ParseArguments(const std::string& text, std::array<std::optional<int32_t>, 4>& args) {
    const size_t open = std::string(kPrefix).size();
    if (text.size() <= open || text.back() != ')') return false;
    const std::string list = text.substr(open, text.size() - open - 1);
    size_t at = 0;
    for (size_t k = 0; k < args.size(); ++k) {
        const size_t comma = list.find(',', at);
        const bool last = k + 1 == args.size();
        if (last != (comma == std::string::npos)) return false;
        if (!ParseArgument(list.substr(at, last ? std::string::npos : comma - at), args[k])) return false;
        at = comma + 1;
    }
    // A process id and three statement numbers, or three NULLs after it.
    if (!args[0]) return false;
    const bool named = args[1].has_value();
    for (size_t k = 2; k < args.size(); ++k)
        if (args[k].has_value() != named) return false;
    return !named || (*args[1] >= 0 && *args[2] >= 0 && *args[3] >= 1);
}

nr::Steps Refusal(int32_t number, const std::string& text) {
    return {nr::Step::serverMsg(number, kZarnexPlanSeverity, text), nr::Step::bareResult(NR_RES_FAIL)};
}

}  // namespace

bool isPlanQuery(const std::string& text) { return text.rfind(kPrefix, 0) == 0; }

nr::Steps answerPlanQuery(ZarnexModel& model, const std::string& text) {
    std::array<std::optional<int32_t>, 4> args;
    if (!ParseArguments(text, args))
        return Refusal(kZarnexPlanArguments,
                       "show_plan takes a process id and a batch, context and statement number, or a process id "
                       "and three NULLs.");
    const int32_t spid = *args[0];
    bool live = false;
    for (const SimProcess& p : model.catalog().liveProcesses()) live = live || p.spid == spid;
    if (!live) return Refusal(kZarnexPlanNoProcess, "show_plan: process " + std::to_string(spid) + " does not exist.");
    const uint32_t uspid = static_cast<uint32_t>(spid);
    // Without statement numbers: the statement the process runs now.
    const int32_t batch = args[1] ? *args[1] : spid;
    const int32_t context = args[2] ? *args[2] : spid;
    const int32_t statement = args[3] ? *args[3] : 1 + static_cast<int32_t>(uspid % 4u);
    const std::vector<SimDatabase>& databases = model.catalog().databases();
    const uint32_t count = databases.empty() ? 1u : static_cast<uint32_t>(databases.size());
    const int32_t db = 1 + static_cast<int32_t>(uspid % count);
    std::string dbName = "master";
    for (const SimDatabase& d : databases)
        if (d.id == db) dbName = d.name;
    const std::string lines[3] = {
        "Plan of statement " + std::to_string(statement) + " of batch " + std::to_string(batch) + ", context " +
            std::to_string(context) + ", process " + std::to_string(spid) + ":\n",
        std::string("    query type: ") + kQueryTypes[static_cast<uint32_t>(statement - 1) % 4u] + "\n",
        "    table: " + dbName + "..table_" + std::to_string(db) + "_0\n",
    };
    nr::Steps steps;
    for (size_t i = 0; i < 3; ++i) steps.push_back(nr::Step::serverMsg(kZarnexPlanLines[i], kZarnexPlanLineSeverity, lines[i]));
    steps.push_back(nr::Step::bareResult(NR_RES_SUCCEED));
    return steps;
}

}  // namespace sim
