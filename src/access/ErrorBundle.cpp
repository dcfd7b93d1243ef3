// Making, buffering and delivering error bundles.
#include "src/access/ErrorBundle.h"

#include <cstdio>

#include "src/access/CallbackHandler.h"
#include "src/access/OVConnection.h"
#include "src/access/OVContext.h"
#include "src/access/Request.h"
#include "src/core/Trace.h"

// The handler is read from the connection once, at construction, and activate uses this stored
// pointer. The context, connection and handler are plain pointers that the bundle does not own.
ErrorBundle::ErrorBundle(OVContext *context, OVConnection *connection, std::string text,
                         int32_t severity, int kind, int32_t msgno,
                         std::optional<std::string> explanation)
    : context_(context),
      connection_(connection),
      text_(std::move(text)),
      severity_(severity),
      kind_(kind),
      msgno_(msgno),
      handler_(connection != nullptr ? connection->handler() : nullptr),
      explanation_(std::move(explanation)) {}

// Returns a reference to a shared empty string when there is no explanation, so the reference
// stays valid; hasExplanation tells a missing explanation from an empty one.
const std::string &ErrorBundle::explanation() const {
  static const std::string kNone;
  return explanation_ ? *explanation_ : kNone;
}

namespace {

// Builds the bundle class T behind the base pointer. Null text becomes an empty string, because
// constructing a std::string from a null pointer is undefined.
template <class T>
std::unique_ptr<ErrorBundle> Make(OVContext *ctx, OVConnection *conn, const char *text,
                                  int32_t severity, int kind, int32_t msgno,
                                  std::optional<std::string> explanation = std::nullopt) {
  return std::make_unique<T>(ctx, conn, text != nullptr ? text : "", severity, kind, msgno,
                             std::move(explanation));
}

}  // namespace

// The class chosen here fixes the category, and the category later decides in buffer whether the
// message is delivered at once or waits.
std::unique_ptr<ErrorBundle> ErrorBundle::create(NR_CONTEXT *ctx, NR_CONNECTION *conn,
                                                 const char *text, int32_t severity, int kind,
                                                 int32_t msgno) {
  trace(TRACE_MSG, "MSG: Inside ErrorBundle::create");
  OVContext *context = OVContext::fromHandle(ctx);
  OVConnection *connection = OVConnection::fromHandle(conn);
  if (context == nullptr || connection == nullptr) return nullptr;

  std::unique_ptr<ErrorBundle> b;
  if (kind == BUNDLE_SERVER_MESSAGE) {
    // Server messages have two outcomes: class 3 becomes a serious bundle that waits on the
    // connection, and any other class becomes an informational one that is delivered at once.
    if (connection->classifier().classify(severity, msgno) == 3) {
      b = Make<SeriousErrorBundle>(context, connection, text, severity, kind, msgno);
    } else {
      b = Make<InformationalErrorBundle>(context, connection, text, severity, kind, msgno);
    }
  } else if (kind == BUNDLE_CLIENT_MESSAGE) {
    switch (severity) {
      case NR_SV_INFORM:
        b = Make<InformationalErrorBundle>(context, connection, text, severity, kind, msgno);
        break;
      case NR_SV_API_FAIL:
        b = Make<RequestErrorBundle>(context, connection, text, severity, kind, msgno,
                                     "API failure in access to server: Contact Orvane");
        break;
      case NR_SV_RETRY_FAIL:
        return nullptr;  // the library retries these itself
      case NR_SV_RESOURCE_FAIL:
        b = Make<ConnectionErrorBundle>(
            context, connection, text, severity, kind, msgno,
            "Resource failure: Possibly out of memory or file descriptors");
        break;
      case NR_SV_CONFIG_FAIL:
        b = Make<ConnectionErrorBundle>(
            context, connection, text, severity, kind, msgno,
            "Configuration failure: Possibly missing interfaces file or bad login parameters");
        break;
      case NR_SV_COMM_FAIL:
        b = Make<ConnectionErrorBundle>(context, connection, text, severity, kind, msgno,
                                        "Communication failure: Check if server is running");
        break;
      case NR_SV_INTERNAL_FAIL:
        b = Make<SystemErrorBundle>(context, connection, text, severity, kind, msgno,
                                    "Serious internal error in NR-Library: Rerun application");
        break;
      case NR_SV_FATAL:
        b = Make<SystemErrorBundle>(context, connection, text, severity, kind, msgno,
                                    "Fatal error in NR-Library: Rerun application");
        break;
      default:
        // An unlisted level gets the plain class. Its category is BUNDLE_CAT_NONE, not
        // informational, so buffer makes it wait as well.
        b = Make<ErrorBundle>(context, connection, text, severity, kind, msgno);
        break;
    }
  } else {
    return nullptr;
  }
  // The id is taken now because the bundle may be delivered later, when another request is
  // current; -1 means that none was running.
  const Request *running = connection->currentRequest();
  b->setRequestId(running != nullptr ? running->getRequestId() : -1);
  return b;
}

// Accepts null, so the result of create can be passed on without a check.
void ErrorBundle::buffer(std::unique_ptr<ErrorBundle> bundle) {
  if (!bundle) return;
  if (bundle->category() == BUNDLE_CAT_INFORMATIONAL) {
    activate(std::move(bundle));
    return;
  }
  // The pointer is read before the bundle is moved away. A bundle without a connection has nowhere
  // to wait and is destroyed on return.
  OVConnection *conn = bundle->connection();
  if (conn != nullptr) conn->bufferErrorBundle(std::move(bundle));
}

// A bundle whose connection had no handler at construction is destroyed here unheard.
void ErrorBundle::activate(std::unique_ptr<ErrorBundle> bundle) {
  if (!bundle) return;
  CallbackHandler *h = bundle->handler();
  if (h != nullptr) h->notifyError(std::move(bundle));
}

// The category line goes to the trace and the text to standard error, so the two can end up in
// different places.
void ErrorBundle::print() const {
  if (const char *line = categoryLine()) trace(TRACE_MSG, "%s", line);
  std::fprintf(stderr, "\ttext:  %s", text_.c_str());
}
