// The process set-up: the shared objects every client of the process uses,
// made once by the first successful connect under the process mutex and
// kept until the process ends.
#pragma once

#include <string>

#include "vkl.h"

class Error;

enum class SetupFlavour { Api11_1, Pre11_1 };

struct SetupRequest {
  SetupFlavour flavour = SetupFlavour::Api11_1;
  VKL_CALLBACK callback = nullptr;          // 11.1 flavour
  VKL_ERROR_CALLBACK preCallback = nullptr;  // before 11.1
  int serverMode = VKL_SERVER_MODE_LIVE;     // before 11.1
  std::string serverName;                    // before 11.1
  std::string interfacesFile;                // before 11.1
};

// Sets the process up unless it is already; 0 set up (now or before), 1
// failure (a later call tries the whole set-up again).
int ProcessSetUp(const SetupRequest& request);

// "TrelkoLibMUTEX" followed by the process id in decimal.
std::string MakeProcessMutexName();

// The process error reporter (client id 0, so its reports reach no
// application); null before the set-up.
Error* ProcessErrorReporter();

// ---- test seams ----------------------------------------------------------

// The steps of the set-up in their order, and two of a client's creation.
enum class SetupStep {
  MutexCreate,
  MutexWait,
  Locks,
  Registry,
  ErrorReporter,
  ProcessBase,
  DefaultView,
  ServerControl,          // the object cannot be made
  ServerControlInitialise,  // made, but the client libraries do not start
  PwContext,
  GlobalTables,
  MutexRelease,
  ClientContext,  // a connect cannot make the client's context
};

// Told of each step before it runs (it fails when Fail answers true) and of
// each step that the failure path undoes.
class SetupProbe {
 public:
  virtual ~SetupProbe() = default;
  virtual bool Fail(SetupStep step) = 0;
  virtual void Undone(SetupStep step) { (void)step; }
  virtual void Built() {}  // the shared objects were made
};

// Installs a probe (null removes it). For tests only.
void SetSetupProbeForTesting(SetupProbe* probe);
// Asks the installed probe, if any, whether the step fails.
bool SetupStepFails(SetupStep step);
// The set-up flag: 1 once the shared objects exist.
int ProcessSetupFlag();
