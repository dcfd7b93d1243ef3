#include "sim/VelkorSummaries.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace sim {

namespace {

constexpr const char* kEnableHead = "vkr_enable summary, ";
constexpr int32_t kTextWidth = 255;

// The quotation marks belong to the compared text, so Locks is accepted bare and refused in
// quotes.
constexpr const char* kGroups[] = {
    "\"Page I/Os\"",           "Locks", "\"CPU Times\"", "\"Procedure Executions\"", "\"Current Statements\"",
    "\"DDL Statements\"",      "\"Statement Executions\"",
};

constexpr const char* kKeyColumns[] = {
    "pid",      "kpid",     "dbid",     "procid",   "objid",    "engine_id",  "lock_type",
    "lock_result", "stmt_num", "line_num", "batch_id", "context_id", "stmt_type",
};

constexpr const char* kResultColumns[] = {
    "cache_page_read", "phys_page_read", "page_write", "count",       "time",       "time2",
    "time_s",          "time_us",        "time2_s",    "time2_us",    "immed_lock", "delayed_lock",
    "denied_lock",     "batch_text",     "start_time", "stmt_offset",
};

template <size_t N>
bool OneOf(const char* const (&list)[N], const std::string& s) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* x) { return s == x; });
}

// The cast matters because isalnum is undefined for a negative char.
bool IsName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    });
}

bool Has(const EnabledSummary& s, const char* column) {
    return std::find(s.columns.begin(), s.columns.end(), column) != s.columns.end();
}

// The entity numbers of a summary's rows (see the header).
enum class RowsBy { Process, Engine, Database, StatementType, One };

// The order of the tests is the precedence: a summary with both engine_id and pid gets one row per
// process.
RowsBy RowsOf(const EnabledSummary& s) {
    if (Has(s, "pid") || Has(s, "kpid")) return RowsBy::Process;
    if (Has(s, "engine_id")) return RowsBy::Engine;
    if (Has(s, "dbid") || Has(s, "procid") || Has(s, "objid")) return RowsBy::Database;
    if (Has(s, "stmt_type")) return RowsBy::StatementType;
    return RowsBy::One;
}

}  // namespace

int32_t summaryWeight(const std::string& column) {
    static const std::pair<const char*, int32_t> kWeights[] = {
        {"cache_page_read", 10}, {"phys_page_read", 2}, {"page_write", 3},   {"count", 1},
        {"immed_lock", 4},       {"delayed_lock", 2},   {"denied_lock", 1},  {"stmt_offset", 8},
    };
    for (const auto& [name, weight] : kWeights)
        if (column == name) return weight;
    return 1;
}

// A prefix test only: an enable that passes here can still fail to parse, and answer then returns
// nothing.
bool isSummaryCommand(const std::string& text) {
    return text == "vkr_get_summary" || text.rfind(kEnableHead, 0) == 0;
}

// out is cleared first and filled along the way, so after false it may hold a partial result.
bool parseSummaryEnable(const std::string& rest, EnabledSummary& out) {
    std::string text = rest;
    out = EnabledSummary{};
    const std::string filter = kIndexFilter;
    // The filter is cut off before the split, as its own commas would be read as columns. A text
    // that is nothing but the filter is not cut; it then fails for want of a group.
    if (text.size() > filter.size() && text.compare(text.size() - filter.size(), filter.size(), filter) == 0) {
        out.indexFilter = true;
        text.resize(text.size() - filter.size());
    }
    // The group: a quoted text (which may hold blanks) or a word.
    size_t pos = 0;
    if (!text.empty() && text[0] == '"') {
        const size_t close = text.find('"', 1);
        if (close == std::string::npos) return false;
        out.group = text.substr(0, close + 1);
        pos = close + 1;
    } else {
        // Without a comma pos becomes npos: the whole text is the group, the loop below does not
        // run, and the missing id is refused.
        pos = text.find(',');
        out.group = text.substr(0, pos);
    }
    if (!OneOf(kGroups, out.group)) return false;
    if (out.indexFilter && out.group != "\"Page I/Os\"") return false;
    // Then ", " before each of the id and the columns.
    std::vector<std::string> parts;
    // pos stands on a comma at the start of each pass. From ", 5, pid, count" the parts are 5, pid
    // and count; a trailing ", " adds an empty part, which the checks below refuse.
    while (pos < text.size()) {
        if (text.compare(pos, 2, ", ") != 0) return false;
        pos += 2;
        const size_t next = text.find(',', pos);
        parts.push_back(text.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        pos = next == std::string::npos ? text.size() : next;
    }
    if (parts.size() < 2) return false;
    const std::string& id = parts[0];
    // At most nine digits, so the value stays below the int32_t limit and stoi cannot throw. A
    // sign is refused.
    if (id.empty() || id.size() > 9 ||
        !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out.id = std::stoi(id);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!IsName(parts[i]) || !(OneOf(kKeyColumns, parts[i]) || OneOf(kResultColumns, parts[i]))) return false;
        out.columns.push_back(parts[i]);
    }
    return true;
}

std::optional<nr::Steps> VelkorSummaries::answer(const SummaryFacts& facts, const std::string& text) {
    const std::string head = kEnableHead;
    if (text.rfind(head, 0) == 0) {
        EnabledSummary s;
        if (!parseSummaryEnable(text.substr(head.size()), s)) return std::nullopt;
        enabled_[s.id] = std::move(s);
        return nr::Steps{nr::Step::bareResult(NR_RES_SUCCEED)};
    }
    if (text != "vkr_get_summary") return std::nullopt;

    const int32_t engines = facts.engines > 0 ? facts.engines : 1;
    const int32_t databases = facts.databases > 0 ? facts.databases : 1;
    nr::Steps steps;
    for (auto& [id, s] : enabled_) {
        const int32_t n = ++s.samples;
        nr::Rows out;
        out.columns.push_back(nr::column("summary_id", NR_TYPE_INT));
        std::vector<std::string> names{"summary_id"};
        for (const std::string& c : s.columns) {
            std::vector<std::string> as{c};
            if (c == "time" || c == "time2") as = {c + "_s", c + "_us"};
            for (const std::string& a : as) {
                if (std::find(names.begin(), names.end(), a) != names.end()) continue;
                names.push_back(a);
                out.columns.push_back(a == "batch_text" ? nr::column(a, NR_TYPE_CHAR, kTextWidth)
                                                        : nr::column(a, NR_TYPE_INT));
            }
        }
        // (entity number, kpid) of every row.
        std::vector<std::pair<int32_t, int32_t>> entities;
        switch (RowsOf(s)) {
        case RowsBy::Process:
            for (const SummaryFacts::Process& p : facts.processes) entities.emplace_back(p.spid, p.kpid);
            break;
        case RowsBy::Engine:
            for (int32_t e = 0; e < engines; ++e) entities.emplace_back(e, e);
            break;
        case RowsBy::Database:
            for (int32_t d = 1; d <= databases; ++d) entities.emplace_back(d, d);
            break;
        case RowsBy::StatementType:
            for (int32_t t : {51, 193, 1}) entities.emplace_back(t, t);
            break;
        case RowsBy::One:
            entities.emplace_back(1, 1);
            break;
        }
        const RowsBy by = RowsOf(s);
        out.rows.reserve(entities.size());
        for (const auto& [k, kpid] : entities) {
            const uint32_t uk = static_cast<uint32_t>(k);
            const int32_t scale = static_cast<int32_t>(uk % 5u) + 1;
            const int64_t micros = 1500000LL * scale * n;
            nr::RowCells cells;
            cells.reserve(names.size());
            cells.push_back(nr::cellInt(id));
            for (size_t i = 1; i < names.size(); ++i) {
                const std::string& c = names[i];
                int32_t v = 0;
                if (c == "pid") {
                    v = k;
                } else if (c == "kpid") {
                    v = kpid;
                } else if (c == "dbid") {
                    v = by == RowsBy::Database ? k : 1 + static_cast<int32_t>(uk % static_cast<uint32_t>(databases));
                } else if (c == "procid" || c == "objid") {
                    // The row's database's first catalog object, a
                    // procedure; with no objects in the catalog, an id it
                    // does not know.
                    const int32_t db =
                        by == RowsBy::Database ? k : 1 + static_cast<int32_t>(uk % static_cast<uint32_t>(databases));
                    v = facts.objects > 0 ? 100 + db : 1000 + k;
                } else if (c == "engine_id") {
                    v = static_cast<int32_t>(uk % static_cast<uint32_t>(engines));
                } else if (c == "lock_type") {
                    v = 1 + static_cast<int32_t>(uk % 11u);
                } else if (c == "lock_result") {
                    v = 1 + static_cast<int32_t>(uk % 3u);
                } else if (c == "stmt_num" || c == "line_num") {
                    v = 1 + static_cast<int32_t>(uk % 4u);
                } else if (c == "batch_id" || c == "context_id" || c == "stmt_type") {
                    v = k;
                } else if (c == "time_s" || c == "time2_s") {
                    v = static_cast<int32_t>(micros / 1000000);
                } else if (c == "time_us" || c == "time2_us") {
                    v = static_cast<int32_t>(micros % 1000000);
                } else if (c == "start_time") {
                    v = 60 * n;
                } else if (c == "batch_text") {
                    cells.push_back(nr::cellText("batch " + std::to_string(k)));
                    continue;
                } else {
                    v = summaryWeight(c) * scale * n;
                }
                cells.push_back(nr::cellInt(v));
            }
            out.rows.push_back(std::move(cells));
        }
        steps.push_back(nr::Step::rowResult(std::move(out)));
    }
    if (steps.empty()) steps.push_back(nr::Step::bareResult(NR_RES_SUCCEED));
    return steps;
}

}  // namespace sim
