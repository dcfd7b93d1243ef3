// A connection's steps: connect, send, results, describe, fetch, close and
// drop, each reporting its outcome to the state machine.
#include "src/access/AsyncConnection.h"

#include "platform/gald/gald.h"
#include "src/access/CallbackHandler.h"
#include "src/access/ErrorHub.h"
#include "src/access/OVContext.h"
#include "src/core/Trace.h"

namespace {

// The probe login's security challenge: the answer comes from the
// challenge routine, sent back as message 5 in a binary format.
int32_t ChallengeRoutine(NR_CONNECTION *conn, int32_t *msgid, NR_DATAFMT *outfmt,
                         const uint8_t *challenge, int32_t challengelen, uint8_t *answer,
                         int32_t answercap, int32_t *answerlen) {
  if (msgid != nullptr) *msgid = 5;
  if (outfmt != nullptr) outfmt->datatype = NR_TYPE_BINARY;
  // len goes in as the room in the answer buffer; on success its value is passed on as the
  // answer's length.
  int32_t len = answercap;
  const int rc = gald_uninitialize_tds_text(conn, challenge, challengelen, answer, &len);
  // Only an rc of 1 counts as success. Any other value reports a length of 0 along with NR_FAIL,
  // so the caller never gets a length for an answer that was not made.
  if (answerlen != nullptr) *answerlen = rc == 1 ? len : 0;
  return rc == 1 ? NR_SUCCEED : NR_FAIL;
}

// Maps a call's immediate return code to the Ret family of events; completionArrived uses the
// separate Comp family, so the machine can tell a call that returned at once from one that
// finished later. A code without an event gives -1, which postReturnCode checks for.
int ReturnEvent(int32_t code) {
  switch (code) {
    case NR_SUCCEED:
      return EventRetSucceed;
    case NR_FAIL:
      return EventRetFail;
    case NR_CANCELED:
      return EventRetCanceled;
    case NR_BUSY:
      return EventRetBusy;
    case NR_END_RESULTS:
      return EventRetEndResults;
    case NR_ROW_FAIL:
      return EventRetRowFail;
    case NR_END_DATA:
      return EventRetEndData;
    case NR_END_ITEM:
      return EventRetEndItem;
    default:
      return -1;
  }
}

// The length is passed as NR_NULLTERM, so a text holding a zero byte is cut there.
void SetText(NR_CONNECTION *conn, int32_t property, const std::string &text) {
  nr_con_props(conn, NR_SET, property, const_cast<char *>(text.c_str()), NR_NULLTERM, nullptr);
}

}  // namespace

// The count falls before the test, so only the outermost call deletes. If a handler calls
// sendCommand during completionArrived, depth_ goes 1, 2, 1, 0, and the object stays alive until
// the last step even when doDrop ran in between.
AsyncConnection::Entry::~Entry() {
  if (--c_->depth_ == 0 && c_->ended_) delete c_;
}

AsyncConnection::AsyncConnection(OVContext *context, const std::string &user,
                                 const std::string &password, const std::string &server,
                                 CallbackHandler *handler, SeverityClassifier *classifier,
                                 const std::string &appname, bool probe)
    : OVConnection(context, user, password, server, handler, classifier, appname, probe),
      machine_(std::make_unique<ConnectionStateMachine>(static_cast<ConnectionActions *>(this))) {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::AsyncConnection");
  if (!attach()) trace(TRACE_ERR, "ERR: AsyncConnection: no library connection");
  if (context_ != nullptr) {
    // Registered before the connect is posted, so the context already knows the connection when
    // the first step runs. registered_ records that removeConnection is still owed.
    context_->addConnection(this);
    registered_ = true;
  }
  // Not through Entry: a connection cannot end before its connect has run.
  ++depth_;
  // The raised depth also covers handler calls made during this post: a nested Entry brings the
  // count back to 1, not 0, and so cannot delete the object inside its own constructor.
  machine_->post(EventConnect);
  --depth_;
}

// Reached either from Entry after doDrop, when the handle is already null and registered_ is false
// so both steps are skipped, or with the connection still alive, when the unregistering and the
// drop happen here.
AsyncConnection::~AsyncConnection() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::~AsyncConnection");
  if (registered_ && context_ != nullptr) context_->removeConnection(this);
  // The library forgets the connection first, so nothing is written into
  // the buffers of the requests destroyed below.
  if (handle_ != nullptr) {
    nr_con_drop(handle_);
    handle_ = nullptr;
  }
  requestQueue_.clear();
  current_.reset();
  builder_.reset();
  taken_.clear();
  pending_.clear();
}

void AsyncConnection::connectionFailed() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::connectionFailed");
  Entry e(this);
  // Emptied before the event is posted, so the machine finds no queued request while it
  // disconnects. These requests are destroyed without onComplete, and pointers sendCommand
  // returned for them become invalid; current_ is left alone.
  requestQueue_.clear();
  machine_->post(EventDisconnect);
}

Request *AsyncConnection::sendCommand(const std::string &text, CallbackHandler *handler) {
  return sendCommand(text, handler, -1);
}

// Returns null once the connection has ended. Otherwise the pointer is good only while the
// connection holds the request: finishRequest, connectionFailed and the destructor all destroy
// requests.
Request *AsyncConnection::sendCommand(const std::string &text, CallbackHandler *handler,
                                      int requestId) {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::sendCommand");
  if (ended_) return nullptr;
  Entry e(this);
  auto request = std::make_unique<SequenceRequest>(text, handler);
  request->setRequestId(requestId);
  request->setStatus(REQUEST_QUEUED);
  Request *r = request.get();
  requestQueue_.push_back(std::move(request));
  // Posted after the push, because hasQueuedRequests must already answer true when the machine
  // reacts.
  machine_->post(EventRequestQueued);
  return r;
}

void AsyncConnection::completionArrived(const EventToken &token) {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::completionArrived");
  Entry e(this);
  if (ended_) return;
  // Stays -1 for a status without an event; the code below must then report it instead of posting
  // it as an ordinary event.
  int event = -1;
  switch (token.status) {
    case NR_SUCCEED:
      event = EventCompSucceed;
      break;
    case NR_FAIL:
      event = EventCompFail;
      break;
    case NR_CANCELED:
      event = EventCompCanceled;
      break;
    case NR_BUSY:
      event = EventCompBusy;
      break;
    case NR_END_RESULTS:
      event = EventCompEndResults;
      break;
    case NR_ROW_FAIL:
      event = EventCompRowFail;
      break;
    case NR_END_DATA:
      event = EventCompEndData;
      break;
    case NR_END_ITEM:
      event = EventCompEndItem;
      break;
    default:
      break;
  }
  if (!pending_.empty()) {
    if (deliverBundles()) return;  // the failure stands for the completion
    // Server messages only: the handler hears them before the completion's
    // event, and what it asks for meanwhile (a close, say) comes after it.
    if (event < 0) ErrorHub::raise(HUB_STATUS_NO_EVENT);
    machine_->postBundlesThen(event);
    return;
  }
  if (event < 0) {
    // With no messages to deliver, an unmapped status is reported and the machine is forced into
    // error, since no further completion would move it on.
    ErrorHub::raise(HUB_STATUS_NO_EVENT);
    machine_->postForceError();
    return;
  }
  machine_->post(event);
}

void AsyncConnection::postReturnCode(int32_t code) {
  if (code == NR_PENDING) return;  // the completion comes through the poll
  // Messages raised by a call that failed at once are delivered now, as a
  // completion would deliver them: no completion will come.
  const bool deliver = code != NR_SUCCEED && !pending_.empty();
  // With a server message pending, NR_FAIL goes on to postBundlesThen(EventRetFail). With a
  // library message pending, EventClientFailure takes its place and EventRetFail is never posted.
  // After NR_SUCCEED the messages stay in pending_ for a later delivery.
  if (deliver && deliverBundles()) return;
  const int event = ReturnEvent(code);
  if (event < 0) ErrorHub::raise(HUB_RETURN_NO_EVENT);
  if (code == NR_FAIL) {
    trace(TRACE_ERR, "ERR: AsyncConnection: call failed in %s", machine_->stateName());
  }
  if (deliver) {
    machine_->postBundlesThen(event);
  } else if (event < 0) {
    machine_->postForceError();
  } else {
    machine_->post(event);
  }
}

bool AsyncConnection::deliverBundles() {
  bool clientFailure = false;
  // Moves the bundles in arrival order behind those already in taken_. A single client message
  // makes the whole batch count as a client failure.
  while (!pending_.empty()) {
    if (pending_.front()->kind() == BUNDLE_CLIENT_MESSAGE) clientFailure = true;
    taken_.push_back(std::move(pending_.front()));
    pending_.pop_front();
  }
  if (clientFailure) {
    machine_->post(EventClientFailure);
    machine_->postActivateBundles();
  }
  return clientFailure;
}

// The bundles are swapped into a local queue first, so a handler that causes more to be taken
// cannot change the queue being walked. When deliver is false they are destroyed unheard.
void AsyncConnection::activateTakenBundles(bool deliver) {
  std::deque<std::unique_ptr<ErrorBundle>> taken;
  taken.swap(taken_);
  if (!deliver) return;
  for (auto &b : taken) ErrorBundle::activate(std::move(b));
}

void AsyncConnection::doConnect() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::doConnect");
  const LoginInfo &login = *login_;
  if (!login.probe()) {
    SetText(handle_, NR_CPROP_USERNAME, login.user());
    SetText(handle_, NR_CPROP_PASSWORD, login.password());
    SetText(handle_, NR_CPROP_APPNAME, login.appname());
  } else {
    // The probe account answers a challenge as well as giving its password;
    // which account that is comes from the caller's settings.
    SetText(handle_, NR_CPROP_USERNAME, login.user());
    SetText(handle_, NR_CPROP_PASSWORD, login.password());
    int32_t on = 1;
    nr_con_props(handle_, NR_SET, NR_CPROP_CHALLENGE, &on, NR_UNUSED, nullptr);
    SetText(handle_, NR_CPROP_APPNAME, login.appname());
    NR_CHALLENGE_FUNC f = ChallengeRoutine;
    nr_callback(context_ != nullptr ? context_->handle() : nullptr, handle_, NR_SET,
                NR_CB_CHALLENGE, &f);
  }
  // A packet size of 0 means none was asked for, and the property is left untouched. Like the
  // login properties, it has to be set before nr_connect.
  if (context_ != nullptr && context_->packetSize() != 0) {
    int32_t size = context_->packetSize();
    nr_con_props(handle_, NR_SET, NR_CPROP_PACKETSIZE, &size, NR_UNUSED, nullptr);
  }
  postReturnCode(nr_connect(handle_, login.server().c_str(), NR_NULLTERM));
}

void AsyncConnection::enterAwaitingCommand() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::enterAwaitingCommand");
  if (requestQueue_.empty() && handler_ != nullptr) handler_->connectionIsIdle(this);
  if (justConnected_) {
    // Cleared before the handler is called, so re-entering this state from within ctnIsOnLine does
    // not announce the connection twice.
    justConnected_ = false;
    if (handler_ != nullptr) handler_->ctnIsOnLine(this);
  }
}

void AsyncConnection::enterError() {
  trace(TRACE_ERR, "ERR: AsyncConnection: connection in error");
  connected_ = false;
}

void AsyncConnection::doClose() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::doClose");
  postReturnCode(nr_close(handle_, NR_CLOSE_FORCE));
}

void AsyncConnection::doDrop() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::doDrop");
  if (ended_) return;
  // Set before anything else, so a second drop returns at once and a sendCommand made from
  // connectionDropped gets null.
  ended_ = true;
  connected_ = false;
  if (handle_ != nullptr) {
    nr_con_drop(handle_);
    handle_ = nullptr;
  }
  if (registered_ && context_ != nullptr) {
    context_->removeConnection(this);
    registered_ = false;
  }
  if (handler_ != nullptr) handler_->connectionDropped(this);
  // Deleted by the outermost Entry once every call into it has returned.
}

void AsyncConnection::doSend() {
  trace(TRACE_MSG, "MSG: Inside AsyncConnection::doSend");
  if (requestQueue_.empty()) {
    // Reported as a failed call so that the machine still receives an event.
    postReturnCode(NR_FAIL);
    return;
  }
  current_ = std::move(requestQueue_.front());
  requestQueue_.pop_front();
  postReturnCode(current_->send(handle_));
}

void AsyncConnection::doResults() {
  if (!current_ || current_->command() == nullptr) {
    postReturnCode(NR_FAIL);
    return;
  }
  // The type is written to a member, not a local, because a deferred call may fill it in after
  // this method has returned; doDetermineResType reads it later.
  postReturnCode(nr_results(current_->command(), &resultType_));
}

void AsyncConnection::doDetermineResType() {
  switch (resultType_) {
    case NR_RES_ROWS:
      machine_->post(EventRowResult);
      return;
    case NR_RES_STATUS:
      machine_->post(EventStatusResult);
      return;
    case NR_RES_DONE:
      machine_->post(EventCmdDone);
      return;
    case NR_RES_SUCCEED:
      machine_->post(EventCmdSucceed);
      return;
    case NR_RES_FAIL:
      machine_->post(EventCmdFail);
      return;
    default:
      // Any other type, known or not, is one the layer cannot read; waiting
      // on would never end.
      if (resultType_ < NR_RES_FIRST || resultType_ > NR_RES_LAST) {
        trace(TRACE_ERR, "ERR: AsyncConnection: unknown result type %d", resultType_);
      }
      machine_->post(EventOtherResult);
      return;
  }
}

// Each result set gets a new builder, so no columns carry over from the previous one. The table
// reaches the request before the event is posted, hence before any row. The event bypasses
// postReturnCode, so pending messages wait for a later call or completion.
void AsyncConnection::processSet(bool status) {
  builder_ = std::make_unique<ResultBuilder>();
  const bool described = current_ && current_->command() != nullptr &&
                         builder_->describe(current_->command(), status) == 1;
  if (described) current_->onResultTable(builder_->takeTable());
  machine_->post(described ? EventRetSucceed : EventRetFail);
}

void AsyncConnection::doProcessResultSet() { processSet(false); }
void AsyncConnection::doProcessStatusSet() { processSet(true); }

void AsyncConnection::doFetch() { postReturnCode(builder_ ? builder_->fetch() : NR_FAIL); }

// Only notes that the login succeeded; the handler hears ctnIsOnLine from enterAwaitingCommand.
void AsyncConnection::setOnline() {
  connected_ = true;
  justConnected_ = true;
}

void AsyncConnection::finishRequest() {
  if (!current_) return;
  // Called while current_ still holds the request, so currentRequest works inside onComplete; the
  // reset then destroys it.
  current_->onComplete();
  current_.reset();
}

void AsyncConnection::appendRow() {
  if (builder_ && current_) current_->onFetchedRow(*builder_);
}

// The request stays current after being marked; finishRequest still calls onComplete for it.
void AsyncConnection::markRequestFailed() {
  if (current_) current_->setFailed();
}
