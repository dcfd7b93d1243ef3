// VelkorSummaries: the simulated Velkor Server's summaries of one
// connection. The library enables them with
//   "vkr_enable summary, GROUP, ID, COLUMN[, COLUMN ...][,FILTER,indid,NEQ,0,FILTER,indid,NEQ,255]"
// (GROUP one of "Page I/Os", "CPU Times", "Procedure Executions", "Current
// Statements", "DDL Statements", "Statement Executions" in quotation marks,
// or Locks; ID a summary id; the columns both the results and the keys; the
// index filter only for "Page I/Os") and reads them all with
// "vkr_get_summary": one result table per enabled summary, in the order of
// their ids, whose first column is the integer "summary_id" and whose other
// columns are the enabled ones in order, except that time answers as the
// two columns time_s and time_us and time2 as time2_s and time2_us. A
// summary enabled again under its id replaces the old one. A malformed
// enable (unknown group or column, a filter outside "Page I/Os", a bad id)
// is no summary command: the server answers it with its error.
//
// Rows follow the keys: with pid or kpid one row per live process (spid
// order); else with engine_id one per engine; else with dbid, procid or
// objid one per database; else with stmt_type one per statement type 51,
// 193 and 1; else one row. Key values of a row of entity number k (the spid,
// the engine id, the database id):
//   pid k, kpid the process's kpid (k otherwise), dbid and procdbid
//   1 + k % databases (the database itself on database rows), procid and
//   objid 1000 + k, engine_id k % engines, lock_type 1 + k % 11, lock_result
//   1 + k % 3, stmt_num and line_num 1 + k % 4, batch_id and context_id k.
// Result values are amounts of one sample, counted from the summary's
// enable: at the n-th "vkr_get_summary" since the summary was last enabled
// (n from 1) column c of entity k reads
//   summaryWeight(c) * (k % 5 + 1) * n
// and time (and time2) the seconds and microseconds of
//   1 500 000 * (k % 5 + 1) * n microseconds.
// batch_text reads "batch " followed by k, start_time 60 * n.
#ifndef VKL_SIM_VELKORSUMMARIES_H
#define VKL_SIM_VELKORSUMMARIES_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"

namespace sim {

inline constexpr const char* kIndexFilter = ",FILTER,indid,NEQ,0,FILTER,indid,NEQ,255";

// What a summary reads from: the live processes and the model's size.
struct SummaryFacts {
    struct Process {
        int32_t spid = 0;
        int32_t kpid = 0;
    };
    std::vector<Process> processes;  // by spid
    int32_t engines = 1;
    int32_t databases = 1;
    int32_t objects = 0;  // per database, as in the catalog
};

// The weight of a result column (1 for one not listed).
int32_t summaryWeight(const std::string& column);

struct EnabledSummary {
    std::string group;  // as sent, quotation marks included
    int32_t id = 0;
    std::vector<std::string> columns;
    bool indexFilter = false;
    int32_t samples = 0;  // answered since it was enabled
};

// True for a text that starts as a summary command does (the facts are
// gathered only for these).
bool isSummaryCommand(const std::string& text);

// Parses the text after "vkr_enable summary, "; false for anything else.
bool parseSummaryEnable(const std::string& rest, EnabledSummary& out);

class VelkorSummaries {
public:
    // The answer to a summary command; nothing for any other text.
    std::optional<nr::Steps> answer(const SummaryFacts& facts, const std::string& text);

    const std::map<int32_t, EnabledSummary>& enabled() const { return enabled_; }

private:
    std::map<int32_t, EnabledSummary> enabled_;
};

}  // namespace sim

#endif
