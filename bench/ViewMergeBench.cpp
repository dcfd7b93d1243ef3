// One refresh's merge of a process view against the floor of building the
// same summary result table from its raw rows.
//
//   BM_ViewMerge/<R>:      a view of R live processes (spid, kpid, page
//                          I/O) merges a page-I/O summary table of R rows:
//                          pruning against the catalog's R processes, one
//                          catalog lookup and one view lookup per row, the
//                          delete pass.
//   BM_ViewMergeFloor/<R>: building that summary table (R rows, 4 cells).
//
// The catalog's export of its process table is built outside the timed
// region: it is the catalog's work, not the merge's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchFiles.h"
#include "src/access/OVCommandHandler.h"
#include "src/access/ServerControl.h"
#include "src/core/Catalog.h"
#include "src/core/DataItemIds.h"
#include "src/core/VKLTable.h"
#include "src/view/DataItem.h"
#include "src/view/ViewCatalog.h"
#include "src/view/ViewTable.h"

// The refresh benchmark's figures, kept by the same reporter.
extern std::map<int64_t, double> refreshNs;
// Both maps are defined in bench/RefreshBench.cpp, outside its anonymous namespace so that they
// can be linked from here. ReportRuns fills them and main prints them after the runs; the key is
// the process count, the value nanoseconds per iteration.
extern std::map<int64_t, double> refreshFloorNs;

namespace {

// One id serves both sides of the merge: BuildSummary writes it into column 0 of each row, and
// BM_ViewMerge registers it with the view through AddSummaryId.
constexpr int32_t kSummaryId = 5;

// Used twice: as the input of the merge, built once before timing, and as the timed work of the
// floor. A change here therefore moves both the merge's data and the figure it is compared with.
std::unique_ptr<VKLTable> BuildSummary(uint32_t rows)
{
    auto t = std::make_unique<VKLTable>(rows, 4, nullptr);
    const int kinds[4] = {OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_LONG, OV_ITEM_LONG};
    t->Populate(kinds);
    t->SetColDef(0, "summary_id");
    t->SetColDef(1, "pid");
    t->SetColDef(2, "kpid");
    t->SetColDef(3, "count");
    for (uint32_t r = 0; r < rows; ++r) {
        t->SetLongItem(r, 0, kSummaryId);
        // Ids start at 1 and match those of BuildLiveProcesses, so each summary row belongs to a
        // live process: row 0 is pid 1, and with 1000 rows the last is pid 1000.
        t->SetLongItem(r, 1, static_cast<int32_t>(r + 1));
        t->SetLongItem(r, 2, static_cast<int32_t>(r + 1));
        // The counts repeat from 0 to 96, so they differ between neighbours but are the same on
        // each run: row 100 is pid 101 with count 3.
        t->SetLongItem(r, 3, static_cast<int32_t>(r % 97));
    }
    return t;
}

// Gives the same pid and kpid pairs on each call with the same row count. Successive refreshes
// thus see an unchanged process list, and no view row loses its process.
std::unique_ptr<VKLTable> BuildLiveProcesses(uint32_t rows)
{
    auto t = std::make_unique<VKLTable>(rows, 2, nullptr);
    const int kinds[2] = {OV_ITEM_LONG, OV_ITEM_LONG};
    t->Populate(kinds);
    t->SetColDef(0, "pid");
    t->SetColDef(1, "kpid");
    for (uint32_t r = 0; r < rows; ++r) {
        t->SetLongItem(r, 0, static_cast<int32_t>(r + 1));
        t->SetLongItem(r, 1, static_cast<int32_t>(r + 1));
    }
    return t;
}

// Stands in for the catalog with a process table alone. The other tables are null and the loading
// calls return 1, so the benchmark's view must keep to items that the process list and the summary
// can supply.
class BenchCatalog : public ViewCatalog {
public:
    explicit BenchCatalog(uint32_t rows) : processes_(nullptr, nullptr)
    {
        const VKL_dataitem_members_struct members[] = {{DI_SPID, 1, 1, 3}, {DI_KPID, 1, 1, 3}};
        processes_.AddDataItems(members, 2);
        auto live = BuildLiveProcesses(rows);
        // The table is lent as a raw pointer; live still owns it and destroys it when the
        // constructor ends.
        processes_.InsertCRT(live.get());
    }
    // Holds the process list for one refresh. ExportProcessTable moves it out, so it has to be
    // refilled before each LoadDataItems.
    std::unique_ptr<VKLTable> next;

    ViewTable* GetPtrProcessTable() override { return &processes_; }
    ViewTable* GetPtrApplicationTable() override { return nullptr; }
    ViewTable* GetPtrDatabaseTable() override { return nullptr; }
    ViewTable* GetPtrDbObjTable() override { return nullptr; }
    ViewTable* GetPtrDataCacheTable() override { return nullptr; }
    int32_t ExportProcessTable(std::unique_ptr<VKLTable>* out) override
    {
        *out = std::move(next);
        // A moved-from unique_ptr is null, so a second export without a refill hands out null and
        // returns 1.
        return *out ? 0 : 1;
    }
    int32_t FillDataItemWithValues(DataItem*) override { return 1; }
    int32_t LoadDbDataForList(const std::vector<int32_t>&) override { return 1; }
    int32_t UpdateDbObjTable(const std::vector<std::pair<int32_t, int32_t>>&, int32_t) override { return 1; }
    uint32_t GetNumEngines() override { return 0; }
    uint32_t GetNumDevices() override { return 0; }
    const char* GetDeviceName(uint32_t) override { return nullptr; }
    // Both times are fixed at 1, so nothing derived from them varies between iterations.
    double GetInterval() override { return 1; }
    double GetElapsedTime() override { return 1; }
    VKL_DATETIME GetServerTime() override { return {0, 0}; }

private:
    ViewTable processes_;
};

// Replaces the lookup of command handlers, so that a load reads the summary table built in
// advance. The same table serves all iterations, unlike the process list, which is consumed by
// each one.
class BenchControl : public ServerControl {
public:
    explicit BenchControl(std::unique_ptr<VKLTable> summary)
        : ServerControl(VKL_SERVER_MODE_LIVE, "", "", "", "", "", nullptr, 0, 0), handler_(nullptr)
    {
        handler_.AddTable(std::move(summary));
    }
    OVCommandHandler* GetServerCmdHandler(int serverType, int commandType) override
    {
        // The handler belongs to this object, so the control must outlive the loads that use it.
        // Other server and command pairs get null.
        return serverType == VKL_SERVER_T_VKR && commandType == VKL_COMMAND_T_SUMMARY ? &handler_ : nullptr;
    }

private:
    OVCommandHandler handler_;
};

// Times are in nanoseconds, keyed by row count; the ordered map makes main print the sizes in
// ascending order.
std::map<int64_t, double> mergeNs;
std::map<int64_t, double> floorNs;

void BM_ViewMerge(benchmark::State& state)
{
    const auto rows = static_cast<uint32_t>(state.range(0));
    BenchCatalog catalog(rows);
    BenchControl control(BuildSummary(rows));
    ViewTable view(nullptr, nullptr);
    const VKL_dataitem_members_struct members[] = {{DI_SPID, 1, 3, 3}, {DI_KPID, 1, 3, 3}, {DI_PAGE_IO, 1, 3, 3}};
    view.AddDataItems(members, 3);
    view.AddSummaryId(kSummaryId, SUMMARY_PAGE_IO);
    // The first refresh makes the rows; the timed ones merge into them.
    catalog.next = BuildLiveProcesses(rows);
    // Without this check a failed or empty first load would leave the timed loop measuring a merge
    // into the wrong number of rows.
    if (view.LoadDataItems(static_cast<ViewCatalog*>(&catalog), nullptr, &control) != 0 || view.GetNumRows() != rows) {
        state.SkipWithError("the first refresh failed");
        return;
    }
    for (auto _ : state) {
        // Each load uses up catalog.next, so it is rebuilt here with the clock stopped.
        state.PauseTiming();
        catalog.next = BuildLiveProcesses(rows);
        state.ResumeTiming();
        benchmark::DoNotOptimize(view.LoadDataItems(static_cast<ViewCatalog*>(&catalog), nullptr, &control));
    }
    // The process list never changes, so 1000 rows must still be 1000 after the loop. An error set
    // here also keeps the run out of the closing summary.
    if (view.GetNumRows() != rows) state.SkipWithError("rows were lost");
}

void BM_ViewMergeFloor(benchmark::State& state)
{
    const auto rows = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        // The table is destroyed at the end of each iteration, so the floor includes freeing it as
        // well as building it.
        auto table = BuildSummary(rows);
        benchmark::DoNotOptimize(table.get());
    }
}

// The sizes must equal the floor's, since main pairs the two by row count. The unit must stay
// microseconds because ReportRuns multiplies the reported time by 1000.
BENCHMARK(BM_ViewMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMergeFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Keeps each size's time per iteration for the closing summary: the run's
// own, or with repetitions the median of them.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            // With repetitions the single runs are passed over and the median aggregate is taken
            // instead, so each size ends up with one figure.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) continue;
            const std::string& name = run.run_name.function_name;
            const std::string& args = run.run_name.args;
            // std::stoll throws on text without a leading number and would read "1000/4" as 1000,
            // so anything but plain digits is skipped.
            if (args.empty() || args.find_first_not_of("0123456789") != std::string::npos) continue;
            const int64_t r = std::stoll(args);
            const double ns = run.GetAdjustedRealTime() * 1000.0;  // reported in microseconds
            if (name == "BM_RefreshFloor") {
                refreshFloorNs[r] = ns;
            } else if (name == "BM_Refresh") {
                refreshNs[r] = ns;
            } else if (name == "BM_ViewMergeFloor") {
                floorNs[r] = ns;
            } else if (name == "BM_ViewMerge") {
                mergeNs[r] = ns;
            }
        }
    }
};

// A Google Benchmark flag as the library itself takes it: the last
// --name=value on the command line, else the environment variable NAME in
// capitals, else the default. A bare --name stands for "true".
std::string FlagValue(int argc, char** argv, std::string_view name, const char* fallback)
{
    std::string value;
    bool given = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.size() < 2 + name.size() || arg.substr(0, 2) != "--" || arg.substr(2, name.size()) != name)
            continue;
        arg.remove_prefix(2 + name.size());
        if (arg.empty()) {
            value = "true";
        } else if (arg.front() == '=') {
            value = arg.substr(1);
        } else {
            continue;
        }
        given = true;
    }
    if (given) return value;
    std::string env(name);
    for (char& c : env) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* fromEnv = std::getenv(env.c_str());
    return fromEnv != nullptr ? fromEnv : fallback;
}

bool IsTrue(const std::string& v) { return v == "true" || v == "yes" || v == "1" || v == "t" || v == "y"; }

// The console display's options from --benchmark_color (auto: only on a
// terminal) and --benchmark_counters_tabular, as the default display has them.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv)
{
    const std::string color = FlagValue(argc, argv, "benchmark_color", "auto");
    const char* term = std::getenv("TERM");
    const bool colored = color == "auto" ? isatty(STDOUT_FILENO) == 1 && term != nullptr && std::string_view(term) != "dumb"
                                         : IsTrue(color);
    int options = benchmark::ConsoleReporter::OO_None;
    if (colored) options |= benchmark::ConsoleReporter::OO_Color;
    if (IsTrue(FlagValue(argc, argv, "benchmark_counters_tabular", "false")))
        options |= benchmark::ConsoleReporter::OO_Tabular;
    return static_cast<benchmark::ConsoleReporter::OutputOptions>(options);
}

}  // namespace

int main(int argc, char** argv)
{
    // Read before Initialize, which takes the library's flags out of argv.
    const bool console = FlagValue(argc, argv, "benchmark_format", "console") == "console";
    const auto options = ConsoleOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Made once the flags have been read (--help ends the run there), and
    // removed on every way out of main below.
    const bench::FilesFolder folder;
    if (folder.Path().empty()) {
        std::perror("vkl_bench: no folder for its files");
        return 1;
    }
    bench::RegisterRefreshBenchmarks(folder.Path());
    bench::RegisterViewCycleBenchmarks(folder.Path());
    // Only the console display carries the closing ratio tables; json and
    // csv are the library's own output, untouched, for tools that read it.
    if (!console) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    SummaryReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!mergeNs.empty()) std::printf("\n%10s %14s %14s %8s\n", "rows", "merge (us)", "floor (us)", "ratio");
    for (const auto& [rows, merge] : mergeNs) {
        const auto floor = floorNs.find(rows);
        if (floor == floorNs.end() || floor->second <= 0) {
            std::printf("%10lld %14.1f %14s %8s\n", static_cast<long long>(rows), merge / 1000.0, "-", "-");
            continue;
        }
        std::printf("%10lld %14.1f %14.1f %8.2f\n", static_cast<long long>(rows), merge / 1000.0,
                    floor->second / 1000.0, merge / floor->second);
    }
    if (!refreshNs.empty())
        std::printf("\n%10s %14s %14s %8s\n", "processes", "refresh (us)", "floor (us)", "ratio");
    for (const auto& [processes, refresh] : refreshNs) {
        const auto floor = refreshFloorNs.find(processes);
        if (floor == refreshFloorNs.end() || floor->second <= 0) {
            std::printf("%10lld %14.1f %14s %8s\n", static_cast<long long>(processes), refresh / 1000.0, "-", "-");
            continue;
        }
        std::printf("%10lld %14.1f %14.1f %8.2f\n", static_cast<long long>(processes), refresh / 1000.0,
                    floor->second / 1000.0, refresh / floor->second);
    }
    return 0;
}
