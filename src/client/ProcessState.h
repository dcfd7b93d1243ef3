// The process-wide objects of the set-up, shared by ProcessSetup.cpp and
// ClientRegistry.cpp. They become visible to other threads in one step,
// when the set-up has fully succeeded, and are never taken down after that.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/os/RegistryGuard.h"
#include "platform/pw/pw.h"
#include "src/client/ClientSeams.h"
#include "src/client/DataCenter.h"
#include "src/core/Base.h"
#include "src/core/Error.h"
#include "src/core/MemberLists.h"

// The registry's list, with the id generator reachable for tests.
class RegistryList : public DataCenterList {
 public:
  using DataCenterList::SetIdGenerator;
};

struct ProcessShared {
  vkl::os::RegistryGuard guard;  // the registry gate and the reader count
  std::unique_ptr<RegistryList> registry;
  std::unique_ptr<Error> error;
  std::unique_ptr<Base> base;
  std::unique_ptr<ProcessObject> defaultView;
  std::unique_ptr<ProcessObject> serverControl;
  PW_CONTEXT* pwContext = nullptr;
  bool globalTables = false;
};

// The shared objects once the set-up has succeeded; null before.
ProcessShared* PublishedProcessState();

// Installs the registry's lookup for the error reporter.
void InstallClientLookup();
