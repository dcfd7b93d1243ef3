// Connections over scripted servers: connecting, commands with several
// results, queued requests, messages and failures, closing and the end of
// a connection's life.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gald/gald.h"
#include "tests/access/AccessSupport.h"

namespace {

using accesstest::AccessTest;
using nr::Step;

class ConnectionTest : public AccessTest {};

TEST_F(ConnectionTest, PendingConnectCompletesThroughThePoll) {
  // Set before connecting, since the login request is where the size shows up.
  ctx_->setPacketSize(2048);
  AsyncConnection *c = connect();
  // The constructor has already started the login and listed the connection; without a poll it
  // gets no further.
  EXPECT_EQ(c->state(), StateConnecting);
  EXPECT_FALSE(c->isConnected());
  EXPECT_TRUE(listed(c));
  // Waits for any change, not for success, so a failed login ends the wait at once and shows its
  // state in the next check.
  ASSERT_TRUE(pump([&] { return c->state() != StateConnecting; }));
  EXPECT_EQ(c->state(), StateAwaitingCommand);
  EXPECT_TRUE(c->isConnected());
  // Idle first, online second.
  EXPECT_EQ(handler_.events, (std::vector<std::string>{"idle", "online"}));
  ASSERT_EQ(srv_->logins().size(), 1u);
  const nr::LoginRequest login = srv_->logins()[0];
  EXPECT_EQ(login.user, "user1");
  EXPECT_EQ(login.password, "secret1");
  EXPECT_EQ(login.appname, "app1");
  EXPECT_EQ(login.packetSize, 2048);
  EXPECT_FALSE(login.challengeEnabled);
}

TEST_F(ConnectionTest, RefusedLoginFailsBeforeTheHandlerHearsBothMessagesInOrder) {
  nr::LoginReply no;
  no.accepted = false;
  // Severity 14 makes this a serious message, one that waits on the connection and is not handed
  // over on arrival.
  no.messages = {Step::serverMsg(4002, 14, "Login failed.")};
  srv_->setLogin(no);
  AsyncConnection *c = connect();
  ASSERT_TRUE(pump([&] { return handler_.bundles.size() == 2; }));
  EXPECT_EQ(c->state(), StateError);
  EXPECT_FALSE(c->isConnected());
  // The server's own message comes first, then the library's; neither "idle" nor "online" appears
  // for a refused login.
  EXPECT_EQ(handler_.events,
            (std::vector<std::string>{"message:1:4002",
                                      "message:2:" + std::to_string(NR_MSG_LOGIN_REFUSED)}));
  // The failure came first: both arrive with the connection in Error.
  EXPECT_EQ(handler_.statesAtMessage, (std::vector<std::string>{"StateError", "StateError"}));
  // The text belonging to client level 4.
  EXPECT_EQ(handler_.bundles[1]->explanation(),
            "Configuration failure: Possibly missing interfaces file or bad login parameters");
  // A connection in Error stays listed until it is closed; this starts the close, and the poll
  // brings "dropped".
  c->connectionFailed();
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  EXPECT_TRUE(ctx_->connections().empty());
}

TEST_F(ConnectionTest, MessagesOfACallThatFailedAtOnceAreDeliveredAtOnce) {
  // No server has this name, so the connect call itself fails. The checks follow without a pump
  // because state and message must be in place when the constructor returns.
  AsyncConnection *c = connect("NO_SUCH_SERVER");
  EXPECT_EQ(c->state(), StateError);
  ASSERT_EQ(handler_.bundles.size(), 1u);
  EXPECT_EQ(handler_.bundles[0]->messageNumber(), NR_MSG_UNKNOWN_SERVER);
  EXPECT_EQ(handler_.statesAtMessage[0], "StateError");
  c->connectionFailed();
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
}

TEST_F(ConnectionTest, SeveralResultsArriveAsTablesInOrder) {
  // Five steps but three tables: the rows, the status and the empty row result each make one,
  // while the two bare results add none.
  srv_->on("three", {nrtest::IntRows("a", {1, 2}), Step::statusResult(0),
                     Step::bareResult(NR_RES_DONE),
                     Step::rowResult({nr::column("name", NR_TYPE_CHAR, 30)}, {}),
                     Step::bareResult(NR_RES_SUCCEED)});
  AsyncConnection *c = online();
  Request *r = c->sendCommand("three", &handler_);
  // The connection was idle, so the request went out inside sendCommand. No id was passed, hence
  // the -1 below.
  EXPECT_EQ(r->status(), REQUEST_SENT);
  EXPECT_EQ(r->getRequestId(), -1);
  ASSERT_TRUE(pump([&] { return handler_.sequences.size() == 1; }));
  const Sequence &s = *handler_.sequences[0];
  EXPECT_FALSE(s.failed());
  ASSERT_EQ(s.tableCount(), 3);
  EXPECT_FALSE(s.table(0)->isStatus());
  ASSERT_EQ(s.table(0)->rowCount(), 2);
  EXPECT_EQ(s.table(0)->columnName(0), "a");
  EXPECT_EQ(s.table(0)->row(1)->value(0)->getLong(), 2);
  // A return status is delivered as a table too, with one long column and one row holding the
  // status value.
  EXPECT_TRUE(s.table(1)->isStatus());
  EXPECT_EQ(s.table(1)->columnCount(), 1);
  EXPECT_EQ(s.table(1)->columnType(0), VALUE_T_LONG);
  EXPECT_EQ(s.table(1)->row(0)->value(0)->getLong(), 0);
  // A row result without rows still has its header.
  EXPECT_EQ(s.table(2)->rowCount(), 0);
  EXPECT_EQ(s.table(2)->columnName(0), "name");
  EXPECT_EQ(c->state(), StateAwaitingCommand);
  // The finished request is let go before the connection reports idle, leaving it ready for the
  // next command.
  EXPECT_EQ(c->currentRequest(), nullptr);
  EXPECT_EQ(handler_.events.back(), "idle");
}

TEST_F(ConnectionTest, ARequestQueuedWhileAnotherRunsIsSentInThePollThatFinishesTheFirst) {
  srv_->on("first", {nrtest::IntRows("n", {1})});
  srv_->on("second", {nrtest::IntRows("n", {2})});
  AsyncConnection *c = online();
  c->sendCommand("first", &handler_);
  c->sendCommand("second", &handler_, 42);
  // Counts waiting requests, not the running one: two were given, the first was sent at once, one
  // is left.
  EXPECT_EQ(c->queuedRequestCount(), 1u);
  EXPECT_EQ(srv_->commands(), std::vector<std::string>{"first"});
  ASSERT_TRUE(pump([&] { return handler_.sequences.size() == 1; }));
  // Sent before that poll returned.
  EXPECT_EQ(srv_->commands(), (std::vector<std::string>{"first", "second"}));
  // The second command is out but its send has not completed yet, so it is already the current
  // request while the first one's sequence is with the handler.
  EXPECT_EQ(c->state(), StateSend);
  EXPECT_EQ(c->currentRequest()->getRequestId(), 42);
  ASSERT_TRUE(pump([&] { return handler_.sequences.size() == 2; }));
  EXPECT_EQ(handler_.sequences[1]->table(0)->row(0)->value(0)->getLong(), 2);
}

TEST_F(ConnectionTest, ServerMessagesReachTheHandlerBeforeTheCompletionWithTheRequestId) {
  // Scripted as 208 then 5701 but heard the other way round, because severity 16 waits and
  // severity 10 does not.
  srv_->on("warn", {Step::serverMsg(208, 16, "serious"), Step::serverMsg(5701, 10, "informed"),
                    nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("warn", &handler_, 7);
  ASSERT_TRUE(pump([&] { return handler_.sequences.size() == 1; }));
  // The informational one arrives inside the message routine, the serious
  // one when the completion is taken; both before the result moves on.
  EXPECT_EQ(handler_.events, (std::vector<std::string>{"idle", "online", "message:1:5701",
                                                       "message:1:208", "completed", "idle"}));
  EXPECT_EQ(handler_.statesAtMessage, (std::vector<std::string>{"StateResult", "StateResult"}));
  EXPECT_EQ(handler_.bundles[0]->category(), BUNDLE_CAT_INFORMATIONAL);
  EXPECT_EQ(handler_.bundles[1]->category(), BUNDLE_CAT_SERIOUS);
  EXPECT_EQ(handler_.bundles[1]->getRequestId(), 7);
  // A serious server message alone does not end the connection; the command still completes and
  // "idle" follows.
  EXPECT_TRUE(c->isConnected());
}

TEST_F(ConnectionTest, ServerThenClientMessagePendingFailsOnceAndDropsTheCompletion) {
  // The same serious message as before, now followed by a client message of level 1. It is the
  // client message that turns the completion into a failure.
  srv_->on("bad", {Step::serverMsg(208, 16, "serious"), Step::clientMsg(1, 3, "api"),
                   nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("bad", &handler_);
  ASSERT_TRUE(pump([&] { return handler_.bundles.size() == 2; }));
  EXPECT_EQ(c->state(), StateError);
  // Both waiting bundles are handed over after the state changed, so a handler sees Error for the
  // server message as well, not just for the client one.
  EXPECT_EQ(handler_.statesAtMessage, (std::vector<std::string>{"StateError", "StateError"}));
  EXPECT_EQ(handler_.bundles[0]->kind(), BUNDLE_SERVER_MESSAGE);
  EXPECT_EQ(handler_.bundles[1]->kind(), BUNDLE_CLIENT_MESSAGE);
  EXPECT_EQ(handler_.bundles[1]->explanation(), "API failure in access to server: Contact Orvane");
  // The rows result never got described: its completion was dropped.
  EXPECT_EQ(ctx_->poll(), NR_QUIET);
  EXPECT_TRUE(handler_.sequences.empty());
}

TEST_F(ConnectionTest, ConnectionLostMidCommand) {
  nr::Rows rows;
  rows.columns = {nr::column("n", NR_TYPE_INT)};
  for (int i = 0; i < 5; ++i) rows.rows.push_back({nr::cellInt(i)});
  // The link breaks inside the fetch, with some of the five rows already read. The rows read so
  // far are not delivered as a partial table.
  rows.dropAtRow = 3;
  srv_->on("long", {Step::rowResult(rows)});
  AsyncConnection *c = online();
  c->sendCommand("long", &handler_);
  ASSERT_TRUE(pump([&] { return !handler_.bundles.empty(); }));
  EXPECT_EQ(c->state(), StateError);
  EXPECT_FALSE(c->isConnected());
  EXPECT_EQ(handler_.bundles[0]->messageNumber(), 0x0501);
  // Level 5 is the communication failure, which gives the explanation checked next.
  EXPECT_EQ(handler_.bundles[0]->severity(), 5);
  EXPECT_EQ(handler_.bundles[0]->explanation(), "Communication failure: Check if server is running");
  EXPECT_TRUE(handler_.sequences.empty());
  c->connectionFailed();
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  EXPECT_TRUE(ctx_->connections().empty());
}

TEST_F(ConnectionTest, CloseDropsTheConnection) {
  AsyncConnection *c = online();
  c->connectionFailed();
  // connectionFailed only starts the close. The object lives on in this state until a poll takes
  // the close's completion and "dropped" is heard.
  EXPECT_EQ(c->state(), StateDisconnecting);
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  // The pointer may be stale by now; listed compares it without following it.
  EXPECT_FALSE(listed(c));
  EXPECT_EQ(srv_->log().back().kind, nr::ScriptedEndpoint::LogEntry::Kind::Close);
}

TEST_F(ConnectionTest, AFailedCloseStillDropsTheConnection) {
  // The close call completes with a failure, which must not leave the connection in the context's
  // list with nothing left to remove it.
  srv_->setCloseStatus(NR_FAIL);
  AsyncConnection *c = online();
  c->connectionFailed();
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  EXPECT_FALSE(listed(c));
  EXPECT_EQ(ctx_->poll(), NR_QUIET);
}

TEST_F(ConnectionTest, ConnectionFailedDestroysQueuedRequestsUnsent) {
  // The delay holds the first command in progress, so the other two are still in the queue when
  // the connection is closed.
  srv_->on("a", {Step::delay(3000), nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("a", &handler_);
  c->sendCommand("b", &handler_);
  c->sendCommand("c", &handler_);
  c->connectionFailed();
  // Emptied inside the call, before any poll could send them.
  EXPECT_EQ(c->queuedRequestCount(), 0u);
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  EXPECT_EQ(srv_->commands(), std::vector<std::string>{"a"});
  EXPECT_TRUE(handler_.sequences.empty());
}

TEST_F(ConnectionTest, TenThousandRows) {
  std::vector<int32_t> values(10000);
  // Each row holds its own index, so reading 9999 from the last row shows that none was lost or
  // repeated on the way.
  for (int i = 0; i < 10000; ++i) values[static_cast<size_t>(i)] = i;
  srv_->on("many", {nrtest::IntRows("n", values)});
  AsyncConnection *c = online();
  c->sendCommand("many", &handler_);
  ASSERT_TRUE(pump([&] { return handler_.sequences.size() == 1; }));
  const ResultTable &t = *handler_.sequences[0]->table(0);
  ASSERT_EQ(t.rowCount(), 10000);
  EXPECT_EQ(t.row(9999)->value(0)->getLong(), 9999);
  EXPECT_EQ(c->state(), StateAwaitingCommand);
}

TEST_F(ConnectionTest, FailedFetchAndFailedCommandMarkTheSequenceFailed) {
  nr::Rows rows;
  rows.columns = {nr::column("n", NR_TYPE_INT)};
  rows.rows = {{nr::cellInt(1)}, {nr::cellInt(2)}};
  // Rows count from 0: row 0 is read, row 1 fails, and the table keeps the one row it had.
  rows.failAtRow = 1;
  rows.failStatus = NR_FAIL;
  srv_->on("fetchfails", {Step::rowResult(rows)});
  // Here the fetch goes well and the failure comes as a result type after it; either way marks the
  // whole sequence.
  srv_->on("cmdfails", {nrtest::IntRows("n", {1}), Step::bareResult(NR_RES_FAIL)});
  srv_->on("fine", {nrtest::IntRows("n", {1}), Step::bareResult(NR_RES_DONE)});
  AsyncConnection *c = online();
  c->sendCommand("fetchfails", &handler_);
  c->sendCommand("cmdfails", &handler_);
  // Runs on the same connection after both failures, to show that the mark does not carry over to
  // the next sequence.
  c->sendCommand("fine", &handler_);
  ASSERT_TRUE(pump([&] { return handler_.sequences.size() == 3; }));
  EXPECT_TRUE(handler_.sequences[0]->failed());
  EXPECT_EQ(handler_.sequences[0]->table(0)->rowCount(), 1);
  EXPECT_TRUE(handler_.sequences[1]->failed());
  EXPECT_FALSE(handler_.sequences[2]->failed());
  // A failed command is reported through its sequence and leaves the connection usable, unlike a
  // client message, which ends in Error.
  EXPECT_EQ(c->state(), StateAwaitingCommand);
}

TEST_F(ConnectionTest, AnUnknownResultTypeEndsInError) {
  srv_->on("odd", {Step::bareResult(5000)});
  // A type named by the library, yet treated like the unnamed 5000: the access layer takes no
  // parameter results.
  srv_->on("other", {Step::bareResult(NR_RES_PARAMS)});
  for (const char *text : {"odd", "other"}) {
    // Each text needs its own connection, since the first one ends in Error.
    AsyncConnection *c = online();
    c->sendCommand(text, &handler_);
    ASSERT_TRUE(pump([&] { return c->state() == StateError; })) << text;
    EXPECT_FALSE(c->isConnected());
    // Removes the old "online", so that the next round's online() waits for its own connection.
    handler_.events.clear();
  }
}

TEST_F(ConnectionTest, ProbeLoginAnswersTheChallengeOnlyWithAKey) {
  nr::LoginReply challenge;
  // A login reply with a challenge, which the client must answer from the key in the environment.
  challenge.challenge = {9, 8, 7, 6};
  srv_->setLogin(challenge);
  ::unsetenv(GALD_KEY_ENV);
  // The variable was removed just above, so there is no key to answer with and the login ends in
  // Error.
  AsyncConnection *refused = connect("SRV", true);
  ASSERT_TRUE(pump([&] { return refused->state() != StateConnecting; }));
  EXPECT_EQ(refused->state(), StateError);

  ::setenv(GALD_KEY_ENV, "probe key", 1);
  AsyncConnection *c = connect("SRV", true);
  // The key stays set until the login has finished and is removed right after, so it does not
  // reach later tests.
  ASSERT_TRUE(pump([&] { return c->state() != StateConnecting; }));
  ::unsetenv(GALD_KEY_ENV);
  EXPECT_EQ(c->state(), StateAwaitingCommand);
  // The latest login is the one that succeeded.
  const nr::LoginRequest login = srv_->logins().back();
  // The probe login carries the account its caller chose (the server
  // control takes it from its settings) and turns the challenge on.
  EXPECT_EQ(login.user, "user1");
  EXPECT_EQ(login.password, "secret1");
  EXPECT_EQ(login.appname, "app1");
  EXPECT_TRUE(login.challengeEnabled);
}

TEST_F(ConnectionTest, HandlersMayCallBackIntoTheConnection) {
  srv_->on("next", {nrtest::IntRows("n", {1})});
  AsyncConnection *c = connect();
  // Queue from inside the online callback, close from inside the
  // completion: the connection ends only after these calls return.
  handler_.onEvent = [&](const std::string &e) {
    // Installed before the first poll, so the online callback cannot be missed. The request made
    // here is sent although the connection is still inside its own callback.
    if (e == "online") c->sendCommand("next", &handler_);
    if (e == "completed") c->connectionFailed();
    if (e == "dropped") {
      EXPECT_FALSE(c->isConnected());  // still alive here
    }
  };
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  // The command given during "online" reached the server once, before the close asked for during
  // "completed".
  EXPECT_EQ(srv_->commands(), std::vector<std::string>{"next"});
  EXPECT_TRUE(ctx_->connections().empty());
}

TEST_F(ConnectionTest, ClosingFromAMessageCancelsTheCompletionInFlight) {
  // Severity 10 is informational, so the handler hears it from within the message routine, while
  // the results call is still unfinished.
  srv_->on("note", {Step::serverMsg(5701, 10, "informed"), nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("note", &handler_);
  // The informational message arrives inside the poll that completes the
  // results call; closing there must not let that completion pass for the
  // close's.
  handler_.onEvent = [&](const std::string &e) {
    if (e == "message:1:5701") c->connectionFailed();
  };
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  // The last thing the server logged is a close, so "dropped" came from a real close and not from
  // the results completion being mistaken for one.
  EXPECT_EQ(srv_->log().back().kind, nr::ScriptedEndpoint::LogEntry::Kind::Close);
  EXPECT_TRUE(handler_.sequences.empty());
}

TEST_F(ConnectionTest, ClosingWhileHearingAWaitingMessageLetsTheCompletionPassFirst) {
  // The counterpart of the test above: severity 16 waits, so by the time the handler hears it the
  // results call has completed.
  srv_->on("warn", {Step::serverMsg(208, 16, "serious"), nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("warn", &handler_);
  // The serious message is handed over when the results call completes;
  // that completion is the results call's, never the close's.
  handler_.onEvent = [&](const std::string &e) {
    if (e == "message:1:208") c->connectionFailed();
  };
  ASSERT_TRUE(pump([&] { return handler_.saw("dropped"); }));
  EXPECT_EQ(srv_->log().back().kind, nr::ScriptedEndpoint::LogEntry::Kind::Close);
  // The results completion and the close were each taken once, with none left over.
  EXPECT_EQ(ctx_->poll(), NR_QUIET);
}

TEST_F(ConnectionTest, ConnectionsLeftOpenEndWithTheirContext) {
  srv_->on("slow", {Step::delay(10000), nrtest::IntRows("n", {1})});
  AsyncConnection *c = online();
  c->sendCommand("slow", &handler_);
  // A second connection in another stage: one is ended in the middle of a command, the other in
  // the middle of its login.
  connect();  // still connecting
  EXPECT_EQ(ctx_->connections().size(), 2u);
  // Both connections go with the context, so c must not be used after this. TearDown's own reset
  // then finds nothing to do.
  ctx_.reset();  // no leak, no callback
  EXPECT_FALSE(handler_.saw("dropped"));
}

}  // namespace
