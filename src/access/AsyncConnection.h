// AsyncConnection: a connection in deferred-I/O mode. It queues requests,
// turns every return code and polled completion into an event of its state
// machine, performs the machine's steps and delivers the messages that
// arrived for it to its handler.
//
// A connection ends its own life: once the machine reaches Disconnected it
// is unregistered from its context at once and deleted when the outermost
// call into it (a post or a completion) returns. Its owner must not delete
// it while it runs, and must forget it once the handler heard
// connectionDropped. Connections still alive when their context is deleted
// are deleted by the context.
#ifndef VKL_ACCESS_ASYNCCONNECTION_H
#define VKL_ACCESS_ASYNCCONNECTION_H

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "src/access/ConnectionStateMachine.h"
#include "src/access/OVConnection.h"
#include "src/access/Request.h"
#include "src/access/ResultBuilder.h"

// One polled completion; only the status is used.
struct EventToken {
  NR_CONNECTION *connection = nullptr;
  NR_COMMAND *command = nullptr;
  int32_t function = 0;
  int32_t status = 0;
};

class AsyncConnection : public OVConnection, private ConnectionActions {
 public:
  // Logs in at once: the connect starts inside the constructor.
  AsyncConnection(OVContext *context, const std::string &user, const std::string &password,
                  const std::string &server, CallbackHandler *handler,
                  SeverityClassifier *classifier, const std::string &appname, bool probe);
  ~AsyncConnection() override;

  bool isAsyncConnection() const override { return true; }
  bool isSyncConnection() const override { return false; }
  Request *currentRequest() const override { return current_.get(); }
  // Destroys the queued requests and disconnects.
  void connectionFailed() override;

  // Queues a command; returns the request (owned by the connection).
  Request *sendCommand(const std::string &text, CallbackHandler *handler);
  Request *sendCommand(const std::string &text, CallbackHandler *handler, int requestId);

  void completionArrived(const EventToken &token);

  int state() const { return machine_->state(); }
  const char *stateName() const { return machine_->stateName(); }
  size_t queuedRequestCount() const { return requestQueue_.size(); }

  // The immediate return code of a library call, as an event.
  void postReturnCode(int32_t code);

 private:
  // Counts the calls into the connection so that it is deleted only when
  // the outermost one returns.
  class Entry {
   public:
    explicit Entry(AsyncConnection *c) : c_(c) { ++c_->depth_; }
    ~Entry();
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;

   private:
    AsyncConnection *c_;
  };

  // Takes every pending bundle. True when one came from the library: the
  // connection is failed and then the handler hears them all. False: the
  // caller queues their activation ahead of its own event.
  bool deliverBundles();

  void doConnect() override;
  void enterAwaitingCommand() override;
  bool hasQueuedRequests() const override { return !requestQueue_.empty(); }
  void enterError() override;
  void doClose() override;
  void doDrop() override;
  void doSend() override;
  void doResults() override;
  void doDetermineResType() override;
  void doProcessResultSet() override;
  void doProcessStatusSet() override;
  void doFetch() override;
  void setOnline() override;
  void finishRequest() override;
  void appendRow() override;
  void markRequestFailed() override;
  void activateTakenBundles(bool deliver) override;

  void processSet(bool status);

  std::unique_ptr<ConnectionStateMachine> machine_;
  std::deque<std::unique_ptr<Request>> requestQueue_;
  std::unique_ptr<Request> current_;
  std::unique_ptr<ResultBuilder> builder_;
  std::deque<std::unique_ptr<ErrorBundle>> taken_;
  int32_t resultType_ = 0;
  bool justConnected_ = false;
  bool registered_ = false;
  bool ended_ = false;
  int depth_ = 0;
};

#endif  // VKL_ACCESS_ASYNCCONNECTION_H
