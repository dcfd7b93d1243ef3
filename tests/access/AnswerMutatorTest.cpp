// Answers rewritten from a byte program: the program picks the answers by
// the gaps between them, leaves every other answer as sent, never lets an
// answer grow without bound, and the hook reaches the answers of the
// simulated servers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/AnswerMutator.h"

namespace {

nr::Steps TwoRows() {
  return {nr::Step::rowResult({nr::column("name", NR_TYPE_CHAR, 30), nr::column("n", NR_TYPE_INT)},
                              {{nr::cellText("a"), nr::cellInt(1)}, {nr::cellText("b"), nr::cellInt(2)}}),
          nr::Step::bareResult(NR_RES_SUCCEED)};
}

size_t Rows(const nr::Steps& s) {
  size_t n = 0;
  for (const nr::Step& step : s)
    if (step.kind == nr::Step::Kind::Rows) n += step.rows.rows.size();
  return n;
}

TEST(AnswerMutator, RewritesOnlyTheAnswersItsGapsPick) {
  // Skip one answer, then one rewrite: leave step 0 out; then skip two
  // more, and one rewrite: the row result's rows dropped.
  const std::vector<uint8_t> program = {1, 0, 7, 0, 2, 0, 0, 0, 11};
  sim::AnswerMutator m(program.data(), program.size());
  std::vector<nr::Steps> answers(5, TwoRows());
  for (nr::Steps& s : answers) m.next(s);
  EXPECT_EQ(answers[0].size(), 2u);
  ASSERT_EQ(answers[1].size(), 1u);
  EXPECT_EQ(answers[1][0].kind, nr::Step::Kind::ResultType);
  EXPECT_EQ(Rows(answers[2]), 2u);
  EXPECT_EQ(Rows(answers[3]), 2u);
  EXPECT_EQ(Rows(answers[4]), 0u);
  EXPECT_EQ(answers[4].size(), 2u);
  EXPECT_EQ(m.answers(), 5);
  EXPECT_EQ(m.rewritten(), 2);
  EXPECT_EQ(m.due(), -1);
}

TEST(AnswerMutator, SkippedAnswersKeepTheCountAndEndARewriteDueInThem) {
  const std::vector<uint8_t> late = {5, 0, 7, 0};
  sim::AnswerMutator m(late.data(), late.size());
  m.skip(3);
  EXPECT_EQ(m.due(), 5);
  nr::Steps s = TwoRows();
  m.next(s);  // answer 3
  m.next(s);  // answer 4
  EXPECT_EQ(s.size(), 2u);
  m.next(s);  // answer 5
  EXPECT_EQ(s.size(), 1u);

  const std::vector<uint8_t> early = {1, 0, 7, 0};
  sim::AnswerMutator e(early.data(), early.size());
  e.skip(3);
  EXPECT_EQ(e.due(), -1);
  nr::Steps t = TwoRows();
  e.next(t);
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(e.rewritten(), 0);
}

TEST(AnswerMutator, AnyProgramKeepsAnswersBounded) {
  // Every answer rewritten, many times over, from a fixed pseudo-random
  // stream: the answer stays within its caps.
  std::vector<uint8_t> program;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    program.push_back(static_cast<uint8_t>(x >> 16));
    if (i % 97 == 0) program.push_back(0);  // a gap of none: the next answer too
  }
  sim::AnswerMutator m(program.data(), program.size());
  for (int a = 0; a < 2000; ++a) {
    nr::Steps s = TwoRows();
    for (int again = 0; again < 4; ++again) m.next(s);
    EXPECT_LE(s.size(), 32u);
    for (const nr::Step& step : s) {
      EXPECT_LE(step.rows.rows.size(), 256u);
      EXPECT_LE(step.rows.columns.size(), 64u);
    }
  }
  EXPECT_GT(m.rewritten(), 0);
}

TEST(AnswerMutator, TheHookSeesEachAnswerUntilCleared) {
  std::vector<std::string> seen;
  sim::setAnswerHook([&](const std::string& server, const std::string& text, nr::Steps& steps) {
    seen.push_back(server + ": " + text);
    steps.clear();
  });
  nr::Steps s = TwoRows();
  sim::rewriteAnswer("VELKOR_SIM", "vkr_get_counter", s);
  EXPECT_TRUE(s.empty());
  sim::setAnswerHook(nullptr);
  nr::Steps t = TwoRows();
  sim::rewriteAnswer("VELKOR_SIM", "vkr_get_counter", t);
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(seen, std::vector<std::string>{"VELKOR_SIM: vkr_get_counter"});
}

}  // namespace
