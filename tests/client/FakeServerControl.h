// A stand-in server control for the client tests: made through the
// server-control seam, connected or not as the test says, counted when it
// is ended, and recording the commands sent through it. It is a real
// ServerControl (with a context but no connection), so the client context
// can send through it as through a connected one.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/client/ClientSeams.h"
#include "tests/support/CatalogTexts.h"

namespace clienttest {

inline bool fakeMakeFails = false;  // the control cannot be made at all
inline bool fakeConnects = true;  // whether the next control made connects
inline bool fakeConnected = false;
inline int fakeSendResult = 0;    // what SendCommandToServer answers
inline int fakeMade = 0;
inline int fakeDestroyed = 0;
// Run while a control is being made (its error reporter given) and when a
// command is sent, if set.
inline std::function<void(Error* error)> onFakeMake;
inline std::function<void()> onFakeSend;
// Run as a control is ended, with its error reporter, if set.
inline std::function<void(Error* error)> onFakeDestroy;

// The catalog's first load as the fake answers it: an 11.5.1 server with no
// data caches, devices or engines.
struct FakeAnswer {
  const std::string* text;
  std::vector<std::string> columns;  // one result table of these string columns, or none
  std::vector<std::string> row;      // its one row, or none
};
inline const std::vector<FakeAnswer>& FakeCatalogAnswers() {
  static const std::vector<FakeAnswer> answers = {
      {&vkltest::kVersion, {"version"}, {"Zarnex Server/11.5.1/P"}},
      {&vkltest::kCursor, {}, {}},
      {&vkltest::kNames, {"cache_name", "cache_id", "cache_size"}, {}},
      {&vkltest::kSpinlockOn, {}, {}},
      {&vkltest::kSample, {"cache_id", "grabs", "waits"}, {}},
      {&vkltest::kDevices, {"vkl_device_name", "id"}, {}},
      {&vkltest::kEngines, {"engine"}, {}},
  };
  return answers;
}

// Gives the handler the answer's table for a text of the catalog's first
// load (FakeServerControl.cpp); other texts leave it empty.
void AnswerCatalog(OVCommandHandler& handler, const std::string& text);
// The same for the counter set's "vkr_show counter" commands, answered with
// the simulated Velkor Server's counters of a server without data caches,
// devices or engines; and those commands in the order a connect sends them.
void AnswerCounters(OVCommandHandler& handler, const std::string& text);
std::vector<std::string> FakeCounterCommands();

class FakeControl : public ServerControl {
 public:
  FakeControl(const ServerControlLogin& l, Error* error)
      : ServerControl(l.serverMode, l.serverName.c_str(), l.userName.c_str(),
                      l.password != nullptr ? l.password->c_str() : "",
                      l.applicationName.c_str(), l.interfacesFile.c_str(), error, l.packetSize,
                      l.loginTimeout),
        login(l),
        password(l.password != nullptr ? *l.password : ""),
        handler(error) {
    login.password = nullptr;
  }

  int SetServerCommand(int serverType, const char* text) override {
    pending = {serverType, text != nullptr ? text : ""};
    return 0;
  }
  int SendCommandToServer(int serverType, int commandType) override {
    sent.push_back({serverType, commandType, pending.second});
    if (auto hook = onFakeSend) hook();
    if (serverType == VKL_SERVER_T_VKR)
      AnswerCounters(handler, pending.second);
    else
      AnswerCatalog(handler, pending.second);
    return fakeSendResult;
  }
  OVCommandHandler* GetServerCmdHandler(int, int) override { return &handler; }
  int CleanupCommandResults(int serverType, int commandType) override {
    cleaned.push_back({serverType, commandType});
    return 0;
  }

  struct Sent {
    int serverType;
    int commandType;
    std::string text;
    bool operator==(const Sent&) const = default;
  };

  ServerControlLogin login;
  std::string password;
  std::pair<int, std::string> pending;
  std::vector<Sent> sent;
  std::vector<std::pair<int, int>> cleaned;
  OVCommandHandler handler;
};

// What a live connect sends through the fake: the catalog's first load,
// the counter set's questions, then the trace flag.
inline std::vector<FakeControl::Sent> ConnectSent() {
  std::vector<FakeControl::Sent> out;
  for (const FakeAnswer& a : FakeCatalogAnswers()) out.push_back({3, 0, *a.text});
  for (const std::string& text : FakeCounterCommands()) out.push_back({2, 1, text});
  out.push_back({3, 0, "dbcc traceon(1202) "});
  return out;
}

inline ServerControl* FakeMake(const ServerControlLogin& login, Error* error) {
  if (fakeMakeFails) return nullptr;
  auto* fake = new FakeControl(login, error);
  ++fakeMade;
  // A copy runs, so the hook may replace itself.
  if (auto hook = onFakeMake) hook(error);
  fakeConnected = fakeConnects;
  return fake;
}
inline void FakeDestroy(ServerControl* control) {
  if (auto hook = onFakeDestroy) hook(control->GetPtrError());
  delete control;
  ++fakeDestroyed;
  fakeConnected = false;
}
inline bool FakeConnected(const ServerControl*) { return fakeConnected; }
inline FakeControl* AsFake(ServerControl* control) { return static_cast<FakeControl*>(control); }

inline const ServerControlSeamForTesting kFakeSeam{FakeMake, FakeDestroy, FakeConnected};

// Installs the fake for one test.
struct FakeServerControls {
  FakeServerControls() { SetServerControlSeamForTesting(&kFakeSeam); }
  ~FakeServerControls() { SetServerControlSeamForTesting(nullptr); }
};

}  // namespace clienttest
