#include "sim/SimServers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/gald/gald.h"
#include "sim/Accounts.h"
#include "sim/AnswerMutator.h"
#include "sim/CorvathSessions.h"
#include "sim/VelkorCounters.h"
#include "sim/ViewAnswers.h"
#include "sim/Faults.h"
#include "sim/ZarnexCatalog.h"
#include "sim/ZarnexPlans.h"

namespace sim {

namespace {

constexpr int32_t kCharWidth = 255;

// The fallback stands in for a missing key alone: a key present with an empty value gives the
// empty string, so "zarnex=" does not turn into ZARNEX_SIM.
std::string param(const Params& p, const std::string& key, const std::string& fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : it->second;
}

// Reads leading digits and ignores what follows, unlike sizeOf: "12x" gives 12, while an empty
// text or "x" gives 1.
uint32_t seedOf(const Params& p) {
    std::string text = param(p, "seed", "1");
    char* end = nullptr;
    unsigned long v = std::strtoul(text.c_str(), &end, 10);
    return end == text.c_str() ? 1u : static_cast<uint32_t>(v);
}

// A count key of the server's line; a missing, malformed or out-of-range one
// keeps the default.
void sizeOf(const Params& p, const std::string& key, int32_t& out) {
    auto it = p.find(key);
    if (it == p.end() || it->second.empty()) return;
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // The end pointer must reach the terminator, so "12x" is refused, while 0 is a valid size. A
    // number too large for a long saturates in strtol and then fails the range test, so errno need
    // not be read.
    if (*end != '\0' || v < 0 || v > 1000000) return;
    out = static_cast<int32_t>(v);
}

ModelSettings settingsOf(const Params& p) {
    ModelSettings s;
    auto it = p.find("version");
    if (it != p.end() && !it->second.empty()) s.versionText = versionTextOf(it->second);
    s.seed = seedOf(p);
    sizeOf(p, "processes", s.processes);
    sizeOf(p, "databases", s.databases);
    sizeOf(p, "objects", s.objects);
    sizeOf(p, "devices", s.devices);
    sizeOf(p, "engines", s.engines);
    sizeOf(p, "caches", s.caches);
    s.steadyProcesses = param(p, "steady", "0") == "1";
    return s;
}

Params merged(const nr::ServerEntry& entry, const Params& overrides) {
    Params p = entry.params;
    // Assignment replaces a value the line already set; insert would keep the line's and reverse
    // the precedence.
    for (const auto& [k, v] : overrides) p[k] = v;
    return p;
}

nr::Steps oneTextRow(const std::string& column, const std::string& text) {
    return {nr::Step::rowResult({nr::column(column, NR_TYPE_CHAR, kCharWidth)}, {{nr::cellText(text)}})};
}

// One line of a server's command log: the text as received, with a
// backslash written as two and a newline as backslash n, so that every
// command is exactly one line.
std::string logLineOf(const std::string& text) {
    std::string line;
    line.reserve(text.size() + 1);
    for (char c : text) {
        // Doubling the backslash keeps the two cases apart: a newline is logged as \n, but a
        // backslash followed by the letter n as \\n, so the original text can be recovered from
        // the line.
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += c;
        }
    }
    line += '\n';
    return line;
}

// Appends one command to the log file of a server's log= key. The line goes
// out in one write on a file opened for appending, so connections (and
// processes) sharing the file never interleave within a line, and it is on
// the file before the answer is sent. False when it could not be written.
bool appendCommandLog(const std::string& path, const std::string& text) {
    static std::mutex order;  // keeps this process's lines in arrival order
    const std::string line = logLineOf(text);
    std::lock_guard<std::mutex> lock(order);
    // O_APPEND makes the system place each write at the current end of the file, which the mutex
    // cannot do for other processes. A file created here is readable and writable by its owner
    // alone.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* at = line.data();
    std::size_t left = line.size();
    bool ok = true;
    // A short write continues with the remaining bytes and an interrupted one is tried again. A
    // write of 0 bytes counts as failure, since repeating it could loop forever.
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    // close stands first so that it runs even after a failed write; with ok in front, the
    // short-circuit would leak the descriptor.
    return ::close(fd) == 0 && ok;
}

// What the three servers have in common: accounts, the shared model, the
// record and the command log.
class SimEndpoint : public nr::Endpoint {
public:
    SimEndpoint(World& world, std::string name, const Params& params, std::shared_ptr<ZarnexModel> model,
                int32_t unknownNumber, std::string unknownText)
        : world_(world),
          name_(std::move(name)),
          accounts_(Accounts::parse(param(params, "logins", ""))),
          model_(std::move(model)),
          logPath_(param(params, "log", "")),
          unknownNumber_(unknownNumber),
          unknownText_(std::move(unknownText)) {
        // A line whose fault keys do not read sets no faults at all.
        std::vector<Fault> faults;
        std::string bad;
        if (!parseFaults(params, faults, bad)) faults.clear();
        // Runs for every endpoint built, hence once more for each further connection to the
        // server; fromLine recognises the repeated list. The member name_ is used because the
        // parameter name has been moved from.
        world_.faults().fromLine(name_, faults);
    }

    nr::LoginReply login(const nr::LoginRequest& req) override {
        nr::LoginReply reply;
        // The result points into accounts_, so that list must stay unchanged while account_ is in
        // use. Null means that no listed account matched.
        account_ = accounts_.check(req.user, req.password);
        reply.accepted = account_ != nullptr;
        // The fault comes before the record, so a login that it refuses is recorded as
        // LoginRefused even when the password matched.
        world_.faults().login(name_, req.user, reply);
        world_.record(name_, reply.accepted ? LogEntry::Kind::Login : LogEntry::Kind::LoginRefused, req.user);
        return reply;
    }

    nr::Steps execute(const std::string& text) override {
        // A log that cannot be written would hide what was sent: the command
        // fails instead of going unlogged.
        if (!logPath_.empty() && !appendCommandLog(logPath_, text)) {
            world_.record(name_, LogEntry::Kind::Unknown, text);
            return {nr::Step::serverMsg(unknownNumber_, kUnknownCommandSeverity, name_ + ": cannot write the log file."),
                    nr::Step::bareResult(NR_RES_FAIL)};
        }
        nr::Steps steps = answer(text);
        if (steps.empty()) {
            world_.record(name_, LogEntry::Kind::Unknown, text);
            steps = {nr::Step::serverMsg(unknownNumber_, kUnknownCommandSeverity, unknownText_),
                     nr::Step::bareResult(NR_RES_FAIL)};
        } else {
            // The kind is recorded before faults are applied, so a known command that error_at
            // turns into an error still appears as Command.
            world_.record(name_, LogEntry::Kind::Command, text);
        }
        // Unknown commands pass through here as well and so use up a place in the fault count. The
        // rewriting that follows sees the answer as the fault left it.
        world_.faults().command(name_, text, steps);
        rewriteAnswer(name_, text, steps);
        return steps;
    }

    int32_t close() override {
        world_.record(name_, LogEntry::Kind::Close, "");
        return NR_SUCCEED;
    }

protected:
    // The answer to a known text; empty for a text this server does not know.
    virtual nr::Steps answer(const std::string& text) = 0;

    World& world_;
    std::string name_;
    Accounts accounts_;
    // The account logged in on this connection, or null; it points into accounts_ or, for the
    // Zarnex probe account, to a member of the derived class.
    const Account* account_ = nullptr;
    std::shared_ptr<ZarnexModel> model_;

private:
    std::string logPath_;  // the log= key; empty for none
    int32_t unknownNumber_;
    std::string unknownText_;
};

// Answers from the settings and facts of the monitored server's model. The counters are a member
// of the endpoint, so what one connection enables and how often it has sampled do not affect
// another.
class VelkorEndpoint : public SimEndpoint {
public:
    VelkorEndpoint(World& world, const nr::ServerEntry& entry, const Params& p)
        : SimEndpoint(world, entry.name, p, world.model(param(p, "zarnex", "ZARNEX_SIM"), settingsOf(p), false),
                      kVelkorUnknownCommand, "Velkor Server: unknown command."),
          zarnex_(param(p, "zarnex", "ZARNEX_SIM")) {}

protected:
    nr::Steps answer(const std::string& text) override {
        if (text == "vkr_status server") return oneTextRow("server_name", zarnex_);
        if (auto steps = counters_.answer(model_->settings(), text)) return *steps;
        // The facts are derived from the model afresh for each summary command, and the test in
        // front spares that work for other texts.
        if (isSummaryCommand(text))
            if (auto steps = summaries_.answer(summaryFactsOf(*model_), text)) return std::move(*steps);
        return {};
    }

private:
    std::string zarnex_;
    VelkorCounters counters_;
    VelkorSummaries summaries_;
};

class ZarnexEndpoint : public SimEndpoint {
public:
    ZarnexEndpoint(World& world, const nr::ServerEntry& entry, const Params& p)
        : SimEndpoint(world, entry.name, p, world.model(entry.name, settingsOf(p), true), kZarnexUnknownCommand,
                      "Zarnex Server: unknown command."),
          probeUser_(param(p, "probe_user", "probe")),
          probePassword_(param(p, "probe_password", "")) {
        probe_.user = probeUser_;
        probe_.password = probePassword_;
        // Parsing a throwaway account "x" with an empty password lets the role list go through the
        // same parser as logins=, so both keys share one syntax.
        Accounts roles = Accounts::parse("x::" + param(p, "probe_roles", "sa_role"));
        probe_.roles = roles.find("x")->roles;
    }

    nr::LoginReply login(const nr::LoginRequest& req) override {
        // Without challengeEnabled even the probe user goes to the base class, which looks in the
        // logins= accounts; the probe account is not added to those here.
        if (req.challengeEnabled && req.user == probeUser_) {
            // The probe account is taken only with its challenge answered
            // under the configured key (checkAnswer decides).
            nr::LoginReply reply;
            reply.accepted = req.password == probePassword_;
            if (reply.accepted) {
                // Four 32-bit words give a challenge of 16 bytes, lowest byte first: the word
                // 0x11223344 is appended as 44 33 22 11. A refused password draws no words from
                // the shared model.
                for (int i = 0; i < 4; ++i) {
                    uint32_t r = model_->nextChallengeWord();
                    for (int b = 0; b < 4; ++b) reply.challenge.push_back(static_cast<uint8_t>(r >> (8 * b)));
                }
                // Set before the challenge is answered; checkAnswer takes it back if the answer
                // fails.
                account_ = &probe_;
            }
            world_.faults().login(name_, req.user, reply);
            world_.record(name_, reply.accepted ? LogEntry::Kind::Login : LogEntry::Kind::LoginRefused, req.user);
            return reply;
        }
        return SimEndpoint::login(req);
    }

    // Follows an accepted probe login, which has already been recorded as Login. A failed answer
    // therefore leaves two entries, the second being LoginRefused with "(challenge)" after the
    // user.
    bool checkAnswer(const std::vector<uint8_t>& challenge, const std::vector<uint8_t>& answer) override {
        bool ok = gald_check_answer(challenge.data(), static_cast<int32_t>(challenge.size()), answer.data(),
                                    static_cast<int32_t>(answer.size())) == 1;
        if (!ok) {
            account_ = nullptr;
            world_.record(name_, LogEntry::Kind::LoginRefused, probeUser_ + " (challenge)");
        }
        return ok;
    }

protected:
    nr::Steps answer(const std::string& text) override {
        if (text == "select show_role()")
            return oneTextRow("show_role", account_ != nullptr ? joinRoles(account_->roles) : std::string());
        if (text == "select @@version") return oneTextRow("version", model_->versionText());
        if (text == "dbcc traceon(1202) ") return {nr::Step::bareResult(NR_RES_SUCCEED)};
        if (isPlanQuery(text)) return answerPlanQuery(*model_, text);
        if (auto steps = model_->catalog().answer(catalog_, text)) return *steps;
        if (auto steps = zarnexViewAnswer(*model_, text)) return std::move(*steps);
        return {};
    }

private:
    std::string probeUser_;
    std::string probePassword_;
    Account probe_;
    CatalogSession catalog_;
};

// Requests go to the connection's session object first, and the version text is tried only when
// that has no answer. The base class is constructed before sessions_, so model_ is already set
// when it is passed on.
class CorvathEndpoint : public SimEndpoint {
public:
    CorvathEndpoint(World& world, const nr::ServerEntry& entry, const Params& p)
        : SimEndpoint(world, entry.name, p, world.model(param(p, "zarnex", "ZARNEX_SIM"), settingsOf(p), false),
                      kCorvathUnknownCommand, "Corvath Server: unknown request."),
          sessions_(corvathStore(world, entry.name, param(p, "data", "")), model_) {}

protected:
    nr::Steps answer(const std::string& text) override {
        if (auto steps = sessions_.answer(text)) return std::move(*steps);
        if (text == "cv_status version") return oneTextRow("version", "Corvath Server/12.0/Sim");
        return {};
    }

private:
    CorvathConnection sessions_;
};

template <typename T>
nr::EndpointFactory factoryOf(World& world, Params params) {
    // The settings are held by value but the world by reference, so the World must outlive the
    // factory and the endpoints it makes. Merging happens at each call, with the entry given then.
    return [&world, params = std::move(params)](const nr::ServerEntry& entry) -> std::shared_ptr<nr::Endpoint> {
        return std::make_shared<T>(world, entry, merged(entry, params));
    };
}

}  // namespace

nr::EndpointFactory velkorFactory(World& world, Params params) { return factoryOf<VelkorEndpoint>(world, std::move(params)); }
nr::EndpointFactory zarnexFactory(World& world, Params params) { return factoryOf<ZarnexEndpoint>(world, std::move(params)); }
nr::EndpointFactory corvathFactory(World& world, Params params) { return factoryOf<CorvathEndpoint>(world, std::move(params)); }

// The library keeps factories that refer to world, so world must live for as long as servers of
// these kinds can be opened.
void registerKinds(World& world) {
    nr::registerKind(kVelkorKind, velkorFactory(world));
    nr::registerKind(kZarnexKind, zarnexFactory(world));
    nr::registerKind(kCorvathKind, corvathFactory(world));
}

void installBuiltinKinds() {
    nr_set_builtin_kinds([] { registerKinds(defaultWorld()); });
}

}  // namespace sim
