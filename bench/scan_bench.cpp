// The directory scan with its sort, beside a plain opendir/readdir/stat loop over the same
// 1024 files, each given as time per file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_files.h"
#include "catalogue/scan.h"
#include "program/program.h"
#include "settings/settings_parser.h"
#include "support/scripted_terminal.h"

namespace {

constexpr int fileCount = 1024;
const char* const kinds[] = {"mod", "s3m", "stm", "669", "mtm", "xm", "ult", "far"};

// A directory of 1024 modules, 128 of each kind, made once and the current directory
// while the benchmarks run.
class ModuleDirectory {
  public:
    ModuleDirectory() {
        for (int i = 0; i < fileCount; ++i) {
            std::string name = "Track " + std::to_string(fileCount - i) + "." + kinds[i % 8];
            dir_.write(name, std::string(i % 100, 'x'));
        }
    }

  private:
    bw::bench::BenchDir dir_{bw::bench::BenchDir::enter};
};

void counters(benchmark::State& state) {
    state.counters["per_file"] = benchmark::Counter(
        fileCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanAndSort(benchmark::State& state) {
    bw::Os os;
    bw::ScriptedTerminal terminal;
    auto p = std::make_unique<bw::Program>(os, terminal);
    bw::parseSettings("zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR\n", p->settings);
    p->state.rescanning = true; // the table only, as every later cycle does
    for (auto _ : state) {
        bw::scanDirectory(*p);
        benchmark::DoNotOptimize(p->table[1]);
    }
    if (p->state.fileCount != fileCount) state.SkipWithError("not every file was found");
    counters(state);
}

void BM_PlainReaddirStat(benchmark::State& state) {
    int found = 0;
    for (auto _ : state) {
        found = 0;
        DIR* dir = opendir(".");
        while (dirent* e = readdir(dir)) {
            struct stat st;
            if (e->d_name[0] != '.' && stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) {
                benchmark::DoNotOptimize(st.st_size);
                ++found;
            }
        }
        closedir(dir);
    }
    if (found != fileCount) state.SkipWithError("not every file was found");
    counters(state);
}

BENCHMARK(BM_ScanAndSort);
BENCHMARK(BM_PlainReaddirStat);

// Prints the ratio of the two times once both have run: of the medians when the run has
// repetitions, else of the single runs.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                single_[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median_[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto& times = median_.empty() ? single_ : median_;
        auto scan = times.find("BM_ScanAndSort"), plain = times.find("BM_PlainReaddirStat");
        if (scan == times.end() || plain == times.end()) return;
        std::printf("scan plus sort / plain loop%s: %.2f\n", median_.empty() ? "" : " (medians)",
                    scan->second / plain->second);
    }

  private:
    std::map<std::string, double> single_, median_;
};

} // namespace

int main(int argc, char** argv) {
    ModuleDirectory directory;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
