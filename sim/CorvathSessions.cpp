#include "sim/CorvathSessions.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <system_error>
#include <tuple>
#include <utility>
#include <variant>

#include "sim/ZarnexCatalog.h"
#include "sim/ZarnexModel.h"
#include "sim/ZarnexSql.h"
#include "src/core/Catalog.h"
#include "vkl.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// The comparison is exact and case-sensitive.
bool isOneOf(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text == w) return true;
    return false;
}

// A keyword argument: present, unquoted-equivalent text among the words.
bool keyword(const CvArg& a, std::initializer_list<const char*> words) {
    return !a.null && isOneOf(a.text, words);
}

// A decimal number of 0 .. 4294967295 with nothing else.
bool unsignedOf(const CvArg& a, uint32_t& out) {
    // At most ten digits keep v below 10^10, so the 64-bit sum cannot overflow before the range
    // test: 4294967295 passes and 4294967296 fails. Leading zeros are fine within the ten
    // characters. On failure out keeps its value.
    if (a.null || a.text.empty() || a.text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : a.text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xffffffffull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool signedOf(const CvArg& a, int64_t& out) {
    if (a.null || a.text.empty()) return false;
    // strtoll sets errno only on an error and never clears it, so an old value would make a good
    // number look out of range.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(a.text.c_str(), &end, 10);
    // Text without leading digits leaves end at its start, so this test also refuses words such as
    // "abc". Leading blanks and a sign are accepted by strtoll.
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// Only the form is tested, not the size: strtod also takes exponents, and a number too large for a
// double still counts as one.
bool numberOf(const CvArg& a) {
    if (a.null || a.text.empty()) return false;
    char* end = nullptr;
    std::strtod(a.text.c_str(), &end);
    return *end == '\0';
}

// An empty quoted argument counts as missing, just like NULL.
bool present(const CvArg& a) { return !a.null && !a.text.empty(); }

nr::Steps accepted() { return {nr::Step::statusResult(0)}; }

// The message comes before the status, and the full stop is added here, so callers pass the reason
// without one.
nr::Steps refused(const std::string& why) {
    return {nr::Step::serverMsg(kCorvathRefused, 16, "Corvath Server: " + why + "."),
            nr::Step::statusResult(1)};
}

// A file or folder name that stays where it is put.
bool plainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 brings the NUL into the set; from a plain literal the string would end
    // before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// Sets own only for the folder under the system's temporary directory, which the store's
// destructor may remove. An empty path means refused: a ".." part in dataDir, or no temporary
// directory. createRecordingSession tests for that.
fs::path folderOf(const std::string& server, const std::string& dataDir, bool& own) {
    own = false;
    if (!dataDir.empty()) {
        const fs::path dir(dataDir);
        for (const fs::path& part : dir)
            if (part == "..") return {};
        return dir;
    }
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return {};
    const std::string name = plainName(server) ? server : "corvath";
    own = true;
    // The process id keeps simulations running at the same time apart. A server name that is no
    // plain file name, such as "a/b", falls back to "corvath".
    return temp / ("corvath-sim." + std::to_string(static_cast<long>(getpid()))) / name;
}

// Inner quotes are doubled, so a"b becomes "a""b"; tokensOf reverses this when the data file is
// read.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') out += c;
    }
    return out + "\"";
}

// The codes of a pair's display names; -1 for a name that is none.
std::pair<int32_t, int32_t> pairCodes(const std::string& item, const std::string& stat) {
    int32_t name = -1;
    int32_t type = -1;
    // Searches by trying the codes 0 to 999, as names can be looked up only from codes here. The
    // lowest matching code wins, and the loop ends early once both names are found.
    for (int code = 0; code < 1000 && (name < 0 || type < 0); ++code) {
        const char* n = keyword_name_from_code(0, code);
        if (name < 0 && n != nullptr && item == n) name = code;
        const char* t = keyword_name_from_code(1, code);
        if (type < 0 && t != nullptr && stat == t) type = code;
    }
    return {name, type};
}

// Testing for -1 first keeps unknown names away from DataItemType. The 0 returned for them makes
// tokenOf write NULL and playedCell give a null.
int32_t dataTypeOf(const std::pair<int32_t, int32_t>& codes) {
    return codes.first < 0 || codes.second < 0 ? 0 : DataItemType(codes.first, codes.second);
}

// What one sample reads of the monitored server: its live processes (by
// spid) and their rows of the process table, all of one step.
struct ModelSample {
    bool present = false;
    std::vector<SimProcess> processes;
    // modelValue uses one index for both lists, so entry i here must describe the same process as
    // processes[i].
    SqlTables tables;
    int32_t cpuShares = 0;  // the processes' CPU time shares, summed
    int32_t engines = 0;
    std::string serverName;
};

ModelSample sampleOf(ZarnexModel* model) {
    ModelSample m;
    // Without a model, present stays false and the process list empty: process views then record
    // no rows, the others one row of defaults.
    if (model == nullptr) return m;
    m.present = true;
    ZarnexCatalog& catalog = model->catalog();
    // Another client's clock reading may move the processes on between the
    // two reads; read again until both are of the same step.
    int32_t step = catalog.step();
    for (int tries = 0; tries < 100; ++tries) {
        m.processes = catalog.liveProcesses();
        const int32_t after = catalog.step();
        // If the step is 7 before the read and 8 after it, the list is read again and compared
        // with 8. After 100 tries the last list is used as it is.
        if (after == step) break;
        step = after;
    }
    const ModelSettings& settings = model->settings();
    std::vector<LiveProcess> live;
    live.reserve(m.processes.size());
    for (const SimProcess& p : m.processes) live.push_back({p.spid, p.kpid, p.program});
    m.tables = sqlTablesOf(live, step, settings.engines, settings.databases);
    // The Velkor Server's CPU times give each process a share of
    // spid % 5 + 1.
    for (const SimProcess& p : m.processes) m.cpuShares += static_cast<int32_t>(static_cast<uint32_t>(p.spid) % 5u) + 1;
    m.engines = settings.engines;
    m.serverName = model->serverName();
    return m;
}

using ModelValue = std::variant<int32_t, double, std::string>;

// What the model shows for an item at a sample: for the server, or for its
// process at place (null: none); nothing for an item it gives no value.
std::optional<ModelValue> modelValue(const std::pair<int32_t, int32_t>& codes, const ModelSample& m,
                                     const size_t* place) {
    // Only the sample statistic has values from the model; other statistics get the default that
    // tokenOf writes.
    if (!m.present || codes.second != VKL_STAT_VALUE_SAMPLE) return std::nullopt;
    switch (codes.first) {
    // The server-wide items come before the test of place, so they work in both kinds of view; in
    // a process view each row repeats them.
    case VKL_NAME_NUM_PROCESSES: return static_cast<int32_t>(m.processes.size());
    case VKL_NAME_NUM_ENGINES: return m.engines;
    case VKL_NAME_ZARNEX_SERVER_NAME: return m.serverName;
    default: break;
    }
    if (place == nullptr || *place >= m.processes.size() || *place >= m.tables.processes.size()) return std::nullopt;
    const SimProcess& p = m.processes[*place];
    const SqlProcess& row = m.tables.processes[*place];
    switch (codes.first) {
    case VKL_NAME_SPID: return p.spid;
    case VKL_NAME_KPID: return p.kpid;
    case VKL_NAME_LOGIN_NAME: return p.login;
    case VKL_NAME_APPLICATION_NAME: return p.program;
    case VKL_NAME_HOST_NAME: return p.host;
    case VKL_NAME_ENGINE_NUM: return row.enginenum;
    case VKL_NAME_BLOCKING_SPID: return row.blocked;
    case VKL_NAME_PROC_STATE: {
        const std::optional<int> state = ProcessStateFromStatus(row.status);
        if (!state) return std::nullopt;
        return static_cast<int32_t>(*state);
    }
    case VKL_NAME_CPU_PCT:
        if (m.cpuShares <= 0) return std::nullopt;
        // With spids 3 and 6 the shares are 4 and 2 of 6, so the processes show about 66.7 and
        // 33.3 percent.
        return 100.0 * (static_cast<int32_t>(static_cast<uint32_t>(p.spid) % 5u) + 1) / m.cpuShares;
    default: return std::nullopt;
    }
}

// A value as the data file holds it: a text quoted, a date-time as days and
// ticks joined by ':', a number bare (a double so that it reads back
// exactly), NULL for a pair of no kind. A value of another kind than the
// pair's, or none, writes the default of the pair's kind.
std::string tokenOf(int32_t dataType, const std::optional<ModelValue>& value) {
    switch (dataType) {
    case VKL_DI_TYPE_CHARP: {
        const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
        return quoted(text != nullptr ? *text : std::string());
    }
    // ModelValue has no date-time alternative, so a date-time is recorded as zero days and zero
    // ticks.
    case VKL_DI_TYPE_DATIM: return "0:0";
    case VKL_DI_TYPE_DOUBLE: {
        const double* d = value ? std::get_if<double>(&*value) : nullptr;
        char buf[32];
        // Seventeen significant digits are enough to restore any double exactly.
        std::snprintf(buf, sizeof buf, "%.17g", d != nullptr ? *d : 0.0);
        return buf;
    }
    case VKL_DI_TYPE_ENUMS:
    case VKL_DI_TYPE_LONG: {
        const int32_t* n = value ? std::get_if<int32_t>(&*value) : nullptr;
        return std::to_string(n != nullptr ? *n : 0);
    }
    default: return "NULL";
    }
}

// A view has a row per live process when it holds a process key.
bool perProcess(const std::vector<std::pair<int32_t, int32_t>>& codes) {
    // One key item is enough, wherever it stands in the view.
    for (const auto& c : codes)
        if (c.first == VKL_NAME_SPID || c.first == VKL_NAME_KPID) return true;
    return false;
}

// An unquoted NULL, in any case, is the keyword: no text.
bool isNullKeyword(const std::string& text) {
    static constexpr char kNull[] = "NULL";
    return text.size() == 4 && std::equal(text.begin(), text.end(), kNull, [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

bool splitCvArgs(const std::string& text, std::vector<CvArg>& out) {
    out.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        CvArg arg;
        if (i < n && text[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const char c = text[i];
                if (c == '"' || c == '\'') {
                    if (i + 1 < n && text[i + 1] == c) {
                        arg.text += c;
                        i += 2;
                        continue;
                    }
                    if (c == '\'') return false;  // a lone ' is never sent
                    closed = true;
                    ++i;
                    break;
                }
                arg.text += c;
                ++i;
            }
            if (!closed || (i < n && text[i] != ',')) return false;
        } else {
            while (i < n && text[i] != ',') {
                if (text[i] == '"' || text[i] == '\'') return false;
                arg.text += text[i++];
            }
            arg.null = isNullKeyword(arg.text);
        }
        out.push_back(std::move(arg));
        if (i >= n) return true;
        ++i;  // the comma
    }
}

// ---- the store ---------------------------------------------------------------

CorvathStore::CorvathStore(const std::string& server, const std::string& dataDir) {
    // Set in the body: a member initialiser of ownFolder_ would run after
    // folder_'s and undo what folderOf said.
    folder_ = folderOf(server, dataDir, ownFolder_);
}

CorvathStore::~CorvathStore() {
    if (!ownFolder_ || folder_.empty()) return;
    // Only what is empty goes: data still retained stays readable.
    std::error_code ec;
    // remove() refuses a folder that is not empty, and the error code swallows that. The parent,
    // shared by this process's servers, likewise goes only once the last folder in it is gone. A
    // folder given by dataDir is left alone.
    fs::remove(folder_, ec);
    fs::remove(folder_.parent_path(), ec);
}

// Creates the folder on demand, so a store that never records leaves nothing on disk. An empty
// path reports failure.
fs::path CorvathStore::fileFor(uint32_t id) {
    if (folder_.empty()) return {};
    const std::string name = "session_" + std::to_string(id) + ".cvd";
    if (!plainName(name)) return {};
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return {};
    return folder_ / name;
}

// Deletes the data file along with the entry, and ignores a failing file deletion. Pointers and
// iterators to this session are invalid afterwards.
void CorvathStore::removeSession(uint32_t id) {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    std::error_code ec;
    if (!it->second.file.empty()) fs::remove(it->second.file, ec);
    sessions_.erase(it);
}

void CorvathStore::takeSample(Session& s) {
    // Raised before writing, so samples are numbered from 1, as recordedSample expects.
    ++s.samples;
    const ModelSample m = sampleOf(s.model.get());
    std::ofstream out(s.file, std::ios::app);
    out << "sample " << s.samples << ' ' << s.clock << '\n';
    // One "row V ..." line per row of view V (from 1), its values in the
    // view's order.
    for (size_t v = 0; v < s.views.size(); ++v) {
        const View& view = s.views[v];
        const bool processes = perProcess(view.codes);
        // A process view writes one line per live process, or none when there are none; another
        // view writes exactly one. With three processes, a second view that holds a spid gives
        // three lines starting "row 2".
        const size_t rows = processes ? m.processes.size() : 1;
        for (size_t r = 0; r < rows; ++r) {
            out << "row " << (v + 1);
            for (const auto& codes : view.codes)
                out << ' ' << tokenOf(dataTypeOf(codes), modelValue(codes, m, processes ? &r : nullptr));
            out << '\n';
        }
    }
}

// Time here is counted in requests, not read from a clock: each request moves every running
// recording on by one whole interval. Initiating, one other request and terminating thus give
// three samples, since a handler runs after the tick.
void CorvathStore::tick() {
    for (auto& [id, s] : sessions_) {
        if (s.state != State::Recording) continue;
        s.clock += s.interval;
        takeSample(s);
    }
}

std::shared_ptr<CorvathStore> corvathStore(World& world, const std::string& server,
                                           const std::string& dataDir) {
    static std::mutex mu;
    static std::map<std::tuple<World*, std::string, std::string>, std::shared_ptr<CorvathStore>> stores;
    std::lock_guard<std::mutex> lock(mu);
    // Connections with the same world, server and folder get the same store. The map holds a
    // reference of its own, so sessions outlive the connections that made them.
    auto& slot = stores[{&world, server, dataDir}];
    if (!slot) slot = std::make_shared<CorvathStore>(server, dataDir);
    return slot;
}

// ---- one connection ---------------------------------------------------------

CorvathConnection::CorvathConnection(std::shared_ptr<CorvathStore> store, std::shared_ptr<ZarnexModel> model)
    : store_(std::move(store)), model_(std::move(model)) {}

// Gives back the playback's hold on its sessions. Recordings this connection started go on, driven
// by requests on the store's other connections.
CorvathConnection::~CorvathConnection() {
    std::lock_guard<std::mutex> lock(store_->mu_);
    endPlayback();
}

std::optional<nr::Steps> CorvathConnection::answer(const std::string& text) {
    const size_t blank = text.find(' ');
    // Without a blank, find gives npos and substr takes the whole text.
    const std::string name = text.substr(0, blank);
    using Handler = nr::Steps (CorvathConnection::*)(const Args&);
    static const std::map<std::string, Handler> handlers = {
        {"cv_create_recording_session", &CorvathConnection::createRecordingSession},
        {"cv_list", &CorvathConnection::list},
        {"cv_create_filter", &CorvathConnection::createFilter},
        {"cv_create_alarm", &CorvathConnection::createAlarm},
        {"cv_initiate_recording", &CorvathConnection::initiateRecording},
        {"cv_terminate_recording", &CorvathConnection::terminateRecording},
        {"cv_create_playback_session", &CorvathConnection::createPlaybackSession},
        {"cv_initiate_playback", &CorvathConnection::initiatePlayback},
        {"cv_terminate_playback", &CorvathConnection::terminatePlayback},
        {"cv_playback_sample", &CorvathConnection::playbackSample},
        {"cv_delete_data", &CorvathConnection::deleteData},
    };
    // Held until the handler returns. The mutex is not recursive, so handlers and the helpers they
    // call must not lock it again.
    std::lock_guard<std::mutex> lock(store_->mu_);
    // Every request moves the running recordings on, known or not.
    store_->tick();
    const bool view = name == "cv_create_view";
    const bool playbackView = name == "cv_create_playback_view";
    auto it = handlers.find(name);
    // No value means that the command is none of this server's, which differs from a refusal,
    // where a value is returned.
    if (it == handlers.end() && !view && !playbackView) return std::nullopt;
    Args args;
    // A command without a blank has no arguments at all, while one blank after the name already
    // makes a single empty argument. Handlers that take none refuse the latter.
    if (blank != std::string::npos && !splitCvArgs(text.substr(blank + 1), args))
        return refused("malformed arguments");
    // Both commands share one handler that needs an extra flag, so they do not fit the table's
    // signature.
    if (view || playbackView) return createView(args, playbackView);
    return (this->*(it->second))(args);
}

nr::Steps CorvathConnection::createRecordingSession(const Args& a) {
    if (a.size() != 8) return refused("cv_create_recording_session takes 8 arguments");
    int64_t interval = 0;
    if (!present(a[0])) return refused("a recording session needs a name");
    if (!signedOf(a[1], interval) || interval < 1 || interval > 86400)
        return refused("the sample interval must be 1 to 86400 seconds");
    if (!keyword(a[5], {"private", "public"})) return refused("unknown protection level");
    if (!keyword(a[6], {"continue", "halt"})) return refused("unknown error option");
    if (!keyword(a[7], {"orvane_script", "no_script"})) return refused("unknown script type");
    if (store_->folder_.empty()) return refused("the data folder is refused");
    // The id is used up only when everything has succeeded. After a refusal the next attempt gets
    // the same number and truncates whatever file was left under it.
    const uint32_t id = store_->nextId_;
    const fs::path file = store_->fileFor(id);
    if (file.empty()) return refused("the data folder cannot be used");
    {
        std::ofstream out(file, std::ios::trunc);
        out << "session " << id << ' ' << quoted(a[0].text) << " interval " << interval << '\n';
        if (!out) return refused("the data file cannot be written");
    }
    // A session this connection defined and never started gives way.
    if (defining_ != 0) store_->removeSession(defining_);
    CorvathStore::Session s;
    s.id = id;
    s.name = a[0].text;
    s.interval = static_cast<uint32_t>(interval);
    s.file = file;
    // The session shares ownership of the model, so it can still be sampled after this connection
    // has gone.
    s.model = model_;
    store_->sessions_[id] = std::move(s);
    ++store_->nextId_;
    store_->latestId_ = id;
    defining_ = id;
    return accepted();
}

nr::Steps CorvathConnection::list(const Args& a) {
    if (a.size() != 1 || !keyword(a[0], {"latest_session_id"}))
        return refused("the simulation lists only latest_session_id");
    std::vector<nr::RowCells> rows;
    // The latest id belongs to the whole store, so a session created on another connection
    // replaces it. Before the first session the result has no rows.
    if (store_->latestId_ != 0) rows.push_back({nr::cellInt(static_cast<int32_t>(store_->latestId_))});
    return {nr::Step::rowResult({nr::column("session_id", NR_TYPE_INT)}, std::move(rows)),
            nr::Step::statusResult(0)};
}

nr::Steps CorvathConnection::createView(const Args& a, bool playback) {
    std::vector<CorvathStore::View>* views = nullptr;
    if (playback) {
        // Playback views can be added only between creating and initiating the playback.
        if (!playback_ || playback_->running) return refused("no playback session is being defined");
        views = &playback_->views;
    } else {
        CorvathStore::Session* s = definingSession();
        if (s == nullptr) return refused("no recording session is being defined");
        views = &s->views;
    }
    // A name plus whole pairs makes an odd count: five arguments are a name and two pairs.
    if (a.size() < 3 || a.size() % 2 == 0) return refused("a view takes a name and pairs");
    if (!present(a[0])) return refused("a view needs a name");
    // Names must be unique within the session, because filters, alarms and playbackSample find a
    // view by its name.
    for (const auto& v : *views)
        if (v.name == a[0].text) return refused("a view of that name exists");
    CorvathStore::View view;
    view.name = a[0].text;
    for (size_t i = 1; i + 1 < a.size(); i += 2) {
        if (!present(a[i]) || !present(a[i + 1])) return refused("a view's pair needs both names");
        view.pairs.emplace_back(a[i].text, a[i + 1].text);
        // A name unknown to pairCodes is still accepted. Its code is -1, and the recorded values
        // for that pair are NULL.
        view.codes.push_back(pairCodes(a[i].text, a[i + 1].text));
    }
    // Added only once all pairs have passed, so a refusal leaves the list unchanged. The position
    // in the list becomes the view's number in the data file.
    views->push_back(std::move(view));
    return accepted();
}

// Clears defining_ when the session no longer exists, so a stale id is not looked up again. The
// pointer holds until that session is removed.
CorvathStore::Session* CorvathConnection::definingSession() {
    if (defining_ == 0) return nullptr;
    auto it = store_->sessions_.find(defining_);
    if (it == store_->sessions_.end()) {
        defining_ = 0;
        return nullptr;
    }
    return &it->second;
}

// A playback takes precedence over a recording being defined. createFilter and createAlarm choose
// their target list by the same test, which is why definingSession() cannot be null there.
std::vector<CorvathStore::View>* CorvathConnection::currentViews() {
    if (playback_) return &playback_->views;
    if (CorvathStore::Session* s = definingSession()) return &s->views;
    return nullptr;
}

nr::Steps CorvathConnection::createFilter(const Args& a) {
    std::vector<CorvathStore::View>* views = currentViews();
    if (views == nullptr) return refused("no session is being defined");
    if (a.size() < 5) return refused("a filter takes a view, a pair, a kind and values");
    auto view = std::find_if(views->begin(), views->end(), [&](const auto& v) { return v.name == a[0].text; });
    if (view == views->end()) return refused("no view of that name");
    const std::pair<std::string, std::string> pair(a[1].text, a[2].text);
    // The pair must match by both names exactly as the view was given them.
    if (std::find(view->pairs.begin(), view->pairs.end(), pair) == view->pairs.end())
        return refused("the view has no such data item");
    const std::string& kind = a[3].text;
    const size_t values = a.size() - 4;
    bool ok = false;
    // eq and neq take one or more values; the size test above guarantees the first.
    if (keyword(a[3], {"eq", "neq"})) {
        ok = true;
    } else if (kind == "range") {
        // low v | high v | low v,high v
        ok = (values == 2 && keyword(a[4], {"low", "high"})) ||
             (values == 4 && keyword(a[4], {"low"}) && keyword(a[6], {"high"}));
    } else if (kind == "top") {
        uint32_t n = 0;
        // The count must be a whole number of at least 1, and the only value.
        ok = values == 1 && unsignedOf(a[4], n) && n >= 1;
    }
    if (!ok) return refused("the filter's kind and values do not agree");
    for (size_t i = 4; i < a.size(); ++i)
        if (a[i].null) return refused("a filter value is missing");
    std::string line = view->name;
    // The definition is kept as one comma-joined line without quoting; takeSample and
    // playbackSample do not consult it.
    for (size_t i = 1; i < a.size(); ++i) line += "," + a[i].text;
    (playback_ ? playback_->filters : definingSession()->filters).push_back(line);
    return accepted();
}

nr::Steps CorvathConnection::createAlarm(const Args& a) {
    std::vector<CorvathStore::View>* views = currentViews();
    if (views == nullptr) return refused("no session is being defined");
    // The count is exact: view, item, statistic, action, text and threshold. Of these the text
    // alone may be NULL, which is then written out as that word.
    if (a.size() != 6) return refused("an alarm takes a view, a pair, an action, a text and a threshold");
    auto view = std::find_if(views->begin(), views->end(), [&](const auto& v) { return v.name == a[0].text; });
    if (view == views->end()) return refused("no view of that name");
    const std::pair<std::string, std::string> pair(a[1].text, a[2].text);
    if (std::find(view->pairs.begin(), view->pairs.end(), pair) == view->pairs.end())
        return refused("the view has no such data item");
    if (!keyword(a[3], {"log", "execute"})) return refused("unknown alarm action");
    if (!numberOf(a[5])) return refused("the threshold is not a number");
    std::string line = view->name;
    for (size_t i = 1; i < a.size(); ++i) line += "," + (a[i].null ? std::string("NULL") : a[i].text);
    (playback_ ? playback_->alarms : definingSession()->alarms).push_back(line);
    return accepted();
}

nr::Steps CorvathConnection::initiateRecording(const Args& a) {
    if (!a.empty()) return refused("cv_initiate_recording takes no arguments");
    CorvathStore::Session* defined = definingSession();
    if (defined == nullptr) return refused("no recording session is being defined");
    CorvathStore::Session& s = *defined;
    {
        std::ofstream out(s.file, std::ios::app);
        for (size_t v = 0; v < s.views.size(); ++v) {
            // These numbers are the ones takeSample puts after "row", so views must not be added
            // or reordered from here on. Clearing defining_ below ensures that, as createView then
            // finds no session.
            out << "view " << (v + 1) << ' ' << quoted(s.views[v].name);
            for (const auto& [item, stat] : s.views[v].pairs) out << ' ' << quoted(item) << ' ' << quoted(stat);
            out << '\n';
        }
        if (!out) return refused("the data file cannot be written");
    }
    s.state = CorvathStore::State::Recording;
    // The first sample is taken at once, since the tick for this request ran while the session was
    // not yet recording. A recording that ends right away therefore still has data.
    store_->takeSample(s);
    defining_ = 0;
    return accepted();
}

nr::Steps CorvathConnection::terminateRecording(const Args& a) {
    uint32_t id = 0;
    // The session is named by its id, so a connection other than the one that started it can end
    // the recording.
    if (a.size() != 2 || !unsignedOf(a[0], id) || !keyword(a[1], {"delete", "retain"}))
        return refused("cv_terminate_recording takes a session id and delete or retain");
    auto it = store_->sessions_.find(id);
    if (it == store_->sessions_.end() || it->second.state != CorvathStore::State::Recording)
        return refused("no such recording is running");
    if (a[1].text == "delete")
        store_->removeSession(id);
    else
        it->second.state = CorvathStore::State::Recorded;
    return accepted();
}

nr::Steps CorvathConnection::createPlaybackSession(const Args& a) {
    // Ten fixed arguments and at least one session id.
    if (a.size() < 11) return refused("cv_create_playback_session takes 10 arguments and session ids");
    uint32_t interval = 0;
    // The summarization is one of three words or an interval of at least 1.
    if (!keyword(a[2], {"Entire", "Actual", "Raw"}) && !(unsignedOf(a[2], interval) && interval >= 1))
        return refused("unknown summarization");
    if (!keyword(a[3], {"allow", "disallow"}) || !keyword(a[4], {"skip", "show"}) ||
        !keyword(a[5], {"client", "file"}) || !keyword(a[7], {"private", "public"}) ||
        !keyword(a[8], {"orvane_script", "no_script"}) || !keyword(a[9], {"delete", "retain"}))
        return refused("unknown playback option");
    if (playback_ && playback_->running) return refused("a playback is running");
    // Built aside, so a refusal further down leaves the playback defined earlier as it was.
    Playback p;
    for (size_t i = 10; i < a.size(); ++i) {
        uint32_t id = 0;
        if (!unsignedOf(a[i], id)) return refused("a session id is not a number");
        auto it = store_->sessions_.find(id);
        if (it == store_->sessions_.end() || it->second.state != CorvathStore::State::Recorded)
            return refused("session " + a[i].text + " holds no recorded data");
        // A repeated id counts once. endPlayback lowers the use count once per listed id, so the
        // list must not hold duplicates.
        if (std::find(p.sessions.begin(), p.sessions.end(), id) == p.sessions.end()) p.sessions.push_back(id);
    }
    p.summarization = a[2].text;
    p.deleteAfter = a[9].text == "delete";
    endPlayback();
    // The use count keeps deleteData away from these sessions until endPlayback gives them back.
    for (uint32_t id : p.sessions) ++store_->sessions_[id].playbacks;
    playback_ = std::move(p);
    return accepted();
}

nr::Steps CorvathConnection::initiatePlayback(const Args& a) {
    if (!a.empty()) return refused("cv_initiate_playback takes no arguments");
    if (!playback_ || playback_->running) return refused("no playback session is being defined");
    playback_->running = true;
    return accepted();
}

// Also drops a playback that was defined but never initiated.
nr::Steps CorvathConnection::terminatePlayback(const Args& a) {
    if (!a.empty()) return refused("cv_terminate_playback takes no arguments");
    if (!playback_) return refused("no playback session");
    endPlayback();
    return accepted();
}

namespace {

// One value of a data file's row: a quoted text, or a bare token.
struct Token {
    std::string text;
    // Tells a recorded text "NULL" from the bare NULL that stands for no value.
    bool quoted = false;
};
using RecordedRow = std::vector<Token>;

// The tokens after position at of a row line, each after one blank; false
// for a malformed line.
bool tokensOf(const std::string& line, size_t at, RecordedRow& out) {
    // Starts at the blank before the first token. For a tail of 5 "a b" NULL after that blank, the
    // row gets three tokens, the middle one quoted. An empty tail is a valid row without values.
    const size_t n = line.size();
    while (at < n) {
        if (line[at] != ' ') return false;
        ++at;
        Token t;
        if (at < n && line[at] == '"') {
            t.quoted = true;
            ++at;
            bool closed = false;
            while (at < n) {
                if (line[at] == '"') {
                    if (at + 1 < n && line[at + 1] == '"') {
                        t.text += '"';
                        at += 2;
                        continue;
                    }
                    closed = true;
                    ++at;
                    break;
                }
                t.text += line[at++];
            }
            if (!closed) return false;
        } else {
            while (at < n && line[at] != ' ') {
                if (line[at] == '"') return false;
                t.text += line[at++];
            }
            // Refuses two blanks in a row or one at the end; an empty text is written as "" and
            // takes the quoted branch.
            if (t.text.empty()) return false;
        }
        out.push_back(std::move(t));
    }
    return true;
}

// The rows of each recorded view (from 0) in one sample (from 1) of a data
// file; false when the file cannot be read, lacks the sample or holds a
// malformed row.
bool recordedSample(const fs::path& file, uint32_t sample, size_t views,
                    std::vector<std::vector<RecordedRow>>& out) {
    out.assign(views, {});
    std::ifstream in(file);
    if (!in) return false;
    // The blank at the end matters: without it, "sample 1" would also match the line of sample 10.
    const std::string head = "sample " + std::to_string(sample) + ' ';
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        if (!found) {
            found = line.rfind(head, 0) == 0;
            continue;
        }
        // The first line that is no row, normally the next sample's heading, ends the sample.
        if (line.rfind("row ", 0) != 0) break;
        size_t at = 4;
        size_t view = 0;
        // Reading stops once the number exceeds views, so a long run of digits cannot overflow:
        // with 3 views, "12" is refused after its second digit.
        while (at < line.size() && line[at] >= '0' && line[at] <= '9' && view <= views)
            view = view * 10 + static_cast<size_t>(line[at++] - '0');
        if (at == 4 || view < 1 || view > views) return false;
        RecordedRow row;
        if (!tokensOf(line, at, row)) return false;
        out[view - 1].push_back(std::move(row));
    }
    return found;
}

// The column kinds must match the cells playedCell makes for the same data type. Enumerations,
// longs and pairs of no type share the integer column.
nr::Column playedColumn(const std::string& item, int32_t dataType) {
    switch (dataType) {
    case VKL_DI_TYPE_CHARP: return nr::column(item, NR_TYPE_CHAR, 255);
    case VKL_DI_TYPE_DATIM: return nr::column(item, NR_TYPE_DATETIME);
    case VKL_DI_TYPE_DOUBLE: return nr::column(item, NR_TYPE_FLOAT);
    default: return nr::column(item, NR_TYPE_INT);
    }
}

bool int32Of(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The range test comes on top of errno because long long is wider than the result: 2147483648
    // parses well but is refused.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// The cell of a recorded value (null for none) in a column of the data
// type; false for a value that is not of the type's kind.
bool playedCell(int32_t dataType, const Token* value, nr::Cell& out) {
    out = nr::cellNull();
    // Nulls are settled before the kind is checked, so a bare NULL is valid for each type, while a
    // quoted one is text.
    if (value == nullptr || dataType == 0 || (!value->quoted && value->text == "NULL")) return true;
    if (dataType == VKL_DI_TYPE_CHARP) {
        if (!value->quoted) return false;
        out = nr::cellText(value->text);
        return true;
    }
    // From here on the remaining types are written bare, so a quoted value does not belong to
    // them.
    if (value->quoted) return false;
    switch (dataType) {
    case VKL_DI_TYPE_DATIM: {
        // Splits "days:ticks" at the first colon; both halves must be full int32 numbers, so a
        // second colon makes the right half fail.
        const size_t colon = value->text.find(':');
        PW_DATETIME when{};
        if (colon == std::string::npos || !int32Of(value->text.substr(0, colon), when.dtdays) ||
            !int32Of(value->text.substr(colon + 1), when.dttime))
            return false;
        out = nr::cellDateTime(when);
        return true;
    }
    case VKL_DI_TYPE_DOUBLE: {
        errno = 0;
        char* end = nullptr;
        const double d = std::strtod(value->text.c_str(), &end);
        if (errno != 0 || *end != '\0') return false;
        out = nr::cellFloat(d);
        return true;
    }
    default: {
        int32_t n = 0;
        if (!int32Of(value->text, n)) return false;
        out = nr::cellInt(n);
        return true;
    }
    }
}

// Where a playback column's values were recorded: the pair's data type, and
// its recorded view (from 0) and place in it; -1 when no view recorded it.
struct PlayedColumn {
    int32_t dataType = 0;
    int32_t view = -1;
    int32_t place = -1;
};

}  // namespace

nr::Steps CorvathConnection::playbackSample(const Args& a) {
    uint32_t count = 0;
    if (a.size() != 1 || !unsignedOf(a[0], count)) return refused("cv_playback_sample takes a sample count");
    if (!playback_ || !playback_->running) return refused("no playback is running");
    if (count == 0) return refused("the sample count must be at least 1");
    // The samples of the sessions follow one another in the playback's order.
    uint64_t total = 0;
    for (uint32_t id : playback_->sessions) total += store_->sessions_[id].samples;
    // The largest count (-1 as sent) goes to the last sample.
    const uint64_t next = count == UINT32_MAX ? total : playback_->played + count;
    // A next of 0 arises when the last sample is asked for and the sessions hold none.
    if (next > total || next == 0) return refused("no more samples to play back");
    uint64_t rest = next;
    const CorvathStore::Session* session = nullptr;
    for (uint32_t id : playback_->sessions) {
        session = &store_->sessions_[id];
        // Turns the overall position into one within a session. With sessions of 3 and 4 samples,
        // position 5 leaves 2, the second sample of the second session. As next is at most total,
        // the loop stops at a session that has it.
        if (rest <= session->samples) break;
        rest -= session->samples;
    }
    const uint32_t sample = static_cast<uint32_t>(rest);
    // The values come back from the data file the recording wrote.
    std::vector<std::vector<RecordedRow>> recorded;
    if (!recordedSample(session->file, sample, session->views.size(), recorded))
        return refused("the recorded data cannot be read");
    nr::Steps steps;
    for (const CorvathStore::View& view : playback_->views) {
        std::vector<PlayedColumn> played;
        std::vector<nr::Column> columns;
        for (size_t j = 0; j < view.pairs.size(); ++j) {
            const auto& pair = view.pairs[j];
            PlayedColumn c;
            c.dataType = j < view.codes.size() ? dataTypeOf(view.codes[j]) : 0;
            // The recorded view of the same name has the pair's values, else
            // the first recorded view that holds it.
            for (int pass = 0; pass < 2 && c.view < 0; ++pass) {
                for (size_t v = 0; v < session->views.size(); ++v) {
                    if (pass == 0 && session->views[v].name != view.name) continue;
                    const auto& pairs = session->views[v].pairs;
                    auto at = std::find(pairs.begin(), pairs.end(), pair);
                    if (at == pairs.end()) continue;
                    c.view = static_cast<int32_t>(v);
                    c.place = static_cast<int32_t>(at - pairs.begin());
                    break;
                }
            }
            columns.push_back(playedColumn(pair.first, c.dataType));
            played.push_back(c);
        }
        // The rows are those of the first column's recorded view; a column
        // recorded in a view of one row gives that row's value on every
        // row, and one recorded with other rows (or not at all) a null.
        size_t rows = 1;
        for (const PlayedColumn& c : played)
            if (c.view >= 0) {
                rows = recorded[static_cast<size_t>(c.view)].size();
                break;
            }
        nr::Rows table;
        table.columns = std::move(columns);
        table.rows.reserve(rows);
        for (size_t r = 0; r < rows; ++r) {
            nr::RowCells cells;
            cells.reserve(played.size());
            for (const PlayedColumn& c : played) {
                const Token* value = nullptr;
                if (c.view >= 0) {
                    const std::vector<RecordedRow>& from = recorded[static_cast<size_t>(c.view)];
                    // With 3 rows wanted, a view of 3 gives row r, a view of 1 repeats its row,
                    // and a view of 2 gives null. Equal counts may be paired by index because both
                    // views list the same sample's processes in the same order.
                    const RecordedRow* row = from.size() == rows ? &from[r] : from.size() == 1 ? &from[0] : nullptr;
                    // A row shorter than its view's list of pairs means that the file does not
                    // match the definition, so it is refused rather than read past its end.
                    if (row != nullptr && static_cast<size_t>(c.place) >= row->size())
                        return refused("the recorded data cannot be read");
                    if (row != nullptr) value = &(*row)[static_cast<size_t>(c.place)];
                }
                nr::Cell cell;
                if (!playedCell(c.dataType, value, cell)) return refused("the recorded data cannot be read");
                cells.push_back(std::move(cell));
            }
            table.rows.push_back(std::move(cells));
        }
        steps.push_back(nr::Step::rowResult(std::move(table)));
    }
    steps.push_back(nr::Step::statusResult(0));
    // Stored only after all views were built, so a refusal leaves the position where it was and
    // the same count can be sent again.
    playback_->played = next;
    return steps;
}

// Needs the store's mutex held, as removeSession may run. With two playbacks on one session, the
// first to end only lowers the count; the session goes when the last one ends, and only if that
// one asked for deletion.
void CorvathConnection::endPlayback() {
    if (!playback_) return;
    for (uint32_t id : playback_->sessions) {
        // Looked up with find, because operator[] would create an empty session for an id already
        // removed.
        auto it = store_->sessions_.find(id);
        if (it == store_->sessions_.end()) continue;
        --it->second.playbacks;
        if (playback_->deleteAfter && it->second.playbacks == 0) store_->removeSession(id);
    }
    playback_.reset();
}

nr::Steps CorvathConnection::deleteData(const Args& a) {
    uint32_t first = 0;
    uint32_t last = 0;
    if (a.empty() || a.size() > 2 || !unsignedOf(a[0], first) || (a.size() == 2 && !unsignedOf(a[1], last)))
        return refused("cv_delete_data takes one or two session ids");
    if (a.size() == 1) last = first;
    if (last < first) return refused("the last session id is below the first");
    // Ids are collected first for two reasons: a session in use refuses the whole command before
    // anything is deleted, and removeSession would invalidate the iterator of the running loop.
    std::vector<uint32_t> doomed;
    // The range includes both ends and may have gaps. A session still being defined is passed
    // over: for 3 to 7 with 4 recorded and 5 being defined, only 4 goes.
    for (auto it = store_->sessions_.lower_bound(first); it != store_->sessions_.end() && it->first <= last; ++it) {
        if (it->second.state == CorvathStore::State::Recording || it->second.playbacks != 0)
            return refused("session " + std::to_string(it->first) + " is in use");
        if (it->second.state == CorvathStore::State::Recorded) doomed.push_back(it->first);
    }
    if (doomed.empty()) return refused("no recorded data in that range");
    for (uint32_t id : doomed) store_->removeSession(id);
    return accepted();
}

}  // namespace sim
