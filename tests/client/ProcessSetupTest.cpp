/*
 * Drives the process-wide set-up that the first connect performs and makes it fail at one chosen
 * step. A probe is asked before a step goes ahead, refuses the chosen one and logs what is undone.
 * The parameterized test runs both connect flavours against the table of cases and expects an
 * exact undo sequence, a free lock and a retry that works. Several tests count on a process where
 * nothing is set up yet, for example when they expect the first client to get id 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/os/ProcessMutex.h"
#include "src/view/Expression.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/client/FakeServerControl.h"

using namespace clienttest;

namespace {

// Fails one chosen step and records what the set-up asks and undoes.
class Probe : public SetupProbe {
 public:
  // With active false the probe refuses nothing and just records.
  explicit Probe(SetupStep failing, bool active = true) : failing_(failing), active_(active) {}
  bool Fail(SetupStep step) override {
    // Logged before the decision, so the refused step is in the list too.
    asked.push_back(step);
    return active_ && step == failing_;
  }
  void Undone(SetupStep step) override { undone.push_back(step); }
  void Built() override { ++built; }
  // Lets the failing step through but keeps recording, so one probe can watch both the failure and
  // the retry.
  void Disarm() { active_ = false; }

  std::vector<SetupStep> asked;
  std::vector<SetupStep> undone;
  int built = 0;

 private:
  SetupStep failing_;
  bool active_;
};

// Declare it after its probe: locals are destroyed in reverse order, so the pointer is withdrawn
// before the probe goes.
struct ProbeInstalled {
  explicit ProbeInstalled(Probe* p) { SetSetupProbeForTesting(p); }
  ~ProbeInstalled() { SetSetupProbeForTesting(nullptr); }
};

const SetupStep kBuildOrder[] = {SetupStep::Locks,       SetupStep::Registry,
                                 SetupStep::ErrorReporter, SetupStep::ProcessBase,
                                 SetupStep::DefaultView, SetupStep::ServerControl,
                                 SetupStep::PwContext,   SetupStep::GlobalTables};
// Not the reverse of the build order: the registry goes first, the error reporter outlasts the
// server control, and the locks go last.
const SetupStep kUndoOrder[] = {SetupStep::Registry,      SetupStep::ProcessBase,
                                SetupStep::DefaultView,   SetupStep::ServerControl,
                                SetupStep::ErrorReporter, SetupStep::PwContext,
                                SetupStep::GlobalTables,  SetupStep::Locks};

struct Case {
  const char* name;
  SetupStep step;
  bool toldBefore11;  // the pre-11.1 callback hears of it
  // True for the two steps that come after the building, where a failure leaves the shared objects
  // in place.
  bool staysSetUp;    // the shared objects exist afterwards
};

const Case kCases[] = {
    {"MutexCreate", SetupStep::MutexCreate, false, false},
    {"MutexWait", SetupStep::MutexWait, false, false},
    {"Locks", SetupStep::Locks, false, false},
    {"Registry", SetupStep::Registry, true, false},
    {"ErrorReporter", SetupStep::ErrorReporter, true, false},
    {"ProcessBase", SetupStep::ProcessBase, true, false},
    {"DefaultView", SetupStep::DefaultView, true, false},
    {"ServerControl", SetupStep::ServerControl, true, false},
    {"ServerControlInitialise", SetupStep::ServerControlInitialise, false, false},
    {"PwContext", SetupStep::PwContext, true, false},
    {"GlobalTables", SetupStep::GlobalTables, false, false},
    {"MutexRelease", SetupStep::MutexRelease, false, true},
    {"ClientContext", SetupStep::ClientContext, true, true},
};

// Google Test finds this overload by argument lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The objects a failure at `failing` has made, in the order they are undone.
std::vector<SetupStep> ExpectedUndone(SetupStep failing) {
  std::vector<SetupStep> made;
  // Initialising the server control makes no object of its own and is missing from the build
  // order, so it is added by hand.
  bool building = std::find(std::begin(kBuildOrder), std::end(kBuildOrder), failing) !=
                      std::end(kBuildOrder) ||
                  failing == SetupStep::ServerControlInitialise;
  if (!building) return {};
  for (SetupStep s : kBuildOrder) {
    // The object whose step fails was not made. With DefaultView failing, the undo list is
    // Registry, ProcessBase, ErrorReporter, Locks.
    if (s == failing) break;
    made.push_back(s);
    // Here the control exists already and just its initialising failed, so it is undone too.
    if (s == SetupStep::ServerControl && failing == SetupStep::ServerControlInitialise) break;
  }
  // The tables are the exception: they are undone even when their own step fails.
  if (failing == SetupStep::GlobalTables) made.push_back(SetupStep::GlobalTables);
  std::vector<SetupStep> order;
  for (SetupStep s : kUndoOrder)
    if (std::find(made.begin(), made.end(), s) != made.end()) order.push_back(s);
  return order;
}

class ProcessSetupFailure : public testing::TestWithParam<std::tuple<bool, Case>> {};

int Connect(bool before11, int* id) {
  if (before11) return vkl_connect(2, "SRV", "sa", "pw", "", PreCallback, 0, 0, id);
  return vkl_connect_alloc(ExCallback, id);
}

}  // namespace

TEST_P(ProcessSetupFailure, FailsCleanlyAndTheNextConnectRetries) {
  const bool before11 = std::get<0>(GetParam());
  const Case& c = std::get<1>(GetParam());
  FakeServerControls fakes;  // historical connects succeed with them
  Probe probe(c.step);
  ProbeInstalled installed(&probe);

  ClearReports();
  int id = -1;
  EXPECT_EQ(Connect(before11, &id), 1);
  // A failed connect must leave the caller's id untouched.
  EXPECT_EQ(id, -1);
  EXPECT_EQ(ProcessSetupFlag(), c.staysSetUp ? 1 : 0);
  EXPECT_EQ(ValidateDataCenterList(), c.staysSetUp ? 0 : 10);
  EXPECT_EQ(probe.undone, ExpectedUndone(c.step));

  const auto seen = Reports();
  if (before11 && c.toldBefore11) {
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Told{0, 2, 3, 3, 2, "Failure to allocate memory.", 5}));
  } else {
    // The 11.1 flavour reports through the process reporter, which reaches
    // no application.
    EXPECT_TRUE(seen.empty());
  }

  // The lock was left free.
  vkl::os::ProcessMutex* mutex = vkl::os::ProcessMutex::Open(MakeProcessMutexName());
  ASSERT_NE(mutex, nullptr);
  // Release refuses a thread that doesn't own the lock, so false shows that the failed connect
  // gave it up.
  EXPECT_FALSE(mutex->Release());

  probe.Disarm();
  EXPECT_EQ(Connect(before11, &id), 0);
  // Id 1 shows that the failed attempt used up no client id.
  EXPECT_EQ(id, 1);
  EXPECT_EQ(ProcessSetupFlag(), 1);
  // One build in total: the retry does it, except where the shared objects survived the failure
  // and the retry has to reuse them.
  EXPECT_EQ(probe.built, 1);
}

INSTANTIATE_TEST_SUITE_P(
    BothFlavours, ProcessSetupFailure, testing::Combine(testing::Bool(), testing::ValuesIn(kCases)),
    [](const testing::TestParamInfo<std::tuple<bool, Case>>& info) {
      // Gives names such as Before11_Locks. Google Test accepts letters, digits and underscores
      // here, so a case name must not contain blanks.
      return std::string(std::get<0>(info.param) ? "Before11_" : "Api11_") +
             std::get<1>(info.param).name;
    });

TEST(ProcessSetup, SecondConnectBuildsNothing) {
  FakeServerControls fakes;
  // The probe is inactive, so the step named here has no effect.
  Probe probe(SetupStep::MutexCreate, false);
  ProbeInstalled installed(&probe);
  EXPECT_EQ(ValidateDataCenterList(), 10);
  EXPECT_EQ(ProcessErrorReporter(), nullptr);
  int first = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &first), 0);
  EXPECT_EQ(probe.built, 1);
  ASSERT_NE(ProcessErrorReporter(), nullptr);
  EXPECT_EQ(ProcessErrorReporter()->GetClientId(), 0);
  EXPECT_EQ(ProcessErrorReporter()->GetApiVersion(), VKL_API_VER_11_1);

  // Drops the first connect's steps so that the list below holds the second one's alone.
  probe.asked.clear();
  int second = 0;
  ASSERT_EQ(vkl_connect(2, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &second), 0);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(probe.built, 1);
  // The lock is still taken, since whether the set-up exists has to be settled under it; the build
  // steps are skipped.
  const std::vector<SetupStep> onlyTheLock = {SetupStep::MutexCreate, SetupStep::MutexWait,
                                              SetupStep::MutexRelease, SetupStep::ClientContext};
  EXPECT_EQ(probe.asked, onlyTheLock);
  // The pre-11.1 connect must not change the version that the first connect gave the shared
  // reporter.
  EXPECT_EQ(ProcessErrorReporter()->GetApiVersion(), VKL_API_VER_11_1);
}

TEST(ProcessSetup, MutexNameCarriesTheProcessId) {
  EXPECT_EQ(MakeProcessMutexName(), "TrelkoLibMUTEX" + std::to_string(vkl::os::CurrentProcessId()));
}

TEST(ProcessSetup, ReportsOfTheProcessReporterReachNobody) {
  int id = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  ClearReports();
  // The result 1 means not delivered.
  EXPECT_EQ(ProcessErrorReporter()->DoErrCallback(2, 3, 2, 6), 1);
  EXPECT_TRUE(Reports().empty());
}

TEST(ProcessSetup, BuildsTheCombinationRuleTables) {
  const auto built = [] {
    return ExprRules_11_1::Tables() != nullptr && ExprRules_11_0::Tables() != nullptr &&
           ExprRules_10_0::Tables() != nullptr && ExprRules_4_9::Tables() != nullptr;
  };
  EXPECT_EQ(ExprRules_11_1::Tables(), nullptr);
  int id = 0;
  {
    // A set-up that fails after the tables were built frees them again.
    Probe probe(SetupStep::GlobalTables);
    ProbeInstalled installed(&probe);
    EXPECT_EQ(vkl_connect_alloc(ExCallback, &id), 1);
  }
  EXPECT_EQ(ExprRules_11_1::Tables(), nullptr);
  EXPECT_EQ(ExprRules_4_9::Tables(), nullptr);
  // The probe went with the block above, so this connect runs through and leaves all four tables
  // built.
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  EXPECT_TRUE(built());
}
