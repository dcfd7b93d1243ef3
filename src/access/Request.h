// Requests: one language command carried through a connection's queue to
// the server. A SequenceRequest gathers the command's result tables in a
// Sequence and hands it to its callback handler when the command is done.
#ifndef VKL_ACCESS_REQUEST_H
#define VKL_ACCESS_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/nr/nr.h"
#include "src/access/ResultTable.h"

class CallbackHandler;
class ResultBuilder;

inline constexpr int REQUEST_NEW = 1;
inline constexpr int REQUEST_QUEUED = 2;
inline constexpr int REQUEST_SENT = 3;

class Request {
 public:
  Request() = default;
  virtual ~Request() = default;
  Request(const Request &) = delete;
  Request &operator=(const Request &) = delete;

  virtual CallbackHandler *handler() const = 0;
  // Returns the previous handler.
  virtual CallbackHandler *setHandler(CallbackHandler *h) = 0;
  virtual NR_COMMAND *command() const = 0;
  virtual const std::string &text() const = 0;
  // Sends the command on conn; the return code of nr_send.
  virtual int32_t send(NR_CONNECTION *conn) = 0;
  virtual void onResultTable(std::unique_ptr<ResultTable> table) = 0;
  virtual void onRow(Row &&row) = 0;
  virtual void onComplete() = 0;
  // The row now in the builder's bound buffers has been fetched; by
  // default it is made into a Row for onRow.
  virtual void onFetchedRow(const ResultBuilder &builder);
  // A fetch failed or the server reported the command failed.
  virtual void setFailed() { failed_ = true; }
  bool failed() const { return failed_; }

  int getRequestId() const { return requestId_; }
  void setRequestId(int id) { requestId_ = id; }
  int status() const { return status_; }
  void setStatus(int s) { status_ = s; }

 private:
  int status_ = REQUEST_NEW;
  int requestId_ = -1;
  bool failed_ = false;
};

class CommandRequest : public Request {
 public:
  CommandRequest(const std::string &text, CallbackHandler *handler);
  ~CommandRequest() override;

  CallbackHandler *handler() const override { return handler_; }
  CallbackHandler *setHandler(CallbackHandler *h) override;
  NR_COMMAND *command() const override { return command_; }
  const std::string &text() const override { return text_; }
  int32_t send(NR_CONNECTION *conn) override;
  void onResultTable(std::unique_ptr<ResultTable>) override {}
  void onRow(Row &&) override {}
  void onComplete() override {}

 private:
  std::string text_;
  CallbackHandler *handler_;  // not owned
  NR_COMMAND *command_ = nullptr;
};

class SequenceRequest : public CommandRequest {
 public:
  SequenceRequest(const std::string &text, CallbackHandler *handler);

  void onResultTable(std::unique_ptr<ResultTable> table) override;
  void onRow(Row &&row) override;
  // Appends the row to the last table's fetched columns, without making a
  // Row of it.
  void onFetchedRow(const ResultBuilder &builder) override;
  // Gives the sequence to the handler's commandCompleted.
  void onComplete() override;
  void setFailed() override;
  const Sequence *sequence() const { return sequence_.get(); }

 private:
  std::unique_ptr<Sequence> sequence_;
  ResultTable *last_ = nullptr;  // in sequence_
};

#endif  // VKL_ACCESS_REQUEST_H
