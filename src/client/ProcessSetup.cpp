#include "src/client/ProcessSetup.h"

#include <atomic>
#include <new>

#include "platform/os/ProcessMutex.h"
#include "sim/SimServers.h"
#include "src/client/ProcessState.h"
#include "src/core/Catalog.h"
#include "src/core/Trace.h"

namespace {

constexpr int kFuncConnect = 5;
constexpr int kFuncConnectAlloc = 6;

// The set-up flag and the objects under construction are touched only
// while the process mutex is held; other threads see the objects through
// the published pointer alone.
int setupFlag = 0;
std::atomic<ProcessShared*> published{nullptr};
std::atomic<SetupProbe*> probe{nullptr};

// Undoes a failed set-up, each object only if it was made.
void Undo(std::unique_ptr<ProcessShared>& shared) {
  auto undone = [](SetupStep step) {
    if (SetupProbe* p = probe.load()) p->Undone(step);
  };
  if (!shared) return;
  if (shared->registry) {
    shared->registry.reset();
    undone(SetupStep::Registry);
  }
  if (shared->base) {
    shared->base.reset();
    undone(SetupStep::ProcessBase);
  }
  if (shared->defaultView) {
    shared->defaultView.reset();
    undone(SetupStep::DefaultView);
  }
  // The server control reports through the process error reporter, so it
  // ends before the reporter does.
  if (shared->serverControl) {
    shared->serverControl.reset();
    undone(SetupStep::ServerControl);
  }
  if (shared->error) {
    shared->error.reset();
    undone(SetupStep::ErrorReporter);
  }
  if (shared->pwContext != nullptr) {
    Base::SetPwContext(nullptr);
    pw_ctx_drop(shared->pwContext);
    shared->pwContext = nullptr;
    undone(SetupStep::PwContext);
  }
  if (shared->globalTables) {
    FreeGlobalTables(ProcessRuleTableHooks());
    shared->globalTables = false;
    undone(SetupStep::GlobalTables);
  }
  shared.reset();
  undone(SetupStep::Locks);
  setupFlag = 0;
}

// What a failed step tells the caller: nothing, or one report.
enum class Tell { Nothing, Report };

// Makes the shared objects. On failure says whether the failure is one that
// the caller is told about; the objects made so far stay in shared.
bool Build(const SetupRequest& request, std::unique_ptr<ProcessShared>& shared, Tell& tell) {
  const bool pre = request.flavour == SetupFlavour::Pre11_1;
  tell = Tell::Nothing;

  if (SetupStepFails(SetupStep::Locks)) return false;
  shared.reset(new (std::nothrow) ProcessShared);
  if (!shared) return false;

  // Failing to make the registry or the reporter is told only before 11.1.
  if (!SetupStepFails(SetupStep::Registry)) shared->registry.reset(new (std::nothrow) RegistryList);
  if (!shared->registry) {
    tell = pre ? Tell::Report : Tell::Nothing;
    return false;
  }

  if (!SetupStepFails(SetupStep::ErrorReporter)) {
    shared->error.reset(new (std::nothrow)
                            Error(pre ? VKL_API_VER_PRE11_1 : VKL_API_VER_11_1));
  }
  if (!shared->error) {
    tell = pre ? Tell::Report : Tell::Nothing;
    return false;
  }
  if (pre) {
    shared->error->SetErrorHandler(request.preCallback);
  } else {
    shared->error->SetErrorHandler(request.callback);
  }

  if (!SetupStepFails(SetupStep::ProcessBase)) {
    shared->base.reset(new (std::nothrow) Base(shared->error.get()));
    if (shared->base && Base::init() != 0) shared->base.reset();
  }
  if (!shared->base) {
    tell = Tell::Report;
    return false;
  }

  if (!SetupStepFails(SetupStep::DefaultView))
    shared->defaultView = MakeProcessDefaultView(shared->error.get());
  if (!shared->defaultView) {
    tell = Tell::Report;
    return false;
  }

  // The process server control only proves that the client libraries
  // start: it never logs in, so it gets no login texts.
  if (!SetupStepFails(SetupStep::ServerControl)) {
    ProcessServerControl control;
    if (pre) {
      control = MakeProcessServerControl(request.serverMode, request.serverName,
                                         request.interfacesFile, shared->error.get());
    } else {
      control = MakeProcessServerControl(VKL_SERVER_MODE_LIVE, std::string(), std::string(),
                                         shared->error.get());
    }
    if (control.object && SetupStepFails(SetupStep::ServerControlInitialise))
      control.initialised = false;
    shared->serverControl = std::move(control.object);
    if (shared->serverControl && !control.initialised) return false;  // not told
  }
  if (!shared->serverControl) {
    tell = Tell::Report;
    return false;
  }

  PW_CONTEXT* context = nullptr;
  if (SetupStepFails(SetupStep::PwContext) ||
      pw_ctx_alloc(PW_VERSION_112, &context) != PW_SUCCEED || context == nullptr) {
    tell = Tell::Report;
    return false;
  }
  shared->pwContext = context;
  Base::SetPwContext(context);

  shared->globalTables = true;
  const int built = InitGlobalTables(ProcessRuleTableHooks());
  if (built != 1 || SetupStepFails(SetupStep::GlobalTables)) return false;
  return true;
}

}  // namespace

std::string MakeProcessMutexName() {
  return "TrelkoLibMUTEX" + std::to_string(vkl::os::CurrentProcessId());
}

int ProcessSetUp(const SetupRequest& request) {
  trace(TRACE_MSG, "MSG: Inside ProcessSetUp()\n");
  // The simulated servers are the kinds an interfaces file names on this
  // system; nr registers them the first time it needs a kind.
  sim::installBuiltinKinds();
  std::string name;
  try {
    name = MakeProcessMutexName();
  } catch (const std::bad_alloc&) {
    return 1;
  }
  vkl::os::ProcessMutex* mutex =
      SetupStepFails(SetupStep::MutexCreate) ? nullptr : vkl::os::ProcessMutex::Open(name);
  if (mutex == nullptr) {
    trace(TRACE_ERR, "ERR: cannot create the process mutex in ProcessSetUp()\n");
    return 1;
  }
  if (SetupStepFails(SetupStep::MutexWait) || !mutex->Wait()) {
    trace(TRACE_ERR, "ERR: cannot wait for the process mutex in ProcessSetUp()\n");
    return 1;
  }

  bool ok = true;
  Tell tell = Tell::Nothing;
  if (setupFlag == 0) {
    std::unique_ptr<ProcessShared> shared;
    if (Build(request, shared, tell)) {
      if (SetupProbe* p = probe.load()) p->Built();
      setupFlag = 1;
      published.store(shared.release(), std::memory_order_release);
      InstallClientLookup();
    } else {
      // The 11.1 flavour reports through the process reporter, whose client
      // id 0 belongs to no client: the report reaches nobody.
      if (tell == Tell::Report && request.flavour == SetupFlavour::Api11_1 && shared &&
          shared->error) {
        shared->error->DoErrCallback(VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                                     kFuncConnectAlloc);
      }
      Undo(shared);
      ok = false;
    }
  }

  // Release even when a failure is injected, so that the lock is never left
  // held; the call fails all the same.
  const bool injectedRelease = SetupStepFails(SetupStep::MutexRelease);
  const bool released = mutex->Release();
  if (!released || injectedRelease) {
    trace(TRACE_ERR, "ERR: cannot release the process mutex in ProcessSetUp()\n");
    ok = false;
  }

  // Before 11.1 the caller's callback hears of the failure directly. It is
  // called once the mutex is free, so that a connect made from inside it
  // cannot block on the set-up it interrupts.
  if (tell == Tell::Report && request.flavour == SetupFlavour::Pre11_1 &&
      request.preCallback != nullptr) {
    request.preCallback(0, VKL_ERR_NO_MEMORY, ERR_SEV_FAILURE, ERR_SEV_FAILURE, ERR_SRC_LIBRARY,
                        "Failure to allocate memory.", kFuncConnect);
  }
  return ok ? 0 : 1;
}

Error* ProcessErrorReporter() {
  ProcessShared* shared = PublishedProcessState();
  return shared != nullptr ? shared->error.get() : nullptr;
}

ProcessShared* PublishedProcessState() { return published.load(std::memory_order_acquire); }

void SetSetupProbeForTesting(SetupProbe* p) { probe.store(p); }

bool SetupStepFails(SetupStep step) {
  SetupProbe* p = probe.load();
  return p != nullptr && p->Fail(step);
}

int ProcessSetupFlag() { return PublishedProcessState() != nullptr ? 1 : 0; }
