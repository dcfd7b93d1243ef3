// Until the view engine and the server controls are wired in, the process
// objects are placeholders that succeed and a client's server control cannot
// be made, so that nothing pretends to connect.
#include "src/client/ClientSeams.h"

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

ServerControl* MakeServerControl(const ServerControlLogin& login, Error* error) {
  (void)login;
  (void)error;
  return nullptr;
}

void DestroyServerControl(ServerControl* control) {
  // Nothing can be made yet, so nothing is ever handed here.
  (void)control;
}

bool IsServerControlConnected(const ServerControl* control) {
  (void)control;
  return false;
}
