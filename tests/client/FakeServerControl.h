// A stand-in server control for the client tests: made through the
// server-control seam, connected or not as the test says, and counted when
// it is ended.
#pragma once

#include <string>

#include "src/client/ClientSeams.h"

namespace clienttest {

struct FakeControl {
  ServerControlLogin login;
  std::string password;
};

inline bool fakeConnects = true;  // whether the next control made connects
inline bool fakeConnected = false;
inline int fakeMade = 0;
inline int fakeDestroyed = 0;

inline ServerControl* FakeMake(const ServerControlLogin& login, Error*) {
  auto* fake = new FakeControl{login, login.password != nullptr ? *login.password : ""};
  fake->login.password = nullptr;
  ++fakeMade;
  fakeConnected = fakeConnects;
  return reinterpret_cast<ServerControl*>(fake);
}
inline void FakeDestroy(ServerControl* control) {
  delete reinterpret_cast<FakeControl*>(control);
  ++fakeDestroyed;
  fakeConnected = false;
}
inline bool FakeConnected(const ServerControl*) { return fakeConnected; }
inline const FakeControl* AsFake(ServerControl* control) {
  return reinterpret_cast<const FakeControl*>(control);
}

inline const ServerControlSeamForTesting kFakeSeam{FakeMake, FakeDestroy, FakeConnected};

// Installs the fake for one test.
struct FakeServerControls {
  FakeServerControls() { SetServerControlSeamForTesting(&kFakeSeam); }
  ~FakeServerControls() { SetServerControlSeamForTesting(nullptr); }
};

}  // namespace clienttest
