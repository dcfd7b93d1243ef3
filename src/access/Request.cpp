// Sending a command and collecting its result tables.
#include "src/access/Request.h"

#include "src/access/CallbackHandler.h"
#include "src/access/ResultBuilder.h"
#include "src/core/Trace.h"

CommandRequest::CommandRequest(const std::string &text, CallbackHandler *handler)
    : text_(text), handler_(handler) {}

CommandRequest::~CommandRequest() {
  if (command_ != nullptr) nr_cmd_drop(command_);
}

CallbackHandler *CommandRequest::setHandler(CallbackHandler *h) {
  CallbackHandler *old = handler_;
  handler_ = h;
  return old;
}

int32_t CommandRequest::send(NR_CONNECTION *conn) {
  trace(TRACE_MSG, "MSG: Inside CommandRequest::send");
  // Set before anything can fail, so this status means that sending was tried, not that it worked.
  setStatus(REQUEST_SENT);
  // The command structure is allocated on the first send and reused by later ones; the destructor
  // drops it.
  if (command_ == nullptr && nr_cmd_alloc(conn, &command_) != NR_SUCCEED) {
    command_ = nullptr;
    return NR_FAIL;
  }
  if (nr_command(command_, NR_LANG_CMD, text_.c_str(), NR_NULLTERM, NR_UNUSED) != NR_SUCCEED) {
    return NR_FAIL;
  }
  trace(TRACE_MSG, "MSG: Sending the command...");
  return nr_send(command_);
}

void Request::onFetchedRow(const ResultBuilder &builder) { onRow(builder.makeRow()); }

SequenceRequest::SequenceRequest(const std::string &text, CallbackHandler *handler)
    : CommandRequest(text, handler), sequence_(std::make_unique<Sequence>()) {}

void SequenceRequest::onResultTable(std::unique_ptr<ResultTable> table) {
  if (!table || !sequence_) return;
  // The raw pointer is taken before the move, so that onRow can add to a table the sequence now
  // owns.
  last_ = table.get();
  sequence_->append(std::move(table));
}

void SequenceRequest::onRow(Row &&row) {
  if (last_ != nullptr) last_->addRow(std::move(row));
}

void SequenceRequest::onFetchedRow(const ResultBuilder &builder) {
  if (last_ != nullptr) builder.appendRowTo(*last_);
}

void SequenceRequest::onComplete() {
  // Cleared before the sequence is given away, since it points into it. A second completion finds
  // no sequence and does nothing.
  last_ = nullptr;
  if (!sequence_) return;
  if (CallbackHandler *h = handler()) h->commandCompleted(std::move(sequence_));
  sequence_.reset();
}

void SequenceRequest::setFailed() {
  Request::setFailed();
  // Marks the sequence as well, because that is what the handler receives; this has to happen
  // before onComplete.
  if (sequence_) sequence_->setFailed();
}
