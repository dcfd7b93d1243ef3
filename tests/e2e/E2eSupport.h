// Shared pieces of the end-to-end tests: callbacks of both conventions that
// record what the application is told (the 11.1 one reads the details back
// during the call, as an application must), the shipped interfaces file,
// and the simulated servers' logs.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gald/gald.h"
#include "platform/nr/endpoint.h"
#include "sim/VelkorCounters.h"
#include "sim/World.h"
#include "tests/support/CatalogTexts.h"
#include "tests/support/ReportedError.h"
#include "vkl.h"

namespace sim {
// How a log entry reads in a failed expectation.
inline void PrintTo(const LogEntry& e, std::ostream* out) {
  static const char* const kinds[] = {"login", "refused", "command", "unknown", "close"};
  *out << kinds[static_cast<int>(e.kind)] << " \"" << e.text << "\"";
}
}  // namespace sim

namespace e2e {

// One report as the application saw it.
using Told = vkltest::ReportedError;

inline std::vector<Told> told;
inline std::vector<int> commandIds;  // as the 11.1 callback got them
inline std::vector<void*> userData;  // as the 11.1 callback got them
// Run inside either callback after the report was recorded, if set.
inline std::function<void(int clientId)> duringCallback;

inline void Forget() {
  told.clear();
  commandIds.clear();
  userData.clear();
}

inline int PreCallback(int clientId, int code, int severity, int mapped, int source,
                       const char* message, int functionId) {
  told.push_back(vkltest::PreReport(clientId, code, severity, mapped, source, message, functionId));
  // A copy runs, so the hook may replace itself.
  if (auto during = duringCallback) during(clientId);
  return 0;
}

inline int ExCallback(int clientId, int commandId, void* data) {
  told.push_back(vkltest::ReadReport(clientId, commandId));
  commandIds.push_back(commandId);
  userData.push_back(data);
  // A copy runs, so the hook may replace itself.
  if (auto during = duringCallback) during(clientId);
  return 0;
}

// The interfaces file shipped with the simulated servers.
inline std::string ShippedInterfaces() {
  const char* src = std::getenv("VKL_SOURCE_DIR");
  return std::string(src != nullptr ? src : ".") + "/sim/interfaces";
}

inline std::string ShippedFolder() {
  const char* src = std::getenv("VKL_SOURCE_DIR");
  return std::string(src != nullptr ? src : ".") + "/sim";
}

using Log = std::vector<sim::LogEntry>;
inline sim::LogEntry Login(const std::string& user) { return {sim::LogEntry::Kind::Login, user}; }
inline sim::LogEntry Refused(const std::string& user) {
  return {sim::LogEntry::Kind::LoginRefused, user};
}
inline sim::LogEntry Command(const std::string& text) {
  return {sim::LogEntry::Kind::Command, text};
}
inline sim::LogEntry Unknown(const std::string& text) {
  return {sim::LogEntry::Kind::Unknown, text};
}
inline sim::LogEntry Closed() { return {sim::LogEntry::Kind::Close, ""}; }

// What the Zarnex Server receives while a live client connects: its version,
// its data caches (from version 11.0 on: the cursor and names once per
// connection, then a sample), devices and engines.
inline Log CatalogFirstLoad(bool dataCaches = true) {
  Log log{Command(vkltest::kVersion)};
  if (dataCaches) {
    for (const std::string* t : {&vkltest::kCursor, &vkltest::kNames, &vkltest::kSpinlockOn, &vkltest::kSample})
      log.push_back(Command(*t));
  }
  log.push_back(Command(vkltest::kDevices));
  log.push_back(Command(vkltest::kEngines));
  return log;
}

// What the Velkor Server receives while a live client makes its counter
// set: the groups, then each group whose name can go into a command, of a
// model of the default size.
inline Log CounterLocation() {
  Log log{Command("vkr_show counter")};
  for (const sim::SimCounterGroup& g : sim::counterInventory(sim::ModelSettings{}))
    if (g.name != "Page I/Os") log.push_back(Command("vkr_show counter," + g.name));
  return log;
}

// The entries of the logs one after the other.
inline Log Then(std::initializer_list<Log> parts) {
  Log out;
  for (const Log& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The simulated servers keep a record of what they received only while a
// test asks for it; the end-to-end tests check what every server received,
// so these test programs ask from the start.
inline const bool kServersRecord = (sim::defaultWorld().setRecording(true), true);

// Servers a test scripted in code, by name; the others are simulated.
inline std::map<std::string, std::shared_ptr<nr::ScriptedEndpoint>> scripted;

inline std::shared_ptr<nr::ScriptedEndpoint> Script(const std::string& name) {
  auto endpoint = std::make_shared<nr::ScriptedEndpoint>();
  nr::registerServer(name, endpoint);
  scripted[name] = endpoint;
  return endpoint;
}

// Everything the server of that name received, in order.
inline Log ServerLog(const std::string& server) {
  auto it = scripted.find(server);
  if (it == scripted.end()) return sim::defaultWorld().log(server);
  Log out;
  for (const nr::ScriptedEndpoint::LogEntry& e : it->second->log()) {
    switch (e.kind) {
      case nr::ScriptedEndpoint::LogEntry::Kind::Login: out.push_back(Login(e.text)); break;
      case nr::ScriptedEndpoint::LogEntry::Kind::Command: out.push_back(Command(e.text)); break;
      case nr::ScriptedEndpoint::LogEntry::Kind::Close: out.push_back(Closed()); break;
    }
  }
  return out;
}

// A one-row, one-column char result.
inline nr::Step TextRow(const std::string& column, const std::string& text) {
  return nr::Step::rowResult({nr::column(column, NR_TYPE_CHAR, 255)}, {{nr::cellText(text)}});
}

// Answers of a scripted Zarnex Server to the connect's catalog load: an
// 11.5.1 server without named data caches, with one device and one engine.
inline void ScriptCatalogFirstLoad(nr::ScriptedEndpoint& z) {
  z.on(vkltest::kVersion, {TextRow("", "Zarnex Server/11.5.1/P")});
  z.on(vkltest::kCursor, {nr::Step::bareResult(NR_RES_SUCCEED)});
  z.on(vkltest::kNames, {nr::Step::rowResult({nr::column("cache_name", NR_TYPE_CHAR, 30), nr::column("cache_id", NR_TYPE_INT),
                                              nr::column("cache_size", NR_TYPE_INT)},
                                             {})});
  z.on(vkltest::kSpinlockOn, {nr::Step::bareResult(NR_RES_SUCCEED)});
  z.on(vkltest::kSample, {nr::Step::rowResult({nr::column("cache_id", NR_TYPE_INT), nr::column("grabs", NR_TYPE_INT),
                                               nr::column("waits", NR_TYPE_INT)},
                                              {})});
  z.on(vkltest::kDevices, {nr::Step::rowResult({nr::column("vkl_device_name", NR_TYPE_CHAR, 30), nr::column("id", NR_TYPE_INT)},
                                               {{nr::cellText("master"), nr::cellInt(0)}})});
  z.on(vkltest::kEngines, {nr::Step::rowResult({nr::column("engine", NR_TYPE_INT)}, {{nr::cellInt(0)}})});
}

// Writes an interfaces file of the given lines into the temporary folder,
// named for this process since tests run side by side, and removed when the
// process ends; its path.
inline std::string WriteInterfaces(const std::string& lines) {
  struct File {
    std::string path = testing::TempDir() + "/e2e_interfaces." + std::to_string(static_cast<long>(getpid()));
    ~File() { std::remove(path.c_str()); }
  };
  static const File file;
  std::ofstream out(file.path, std::ios::trunc);
  out << lines;
  return file.path;
}

// An interfaces file of the three simulated servers, the Corvath Server
// keeping its data files in folder; its path.
inline std::string WriteServersWithData(const std::string& folder) {
  return WriteInterfaces("CORVATH_SIM corvath-sim zarnex=ZARNEX_SIM data=" + folder +
                         " logins=monitor:monitor\n"
                         "VELKOR_SIM velkor-sim zarnex=ZARNEX_SIM logins=monitor:monitor\n"
                         "ZARNEX_SIM zarnex-sim logins=monitor:monitor:sa_role\n");
}

// The probe key both sides of the probe login use in these tests.
inline constexpr const char* kProbeKey = "e2e-probe-key";


// An 11.1 client with its connect properties set; its id, or 0.
inline int NewClient(const std::string& server, const std::string& user,
                     const std::string& password, int mode,
                     const std::string& interfaces = ShippedInterfaces(),
                     VKL_CALLBACK callback = ExCallback) {
  int id = 0;
  if (vkl_connect_alloc(callback, &id) != 0) return 0;
  const char* text = server.c_str();
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr);
  text = user.c_str();
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &text, -1, nullptr);
  text = password.c_str();
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &text, -1, nullptr);
  text = "e2e";
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_APPNAME, &text, -1, nullptr);
  if (!interfaces.empty()) {
    text = interfaces.c_str();
    vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr);
  }
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
  return id;
}

// Whether this build runs under a sanitizer, whose own bookkeeping makes
// memory figures meaningless.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// The process's resident size in kB; -1 when it cannot be read.
inline long ResidentKb() {
  long pages = 0;
  long resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return -1;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
  std::fclose(f);
  return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the application was told so far, a line each, for failed expectations.
inline std::string Dump() {
  std::string out;
  for (const Told& t : told)
    out += std::to_string(t.code) + " \"" + t.message + "\" (" + std::to_string(t.functionId) + ")\n";
  return out;
}

// A test fixture that reads the views of its client back through the
// public functions; each call that fails is an expectation failure with
// what the client was told.
template <class TestBase>
class ViewReading : public TestBase {
 protected:
  int CreateView(const std::vector<VKL_DATAITEM>& items) {
    int view = 0;
    EXPECT_EQ(vkl_create_view(client_, items.data(), static_cast<int>(items.size()), nullptr, &view), 0)
        << Dump();
    return view;
  }
  int Rows(int view) {
    int rows = -1;
    EXPECT_EQ(vkl_get_row_count(client_, view, &rows), 0) << Dump();
    return rows;
  }
  VKL_VALUE Value(int view, VKL_DATAITEM item, int row) {
    VKL_VALUE v{};
    EXPECT_EQ(vkl_get_dataitem_value(client_, view, &item, row, &v), 0) << Dump();
    return v;
  }
  // A text value, freed; "<null>" for none.
  std::string Text(int view, VKL_DATAITEM item, int row) {
    VKL_VALUE v = Value(view, item, row);
    std::string s = v.s != nullptr ? v.s : "<null>";
    std::free(v.s);
    return s;
  }

  int client_ = 0;
};

}  // namespace e2e
