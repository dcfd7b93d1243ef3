// Shared helpers of the client tests: callbacks that record what they are
// told (an 11.1 callback reads the details back during the call), and the
// three kinds of client the tests run against.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "src/client/ClientRegistry.h"
#include "src/client/DataCenter.h"
#include "src/client/ProcessSetup.h"
#include "tests/support/ReportedError.h"
#include "vkl.h"

namespace clienttest {

// A report as the application saw it; tests expect whole ones.
using Told = vkltest::ReportedError;

// A report with the command id the 11.1 callback got it under.
struct Delivered : vkltest::ReportedError {
  int commandId = -1;  // 11.1 only
};

inline std::mutex recordLock;
inline std::vector<Delivered> reports;
// Run inside the 11.1 and the pre-11.1 callback after the details were
// recorded, if set.
inline std::function<void(int clientId)> duringCallback;

inline void ClearReports() {
  std::lock_guard<std::mutex> hold(recordLock);
  reports.clear();
}

inline std::vector<Delivered> Reports() {
  std::lock_guard<std::mutex> hold(recordLock);
  return reports;
}

inline int PreCallback(int clientId, int code, int severity, int mapped, int source,
                       const char* message, int functionId) {
  Delivered d{vkltest::PreReport(clientId, code, severity, mapped, source, message, functionId)};
  {
    std::lock_guard<std::mutex> hold(recordLock);
    reports.push_back(d);
  }
  if (duringCallback) duringCallback(clientId);
  return 0;
}

inline int ExCallback(int clientId, int commandId, void* userData) {
  (void)userData;
  Delivered d{vkltest::ReadReport(clientId, commandId), commandId};
  {
    std::lock_guard<std::mutex> hold(recordLock);
    reports.push_back(d);
  }
  if (duringCallback) duringCallback(clientId);
  return 0;
}

enum class Kind { Api11WithCallback, Api11NoCallback, Pre11 };

inline const char* KindName(Kind k) {
  switch (k) {
    case Kind::Api11WithCallback: return "11.1 with callback";
    case Kind::Api11NoCallback: return "11.1 without callback";
    case Kind::Pre11: return "before 11.1";
  }
  return "?";
}

// Sets the process up (as a client of the given flavour would).
inline void SetUpProcess() {
  SetupRequest request;
  request.flavour = SetupFlavour::Api11_1;
  request.callback = ExCallback;
  ASSERT_EQ(ProcessSetUp(request), 0);
}

// A registered client of that kind; its id, or 0 on failure. Clients before
// 11.1 cannot connect without a server, so the test registers one directly.
inline int MakeClient(Kind kind) {
  if (kind == Kind::Pre11) {
    SetUpProcess();
    std::unique_ptr<DataCenter> dc(new DataCenter(PreCallback));
    DataCenter* raw = dc.get();
    if (AddDataCenterToList(dc) != 0) return 0;
    return raw->GetClientId();
  }
  int id = 0;
  if (vkl_connect_alloc(ExCallback, &id) != 0) return 0;
  if (kind == Kind::Api11NoCallback) {
    VKL_CALLBACK none = nullptr;
    if (vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_ERROR_CALLBACK, &none, -1, nullptr) != 0)
      return 0;
  }
  return id;
}

// The context behind a client id (the test holds no call open on it).
inline DataCenter* Context(int id) {
  ClientRef ref;
  if (ValidateDataCenter(id, ref) != 0) return nullptr;
  return ref.get();
}

}  // namespace clienttest
