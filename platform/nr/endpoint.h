// endpoint.h - the server side of the client connection library.
//
// A server that nr can reach is an Endpoint: it answers a login (optionally
// with a security challenge) and turns each language command into a list of
// Steps that nr plays back to the client through nr_results and nr_fetch.
// Servers are found by name: first among those registered in code
// (registerServer), then in the interfaces file, whose lines read
//     NAME KIND key=value ...
// and name an endpoint kind registered with registerKind. The kinds that
// come with the system are registered from above nr (nr_set_builtin_kinds);
// nr calls nr_register_builtin_kinds() once, the first time it needs a kind.
//
// Time inside nr comes from one clock that tests may switch to virtual time,
// so that delays and time-outs cost no wall time.
#ifndef NR_ENDPOINT_H
#define NR_ENDPOINT_H

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/nr/nr.h"

namespace nr {

// One column of a row result, as nr_describe reports it.
struct Column {
  std::string name;
  int32_t datatype = NR_TYPE_INT;
  int32_t maxlength = 4;  // bytes; fixed-size types use their size
};

// The width nr_describe reports for a datatype when none is given: the
// size of the fixed-size types, 255 for the others.
int32_t defaultWidth(int32_t datatype);
Column column(const std::string &name, int32_t datatype, int32_t maxlength = 0);

// One cell in the server's own representation (little-endian integers and
// floats, text bytes, the 8 PW_DATETIME bytes); nullopt is a null.
using Cell = std::optional<std::string>;
Cell cellNull();
Cell cellTinyInt(uint8_t v);
Cell cellSmallInt(int16_t v);
Cell cellInt(int32_t v);
Cell cellReal(float v);
Cell cellFloat(double v);
Cell cellText(const std::string &v);
Cell cellDateTime(const PW_DATETIME &v);
Cell cellBytes(const void *data, size_t len);

using RowCells = std::vector<Cell>;

// A row result (NR_RES_ROWS).
struct Rows {
  std::vector<Column> columns;
  std::vector<RowCells> rows;
  // The fetch of row failAtRow (from 0) completes with failStatus instead
  // of the row (NR_ROW_FAIL, or NR_FAIL for a failed fetch); -1 never.
  int32_t failAtRow = -1;
  int32_t failStatus = NR_ROW_FAIL;
  // The connection is lost at the fetch of row dropAtRow; -1 never.
  int32_t dropAtRow = -1;
};

struct ServerMessage {
  int32_t number = 0;
  int32_t severity = 0;
  int32_t state = 1;
  std::string text;
};

struct ClientMessage {
  int32_t level = NR_SV_INFORM;  // NR_SV_*
  int32_t number = 0;            // the low byte; the level goes in the high byte
  std::string text;
};

// What a command does, in order.
struct Step {
  enum class Kind {
    Rows,          // a row result
    Status,        // a status result: one NR_TYPE_INT column, one row
    ResultType,    // a result of that type with no columns (NR_RES_DONE ...)
    ServerMessage, // a message of the server
    ClientMessage, // a message of the library
    Delay,         // the rest comes delayMs later
    Drop,          // the connection is lost here
  };
  Kind kind = Kind::ResultType;
  Rows rows;
  int32_t status = 0;                // Status
  int32_t resultType = NR_RES_DONE;  // ResultType
  ServerMessage serverMessage;
  ClientMessage clientMessage;
  int64_t delayMs = 0;

  static Step rowResult(Rows r);
  static Step rowResult(std::vector<Column> cols, std::vector<RowCells> rows);
  static Step statusResult(int32_t status);
  static Step bareResult(int32_t type);
  static Step serverMsg(int32_t number, int32_t severity, const std::string &text,
                        int32_t state = 1);
  static Step clientMsg(int32_t level, int32_t number, const std::string &text);
  static Step delay(int64_t ms);
  static Step drop();
};
using Steps = std::vector<Step>;

// What the client sent with its login.
struct LoginRequest {
  std::string server;
  std::string user;
  std::string password;
  std::string appname;
  int32_t packetSize = 0;
  bool challengeEnabled = false;  // NR_CPROP_CHALLENGE was set
};

// The server's answer to a login.
struct LoginReply {
  bool accepted = true;
  bool lost = false;               // the connection is lost before the answer
  int64_t delayMs = 0;             // the answer takes this long
  std::vector<uint8_t> challenge;  // not empty: the client must answer it
  Steps messages;                  // server messages sent with the answer
};

// One server as one connection sees it; nr makes one per connection (see
// EndpointFactory) and frees it with the connection.
class Endpoint {
 public:
  virtual ~Endpoint() = default;
  virtual LoginReply login(const LoginRequest &req) = 0;
  // Checks the client's answer to the challenge of login(); the login is
  // refused when this returns false.
  virtual bool checkAnswer(const std::vector<uint8_t> &challenge,
                           const std::vector<uint8_t> &answer);
  virtual Steps execute(const std::string &text) = 0;
  // The completion status of nr_close.
  virtual int32_t close();
};

// A server's entry: its name, its kind and the key=value pairs of its line.
struct ServerEntry {
  std::string name;
  std::string kind;
  std::map<std::string, std::string> params;
};
using EndpointFactory = std::function<std::shared_ptr<Endpoint>(const ServerEntry &)>;

// Kinds named by interfaces-file lines.
void registerKind(const std::string &kind, EndpointFactory factory);
void unregisterKind(const std::string &kind);
// Servers registered in code, found before the interfaces file. The second
// form serves every connection with the same endpoint.
void registerServer(const std::string &name, EndpointFactory factory);
void registerServer(const std::string &name, std::shared_ptr<Endpoint> endpoint);
void unregisterServer(const std::string &name);
void clearServers();

// Parses one interfaces-file line; false for blank lines, comments (#) and
// lines without a kind.
bool parseServerLine(const std::string &line, ServerEntry &out);

// The clock nr measures delays and time-outs with.
void useVirtualTime(bool on);
bool virtualTime();
int64_t nowMs();
void advanceTime(int64_t ms);  // virtual time only

// A scripted server for tests: command texts (exact, or by prefix) map to
// steps; it logs every login and command.
class ScriptedEndpoint : public Endpoint {
 public:
  struct LogEntry {
    enum class Kind { Login, Command, Close };
    Kind kind;
    std::string text;  // the user name of a login, the command text
  };

  void on(const std::string &text, Steps steps);
  void onPrefix(const std::string &prefix, Steps steps);
  // Steps for any text nothing matches (by default a server error
  // message of severity 16 and an NR_RES_FAIL result).
  void onUnknown(Steps steps);
  // In strict mode every text nothing matches is recorded as a failure.
  void setStrict(bool strict);
  void setLogin(LoginReply reply);
  void setCloseStatus(int32_t status);

  std::vector<LogEntry> log() const;
  std::vector<std::string> commands() const;
  std::vector<std::string> failures() const;
  std::vector<LoginRequest> logins() const;

  LoginReply login(const LoginRequest &req) override;
  bool checkAnswer(const std::vector<uint8_t> &challenge,
                   const std::vector<uint8_t> &answer) override;
  Steps execute(const std::string &text) override;
  int32_t close() override;

 private:
  mutable std::mutex mu_;
  std::map<std::string, Steps> exact_;
  std::vector<std::pair<std::string, Steps>> prefixes_;
  std::optional<Steps> unknown_;
  bool strict_ = false;
  LoginReply login_;
  int32_t closeStatus_ = NR_SUCCEED;
  std::vector<LogEntry> log_;
  std::vector<std::string> failures_;
  std::vector<LoginRequest> logins_;
};

}  // namespace nr

// Installs the registrar of the endpoint kinds that come with the system;
// the first one installed stays. It runs once: the first time nr needs a
// kind, or at once when nr already has.
void nr_set_builtin_kinds(void (*registrar)());
// Runs the installed registrar unless it has run; nr calls it once, the
// first time it needs a kind.
void nr_register_builtin_kinds();

#endif  // NR_ENDPOINT_H
