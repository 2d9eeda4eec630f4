// From program start to the first presented frame on a directory of 1024 modules of mixed
// kinds (settings, scan, sort, probe, first song text, first frame through the real terminal
// back end into /dev/null), beside the I/O floor: open each file, read 2,048 bytes, close.
// The same for the 1024 modules zipped, each with a FILE_ID.DIZ. And a whole process of the
// program, --list on an empty directory and --version, beside a C program that does nothing,
// run in turns so that both see the same machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "bench_archives.h"
#include "bench_files.h"
#include "driver/driver.h"
#include "list_runs.h"
#include "platform/curses/curses_terminal.h"
#include "platform/dos_time.h"
#include "platform/program_exit.h"
#include "support/scripted_terminal.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 1024;

struct Directory {
    fs::path modules, program;
    std::vector<std::string> names;

    bw::bench::BenchDir root;

    explicit Directory(bool packed) {
        bw::settleLocalTimeZone(); // as main does first
        modules = root.path() / "mods";
        program = root.path() / "prog";
        fs::create_directories(modules);
        fs::create_directories(program);
        std::ofstream(program / "BLURBWRT.CFG")
            << "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT,*.ZIP\n\n\n";
        names = bw::bench::writeDemoModules(modules, fileCount);
        if (packed)
            for (auto& name : names) name = zipInPlace(name);
    }

    // The module replaced by a zip of it and a FILE_ID.DIZ; answers the zip's name.
    std::string zipInPlace(const std::string& name) const {
        std::ifstream in(modules / name, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const std::string diz = "MOD<04>: \"" + std::string(32, ' ') + "\"\r\n";
        const std::string zip = name.substr(0, name.rfind('.')) + ".zip";
        std::ofstream(modules / zip, std::ios::binary) << bw::bench::zipOfModule(name, bytes, diz);
        fs::remove(modules / name);
        return zip;
    }
};

Directory* current = nullptr;

Directory& directory() {
    return *current;
}

Directory& directory(bool packed) {
    static Directory plain(false), zipped(true);
    current = packed ? &zipped : &plain;
    return *current;
}

class BenchOs : public bw::Os {
  public:
    std::string programPath() override { return (directory().program / "blurbwright").string(); }
};

// Presents through the real back end, then ends the run at the first key read.
class FirstFrame : public bw::Terminal {
  public:
    explicit FirstFrame(bw::CursesTerminal& inner) : inner_(inner) {}
    void start() override { inner_.start(); }
    void present(const bw::Screen& s) override { inner_.present(s); }
    bw::Stroke readStroke() override { throw bw::ScriptEnded{}; }
    bool strokeWaiting() override { return false; }
    void bell() override {}
    void suspendedMessage(std::string_view) override {}
    void waitSuspendedKey() override {}

  private:
    bw::CursesTerminal& inner_;
};

void BM_StartToFirstFrame(benchmark::State& state) {
    auto& dir = directory(state.range(0) != 0);
    fs::current_path(dir.modules);
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* in = std::fopen("/dev/null", "r");
    for (auto _ : state) {
        bw::CursesTerminal curses({out, in, "xterm-256color", 25, 80});
        FirstFrame terminal(curses);
        BenchOs os;
        auto program = std::make_unique<bw::Program>(os, terminal);
        try {
            bw::runCycles(*program);
        } catch (const bw::ScriptEnded&) {
        }
        if (program->state.fileCount != fileCount) state.SkipWithError("not every file listed");
        curses.shutdown();
    }
    std::fclose(out);
    std::fclose(in);
    state.counters["per_file_us"] = benchmark::Counter(
        fileCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_StartToFirstFrame)->ArgName("packed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IoFloor(benchmark::State& state) {
    auto& dir = directory(state.range(0) != 0);
    char buf[2048];
    for (auto _ : state) {
        for (const auto& name : dir.names) {
            int fd = open((dir.modules / name).c_str(), O_RDONLY);
            benchmark::DoNotOptimize(read(fd, buf, sizeof buf));
            close(fd);
        }
    }
    state.counters["per_file_us"] = benchmark::Counter(
        fileCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}
BENCHMARK(BM_IoFloor)->ArgName("packed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The program's process start and end, each run followed by one of the floor's; the floor's
// mean and the ratio to it stand beside the program's time.
void BM_ProcessStart(benchmark::State& state, std::vector<std::string> args) {
    namespace chrono = std::chrono;
    bw::bench::BenchDir root;
    const fs::path program = root.path() / "prog", empty = root.path() / "empty";
    bw::bench::copyProgram(program);
    fs::create_directories(empty);
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path();
    const std::vector<std::string> floor{(built / "start_floor").string()};
    args.insert(args.begin(), (program / "blurbwright").string());
    chrono::nanoseconds floorTime{0}, programTime{0};
    for (auto _ : state) {
        auto start = chrono::steady_clock::now();
        if (!bw::bench::runQuietly(args, empty)) state.SkipWithError("the program failed");
        auto middle = chrono::steady_clock::now();
        if (!bw::bench::runQuietly(floor, empty)) state.SkipWithError("the floor failed");
        floorTime += chrono::steady_clock::now() - middle;
        programTime += middle - start;
        state.SetIterationTime(chrono::duration<double>(middle - start).count());
    }
    const double floorMs = chrono::duration<double, std::milli>(floorTime).count() /
                           static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs;
    state.counters["vs_floor"] = static_cast<double>(programTime.count()) /
                                 static_cast<double>(std::max(floorTime.count(), 1L));
}
BENCHMARK_CAPTURE(BM_ProcessStart, list_empty_dir, std::vector<std::string>{"--list"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProcessStart, version, std::vector<std::string>{"--version"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
