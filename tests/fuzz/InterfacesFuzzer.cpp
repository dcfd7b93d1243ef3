// The interfaces file as the client connection library reads it: every
// line through the line reader, and a server looked up by name in the
// whole file, whose line's keys the simulated servers then read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nr/Directory.h"
#include "platform/nr/endpoint.h"
#include "sim/Accounts.h"
#include "sim/Faults.h"

namespace {

// Stands in for the simulated servers: it reads their keys and makes an
// endpoint, without building a model of the size the line asks for.
std::shared_ptr<nr::Endpoint> ReadKeys(const nr::ServerEntry& entry) {
  std::vector<sim::Fault> faults;
  std::string bad;
  sim::parseFaults(entry.params, faults, bad);
  auto logins = entry.params.find("logins");
  if (logins != entry.params.end()) {
    sim::Accounts accounts = sim::Accounts::parse(logins->second);
    (void)accounts.check("monitor", "monitor");
  }
  return std::make_shared<nr::ScriptedEndpoint>();
}

// The file each input is written to, removed again when the run ends.
struct InterfacesFile {
  std::string path = "/tmp/vkl_fuzz_interfaces." + std::to_string(getpid());
  ~InterfacesFile() { std::remove(path.c_str()); }
};

const std::string& FilePath() {
  static const InterfacesFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    int32_t msgno = 0;
    std::string text;
    // Built-in kinds, where a registrar is installed, register on first
    // use; these replace them.
    nr::detail::resolve("NONE", "/nonexistent", msgno, text);
    for (const char* kind : {"velkor-sim", "zarnex-sim", "corvath-sim"}) nr::registerKind(kind, ReadKeys);
    return true;
  }();
  (void)once;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream lines(input);
  std::string line;
  std::string firstName;
  while (std::getline(lines, line)) {
    nr::ServerEntry e;
    if (nr::parseServerLine(line, e) && firstName.empty()) firstName = e.name;
  }
  {
    std::ofstream out(FilePath(), std::ios::trunc | std::ios::binary);
    out << input;
  }
  for (const std::string& name : {firstName, std::string("ZARNEX_SIM")}) {
    if (name.empty()) continue;
    int32_t msgno = 0;
    std::string text;
    auto ep = nr::detail::resolve(name, FilePath(), msgno, text);
    if (!ep && msgno == 0) __builtin_trap();  // a failed look-up always says why
  }
  return 0;
}
