// Faults: what can go wrong between the library and a simulated server, on
// purpose. A fault is set on a server, by keys of its interfaces-file line
// or in code, and meets the Nth request the server receives (a login or a
// command, counted from 1 across all its connections, from the moment the
// fault was set). Each fault meets one request only, so the connections that
// follow are served normally:
//   drop_at=N        the connection is lost before the answer
//   error_at=N       the answer is a server error (message kInjectedError,
//                    severity 16) and a failed result; a login is refused
//   truncate_at=N:K  the first row result stops after K rows: the fetch of
//                    the row that follows fails
//   stall_at=N       the answer comes stall_ms later (default 600 000 ms,
//                    past the login time-out; the library has no command
//                    time-out, so a stalled command answer is waited for)
//   garble_at=N[:length]
//                    the first column of the first row result is said to
//                    be of another kind (an integer for a text, a text for
//                    anything else); with :length its first cell has the
//                    wrong length instead (too long for a text, too short
//                    for a fixed-size kind)
// A fault that has nothing to work on (a truncation or garbling of a login,
// or of an answer without rows) still uses up its request; met() tells
// whether it changed anything.
#ifndef VKL_SIM_FAULTS_H
#define VKL_SIM_FAULTS_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"

namespace sim {

inline constexpr int32_t kInjectedError = 40001;
inline constexpr int32_t kInjectedErrorSeverity = 16;
inline constexpr int64_t kDefaultStallMs = 600000;

struct Fault {
    enum class Kind { Drop, Error, Truncate, Stall, Garble, GarbleLength };
    Kind kind = Kind::Drop;
    int32_t at = 1;           // the request it meets, from 1
    int32_t rows = 0;         // Truncate: the rows kept
    int64_t stallMs = kDefaultStallMs;
    bool operator==(const Fault&) const = default;
};

const char* kindName(Fault::Kind kind);

// The fault keys of a server's line (drop_at, error_at, truncate_at,
// stall_at, garble_at, stall_ms). False with the key that does not read;
// out then holds the faults read before it.
bool parseFaults(const std::map<std::string, std::string>& params, std::vector<Fault>& out,
                 std::string& badKey);

// A fault that met its request.
struct MetFault {
    Fault fault;
    std::string request;  // the command text, or "login USER"
    bool applied = false;  // false: there was nothing to truncate or garble
    bool operator==(const MetFault&) const = default;
};

// The faults of every server of a world; any thread.
class Faults {
public:
    // Sets a fault on a server in code.
    void inject(const std::string& server, Fault fault);
    // Sets the faults of a server's line; a line read again by a later
    // connection (the same faults) sets nothing, so a fault keeps its
    // place in the count and meets one request only.
    void fromLine(const std::string& server, const std::vector<Fault>& faults);
    // Forgets the server's faults and its count (all servers when empty).
    void clear(const std::string& server = "");

    // A login or command the server received, and what it answers: the
    // fault due at this request (if any) changes the answer.
    void login(const std::string& server, const std::string& user, nr::LoginReply& reply);
    void command(const std::string& server, const std::string& text, nr::Steps& steps);

    std::vector<MetFault> met(const std::string& server) const;
    // Requests counted on the server since its faults were last set or cleared.
    int32_t requests(const std::string& server) const;

private:
    struct Board {
        std::vector<Fault> pending;
        std::vector<Fault> line;  // the faults its line set last
        int32_t count = 0;
        std::vector<MetFault> met;
    };
    // The fault due at the server's next request, if any (taken off and
    // listed as met at slot).
    bool next(const std::string& server, const std::string& request, Fault& due, size_t& slot);
    // Whether the fault met at slot changed anything.
    void settle(const std::string& server, size_t slot, bool applied);

    mutable std::mutex mu_;
    std::map<std::string, Board> boards_;
};

// Applies one fault to a command's answer; false when it found nothing to
// work on. Exposed so tests can check what each kind does to an answer.
bool applyFault(const Fault& fault, const std::string& server, nr::Steps& steps);

}  // namespace sim

#endif
