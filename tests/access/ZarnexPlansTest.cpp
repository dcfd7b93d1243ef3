// The simulated Zarnex Server's plan queries: a plan comes as three
// messages and no rows; arguments that do not read, or a process that is
// not live, are refused with the server's message and a failed result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/ZarnexCatalog.h"
#include "sim/ZarnexModel.h"
#include "sim/ZarnexPlans.h"

namespace {

// The steps of an answer, one line each: "N: text" for a message, "ok" or
// "fail" for the closing result, "rows" for a row result.
std::vector<std::string> Lines(const nr::Steps& steps) {
  std::vector<std::string> out;
  for (const nr::Step& s : steps) {
    if (s.kind == nr::Step::Kind::ServerMessage) {
      out.push_back(std::to_string(s.serverMessage.number) + "/" + std::to_string(s.serverMessage.severity) +
                    ": " + s.serverMessage.text);
    } else if (s.kind == nr::Step::Kind::ResultType) {
      out.push_back(s.resultType == NR_RES_SUCCEED ? "ok" : s.resultType == NR_RES_FAIL ? "fail" : "result");
    } else {
      out.push_back("other");
    }
  }
  return out;
}

TEST(ZarnexPlans, APlanIsThreeMessagesAndNoRows) {
  sim::ZarnexModel model{sim::ModelSettings{}};
  ASSERT_EQ(model.catalog().liveProcesses().front().spid, 1);
  const std::vector<std::string> plan{
      "6201/10: Plan of statement 7 of batch 3, context 0, process 1:\n",
      "6213/10:     query type: update\n",
      "10250/10:     table: tempdb..table_2_0\n",
      "ok",
  };
  EXPECT_EQ(Lines(sim::answerPlanQuery(model, "select show_plan(1, 3, 0, 7)")), plan);
  EXPECT_EQ(Lines(sim::answerPlanQuery(model, "select show_plan( 1 ,3,0 , 7 )")), plan);
  // Without statement numbers: the statement the process runs now.
  EXPECT_EQ(Lines(sim::answerPlanQuery(model, "select show_plan(1, NULL, NULL, NULL)")),
            (std::vector<std::string>{"6201/10: Plan of statement 2 of batch 1, context 1, process 1:\n",
                                      "6213/10:     query type: insert\n", "10250/10:     table: tempdb..table_2_0\n",
                                      "ok"}));
}

TEST(ZarnexPlans, RefusesWhatDoesNotRead) {
  sim::ZarnexModel model{sim::ModelSettings{}};
  const std::string arguments =
      "7301/16: show_plan takes a process id and a batch, context and statement number, or a process id and "
      "three NULLs.";
  const struct {
    const char* text;
    std::string first;
  } cases[] = {
      {"select show_plan(1, 1, 1)", arguments},
      {"select show_plan(1, 1, 1, 1, 1)", arguments},
      {"select show_plan(1, 1, 1, 1", arguments},
      {"select show_plan(1, 1, 1, 1) ", arguments},
      {"select show_plan(1, 1, 1, 0)", arguments},
      {"select show_plan(1, -1, 1, 1)", arguments},
      {"select show_plan(1, NULL, 1, 1)", arguments},
      {"select show_plan(1, null, null, null)", arguments},
      {"select show_plan(NULL, NULL, NULL, NULL)", arguments},
      {"select show_plan(0x1, 1, 1, 1)", arguments},
      {"select show_plan(+1, 1, 1, 1)", arguments},
      {"select show_plan(1, 1, 1, 2147483648)", arguments},
      {"select show_plan(1, , 1, 1)", arguments},
      {"select show_plan()", arguments},
      {"select show_plan(99, 1, 1, 1)", "7302/16: show_plan: process 99 does not exist."},
      {"select show_plan(-1, NULL, NULL, NULL)", "7302/16: show_plan: process -1 does not exist."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(sim::isPlanQuery(c.text));
    EXPECT_EQ(Lines(sim::answerPlanQuery(model, c.text)), (std::vector<std::string>{c.first, "fail"}));
  }
  EXPECT_FALSE(sim::isPlanQuery("select  show_plan(1, 1, 1, 1)"));
}

}  // namespace
