// The points where the client layer meets the server-access layer and the
// view engine. Each one is a plain function here so that the layer that
// supplies the real object fills in its body without touching the callers.
#pragma once

#include <memory>
#include <string>

#include "src/core/Catalog.h"

class Error;
class ServerControl;

// Something the process set-up makes once and keeps until the process ends
// (the default view, the process server control) without using it again.
class ProcessObject {
 public:
  virtual ~ProcessObject() = default;
};

// The default view of the process set-up, which keeps the master data-item
// table alive. Null when it cannot be made.
std::unique_ptr<ProcessObject> MakeProcessDefaultView(Error* error);

struct ProcessServerControl {
  std::unique_ptr<ProcessObject> object;  // null: it could not be made
  bool initialised = false;               // it started the client libraries
};

// The process server control, which proves that the client libraries start.
// It gets no login texts: it never logs in.
ProcessServerControl MakeProcessServerControl(int serverMode, const std::string& serverName,
                                              const std::string& interfacesFile, Error* error);

// The builders of the combination rule tables that the global lookup tables
// include; null while there are none.
const RuleTableHooks* ProcessRuleTableHooks();

struct ServerControlLogin {
  int serverMode = 1;
  std::string serverName;
  std::string userName;
  const std::string* password = nullptr;  // not copied here
  std::string applicationName;
  std::string interfacesFile;
  int packetSize = 0;
  int loginTimeout = 0;
  std::string charset;  // live mode only
};

// A client's server control for mode 1 (live) or 2 (historical), connected
// or not; null when it cannot be made.
ServerControl* MakeServerControl(const ServerControlLogin& login, Error* error);
// Ends a server control made by MakeServerControl, dropping its connections.
void DestroyServerControl(ServerControl* control);
// True when the server control is connected.
bool IsServerControlConnected(const ServerControl* control);

// For tests: stands in for the three server-control seams above (null
// restores them). What make returns must be a real ServerControl: the
// context sends its commands through it.
struct ServerControlSeamForTesting {
  ServerControl* (*make)(const ServerControlLogin& login, Error* error);
  void (*destroy)(ServerControl* control);
  bool (*connected)(const ServerControl* control);
};
void SetServerControlSeamForTesting(const ServerControlSeamForTesting* seam);
