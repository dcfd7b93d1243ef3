// Initialising the library context, routing its messages and polling it.
#include "src/access/OVContext.h"

#include <algorithm>

#include "src/access/AsyncConnection.h"
#include "src/access/ErrorBundle.h"
#include "src/access/ErrorHub.h"
#include "src/core/Trace.h"

namespace {

// Wraps a client library message in a bundle and hands it to ErrorBundle::buffer, which takes it
// from there. The context and connection handles go along so that the bundle can be tied to where
// it came from.
int32_t ClientMessageRoutine(NR_CONTEXT *ctx, NR_CONNECTION *conn, NR_CLIENTMSG *msg) {
  if (msg != nullptr) {
    ErrorBundle::buffer(ErrorBundle::create(ctx, conn, msg->msgstring, msg->severity,
                                            BUNDLE_CLIENT_MESSAGE, msg->msgnumber));
  }
  return NR_SUCCEED;
}

int32_t ServerMessageRoutine(NR_CONTEXT *ctx, NR_CONNECTION *conn, NR_SERVERMSG *msg) {
  if (msg != nullptr) {
    ErrorBundle::buffer(ErrorBundle::create(ctx, conn, msg->text, msg->severity,
                                            BUNDLE_SERVER_MESSAGE, msg->msgnumber));
  }
  return NR_SUCCEED;
}

// The system asks for no notifications and reads no common-services
// messages.
int32_t NotificationRoutine(NR_CONNECTION *, const char *, int32_t) { return NR_SUCCEED; }
int IgnoreMessage(PW_CONTEXT *, const char *) { return PW_SUCCEED; }

}  // namespace

OVContext::OVContext(ErrorHub *hub) : hub_(hub) {}

OVContext::~OVContext() {
  trace(TRACE_MSG, "MSG: Inside OVContext::~OVContext");
  // Leaves the hub before anything is torn down, so the hub no longer lists a context that is half
  // gone.
  if (registered_ && hub_ != nullptr) hub_->removeContext(this);
  // Connections still listed end here, before the library forgets them;
  // each removes itself from the list.
  while (!connections_.empty()) delete connections_.back();
  if (ctx_ == nullptr) return;
  // nr_exit belongs to a successful nr_init, while the context itself is dropped whenever it was
  // allocated. The message routines are removed first, so they are not called during the exit.
  if (nrReady_) {
    nr_callback(ctx_, nullptr, NR_SET, NR_CB_CLIENTMSG, nullptr);
    nr_callback(ctx_, nullptr, NR_SET, NR_CB_SERVERMSG, nullptr);
    nr_exit(ctx_, NR_UNUSED);
  }
  pw_ctx_drop(ctx_);
}

// Sets the library up in a fixed order and returns the number of the step that failed. A failure
// undoes nothing here: the destructor reads ctx_, nrReady_ and registered_ to see how far the
// setup got and releases just that much.
int OVContext::init(OVContextHandler *handler, std::string &errorText, int32_t ioMode,
                    CompletionRoutine completion) {
  trace(TRACE_MSG, "MSG: Inside OVContext::init");
  handler_ = handler;
  ioMode_ = ioMode;
  completion_ = completion;
  auto fail = [&errorText](int step) {
    trace(TRACE_ERR, "ERR: OVContext::init failed at step %d", step);
    errorText = kInitErrorText;
    return step;
  };
  if (ctx_ != nullptr) return fail(1);  // initialised once only
  if (pw_ctx_alloc(PW_VERSION_112, &ctx_) != PW_SUCCEED) {
    // Reset so that the destructor does not drop a context that was never allocated.
    ctx_ = nullptr;
    return fail(1);
  }
  if (nr_init(ctx_, NR_VERSION_112) != NR_SUCCEED) return fail(2);
  nrReady_ = true;
  NR_NOTIF_FUNC notif = NotificationRoutine;
  if (nr_callback(ctx_, nullptr, NR_SET, NR_CB_NOTIFICATION, &notif) != NR_SUCCEED) {
    return fail(3);
  }
  // Copied to a local because the library takes the address of the value.
  int32_t mode = ioMode_;
  if (nr_config(ctx_, NR_SET, NR_PROP_IO_MODE, &mode, NR_UNUSED, nullptr) != NR_SUCCEED) {
    return fail(4);
  }
  NR_CLIENTMSG_FUNC client = ClientMessageRoutine;
  NR_SERVERMSG_FUNC server = ServerMessageRoutine;
  nr_callback(ctx_, nullptr, NR_SET, NR_CB_CLIENTMSG, &client);
  nr_callback(ctx_, nullptr, NR_SET, NR_CB_SERVERMSG, &server);
  PW_MSGFUNC ignore = IgnoreMessage;
  pw_config(ctx_, PW_SET, PW_MESSAGE_CB, &ignore, PW_UNUSED, nullptr);
  // Stores this object's address in the library context, which is how fromHandle finds the way
  // back from a bare handle.
  void *self = this;
  if (pw_config(ctx_, PW_SET, PW_USERDATA, &self, sizeof self, nullptr) != PW_SUCCEED) {
    return fail(7);
  }
  if (hub_ != nullptr) {
    hub_->addContext(this);
    // Reached after the checked steps have passed, so the hub never lists a context whose init
    // failed at one of them.
    registered_ = true;
  }
  return 0;
}

int32_t OVContext::poll() {
  trace(TRACE_MSG, "MSG: Inside OVContext::poll");
  if (ctx_ == nullptr || !nrReady_) return NR_FAIL;
  NR_CONNECTION *conn = nullptr;
  NR_COMMAND *cmd = nullptr;
  int32_t func = 0;
  int32_t status = 0;
  const int32_t rc = nr_poll(ctx_, nullptr, kPollTimeoutMs, &conn, &cmd, &func, &status);
  switch (rc) {
    case NR_SUCCEED: {
      // The context's own connections are found in its short list, without
      // asking the library for the handle's user data at every completion.
      OVConnection *c = nullptr;
      for (AsyncConnection *listed : connections_) {
        if (conn != nullptr && listed->handle() == conn) {
          c = listed;
          break;
        }
      }
      if (c == nullptr) c = OVConnection::fromHandle(conn);
      if (c == nullptr) {
        ErrorHub::raise(HUB_NO_CONNECTION);
      } else if (c->isAsyncConnection()) {
        static_cast<AsyncConnection *>(c)->completionArrived(EventToken{conn, cmd, func, status});
      }
      break;
    }
    case NR_FAIL:
      ErrorHub::raise(HUB_POLL_FAILED);
      break;
    case NR_TIMED_OUT:
    case NR_INTERRUPT:
    case NR_QUIET:
    case NR_PENDING:
      break;
    default:
      ErrorHub::raise(HUB_POLL_UNKNOWN_CODE);
      break;
  }
  return rc;
}

bool OVContext::setInterfacesFile(const char *path) {
  if (ctx_ == nullptr || path == nullptr) return false;
  // The cast is there for the library's parameter type; NR_NULLTERM makes it measure the path
  // itself.
  return nr_config(ctx_, NR_SET, NR_PROP_IFILE, const_cast<char *>(path), NR_NULLTERM,
                   nullptr) == NR_SUCCEED;
}

bool OVContext::setLoginTimeout(int32_t seconds) {
  if (ctx_ == nullptr) return false;
  return nr_config(ctx_, NR_SET, NR_PROP_LOGIN_TIMEOUT, &seconds, NR_UNUSED, nullptr) ==
         NR_SUCCEED;
}

// Builds a temporary locale with the character set, makes it the context's locale and drops it
// again. Each step runs only if the one before succeeded, and a null name or a missing context
// gives PW_FAIL.
int OVContext::setCharset(const char *name) {
  if (ctx_ == nullptr || name == nullptr) return PW_FAIL;
  PW_LOCALE *locale = nullptr;
  int rc = pw_loc_alloc(ctx_, &locale);
  if (rc != PW_SUCCEED) return rc;
  rc = pw_locale(ctx_, PW_SET, locale, PW_SYB_CHARSET, const_cast<char *>(name), PW_NULLTERM,
                 nullptr);
  if (rc == PW_SUCCEED) rc = pw_config(ctx_, PW_SET, PW_LOC_PROP, locale, PW_UNUSED, nullptr);
  // Dropped on success and failure alike. An earlier failure takes precedence over the result of
  // the drop.
  const int dropped = pw_loc_drop(ctx_, locale);
  if (rc != PW_SUCCEED) return rc;
  return dropped;
}

void OVContext::addConnection(AsyncConnection *conn) {
  // A connection is listed once however often it is added.
  if (std::find(connections_.begin(), connections_.end(), conn) == connections_.end()) {
    connections_.push_back(conn);
  }
}

// Removing a connection that is not listed changes nothing.
void OVContext::removeConnection(AsyncConnection *conn) {
  connections_.erase(std::remove(connections_.begin(), connections_.end(), conn),
                     connections_.end());
}

// Reads back the pointer that init stored as user data; null when the handle is null or the
// library refuses the query.
OVContext *OVContext::fromHandle(NR_CONTEXT *ctx) {
  if (ctx == nullptr) return nullptr;
  void *owner = nullptr;
  int32_t len = 0;
  if (pw_config(ctx, PW_GET, PW_USERDATA, &owner, sizeof owner, &len) != PW_SUCCEED) {
    return nullptr;
  }
  return static_cast<OVContext *>(owner);
}
