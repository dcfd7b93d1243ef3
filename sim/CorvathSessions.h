// The simulated Corvath Server's recording and playback sessions.
//
// A CorvathStore keeps the sessions of one server (shared by all of its
// connections) and their data files, one plain-text file per recorded
// session in the server's data folder: the `data=DIR` key of its line, or
// by default a folder of this process under the system's temporary folder.
// A data folder with a ".." part is refused, and so is every request that
// needs it. A CorvathConnection is what one connection has under way: the
// recording session it is defining and the playback session it runs.
//
// A recording samples the model of the Zarnex Server its connection
// monitors (the `zarnex=NAME` key of the server's line); the session keeps
// that model alive, so the recording goes on when the connection that made
// it is gone. Every sample holds, per view, one row per live process of the
// model when the view has a process key (Process ID or Kernel Process ID),
// else one row, and in it one value per pair: what the model shows for the
// item at its current step, or the default of the pair's kind (0, 0.0, an
// empty text, the zero date-time) for an item the model gives no value.
// Sampling only reads the model; its clock moves with the Zarnex Server's.
//
// Recording runs on a model clock, never on the wall clock: initiating a
// recording takes its first sample at model time 0, and every request the
// server receives afterwards first moves each running recording on by one
// interval, taking one sample. Requests are answered with a status result:
// 0 accepted; a refused one is a server message saying why and status 1, so
// an accepted request never carries a message. A playback sample answers a
// table per playback view before its status.
#ifndef VKL_SIM_CORVATHSESSIONS_H
#define VKL_SIM_CORVATHSESSIONS_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/nr/endpoint.h"

namespace sim {

class World;
class ZarnexModel;

// The message number of a refused request.
inline constexpr int32_t kCorvathRefused = 30002;

// One request argument: a text, or NULL (missing; the unquoted keyword in
// any case).
struct CvArg {
    std::string text;
    bool null = false;
};

// Splits the arguments of a request (the text after the request name's
// blank) at the commas outside double quotes, undoing the quoting; false
// for a malformed text.
bool splitCvArgs(const std::string& text, std::vector<CvArg>& out);

class CorvathStore {
public:
    // dataDir empty: the default folder of this process for server.
    CorvathStore(const std::string& server, const std::string& dataDir);
    ~CorvathStore();
    CorvathStore(const CorvathStore&) = delete;
    CorvathStore& operator=(const CorvathStore&) = delete;

    // Empty when the data folder was refused.
    const std::filesystem::path& folder() const { return folder_; }

private:
    friend class CorvathConnection;

    struct View {
        std::string name;
        std::vector<std::pair<std::string, std::string>> pairs;  // display names
        // The (data item, statistic type) codes of the pairs; -1 for a name
        // the library does not know.
        std::vector<std::pair<int32_t, int32_t>> codes;
    };
    enum class State { Defined, Recording, Recorded };
    struct Session {
        uint32_t id = 0;
        std::string name;
        uint32_t interval = 0;  // model seconds between samples
        std::vector<View> views;
        std::vector<std::string> filters;
        std::vector<std::string> alarms;
        State state = State::Defined;
        uint64_t clock = 0;  // model seconds since the recording began
        uint32_t samples = 0;
        int playbacks = 0;  // playback sessions over it
        std::filesystem::path file;
        std::shared_ptr<ZarnexModel> model;  // the monitored server; may be null
    };

    // Moves every running recording on by one interval.
    void tick();
    // Appends the next sample of a running recording to its file.
    void takeSample(Session& session);
    // A new session's file in the data folder; empty when there is none.
    std::filesystem::path fileFor(uint32_t id);
    void removeSession(uint32_t id);

    std::mutex mu_;
    std::filesystem::path folder_;
    bool ownFolder_ = false;  // the default folder, removed again when empty
    std::map<uint32_t, Session> sessions_;
    uint32_t nextId_ = 1;
    uint32_t latestId_ = 0;
};

// The store of the named server in world, made with dataDir on first use
// and kept for the life of the process, so recorded sessions outlive the
// connections that made them.
std::shared_ptr<CorvathStore> corvathStore(World& world, const std::string& server,
                                           const std::string& dataDir);

class CorvathConnection {
public:
    // model: the Zarnex Server this connection's recordings sample (null:
    // none, so every value is its kind's default and no process shows).
    CorvathConnection(std::shared_ptr<CorvathStore> store, std::shared_ptr<ZarnexModel> model);
    ~CorvathConnection();
    CorvathConnection(const CorvathConnection&) = delete;
    CorvathConnection& operator=(const CorvathConnection&) = delete;

    // The answer to a session request; nullopt for a text that is none.
    std::optional<nr::Steps> answer(const std::string& text);

private:
    struct Playback {
        std::vector<uint32_t> sessions;
        std::string summarization;
        bool deleteAfter = false;
        std::vector<CorvathStore::View> views;
        std::vector<std::string> filters;
        std::vector<std::string> alarms;
        bool running = false;
        uint64_t played = 0;  // samples handed out so far, over all sessions
    };
    using Args = std::vector<CvArg>;

    nr::Steps createRecordingSession(const Args& a);
    nr::Steps list(const Args& a);
    nr::Steps createView(const Args& a, bool playback);
    nr::Steps createFilter(const Args& a);
    nr::Steps createAlarm(const Args& a);
    nr::Steps initiateRecording(const Args& a);
    nr::Steps terminateRecording(const Args& a);
    nr::Steps createPlaybackSession(const Args& a);
    nr::Steps initiatePlayback(const Args& a);
    nr::Steps terminatePlayback(const Args& a);
    nr::Steps playbackSample(const Args& a);
    nr::Steps deleteData(const Args& a);

    // The views a filter or an alarm may name: the playback's while one is
    // defined, else those of the session being defined; null for neither.
    std::vector<CorvathStore::View>* currentViews();
    // The session this connection defines, or null (then forgotten).
    CorvathStore::Session* definingSession();
    // Ends this connection's playback, releasing its sessions.
    void endPlayback();

    std::shared_ptr<CorvathStore> store_;
    std::shared_ptr<ZarnexModel> model_;
    uint32_t defining_ = 0;  // the session this connection defines, 0 none
    std::optional<Playback> playback_;
};

}  // namespace sim

#endif
