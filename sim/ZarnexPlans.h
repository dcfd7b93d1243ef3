// ZarnexPlans: the simulated Zarnex Server's answer to a plan query, the
// request for the query plan of a process's statement:
//
//   select show_plan(SPID, BATCH, CONTEXT, STATEMENT)
//   select show_plan(SPID, NULL, NULL, NULL)
//
// the second for the statement the process runs now (batch SPID, context
// SPID, statement 1 + SPID % 4, as the Velkor Server's current statements
// show it). The numbers are decimal (a minus sign allowed, nothing else),
// each fitting 32 bits; the statement number is 1 or more and batch and
// context are 0 or more; blanks may stand around an argument. The plan
// comes as three server messages of severity 10 and no result rows, then a
// succeeded result; with d = 1 + SPID % databases and N the statement
// number:
//
//   6201  "Plan of statement N of batch BATCH, context CONTEXT, process SPID:\n"
//   6213  "    query type: " + {select, insert, update, delete}[(N - 1) % 4] + "\n"
//   10250 "    table: " + the name of database d + "..table_" + d + "_0\n"
//
// (table_d_0 is the table the procedure of database d reads). A text that
// begins as a plan query but whose arguments do not read gets message
// kZarnexPlanArguments; an spid that is not a live process of the catalog
// gets kZarnexPlanNoProcess; both with severity 16 and a failed result.
#ifndef VKL_SIM_ZARNEXPLANS_H
#define VKL_SIM_ZARNEXPLANS_H

#include <cstdint>
#include <string>

#include "platform/nr/endpoint.h"
#include "sim/ZarnexModel.h"

namespace sim {

inline constexpr int32_t kZarnexPlanArguments = 7301;
inline constexpr int32_t kZarnexPlanNoProcess = 7302;
inline constexpr int32_t kZarnexPlanSeverity = 16;
inline constexpr int32_t kZarnexPlanLineSeverity = 10;
// The numbers of the three plan lines, in order.
inline constexpr int32_t kZarnexPlanLines[3] = {6201, 6213, 10250};

// True for a text that begins as a plan query ("select show_plan(").
bool isPlanQuery(const std::string& text);

// The answer to a text for which isPlanQuery holds.
nr::Steps answerPlanQuery(ZarnexModel& model, const std::string& text);

}  // namespace sim

#endif
