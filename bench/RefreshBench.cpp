// One live refresh of a per-process view against the floor of the same
// answers handed through the client connection library with no view work.
//
//   BM_Refresh/<N>:      a client of the simulated servers (N processes) with
//                        one view of process ID, login name, CPU percent and
//                        page I/O; one vkl_refresh_ex per iteration: the
//                        summaries, the catalog's load, the view's merge,
//                        calculation and data buffer.
//   BM_RefreshFloor/<N>: the commands that refresh sends (recorded at the
//                        simulated servers), sent on connections of their
//                        own, every result and row fetched and dropped.
//
// Both include the simulation's own work of producing the answers. The
// simulated server keeps its live process count steady (it would otherwise
// drain a slot at every clock reading), and both check, before the first
// iteration and after every one, that it stays within 1% of N: the live_min
// and live_max counters report the range a run saw, and a run that drifts
// further fails.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClient.h"
#include "bench/BenchFiles.h"
#include "platform/nr/nr.h"
#include "platform/pw/pw.h"
#include "sim/World.h"
#include "sim/ZarnexCatalog.h"
#include "vkl.h"

std::map<int64_t, double> refreshNs;
std::map<int64_t, double> refreshFloorNs;

namespace {

std::string ZarnexName(int64_t processes) { return "RB_ZN_" + std::to_string(processes); }

std::string Interfaces(const std::string& folder, int64_t processes) {
    const std::string zarnex = ZarnexName(processes);
    const std::string path = folder + "/interfaces_refresh";
    std::ofstream out(path, std::ios::trunc);
    out << "RB_VKR velkor-sim zarnex=" << zarnex << " logins=monitor:monitor\n"
        << zarnex << " zarnex-sim processes=" << processes << " steady=1 logins=monitor:monitor:sa_role\n";
    return path;
}

// The live processes of the benchmark's Zarnex Server, read before the
// first iteration and after every one: the range seen, checked against the
// size.
class LiveCount {
public:
    explicit LiveCount(int64_t processes)
        : size_(processes),
          model_(sim::defaultWorld().model(ZarnexName(processes), sim::ModelSettings{}, false)) {}
    void Read() {
        const int64_t n = model_->catalog().liveCount();
        least_ = std::min(least_, n);
        most_ = std::max(most_, n);
    }
    // Reports the range; false (with the run failed) when it left 1% of
    // the size.
    bool Report(benchmark::State& state) const {
        if (most_ < least_) return true;
        state.counters["live_min"] = static_cast<double>(least_);
        state.counters["live_max"] = static_cast<double>(most_);
        const int64_t slack = size_ / 100;
        if (least_ >= size_ - slack && most_ <= size_ + slack) return true;
        const std::string text = "live processes drifted to " + std::to_string(least_) + ".." +
                                 std::to_string(most_) + " of " + std::to_string(size_);
        state.SkipWithError(text.c_str());
        return false;
    }

private:
    int64_t size_;
    std::shared_ptr<sim::ZarnexModel> model_;
    int64_t least_ = INT64_MAX;
    int64_t most_ = INT64_MIN;
};

using bench::EndClient;
using bench::kItems;

// A connected client with the view; 0 when it cannot be made.
int NewClient(const std::string& interfaces, int* view) {
    const int id = bench::ConnectLiveClient("RB_VKR", interfaces);
    if (id != 0 && vkl_create_view(id, kItems, 4, nullptr, view) != 0) {
        EndClient(id);
        return 0;
    }
    return id;
}

void BM_Refresh(benchmark::State& state, const std::string& folder) {
    const std::string interfaces = Interfaces(folder, state.range(0));
    int view = 0;
    const int id = NewClient(interfaces, &view);
    if (id == 0 || vkl_refresh_ex(id, 0) != 0) {
        state.SkipWithError("cannot connect, make the view or refresh");
        if (id != 0) EndClient(id);
        return;
    }
    LiveCount live(state.range(0));
    live.Read();
    bool ok = true;
    for (auto _ : state) {
        if (vkl_refresh_ex(id, 0) != 0) {
            state.SkipWithError("refresh failed");
            ok = false;
            break;
        }
        live.Read();
    }
    int rows = 0;
    vkl_get_row_count(id, view, &rows);
    state.counters["rows"] = rows;
    if (ok) live.Report(state);
    EndClient(id);
}

// One connection of the floor, with its context's poll.
struct NrLink {
    NR_CONTEXT* ctx = nullptr;
    NR_CONNECTION* conn = nullptr;

    // The next completion of the context; false when none came.
    bool Next(int32_t* status) {
        for (int i = 0; i < 100000; ++i) {
            NR_CONNECTION* c = nullptr;
            NR_COMMAND* cmd = nullptr;
            int32_t func = 0;
            const int32_t rc = nr_poll(ctx, conn, 1000, &c, &cmd, &func, status);
            if (rc == NR_SUCCEED) return true;
            if (rc != NR_TIMED_OUT) return false;
        }
        return false;
    }
    bool Open(const char* server) {
        if (nr_con_alloc(ctx, &conn) != NR_SUCCEED) return false;
        char user[] = "monitor";
        nr_con_props(conn, NR_SET, NR_CPROP_USERNAME, user, NR_NULLTERM, nullptr);
        nr_con_props(conn, NR_SET, NR_CPROP_PASSWORD, user, NR_NULLTERM, nullptr);
        int32_t status = 0;
        return nr_connect(conn, server, NR_NULLTERM) == NR_PENDING && Next(&status) && status == NR_SUCCEED;
    }
    // Sends the text and fetches every row of every result; the rows read.
    int64_t Run(const std::string& text) {
        NR_COMMAND* cmd = nullptr;
        if (nr_cmd_alloc(conn, &cmd) != NR_SUCCEED) return -1;
        int64_t rows = 0;
        int32_t status = 0;
        if (nr_command(cmd, NR_LANG_CMD, text.c_str(), NR_NULLTERM, NR_UNUSED) != NR_SUCCEED ||
            nr_send(cmd) != NR_PENDING || !Next(&status)) {
            nr_cmd_drop(cmd);
            return -1;
        }
        std::vector<std::vector<char>> buffers;
        std::vector<int32_t> copied;
        std::vector<int16_t> indicators;
        for (;;) {
            int32_t type = 0;
            if (nr_results(cmd, &type) != NR_PENDING || !Next(&status) || status != NR_SUCCEED) break;
            if (type != NR_RES_ROWS) continue;
            int32_t columns = 0;
            nr_res_info(cmd, NR_INFO_COLUMNS, &columns, sizeof columns, nullptr);
            buffers.assign(static_cast<size_t>(columns), {});
            copied.assign(static_cast<size_t>(columns), 0);
            indicators.assign(static_cast<size_t>(columns), 0);
            for (int32_t c = 0; c < columns; ++c) {
                NR_DATAFMT fmt{};
                nr_describe(cmd, c + 1, &fmt);
                buffers[static_cast<size_t>(c)].resize(static_cast<size_t>(fmt.maxlength > 0 ? fmt.maxlength : 1));
                nr_bind(cmd, c + 1, &fmt, buffers[static_cast<size_t>(c)].data(), &copied[static_cast<size_t>(c)],
                        &indicators[static_cast<size_t>(c)]);
            }
            for (;;) {
                int32_t got = 0;
                if (nr_fetch(cmd, NR_UNUSED, NR_UNUSED, NR_UNUSED, &got) != NR_PENDING || !Next(&status) ||
                    status != NR_SUCCEED)
                    break;
                rows += got;
            }
        }
        nr_cmd_drop(cmd);
        return rows;
    }
};

void BM_RefreshFloor(benchmark::State& state, const std::string& folder) {
    const std::string interfaces = Interfaces(folder, state.range(0));
    const std::string zarnex = ZarnexName(state.range(0));
    sim::World& world = sim::defaultWorld();
    // What a view's creation and one refresh send, as the servers got it.
    world.setRecording(true);
    int view = 0;
    const int id = NewClient(interfaces, &view);
    const std::vector<std::string> enables = world.commands("RB_VKR");
    world.clearLogs();
    const bool refreshed = id != 0 && vkl_refresh_ex(id, 0) == 0;
    const std::vector<std::string> velkor = world.commands("RB_VKR");
    const std::vector<std::string> zn = world.commands(zarnex);
    world.setRecording(false);
    if (!refreshed) {
        state.SkipWithError("cannot record a refresh");
        if (id != 0) EndClient(id);
        return;
    }
    // The client stays connected, so the model stays the same one.
    PW_CONTEXT* pw = nullptr;
    NrLink v;
    NrLink z;
    if (pw_ctx_alloc(PW_VERSION_112, &pw) != PW_SUCCEED || nr_init(pw, NR_VERSION_112) != NR_SUCCEED) {
        state.SkipWithError("no connection library context");
        EndClient(id);
        return;
    }
    v.ctx = z.ctx = pw;
    const char* ifile = interfaces.c_str();
    nr_config(pw, NR_SET, NR_PROP_IFILE, const_cast<char*>(ifile), NR_NULLTERM, nullptr);
    bool ok = v.Open("RB_VKR") && z.Open(zarnex.c_str());
    // The summaries are the connection's own: enabled once, as the view did.
    for (const std::string& text : enables)
        if (ok && text.rfind("vkr_enable summary", 0) == 0) ok = v.Run(text) >= 0;
    if (!ok) state.SkipWithError("cannot open the floor's connections");
    int64_t rows = 0;
    LiveCount live(state.range(0));
    live.Read();
    for (auto _ : state) {
        if (!ok) break;
        for (const std::string& text : velkor) rows += v.Run(text);
        for (const std::string& text : zn) rows += z.Run(text);
        live.Read();
    }
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations() ? state.iterations() : 1);
    if (ok) live.Report(state);
    nr_exit(pw, NR_UNUSED);
    pw_ctx_drop(pw);
    EndClient(id);
}

}  // namespace

// Each size's refresh and its floor run one after the other, so that both
// meet the machine in the same state and their ratio holds.
void bench::RegisterRefreshBenchmarks(const std::string& folder) {
    for (const int64_t processes : {1000, 10000, 100000}) {
        benchmark::RegisterBenchmark("BM_Refresh", BM_Refresh, folder)->Arg(processes)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_RefreshFloor", BM_RefreshFloor, folder)
            ->Arg(processes)
            ->Unit(benchmark::kMicrosecond);
    }
}
