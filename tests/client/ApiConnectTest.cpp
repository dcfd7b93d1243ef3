/*
 * Drives the connection functions of the client API and checks three things for each call: its
 * return value, the reports that reached the application's callback, and what became of the
 * client. Clients come from vkl_connect_alloc, from the one-call vkl_connect or from MakeClient,
 * and are looked up again by id through the registry. Fake server controls stand in for the
 * server; their counters and hooks show when a control is made, used and destroyed, and let a test
 * call back into the API at that moment. Reports pile up until ClearReports, so it is called just
 * before the step whose reports are counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "tests/client/ClientTestSupport.h"
#include "tests/client/FakeServerControl.h"

using namespace clienttest;

namespace {

// A second handler, told apart from PreCallback by its address alone; it is there to be installed,
// not to record anything.
int OtherPreCallback(int, int, int, int, int, const char*, int) { return 0; }

// The values index both StateName and Row::per, so the three have to keep one order. kStates is
// the number of states, not a state itself.
enum State { NoRegistry, UnknownId, Pre11Client, Api11Client, kStates };
const char* StateName(int s) {
  const char* names[] = {"no registry", "unknown id", "client before 11.1", "11.1 client"};
  return names[s];
}

// {10} means result 10 and no report, since code stays -1. {1, 31, 3, 9} means result 1 and one
// report with code 31, severity 3 and function id 9.
struct Outcome {
  int result;
  int code = -1;  // report expected: its code, else -1
  int severity = 3;
  int functionId = -1;
};

struct Row {
  const char* name;
  std::function<int(int id)> call;
  Outcome per[kStates];
};

}  // namespace

// Runs each row in each state. NoRegistry has to come first: the later states set the process up,
// after which the check that nothing is set up could not hold.
TEST(ApiConnect, FunctionsAgainstClientStates) {
  static char* charsetOut = nullptr;
  const Row rows[] = {
      {"vkl_connect_props",
       [](int id) {
         int mode = 0;
         return vkl_connect_props(id, VKL_ACTION_GET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
       },
       {{10}, {10}, {1, 31, 3, 9}, {0}}},
      {"vkl_connect_ex", [](int id) { return vkl_connect_ex(id); },
       {{10}, {10}, {1, 31, 3, 8}, {1, 32, 3, 8}}},
      {"vkl_close", [](int id) { return vkl_close(id, nullptr); },
       {{10}, {10}, {1, 31, 3, 4}, {1, 3, 3, 4}}},
      {"vkl_connect_drop", [](int id) { return vkl_connect_drop(id); },
       {{10}, {10}, {1, 31, 3, 7}, {0}}},
      {"vkl_disconnect", [](int id) { return vkl_disconnect(id); },
       {{10}, {10}, {0}, {1, 31, 3, 18}}},
      {"vkl_config property 2",
       [](int id) {
         int on = 1;
         return vkl_config(id, 0, 2, &on, 0, nullptr);
       },
       {{1}, {1}, {0}, {0}}},
      {"vkl_config property 1",
       [](int id) {
         int on = 1;
         return vkl_config(id, 0, 1, &on, 0, nullptr);
       },
       {{1}, {1}, {1, 37, 3, 58}, {1, 37, 3, 58}}},
      {"vkl_config null buffer", [](int id) { return vkl_config(id, 0, 2, nullptr, 0, nullptr); },
       {{1}, {1}, {1}, {1}}},
      {"vkl_change_error_handler (1: previous was PreCallback)",
       [](int id) {
         VKL_ERROR_CALLBACK old = vkl_change_error_handler(id, OtherPreCallback);
         // Turns the returned handler into a number the table can hold: 0 for null, 1 for
         // PreCallback, 2 for anything else. An 11.1 client gets null and a report with code 31,
         // hence {0, 31, 3, 3}.
         return old == nullptr ? 0 : old == &PreCallback ? 1 : 2;
       },
       {{0}, {0}, {1}, {0, 31, 3, 3}}},
      {"vkl_change_error_handler null",
       [](int id) { return vkl_change_error_handler(id, nullptr) == nullptr ? 0 : 1; },
       {{0}, {0}, {0, 8, 3, 3}, {0, 8, 3, 3}}},
      {"vkl_set_charset", [](int id) { return vkl_set_charset(id, "utf8"); },
       {{10}, {10}, {0}, {0}}},
      {"vkl_get_connection_state",
       [](int id) {
         // 77 is a marker. If the call stores another value the row yields 100, which no column
         // expects, so the test fails even when the return value is right.
         int state = 77;
         const int r = vkl_get_connection_state(id, &state);
         return state == 77 ? r : 100;  // never written
       },
       {{10}, {10}, {1, 31, 3, 23}, {1}}},
      {"vkl_async_refresh",
       [](int id) { return vkl_async_refresh(id, nullptr, nullptr, nullptr, nullptr, nullptr); },
       {{10}, {10}, {1, 31, 3, 1}, {1}}},
      {"vkl_cancel", [](int id) { return vkl_cancel(id, nullptr, nullptr); },
       {{10}, {10}, {1, 31, 3, 2}, {1}}},
      {"vkl_get_command_info",
       [](int id) {
         int code = 0;
         return vkl_get_command_info(id, 0, VKL_INFO_ERROR_CODE, &code, nullptr);
       },
       {{10}, {10}, {11}, {11}}},
  };
  (void)charsetOut;
  for (int state = 0; state < kStates; ++state) {
    for (const Row& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << " / " << StateName(state));
      // Used as it stands when there is no registry: 1 is the first id a registry hands out, so
      // the refusal comes from the missing registry and not from an odd id.
      int id = 1;
      if (state == UnknownId) {
        SetUpProcess();
        id = 1000;
      } else if (state == Pre11Client) {
        id = MakeClient(Kind::Pre11);
      } else if (state == Api11Client) {
        id = MakeClient(Kind::Api11WithCallback);
      }
      ASSERT_NE(id, 0);
      // Drops whatever was reported while the client was made, so that the count below covers the
      // row's call alone.
      ClearReports();
      const Outcome& want = row.per[state];
      EXPECT_EQ(row.call(id), want.result);
      const auto seen = Reports();
      if (want.code < 0) {
        EXPECT_TRUE(seen.empty());
      } else {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].clientId, id);
        EXPECT_EQ(seen[0].code, want.code);
        EXPECT_EQ(seen[0].severity, want.severity);
        EXPECT_EQ(seen[0].source, 2);
        EXPECT_EQ(seen[0].functionId, want.functionId);
      }
    }
    // Before any connect nothing was set up by these calls.
    if (state == NoRegistry) {
      EXPECT_EQ(ValidateDataCenterList(), 10);
    }
  }
}

TEST(ApiConnect, ConnectAllocIdsAreNeverReused) {
  int id = -1;
  // Each call lacks one of the two required arguments. Neither uses up an id, as the first
  // successful call below still gets 1.
  EXPECT_EQ(vkl_connect_alloc(ExCallback, nullptr), 1);
  EXPECT_EQ(vkl_connect_alloc(nullptr, &id), 1);
  EXPECT_EQ(id, -1);
  int first = 0;
  int second = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &first), 0);
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &second), 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(vkl_connect_drop(first), 0);
  EXPECT_EQ(vkl_connect_drop(first), 10);
  int third = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &third), 0);
  EXPECT_EQ(third, 3);
  // 0 and -1 are below the first id, 4 has not been handed out yet, and 1 was dropped. For each of
  // them the reference stays empty.
  for (int bad : {0, -1, 4, 1}) {
    ClientRef ref;
    EXPECT_EQ(ValidateDataCenter(bad, ref), 10) << bad;
    EXPECT_FALSE(ref);
  }
}

TEST(ApiConnect, RegistryFullRefusesTheClient) {
  int id = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  // One below the largest int, 2147483647. This id is still handed out; the next call finds none
  // left, returns 1 and leaves id at -1.
  SetNextClientIdForTesting(2147483646u);
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  EXPECT_EQ(id, 2147483646);
  id = -1;
  ClearReports();
  EXPECT_EQ(vkl_connect_alloc(ExCallback, &id), 1);
  EXPECT_EQ(id, -1);
  // Reported through the process reporter, which reaches no application.
  EXPECT_TRUE(Reports().empty());
}

TEST(ApiConnect, ConnectChecksItsArgumentsThroughTheCallback) {
  // Each case leaves out one required argument: the server, the user or the place for the id. No
  // client exists yet, so the report carries client id 0.
  struct Case {
    const char* server;
    const char* user;
    bool out;
  } cases[] = {{nullptr, "sa", true}, {"SRV", nullptr, true}, {"SRV", "sa", false}};
  for (const Case& c : cases) {
    ClearReports();
    int id = -1;
    EXPECT_EQ(vkl_connect(1, c.server, c.user, "pw", nullptr, PreCallback, 0, 0,
                          c.out ? &id : nullptr),
              1);
    EXPECT_EQ(id, -1);
    const auto seen = Reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Told{0, 8, 3, 3, 2, "Invalid parameter", 5}));
  }
  int id = -1;
  // Without a handler there is nobody to report to, so the return value is the only sign of the
  // refusal.
  EXPECT_EQ(vkl_connect(1, "SRV", "sa", "pw", nullptr, nullptr, 0, 0, &id), 1);
  // No set-up happened for any of these.
  EXPECT_EQ(ValidateDataCenterList(), 10);
}

TEST(ApiConnect, ConnectWithoutServerControlFailsCleanly) {
  FakeServerControls fakes;
  // Makes the fakes refuse to produce a server control. Modes 1 and 2 then end in code 2, while
  // mode 3 is unknown and ends in code 37.
  fakeMakeFails = true;
  // The server control cannot be made, or the mode is unknown: the client
  // has no id yet, so the callback hears of it with client id 0.
  struct OneCall {
    int mode;
    int code;
    const char* text;
  } oneCall[] = {{1, 2, "Failure to allocate memory."},
                 {2, 2, "Failure to allocate memory."},
                 {3, 37, "Internal error."}};
  for (const OneCall& c : oneCall) {
    SCOPED_TRACE(c.mode);
    ClearReports();
    int id = -1;
    EXPECT_EQ(vkl_connect(c.mode, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &id), 1);
    EXPECT_EQ(id, -1);
    const auto seen = Reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Told{0, c.code, 3, 3, 2, c.text, 39}));
  }
  // 0, where the argument checks above left 10: these calls got far enough to set the registry up,
  // though no client stayed in it.
  EXPECT_EQ(ValidateDataCenterList(), 0);
  int next = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &next), 0);
  EXPECT_EQ(next, 1);  // the failed connects registered nothing

  const char* user = "sa";
  const char* server = "SRV";
  ASSERT_EQ(vkl_connect_props(next, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, nullptr), 0);
  ASSERT_EQ(vkl_connect_props(next, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &server, -1, nullptr), 0);
  struct Case {
    int mode;
    int code;
  } cases[] = {{1, 2}, {2, 2}, {3, 37}};
  // One client serves all three modes. A failed vkl_connect_ex leaves it registered and without a
  // server control, so only the mode has to be set again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    int mode = c.mode;
    ASSERT_EQ(vkl_connect_props(next, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr), 0);
    ClearReports();
    EXPECT_EQ(vkl_connect_ex(next), 1);
    const auto seen = Reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, c.code);
    EXPECT_EQ(seen[0].functionId, 39);
    EXPECT_EQ(Context(next)->GetPtrServerControl(), nullptr);
  }
  EXPECT_EQ(fakeMade, 0);
  EXPECT_EQ(vkl_connect_drop(next), 0);
}

TEST(ApiConnect, ConnectedClientsKeepTheirCodes) {
  FakeServerControls fakes;
  int id = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  const char* user = "sa";
  const char* server = "SRV";
  const char* password = "pw";
  int historical = 2;
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &server, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &password, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &historical, 0, nullptr);
  ASSERT_EQ(vkl_set_charset(id, "utf8"), 0);

  // A historical connect needs nothing beyond the server control.
  ASSERT_EQ(vkl_connect_ex(id), 0);
  // Shows what the properties set on the client became by the time they reached the server
  // control.
  const FakeControl* fake = AsFake(Context(id)->GetPtrServerControl());
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->login.serverMode, 2);
  EXPECT_EQ(fake->login.serverName, "SRV");
  EXPECT_EQ(fake->login.userName, "sa");
  EXPECT_EQ(fake->password, "pw");
  EXPECT_EQ(fake->login.charset, "");  // live connects only

  ClearReports();
  EXPECT_EQ(vkl_connect_ex(id), 1);  // already connected
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].code, 3);
  EXPECT_EQ(Reports()[0].functionId, 8);

  ClearReports();
  // A connected client cannot be dropped: code 34 with severity 2, and the server control stays
  // alive.
  EXPECT_EQ(vkl_connect_drop(id), 1);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].code, 34);
  EXPECT_EQ(Reports()[0].severity, 2);
  EXPECT_EQ(Reports()[0].functionId, 7);
  EXPECT_EQ(fakeDestroyed, 0);

  // A live connect hands the character set on; a control that does not
  // connect is ended again.
  fakeConnects = false;
  DataCenter* dc = Context(id);
  // Goes to the context directly, because vkl_connect_ex has just refused this client as already
  // connected. The mode is now 1, so the character set set earlier is passed on.
  EXPECT_EQ(dc->Initialize(1, "SRV", "sa", "pw", "", "", 0, 0), 1);
  EXPECT_EQ(fakeDestroyed, 1);  // the connected one it replaced
  EXPECT_EQ(AsFake(dc->GetPtrServerControl())->login.charset, "utf8");
}

TEST(ApiConnect, DisconnectEndsAConnectedClient) {
  FakeServerControls fakes;
  // The commands a live connect is expected to send, in order. Both the sent list and the list of
  // freed results are compared with it.
  const std::vector<FakeControl::Sent> connectSent = ConnectSent();
  int id = -1;
  // Live: connected once the catalog was loaded and the trace flag went to
  // the Zarnex Server.
  ASSERT_EQ(vkl_connect(1, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &id), 0);
  EXPECT_EQ(id, 1);
  FakeControl* live = AsFake(Context(id)->GetPtrServerControl());
  EXPECT_EQ(live->sent, connectSent);
  // Every command's results were freed.
  std::vector<std::pair<int, int>> cleaned;
  for (const FakeControl::Sent& sent : connectSent) cleaned.push_back({sent.serverType, sent.commandType});
  EXPECT_EQ(live->cleaned, cleaned);
  EXPECT_EQ(vkl_disconnect(id), 0);
  EXPECT_EQ(fakeDestroyed, 1);

  // A command that does not go through removes the client again.
  fakeSendResult = 1;
  int failed = -1;
  EXPECT_EQ(vkl_connect(1, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &failed), 1);
  EXPECT_EQ(failed, -1);
  EXPECT_EQ(fakeMade, 2);
  EXPECT_EQ(fakeDestroyed, 2);
  EXPECT_EQ(vkl_disconnect(2), 10);
  fakeSendResult = 0;

  // Historical: connected on return, with nothing sent.
  ASSERT_EQ(vkl_connect(2, "SRV", "sa", nullptr, nullptr, PreCallback, 512, 30, &id), 0);
  EXPECT_EQ(id, 3);  // id 2 went to the live client that was removed
  FakeControl* fake = AsFake(Context(id)->GetPtrServerControl());
  EXPECT_EQ(fake->login.packetSize, 512);
  EXPECT_EQ(fake->login.loginTimeout, 30);
  EXPECT_EQ(fake->password, "");
  EXPECT_EQ(fake->login.applicationName, "");
  EXPECT_TRUE(fake->sent.empty());
  EXPECT_EQ(vkl_disconnect(id), 0);
  EXPECT_EQ(fakeDestroyed, 3);
  EXPECT_EQ(vkl_disconnect(id), 10);
}

TEST(ApiConnect, CloseEndsTheConnectionAndKeepsTheClient) {
  FakeServerControls fakes;
  int id = MakeClient(Kind::Api11WithCallback);
  const char* user = "sa";
  const char* server = "SRV";
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &server, -1, nullptr);
  ASSERT_EQ(vkl_connect_ex(id), 0);
  EXPECT_EQ(AsFake(Context(id)->GetPtrServerControl())->sent,
            ConnectSent());

  // From inside a callback of a call on the same client: refused, nothing
  // is ended.
  int insideResult = -1;
  // Runs inside the application's callback. It clears itself first, because the refused close
  // reports too and would otherwise start the hook again.
  duringCallback = [&](int clientId) {
    duringCallback = nullptr;
    insideResult = vkl_close(clientId, nullptr);
  };
  ClearReports();
  EXPECT_EQ(vkl_connect_ex(id), 1);  // already connected: code 3, then the close
  duringCallback = nullptr;
  EXPECT_EQ(insideResult, 1);
  auto seen = Reports();
  // The order matters: code 3 is the outer connect's report, whose callback is still running when
  // the inner close adds code 30 with function id 4.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, 3);
  EXPECT_EQ(seen[1].code, 30);
  EXPECT_EQ(seen[1].severity, 3);
  EXPECT_EQ(seen[1].source, 2);
  EXPECT_EQ(seen[1].functionId, 4);
  EXPECT_EQ(fakeDestroyed, 0);

  ClearReports();
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(fakeDestroyed, 1);
  EXPECT_EQ(Context(id)->GetPtrServerControl(), nullptr);
  // Still registered with its properties: it connects again, then goes.
  ASSERT_EQ(vkl_connect_ex(id), 0);
  EXPECT_EQ(fakeMade, 2);
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
  EXPECT_EQ(vkl_close(id, nullptr), 10);
}

TEST(ApiConnect, ProcessLevelQueries) {
  int type = 99;
  EXPECT_EQ(vkl_get_property_type(1, &type), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(vkl_get_property_type(2, &type), 0);
  EXPECT_EQ(type, 4);
  for (int bad : {0, 3, -1}) {
    // Set back to 99 each time to show that a refused call still writes its result: type becomes
    // 0.
    type = 99;
    EXPECT_EQ(vkl_get_property_type(bad, &type), 1) << bad;
    EXPECT_EQ(type, 0);
  }
  EXPECT_EQ(vkl_get_property_type(1, nullptr), 1);

  char* charset = nullptr;
  ASSERT_EQ(vkl_get_charset(&charset), 0);
  ASSERT_NE(charset, nullptr);
  EXPECT_STREQ(charset, "iso_1");
  // The name is handed out as memory the caller has to free.
  std::free(charset);
  EXPECT_EQ(vkl_get_charset(nullptr), 1);

  EXPECT_EQ(vkl_create_client_view(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            1);
}

TEST(ApiConnect, SetCharsetAndConfigReachTheContext) {
  int id = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  ASSERT_EQ(vkl_set_charset(id, "utf8"), 0);
  EXPECT_EQ(Context(id)->GetCharset(), "utf8");
  EXPECT_EQ(vkl_set_charset(id, nullptr), 1);
  int value = 1;
  ASSERT_EQ(vkl_config(id, 0, 2, &value, 0, nullptr), 0);
  EXPECT_EQ(Context(id)->GetPtrCache()->GetProperty(2), 1);
  // Property 2 keeps only 1 or 0 here: 5 is accepted with result 0 but reads back as 0.
  value = 5;
  ASSERT_EQ(vkl_config(id, 0, 2, &value, 0, nullptr), 0);
  EXPECT_EQ(Context(id)->GetPtrCache()->GetProperty(2), 0);
}

TEST(ApiConnect, ConnectTellsARefusedRegistrationWithClientIdZero) {
  FakeServerControls fakes;
  int id = 0;
  ASSERT_EQ(vkl_connect_alloc(ExCallback, &id), 0);
  // The first client was allocated before this, so the registry exists and is merely out of ids.
  // The connect therefore makes its server control and fails only at registration, which is why
  // one is made and one destroyed.
  SetNextClientIdForTesting(2147483647u);  // no id left
  ClearReports();
  id = -1;
  EXPECT_EQ(vkl_connect(2, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &id), 1);
  EXPECT_EQ(id, -1);
  const auto seen = Reports();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (Told{0, 2, 3, 3, 2, "Failure to allocate memory.", 5}));
  // The context it made is gone with its server control.
  EXPECT_EQ(fakeMade, 1);
  EXPECT_EQ(fakeDestroyed, 1);
}

TEST(ApiConnect, AFailedTraceFlagEndsTheClientEvenWhileAnotherCallHoldsIt) {
  FakeServerControls fakes;
  fakeSendResult = 1;
  // Another call gets hold of the new client (its id is passed on from a
  // callback, say) just before the trace flag fails.
  ClientRef other;
  // Runs while the connect sends its command. The client is already registered by then, with id 1
  // as the first of its registry, so the lookup succeeds and other holds a second reference to it.
  onFakeSend = [&] { ASSERT_EQ(ValidateDataCenter(1, other), 0); };
  int id = -1;
  EXPECT_EQ(vkl_connect(1, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &id), 1);
  onFakeSend = nullptr;
  fakeSendResult = 0;
  EXPECT_EQ(id, -1);
  ASSERT_TRUE(other);
  // Nobody can find it any more; it ends when the other call lets go.
  ClientRef again;
  EXPECT_EQ(ValidateDataCenter(1, again), 10);
  EXPECT_EQ(vkl_disconnect(1), 10);
  EXPECT_EQ(fakeDestroyed, 0);
  // Releases the last reference. Removing the client from the registry was not enough to destroy
  // its server control; this is.
  other.Reset();
  EXPECT_EQ(fakeDestroyed, 1);
}

TEST(ApiConnect, ConnectExFromInsideItsOwnConnectIsRefused) {
  FakeServerControls fakes;
  const int id = MakeClient(Kind::Api11WithCallback);
  const char* user = "sa";
  const char* server = "SRV";
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &user, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &server, -1, nullptr);
  // The server control reports while it is being made; the application
  // answers with another connect of the same client.
  int nested = -1;
  // Starts a chain: the report raised here runs the application's callback, which runs
  // duringCallback, which calls vkl_connect_ex while the outer one is still at work. Both hooks
  // clear themselves so that each fires once.
  onFakeMake = [&](Error* error) {
    onFakeMake = nullptr;
    duringCallback = [&](int clientId) {
      duringCallback = nullptr;
      nested = vkl_connect_ex(clientId);
    };
    error->DoErrCallback(5701, 10, 4, 51);
  };
  ClearReports();
  // The outer connect succeeds all the same; only the nested one gets result 1 and code 30.
  EXPECT_EQ(vkl_connect_ex(id), 0);
  onFakeMake = nullptr;
  duringCallback = nullptr;
  EXPECT_EQ(nested, 1);
  const auto seen = Reports();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].code, 5701);
  EXPECT_EQ(seen[1].clientId, id);
  EXPECT_EQ(seen[1].code, 30);
  EXPECT_EQ(seen[1].severity, 3);
  EXPECT_EQ(seen[1].source, 2);
  EXPECT_EQ(seen[1].message, "Invalid API Function Invocation Sequence.");
  EXPECT_EQ(seen[1].functionId, 8);
  // One server control, made once, kept.
  EXPECT_EQ(fakeMade, 1);
  EXPECT_EQ(fakeDestroyed, 0);
  EXPECT_EQ(vkl_close(id, nullptr), 0);
  EXPECT_EQ(vkl_connect_drop(id), 0);
}

TEST(ApiConnect, AFailedOneCallConnectTellsWhyButNotWhatEndingItReports) {
  FakeServerControls fakes;
  fakeConnects = false;
  // The control says why it did not connect while it is made, and reports
  // again while the failed client is ended.
  onFakeMake = [](Error* error) {
    error->SetMessage("Login failed.");
    error->DoErrCallback(4002, 14, 4, 51);
  };
  // Raises a second report when the control is destroyed. It must not reach the application, so
  // the list below holds the login failure alone.
  onFakeDestroy = [](Error* error) { error->DoErrCallback(3, 3, 2, 0); };
  ClearReports();
  int id = -1;
  EXPECT_EQ(vkl_connect(1, "SRV", "sa", "pw", nullptr, PreCallback, 0, 0, &id), 1);
  onFakeMake = nullptr;
  onFakeDestroy = nullptr;
  fakeConnects = true;
  EXPECT_EQ(id, -1);
  EXPECT_EQ(fakeDestroyed, 1);
  const auto seen = Reports();
  ASSERT_EQ(seen.size(), 1u);
  // 4002, 14, 4 and 51 are the arguments given to DoErrCallback, and the text is the one set just
  // before. The client id is 0 because the connect had not handed one out.
  EXPECT_EQ(seen[0], (Told{0, 4002, 14, 3, 4, "Login failed.", 51}));
}
