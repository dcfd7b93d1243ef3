// The simulated Zarnex Server's view batches: the statements views build are
// evaluated over the model's process and lock tables, and everything else is
// refused as a whole with the server's message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/ZarnexSql.h"

namespace {

using Value = std::variant<int32_t, std::string>;
using Row = std::vector<Value>;

// A plain copy of a row result that can be written as a literal and compared with ==. Names and
// types share an index, and each row holds its cells in that same order.
struct Table {
  std::vector<std::string> names;
  std::vector<int32_t> types;
  std::vector<Row> rows;
};

// Integers are decoded so that expected rows can be written as numbers, and other types keep their
// raw bytes as a string. A null becomes a marker text, which keeps it apart from 0 and from an
// empty string.
Value CellValue(const nr::Column& col, const nr::Cell& cell) {
  if (!cell) return std::string("<NULL>");
  if (col.datatype == NR_TYPE_INT) {
    int32_t v = 0;
    EXPECT_EQ(cell->size(), sizeof v);
    std::memcpy(&v, cell->data(), sizeof v);
    return v;
  }
  return *cell;
}

// Turns each row step into one table, in order. A step of another kind, such as a server message,
// fails the test and is skipped, so a refused batch also shows up as too few tables.
std::vector<Table> Tables(const nr::Steps& steps) {
  std::vector<Table> out;
  for (const nr::Step& s : steps) {
    EXPECT_EQ(s.kind, nr::Step::Kind::Rows);
    if (s.kind != nr::Step::Kind::Rows) continue;
    Table t;
    for (const nr::Column& c : s.rows.columns) {
      t.names.push_back(c.name);
      t.types.push_back(c.datatype);
    }
    for (const nr::RowCells& cells : s.rows.rows) {
      Row r;
      for (size_t i = 0; i < cells.size(); ++i) r.push_back(CellValue(s.rows.columns[i], cells[i]));
      t.rows.push_back(std::move(r));
    }
    out.push_back(std::move(t));
  }
  return out;
}

// Six processes, spids 1 to 6, of a server with two engines and three
// databases, at step 0: process 4 sleeps on a lock of process 1.
sim::SqlTables SixProcesses() {
  // The processes are listed from spid 6 down to 1, yet the tests find process 1 first, so
  // sqlTablesOf has to sort by spid. The two spaces after each program name give rtrim something
  // to remove.
  std::vector<sim::LiveProcess> live;
  for (int32_t spid = 6; spid >= 1; --spid) live.push_back({spid, 100 + spid, "app" + std::to_string(spid) + "  "});
  return sim::sqlTablesOf(live, 0, 2, 3);
}

TEST(ZarnexSqlTables, ProcessStatesAndLocksFollowFromSpidAndStep) {
  const sim::SqlTables t = SixProcesses();
  ASSERT_EQ(t.processes.size(), 6u);
  std::vector<std::string> states;
  for (const sim::SqlProcess& p : t.processes) states.push_back(p.status);
  // Index 0 is spid 1, so the states read in spid order. All six differ, which is why grouping by
  // status below gives counts of 1.
  EXPECT_EQ(states, (std::vector<std::string>{"runnable", "sleeping", "recv sleep", "lock sleep", "send sleep",
                                              "running"}));
  EXPECT_EQ(t.processes[3].blocked, 1);
  EXPECT_EQ(t.processes[3].timeBlocked, 5);
  // Index 2 is process 3, and 3 % 2 puts it on engine 1. Even spids run on engine 0.
  EXPECT_EQ(t.processes[2].enginenum, 1);
  // Processes 1, 3, 4 and 5 hold one lock row each, in spid order, so index 2 belongs to the
  // blocked process 4. Its page is 100, the same as that of process 1, which blocks it.
  ASSERT_EQ(t.locks.size(), 4u);
  EXPECT_EQ(t.locks[0].type, 0x102);  // held and blocking process 4
  EXPECT_EQ(t.locks[2].spid, 4);
  EXPECT_EQ(t.locks[2].type, 0x405);
  EXPECT_EQ(t.locks[2].page, 100);
  // The next step moves every process on to its next state.
  std::vector<sim::LiveProcess> live{{1, 101, "a"}, {2, 102, "b"}};
  // At step 0 process 1 was runnable; at step 1 it has the state that process 2 had at step 0.
  EXPECT_EQ(sim::sqlTablesOf(live, 1, 2, 3).processes[0].status, "sleeping");
}

// One batch with a table for each select statement in it, in the order of the statements. The name
// serves as the trace label when a case fails.
struct Answer {
  const char* name;
  std::string batch;
  std::vector<Table> tables;
};

TEST(ZarnexSql, AnswersTheStatementsViewsBuild) {
  const int32_t C = NR_TYPE_CHAR;
  const int32_t I = NR_TYPE_INT;
  // Rows are compared in order, ties included: processes 1 and 4 share page 100 and stay in spid
  // order. A where clause that matches nothing still gives a table with its names and types. When
  // a plain column is missing from the group by, each row stays and carries its group's count;
  // when it is the grouping column, each group gives one row, as with {2, "EC1"} for processes 3
  // and 6.
  const Answer cases[] = {
      {"process states counted and ordered",
       "select vkl_proc_state_count=count (*), sysprocess_status=status from master..sysprocesses p group by "
       "status order by status",
       {{{"vkl_proc_state_count", "sysprocess_status"},
         {I, C},
         {{1, "lock sleep"}, {1, "recv sleep"}, {1, "runnable"}, {1, "running"}, {1, "send sleep"},
          {1, "sleeping"}}}}},
      {"processes joined to their locks, by page",
       "select pid=p.spid, kpid, sysprocess_execlass=execlass, page from master..sysprocesses p, "
       "master..syslocks l where l.spid = p.spid order by page ",
       {{{"pid", "kpid", "sysprocess_execlass", "page"},
         {I, I, C, I},
         {{1, 101, "EC2", 100}, {4, 104, "EC2", 100}, {3, 103, "EC1", 300}, {5, 105, "EC3", 500}}}}},
      {"the lock view, ordered by database and object",
       "select pid=p.spid, kpid, blockingpid=blocked, l.dbid, objid=l.id, syslock_type=l.type from "
       "master..sysprocesses p, master..syslocks l where l.spid = p.spid order by l.dbid, l.id ",
       {{{"pid", "kpid", "blockingpid", "dbid", "objid", "syslock_type"},
         {I, I, I, I, I, I},
         {{3, 103, 0, 1, 1003, 4}, {1, 101, 0, 2, 1001, 0x102}, {4, 104, 1, 2, 1001, 0x405},
          {5, 105, 0, 3, 1005, 1}}}}},
      {"a literal per lock",
       "select blockingpid=blocked, vkl_lock_status_count=1, syslock_type=l.type from master..sysprocesses p, "
       "master..syslocks l where p.spid = l.spid ",
       {{{"blockingpid", "vkl_lock_status_count", "syslock_type"},
         {I, I, I},
         {{0, 1, 0x102}, {0, 1, 4}, {1, 1, 0x405}, {0, 1, 1}}}}},
      {"a batch of three statements, each with its own result",
       " select vkl_num_processes=count(*) from master..sysprocesses p select pid=p.spid, "
       "program_name=rtrim(program_name) from master..sysprocesses p where p.spid = p.kpid select "
       "vkl_engine_num=enginenum, time_blocked from master..sysprocesses p order by enginenum",
       {{{"vkl_num_processes"}, {I}, {{6}}},
        {{"pid", "program_name"}, {I, C}, {}},
        {{"vkl_engine_num", "time_blocked"},
         {I, I},
         {{0, 0}, {0, 5}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}}}},
      {"count beside a column outside the group: every row with its group's count",
       "select vkl_proc_state_count=count (*), sysprocess_execlass=execlass from master..sysprocesses p "
       "group by status order by status",
       {{{"vkl_proc_state_count", "sysprocess_execlass"},
         {I, C},
         {{1, "EC2"}, {1, "EC1"}, {1, "EC2"}, {1, "EC1"}, {1, "EC3"}, {1, "EC3"}}}}},
      {"one row per group",
       "select vkl_proc_state_count=count (*), sysprocess_execlass=execlass from master..sysprocesses p "
       "group by execlass order by execlass",
       {{{"vkl_proc_state_count", "sysprocess_execlass"}, {I, C}, {{2, "EC1"}, {2, "EC2"}, {2, "EC3"}}}}},
      {"a whole table's count beside its rows",
       "select pid=p.spid, vkl_num_processes=count(*) from master..sysprocesses p where p.spid = p.spid",
       {{{"pid", "vkl_num_processes"}, {I, I}, {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}}}},
      {"rtrim grouped by its column",
       "select vkl_proc_state_count=count (*), program_name=rtrim(program_name) from master..sysprocesses p "
       "group by status, program_name order by status",
       {{{"vkl_proc_state_count", "program_name"},
         {I, C},
         {{1, "app4"}, {1, "app3"}, {1, "app1"}, {1, "app6"}, {1, "app5"}, {1, "app2"}}}}},
  };
  const sim::SqlTables tables = SixProcesses();
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.name);
    // The batch has to be recognised as a select batch before its answer means anything, so a
    // failure here ends the test.
    ASSERT_TRUE(sim::isSelectBatch(c.batch));
    const std::vector<Table> got = Tables(sim::answerSelectBatch(tables, c.batch));
    // Guards the loop below, which indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.tables.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].names, c.tables[i].names);
      EXPECT_EQ(got[i].types, c.tables[i].types);
      EXPECT_EQ(got[i].rows, c.tables[i].rows);
    }
  }
}

// A count without a group still gives one row holding 0 when the table is empty, not an empty
// result.
TEST(ZarnexSql, CountsNothingInAnEmptyTable) {
  const std::vector<Table> got =
      Tables(sim::answerSelectBatch(sim::SqlTables{}, "select vkl_num_processes=count(*) from master..sysprocesses p"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rows, (std::vector<Row>{{0}}));
}

// A refused batch with the number and the exact text of the message it should bring.
struct Refusal {
  std::string batch;
  int32_t number;
  std::string text;
};

TEST(ZarnexSql, RefusesEveryOtherShapeAsAWholeBatch) {
  // Number 102 is for syntax and names the token where parsing stopped, or the end of the batch.
  // Number 207 is for a column that can't be found or used, and 209 for a bare name that both
  // joined tables have. A table needs its alias, and a where clause compares columns, not
  // literals. The unknown alias x is a syntax error, but l without its table in the from list is
  // an invalid column.
  const Refusal cases[] = {
      {"select stpid=id from master..sysobjects where type = \"P\"", 102, "Incorrect syntax near '\"'."},
      {"select stpid=id from master..sysobjects", 102, "Incorrect syntax near 'sysobjects'."},
      {"select pid=p.spid from master..sysprocesses", 102, "Incorrect syntax near the end of the batch."},
      {"select pid=p.spid, page from master..sysprocesses p, master..syslocks l where  order by page", 102,
       "Incorrect syntax near 'order'."},
      {"select vkl_num_processes=count(* from master..sysprocesses p", 102, "Incorrect syntax near 'from'."},
      {"select pid=p.spid from master..sysprocesses p; drop table x", 102, "Incorrect syntax near ';'."},
      {"select pid=p.spid from master..sysprocesses p select", 102, "Incorrect syntax near the end of the batch."},
      {"select pid=p.spid from master..sysprocesses p, master..sysprocesses p", 102,
       "Incorrect syntax near 'sysprocesses'."},
      {"select pid=x.spid from master..sysprocesses p", 102, "Incorrect syntax near 'x'."},
      {"select pid=p.spid from master..sysprocesses p where p.spid = 1", 102, "Incorrect syntax near '1'."},
      {"select pid=p.spid from master..sysprocesses p group by", 102, "Incorrect syntax near the end of the batch."},
      {"select pid=p.spid from master..sysprocesses p order page", 102, "Incorrect syntax near 'page'."},
      {"select 12abc from master..sysprocesses p", 102, "Incorrect syntax near '12abc'."},
      {"select pid=p.nosuch from master..sysprocesses p", 207, "Invalid column name 'nosuch'."},
      {"select pid=l.spid from master..sysprocesses p", 207, "Invalid column name 'spid'."},
      {"select page from master..sysprocesses p", 207, "Invalid column name 'page'."},
      {"select x=rtrim(spid) from master..sysprocesses p", 207, "Invalid operand of rtrim: 'spid'."},
      {"select spid from master..sysprocesses p, master..syslocks l where l.spid = p.spid", 209,
       "Ambiguous column name 'spid'."},
      // A good statement does not run when a later one is refused.
      {"select vkl_num_processes=count(*) from master..sysprocesses p select pid=p.bad from "
       "master..sysprocesses p",
       207, "Invalid column name 'bad'."},
  };
  const sim::SqlTables tables = SixProcesses();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.batch);
    const nr::Steps steps = sim::answerSelectBatch(tables, c.batch);
    // Exactly two steps, the message and then the failure, so no rows may come before them. This
    // proves that the good first statement of the last case was not answered, and it keeps the
    // indexing below in range.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, nr::Step::Kind::ServerMessage);
    EXPECT_EQ(steps[0].serverMessage.number, c.number);
    EXPECT_EQ(steps[0].serverMessage.text, c.text);
    EXPECT_EQ(steps[1].kind, nr::Step::Kind::ResultType);
    EXPECT_EQ(steps[1].resultType, NR_RES_FAIL);
  }
}

// The first word must be exactly select, with leading spaces allowed, so selection does not count.
// The word alone is not enough either: the text must also name a table such as
// master..sysprocesses.
TEST(ZarnexSql, KnowsABatchOfViewStatementsByItsFirstWordAndItsTables) {
  EXPECT_TRUE(sim::isSelectBatch(" select x from master..sysprocesses p"));
  // Recognised here although answerSelectBatch refuses this table, so such a batch gets the
  // server's syntax message and is not passed over as unknown.
  EXPECT_TRUE(sim::isSelectBatch("select x from master..sysobjects"));
  EXPECT_FALSE(sim::isSelectBatch("select"));
  EXPECT_FALSE(sim::isSelectBatch("select no_such_thing"));
  EXPECT_FALSE(sim::isSelectBatch("selection from master..sysprocesses p"));
  EXPECT_FALSE(sim::isSelectBatch(""));
  EXPECT_FALSE(sim::isSelectBatch("dbcc traceon(1202) "));
}

}  // namespace
