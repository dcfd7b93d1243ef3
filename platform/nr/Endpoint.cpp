// The server side of nr: cells and steps, the registries of servers and
// endpoint kinds, the interfaces file, the clock and the scripted endpoint.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/gald/gald.h"
#include "platform/nr/Directory.h"
#include "platform/nr/endpoint.h"

namespace nr {

// ---- columns and cells ----------------------------------------------------

int32_t defaultWidth(int32_t datatype) {
  // Widths in bytes for the fixed-size types. Every type not listed, character types included,
  // gets 255.
  switch (datatype) {
    case NR_TYPE_TINYINT:
    case NR_TYPE_BIT:
      return 1;
    case NR_TYPE_SMALLINT:
      return 2;
    case NR_TYPE_INT:
    case NR_TYPE_REAL:
    case NR_TYPE_DATETIME4:
    case NR_TYPE_MONEY4:
      return 4;
    case NR_TYPE_FLOAT:
    case NR_TYPE_DATETIME:
    case NR_TYPE_MONEY:
      return 8;
    default:
      return 255;
  }
}

Column column(const std::string &name, int32_t datatype, int32_t maxlength) {
  // A maxlength of zero or less means the type's default: NR_TYPE_INT with 0 gives 4, with 10 it
  // gives 10.
  return Column{name, datatype, maxlength > 0 ? maxlength : defaultWidth(datatype)};
}

// NULL is the empty optional and so differs from cellText(""), which holds a string of length
// zero.
Cell cellNull() { return std::nullopt; }
// Copies the value's bytes in the machine's own order. The length is explicit, so zero bytes
// survive: cellInt(0) is a string of four of them.
Cell cellBytes(const void *data, size_t len) {
  return std::string(static_cast<const char *>(data), len);
}
Cell cellTinyInt(uint8_t v) { return cellBytes(&v, sizeof v); }
Cell cellSmallInt(int16_t v) { return cellBytes(&v, sizeof v); }
Cell cellInt(int32_t v) { return cellBytes(&v, sizeof v); }
Cell cellReal(float v) { return cellBytes(&v, sizeof v); }
Cell cellFloat(double v) { return cellBytes(&v, sizeof v); }
Cell cellText(const std::string &v) { return v; }
// Packs the days into bytes 0 to 3 and the time into bytes 4 to 7.
Cell cellDateTime(const PW_DATETIME &v) {
  char raw[8];
  std::memcpy(raw, &v.dtdays, 4);
  std::memcpy(raw + 4, &v.dttime, 4);
  return cellBytes(raw, sizeof raw);
}

// ---- steps ----------------------------------------------------------------

Step Step::rowResult(Rows r) {
  // As in the other factories, kind tells which member carries the payload; the rest keep their
  // defaults.
  Step s;
  s.kind = Kind::Rows;
  s.rows = std::move(r);
  return s;
}
Step Step::rowResult(std::vector<Column> cols, std::vector<RowCells> rows) {
  Rows r;
  r.columns = std::move(cols);
  r.rows = std::move(rows);
  return rowResult(std::move(r));
}
Step Step::statusResult(int32_t status) {
  Step s;
  s.kind = Kind::Status;
  s.status = status;
  return s;
}
Step Step::bareResult(int32_t type) {
  Step s;
  s.kind = Kind::ResultType;
  s.resultType = type;
  return s;
}
Step Step::serverMsg(int32_t number, int32_t severity, const std::string &text, int32_t state) {
  Step s;
  s.kind = Kind::ServerMessage;
  // ServerMessage takes state before text, the reverse of this function's parameters.
  s.serverMessage = ServerMessage{number, severity, state, text};
  return s;
}
Step Step::clientMsg(int32_t level, int32_t number, const std::string &text) {
  Step s;
  s.kind = Kind::ClientMessage;
  s.clientMessage = ClientMessage{level, number, text};
  return s;
}
Step Step::delay(int64_t ms) {
  Step s;
  s.kind = Kind::Delay;
  s.delayMs = ms;
  return s;
}
Step Step::drop() {
  Step s;
  s.kind = Kind::Drop;
  return s;
}

// ---- endpoint defaults ----------------------------------------------------

bool Endpoint::checkAnswer(const std::vector<uint8_t> &challenge,
                           const std::vector<uint8_t> &answer) {
  // With no probe key configured the check returns 0, so every answer is refused.
  return gald_check_answer(challenge.data(), static_cast<int32_t>(challenge.size()),
                           answer.data(), static_cast<int32_t>(answer.size())) == 1;
}

int32_t Endpoint::close() { return NR_SUCCEED; }

// ---- registries -----------------------------------------------------------

namespace {

struct Registry {
  // Guards both maps. It is not recursive, so no function here may call another that locks it
  // while holding it.
  std::mutex mu;
  std::map<std::string, EndpointFactory> servers;
  std::map<std::string, EndpointFactory> kinds;
};

Registry &Reg() {
  // Never deleted, so code running in static destructors at exit can still use the registry.
  static Registry *reg = new Registry;  // lives as long as the process
  return *reg;
}

void EnsureBuiltinKinds() {
  static std::once_flag once;
  std::call_once(once, [] { nr_register_builtin_kinds(); });
}

}  // namespace

void registerKind(const std::string &kind, EndpointFactory factory) {
  std::lock_guard<std::mutex> lock(Reg().mu);
  // Registering a name again replaces the earlier factory.
  Reg().kinds[kind] = std::move(factory);
}

void unregisterKind(const std::string &kind) {
  std::lock_guard<std::mutex> lock(Reg().mu);
  Reg().kinds.erase(kind);
}

void registerServer(const std::string &name, EndpointFactory factory) {
  std::lock_guard<std::mutex> lock(Reg().mu);
  Reg().servers[name] = std::move(factory);
}

void registerServer(const std::string &name, std::shared_ptr<Endpoint> endpoint) {
  // Every connection to this name gets the same object, and the registry shares its ownership
  // until the name is removed or replaced.
  registerServer(name, [endpoint](const ServerEntry &) { return endpoint; });
}

void unregisterServer(const std::string &name) {
  std::lock_guard<std::mutex> lock(Reg().mu);
  Reg().servers.erase(name);
}

void clearServers() {
  std::lock_guard<std::mutex> lock(Reg().mu);
  // Removes servers only; the endpoint kinds stay registered.
  Reg().servers.clear();
}

bool parseServerLine(const std::string &line, ServerEntry &out) {
  std::istringstream in(line);
  std::string name, kind;
  // Blank lines, lines starting with # and lines with a name but no kind are refused, leaving out
  // untouched.
  if (!(in >> name) || name[0] == '#' || !(in >> kind)) return false;
  out = ServerEntry{name, kind, {}};
  std::string tok;
  while (in >> tok) {
    const auto eq = tok.find('=');
    // The first = splits the token, so "a=b=c" gives key a with value "b=c". Tokens like "flag" or
    // "=x" are skipped, and a repeated key keeps its last value.
    if (eq == std::string::npos || eq == 0) continue;  // not a key=value pair
    out.params[tok.substr(0, eq)] = tok.substr(eq + 1);
  }
  return true;
}

namespace detail {

std::shared_ptr<Endpoint> resolve(const std::string &name, const std::string &ifile,
                                  int32_t &msgno, std::string &text) {
  EndpointFactory factory;
  ServerEntry entry{name, "", {}};
  {
    std::lock_guard<std::mutex> lock(Reg().mu);
    auto it = Reg().servers.find(name);
    // The factory is copied so that it can run after the lock is released. A server found here
    // gets an entry with an empty kind and no parameters.
    if (it != Reg().servers.end()) factory = it->second;
  }
  if (!factory) {
    std::string path = ifile;
    if (path.empty()) {
      const char *home = std::getenv("ORVANE");
      if (home != nullptr && home[0] != '\0') path = std::string(home) + "/interfaces";
    }
    bool found = false;
    if (!path.empty()) {
      std::ifstream in(path);
      std::string line;
      ServerEntry e;
      // The first matching line wins. A file that cannot be opened gives no lines and ends as an
      // unknown server.
      while (!found && std::getline(in, line)) {
        if (parseServerLine(line, e) && e.name == name) {
          entry = e;
          found = true;
        }
      }
    }
    if (!found) {
      msgno = NR_MSG_UNKNOWN_SERVER;
      text = "nr_connect(): server name '" + name + "' not found in the directory.";
      return nullptr;
    }
    // Must come before the lock below, since registerKind takes the same mutex and would deadlock.
    EnsureBuiltinKinds();
    std::lock_guard<std::mutex> lock(Reg().mu);
    auto it = Reg().kinds.find(entry.kind);
    if (it != Reg().kinds.end()) factory = it->second;
  }
  // Called with the mutex free, so a factory may itself use the registry. An unknown kind and a
  // factory that returns null end in the same message.
  std::shared_ptr<Endpoint> ep = factory ? factory(entry) : nullptr;
  if (!ep) {
    msgno = NR_MSG_UNKNOWN_KIND;
    text = "nr_connect(): no endpoint of kind '" + entry.kind + "' for server '" + name + "'.";
  }
  return ep;
}

}  // namespace detail

// ---- clock ----------------------------------------------------------------

namespace {
std::atomic<bool> g_virtual{false};
// Kept when virtual time is switched off, so switching it on again resumes from the old value.
std::atomic<int64_t> g_virtualNow{0};
}  // namespace

void useVirtualTime(bool on) { g_virtual = on; }
bool virtualTime() { return g_virtual; }

int64_t nowMs() {
  if (g_virtual) return g_virtualNow;
  // Real time comes from the steady clock, so only differences between two readings mean anything.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void advanceTime(int64_t ms) {
  // Has no effect in real time, and negative steps are ignored so the virtual clock cannot run
  // backwards.
  if (g_virtual && ms > 0) g_virtualNow += ms;
}

void detail::waitMs(int64_t ms) {
  if (ms <= 0) return;
  if (g_virtual) {
    // Returns at once: with the clock at 100, waiting 50 makes nowMs() return 150 without any
    // sleep.
    g_virtualNow += ms;
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// ---- scripted endpoint ----------------------------------------------------

void ScriptedEndpoint::on(const std::string &text, Steps steps) {
  std::lock_guard<std::mutex> lock(mu_);
  exact_[text] = std::move(steps);
}

void ScriptedEndpoint::onPrefix(const std::string &prefix, Steps steps) {
  std::lock_guard<std::mutex> lock(mu_);
  // Prefixes are tried in the order they were added and a repeated one is not replaced, so add the
  // more specific prefix first.
  prefixes_.emplace_back(prefix, std::move(steps));
}

void ScriptedEndpoint::onUnknown(Steps steps) {
  std::lock_guard<std::mutex> lock(mu_);
  unknown_ = std::move(steps);
}

void ScriptedEndpoint::setStrict(bool strict) {
  std::lock_guard<std::mutex> lock(mu_);
  strict_ = strict;
}

void ScriptedEndpoint::setLogin(LoginReply reply) {
  std::lock_guard<std::mutex> lock(mu_);
  login_ = std::move(reply);
}

void ScriptedEndpoint::setCloseStatus(int32_t status) {
  std::lock_guard<std::mutex> lock(mu_);
  closeStatus_ = status;
}

std::vector<ScriptedEndpoint::LogEntry> ScriptedEndpoint::log() const {
  std::lock_guard<std::mutex> lock(mu_);
  // Returns a copy made under the lock, so the caller can walk it while other threads add entries.
  return log_;
}

std::vector<std::string> ScriptedEndpoint::commands() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  for (const auto &e : log_) {
    if (e.kind == LogEntry::Kind::Command) out.push_back(e.text);
  }
  return out;
}

std::vector<std::string> ScriptedEndpoint::failures() const {
  std::lock_guard<std::mutex> lock(mu_);
  return failures_;
}

std::vector<LoginRequest> ScriptedEndpoint::logins() const {
  std::lock_guard<std::mutex> lock(mu_);
  return logins_;
}

LoginReply ScriptedEndpoint::login(const LoginRequest &req) {
  std::lock_guard<std::mutex> lock(mu_);
  log_.push_back(LogEntry{LogEntry::Kind::Login, req.user});
  logins_.push_back(req);
  // Every login gets the configured reply, whatever the request holds; the request is only
  // recorded.
  return login_;
}

bool ScriptedEndpoint::checkAnswer(const std::vector<uint8_t> &challenge,
                                   const std::vector<uint8_t> &answer) {
  return Endpoint::checkAnswer(challenge, answer);
}

Steps ScriptedEndpoint::execute(const std::string &text) {
  std::lock_guard<std::mutex> lock(mu_);
  // Logged before the lookup, so commands() also lists texts without a script.
  log_.push_back(LogEntry{LogEntry::Kind::Command, text});
  auto it = exact_.find(text);
  // An exact text beats any prefix. The steps are copied out, so the script can be replayed for
  // the next call.
  if (it != exact_.end()) return it->second;
  for (const auto &[prefix, steps] : prefixes_) {
    // compare clamps to the text's length, so a text shorter than the prefix simply does not
    // match: "sel" against "select" is unequal.
    if (text.compare(0, prefix.size(), prefix) == 0) return steps;
  }
  // Strict mode only records the unmatched text for failures(); the reply below is the same either
  // way.
  if (strict_) failures_.push_back(text);
  if (unknown_) return *unknown_;
  // With no reply set through onUnknown, the client gets message 2812 at severity 16, followed by
  // a failed result.
  return Steps{Step::serverMsg(2812, 16, "Unknown command: " + text),
               Step::bareResult(NR_RES_FAIL)};
}

int32_t ScriptedEndpoint::close() {
  std::lock_guard<std::mutex> lock(mu_);
  log_.push_back(LogEntry{LogEntry::Kind::Close, ""});
  return closeStatus_;
}

}  // namespace nr
