// Faults the simulated servers inject: read from a server's line or set in
// code, each meets one request (counted across connections) and changes
// its answer as its kind says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nr/endpoint.h"
#include "sim/Faults.h"
#include "sim/SimServers.h"
#include "sim/World.h"

namespace {

using Kind = sim::Fault::Kind;

// One call of parseFaults and what it must give: ok is the return value, and faults is compared
// only when ok is true. badKey is compared in both cases, so a row that reads well must leave it
// as the empty string.
struct KeyCase {
  const char* name;
  sim::Params params;
  bool ok;
  // Compared in order as well as content: a row with garble_at 2 and stall_at 1 expects the stall
  // first, although garble_at is written first.
  std::vector<sim::Fault> faults;
  const char* badKey;
};

// stallMs belongs to every fault, not only to stalls, and takes part in comparisons. With stall_ms
// at 90000, the expected GarbleLength fault must carry 90000 too; otherwise the default stands.
sim::Fault F(Kind kind, int32_t at, int32_t rows = 0, int64_t stallMs = sim::kDefaultStallMs) {
  return sim::Fault{kind, at, rows, stallMs};
}

// A key that is no fault key, such as seed, is passed over without failing the read. A bad value
// fails it and is reported by its key, so each failing row holds just one bad value.
const KeyCase kKeys[] = {
    {"None", {{"seed", "3"}}, true, {}, ""},
    {"EveryKind",
     {{"drop_at", "1"}, {"error_at", "2"}, {"truncate_at", "3:0"}, {"stall_at", "4"}, {"garble_at", "5"}},
     true,
     {F(Kind::Drop, 1), F(Kind::Error, 2), F(Kind::Truncate, 3), F(Kind::Stall, 4), F(Kind::Garble, 5)},
     ""},
    {"GarbleLengthAndStallTime",
     {{"garble_at", "2:length"}, {"stall_at", "1"}, {"stall_ms", "90000"}},
     true,
     {F(Kind::Stall, 1, 0, 90000), F(Kind::GarbleLength, 2, 0, 90000)},
     ""},
    {"TruncateKeepsRows", {{"truncate_at", "7:12"}}, true, {F(Kind::Truncate, 7, 12)}, ""},
    {"ZeroIndex", {{"drop_at", "0"}}, false, {}, "drop_at"},
    {"NotANumber", {{"error_at", "x"}}, false, {}, "error_at"},
    {"TrailingText", {{"stall_at", "2s"}}, false, {}, "stall_at"},
    {"TruncateWithoutRows", {{"truncate_at", "3"}}, false, {}, "truncate_at"},
    {"TruncateNegativeRows", {{"truncate_at", "3:-1"}}, false, {}, "truncate_at"},
    {"GarbleOfAnUnknownWay", {{"garble_at", "3:width"}}, false, {}, "garble_at"},
    {"DropWithRows", {{"drop_at", "3:1"}}, false, {}, "drop_at"},
    {"HugeIndex", {{"drop_at", "99999999999"}}, false, {}, "drop_at"},
    {"BadStallTime", {{"stall_at", "1"}, {"stall_ms", "-5"}}, false, {}, "stall_ms"},
};

class FaultKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FaultKeys, Read) {
  const KeyCase& c = GetParam();
  std::vector<sim::Fault> out;
  std::string bad;
  EXPECT_EQ(sim::parseFaults(c.params, out, bad), c.ok);
  if (c.ok) {
    EXPECT_EQ(out, c.faults);
  }
  EXPECT_EQ(bad, c.badKey);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, FaultKeys, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Two steps, a result of three rows and then a closing status, so that size checks can tell a
// replaced answer from one with a step added. applyFault edits the steps in place, so each check
// starts from a new copy.
nr::Steps ThreeRows() {
  return {nr::Step::rowResult({nr::column("name", NR_TYPE_CHAR, 30), nr::column("n", NR_TYPE_INT)},
                              {{nr::cellText("a"), nr::cellInt(1)},
                               {nr::cellText("b"), nr::cellInt(2)},
                               {nr::cellText("c"), nr::cellInt(3)}}),
          nr::Step::bareResult(NR_RES_SUCCEED)};
}

TEST(SimFaults, EachKindChangesACommandsAnswer) {
  nr::Steps s = ThreeRows();
  ASSERT_TRUE(sim::applyFault(F(Kind::Drop, 1), "SRV", s));
  // A drop replaces the whole answer: neither the rows nor the status remain.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].kind, nr::Step::Kind::Drop);

  s = ThreeRows();
  ASSERT_TRUE(sim::applyFault(F(Kind::Error, 1), "SRV", s));
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].serverMessage.number, sim::kInjectedError);
  EXPECT_EQ(s[0].serverMessage.severity, 16);
  EXPECT_EQ(s[0].serverMessage.text, "SRV: the server failed the request.");
  EXPECT_EQ(s[1].resultType, NR_RES_FAIL);

  s = ThreeRows();
  ASSERT_TRUE(sim::applyFault(F(Kind::Truncate, 1, 1), "SRV", s));
  EXPECT_EQ(s[0].rows.rows.size(), 1u);
  // The failing row's index equals the number of rows kept: with one kept, row 0 is delivered and
  // the fetch at index 1 fails.
  EXPECT_EQ(s[0].rows.failAtRow, 1);
  EXPECT_EQ(s[0].rows.failStatus, NR_FAIL);

  s = ThreeRows();
  ASSERT_TRUE(sim::applyFault(F(Kind::Stall, 1, 0, 1234), "SRV", s));
  // The delay goes in front and the answer stays behind it, so two steps become three.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].kind, nr::Step::Kind::Delay);
  EXPECT_EQ(s[0].delayMs, 1234);

  s = ThreeRows();
  ASSERT_TRUE(sim::applyFault(F(Kind::Garble, 1), "SRV", s));
  // Only the column's description changes, from 30 characters of text to a 4-byte integer, so it
  // no longer fits the cell.
  EXPECT_EQ(s[0].rows.columns[0].datatype, NR_TYPE_INT);
  EXPECT_EQ(s[0].rows.columns[0].maxlength, 4);
  EXPECT_EQ(*s[0].rows.rows[0][0], "a");  // the cell is still text

  s = ThreeRows();
  ASSERT_TRUE(sim::applyFault(F(Kind::GarbleLength, 1), "SRV", s));
  // The text cell grows to 62 bytes, 32 more than the 30 its column declares.
  EXPECT_EQ(s[0].rows.rows[0][0]->size(), 30u + 32u);

  // A fixed-size kind: garbling says text, a short cell breaks its length.
  nr::Steps ints = {nr::Step::rowResult({nr::column("n", NR_TYPE_INT)}, {{nr::cellInt(5)}})};
  nr::Steps copy = ints;
  ASSERT_TRUE(sim::applyFault(F(Kind::Garble, 1), "SRV", copy));
  EXPECT_EQ(copy[0].rows.columns[0].datatype, NR_TYPE_CHAR);
  copy = ints;
  ASSERT_TRUE(sim::applyFault(F(Kind::GarbleLength, 1), "SRV", copy));
  // One byte short of the integer's four, while the column's description is not what this kind is
  // checked for.
  EXPECT_EQ(copy[0].rows.rows[0][0]->size(), 3u);

  // Nothing to cut or garble in an answer without rows.
  for (Kind k : {Kind::Truncate, Kind::Garble, Kind::GarbleLength}) {
    nr::Steps bare = {nr::Step::bareResult(NR_RES_SUCCEED)};
    // False means the fault found nothing to change; the answer must then be left as it was.
    EXPECT_FALSE(sim::applyFault(F(k, 1), "SRV", bare)) << sim::kindName(k);
    EXPECT_EQ(bare.size(), 1u);
  }
}

nr::LoginRequest Login(const std::string& user) {
  nr::LoginRequest r;
  r.user = user;
  r.password = user;
  return r;
}

// Adds the login that Login("monitor") matches, since that helper uses the user name as the
// password. "CV" is the name under which the tests set faults and look up counts.
nr::ServerEntry Corvath(sim::Params params) {
  params["logins"] = "monitor:monitor";
  return nr::ServerEntry{"CV", "corvath-sim", std::move(params)};
}

// The count lives in the World, not in the endpoint. Making a second endpoint from the same line
// neither restarts it nor sets the fault anew, so request 4 is the second connection's command.
TEST(SimFaults, ALinesFaultMeetsOneRequestAcrossConnections) {
  sim::World w;
  auto factory = sim::corvathFactory(w);
  const nr::ServerEntry line = Corvath({{"drop_at", "4"}});
  auto first = factory(line);
  EXPECT_TRUE(first->login(Login("monitor")).accepted);               // 1
  EXPECT_EQ(first->execute("cv_status version").size(), 1u);          // 2
  auto second = factory(line);                                        // the line again
  EXPECT_TRUE(second->login(Login("monitor")).accepted);              // 3
  nr::Steps dropped = second->execute("cv_status version");           // 4
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0].kind, nr::Step::Kind::Drop);
  auto third = factory(line);
  EXPECT_TRUE(third->login(Login("monitor")).accepted);
  // Request 6, after the login as 5: the fault was spent on request 4 and does not return.
  EXPECT_EQ(third->execute("cv_status version")[0].kind, nr::Step::Kind::Rows);

  const std::vector<sim::MetFault> met = w.faults().met("CV");
  ASSERT_EQ(met.size(), 1u);
  EXPECT_EQ(met[0], (sim::MetFault{F(Kind::Drop, 4), "cv_status version", true}));
  EXPECT_EQ(w.faults().requests("CV"), 6);
}

// Reading is all or nothing: drop_at is valid and would hit the login, the first request, but the
// unreadable error_at discards it too.
TEST(SimFaults, ALineWhoseFaultKeysDoNotReadSetsNone) {
  sim::World w;
  auto ep = sim::corvathFactory(w)(Corvath({{"drop_at", "1"}, {"error_at", "oops"}}));
  EXPECT_TRUE(ep->login(Login("monitor")).accepted);
  EXPECT_TRUE(w.faults().met("CV").empty());
}

TEST(SimFaults, InCodeCountFromWhenTheyAreSet) {
  sim::World w;
  auto ep = sim::corvathFactory(w)(Corvath({}));
  ep->login(Login("monitor"));
  // The login came before this call and is not counted, so index 2 means the second command below,
  // which is the third request overall.
  w.faults().inject("CV", F(Kind::Error, 2));
  EXPECT_EQ(ep->execute("cv_status version")[0].kind, nr::Step::Kind::Rows);
  nr::Steps failed = ep->execute("cv_status version");
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0].serverMessage.number, sim::kInjectedError);
  w.faults().clear();
  EXPECT_TRUE(w.faults().met("CV").empty());
}

TEST(SimFaults, LoginsMeetDropsErrorsAndStalls) {
  sim::World w;
  auto ep = sim::corvathFactory(w)(Corvath({}));
  // All four are set before any request, so their indexes share one starting point and each login
  // below meets exactly one of them.
  w.faults().inject("CV", F(Kind::Drop, 1));
  w.faults().inject("CV", F(Kind::Error, 2));
  w.faults().inject("CV", F(Kind::Stall, 3, 0, 70000));
  w.faults().inject("CV", F(Kind::Garble, 4));

  EXPECT_TRUE(ep->login(Login("monitor")).lost);
  nr::LoginReply refused = ep->login(Login("monitor"));
  EXPECT_FALSE(refused.accepted);
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_EQ(refused.messages[0].serverMessage.number, sim::kInjectedError);
  // The stall is reported in the reply as a delay of 70000 ms.
  EXPECT_EQ(ep->login(Login("monitor")).delayMs, 70000);
  EXPECT_TRUE(ep->login(Login("monitor")).accepted);  // a login has no rows to garble

  const std::vector<sim::MetFault> met = w.faults().met("CV");
  ASSERT_EQ(met.size(), 4u);
  EXPECT_TRUE(met[0].applied && met[1].applied && met[2].applied);
  // A fault whose request came is recorded even if it changed nothing; applied tells the two
  // apart.
  EXPECT_FALSE(met[3].applied);
  EXPECT_EQ(met[3].request, "login monitor");
}

}  // namespace
