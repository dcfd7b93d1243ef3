// The transitions of a connection, one handler per state.
#include "src/access/ConnectionStateMachine.h"

#include "src/core/Trace.h"

// State numbers have gaps (11 and 12 belong to no state), so any number outside the list gets the
// default name rather than an index into a table.
const char *ConnectionStateMachine::stateName(int state) {
  switch (state) {
    case StateConnecting:
      return "StateConnecting";
    case StateAwaitingCommand:
      return "StateAwaitingCommand";
    case StateError:
      return "StateError";
    case StateDisconnecting:
      return "StateDisconnecting";
    case StateDisconnected:
      return "StateDisconnected";
    case StateSend:
      return "StateSend";
    case StateResult:
      return "StateResult";
    case StateDetermineResType:
      return "StateDetermineResType";
    case StateProcessResultSet:
      return "StateProcessResultSet";
    case StateFetch:
      return "StateFetch";
    case StateUnconnected:
      return "StateUnconnected";
    case StateProcessStatusSet:
      return "StateProcessStatusSet";
    default:
      return "StateUnknown";
  }
}

void ConnectionStateMachine::post(int event) { enqueue(event); }
void ConnectionStateMachine::postActivateBundles() { enqueue(kActivateBundles); }
void ConnectionStateMachine::postForceError() { enqueue(kForceError); }

// The first push goes straight to the queue because enqueue would start the loop on an idle
// machine before the event was in place. With event 8 the queue holds 1000, 8 when the loop
// starts; with -1 it holds 1000, 1001.
void ConnectionStateMachine::postBundlesThen(int event) {
  queue_.push_back(kActivateBundles);
  enqueue(event < 0 ? kForceError : event);
}

// The outermost call runs the loop until the queue is empty. Calls made from inside an owner
// action just append and return, so their items run after the current dispatch has finished, in
// the order they were posted.
void ConnectionStateMachine::enqueue(int item) {
  queue_.push_back(item);
  if (running_) return;  // an entry action posted: the running loop takes it
  running_ = true;
  while (!queue_.empty()) {
    const int next = queue_.front();
    queue_.pop_front();
    dispatch(next);
  }
  running_ = false;
}

// Bundle activation (1000) and forced error (1001) lie above the event numbers, which end at 26,
// and are handled before the per-state handlers see anything.
void ConnectionStateMachine::dispatch(int event) {
  if (event == kActivateBundles) {
    owner_->activateTakenBundles(state_ != StateDisconnected);
    return;
  }
  // States that wait on a step go to Error, while a close in progress ends in Disconnected. In
  // AwaitingCommand, Error, Unconnected and Disconnected a forced error changes nothing.
  if (event == kForceError) {
    switch (state_) {
      case StateConnecting:
      case StateSend:
      case StateResult:
      case StateDetermineResType:
      case StateProcessResultSet:
      case StateProcessStatusSet:
      case StateFetch:
        enter(StateError);
        break;
      case StateDisconnecting:
        enter(StateDisconnected);
        break;
      default:
        break;
    }
    return;
  }
  switch (state_) {
    case StateConnecting:
      onConnecting(event);
      break;
    case StateAwaitingCommand:
      onAwaitingCommand(event);
      break;
    case StateError:
      onError(event);
      break;
    case StateDisconnecting:
      onDisconnecting(event);
      break;
    case StateSend:
      onSend(event);
      break;
    case StateResult:
      onResult(event);
      break;
    case StateDetermineResType:
      onDetermineResType(event);
      break;
    case StateProcessResultSet:
    case StateProcessStatusSet:
      onProcessSet(event);
      break;
    case StateFetch:
      onFetch(event);
      break;
    case StateUnconnected:
      onUnconnected(event);
      break;
    default:
      break;  // Disconnected: the connection has ended
  }
}

// Sets the state before running its entry action, so the owner sees the new state during the call.
// The action's outcome is posted as an event and dispatched later, against this state.
void ConnectionStateMachine::enter(int state) {
  const int previous = state_;
  state_ = state;
  switch (state) {
    case StateConnecting:
      owner_->doConnect();
      break;
    case StateAwaitingCommand:
      owner_->enterAwaitingCommand();
      // A request that is already waiting moves the machine on to Send within the same dispatch;
      // no further EventRequestQueued is needed.
      if (state_ == StateAwaitingCommand && owner_->hasQueuedRequests()) enter(StateSend);
      break;
    case StateError:
      owner_->enterError();
      break;
    case StateDisconnecting:
      owner_->doClose();
      break;
    case StateDisconnected:
      owner_->doDrop();
      break;
    case StateSend:
      owner_->doSend();
      break;
    case StateResult:
      // Coming from Result itself is a retry and keeps the failure count. Coming from any other
      // state starts a new count, so only consecutive failures add up.
      if (previous != StateResult) resultFailures_ = 0;
      owner_->doResults();
      break;
    case StateDetermineResType:
      owner_->doDetermineResType();
      break;
    case StateProcessResultSet:
      owner_->doProcessResultSet();
      break;
    case StateFetch:
      owner_->doFetch();
      break;
    case StateProcessStatusSet:
      owner_->doProcessStatusSet();
      break;
    default:
      break;  // Unconnected has no entry action
  }
}

// A call that came back with a code its state has no transition for would
// leave the connection waiting for a completion that never comes.
bool ConnectionStateMachine::unlistedReturnCode(int event) {
  // Only codes 0 to 15 count as an answer to a call. EventRetCanceled (2) in Send is traced and
  // leads to Error, while EventRequestQueued (17) is ignored there, since the request is found by
  // the queue check on the next entry to AwaitingCommand.
  if (event < EventRetSucceed || event > EventCompEndItem) return false;
  trace(TRACE_WRN, "WRN: ConnectionStateMachine: event %d unexpected in %s", event,
        stateName());
  enter(StateError);
  return true;
}

// A busy return or a failed completion goes to Unconnected, from where EventConnect can try again.
// An immediate failure goes to Error, which only a disconnect leaves.
void ConnectionStateMachine::onConnecting(int e) {
  switch (e) {
    case EventRetSucceed:
    case EventCompSucceed:
      // Marked online first, because entering AwaitingCommand can go straight on to sending a
      // queued request.
      owner_->setOnline();
      enter(StateAwaitingCommand);
      return;
    case EventRetFail:
    case EventClientFailure:
      enter(StateError);
      return;
    case EventRetBusy:
    case EventCompFail:
      enter(StateUnconnected);
      return;
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    default:
      unlistedReturnCode(e);
  }
}

void ConnectionStateMachine::onAwaitingCommand(int e) {
  switch (e) {
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    case EventRequestQueued:
      // Entering the same state again repeats its entry action and the queue check, and that check
      // is what moves the machine to Send.
      enter(StateAwaitingCommand);
      return;
    case EventClientFailure:
      enter(StateError);
      return;
    default:
      return;
  }
}

// Every other event, new requests included, is dropped in this state.
void ConnectionStateMachine::onError(int e) {
  if (e == EventDisconnect) enter(StateDisconnecting);
}

void ConnectionStateMachine::onDisconnecting(int e) {
  switch (e) {
    case EventRetSucceed:
    case EventCompSucceed:
      enter(StateDisconnected);
      return;
    // From Error a further EventDisconnect enters Disconnecting again and so repeats the close.
    case EventClientFailure:
      enter(StateError);
      return;
    default:
      // A close that failed, was refused as busy or came back with any
      // other code still ends the connection: nothing else would.
      if (e >= EventRetSucceed && e <= EventCompEndItem) enter(StateDisconnected);
      return;
  }
}

// A send that finishes at once and one that completes later take the same path; the Ret and Comp
// forms of a code are treated alike.
void ConnectionStateMachine::onSend(int e) {
  switch (e) {
    case EventRetSucceed:
    case EventCompSucceed:
      enter(StateResult);
      return;
    case EventRetFail:
    case EventRetBusy:
    case EventCompFail:
    case EventCompBusy:
    case EventClientFailure:
      enter(StateError);
      return;
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    default:
      unlistedReturnCode(e);
  }
}

// Drives the loop over the results of one request: each success has the next result's type
// determined, and only an end-of-results code finishes the request. With a limit of 3, the first
// and second failure in a row ask again and the third goes to Error.
void ConnectionStateMachine::onResult(int e) {
  switch (e) {
    case EventRetSucceed:
    case EventCompSucceed:
      enter(StateDetermineResType);
      return;
    case EventRetFail:
    case EventCompFail:
      // Asked again, but not without end.
      enter(++resultFailures_ >= kMaxResultFailures ? StateError : StateResult);
      return;
    case EventRetBusy:
    case EventCompBusy:
    case EventClientFailure:
      enter(StateError);
      return;
    case EventRetEndResults:
    case EventCompEndResults:
      // The request is finished before AwaitingCommand is entered, since that entry may send the
      // next queued request at once.
      owner_->finishRequest();
      enter(StateAwaitingCommand);
      return;
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    default:
      unlistedReturnCode(e);
  }
}

// The step answers with a kind of result (20 to 25) instead of a return code, so codes 0 to 15
// have no transition here and are ignored.
void ConnectionStateMachine::onDetermineResType(int e) {
  switch (e) {
    case EventRowResult:
      enter(StateProcessResultSet);
      return;
    case EventStatusResult:
      enter(StateProcessStatusSet);
      return;
    case EventCmdFail:
      // A failed command does not end the request: the mark is kept by the owner while the
      // remaining results are read up to their end.
      owner_->markRequestFailed();
      enter(StateResult);
      return;
    case EventCmdSucceed:
    case EventCmdDone:
      enter(StateResult);
      return;
    case EventOtherResult:
    case EventClientFailure:
      enter(StateError);
      return;
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    default:
      return;
  }
}

// Row sets and status sets share these transitions, because both continue with the same fetch loop
// once they are set up.
void ConnectionStateMachine::onProcessSet(int e) {
  switch (e) {
    case EventRetSucceed:
      enter(StateFetch);
      return;
    case EventRetFail:
      enter(StateResult);
      return;
    case EventRetBusy:
    case EventClientFailure:
      enter(StateError);
      return;
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    default:
      return;
  }
}

// Fetch re-enters itself for each row. A set of three rows enters Fetch four times: three
// successes append a row each, and the fourth answer, end of data, returns to Result for the next
// set.
void ConnectionStateMachine::onFetch(int e) {
  switch (e) {
    case EventRetSucceed:
    case EventCompSucceed:
      // The row is appended before Fetch is entered again, because that entry starts the next
      // fetch.
      owner_->appendRow();
      enter(StateFetch);
      return;
    case EventRetFail:
    case EventCompFail:
      // A failed fetch spoils only this request and reading goes on with the next result, whereas
      // a busy code or a row failure below puts the whole connection in Error.
      owner_->markRequestFailed();
      enter(StateResult);
      return;
    case EventRetEndData:
    case EventCompEndData:
      enter(StateResult);
      return;
    case EventRetBusy:
    case EventRetRowFail:
    case EventCompBusy:
    case EventCompRowFail:
    case EventClientFailure:
      enter(StateError);
      return;
    case EventDisconnect:
      enter(StateDisconnecting);
      return;
    default:
      unlistedReturnCode(e);
  }
}

// This is the initial state, so the first connect and any later attempt both start from
// EventConnect here.
void ConnectionStateMachine::onUnconnected(int e) {
  switch (e) {
    case EventDisconnect:
      // The connection ends without a close: nothing was opened.
      state_ = StateDisconnected;
      owner_->doDrop();
      return;
    case EventConnect:
      enter(StateConnecting);
      return;
    case EventClientFailure:
      enter(StateError);
      return;
    default:
      return;
  }
}
