// What the simulated servers answer to the requests of live views, read from
// the shared model: the Zarnex Server's view batches over the catalog's live
// processes at the catalog's current step, and the facts the Velkor Server's
// summaries are sampled from.
#ifndef VKL_SIM_VIEWANSWERS_H
#define VKL_SIM_VIEWANSWERS_H

#include <optional>
#include <string>

#include "platform/nr/endpoint.h"
#include "sim/VelkorSummaries.h"
#include "sim/ZarnexModel.h"
#include "sim/ZarnexSql.h"

namespace sim {

// The tables a view batch reads now.
SqlTables sqlTablesOf(ZarnexModel& model);
// The answer to a batch of selects; nothing for any other text.
std::optional<nr::Steps> zarnexViewAnswer(ZarnexModel& model, const std::string& text);
SummaryFacts summaryFactsOf(ZarnexModel& model);

}  // namespace sim

#endif
