// The answers of the simulated Velkor, Zarnex and Corvath Servers, bent as
// the input says, as the library's loaders and views read them. The first
// byte picks the scenario; the rest is the program of an AnswerMutator that
// rewrites the answers it picks (counted over all three servers) before the
// client connection library plays them back:
//   live        a connect to the Velkor Server (every catalog loader and
//               the counter set run here), a server-level, a per-process
//               and a lock view, another view the input picks, a filter,
//               two refreshes, and every row's values read back;
//   historical  a connect to the Corvath Server, now and then a recording
//               session made and ended, a playback session over the session
//               recorded at start-up, its views, two samples played back
//               and read back.
// A call that met a bent answer may fail; a connect that succeeds carries
// no report, and whatever a read says it read must read as the kind the
// data item has: a text is freed (a number read as a
// text would be a bad free), a number is not (a text read as a number would
// leak), and every text is terminated.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gald/gald.h"
#include "platform/nr/endpoint.h"
#include "sim/AnswerMutator.h"
#include "sim/World.h"
#include "vkl.h"

namespace {

constexpr const char* kUser = "monitor";

sim::AnswerMutator* g_mutator = nullptr;

int g_told = 0;  // reports so far

// The callback reads what it is told, server texts and all.
int Told(int clientId, int commandId, void*) {
  ++g_told;
  char* text = nullptr;
  if (vkl_get_command_info(clientId, commandId, VKL_INFO_ERROR_MESSAGE, &text, nullptr) == 0) {
    if (text == nullptr) __builtin_trap();
    volatile size_t n = std::strlen(text);
    (void)n;
    std::free(text);
  }
  return 0;
}

const VKL_DATAITEM kXact{VKL_NAME_XACT, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kSpid{VKL_NAME_SPID, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kLogin{VKL_NAME_LOGIN_NAME, VKL_STAT_VALUE_SAMPLE};
const VKL_DATAITEM kCpu{VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE};

struct ItemSet {
  std::vector<VKL_DATAITEM> items;
};

// The views every live run makes, then the one the input adds.
const ItemSet kLiveViews[] = {
    {{kXact}},
    {{kSpid, kLogin, {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE}, kCpu}},
    {{kSpid,
      {VKL_NAME_DB_ID, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_OBJ_ID, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_LOCK_STATUS, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_BLOCKING_SPID, VKL_STAT_VALUE_SAMPLE}}},
};
const ItemSet kExtraViews[] = {
    {{{VKL_NAME_DB_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_OWNER_NAME, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_OBJ_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_DB_ID, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_OBJ_ID, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_PAGE_IO, VKL_STAT_VALUE_SAMPLE}}},
    {{{VKL_NAME_ENGINE_NUM, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CPU_BUSY_PCT, VKL_STAT_VALUE_SAMPLE}}},
    {{{VKL_NAME_DEV_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_DEV_IO, VKL_STAT_RATE_SAMPLE}}},
    {{{VKL_NAME_DATA_CACHE_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_DATA_CACHE_HIT_PCT, VKL_STAT_VALUE_SAMPLE}}},
    {{{VKL_NAME_ZARNEX_SERVER_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_ZARNEX_SERVER_VERSION, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_NUM_PROCESSES, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_TIMESTAMP_DATIM, VKL_STAT_VALUE_SAMPLE}}},
    {{{VKL_NAME_APPLICATION_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CPU_PCT, VKL_STAT_VALUE_SAMPLE}}},
    {{kSpid, {VKL_NAME_CUR_STMT_BATCH_TEXT, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CUR_STMT_PAGE_IO, VKL_STAT_VALUE_SAMPLE}}},
    {{kSpid, kLogin, {VKL_NAME_HOST_NAME, VKL_STAT_VALUE_SAMPLE}, {VKL_NAME_CONNECT_TIME, VKL_STAT_VALUE_SAMPLE},
      {VKL_NAME_CPU_TIME, VKL_STAT_VALUE_SESSION}}},
};
const ItemSet kPlaybackViews[] = {{{kLogin, kSpid}}, {{kCpu}}};

struct Folder {
  std::filesystem::path path;
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

struct Rig {
  Folder folder;
  std::string interfaces;
  int session = 0;  // the recorded session every historical run plays back
  int32_t connectAnswers = 0;  // the answers a live connect takes
};

int Client(const Rig& rig, int mode) {
  int id = 0;
  if (vkl_connect_alloc(Told, &id) != 0) return 0;
  const char* text = mode == VKL_SERVER_MODE_LIVE ? "VELKOR_FZ" : "CORVATH_FZ";
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERNAME, &text, -1, nullptr);
  text = kUser;
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_USERNAME, &text, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_PASSWORD, &text, -1, nullptr);
  text = rig.interfaces.c_str();
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_IFILE, &text, -1, nullptr);
  vkl_connect_props(id, VKL_ACTION_SET, VKL_PROP_SERVERMODE, &mode, 0, nullptr);
  return id;
}

// A connect that succeeds carries no report. (A refresh may succeed with
// one: a view whose answers cannot be read is left without data, and the
// report says why, while the other views refresh.)
bool Connected(int id) {
  const int before = g_told;
  const int rc = vkl_connect_ex(id);
  if (rc == 0 && g_told != before) __builtin_trap();
  return rc == 0;
}
bool Refreshed(int id, int samples) { return vkl_refresh_ex(id, samples) == 0; }

int View(int id, const ItemSet& set, const char* name = nullptr) {
  int view = 0;
  if (vkl_create_view(id, set.items.data(), static_cast<int>(set.items.size()), name, &view) != 0) return 0;
  return view;
}

// Every row of the view, every value as its item's kind.
void ReadBack(int id, int view, const ItemSet& set) {
  if (view == 0) return;
  int rows = -1;
  if (vkl_get_row_count(id, view, &rows) != 0) return;
  if (rows < 0) __builtin_trap();
  for (int r = 0; r < rows; ++r) {
    for (const VKL_DATAITEM& item : set.items) {
      int type = 0;
      if (vkl_get_dataitem_type(&item, &type) != 0) __builtin_trap();
      VKL_VALUE v{};
      if (vkl_get_dataitem_value(id, view, &item, r, &v) != 0) continue;
      if (type == VKL_DI_TYPE_CHARP) {
        if (v.s == nullptr) __builtin_trap();
        volatile size_t n = std::strlen(v.s);
        (void)n;
        std::free(v.s);
      }
    }
  }
}

void End(int id) {
  vkl_close(id, nullptr);
  vkl_connect_drop(id);
}

// Made once, its answers as sent: the interfaces file of three small
// servers, and a session recorded with two views.
Rig& Setup() {
  static Rig* rig = [] {
    setenv(GALD_KEY_ENV, "fuzz-key", 1);
    nr::useVirtualTime(true);
    auto* r = new Rig;
    char base[] = "/tmp/vkl_answers_fuzz.XXXXXX";
    if (mkdtemp(base) == nullptr) std::abort();
    r->folder.path = base;
    // A small model, so a run costs little.
    const std::string size = " processes=3 databases=3 objects=2 devices=1 engines=1 caches=1";
    r->interfaces = (r->folder.path / "interfaces").string();
    std::ofstream(r->interfaces)
        << "VELKOR_FZ velkor-sim zarnex=ZARNEX_FZ logins=monitor:monitor" << size << "\n"
        << "ZARNEX_FZ zarnex-sim version=11.5.1 logins=monitor:monitor:sa_role" << size << "\n"
        << "CORVATH_FZ corvath-sim zarnex=ZARNEX_FZ logins=monitor:monitor data=" << (r->folder.path / "data").string()
        << size << "\n";
    static Rig* made = r;
    std::atexit([] { delete made; });
    return r;
  }();
  static const bool recorded = [] {
    const int id = Client(*rig, VKL_SERVER_MODE_HISTORICAL);
    if (id == 0 || vkl_connect_ex(id) != 0) std::abort();
    if (vkl_create_recording_session(id, "fuzz", 30, "", "", "", 1, 1, 1, &rig->session) != 0) std::abort();
    if (View(id, kPlaybackViews[0], "who") == 0 || View(id, kPlaybackViews[1], "load") == 0) std::abort();
    if (vkl_initiate_recording(id) != 0 || vkl_terminate_recording(id, rig->session, 1) != 0) std::abort();
    End(id);
    sim::setAnswerHook([](const std::string&, const std::string&, nr::Steps& steps) {
      if (g_mutator != nullptr) g_mutator->next(steps);
    });
    sim::AnswerMutator counter(nullptr, 0);
    g_mutator = &counter;
    const int live = Client(*rig, VKL_SERVER_MODE_LIVE);
    if (live == 0 || vkl_connect_ex(live) != 0) std::abort();
    g_mutator = nullptr;
    rig->connectAnswers = counter.answers();
    End(live);
    return true;
  }();
  (void)recorded;
  return *rig;
}

// A live client's views and filter.
struct Monitored {
  int id = 0;
  std::vector<std::pair<int, const ItemSet*>> views;
};

void Views(Monitored& m, uint8_t how) {
  for (const ItemSet& set : kLiveViews) m.views.emplace_back(View(m.id, set), &set);
  const ItemSet& extra = kExtraViews[(how >> 1) % (sizeof kExtraViews / sizeof kExtraViews[0])];
  m.views.emplace_back(View(m.id, extra), &extra);
  // A filter that keeps every process, or the two busiest.
  VKL_VALUE value{};
  int filter = 0;
  if (how & 0x10) {
    value.i = 2;
    vkl_create_filter(m.id, m.views[1].first, &kCpu, VKL_FILTER_TOP_N, &value, 1, 5, &filter);
  } else {
    value.l = 0;
    vkl_create_filter(m.id, m.views[1].first, &kSpid, VKL_FILTER_LOWER_LIMIT, &value, 1, VKL_DI_TYPE_LONG, &filter);
  }
}

// Two refreshes, every value read back after each that succeeded.
void Refreshes(const Monitored& m) {
  for (int refresh = 0; refresh < 2; ++refresh) {
    if (!Refreshed(m.id, 0)) continue;
    for (const auto& [view, set] : m.views) ReadBack(m.id, view, *set);
  }
}

// A live client connected, given its views and refreshed once with the
// answers as sent, kept from run to run while it stays sound: the runs
// whose rewrites all come after the connect refresh it, rather than paying
// for a connect each. Those whose rewrites reach into the connect make a
// client of their own.
Monitored g_kept;

void Live(const Rig& rig, uint8_t how, sim::AnswerMutator& mutator) {
  if (mutator.due() >= 0 && mutator.due() < rig.connectAnswers) {
    Monitored m;
    m.id = Client(rig, VKL_SERVER_MODE_LIVE);
    if (m.id == 0) return;
    if (Connected(m.id)) {
      Views(m, how);
      Refreshes(m);
    }
    End(m.id);
    return;
  }
  if (g_kept.id == 0) {
    g_mutator = nullptr;
    g_kept.id = Client(rig, VKL_SERVER_MODE_LIVE);
    if (g_kept.id == 0) return;
    if (vkl_connect_ex(g_kept.id) != 0) std::abort();
    Views(g_kept, 0x02);
    if (vkl_refresh_ex(g_kept.id, 0) != 0) std::abort();
    g_mutator = &mutator;
  }
  // Counted as a fresh client would count them.
  mutator.skip(rig.connectAnswers);
  Refreshes(g_kept);
  // Kept only while it still refreshes with the answers as sent.
  g_mutator = nullptr;
  if (!Refreshed(g_kept.id, 0)) {
    End(g_kept.id);
    g_kept = Monitored{};
  }
}

void Historical(const Rig& rig, uint8_t how) {
  int session = rig.session;
  const int id = Client(rig, VKL_SERVER_MODE_HISTORICAL);
  if (id == 0) return;
  if (Connected(id)) {
    if (how & 0x20) {
      // A session made and ended at once, its id listed by the server.
      int made = 0;
      if (vkl_create_recording_session(id, "brief", 30, "", "", "", 1, 1, 1, &made) == 0 &&
          View(id, kPlaybackViews[1], "load") != 0 && vkl_initiate_recording(id) == 0)
        vkl_terminate_recording(id, made, 0);
    }
    if (vkl_create_playback_session(id, &session, 1, "", "", 0, 0, 0, 0, 0, "", 1, 0, 1, 0) == 0) {
      const int who = View(id, kPlaybackViews[0], "who");
      const int load = View(id, kPlaybackViews[1], "load");
      if (vkl_initiate_playback(id) == 0) {
        for (int sample = 0; sample < 2; ++sample) {
          if (!Refreshed(id, 1)) continue;
          ReadBack(id, who, kPlaybackViews[0]);
          ReadBack(id, load, kPlaybackViews[1]);
        }
      }
      vkl_terminate_playback(id);
    }
  }
  End(id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Rig& rig = Setup();
  if (size == 0) return 0;
  const uint8_t how = data[0];
  sim::AnswerMutator mutator(data + 1, size - 1);
  g_mutator = &mutator;
  if (how & 1) {
    Historical(rig, how);
  } else {
    Live(rig, how, mutator);
  }
  g_mutator = nullptr;
  return 0;
}
