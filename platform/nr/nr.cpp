// The client connection library: contexts, connections and commands over
// endpoints, every server call deferred until nr_poll completes it.
#include "platform/nr/nr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/nr/Directory.h"
#include "platform/nr/endpoint.h"

namespace {

// Defers each server call until nr_poll completes it. A connect, send, results, fetch or close
// call records one Op on its connection through StartOp and returns NR_PENDING; nr_poll takes the
// Op due first, works out a Completion, delivers its messages and only then writes the caller's
// out-parameters. The endpoint is asked at the start of the call: its login reply waits on the
// connection and its steps wait on the command, where nr_results moves a cursor over them and
// nr_fetch walks the rows of the result reached. A connection holds one Op at a time, so a call
// must be polled to completion before the next begins; nr_close instead replaces whatever is
// outstanding.
struct NrContext;

// A message raised for a connection, delivered in order.
struct Message {
  // Selects the record that is filled and that Deliver passes on; the other stays zeroed.
  bool client = true;
  NR_CLIENTMSG cmsg{};
  NR_SERVERMSG smsg{};
};

// The severity is taken out of msgno itself, so the two cannot disagree. Text too long for the
// record is cut to leave room for the terminator, and msgstringlen counts the bytes kept, not the
// original length.
Message ClientMsg(int32_t msgno, const std::string &text) {
  Message m;
  m.client = true;
  m.cmsg.severity = NR_MSG_LEVEL(msgno);
  m.cmsg.msgnumber = msgno;
  const size_t n = std::min(text.size(), sizeof m.cmsg.msgstring - 1);
  std::memcpy(m.cmsg.msgstring, text.data(), n);
  m.cmsg.msgstring[n] = '\0';
  m.cmsg.msgstringlen = static_cast<int32_t>(n);
  return m;
}

// The step must satisfy IsMessage: anything that is not a ClientMessage is read as a server
// message. Level and number are packed into one msgno here, and ClientMsg takes the severity back
// out of it.
Message FromStep(const nr::Step &s) {
  if (s.kind == nr::Step::Kind::ClientMessage) {
    return ClientMsg(NR_MSGNO(s.clientMessage.level, s.clientMessage.number),
                     s.clientMessage.text);
  }
  Message m;
  m.client = false;
  m.smsg.msgnumber = s.serverMessage.number;
  m.smsg.severity = s.serverMessage.severity;
  m.smsg.state = s.serverMessage.state;
  const size_t n = std::min(s.serverMessage.text.size(), sizeof m.smsg.text - 1);
  std::memcpy(m.smsg.text, s.serverMessage.text.data(), n);
  m.smsg.text[n] = '\0';
  m.smsg.textlen = static_cast<int32_t>(n);
  return m;
}

bool IsMessage(const nr::Step &s) {
  return s.kind == nr::Step::Kind::ServerMessage || s.kind == nr::Step::Kind::ClientMessage;
}

// One outstanding deferred call.
struct Op {
  int32_t func = 0;
  NR_COMMAND *cmd = nullptr;
  int64_t due = 0;
  uint64_t seq = 0;
  bool delayed = false;    // started with a delay
  bool realClock = false;  // started under the real clock
  // This pointer and the next belong to the caller and are written at the poll, not at the call,
  // so they must stay valid until the completion comes back.
  int32_t *restype = nullptr;  // nr_results
  int32_t *rows = nullptr;     // nr_fetch
};

// A column binding of the current result.
struct Binding {
  // Stays false when nr_bind is given a null buffer; a fetch then leaves copied and indicator
  // alone too.
  bool bound = false;
  void *buffer = nullptr;
  // In bytes, from the maxlength of the format given to nr_bind; a negative value counts as 0.
  int32_t capacity = 0;
  int32_t *copied = nullptr;
  int16_t *indicator = nullptr;
};

// None means no current result: before the first nr_results, after the last one, or after a
// cancel. Bare is a result without columns, which can be neither described nor fetched.
enum class ResultKind { None, Rows, Status, Bare };

// Held by contexts and connections alike. For client and server messages an empty slot on the
// connection falls back to the context's; the challenge routine is looked up on the connection
// alone.
struct Routines {
  NR_CLIENTMSG_FUNC client = nullptr;
  NR_SERVERMSG_FUNC server = nullptr;
  NR_NOTIF_FUNC notification = nullptr;
  NR_CHALLENGE_FUNC challenge = nullptr;
};

// With either marker length the buffer must end in a zero byte. A counted length copies exactly
// that many bytes, embedded zeros included; a null buffer or any other negative length gives an
// empty string.
std::string TextArg(const void *buffer, int32_t len) {
  if (buffer == nullptr) return {};
  const char *p = static_cast<const char *>(buffer);
  if (len == NR_NULLTERM || len == NR_UNUSED) return std::string(p);
  if (len < 0) return {};
  return std::string(p, static_cast<size_t>(len));
}

// Leaves out untouched on failure, which lets nr_con_props pass a stored property directly. The
// memcpy asks no alignment of the caller's buffer.
bool IntArg(const void *buffer, int32_t len, int32_t &out) {
  if (buffer == nullptr) return false;
  if (len != NR_UNUSED && len != static_cast<int32_t>(sizeof(int32_t))) return false;
  std::memcpy(&out, buffer, sizeof out);
  return true;
}

// Writes nothing on failure. A buffer longer than four bytes is accepted, but only its first four
// are written.
bool PutInt(void *buffer, int32_t len, int32_t *outlen, int32_t v) {
  if (buffer == nullptr) return false;
  if (len != NR_UNUSED && len < static_cast<int32_t>(sizeof(int32_t))) return false;
  std::memcpy(buffer, &v, sizeof v);
  if (outlen != nullptr) *outlen = sizeof v;
  return true;
}

// outlen receives the full length even when the text is cut, so the caller can tell. With len 4
// and the value "abcdef" the buffer gets "abc" and a terminator, and outlen gets 6.
bool PutText(void *buffer, int32_t len, int32_t *outlen, const std::string &v) {
  if (buffer == nullptr || len < 1) return false;
  const size_t n = std::min(v.size(), static_cast<size_t>(len - 1));
  std::memcpy(buffer, v.data(), n);
  static_cast<char *>(buffer)[n] = '\0';
  if (outlen != nullptr) *outlen = static_cast<int32_t>(v.size());
  return true;
}

}  // namespace

// The text is set by nr_command and used up by nr_send, which stores the steps that answer it. The
// link to the connection is weak because a command may outlast its connection; it is freed by
// nr_cmd_drop alone.
struct nr_command_s {
  NR_COMMAND *handle = nullptr;  // what the caller names it by
  std::weak_ptr<nr_connection> conn;
  bool hasText = false;
  std::string text;
  // The command being answered: its steps and how far nr_results got.
  bool executing = false;
  nr::Steps steps;
  // Index of the next step to play, so it already stands past the step of the current result.
  size_t cursor = 0;
  // The current result.
  ResultKind result = ResultKind::None;
  // Index into steps of the current result. Fetch and describe read through it, so steps must not
  // change while a result is current.
  size_t resultStep = 0;
  // Counts from 0. For a status result, a value above 0 means its single row has been taken.
  size_t nextRow = 0;
  // One slot per column, made afresh for each result, so bindings do not carry over to the next
  // one.
  std::vector<Binding> binds;

  // The pointer leads into steps and is no longer valid once CancelCommand clears them.
  const nr::Rows *rows() const {
    return result == ResultKind::Rows ? &steps[resultStep].rows : nullptr;
  }
  size_t columnCount() const {
    if (result == ResultKind::Rows) return rows()->columns.size();
    return result == ResultKind::Status ? 1 : 0;
  }
};

// Owned by LiveConnections() and by the context's conns. Calls that start from a connection handle
// hold one more reference, so a routine that drops the connection in mid-call leaves the object
// readable, with dropped set.
struct nr_connection : std::enable_shared_from_this<nr_connection> {
  NR_CONNECTION *handle = nullptr;  // what the caller names it by
  // Not owning; nr_exit drops the context's connections before it lets the context go.
  NrContext *ctx = nullptr;
  NR_CONTEXT *pw = nullptr;
  bool dropped = false;
  void *userdata = nullptr;
  std::string user, password, appname;
  int32_t packetSize = 0;
  // Only the value 1 turns the challenge on; other integers are stored but act as off.
  int32_t challengeOn = 0;
  Routines routines;

  std::string server;
  std::shared_ptr<nr::Endpoint> endpoint;
  bool connected = false;
  // Set by Lose and cleared by the next nr_connect that finds its server. It lets Ready tell a
  // lost connection from one that was never opened.
  bool lost = false;
  // The endpoint's answer, taken during nr_connect and acted on by CompleteConnect.
  nr::LoginReply login;
  // Decided in nr_connect from the reply's delay, not measured at the poll.
  bool loginTimedOut = false;

  // op means something only while this is true.
  bool hasOp = false;
  Op op;
  uint64_t closes = 0;  // nr_close calls so far
  // The objects themselves, not their handles, and not owned: nr_cmd_drop deletes them.
  std::set<NR_COMMAND *> commands;

  // The password must not outlive the connection in freed memory.
  ~nr_connection() { std::fill(password.begin(), password.end(), '\0'); }
};

namespace {

struct NrContext {
  NR_CONTEXT *pw = nullptr;
  std::string ifile;
  int32_t loginTimeout = 60;
  Routines routines;
  std::vector<std::shared_ptr<nr_connection>> conns;
  uint64_t seq = 0;
  // The real clock's last reading for a completion of this context.
  int64_t lastNow = 0;
};

// Contexts by their common-services context. Each context is used by one
// thread at a time, but different threads may use different contexts.
std::mutex g_ctxMu;
// Made on first use and never destroyed, so it stays usable while other static objects are torn
// down at exit. The caller must hold g_ctxMu.
std::unordered_map<NR_CONTEXT *, std::shared_ptr<NrContext>> &Contexts() {
  static auto *m = new std::unordered_map<NR_CONTEXT *, std::shared_ptr<NrContext>>;
  return *m;
}

// The shared pointer keeps the context in memory after the lock is released, even if its entry is
// erased meanwhile.
std::shared_ptr<NrContext> FindContext(NR_CONTEXT *ctx) {
  std::lock_guard<std::mutex> lock(g_ctxMu);
  auto it = Contexts().find(ctx);
  return it == Contexts().end() ? nullptr : it->second;
}

// Must be asked again after a routine or an endpoint has run, since either may have dropped the
// connection.
bool Alive(const nr_connection *c) { return c != nullptr && !c->dropped; }

// The handles callers hold are tokens drawn from one counter, never the
// objects' addresses, and never issued twice: a handle whose connection or
// command has been dropped is found in no table, so a call with it fails
// and reads nothing freed, and it can never come to name a newer object.
// The tables are shared by all contexts, whatever threads use them.
std::mutex g_handleMu;
// Raised before use, so the first token is 1 and no handle is null. Guarded by g_handleMu.
uintptr_t g_lastHandle = 0;
std::unordered_map<uintptr_t, std::shared_ptr<nr_connection>> &LiveConnections() {
  static auto *m = new std::unordered_map<uintptr_t, std::shared_ptr<nr_connection>>;
  return *m;
}
// The table does not own its commands, so an entry must be removed before its command is freed.
std::unordered_map<uintptr_t, NR_COMMAND *> &LiveCommands() {
  static auto *m = new std::unordered_map<uintptr_t, NR_COMMAND *>;
  return *m;
}

// Turns a handle back into its table key; the handle is never followed as a pointer.
template <typename Handle>
uintptr_t TokenOf(Handle *handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

// Registers a new connection under a fresh handle; false when the table
// cannot take it.
bool AddConnection(const std::shared_ptr<nr_connection> &conn) {
  std::lock_guard<std::mutex> lock(g_handleMu);
  try {
    // The number is used up even if the insertion fails, which leaves a gap but never a repeat.
    const uintptr_t token = ++g_lastHandle;
    LiveConnections().emplace(token, conn);
    conn->handle = reinterpret_cast<NR_CONNECTION *>(token);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The live connection a handle names (kept alive by the result), or null.
std::shared_ptr<nr_connection> FindConnection(NR_CONNECTION *handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_handleMu);
  auto it = LiveConnections().find(TokenOf(handle));
  return it == LiveConnections().end() ? nullptr : it->second;
}

// Draws on the same counter as connections, so one token never names both a connection and a
// command. On failure the caller still owns the command.
bool AddCommand(NR_COMMAND *cmd) {
  std::lock_guard<std::mutex> lock(g_handleMu);
  try {
    const uintptr_t token = ++g_lastHandle;
    LiveCommands().emplace(token, cmd);
    cmd->handle = reinterpret_cast<NR_COMMAND *>(token);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The live command a handle names, or null. Only the thread using its
// context drops it, so it stays valid for that thread's call.
NR_COMMAND *FindCommand(NR_COMMAND *handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_handleMu);
  auto it = LiveCommands().find(TokenOf(handle));
  return it == LiveCommands().end() ? nullptr : it->second;
}

// This also gives up the table's reference to the connection; the caller must hold another if it
// goes on using it.
void ForgetHandle(NR_CONNECTION *handle) {
  std::lock_guard<std::mutex> lock(g_handleMu);
  LiveConnections().erase(TokenOf(handle));
}

void ForgetHandle(NR_COMMAND *handle) {
  std::lock_guard<std::mutex> lock(g_handleMu);
  LiveCommands().erase(TokenOf(handle));
}

// Delivers messages to the routines in order; stops if a routine dropped
// the connection, since nothing may name it afterwards.
void Deliver(const std::shared_ptr<nr_connection> &conn, const std::vector<Message> &msgs) {
  for (const Message &m : msgs) {
    if (!Alive(conn.get())) return;
    if (m.client) {
      // Looked up for each message, so a routine that changes the callbacks affects the very next
      // message. With no routine in either place the message is discarded.
      NR_CLIENTMSG_FUNC f = conn->routines.client ? conn->routines.client
                                                  : conn->ctx->routines.client;
      // The routine gets its own copy and may write to it without altering the list.
      NR_CLIENTMSG rec = m.cmsg;
      if (f != nullptr) f(conn->pw, conn->handle, &rec);
    } else {
      NR_SERVERMSG_FUNC f = conn->routines.server ? conn->routines.server
                                                  : conn->ctx->routines.server;
      NR_SERVERMSG rec = m.smsg;
      if (f != nullptr) f(conn->pw, conn->handle, &rec);
    }
  }
}

// Used for calls refused on the spot, whose message comes during the call and not at a poll. The
// routine may drop the connection, so callers return afterwards without touching conn.
void RaiseNow(nr_connection *conn, int32_t msgno, const std::string &text) {
  Deliver(conn->shared_from_this(), {ClientMsg(msgno, text)});
}

// When a completion started now is due. One without a delay is due at
// once, and its time only decides its turn against a delayed one: while no
// delayed completion is outstanding in the context, the last reading of
// the real clock (never later than now, never earlier than the due time of
// an earlier completion without a delay) gives it the same turn as a fresh
// reading would, without reading the clock once per call.
int64_t DueTime(NrContext &ctx, int64_t delay) {
  bool read = delay > 0 || nr::virtualTime();
  for (size_t i = 0; !read && i < ctx.conns.size(); ++i) {
    const nr_connection &p = *ctx.conns[i];
    read = p.hasOp && (p.op.delayed || !p.op.realClock);
  }
  if (!read) return ctx.lastNow;
  const int64_t now = nr::nowMs();
  if (!nr::virtualTime()) ctx.lastNow = std::max(ctx.lastNow, now);
  return now + std::max<int64_t>(delay, 0);
}

void StartOp(nr_connection *conn, int32_t func, NR_COMMAND *cmd, int64_t delay) {
  conn->hasOp = false;  // the call this one replaces decides no turn
  const int64_t due = DueTime(*conn->ctx, delay);
  conn->hasOp = true;
  conn->op = Op{};
  conn->op.func = func;
  conn->op.cmd = cmd;
  conn->op.due = due;
  conn->op.delayed = delay > 0;
  conn->op.realClock = !nr::virtualTime();
  conn->op.seq = ++conn->ctx->seq;
}

// Leaves text and hasText alone, so a command text that was set but not yet sent survives.
void CancelCommand(NR_COMMAND *cmd) {
  cmd->executing = false;
  cmd->steps.clear();
  cmd->cursor = 0;
  cmd->result = ResultKind::None;
  cmd->binds.clear();
}

// The connection went away under a call: messages say so and the call fails.
void Lose(nr_connection *conn, std::vector<Message> &msgs) {
  conn->lost = true;
  conn->connected = false;
  conn->endpoint.reset();
  // This also clears the steps of the command being completed, so callers return at once and use
  // no reference into them. The commands stay allocated and can be used after a new connect.
  for (NR_COMMAND *c : conn->commands) CancelCommand(c);
  msgs.push_back(ClientMsg(NR_MSG_CONNECTION_LOST,
                           "nr_poll(): the connection to the server was lost."));
}

// Checks shared by the calls that talk to a connected server; false means
// the call is refused with *rc (a busy refusal raises no message).
bool Ready(nr_connection *conn, const char *call, int32_t &rc) {
  // Tested first, so that a busy connection is answered without running any routine.
  if (conn->hasOp) {
    rc = NR_BUSY;
    return false;
  }
  // Must come before the test of connected: Lose clears that flag as well, and the message would
  // otherwise say only that the connection is not open.
  if (conn->lost) {
    rc = NR_FAIL;
    RaiseNow(conn, NR_MSG_CONNECTION_LOST,
             std::string(call) + ": the connection to the server has been lost.");
    return false;
  }
  if (!conn->connected) {
    rc = NR_FAIL;
    RaiseNow(conn, NR_MSG_USAGE, std::string(call) + ": the connection is not open.");
    return false;
  }
  return true;
}

// Returns an unowned pointer, which holds only until the connection is dropped. Null also covers a
// command whose connection has already gone.
nr_connection *CommandConnection(NR_COMMAND *cmd) {
  if (cmd == nullptr) return nullptr;
  auto c = cmd->conn.lock();
  return Alive(c.get()) ? c.get() : nullptr;
}

// What a completion does, worked out when the poll takes it; commit writes
// the out-parameters just before the completion is returned.
struct Completion {
  int32_t status = NR_FAIL;
  std::vector<Message> msgs;
  std::function<void()> commit;
  // A fetched row, written into the command's bindings as the commit is:
  // a fetch that delivers a row raises no message, so no routine runs in
  // between and the row and bindings are still the ones in place now.
  NR_COMMAND *fetched = nullptr;
  const nr::RowCells *row = nullptr;  // null: the status row
  int32_t *rowsOut = nullptr;
};

Completion CompleteConnect(nr_connection *conn) {
  Completion c;
  // The reply counts as never received, so the messages it carries are not delivered either.
  if (conn->loginTimedOut) {
    conn->endpoint.reset();
    c.msgs.push_back(ClientMsg(NR_MSG_LOGIN_TIMEOUT,
                               "nr_connect(): no answer from the server within the login time-out."));
    return c;
  }
  for (const nr::Step &s : conn->login.messages) {
    if (IsMessage(s)) c.msgs.push_back(FromStep(s));
  }
  if (conn->login.lost) {
    Lose(conn, c.msgs);
    return c;
  }
  bool accepted = conn->login.accepted && conn->endpoint != nullptr;
  // A challenge withdraws the acceptance until checkAnswer grants it again. Without the property
  // set to 1 and a routine on the connection, the login is refused.
  if (accepted && !conn->login.challenge.empty()) {
    accepted = false;
    NR_CHALLENGE_FUNC f = conn->routines.challenge;
    if (conn->challengeOn == 1 && f != nullptr) {
      std::vector<uint8_t> answer(256);
      int32_t answerlen = 0;
      int32_t msgid = 0;
      NR_DATAFMT fmt{};
      // The answer length is checked before the resize relies on it. The connection and its
      // endpoint are checked again because the routine is the caller's code and may have dropped
      // the connection.
      if (f(conn->handle, &msgid, &fmt, conn->login.challenge.data(),
            static_cast<int32_t>(conn->login.challenge.size()), answer.data(),
            static_cast<int32_t>(answer.size()), &answerlen) == NR_SUCCEED &&
          answerlen >= 0 && answerlen <= static_cast<int32_t>(answer.size()) &&
          Alive(conn) && conn->endpoint != nullptr) {
        answer.resize(static_cast<size_t>(answerlen));
        accepted = conn->endpoint->checkAnswer(conn->login.challenge, answer);
      }
    }
  }
  // Dropped during the challenge: nothing more is raised, and nr_poll reports NR_INTERRUPT.
  if (!Alive(conn)) return c;
  if (accepted) {
    conn->connected = true;
    c.status = NR_SUCCEED;
  } else {
    conn->endpoint.reset();
    c.msgs.push_back(ClientMsg(NR_MSG_LOGIN_REFUSED,
                               "nr_connect(): the server refused the login."));
  }
  return c;
}

// Plays steps up to and including the next result, gathering messages on the way. For the steps
// message, delay, rows, status, the first call gives the message and NR_RES_ROWS with the cursor
// at 3, the second gives NR_RES_STATUS with the cursor at 4, and the third completes with
// NR_END_RESULTS.
Completion CompleteResults(nr_connection *conn, NR_COMMAND *cmd, int32_t *restype) {
  Completion c;
  while (cmd->cursor < cmd->steps.size()) {
    // Moved on before the step is handled, so the next call resumes after it.
    const size_t at = cmd->cursor++;
    const nr::Step &s = cmd->steps[at];
    switch (s.kind) {
      case nr::Step::Kind::ServerMessage:
      case nr::Step::Kind::ClientMessage:
        c.msgs.push_back(FromStep(s));
        break;
      case nr::Step::Kind::Delay:
        break;  // already waited for when the call started
      case nr::Step::Kind::Drop:
        Lose(conn, c.msgs);
        return c;
      case nr::Step::Kind::Rows:
      case nr::Step::Kind::Status:
      case nr::Step::Kind::ResultType: {
        cmd->result = s.kind == nr::Step::Kind::Rows     ? ResultKind::Rows
                      : s.kind == nr::Step::Kind::Status ? ResultKind::Status
                                                         : ResultKind::Bare;
        // The result kind and this index must both be set before columnCount() is asked below,
        // since it reads the columns through them. Rows of the previous result that were not
        // fetched are simply passed over.
        cmd->resultStep = at;
        cmd->nextRow = 0;
        cmd->binds.assign(cmd->columnCount(), Binding{});
        const int32_t type = s.kind == nr::Step::Kind::Rows     ? NR_RES_ROWS
                             : s.kind == nr::Step::Kind::Status ? NR_RES_STATUS
                                                                : s.resultType;
        c.status = NR_SUCCEED;
        c.commit = [restype, type] {
          if (restype != nullptr) *restype = type;
        };
        return c;
      }
    }
  }
  // Ends the command, so nr_command accepts a new text. Messages that followed the last result are
  // still delivered, but restype is not written.
  CancelCommand(cmd);
  c.status = NR_END_RESULTS;
  return c;
}

Completion CompleteFetch(nr_connection *conn, NR_COMMAND *cmd, int32_t *rowsOut) {
  Completion c;
  auto setRows = [rowsOut](int32_t n) {
    return [rowsOut, n] {
      if (rowsOut != nullptr) *rowsOut = n;
    };
  };
  const nr::RowCells *row = nullptr;
  if (cmd->result == ResultKind::Status) {
    if (cmd->nextRow > 0) {
      c.status = NR_END_DATA;
      c.commit = setRows(0);
      return c;
    }
  } else if (cmd->result == ResultKind::Rows) {
    const nr::Rows &r = *cmd->rows();
    const auto at = static_cast<int64_t>(cmd->nextRow);
    if (at == r.dropAtRow) {
      Lose(conn, c.msgs);
      return c;
    }
    if (at == r.failAtRow) {
      ++cmd->nextRow;
      c.status = r.failStatus;
      c.commit = setRows(0);
      return c;
    }
    if (cmd->nextRow >= r.rows.size()) {
      c.status = NR_END_DATA;
      c.commit = setRows(0);
      return c;
    }
    row = &r.rows[cmd->nextRow];
  } else {
    c.status = NR_END_DATA;
    c.commit = setRows(0);
    return c;
  }
  ++cmd->nextRow;
  c.status = NR_SUCCEED;
  c.fetched = cmd;
  c.row = row;
  c.rowsOut = rowsOut;
  return c;
}

// One cell into its binding: at most the bound capacity, its length and
// its null indicator.
void WriteCell(const Binding &b, const nr::Cell &cell) {
  int32_t n = 0;
  if (cell && b.buffer != nullptr) {
    n = static_cast<int32_t>(std::min<size_t>(cell->size(), std::max(b.capacity, 0)));
    std::memcpy(b.buffer, cell->data(), static_cast<size_t>(n));
  }
  if (b.copied != nullptr) *b.copied = n;
  if (b.indicator != nullptr) *b.indicator = cell ? 0 : -1;
}

// Writes the fetched row (see Completion) into the bindings; a column past
// the row's cells reads null.
void CommitFetch(const Completion &c) {
  const NR_COMMAND *cmd = c.fetched;
  const nr::Cell none = nr::cellNull();
  const nr::Cell status = c.row == nullptr ? nr::cellInt(cmd->steps[cmd->resultStep].status) : none;
  for (size_t i = 0; i < cmd->binds.size(); ++i) {
    const Binding &b = cmd->binds[i];
    if (!b.bound) continue;
    if (c.row == nullptr) {
      WriteCell(b, i == 0 ? status : none);
    } else {
      WriteCell(b, i < c.row->size() ? (*c.row)[i] : none);
    }
  }
  if (c.rowsOut != nullptr) *c.rowsOut = 1;
}

// A connection without an endpoint, such as one already lost, closes successfully. If the endpoint
// returns any other status, the connection keeps its endpoint and its connected state.
Completion CompleteClose(nr_connection *conn) {
  Completion c;
  c.status = conn->endpoint ? conn->endpoint->close() : NR_SUCCEED;
  if (!Alive(conn)) return c;
  if (c.status == NR_SUCCEED) {
    conn->connected = false;
    conn->endpoint.reset();
    for (NR_COMMAND *cmd : conn->commands) CancelCommand(cmd);
  }
  return c;
}

// Commands are detached but not freed: their handles stay in the table, calls through them fail
// for want of a connection, and the caller still has to drop each one.
void DropConnection(NrContext &ctx, nr_connection *conn) {
  ForgetHandle(conn->handle);
  conn->dropped = true;
  conn->hasOp = false;
  conn->endpoint.reset();
  for (NR_COMMAND *c : conn->commands) CancelCommand(c);
  conn->commands.clear();
  // Left until last, because in nr_exit this list holds the final reference and conn is freed by
  // the erase.
  auto &v = ctx.conns;
  v.erase(std::remove_if(v.begin(), v.end(), [conn](const auto &p) { return p.get() == conn; }),
          v.end());
}

// Out-of-range datatypes describe as character columns: nothing here ever
// makes one, but an endpoint may.
void Describe(const NR_COMMAND *cmd, size_t col, NR_DATAFMT *fmt) {
  // These defaults describe the nameless integer column of a status result.
  std::string name;
  int32_t type = NR_TYPE_INT;
  int32_t width = 4;
  if (cmd->result == ResultKind::Rows) {
    const nr::Column &c = cmd->rows()->columns[col];
    name = c.name;
    type = c.datatype;
    width = c.maxlength > 0 ? c.maxlength : nr::defaultWidth(c.datatype);
  }
  std::memset(fmt, 0, sizeof *fmt);
  const size_t n = std::min(name.size(), sizeof fmt->name);
  std::memcpy(fmt->name, name.data(), n);
  // A name that fills the field gets no terminator, and namelen gives the full length even when
  // the field holds only part of the name.
  if (n < sizeof fmt->name) fmt->name[n] = '\0';
  fmt->namelen = static_cast<int32_t>(name.size());
  fmt->datatype = type;
  fmt->maxlength = width;
  fmt->count = 1;
}

}  // namespace

extern "C" {

int32_t nr_init(NR_CONTEXT *ctx, int32_t version) {
  if (ctx == nullptr || version != NR_VERSION_112) return NR_FAIL;
  // Held over both the lookup and the insertion, so two threads cannot each create the same
  // context. A repeated call succeeds and keeps the existing settings.
  std::lock_guard<std::mutex> lock(g_ctxMu);
  auto &m = Contexts();
  if (m.count(ctx) != 0) return NR_SUCCEED;
  auto c = std::shared_ptr<NrContext>(new (std::nothrow) NrContext);
  if (!c) return NR_FAIL;
  c->pw = ctx;
  m[ctx] = c;
  return NR_SUCCEED;
}

int32_t nr_exit(NR_CONTEXT *ctx, int32_t /*option*/) {
  // This reference keeps the context in memory while its connections, which point back to it, are
  // dropped one by one.
  auto c = FindContext(ctx);
  if (!c) return NR_FAIL;
  while (!c->conns.empty()) DropConnection(*c, c->conns.back().get());
  // Taken only now because FindContext locks the same non-recursive mutex, and so that dropping
  // the connections above runs no endpoint destructor under it.
  std::lock_guard<std::mutex> lock(g_ctxMu);
  Contexts().erase(ctx);
  return NR_SUCCEED;
}

// A non-null handle selects that connection's routines, and ctx is then ignored. func is the
// address of a variable holding the function pointer, read for NR_SET and written for NR_GET; a
// null func with NR_SET clears the slot.
int32_t nr_callback(NR_CONTEXT *ctx, NR_CONNECTION *handle, int32_t action, int32_t kind,
                    void *func) {
  Routines *r = nullptr;
  std::shared_ptr<NrContext> c;
  const auto keep = FindConnection(handle);
  nr_connection *conn = keep.get();
  if (handle != nullptr) {
    if (!Alive(conn)) return NR_FAIL;
    r = &conn->routines;
  } else {
    c = FindContext(ctx);
    if (!c) return NR_FAIL;
    r = &c->routines;
  }
  // Refused because CompleteConnect never looks for a challenge routine on the context.
  if (kind == NR_CB_CHALLENGE && handle == nullptr) return NR_FAIL;
  auto access = [action, func](auto &slot) {
    using F = std::remove_reference_t<decltype(slot)>;
    if (action == NR_SET) {
      F f = nullptr;
      if (func != nullptr) std::memcpy(&f, func, sizeof f);
      slot = f;
      return NR_SUCCEED;
    }
    if (action == NR_GET && func != nullptr) {
      std::memcpy(func, &slot, sizeof slot);
      return NR_SUCCEED;
    }
    return NR_FAIL;
  };
  switch (kind) {
    case NR_CB_SERVERMSG:
      return access(r->server);
    case NR_CB_CLIENTMSG:
      return access(r->client);
    case NR_CB_NOTIFICATION:
      return access(r->notification);
    case NR_CB_CHALLENGE:
      return access(r->challenge);
    default:
      return NR_FAIL;
  }
}

int32_t nr_config(NR_CONTEXT *ctx, int32_t action, int32_t property, void *buffer,
                  int32_t buflen, int32_t *outlen) {
  auto c = FindContext(ctx);
  if (!c || (action != NR_SET && action != NR_GET)) return NR_FAIL;
  const bool set = action == NR_SET;
  int32_t v = 0;
  switch (property) {
    // Kept by the common-services context rather than here, so it is shared with direct users of
    // pw_config.
    case NR_PROP_USERDATA:
      return pw_config(ctx, set ? PW_SET : PW_GET, PW_USERDATA, buffer, buflen, outlen) ==
                     PW_SUCCEED
                 ? NR_SUCCEED
                 : NR_FAIL;
    case NR_PROP_IO_MODE:
      if (!set) return PutInt(buffer, buflen, outlen, NR_IO_DEFERRED) ? NR_SUCCEED : NR_FAIL;
      // Only deferred I/O is offered; every call completes through nr_poll.
      return IntArg(buffer, buflen, v) && v == NR_IO_DEFERRED ? NR_SUCCEED : NR_FAIL;
    case NR_PROP_IFILE:
      // Read by nr_connect at each call, so a new value also applies to connections allocated
      // earlier.
      if (!set) return PutText(buffer, buflen, outlen, c->ifile) ? NR_SUCCEED : NR_FAIL;
      if (buffer == nullptr) return NR_FAIL;
      c->ifile = TextArg(buffer, buflen);
      return NR_SUCCEED;
    case NR_PROP_LOGIN_TIMEOUT:
      if (!set) return PutInt(buffer, buflen, outlen, c->loginTimeout) ? NR_SUCCEED : NR_FAIL;
      if (!IntArg(buffer, buflen, v)) return NR_FAIL;
      c->loginTimeout = v;
      return NR_SUCCEED;
    default:
      return NR_FAIL;
  }
}

int32_t nr_con_alloc(NR_CONTEXT *ctx, NR_CONNECTION **conn) {
  if (conn == nullptr) return NR_FAIL;
  *conn = nullptr;
  auto c = FindContext(ctx);
  if (!c) return NR_FAIL;
  auto p = std::shared_ptr<nr_connection>(new (std::nothrow) nr_connection);
  if (!p) return NR_FAIL;
  p->ctx = c.get();
  p->pw = ctx;
  if (!AddConnection(p)) return NR_FAIL;
  try {
    c->conns.push_back(p);
  } catch (const std::bad_alloc &) {
    // Without this the handle table would keep a connection that belongs to no context's list.
    ForgetHandle(p->handle);
    return NR_FAIL;
  }
  *conn = p->handle;
  return NR_SUCCEED;
}

int32_t nr_con_props(NR_CONNECTION *handle, int32_t action, int32_t property, void *buffer,
                     int32_t buflen, int32_t *outlen) {
  const auto keep = FindConnection(handle);
  nr_connection *conn = keep.get();
  if (!Alive(conn) || (action != NR_SET && action != NR_GET)) return NR_FAIL;
  const bool set = action == NR_SET;
  // The switch points one of these two at the chosen field, and the code after it reads or writes
  // through that pointer. The login fields are read when nr_connect is called, so later changes
  // wait for the next login.
  std::string *text = nullptr;
  int32_t *num = nullptr;
  switch (property) {
    case NR_CPROP_USERDATA:
      // An address is kept whole; any other length would cut it.
      if (buffer == nullptr || buflen != static_cast<int32_t>(sizeof(void *))) return NR_FAIL;
      if (set) {
        std::memcpy(&conn->userdata, buffer, sizeof(void *));
      } else {
        std::memcpy(buffer, &conn->userdata, sizeof(void *));
        if (outlen != nullptr) *outlen = sizeof(void *);
      }
      return NR_SUCCEED;
    case NR_CPROP_USERNAME:
      text = &conn->user;
      break;
    case NR_CPROP_PASSWORD:
      text = &conn->password;
      break;
    case NR_CPROP_APPNAME:
      text = &conn->appname;
      break;
    case NR_CPROP_PACKETSIZE:
      num = &conn->packetSize;
      break;
    case NR_CPROP_CHALLENGE:
      num = &conn->challengeOn;
      break;
    default:
      return NR_FAIL;
  }
  if (text != nullptr) {
    if (!set) {
      // The password is never read back.
      if (property == NR_CPROP_PASSWORD) return NR_FAIL;
      return PutText(buffer, buflen, outlen, *text) ? NR_SUCCEED : NR_FAIL;
    }
    if (buffer == nullptr) return NR_FAIL;
    *text = TextArg(buffer, buflen);
    return NR_SUCCEED;
  }
  if (!set) return PutInt(buffer, buflen, outlen, *num) ? NR_SUCCEED : NR_FAIL;
  return IntArg(buffer, buflen, *num) ? NR_SUCCEED : NR_FAIL;
}

int32_t nr_connect(NR_CONNECTION *handle, const char *server, int32_t len) {
  const auto keep = FindConnection(handle);
  nr_connection *conn = keep.get();
  if (!Alive(conn)) return NR_FAIL;
  if (conn->hasOp) return NR_BUSY;
  if (conn->connected) {
    RaiseNow(conn, NR_MSG_USAGE, "nr_connect(): the connection is already open.");
    return NR_FAIL;
  }
  const std::string name = TextArg(server, len);
  if (name.empty()) {
    RaiseNow(conn, NR_MSG_USAGE, "nr_connect(): no server name given.");
    return NR_FAIL;
  }
  int32_t msgno = 0;
  std::string text;
  // On failure this supplies the message number and text that are raised below; no Op is started
  // and the connection is left as it was.
  auto ep = nr::detail::resolve(name, conn->ctx->ifile, msgno, text);
  if (!ep) {
    RaiseNow(conn, msgno, text);
    return NR_FAIL;
  }
  conn->server = name;
  conn->lost = false;
  conn->endpoint = ep;
  nr::LoginRequest req{name,          conn->user, conn->password, conn->appname,
                       conn->packetSize, conn->challengeOn == 1};
  // The endpoint answers at once; its delay only moves the due time of the completion.
  conn->login = ep->login(req);
  // The request carries its own copy of the password, which the connection's destructor would not
  // reach.
  std::fill(req.password.begin(), req.password.end(), '\0');
  if (!Alive(conn)) return NR_FAIL;
  // Widened to 64 bits before the multiplication, with -1 for no limit. A time-out of 60 gives
  // 60000 ms: a reply delayed by 75000 completes as timed out after 60000, while one delayed by
  // exactly 60000 is still in time.
  const int64_t limit =
      conn->ctx->loginTimeout > 0 ? static_cast<int64_t>(conn->ctx->loginTimeout) * 1000 : -1;
  conn->loginTimedOut = limit >= 0 && conn->login.delayMs > limit;
  StartOp(conn, NR_FN_CONNECT, nullptr, conn->loginTimedOut ? limit : conn->login.delayMs);
  return NR_PENDING;
}

int32_t nr_close(NR_CONNECTION *handle, int32_t /*option*/) {
  const auto keep = FindConnection(handle);
  nr_connection *conn = keep.get();
  if (!Alive(conn)) return NR_FAIL;
  // A close may overtake any other outstanding call, but not an earlier close.
  if (conn->hasOp && conn->op.func == NR_FN_CLOSE) return NR_BUSY;
  // Whatever is outstanding goes without a completion of its own.
  conn->hasOp = false;
  // Lets nr_poll notice that a routine closed the connection while messages were being delivered.
  ++conn->closes;
  for (NR_COMMAND *c : conn->commands) CancelCommand(c);
  StartOp(conn, NR_FN_CLOSE, nullptr, 0);
  return NR_PENDING;
}

int32_t nr_con_drop(NR_CONNECTION *handle) {
  // Holds the object until this function returns, since DropConnection removes the other
  // references. An outstanding call vanishes without a completion.
  const auto keep = FindConnection(handle);
  nr_connection *conn = keep.get();
  if (!Alive(conn)) return NR_FAIL;
  DropConnection(*conn->ctx, conn);
  return NR_SUCCEED;
}

int32_t nr_cmd_alloc(NR_CONNECTION *handle, NR_COMMAND **cmd) {
  if (cmd == nullptr) return NR_FAIL;
  *cmd = nullptr;
  const auto keep = FindConnection(handle);
  nr_connection *conn = keep.get();
  if (!Alive(conn)) return NR_FAIL;
  // Frees the command on each failure path below; ownership is released only once both
  // registrations have succeeded.
  std::unique_ptr<NR_COMMAND> c(new (std::nothrow) NR_COMMAND);
  if (!c) return NR_FAIL;
  c->conn = keep;
  if (!AddCommand(c.get())) return NR_FAIL;
  try {
    conn->commands.insert(c.get());
  } catch (const std::bad_alloc &) {
    ForgetHandle(c->handle);
    return NR_FAIL;
  }
  *cmd = c->handle;
  c.release();
  return NR_SUCCEED;
}

int32_t nr_command(NR_COMMAND *handle, int32_t type, const char *text, int32_t len,
                   int32_t /*option*/) {
  NR_COMMAND *cmd = FindCommand(handle);
  if (CommandConnection(cmd) == nullptr || type != NR_LANG_CMD || text == nullptr) {
    return NR_FAIL;
  }
  // A running command must first be read to NR_END_RESULTS or cancelled by nr_close. Until it is
  // sent, a text may be replaced by calling again.
  if (cmd->executing) return NR_FAIL;
  if (len != NR_NULLTERM && len < 0) return NR_FAIL;
  cmd->text = TextArg(text, len);
  cmd->hasText = true;
  return NR_SUCCEED;
}

int32_t nr_send(NR_COMMAND *handle) {
  NR_COMMAND *cmd = FindCommand(handle);
  nr_connection *conn = CommandConnection(cmd);
  if (conn == nullptr) return NR_FAIL;
  int32_t rc = NR_FAIL;
  if (!Ready(conn, "nr_send()", rc)) return rc;
  if (!cmd->hasText || cmd->executing) {
    RaiseNow(conn, NR_MSG_USAGE, "nr_send(): no command to send.");
    return NR_FAIL;
  }
  // The server takes the text now; its answer is played back by nr_results.
  auto ep = conn->endpoint;
  nr::Steps steps = ep->execute(cmd->text);
  // The endpoint's code has just run, so the connection is checked again before its state is
  // changed.
  if (!Alive(conn) || CommandConnection(cmd) != conn) return NR_FAIL;
  CancelCommand(cmd);
  cmd->steps = std::move(steps);
  cmd->executing = true;
  // A text is sent once; another nr_send needs another nr_command.
  cmd->hasText = false;
  StartOp(conn, NR_FN_SEND, cmd, 0);
  return NR_PENDING;
}

int32_t nr_results(NR_COMMAND *handle, int32_t *restype) {
  NR_COMMAND *cmd = FindCommand(handle);
  nr_connection *conn = CommandConnection(cmd);
  if (conn == nullptr) return NR_FAIL;
  int32_t rc = NR_FAIL;
  if (!Ready(conn, "nr_results()", rc)) return rc;
  if (!cmd->executing) {
    RaiseNow(conn, NR_MSG_USAGE, "nr_results(): no command is running.");
    return NR_FAIL;
  }
  // The answer comes after the delays that precede the next result.
  int64_t delay = 0;
  // Adds up the delays as far as the next result or drop, looking past messages. For delay 100,
  // message, delay 50, rows, the call is due after 150 ms, and the message comes with it, not at
  // 100.
  for (size_t i = cmd->cursor; i < cmd->steps.size(); ++i) {
    const nr::Step &s = cmd->steps[i];
    if (s.kind == nr::Step::Kind::Delay) {
      delay += s.delayMs;
    } else if (!IsMessage(s)) {
      break;
    }
  }
  StartOp(conn, NR_FN_RESULTS, cmd, delay);
  // Set after StartOp, which resets the whole Op.
  conn->op.restype = restype;
  return NR_PENDING;
}

int32_t nr_res_info(NR_COMMAND *handle, int32_t type, void *buffer, int32_t buflen,
                    int32_t *outlen) {
  NR_COMMAND *cmd = FindCommand(handle);
  if (CommandConnection(cmd) == nullptr || type != NR_INFO_COLUMNS) return NR_FAIL;
  if (cmd->result != ResultKind::Rows && cmd->result != ResultKind::Status) return NR_FAIL;
  return PutInt(buffer, buflen, outlen, static_cast<int32_t>(cmd->columnCount())) ? NR_SUCCEED
                                                                                  : NR_FAIL;
}

// Columns are numbered from 1. A result without columns, or no current result, has a count of 0,
// so any item is refused.
int32_t nr_describe(NR_COMMAND *handle, int32_t item, NR_DATAFMT *fmt) {
  NR_COMMAND *cmd = FindCommand(handle);
  if (CommandConnection(cmd) == nullptr || fmt == nullptr || item < 1 ||
      static_cast<size_t>(item) > cmd->columnCount()) {
    return NR_FAIL;
  }
  Describe(cmd, static_cast<size_t>(item - 1), fmt);
  return NR_SUCCEED;
}

// Only maxlength is read from the format; no datatype conversion is set up. The pointers are kept
// and written at each later fetch of this result, so they must stay valid until then; a null
// buffer unbinds the column.
int32_t nr_bind(NR_COMMAND *handle, int32_t item, NR_DATAFMT *fmt, void *buffer, int32_t *copied,
                int16_t *indicator) {
  NR_COMMAND *cmd = FindCommand(handle);
  if (CommandConnection(cmd) == nullptr || fmt == nullptr || item < 1 ||
      static_cast<size_t>(item) > cmd->binds.size()) {
    return NR_FAIL;
  }
  Binding &b = cmd->binds[static_cast<size_t>(item - 1)];
  b.bound = buffer != nullptr;
  b.buffer = buffer;
  b.capacity = fmt->maxlength;
  b.copied = copied;
  b.indicator = indicator;
  return NR_SUCCEED;
}

// Each call brings at most one row; the type, offset and option arguments are ignored.
int32_t nr_fetch(NR_COMMAND *handle, int32_t /*type*/, int32_t /*offset*/, int32_t /*option*/,
                 int32_t *rows) {
  NR_COMMAND *cmd = FindCommand(handle);
  nr_connection *conn = CommandConnection(cmd);
  if (conn == nullptr) return NR_FAIL;
  int32_t rc = NR_FAIL;
  if (!Ready(conn, "nr_fetch()", rc)) return rc;
  if (cmd->result != ResultKind::Rows && cmd->result != ResultKind::Status) {
    RaiseNow(conn, NR_MSG_USAGE, "nr_fetch(): the current result has no rows.");
    return NR_FAIL;
  }
  StartOp(conn, NR_FN_FETCH, cmd, 0);
  conn->op.rows = rows;
  return NR_PENDING;
}

// Refuses every request and changes nothing; a running command is abandoned through nr_close or by
// dropping it.
int32_t nr_cancel(NR_CONNECTION * /*conn*/, NR_COMMAND * /*cmd*/, int32_t /*type*/) {
  return NR_FAIL;
}

int32_t nr_cmd_drop(NR_COMMAND *handle) {
  NR_COMMAND *cmd = FindCommand(handle);
  if (cmd == nullptr) return NR_FAIL;
  ForgetHandle(cmd->handle);
  if (auto conn = cmd->conn.lock()) {
    // The outstanding Op points at this command, so it must go before the delete, or nr_poll would
    // use freed memory.
    if (conn->hasOp && conn->op.cmd == cmd) conn->hasOp = false;
    conn->commands.erase(cmd);
  }
  delete cmd;
  return NR_SUCCEED;
}

int32_t nr_poll(NR_CONTEXT *ctx, NR_CONNECTION *onlyHandle, int32_t timeout_ms,
                NR_CONNECTION **outconn, NR_COMMAND **outcmd, int32_t *outfunc,
                int32_t *outstatus) {
  auto c = FindContext(ctx);
  if (!c || outconn == nullptr || outcmd == nullptr || outfunc == nullptr ||
      outstatus == nullptr) {
    return NR_FAIL;
  }
  const auto keepOnly = FindConnection(onlyHandle);
  nr_connection *only = keepOnly.get();
  if (onlyHandle != nullptr && (!Alive(only) || only->ctx != c.get())) return NR_FAIL;
  // The earliest due completion, first started first.
  std::shared_ptr<nr_connection> next;
  for (const auto &p : c->conns) {
    if (!p->hasOp || (only != nullptr && p.get() != only)) continue;
    if (!next || p->op.due < next->op.due ||
        (p->op.due == next->op.due && p->op.seq < next->op.seq)) {
      next = p;
    }
  }
  if (!next) return NR_QUIET;
  // A completion started without a delay under the clock still in use was
  // due when it started: the clock is read only for the others.
  const bool dueAlready = !next->op.delayed && next->op.realClock && !nr::virtualTime();
  const int64_t wait = dueAlready ? 0 : next->op.due - nr::nowMs();
  if (wait > 0) {
    const int64_t limit = std::max<int32_t>(timeout_ms, 0);
    nr::detail::waitMs(std::min(wait, limit));
    if (wait > limit) return NR_TIMED_OUT;
  }
  // Taken off before any routine runs, so a poll from inside a routine
  // cannot deliver it again.
  const Op op = next->op;
  next->hasOp = false;
  NR_COMMAND *cmd = op.cmd;
  Completion done;
  switch (op.func) {
    case NR_FN_CONNECT:
      done = CompleteConnect(next.get());
      break;
    case NR_FN_SEND:
      done.status = NR_SUCCEED;
      break;
    case NR_FN_RESULTS:
      done = CompleteResults(next.get(), cmd, op.restype);
      break;
    case NR_FN_FETCH:
      done = CompleteFetch(next.get(), cmd, op.rows);
      break;
    case NR_FN_CLOSE:
      done = CompleteClose(next.get());
      break;
    default:
      break;
  }
  const uint64_t closes = next->closes;
  Deliver(next, done.msgs);
  if (!Alive(next.get())) return NR_INTERRUPT;
  // A routine closed the connection: that cancelled this completion too.
  if (next->closes != closes) return NR_INTERRUPT;
  // A routine may have dropped the command; then nothing of it is written.
  const bool cmdAlive = cmd == nullptr || next->commands.count(cmd) != 0;
  if (done.commit && cmdAlive) done.commit();
  if (done.fetched != nullptr && cmdAlive) CommitFetch(done);
  *outconn = next->handle;
  *outcmd = cmdAlive && cmd != nullptr ? cmd->handle : nullptr;
  *outfunc = op.func;
  *outstatus = done.status;
  return NR_SUCCEED;
}

}  // extern "C"
