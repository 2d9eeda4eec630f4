// From program start to the first presented frame on a directory of 1024 modules of mixed
// kinds (settings, scan, sort, probe, first song text, first frame through the real terminal
// back end into /dev/null), beside the I/O floor: open each file, read 2,048 bytes, close.
// The same for the 1024 modules zipped, each with a FILE_ID.DIZ.
#include <benchmark/benchmark.h>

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
#include "platform/scripted_terminal.h"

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

} // namespace

BENCHMARK_MAIN();
