// The connection state machine: every listed transition, a sample of the
// ignored pairs, the bounds that keep a wait from hanging, and the queue
// that keeps long chains of immediate completions off the stack.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "src/access/ConnectionStateMachine.h"

namespace {

// Records the steps the machine runs; a hook may post from inside a step,
// as a real connection does when a call completes at once.
class FakeActions : public ConnectionActions {
 public:
  // Step names in the order they ran. Bundle activations are not among them; they go to
  // activations.
  std::vector<std::string> log;
  // The answer to hasQueuedRequests. It does not reset itself, so a test that leaves it true makes
  // every later entry into AwaitingCommand go on to Send.
  bool queued = false;
  // Code to run inside a step, by step name. A step without a hook completes nothing, so the
  // machine rests in the new state until the test posts again.
  std::map<std::string, std::function<void()>> hooks;
  // The deliver flag of each activation, so both the number of activations and their kind can be
  // compared.
  std::vector<bool> activations;
  std::function<void()> onActivate;

  // Puts the log into the form used by the tables, such as "finishRequest,enterAwaitingCommand";
  // no steps give an empty string.
  std::string joined() const {
    std::string s;
    for (const auto &a : log) s += (s.empty() ? "" : ",") + a;
    return s;
  }

  void doConnect() override { run("doConnect"); }
  void enterAwaitingCommand() override { run("enterAwaitingCommand"); }
  // Being asked is not a step and is not logged, so the expected strings need not say when the
  // machine looks at the queue.
  bool hasQueuedRequests() const override { return queued; }
  void enterError() override { run("enterError"); }
  void doClose() override { run("doClose"); }
  void doDrop() override { run("doDrop"); }
  void doSend() override { run("doSend"); }
  void doResults() override { run("doResults"); }
  void doDetermineResType() override { run("doDetermineResType"); }
  void doProcessResultSet() override { run("doProcessResultSet"); }
  void doProcessStatusSet() override { run("doProcessStatusSet"); }
  void doFetch() override { run("doFetch"); }
  void setOnline() override { run("setOnline"); }
  void finishRequest() override { run("finishRequest"); }
  void appendRow() override { run("appendRow"); }
  void markRequestFailed() override { run("markRequestFailed"); }
  void activateTakenBundles(bool deliver) override {
    activations.push_back(deliver);
    if (onActivate) onActivate();
  }

 private:
  void run(const std::string &name) {
    // Logged before the hook runs, so steps that the hook sets off come after this one in the log.
    log.push_back(name);
    auto it = hooks.find(name);
    // An empty function is skipped because calling it would throw.
    if (it != hooks.end() && it->second) it->second();
  }
};

// Events that bring a fresh machine (in Unconnected) into a state; for Send
// a request must be queued when AwaitingCommand is entered again.
std::vector<int> PathTo(int state) {
  // The longer paths extend the shorter ones. For Fetch, seven events lead through Connecting,
  // AwaitingCommand, Send, Result, DetermineResType and ProcessResultSet to Fetch. A changed
  // transition early on therefore breaks the way to many states, which Reach reports.
  switch (state) {
    case StateConnecting: return {EventConnect};
    case StateAwaitingCommand: return {EventConnect, EventRetSucceed};
    // A failed connect is the shortest way to Error. It leaves no request behind that could affect
    // what is tested next.
    case StateError: return {EventConnect, EventRetFail};
    case StateDisconnecting: return {EventConnect, EventDisconnect};
    case StateSend: return {EventConnect, EventRetSucceed, EventRequestQueued};
    case StateResult: return {EventConnect, EventRetSucceed, EventRequestQueued, EventRetSucceed};
    case StateDetermineResType:
      return {EventConnect, EventRetSucceed, EventRequestQueued, EventRetSucceed, EventRetSucceed};
    case StateProcessResultSet:
      return {EventConnect, EventRetSucceed, EventRequestQueued, EventRetSucceed, EventRetSucceed,
              EventRowResult};
    case StateProcessStatusSet:
      return {EventConnect, EventRetSucceed, EventRequestQueued, EventRetSucceed, EventRetSucceed,
              EventStatusResult};
    case StateFetch:
      return {EventConnect, EventRetSucceed, EventRequestQueued, EventRetSucceed, EventRetSucceed,
              EventRowResult, EventRetSucceed};
    case StateDisconnected: return {EventConnect, EventDisconnect, EventRetSucceed};
    // A state missing from this list also ends up here and gets no events. The check in Reach then
    // fails, as the machine is still in Unconnected.
    default: return {};  // Unconnected
  }
}

void Reach(ConnectionStateMachine &m, FakeActions &a, int state) {
  for (int e : PathTo(state)) {
    // The queue looks filled only while EventRequestQueued is posted. If it looked filled earlier,
    // the connect would run straight through AwaitingCommand into Send, and the rest of the path
    // would no longer fit.
    a.queued = (e == EventRequestQueued);
    m.post(e);
  }
  // Clears what the way here left behind, so a test sees only the steps of its own events. Hooks
  // should be set after this call, or they would run on the way as well.
  a.queued = false;
  a.log.clear();
  // A failure here ends only this function; the calling test carries on.
  ASSERT_EQ(m.state(), state) << ConnectionStateMachine::stateName(state);
}

// One row of the table: the event posted in a state, the state the machine rests in afterwards,
// and the steps in order, joined by commas. An empty string means that the state changes without
// any step.
struct Transition {
  int state;
  int event;
  int target;
  const char *actions;
};

// Every pair the machine acts on. Where a failed close or a return code
// with no listed transition would leave the connection waiting for
// nothing, it ends the connection or goes to Error instead.
const Transition kTransitions[] = {
    {StateConnecting, EventRetSucceed, StateAwaitingCommand, "setOnline,enterAwaitingCommand"},
    {StateConnecting, EventCompSucceed, StateAwaitingCommand, "setOnline,enterAwaitingCommand"},
    {StateConnecting, EventRetFail, StateError, "enterError"},
    {StateConnecting, EventRetBusy, StateUnconnected, ""},
    {StateConnecting, EventCompFail, StateUnconnected, ""},
    {StateConnecting, EventDisconnect, StateDisconnecting, "doClose"},
    {StateConnecting, EventClientFailure, StateError, "enterError"},
    {StateConnecting, EventCompBusy, StateError, "enterError"},
    {StateConnecting, EventRetCanceled, StateError, "enterError"},
    {StateConnecting, EventCompEndItem, StateError, "enterError"},

    {StateAwaitingCommand, EventDisconnect, StateDisconnecting, "doClose"},
    {StateAwaitingCommand, EventRequestQueued, StateAwaitingCommand, "enterAwaitingCommand"},
    {StateAwaitingCommand, EventClientFailure, StateError, "enterError"},

    {StateError, EventDisconnect, StateDisconnecting, "doClose"},

    {StateDisconnecting, EventRetSucceed, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventCompSucceed, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventRetFail, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventRetBusy, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventCompFail, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventCompBusy, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventCompCanceled, StateDisconnected, "doDrop"},
    {StateDisconnecting, EventClientFailure, StateError, "enterError"},

    {StateSend, EventRetSucceed, StateResult, "doResults"},
    {StateSend, EventCompSucceed, StateResult, "doResults"},
    {StateSend, EventRetFail, StateError, "enterError"},
    {StateSend, EventRetBusy, StateError, "enterError"},
    {StateSend, EventCompFail, StateError, "enterError"},
    {StateSend, EventCompBusy, StateError, "enterError"},
    {StateSend, EventDisconnect, StateDisconnecting, "doClose"},
    {StateSend, EventClientFailure, StateError, "enterError"},
    {StateSend, EventCompCanceled, StateError, "enterError"},

    {StateResult, EventRetSucceed, StateDetermineResType, "doDetermineResType"},
    {StateResult, EventCompSucceed, StateDetermineResType, "doDetermineResType"},
    {StateResult, EventRetFail, StateResult, "doResults"},
    {StateResult, EventCompFail, StateResult, "doResults"},
    {StateResult, EventRetBusy, StateError, "enterError"},
    {StateResult, EventCompBusy, StateError, "enterError"},
    {StateResult, EventRetEndResults, StateAwaitingCommand, "finishRequest,enterAwaitingCommand"},
    {StateResult, EventCompEndResults, StateAwaitingCommand, "finishRequest,enterAwaitingCommand"},
    {StateResult, EventDisconnect, StateDisconnecting, "doClose"},
    {StateResult, EventClientFailure, StateError, "enterError"},
    {StateResult, EventCompEndItem, StateError, "enterError"},

    {StateDetermineResType, EventRowResult, StateProcessResultSet, "doProcessResultSet"},
    {StateDetermineResType, EventStatusResult, StateProcessStatusSet, "doProcessStatusSet"},
    {StateDetermineResType, EventCmdSucceed, StateResult, "doResults"},
    {StateDetermineResType, EventCmdDone, StateResult, "doResults"},
    {StateDetermineResType, EventCmdFail, StateResult, "markRequestFailed,doResults"},
    {StateDetermineResType, EventOtherResult, StateError, "enterError"},
    {StateDetermineResType, EventDisconnect, StateDisconnecting, "doClose"},
    {StateDetermineResType, EventClientFailure, StateError, "enterError"},

    {StateProcessResultSet, EventRetSucceed, StateFetch, "doFetch"},
    {StateProcessResultSet, EventRetFail, StateResult, "doResults"},
    {StateProcessResultSet, EventRetBusy, StateError, "enterError"},
    {StateProcessResultSet, EventDisconnect, StateDisconnecting, "doClose"},
    {StateProcessResultSet, EventClientFailure, StateError, "enterError"},

    {StateProcessStatusSet, EventRetSucceed, StateFetch, "doFetch"},
    {StateProcessStatusSet, EventRetFail, StateResult, "doResults"},
    {StateProcessStatusSet, EventRetBusy, StateError, "enterError"},
    {StateProcessStatusSet, EventDisconnect, StateDisconnecting, "doClose"},
    {StateProcessStatusSet, EventClientFailure, StateError, "enterError"},

    {StateFetch, EventRetSucceed, StateFetch, "appendRow,doFetch"},
    {StateFetch, EventCompSucceed, StateFetch, "appendRow,doFetch"},
    {StateFetch, EventRetFail, StateResult, "markRequestFailed,doResults"},
    {StateFetch, EventCompFail, StateResult, "markRequestFailed,doResults"},
    {StateFetch, EventRetEndData, StateResult, "doResults"},
    {StateFetch, EventCompEndData, StateResult, "doResults"},
    {StateFetch, EventRetBusy, StateError, "enterError"},
    {StateFetch, EventRetRowFail, StateError, "enterError"},
    {StateFetch, EventCompBusy, StateError, "enterError"},
    {StateFetch, EventCompRowFail, StateError, "enterError"},
    {StateFetch, EventDisconnect, StateDisconnecting, "doClose"},
    {StateFetch, EventClientFailure, StateError, "enterError"},
    {StateFetch, EventCompEndResults, StateError, "enterError"},

    {StateUnconnected, EventDisconnect, StateDisconnected, "doDrop"},
    {StateUnconnected, EventConnect, StateConnecting, "doConnect"},
    {StateUnconnected, EventClientFailure, StateError, "enterError"},
};

TEST(StateMachineTest, EveryListedTransitionReachesItsTargetWithItsSteps) {
  for (const Transition &t : kTransitions) {
    // A new machine for each row, so that nothing counted in one row, such as failed results,
    // carries over to the next.
    FakeActions a;
    ConnectionStateMachine m(&a);
    Reach(m, a, t.state);
    // No hooks are set and nothing is queued, so one event causes one transition. That is why
    // EventRequestQueued stays in AwaitingCommand in this table but goes on to Send in a later
    // test.
    m.post(t.event);
    EXPECT_EQ(m.state(), t.target) << ConnectionStateMachine::stateName(t.state) << " + event "
                                   << t.event;
    // The order is part of the check: in Fetch a failure has to mark the request before the next
    // results call, and an arriving row has to be appended before the next fetch can replace it.
    EXPECT_EQ(a.joined(), t.actions) << ConnectionStateMachine::stateName(t.state)
                                     << " + event " << t.event;
  }
}

TEST(StateMachineTest, IgnoredPairsLeaveStateAndRunNothing) {
  // Some pairs differ from handled ones only in how the call ended: ProcessResultSet moves on
  // EventRetSucceed but ignores EventCompSucceed. Error ignores a further EventClientFailure, so
  // enterError does not run twice, and Disconnected ignores even EventConnect, so a machine that
  // has ended is not started again.
  const std::pair<int, int> ignored[] = {
      {StateUnconnected, EventRetSucceed},     {StateUnconnected, EventCompSucceed},
      {StateUnconnected, EventRequestQueued},  {StateConnecting, EventRequestQueued},
      {StateConnecting, EventConnect},         {StateAwaitingCommand, EventRetSucceed},
      {StateAwaitingCommand, EventCompFail},   {StateAwaitingCommand, EventConnect},
      {StateError, EventCompSucceed},          {StateError, EventRequestQueued},
      {StateError, EventClientFailure},        {StateError, EventConnect},
      {StateDisconnecting, EventDisconnect},   {StateDisconnecting, EventRequestQueued},
      {StateSend, EventRequestQueued},         {StateResult, EventRequestQueued},
      {StateDetermineResType, EventRetSucceed}, {StateDetermineResType, EventCompFail},
      {StateProcessResultSet, EventCompSucceed}, {StateProcessStatusSet, EventRowResult},
      {StateFetch, EventRequestQueued},        {StateFetch, EventRowResult},
      {StateDisconnected, EventConnect},       {StateDisconnected, EventDisconnect},
  };
  for (const auto &[state, event] : ignored) {
    FakeActions a;
    ConnectionStateMachine m(&a);
    Reach(m, a, state);
    m.post(event);
    EXPECT_EQ(m.state(), state) << ConnectionStateMachine::stateName(state) << " + " << event;
    // The state alone would not be enough, since Result and Fetch also have handled events that
    // run steps and stay where they are.
    EXPECT_EQ(a.joined(), "") << ConnectionStateMachine::stateName(state) << " + " << event;
  }
}

TEST(StateMachineTest, StateNames) {
  // Plain numbers and not the constants, so a renumbered state is noticed. The values have a gap:
  // 10 is followed by 13, and 11, 12 and anything outside the range give "StateUnknown".
  const std::pair<int, const char *> names[] = {
      {0, "StateConnecting"},   {1, "StateAwaitingCommand"},  {2, "StateError"},
      {3, "StateDisconnecting"}, {4, "StateDisconnected"},    {5, "StateSend"},
      {6, "StateResult"},       {7, "StateDetermineResType"}, {8, "StateProcessResultSet"},
      {9, "StateFetch"},        {10, "StateUnconnected"},     {13, "StateProcessStatusSet"},
      {11, "StateUnknown"},     {12, "StateUnknown"},         {-1, "StateUnknown"},
  };
  for (const auto &[state, name] : names) {
    EXPECT_STREQ(ConnectionStateMachine::stateName(state), name);
  }
  FakeActions a;
  ConnectionStateMachine m(&a);
  // Without an argument it names the current state, which for a new machine is Unconnected and not
  // the state numbered 0.
  EXPECT_STREQ(m.stateName(), "StateUnconnected");
}

TEST(StateMachineTest, QueuingInAwaitingCommandStartsSend) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateAwaitingCommand);
  // Set before the event, because the machine looks at the queue while it handles it. The event
  // itself does not say that a request is there.
  a.queued = true;
  m.post(EventRequestQueued);
  EXPECT_EQ(m.state(), StateSend);
  // enterAwaitingCommand runs first even though the machine does not stay; only then is the queue
  // looked at and the request sent, all within the one post.
  EXPECT_EQ(a.joined(), "enterAwaitingCommand,doSend");
}

TEST(StateMachineTest, EndOfResultsWithMoreQueuedSendsTheNextInTheSameChain) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateResult);
  // A request that was queued while another one was running. Its own EventRequestQueued was
  // ignored in Result, so the end of the results is the moment at which it has to be noticed.
  a.queued = true;
  m.post(EventCompEndResults);
  EXPECT_EQ(m.state(), StateSend);
  // The finished request is closed off before the next one is sent, so the two are never current
  // together.
  EXPECT_EQ(a.joined(), "finishRequest,enterAwaitingCommand,doSend");
}

TEST(StateMachineTest, RepeatedResultsFailuresEndInError) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateResult);
  // Counts only the calls made from here on; the results call made on the way to this state came
  // before the hook was set.
  int calls = 0;
  // A library that keeps failing at once.
  a.hooks["doResults"] = [&] {
    // The limit of 100 only ends the test if the machine's own bound does not work; otherwise it
    // would go on for ever.
    if (++calls < 100) m.post(EventRetFail);
  };
  m.post(EventRetFail);
  EXPECT_EQ(m.state(), StateError);
  // The failure posted above is the first and causes call 1, which posts the second failure, and
  // so on. Failure number kMaxResultFailures goes to Error without another call, so there is one
  // call fewer than failures.
  EXPECT_EQ(calls, ConnectionStateMachine::kMaxResultFailures - 1);
}

TEST(StateMachineTest, AFreshResultResetsTheFailureCount) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateResult);
  // Each round goes from Result back to Result, through DetermineResType, with one failure on the
  // way. Only failures in a row count, so a long batch with a failure now and then does not add up
  // to the limit.
  for (int i = 0; i < 5; ++i) {
    m.post(EventCompFail);                       // retried
    m.post(EventCompSucceed);                    // a result
    m.post(EventCmdDone);                        // back to Result afresh
  }
  EXPECT_EQ(m.state(), StateResult);
}

TEST(StateMachineTest, TenThousandImmediateRowsKeepTheStackFlat) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateProcessResultSet);
  // depth counts the doFetch calls that are active at the same time, and maxDepth keeps the
  // highest value seen.
  int rows = 0, fetches = 0, depth = 0, maxDepth = 0;
  a.hooks["appendRow"] = [&] { ++rows; };
  a.hooks["doFetch"] = [&] {
    // If post handled the event in place, the next doFetch would start inside this one and depth
    // would grow with each row. It may only queue the event and leave it to the outermost post, so
    // depth is back at 0 before the next fetch.
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    // Fetches 1 to 10000 each bring a row and fetch 10001 reports the end.
    m.post(++fetches <= 10000 ? EventRetSucceed : EventRetEndData);
    --depth;
  };
  // This event is the successful bind, not a row: it starts the first fetch without appending
  // anything, so the rows counted are exactly those the hook reported.
  m.post(EventRetSucceed);
  EXPECT_EQ(rows, 10000);
  EXPECT_EQ(maxDepth, 1);
  // The end of the data leads to the next results call, which has no hook and so leaves the
  // machine waiting there.
  EXPECT_EQ(m.state(), StateResult);
}

TEST(StateMachineTest, ANestedPostSeesTheNewState) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  int seen = -1;
  a.hooks["doConnect"] = [&] {
    // The state has to change before the step runs. In Unconnected an EventRetSucceed is ignored,
    // so a connect that completes at once would be lost and the machine would wait in Connecting
    // for good.
    seen = m.state();
    m.post(EventRetSucceed);  // the connect completed at once
  };
  m.post(EventConnect);
  EXPECT_EQ(seen, StateConnecting);
  EXPECT_EQ(m.state(), StateAwaitingCommand);
}

TEST(StateMachineTest, ForcedErrorOnlyWhileACallIsOutstanding) {
  // In the first five states a call has yet to complete, and a forced error ends that wait. A
  // close that is cut short goes to Disconnected and not to Error, just as a failed close does. In
  // the last three there is nothing to wait for, so the state stays.
  const std::pair<int, int> cases[] = {
      {StateConnecting, StateError}, {StateSend, StateError},
      {StateResult, StateError},     {StateFetch, StateError},
      {StateDisconnecting, StateDisconnected},
      {StateAwaitingCommand, StateAwaitingCommand}, {StateUnconnected, StateUnconnected},
      {StateError, StateError},
  };
  for (const auto &[state, target] : cases) {
    FakeActions a;
    ConnectionStateMachine m(&a);
    Reach(m, a, state);
    // Safe to post from a timer without knowing the state, since it changes nothing when no call
    // is outstanding.
    m.postForceError();
    EXPECT_EQ(m.state(), target) << ConnectionStateMachine::stateName(state);
  }
}

TEST(StateMachineTest, BundlesActivateBehindQueuedEventsAndNotAfterTheEnd) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateSend);
  // From inside a step: the failure is queued first, so the state has
  // changed before the bundles are handed over.
  a.hooks["doResults"] = [&] {
    m.post(EventClientFailure);
    m.postActivateBundles();
  };
  // Moves from Send to Result and runs the hook. Both things posted there wait until this step is
  // over, then run in the order posted: first the failure, which leads to Error, then the bundles.
  m.post(EventCompSucceed);
  EXPECT_EQ(m.state(), StateError);
  // Handed over once and to be delivered, although the machine is in Error by then; only a machine
  // that has ended withholds them.
  EXPECT_EQ(a.activations, std::vector<bool>{true});

  FakeActions b;
  ConnectionStateMachine ended(&b);
  Reach(ended, b, StateDisconnected);
  ended.postActivateBundles();
  // The actions are still called, so they can let go of the bundles they took, but with false, so
  // that no handler hears of them after the end.
  EXPECT_EQ(b.activations, std::vector<bool>{false});
}

TEST(StateMachineTest, WhatTheHandlerPostsWhileHearingBundlesComesAfterTheCompletion) {
  FakeActions a;
  ConnectionStateMachine m(&a);
  Reach(m, a, StateResult);
  // The handler closes while it hears a waiting message; the results call's
  // completion still moves the machine first.
  a.onActivate = [&] { m.post(EventDisconnect); };
  // The bundles are heard first, and the disconnect posted meanwhile has to wait behind the
  // completion. The other way round, Disconnecting would take EventCompSucceed for the end of the
  // close and drop the connection, although it was the results call that completed.
  m.postBundlesThen(EventCompSucceed);
  EXPECT_EQ(a.joined(), "doDetermineResType,doClose");
  EXPECT_EQ(m.state(), StateDisconnecting);

  FakeActions b;
  ConnectionStateMachine unknown(&b);
  Reach(unknown, b, StateResult);
  // The bundles are delivered all the same. Ignoring the status would leave Result waiting for a
  // completion that has already come, so the machine goes to Error.
  unknown.postBundlesThen(-1);  // a status with no event
  EXPECT_EQ(b.activations, std::vector<bool>{true});
  EXPECT_EQ(unknown.state(), StateError);
}

}  // namespace
