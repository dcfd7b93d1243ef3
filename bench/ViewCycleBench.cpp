// Views made and dropped on one connected client: each cycle makes a
// process view (process ID, login name, CPU percent and page I/O), refreshes
// it once and drops it. A connection that keeps paying for the views it has
// dropped shows as a cycle that costs more the longer the client lives.
//
//   BM_ViewCycle/<N>:      a fresh client runs N cycles; the time per cycle
//                          of its last 250.
//   BM_ViewCycleFloor/<N>: a fresh client's first 250 cycles, time per cycle.
//
// Both are timed by hand around the same 250-cycle window, so the ratio of
// the two is how much dearer a cycle has become after N of them. The
// measured one also reports how much the heap and the resident size grew
// per cycle over its last N - 250 cycles.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchClient.h"
#include "bench/BenchFiles.h"
#include "vkl.h"

namespace {

constexpr int64_t kWindow = 250;

std::string CycleInterfaces(const std::string& folder) {
    const std::string path = folder + "/interfaces_view_cycle";
    std::ofstream out(path, std::ios::trunc);
    out << "VC_VKR velkor-sim zarnex=VC_ZN logins=monitor:monitor\n"
        << "VC_ZN zarnex-sim logins=monitor:monitor:sa_role\n";
    return path;
}

using bench::EndClient;
using bench::kItems;

int ConnectedClient(const std::string& interfaces) { return bench::ConnectLiveClient("VC_VKR", interfaces); }

bool Cycle(int id) {
    int view = 0;
    if (vkl_create_view(id, kItems, 4, nullptr, &view) != 0) return false;
    const bool refreshed = vkl_refresh_ex(id, 0) == 0;
    return vkl_drop_view(id, view) == 0 && refreshed;
}

// The seconds per cycle of count cycles; negative when one failed.
double TimedCycles(int id, int64_t count) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < count; ++i)
        if (!Cycle(id)) return -1.0;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(count);
}

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

void BM_ViewCycle(benchmark::State& state, const std::string& folder) {
    const std::string interfaces = CycleInterfaces(folder);
    const int64_t cycles = state.range(0);
    double heapGrowth = 0;
    double residentGrowth = 0;
    for (auto _ : state) {
        const int id = ConnectedClient(interfaces);
        if (id == 0) {
            state.SkipWithError("cannot connect");
            return;
        }
        bool ok = TimedCycles(id, kWindow) >= 0;  // warm-up, not measured
        const size_t heapStart = mallinfo2().uordblks;
        const long residentStart = ResidentBytes();
        ok = ok && TimedCycles(id, cycles - 2 * kWindow) >= 0;
        const double perCycle = ok ? TimedCycles(id, kWindow) : -1.0;
        const double measured = static_cast<double>(cycles - kWindow);
        heapGrowth = (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapStart)) / measured;
        residentGrowth = static_cast<double>(ResidentBytes() - residentStart) / measured;
        EndClient(id);
        if (perCycle < 0) {
            state.SkipWithError("a cycle failed");
            return;
        }
        state.SetIterationTime(perCycle);
    }
    state.counters["heap_B_per_cycle"] = heapGrowth;
    state.counters["rss_B_per_cycle"] = residentGrowth;
}

void BM_ViewCycleFloor(benchmark::State& state, const std::string& folder) {
    const std::string interfaces = CycleInterfaces(folder);
    for (auto _ : state) {
        const int id = ConnectedClient(interfaces);
        if (id == 0) {
            state.SkipWithError("cannot connect");
            return;
        }
        const double perCycle = TimedCycles(id, kWindow);
        EndClient(id);
        if (perCycle < 0) {
            state.SkipWithError("a cycle failed");
            return;
        }
        state.SetIterationTime(perCycle);
    }
}

}  // namespace

// A run is a whole client's life, so the iterations are few and fixed; the
// floor runs right after, meeting the machine in the same state.
void bench::RegisterViewCycleBenchmarks(const std::string& folder) {
    benchmark::RegisterBenchmark("BM_ViewCycle", BM_ViewCycle, folder)
        ->Arg(2000)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ViewCycleFloor", BM_ViewCycleFloor, folder)
        ->Arg(2000)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
