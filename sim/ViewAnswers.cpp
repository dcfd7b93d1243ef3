/*
 * Copies live processes, step and settings out of the shared model into plain tables or facts,
 * from which the select and summary answers are computed.
 */
#include "sim/ViewAnswers.h"

#include "sim/ZarnexCatalog.h"

namespace sim {

SqlTables sqlTablesOf(ZarnexModel& model) {
    std::vector<LiveProcess> live;
    for (const SimProcess& p : model.catalog().liveProcesses()) live.push_back({p.spid, p.kpid, p.program});
    const ModelSettings& s = model.settings();
    return sqlTablesOf(live, model.catalog().step(), s.engines, s.databases);
}

std::optional<nr::Steps> zarnexViewAnswer(ZarnexModel& model, const std::string& text) {
    // Tested first, so that other texts do not cost a copy of the process list.
    if (!isSelectBatch(text)) return std::nullopt;
    return answerSelectBatch(sqlTablesOf(model), text);
}

SummaryFacts summaryFactsOf(ZarnexModel& model) {
    SummaryFacts facts;
    for (const SimProcess& p : model.catalog().liveProcesses()) facts.processes.push_back({p.spid, p.kpid});
    facts.engines = model.settings().engines;
    facts.databases = model.settings().databases;
    facts.objects = model.settings().objects;
    return facts;
}

}  // namespace sim
