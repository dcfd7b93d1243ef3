// The client layer's meeting points with the server-access layer and the
// view engine.
#include "src/client/ClientSeams.h"

#include <atomic>
#include <new>

#include "src/access/Historical.h"
#include "src/access/Live.h"
#include "src/access/ServerControl.h"
#include "src/view/Expression.h"
#include "src/view/LiveView.h"

namespace {

// The default live view, kept as a process object.
class ProcessDefaultView : public ProcessObject {
 public:
  explicit ProcessDefaultView(std::unique_ptr<LiveView> view) : view_(std::move(view)) {}

 private:
  std::unique_ptr<LiveView> view_;
};

}  // namespace

std::unique_ptr<ProcessObject> MakeProcessDefaultView(Error* error) {
  std::unique_ptr<LiveView> view(new (std::nothrow) LiveView(error));
  if (!view) return nullptr;
  return std::unique_ptr<ProcessObject>(new (std::nothrow) ProcessDefaultView(std::move(view)));
}

namespace {

// The process server control, kept as a process object.
class ProcessServerControlObject : public ProcessObject {
 public:
  explicit ProcessServerControlObject(std::unique_ptr<ServerControl> control)
      : control_(std::move(control)) {}

 private:
  std::unique_ptr<ServerControl> control_;
};

}  // namespace

ProcessServerControl MakeProcessServerControl(int serverMode, const std::string& serverName,
                                              const std::string& interfacesFile, Error* error) {
  ProcessServerControl made;
  // Empty login texts: this control never logs in, so no password is kept
  // for the life of the process.
  std::unique_ptr<ServerControl> control(new (std::nothrow) ServerControl(
      serverMode, serverName.c_str(), "", "", "", interfacesFile.c_str(), error, 0, 0));
  if (!control) return made;
  const bool initialised = control->IsInitialized();
  made.object.reset(new (std::nothrow) ProcessServerControlObject(std::move(control)));
  made.initialised = made.object != nullptr && initialised;
  return made;
}

const RuleTableHooks* ProcessRuleTableHooks() { return &kRuleTableHooks; }

namespace {
std::atomic<const ServerControlSeamForTesting*> testSeam{nullptr};
}  // namespace

void SetServerControlSeamForTesting(const ServerControlSeamForTesting* seam) {
  testSeam.store(seam);
}

ServerControl* MakeServerControl(const ServerControlLogin& login, Error* error) {
  if (const ServerControlSeamForTesting* seam = testSeam.load()) return seam->make(login, error);
  const char* password = login.password != nullptr ? login.password->c_str() : "";
  // Either constructor runs the whole connect sequence; the control says
  // afterwards whether it is connected.
  if (login.serverMode == VKL_SERVER_MODE_LIVE) {
    return new (std::nothrow)
        Live(login.serverMode, login.serverName.c_str(), login.userName.c_str(), password,
             login.applicationName.c_str(), login.interfacesFile.c_str(), error, login.packetSize,
             login.loginTimeout, login.charset.c_str());
  }
  if (login.serverMode == VKL_SERVER_MODE_HISTORICAL) {
    return new (std::nothrow) Historical(
        login.serverMode, login.serverName.c_str(), login.userName.c_str(), password,
        login.applicationName.c_str(), login.interfacesFile.c_str(), error, login.packetSize,
        login.loginTimeout);
  }
  return nullptr;
}

void DestroyServerControl(ServerControl* control) {
  if (const ServerControlSeamForTesting* seam = testSeam.load()) {
    seam->destroy(control);
    return;
  }
  delete control;
}

bool IsServerControlConnected(const ServerControl* control) {
  if (const ServerControlSeamForTesting* seam = testSeam.load()) return seam->connected(control);
  return control != nullptr && control->IsConnected();
}
