/*
 * Parses scheduled server faults from key-value parameters, counts the requests each server
 * receives, and spoils the answer to the request whose number a fault names. Faults reach a
 * server's board through fromLine or inject. The login and command paths then both call next,
 * which counts the request and hands over a due fault, change the reply outside the lock, and
 * report through settle whether the fault took hold. The boards are shared by all callers and
 * guarded by one mutex. A fault is used up once met, even when it could not be applied.
 */
#include "sim/Faults.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sim {

namespace {

// A whole decimal number of at least min; false for anything else.
bool number(const std::string& text, int64_t min, int64_t max, int64_t& out) {
    // An empty text must be refused here, because strtoll would read it as 0 and stop at the
    // terminator as if it had succeeded. Twelve characters always fit a long long, so the
    // conversion cannot overflow.
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool isText(int32_t datatype) {
    switch (datatype) {
        case NR_TYPE_CHAR:
        case NR_TYPE_LONGCHAR:
        case NR_TYPE_TEXT:
        case NR_TYPE_VARCHAR:
        case NR_TYPE_BINARY:
        case NR_TYPE_LONGBINARY:
        case NR_TYPE_IMAGE:
        case NR_TYPE_VARBINARY:
            return true;
        default:
            return false;
    }
}

nr::Step* firstRows(nr::Steps& steps) {
    for (nr::Step& s : steps)
        if (s.kind == nr::Step::Kind::Rows) return &s;
    return nullptr;
}

std::string errorText(const std::string& server) { return server + ": the server failed the request."; }

}  // namespace

const char* kindName(Fault::Kind kind) {
    switch (kind) {
        case Fault::Kind::Drop: return "drop";
        case Fault::Kind::Error: return "error";
        case Fault::Kind::Truncate: return "truncate";
        case Fault::Kind::Stall: return "stall";
        case Fault::Kind::Garble: return "garble";
        case Fault::Kind::GarbleLength: return "garble-length";
    }
    return "?";
}

// Faults are appended in the order of the key table, and parsing stops at the first bad key, so
// out may already hold earlier faults when this returns false.
bool parseFaults(const std::map<std::string, std::string>& params, std::vector<Fault>& out,
                 std::string& badKey) {
    // Read before the faults because each one carries the delay; a malformed stall_ms is refused
    // even when no stall_at is given.
    int64_t stallMs = kDefaultStallMs;
    auto sm = params.find("stall_ms");
    if (sm != params.end() && !number(sm->second, 0, int64_t{1} << 40, stallMs)) {
        badKey = sm->first;
        return false;
    }
    static const std::pair<const char*, Fault::Kind> keys[] = {
        {"drop_at", Fault::Kind::Drop},         {"error_at", Fault::Kind::Error},
        {"truncate_at", Fault::Kind::Truncate}, {"stall_at", Fault::Kind::Stall},
        {"garble_at", Fault::Kind::Garble},
    };
    for (const auto& [key, kind] : keys) {
        auto it = params.find(key);
        if (it == params.end()) continue;
        Fault f;
        f.kind = kind;
        f.stallMs = stallMs;
        std::string at = it->second;
        std::string tail;
        // The part before the colon is the request number and the rest is the kind's extra: "3:2"
        // under truncate_at gives at 3 and rows 2, and "1:length" under garble_at becomes
        // GarbleLength.
        const size_t colon = at.find(':');
        if (colon != std::string::npos) {
            tail = at.substr(colon + 1);
            at.resize(colon);
        }
        int64_t n = 0;
        bool ok = number(at, 1, INT32_MAX, n);
        f.at = static_cast<int32_t>(n);
        if (kind == Fault::Kind::Truncate) {
            int64_t k = 0;
            // The row count is required: without a colon the tail is empty, which number refuses.
            ok = ok && number(tail, 0, INT32_MAX, k);
            f.rows = static_cast<int32_t>(k);
        } else if (kind == Fault::Kind::Garble && colon != std::string::npos) {
            ok = ok && tail == "length";
            f.kind = Fault::Kind::GarbleLength;
        } else {
            // The remaining cases take no extra, so any colon makes the value bad.
            ok = ok && colon == std::string::npos;
        }
        if (!ok) {
            badKey = key;
            return false;
        }
        out.push_back(f);
    }
    return true;
}

// Drop and Error replace the whole answer, while the other kinds alter it in place. Returns false,
// leaving steps unchanged, when the answer lacks the rows or columns the fault needs.
bool applyFault(const Fault& fault, const std::string& server, nr::Steps& steps) {
    switch (fault.kind) {
        case Fault::Kind::Drop:
            steps = {nr::Step::drop()};
            return true;
        case Fault::Kind::Error:
            steps = {nr::Step::serverMsg(kInjectedError, kInjectedErrorSeverity, errorText(server)),
                     nr::Step::bareResult(NR_RES_FAIL)};
            return true;
        case Fault::Kind::Stall:
            // The delay goes first so that it comes before everything the answer holds.
            steps.insert(steps.begin(), nr::Step::delay(fault.stallMs));
            return true;
        case Fault::Kind::Truncate: {
            nr::Step* s = firstRows(steps);
            if (s == nullptr) return false;
            nr::Rows& r = s->rows;
            if (r.rows.size() > static_cast<size_t>(fault.rows)) r.rows.resize(static_cast<size_t>(fault.rows));
            r.failAtRow = fault.rows;
            r.failStatus = NR_FAIL;
            return true;
        }
        case Fault::Kind::Garble: {
            nr::Step* s = firstRows(steps);
            if (s == nullptr || s->rows.columns.empty()) return false;
            nr::Column& c = s->rows.columns[0];
            // Only the column's description changes; the row values stay as they were and so no
            // longer match the declared type.
            c = isText(c.datatype) ? nr::column(c.name, NR_TYPE_INT) : nr::column(c.name, NR_TYPE_CHAR, 255);
            return true;
        }
        case Fault::Kind::GarbleLength: {
            nr::Step* s = firstRows(steps);
            if (s == nullptr || s->rows.columns.empty() || s->rows.rows.empty() || s->rows.rows[0].empty())
                return false;
            const nr::Column& c = s->rows.columns[0];
            const size_t width = static_cast<size_t>(std::max(c.maxlength, 1));
            // A text value is made 32 bytes longer than its declared maximum, any other value one
            // byte too short: maxlength 4 gives 3 bytes. Taking at least 1 as the width keeps the
            // subtraction from going below zero.
            s->rows.rows[0][0] = isText(c.datatype) ? std::string(width + 32, 'x') : std::string(width - 1, '\x7f');
            return true;
        }
    }
    return false;
}

void Faults::inject(const std::string& server, Fault fault) {
    std::lock_guard<std::mutex> lock(mu_);
    Board& b = boards_[server];
    // Counted from now: the fault meets the Nth request still to come.
    fault.at += b.count;
    b.pending.push_back(fault);
}

void Faults::fromLine(const std::string& server, const std::vector<Fault>& faults) {
    std::lock_guard<std::mutex> lock(mu_);
    Board& b = boards_[server];
    // An unchanged list must leave the board alone, or passing the same faults again would restart
    // the count and rearm faults already met. A changed list starts afresh and also discards
    // injected faults still pending.
    if (faults == b.line) return;
    b.line = faults;
    b.count = 0;
    b.pending = faults;
    b.met.clear();
}

void Faults::clear(const std::string& server) {
    std::lock_guard<std::mutex> lock(mu_);
    // An empty name clears every server; either way the counts and the met records go along with
    // the pending faults.
    if (server.empty()) {
        boards_.clear();
    } else {
        boards_.erase(server);
    }
}

// Requests are counted from 1, and only for a server that already has a board. If two pending
// faults name the same request, the first in the list is taken.
bool Faults::next(const std::string& server, const std::string& request, Fault& due, size_t& slot) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = boards_.find(server);
    if (it == boards_.end()) return false;
    Board& b = it->second;
    if (b.count < INT32_MAX) ++b.count;
    auto f = std::find_if(b.pending.begin(), b.pending.end(), [&](const Fault& x) { return x.at == b.count; });
    if (f == b.pending.end()) return false;
    // Copied out before the erase, which invalidates the iterator.
    due = *f;
    b.pending.erase(f);
    slot = b.met.size();
    // Recorded as not applied until settle is called with this slot, the record's index in met.
    b.met.push_back(MetFault{due, request, false});
    return true;
}

void Faults::settle(const std::string& server, size_t slot, bool applied) {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = boards_.find(server);
    // Gone when a clear came in between.
    if (it == boards_.end() || slot >= it->second.met.size()) return;
    it->second.met[slot].applied = applied;
}

// A login counts as a request like any command, so a fault at 1 meets the login if that comes
// first.
void Faults::login(const std::string& server, const std::string& user, nr::LoginReply& reply) {
    Fault f;
    size_t slot = 0;
    const std::string request = "login " + user;
    if (!next(server, request, f, slot)) return;
    bool applied = true;
    switch (f.kind) {
        case Fault::Kind::Drop:
            reply.lost = true;
            break;
        case Fault::Kind::Error:
            reply.accepted = false;
            // A refused login must not go on to a challenge, so any prepared one is removed.
            reply.challenge.clear();
            reply.messages = {nr::Step::serverMsg(kInjectedError, kInjectedErrorSeverity, errorText(server))};
            break;
        case Fault::Kind::Stall:
            reply.delayMs += f.stallMs;
            break;
        default:
            applied = false;  // a login has no rows
            break;
    }
    settle(server, slot, applied);
}

void Faults::command(const std::string& server, const std::string& text, nr::Steps& steps) {
    Fault f;
    size_t slot = 0;
    if (!next(server, text, f, slot)) return;
    // applyFault runs before settle takes the lock, so the mutex is not held while the answer is
    // being changed.
    settle(server, slot, applyFault(f, server, steps));
}

std::vector<MetFault> Faults::met(const std::string& server) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = boards_.find(server);
    return it == boards_.end() ? std::vector<MetFault>{} : it->second.met;
}

int32_t Faults::requests(const std::string& server) const {
    std::lock_guard<std::mutex> lock(mu_);
    auto it = boards_.find(server);
    return it == boards_.end() ? 0 : it->second.count;
}

}  // namespace sim
