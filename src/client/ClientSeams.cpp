// Until the view engine and the server controls are wired in, the process
// objects are placeholders that succeed and a client's server control cannot
// be made, so that nothing pretends to connect.
#include "src/client/ClientSeams.h"

#include <atomic>
#include <new>

std::unique_ptr<ProcessObject> MakeProcessDefaultView(Error* error) {
  (void)error;
  return std::unique_ptr<ProcessObject>(new (std::nothrow) ProcessObject);
}

ProcessServerControl MakeProcessServerControl(int serverMode, const std::string& serverName,
                                              const std::string& interfacesFile, Error* error) {
  (void)serverMode;
  (void)serverName;
  (void)interfacesFile;
  (void)error;
  ProcessServerControl made;
  made.object.reset(new (std::nothrow) ProcessObject);
  made.initialised = made.object != nullptr;
  return made;
}

const RuleTableHooks* ProcessRuleTableHooks() { return nullptr; }

namespace {
std::atomic<const ServerControlSeamForTesting*> testSeam{nullptr};
}  // namespace

void SetServerControlSeamForTesting(const ServerControlSeamForTesting* seam) {
  testSeam.store(seam);
}

ServerControl* MakeServerControl(const ServerControlLogin& login, Error* error) {
  if (const ServerControlSeamForTesting* seam = testSeam.load()) return seam->make(login, error);
  return nullptr;
}

void DestroyServerControl(ServerControl* control) {
  if (const ServerControlSeamForTesting* seam = testSeam.load()) {
    seam->destroy(control);
    return;
  }
  // Nothing can be made yet, so nothing else is ever handed here.
}

bool IsServerControlConnected(const ServerControl* control) {
  if (const ServerControlSeamForTesting* seam = testSeam.load()) return seam->connected(control);
  return false;
}
