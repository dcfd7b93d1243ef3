// ConnectionStateMachine: decides which library call a connection makes
// next. Each state's entry action is one step of the connection; the step's
// outcome comes back as an event. Events are queued and run to completion
// one at a time, so a chain of steps that complete at once never deepens
// the stack.
#ifndef VKL_ACCESS_CONNECTIONSTATEMACHINE_H
#define VKL_ACCESS_CONNECTIONSTATEMACHINE_H

#include <cstdint>
#include <deque>

// States.
inline constexpr int StateConnecting = 0;
inline constexpr int StateAwaitingCommand = 1;
inline constexpr int StateError = 2;
inline constexpr int StateDisconnecting = 3;
inline constexpr int StateDisconnected = 4;
inline constexpr int StateSend = 5;
inline constexpr int StateResult = 6;
inline constexpr int StateDetermineResType = 7;
inline constexpr int StateProcessResultSet = 8;
inline constexpr int StateFetch = 9;
inline constexpr int StateUnconnected = 10;
inline constexpr int StateProcessStatusSet = 13;

// Events: 0-7 immediate return codes, 8-15 the same as completion statuses.
inline constexpr int EventRetSucceed = 0;
inline constexpr int EventRetFail = 1;
inline constexpr int EventRetCanceled = 2;
inline constexpr int EventRetBusy = 3;
inline constexpr int EventRetEndResults = 4;
inline constexpr int EventRetRowFail = 5;
inline constexpr int EventRetEndData = 6;
inline constexpr int EventRetEndItem = 7;
inline constexpr int EventCompSucceed = 8;
inline constexpr int EventCompFail = 9;
inline constexpr int EventCompCanceled = 10;
inline constexpr int EventCompBusy = 11;
inline constexpr int EventCompEndResults = 12;
inline constexpr int EventCompRowFail = 13;
inline constexpr int EventCompEndData = 14;
inline constexpr int EventCompEndItem = 15;
inline constexpr int EventDisconnect = 16;
inline constexpr int EventRequestQueued = 17;
inline constexpr int EventConnect = 18;
inline constexpr int EventRowResult = 20;
inline constexpr int EventStatusResult = 21;
inline constexpr int EventCmdSucceed = 22;
inline constexpr int EventCmdDone = 23;
inline constexpr int EventOtherResult = 24;
inline constexpr int EventCmdFail = 25;
inline constexpr int EventClientFailure = 26;

// The steps the machine runs; AsyncConnection implements them.
class ConnectionActions {
 public:
  virtual ~ConnectionActions() = default;
  virtual void doConnect() = 0;
  virtual void enterAwaitingCommand() = 0;
  virtual bool hasQueuedRequests() const = 0;
  virtual void enterError() = 0;
  virtual void doClose() = 0;
  virtual void doDrop() = 0;
  virtual void doSend() = 0;
  virtual void doResults() = 0;
  virtual void doDetermineResType() = 0;
  virtual void doProcessResultSet() = 0;
  virtual void doProcessStatusSet() = 0;
  virtual void doFetch() = 0;
  virtual void setOnline() = 0;
  virtual void finishRequest() = 0;
  virtual void appendRow() = 0;
  // The running request did not come back whole (a failed fetch, a
  // command that reported failure).
  virtual void markRequestFailed() = 0;
  // Hands the message bundles taken at delivery to the handler; with
  // deliver false (the connection has ended) they are discarded.
  virtual void activateTakenBundles(bool deliver) = 0;
};

class ConnectionStateMachine {
 public:
  static constexpr int kStates = 14;
  static constexpr int kEvents = 27;
  // How many times in a row the results call may fail before the
  // connection gives up.
  static constexpr int kMaxResultFailures = 3;

  explicit ConnectionStateMachine(ConnectionActions *owner) : owner_(owner) {}
  ConnectionStateMachine(const ConnectionStateMachine &) = delete;
  ConnectionStateMachine &operator=(const ConnectionStateMachine &) = delete;

  // Queues the event; runs the queue unless it is already running.
  void post(int event);
  // Queues the activation of the taken message bundles behind the events
  // queued so far.
  void postActivateBundles();
  // Queues the activation of the taken bundles and, behind it, the event
  // (a forced error when event is -1) before either runs, so that whatever
  // the handler posts while it hears the bundles comes after the event.
  void postBundlesThen(int event);
  // Queues a failure that no event describes (an unknown return code or
  // completion status): the connection goes to Error.
  void postForceError();

  int state() const { return state_; }
  const char *stateName() const { return stateName(state_); }
  static const char *stateName(int state);
  bool running() const { return running_; }

 private:
  static constexpr int kActivateBundles = 1000;
  static constexpr int kForceError = 1001;

  void enqueue(int item);
  void dispatch(int event);
  void enter(int state);
  // A return code with no transition in a state that waits on a call.
  bool unlistedReturnCode(int event);

  void onConnecting(int e);
  void onAwaitingCommand(int e);
  void onError(int e);
  void onDisconnecting(int e);
  void onSend(int e);
  void onResult(int e);
  void onDetermineResType(int e);
  void onProcessSet(int e);
  void onFetch(int e);
  void onUnconnected(int e);

  ConnectionActions *owner_;
  int state_ = StateUnconnected;
  std::deque<int> queue_;
  bool running_ = false;
  int resultFailures_ = 0;
};

#endif  // VKL_ACCESS_CONNECTIONSTATEMACHINE_H
