// The client connection library: deferred calls completed one per poll,
// busy refusals, messages in order on the caller's thread, cancelling,
// dropping, the server directory, logins (refused, timed out, challenged)
// and rows played back from a scripted server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/gald/gald.h"
#include "tests/access/NrSupport.h"

namespace {

// Drives the client library from the test's own thread: a started call returns NR_PENDING, and a
// later nr_poll delivers its messages and its completion while virtual time stands in for the wall
// clock. The fixture prepares a context with recording routines and a scripted server named SRV.
// Its helpers follow the order the library needs: alloc or open a connection, send a command, ask
// for results, then describe, bind and fetch. The message routines are plain functions without a
// user argument, so they reach the running test through the globals here, which must not outlive
// the fixture they point into.
std::vector<std::string> *g_messages = nullptr;
NR_CONTEXT *g_reenterCtx = nullptr;  // set: a server message routine polls again
// Holds the return code of the latest nested poll. With two server messages in one completion, the
// value checked afterwards is the one from the second.
int32_t g_innerPoll = 0;

// How a message is recorded ahead of its text: "C" (client) or "S"
// (server), its number and a colon. Built by appending: g++ 12's optimiser
// mistakes a literal prefixed to a number's text for an overlapping copy.
std::string Tag(char kind, int32_t number) {
  std::string tag(1, kind);
  tag += std::to_string(number);
  tag += ':';
  return tag;
}

int32_t OnClient(NR_CONTEXT *, NR_CONNECTION *, NR_CLIENTMSG *m) {
  if (g_messages) g_messages->push_back(Tag('C', m->msgnumber) + m->msgstring);
  return NR_SUCCEED;
}

int32_t OnServer(NR_CONTEXT *, NR_CONNECTION *, NR_SERVERMSG *m) {
  if (g_messages) g_messages->push_back(Tag('S', m->msgnumber) + m->text);
  if (g_reenterCtx != nullptr) {
    NR_CONNECTION *c;
    NR_COMMAND *cmd;
    int32_t f, s;
    g_innerPoll = nr_poll(g_reenterCtx, nullptr, 0, &c, &cmd, &f, &s);
  }
  return NR_SUCCEED;
}

// Answers a login challenge through the gald call. The length works both ways: it goes in as the
// capacity of the answer buffer and is then handed to gald by pointer. A return of 1 is taken as
// success, anything else makes the routine fail.
int32_t AnswerWithGald(NR_CONNECTION *conn, int32_t *, NR_DATAFMT *, const uint8_t *ch,
                       int32_t chlen, uint8_t *answer, int32_t cap, int32_t *len) {
  *len = cap;
  return gald_uninitialize_tds_text(conn, ch, chlen, answer, len) == 1 ? NR_SUCCEED : NR_FAIL;
}

// What one nr_poll reported. rc tells how the poll itself went, while status tells how the
// delivered call ended: a fetch past the last row comes back with status NR_END_DATA. The fields
// nr_poll does not write keep the defaults given here.
struct Done {
  int32_t rc = 0;
  NR_CONNECTION *conn = nullptr;
  NR_COMMAND *cmd = nullptr;
  int32_t func = 0;
  int32_t status = 0;
};

class NrTest : public nrtest::VirtualTimeTest {
 protected:
  void SetUp() override {
    // The base goes first because it switches to virtual time and notes the start that elapsed()
    // counts from.
    VirtualTimeTest::SetUp();
    ASSERT_EQ(pw_ctx_alloc(PW_VERSION_112, &ctx_), PW_SUCCEED);
    ASSERT_EQ(nr_init(ctx_, NR_VERSION_112), NR_SUCCEED);
    // nr_callback takes the address of a variable holding the routine, hence the two locals. With
    // a null connection they are set on the context, and connections allocated later report
    // through them.
    NR_CLIENTMSG_FUNC c = OnClient;
    NR_SERVERMSG_FUNC s = OnServer;
    ASSERT_EQ(nr_callback(ctx_, nullptr, NR_SET, NR_CB_CLIENTMSG, &c), NR_SUCCEED);
    ASSERT_EQ(nr_callback(ctx_, nullptr, NR_SET, NR_CB_SERVERMSG, &s), NR_SUCCEED);
    g_messages = &messages_;
    srv_ = server("SRV");
  }
  void TearDown() override {
    // Both globals are cleared before nr_exit. messages_ dies with the fixture, so a pointer left
    // behind would dangle when the next routine runs.
    g_messages = nullptr;
    g_reenterCtx = nullptr;
    // nr_exit needs the context still allocated, so it comes before pw_ctx_drop. It drops the
    // connections a test left open, which is why many tests end without dropping theirs.
    nr_exit(ctx_, NR_UNUSED);
    pw_ctx_drop(ctx_);
    ::unsetenv(GALD_KEY_ENV);
    // Run last, so that the check on runaway time also covers virtual time spent while shutting
    // down.
    VirtualTimeTest::TearDown();
  }

  // One nr_poll over the whole context, since the connection argument is null. The timeout is in
  // virtual milliseconds, so a poll that times out moves the clock on by up to a second and costs
  // no real waiting.
  Done poll(int32_t timeout = 1000) {
    Done d;
    d.rc = nr_poll(ctx_, nullptr, timeout, &d.conn, &d.cmd, &d.func, &d.status);
    return d;
  }
  // The next completion, however long it takes.
  Done next() {
    // Only NR_TIMED_OUT keeps the loop going; NR_QUIET or a failure is returned to the caller at
    // once. A wait that never ends stops after kMaxPolls rounds: 50000 polls of 1000 ms are 50000
    // virtual seconds, far past the hour TearDown allows, so the hang is flagged there as well.
    for (int i = 0; i < nrtest::kMaxPolls; ++i) {
      Done d = poll();
      if (d.rc != NR_TIMED_OUT) return d;
    }
    ADD_FAILURE() << "no completion";
    return {};
  }

  // Gives an unconnected connection with just a user name. The const_cast is there because the
  // property call uses one non-const buffer argument for both setting and getting.
  NR_CONNECTION *alloc(const char *user = "sa") {
    NR_CONNECTION *c = nullptr;
    EXPECT_EQ(nr_con_alloc(ctx_, &c), NR_SUCCEED);
    nr_con_props(c, NR_SET, NR_CPROP_USERNAME, const_cast<char *>(user), NR_NULLTERM, nullptr);
    return c;
  }
  // Connects and takes the completion. next() returns whichever completion is earliest, so call
  // this with nothing else outstanding, or another call's completion is consumed in place of the
  // connect's.
  NR_CONNECTION *open(const char *server = "SRV") {
    NR_CONNECTION *c = alloc();
    EXPECT_EQ(nr_connect(c, server, NR_NULLTERM), NR_PENDING);
    Done d = next();
    EXPECT_EQ(d.rc, NR_SUCCEED);
    EXPECT_EQ(d.status, NR_SUCCEED);
    return c;
  }
  // Sends a language command and takes the completion of the send. The results are still to be
  // asked for, and the caller drops the returned command.
  NR_COMMAND *send(NR_CONNECTION *c, const char *text) {
    NR_COMMAND *cmd = nullptr;
    EXPECT_EQ(nr_cmd_alloc(c, &cmd), NR_SUCCEED);
    EXPECT_EQ(nr_command(cmd, NR_LANG_CMD, text, NR_NULLTERM, NR_UNUSED), NR_SUCCEED);
    EXPECT_EQ(nr_send(cmd), NR_PENDING);
    Done d = next();
    EXPECT_EQ(d.func, NR_FN_SEND);
    EXPECT_EQ(d.status, NR_SUCCEED);
    return cmd;
  }
  // nr_results through its completion: the status, with the type in *type.
  int32_t results(NR_COMMAND *cmd, int32_t *type) {
    // The library writes *type during the poll that completes the call, not here, so the variable
    // has to stay alive until next() returns.
    EXPECT_EQ(nr_results(cmd, type), NR_PENDING);
    Done d = next();
    EXPECT_EQ(d.func, NR_FN_RESULTS);
    return d.status;
  }

  NR_CONTEXT *ctx_ = nullptr;
  std::shared_ptr<nr::ScriptedEndpoint> srv_;
  std::vector<std::string> messages_;
};

TEST_F(NrTest, ConnectCompletesThroughExactlyOnePoll) {
  NR_CONNECTION *c = alloc();
  // With no call outstanding a poll answers NR_QUIET instead of waiting out its timeout.
  EXPECT_EQ(poll().rc, NR_QUIET);
  ASSERT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_PENDING);
  // A bare poll() instead of next(): next() would hide a connect that needed several polls.
  Done d = poll();
  EXPECT_EQ(d.rc, NR_SUCCEED);
  EXPECT_EQ(d.conn, c);
  EXPECT_EQ(d.cmd, nullptr);
  EXPECT_EQ(d.func, NR_FN_CONNECT);
  EXPECT_EQ(d.status, NR_SUCCEED);
  EXPECT_EQ(poll().rc, NR_QUIET);
  ASSERT_EQ(srv_->logins().size(), 1u);
  EXPECT_EQ(srv_->logins()[0].user, "sa");
}

TEST_F(NrTest, SecondOperationIsBusyAndOutParametersWaitForTheCompletion) {
  srv_->on("select 1", {nrtest::IntRows("n", {7})});
  NR_CONNECTION *c = open();
  NR_COMMAND *cmd = send(c, "select 1");
  int32_t type = -1;
  ASSERT_EQ(nr_results(cmd, &type), NR_PENDING);
  // Busy is a state of the connection, not of the one command: a second results call and a connect
  // are both refused while the first is pending, and neither refusal touches type.
  EXPECT_EQ(nr_results(cmd, &type), NR_BUSY);
  EXPECT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_BUSY);
  EXPECT_EQ(type, -1);
  Done d = next();
  EXPECT_EQ(d.cmd, cmd);
  EXPECT_EQ(d.status, NR_SUCCEED);
  EXPECT_EQ(type, NR_RES_ROWS);
  // Describe and bind answer at once.
  int32_t cols = 0;
  ASSERT_EQ(nr_res_info(cmd, NR_INFO_COLUMNS, &cols, sizeof cols, nullptr), NR_SUCCEED);
  EXPECT_EQ(cols, 1);
  NR_DATAFMT fmt{};
  ASSERT_EQ(nr_describe(cmd, 1, &fmt), NR_SUCCEED);
  EXPECT_STREQ(fmt.name, "n");
  EXPECT_EQ(fmt.datatype, NR_TYPE_INT);
  // The starting values differ from what the fetch should write, so the checks can tell an
  // untouched variable from a written one. After the completion they read 7, 4 bytes copied,
  // indicator 0 for not null, and 1 row.
  int32_t value = 0, copied = -1, rows = -1;
  int16_t ind = 5;
  ASSERT_EQ(nr_bind(cmd, 1, &fmt, &value, &copied, &ind), NR_SUCCEED);
  ASSERT_EQ(nr_fetch(cmd, NR_UNUSED, NR_UNUSED, NR_UNUSED, &rows), NR_PENDING);
  EXPECT_EQ(copied, -1);
  EXPECT_EQ(rows, -1);
  EXPECT_EQ(next().status, NR_SUCCEED);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(copied, 4);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(rows, 1);
  // The single row is used up, so the second fetch ends the data. Results must then be asked for
  // once more to learn that no further result set follows.
  ASSERT_EQ(nr_fetch(cmd, NR_UNUSED, NR_UNUSED, NR_UNUSED, &rows), NR_PENDING);
  EXPECT_EQ(next().status, NR_END_DATA);
  EXPECT_EQ(results(cmd, &type), NR_END_RESULTS);
  nr_cmd_drop(cmd);
}

TEST_F(NrTest, MessagesArriveInOrderInsideThePollThatCompletes) {
  // A client message number is built from two parts: 1 and 9 give 1 * 256 + 9 = 265, the "C265"
  // expected below.
  srv_->on("go", {nr::Step::serverMsg(5701, 10, "first"), nr::Step::clientMsg(1, 9, "second"),
                  nr::Step::serverMsg(2528, 10, "third"), nr::Step::bareResult(NR_RES_DONE)});
  NR_CONNECTION *c = open();
  NR_COMMAND *cmd = send(c, "go");
  int32_t type = 0;
  ASSERT_EQ(nr_results(cmd, &type), NR_PENDING);
  // Starting the call delivers nothing, even though the script has no delay; the routines run
  // inside the poll.
  EXPECT_TRUE(messages_.empty());
  // A routine that polls again gets nothing: the completion was taken.
  g_reenterCtx = ctx_;
  Done d = next();
  EXPECT_EQ(d.status, NR_SUCCEED);
  EXPECT_EQ(type, NR_RES_DONE);
  EXPECT_EQ(g_innerPoll, NR_QUIET);
  EXPECT_EQ(messages_, (std::vector<std::string>{"S5701:first", "C265:second", "S2528:third"}));
  EXPECT_EQ(poll().rc, NR_QUIET);
  nr_cmd_drop(cmd);
}

TEST_F(NrTest, CloseCancelsTheOutstandingCallWithoutItsCompletion) {
  srv_->on("slow", {nr::Step::delay(5000), nrtest::IntRows("n", {1})});
  NR_CONNECTION *c = open();
  NR_COMMAND *cmd = send(c, "slow");
  int32_t type = 0;
  ASSERT_EQ(nr_results(cmd, &type), NR_PENDING);
  // Closing is accepted while the results call is pending, where another operation would get
  // NR_BUSY.
  ASSERT_EQ(nr_close(c, NR_CLOSE_FORCE), NR_PENDING);
  Done d = next();
  EXPECT_EQ(d.func, NR_FN_CLOSE);
  EXPECT_EQ(d.status, NR_SUCCEED);
  // Had the cancelled results call kept its completion, this poll would deliver it or time out
  // waiting for the five seconds.
  EXPECT_EQ(poll().rc, NR_QUIET);
  nr_cmd_drop(cmd);
}

// A message routine of the completion being delivered closes or drops its
// connection: that completion is void, and only the close's may follow.
TEST_F(NrTest, ClosingOrDroppingInsideARoutineVoidsTheCompletion) {
  srv_->on("note", {nr::Step::serverMsg(5701, 10, "informed"), nrtest::IntRows("n", {1})});
  for (const bool drop : {false, true}) {
    NR_CONNECTION *c = open();
    NR_COMMAND *cmd = send(c, "note");
    // The routine must convert to a plain function pointer, so the lambda cannot capture. Static
    // locals carry the target and the mode into it and are set anew in each round.
    static NR_CONNECTION *s_target;
    static bool s_drop;
    s_target = c;
    s_drop = drop;
    NR_SERVERMSG_FUNC closing = [](NR_CONTEXT *, NR_CONNECTION *conn, NR_SERVERMSG *) -> int32_t {
      if (conn == s_target) {
        if (s_drop) {
          nr_con_drop(conn);
        } else {
          nr_close(conn, NR_CLOSE_FORCE);
        }
      }
      return NR_SUCCEED;
    };
    // Set on this connection alone and after open and send have finished, so the closing routine
    // first runs during the results completion.
    ASSERT_EQ(nr_callback(ctx_, c, NR_SET, NR_CB_SERVERMSG, &closing), NR_SUCCEED);
    int32_t type = -1;
    ASSERT_EQ(nr_results(cmd, &type), NR_PENDING);
    Done d;
    // nr_poll is called directly because poll() starts from a fresh Done whose func is 0. The -1
    // survives only if the interrupted poll writes nothing.
    d.func = -1;
    d.rc = nr_poll(ctx_, nullptr, 1000, &d.conn, &d.cmd, &d.func, &d.status);
    EXPECT_EQ(d.rc, NR_INTERRUPT) << drop;
    EXPECT_EQ(d.func, -1) << drop;  // nothing written
    EXPECT_EQ(type, -1) << drop;
    // After a close the handle stays valid, its completion still arrives and the connection has to
    // be dropped. After a drop the handle is dead and nothing more may come.
    if (!drop) {
      d = next();
      EXPECT_EQ(d.conn, c);
      EXPECT_EQ(d.func, NR_FN_CLOSE);
      EXPECT_EQ(d.status, NR_SUCCEED);
      nr_con_drop(c);
    }
    EXPECT_EQ(poll().rc, NR_QUIET) << drop;
    nr_cmd_drop(cmd);
  }
}

TEST_F(NrTest, ADroppedConnectionIsNeverNamedAgain) {
  NR_CONNECTION *other = open();
  NR_CONNECTION *c = alloc();
  ASSERT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_PENDING);
  EXPECT_EQ(nr_con_drop(c), NR_SUCCEED);
  // The pending connect went away with its connection, so the context counts as having nothing
  // outstanding.
  EXPECT_EQ(poll().rc, NR_QUIET);
  // Exit drops what is left, so the context is gone afterwards.
  ASSERT_EQ(nr_close(other, NR_CLOSE_FORCE), NR_PENDING);
  EXPECT_EQ(nr_exit(ctx_, NR_UNUSED), NR_SUCCEED);
  // After nr_exit a poll fails, which differs from the NR_QUIET of an idle but initialized
  // context.
  EXPECT_EQ(poll().rc, NR_FAIL);
  ASSERT_EQ(nr_init(ctx_, NR_VERSION_112), NR_SUCCEED);  // for TearDown
}

TEST_F(NrTest, StaleHandlesFailAndAreNeverHandedOutAgain) {
  srv_->on("q", {nrtest::IntRows("n", {1})});
  NR_CONNECTION *c = open();
  NR_COMMAND *cmd = send(c, "q");
  NR_COMMAND *dropped = nullptr;
  ASSERT_EQ(nr_cmd_alloc(c, &dropped), NR_SUCCEED);
  ASSERT_EQ(nr_cmd_drop(dropped), NR_SUCCEED);
  // Every command call with the dropped command fails.
  int32_t value = 0;
  NR_DATAFMT fmt{};
  fmt.maxlength = 4;
  EXPECT_EQ(nr_command(dropped, NR_LANG_CMD, "q", NR_NULLTERM, NR_UNUSED), NR_FAIL);
  EXPECT_EQ(nr_send(dropped), NR_FAIL);
  EXPECT_EQ(nr_results(dropped, &value), NR_FAIL);
  EXPECT_EQ(nr_res_info(dropped, NR_INFO_COLUMNS, &value, sizeof value, nullptr), NR_FAIL);
  EXPECT_EQ(nr_describe(dropped, 1, &fmt), NR_FAIL);
  EXPECT_EQ(nr_bind(dropped, 1, &fmt, &value, nullptr, nullptr), NR_FAIL);
  EXPECT_EQ(nr_fetch(dropped, 0, 0, 0, &value), NR_FAIL);
  EXPECT_EQ(nr_cmd_drop(dropped), NR_FAIL);

  ASSERT_EQ(nr_con_drop(c), NR_SUCCEED);
  // Every connection call with the dropped connection fails, and so does
  // every call on a command it had.
  char user[] = "sa";
  NR_CLIENTMSG_FUNC routine = OnClient;
  NR_COMMAND *another = nullptr;
  NR_CONNECTION *out = nullptr;
  NR_COMMAND *outcmd = nullptr;
  int32_t func = 0;
  int32_t status = 0;
  EXPECT_EQ(nr_con_props(c, NR_SET, NR_CPROP_USERNAME, user, NR_NULLTERM, nullptr), NR_FAIL);
  EXPECT_EQ(nr_callback(ctx_, c, NR_SET, NR_CB_CLIENTMSG, &routine), NR_FAIL);
  EXPECT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_FAIL);
  EXPECT_EQ(nr_close(c, NR_CLOSE_FORCE), NR_FAIL);
  EXPECT_EQ(nr_cmd_alloc(c, &another), NR_FAIL);
  EXPECT_EQ(another, nullptr);
  EXPECT_EQ(nr_poll(ctx_, c, 0, &out, &outcmd, &func, &status), NR_FAIL);
  EXPECT_EQ(nr_con_drop(c), NR_FAIL);
  EXPECT_EQ(nr_command(cmd, NR_LANG_CMD, "q", NR_NULLTERM, NR_UNUSED), NR_FAIL);
  EXPECT_EQ(nr_results(cmd, &value), NR_FAIL);
  // A command whose connection was dropped refuses work, yet its handle still has to be dropped by
  // its owner, and that succeeds once.
  EXPECT_EQ(nr_cmd_drop(cmd), NR_SUCCEED);

  // New connections and commands never get a handle that was given before,
  // so a stale one cannot come to name them.
  std::set<const void *> seen = {c, cmd, dropped};
  // Each round drops what it allocated, which gives a plain allocator every chance to return the
  // same address again. insert().second is false for a handle seen before, so one reuse among the
  // 400 new handles fails the test.
  for (int i = 0; i < 200; ++i) {
    NR_CONNECTION *fresh = alloc();
    NR_COMMAND *freshCmd = nullptr;
    ASSERT_EQ(nr_cmd_alloc(fresh, &freshCmd), NR_SUCCEED);
    EXPECT_TRUE(seen.insert(fresh).second);
    EXPECT_TRUE(seen.insert(freshCmd).second);
    EXPECT_EQ(nr_cmd_drop(freshCmd), NR_SUCCEED);
    EXPECT_EQ(nr_con_drop(fresh), NR_SUCCEED);
  }
}

TEST_F(NrTest, EachPollTakesOneCompletionEarliestFirst) {
  NR_CONNECTION *a = alloc();
  NR_CONNECTION *b = alloc();
  // b is connected first although it was allocated second, so the order of the completions cannot
  // come from the order of allocation.
  ASSERT_EQ(nr_connect(b, "SRV", NR_NULLTERM), NR_PENDING);
  ASSERT_EQ(nr_connect(a, "SRV", NR_NULLTERM), NR_PENDING);
  EXPECT_EQ(poll().conn, b);
  EXPECT_EQ(poll().conn, a);
  EXPECT_EQ(poll().rc, NR_QUIET);
}

TEST_F(NrTest, UnknownServerFailsAtOnceWithItsMessage) {
  NR_CONNECTION *c = alloc();
  EXPECT_EQ(nr_connect(c, "NOWHERE", NR_NULLTERM), NR_FAIL);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind(Tag('C', NR_MSG_UNKNOWN_SERVER), 0), 0u);
  EXPECT_EQ(NR_MSG_LEVEL(NR_MSG_UNKNOWN_SERVER), NR_SV_CONFIG_FAIL);
  EXPECT_EQ(poll().rc, NR_QUIET);
}

TEST_F(NrTest, RefusedLoginFailsTheCompletionWithItsMessage) {
  nr::LoginReply no;
  no.accepted = false;
  no.messages = {nr::Step::serverMsg(4002, 14, "Login failed.")};
  srv_->setLogin(no);
  NR_CONNECTION *c = alloc();
  ASSERT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_PENDING);
  EXPECT_EQ(next().status, NR_FAIL);
  EXPECT_EQ(messages_, (std::vector<std::string>{
                           "S4002:Login failed.",
                           Tag('C', NR_MSG_LOGIN_REFUSED) + "nr_connect(): the server refused the login."}));
  NR_COMMAND *cmd = nullptr;
  ASSERT_EQ(nr_cmd_alloc(c, &cmd), NR_SUCCEED);
  nr_command(cmd, NR_LANG_CMD, "x", NR_NULLTERM, NR_UNUSED);
  EXPECT_EQ(nr_send(cmd), NR_FAIL);  // not connected
  nr_cmd_drop(cmd);
}

TEST_F(NrTest, LoginTimeOutCostsNoWallTime) {
  nr::LoginReply slow;
  slow.delayMs = 120 * 1000;
  srv_->setLogin(slow);
  int32_t seconds = 5;
  ASSERT_EQ(nr_config(ctx_, NR_SET, NR_PROP_LOGIN_TIMEOUT, &seconds, NR_UNUSED, nullptr),
            NR_SUCCEED);
  NR_CONNECTION *c = alloc();
  ASSERT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_PENDING);
  int timeouts = 0;
  Done d;
  while ((d = poll()).rc == NR_TIMED_OUT) ++timeouts;
  EXPECT_EQ(timeouts, 4);
  EXPECT_EQ(elapsed(), 5000);
  EXPECT_EQ(d.status, NR_FAIL);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind(Tag('C', NR_MSG_LOGIN_TIMEOUT), 0), 0u);
}

TEST_F(NrTest, UserDataKeepsAWholePointerAndRefusesOtherLengths) {
  NR_CONNECTION *c = alloc();
  // The value has bits set in its upper half, so storage that kept just 32 of them would not give
  // it back.
  void *mine = reinterpret_cast<void *>(static_cast<uintptr_t>(0x123456789abcdef0ull));
  int32_t len = 0;
  EXPECT_EQ(nr_con_props(c, NR_SET, NR_CPROP_USERDATA, &mine, 4, nullptr), NR_FAIL);
  ASSERT_EQ(nr_con_props(c, NR_SET, NR_CPROP_USERDATA, &mine, sizeof mine, nullptr), NR_SUCCEED);
  void *back = nullptr;
  ASSERT_EQ(nr_con_props(c, NR_GET, NR_CPROP_USERDATA, &back, sizeof back, &len), NR_SUCCEED);
  EXPECT_EQ(back, mine);
  EXPECT_EQ(len, static_cast<int32_t>(sizeof(void *)));
  // The context's user data is the common-services property.
  ASSERT_EQ(nr_config(ctx_, NR_SET, NR_PROP_USERDATA, &mine, sizeof mine, nullptr), NR_SUCCEED);
  back = nullptr;
  ASSERT_EQ(pw_config(ctx_, PW_GET, PW_USERDATA, &back, sizeof back, nullptr), PW_SUCCEED);
  EXPECT_EQ(back, mine);
  // Only deferred I/O is offered.
  int32_t mode = NR_IO_DEFERRED;
  EXPECT_EQ(nr_config(ctx_, NR_SET, NR_PROP_IO_MODE, &mode, NR_UNUSED, nullptr), NR_SUCCEED);
  mode = 8111;
  EXPECT_EQ(nr_config(ctx_, NR_SET, NR_PROP_IO_MODE, &mode, NR_UNUSED, nullptr), NR_FAIL);
}

class NrDirectoryTest : public NrTest {
 protected:
  void SetUp() override {
    NrTest::SetUp();
    dir_ = ::testing::TempDir() + "nr_dir_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ + "/interfaces") << "# servers\n\nFILESRV test-kind seed=7 mode=x\n"
                                        << "BADKIND no-such-kind\n";
    nr::registerKind("test-kind", [this](const nr::ServerEntry &e) {
      entries_.push_back(e);
      return std::make_shared<nr::ScriptedEndpoint>();
    });
  }
  void TearDown() override {
    nr::unregisterKind("test-kind");
    ::unsetenv("ORVANE");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    NrTest::TearDown();
  }
  std::string dir_;
  std::vector<nr::ServerEntry> entries_;
};

TEST_F(NrDirectoryTest, InterfacesFileNamesTheKindAndItsParameters) {
  std::string path = dir_ + "/interfaces";
  ASSERT_EQ(nr_config(ctx_, NR_SET, NR_PROP_IFILE, path.data(), NR_NULLTERM, nullptr), NR_SUCCEED);
  open("FILESRV");
  ASSERT_EQ(entries_.size(), 1u);
  EXPECT_EQ(entries_[0].kind, "test-kind");
  EXPECT_EQ(entries_[0].params.at("seed"), "7");
  EXPECT_EQ(entries_[0].params.at("mode"), "x");
  NR_CONNECTION *c = alloc();
  EXPECT_EQ(nr_connect(c, "BADKIND", NR_NULLTERM), NR_FAIL);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back().rfind(Tag('C', NR_MSG_UNKNOWN_KIND), 0), 0u);
}

TEST_F(NrDirectoryTest, WithoutAFileTheDirectoryIsOrvaneInterfaces) {
  NR_CONNECTION *c = alloc();
  EXPECT_EQ(nr_connect(c, "FILESRV", NR_NULLTERM), NR_FAIL);  // ORVANE not set
  ::setenv("ORVANE", dir_.c_str(), 1);
  // The variable is set after nr_init and after a failed lookup, and this connect still finds the
  // file: the directory is looked up per connect and the earlier miss is not remembered.
  open("FILESRV");
  EXPECT_EQ(entries_.size(), 1u);
}

// nr learns the kinds the system brings only from the registrar installed
// above it: once, the first time nr needs a kind or at once when it already
// has; the first registrar installed stays.
int builtinRuns = 0;
void RegisterLateKind() {
  ++builtinRuns;
  nr::registerKind("late-kind", [](const nr::ServerEntry &) { return std::make_shared<nr::ScriptedEndpoint>(); });
}
void RegisterNothing() { ADD_FAILURE() << "a second registrar ran"; }

TEST_F(NrDirectoryTest, BuiltInKindsComeFromTheRegistrarInstalledAbove) {
  std::ofstream(dir_ + "/interfaces", std::ios::app) << "LATESRV late-kind\n";
  std::string path = dir_ + "/interfaces";
  ASSERT_EQ(nr_config(ctx_, NR_SET, NR_PROP_IFILE, path.data(), NR_NULLTERM, nullptr), NR_SUCCEED);
  NR_CONNECTION *c = alloc();
  EXPECT_EQ(nr_connect(c, "LATESRV", NR_NULLTERM), NR_FAIL);
  ASSERT_FALSE(messages_.empty());
  const std::string unknownKind = std::string("C").append(std::to_string(NR_MSG_UNKNOWN_KIND)).append(":");
  EXPECT_EQ(messages_.back().rfind(unknownKind, 0), 0u);

  nr_set_builtin_kinds(RegisterLateKind);
  EXPECT_EQ(builtinRuns, 1);
  nr_set_builtin_kinds(RegisterNothing);
  nr_register_builtin_kinds();
  EXPECT_EQ(builtinRuns, 1);
  open("LATESRV");
  EXPECT_EQ(builtinRuns, 1);
  nr::unregisterKind("late-kind");
}

TEST_F(NrTest, ChallengedLoginNeedsTheConfiguredKey) {
  nr::LoginReply challenge;
  challenge.challenge = {1, 2, 3, 4, 5};
  srv_->setLogin(challenge);
  // Each attempt uses a new connection with the challenge switched on and the answering routine
  // set. The outcomes then differ just by the key in the environment.
  auto attempt = [this] {
    NR_CONNECTION *c = alloc("probe");
    int32_t on = 1;
    nr_con_props(c, NR_SET, NR_CPROP_CHALLENGE, &on, NR_UNUSED, nullptr);
    NR_CHALLENGE_FUNC f = AnswerWithGald;
    EXPECT_EQ(nr_callback(ctx_, c, NR_SET, NR_CB_CHALLENGE, &f), NR_SUCCEED);
    EXPECT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_PENDING);
    return next().status;
  };
  ::unsetenv(GALD_KEY_ENV);
  EXPECT_EQ(attempt(), NR_FAIL);
  ::setenv(GALD_KEY_ENV, "a test key", 1);
  EXPECT_EQ(attempt(), NR_SUCCEED);
  // Without the challenge switched on there is nobody to answer.
  NR_CONNECTION *c = alloc("probe");
  ASSERT_EQ(nr_connect(c, "SRV", NR_NULLTERM), NR_PENDING);
  EXPECT_EQ(next().status, NR_FAIL);
}

TEST_F(NrTest, RowFailureDropAndDelayArePlayedBack) {
  nr::Rows failing;
  failing.columns = {nr::column("n", NR_TYPE_INT)};
  failing.rows = {{nr::cellInt(1)}, {nr::cellInt(2)}, {nr::cellInt(3)}};
  // Rows count from 0, so 1 means the second row; -1 further down switches the failure off. A
  // failed row does not end the result: the third is still fetched before NR_END_DATA.
  failing.failAtRow = 1;
  nr::Rows dropping = failing;
  dropping.failAtRow = -1;
  dropping.dropAtRow = 1;
  srv_->on("fail", {nr::Step::rowResult(failing)});
  srv_->on("drop", {nr::Step::rowResult(dropping)});
  srv_->on("wait", {nr::Step::delay(2500), nr::Step::statusResult(0)});
  NR_CONNECTION *c = open();

  auto fetchAll = [this](NR_COMMAND *cmd) {
    int32_t type = 0;
    EXPECT_EQ(results(cmd, &type), NR_SUCCEED);
    NR_DATAFMT fmt{};
    nr_describe(cmd, 1, &fmt);
    int32_t v = 0, copied = 0, rows = 0;
    int16_t ind = 0;
    nr_bind(cmd, 1, &fmt, &v, &copied, &ind);
    std::vector<int32_t> statuses;
    // Four fetches cover three rows and the end of data. A fetch refused at once has no completion
    // to wait for, so the loop stops there.
    for (int i = 0; i < 4; ++i) {
      if (nr_fetch(cmd, NR_UNUSED, NR_UNUSED, NR_UNUSED, &rows) != NR_PENDING) break;
      statuses.push_back(next().status);
    }
    return statuses;
  };
  NR_COMMAND *cmd = send(c, "fail");
  EXPECT_EQ(fetchAll(cmd), (std::vector<int32_t>{NR_SUCCEED, NR_ROW_FAIL, NR_SUCCEED, NR_END_DATA}));
  nr_cmd_drop(cmd);

  cmd = send(c, "wait");
  const int64_t before = elapsed();
  int32_t type = 0;
  ASSERT_EQ(nr_results(cmd, &type), NR_PENDING);
  // The 2500 ms delay outlasts two polls of 1000 ms; the third waits the remaining 500 and
  // delivers.
  EXPECT_EQ(poll().rc, NR_TIMED_OUT);
  EXPECT_EQ(poll().rc, NR_TIMED_OUT);
  EXPECT_EQ(poll().status, NR_SUCCEED);
  EXPECT_EQ(type, NR_RES_STATUS);
  EXPECT_EQ(elapsed() - before, 2500);
  nr_cmd_drop(cmd);

  cmd = send(c, "drop");
  messages_.clear();
  // The loss fails the fetch; a lost connection then refuses at once,
  // saying so again.
  EXPECT_EQ(fetchAll(cmd), (std::vector<int32_t>{NR_SUCCEED, NR_FAIL}));
  EXPECT_EQ(NR_MSG_CONNECTION_LOST, 0x0501);
  // The second fetch fails with the loss and its message. The third is refused with the same
  // message, adds no status and ends the loop: two statuses, two messages. 0x0501 is 5 * 256 + 1 =
  // 1281, the number in the text.
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_EQ(messages_[0].rfind("C1281:", 0), 0u);
  EXPECT_EQ(messages_[1].rfind("C1281:", 0), 0u);
  nr_cmd_drop(cmd);
}

TEST_F(NrTest, ScriptedServerMatchesExactThenPrefixAndLogsStrictFailures) {
  srv_->on("vkr_status server", {nr::Step::bareResult(NR_RES_SUCCEED)});
  srv_->onPrefix("vkr_", {nr::Step::bareResult(NR_RES_DONE)});
  srv_->setStrict(true);
  // This text fits both entries, and the exact one wins over the prefix. The endpoint is called
  // directly, without a connection.
  EXPECT_EQ(srv_->execute("vkr_status server")[0].resultType, NR_RES_SUCCEED);
  EXPECT_EQ(srv_->execute("vkr_get_counter")[0].resultType, NR_RES_DONE);
  // In strict mode an unscripted text is answered with a message and a failed result. It is listed
  // in failures() as well as in commands().
  nr::Steps unknown = srv_->execute("select 1");
  ASSERT_EQ(unknown.size(), 2u);
  EXPECT_EQ(unknown[0].kind, nr::Step::Kind::ServerMessage);
  EXPECT_EQ(unknown[1].resultType, NR_RES_FAIL);
  EXPECT_EQ(srv_->failures(), std::vector<std::string>{"select 1"});
  EXPECT_EQ(srv_->commands(),
            (std::vector<std::string>{"vkr_status server", "vkr_get_counter", "select 1"}));
}

TEST(NrLineTest, ParsesServerLines) {
  nr::ServerEntry e;
  EXPECT_FALSE(nr::parseServerLine("", e));
  EXPECT_FALSE(nr::parseServerLine("   # comment", e));
  EXPECT_FALSE(nr::parseServerLine("ONLYNAME", e));
  ASSERT_TRUE(nr::parseServerLine("  VKR1  velkor-sim  port=1  junk =bad x=  ", e));
  EXPECT_EQ(e.name, "VKR1");
  EXPECT_EQ(e.kind, "velkor-sim");
  // Of the four words after the kind, port=1 and x= are kept, the latter with an empty value. A
  // word without an equals sign and one without a name are skipped, which leaves two.
  EXPECT_EQ(e.params.size(), 2u);
  EXPECT_EQ(e.params.at("port"), "1");
  EXPECT_EQ(e.params.at("x"), "");
}

}  // namespace
