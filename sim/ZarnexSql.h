// ZarnexSql: the simulated Zarnex Server's answer to the batches of view
// statements. A batch holds one or more selects one after the other (each
// begins with the word select); every one is parsed strictly, and only the
// shapes the library's views build are taken:
//
//   select ITEM [, ITEM ...] from TABLE [, TABLE]
//          [where COL = COL [and COL = COL ...]]
//          [group by COL [, COL ...]] [order by COL [, COL ...]]
//   ITEM   [ALIAS=]EXPR
//   EXPR   COL | count(*) | count (*) | rtrim(COL) | INTEGER
//   COL    NAME | p.NAME | l.NAME
//   TABLE  master..sysprocesses p | master..syslocks l
//
// A name without a table resolves against the tables of the from list (a
// name both tables have must be qualified). Each statement answers one
// result set whose columns are named by the aliases, or by the column's own
// name for a bare column; character columns are char. With count(*) the
// rows are grouped by the group by list (no list: one group); when every
// other item is a group by column or a literal there is one row per group,
// otherwise every row carries its group's count. Rows follow the order by
// list, else the tables' order (processes and locks by spid).
//
// A batch any statement of which is not of these shapes is refused as a
// whole, as a server refuses a batch it cannot compile: a server message
// (102 for the syntax, 207 for an unknown column, 209 for an ambiguous one)
// and a failed result, and nothing runs.
#ifndef VKL_SIM_ZARNEXSQL_H
#define VKL_SIM_ZARNEXSQL_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"

namespace sim {

inline constexpr int32_t kZarnexSyntaxError = 102;
inline constexpr int32_t kZarnexSyntaxSeverity = 15;
inline constexpr int32_t kZarnexBadColumn = 207;
inline constexpr int32_t kZarnexAmbiguousColumn = 209;
inline constexpr int32_t kZarnexColumnSeverity = 16;

// One row of master..sysprocesses, with the columns views read.
struct SqlProcess {
    int32_t spid = 0;
    int32_t kpid = 0;
    std::string program;  // program_name
    std::string status;
    int32_t enginenum = 0;
    std::string execlass;
    int32_t blocked = 0;  // the spid this one waits for; 0 none
    int32_t timeBlocked = 0;  // time_blocked, seconds
};

// One row of master..syslocks.
struct SqlLock {
    int32_t spid = 0;
    int32_t dbid = 0;
    int32_t id = 0;  // the object
    int32_t type = 0;  // low bits the lock type; 0x100 blocking, 0x400 requested
    int32_t page = 0;
};

struct SqlTables {
    std::vector<SqlProcess> processes;  // by spid
    std::vector<SqlLock> locks;         // by spid
};

// The identity of one live process, as the catalog shows it.
struct LiveProcess {
    int32_t spid = 0;
    int32_t kpid = 0;
    std::string program;
};

// The process table (live processes in spid order) and the lock table of
// sample `step`, for a server of that many engines and databases. The
// state of each process follows from its spid and the step:
//   status     kProcessStates[(spid + step) % 6]
//   enginenum  spid % engines
//   execlass   "EC" followed by 1 + spid % 3
//   blocked    a "lock sleep" process waits for the first live process
//              (0 when it is that process); time_blocked 5 * (step + 1)
// Every process at an even position holds one lock: dbid 1 + spid %
// databases, id 1000 + spid, type 1 + spid % 5 (plus 0x100 while it blocks
// someone), page 100 * spid; every blocked process requests the lock of the
// process it waits for (type 0x400 | 5, that lock's dbid, id and page).
SqlTables sqlTablesOf(const std::vector<LiveProcess>& live, int32_t step, int32_t engines, int32_t databases);

inline constexpr const char* kProcessStates[6] = {"running", "runnable", "sleeping",
                                                  "recv sleep", "lock sleep", "send sleep"};

// True for a text that is a batch of view statements: its first word is
// select and it reads the master database's tables. Any other text is none
// of this evaluator's business (the server does not know it).
bool isSelectBatch(const std::string& text);

// The answer to a batch of view statements over those tables.
nr::Steps answerSelectBatch(const SqlTables& tables, const std::string& text);

}  // namespace sim

#endif
