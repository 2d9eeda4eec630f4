// One browse step on a list of 1000 files: the key handled and the three panels drawn on the
// screen model; then the same steps presented through the curses back end, counting the bytes
// it sends per step beside those of painting the whole screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../tools/module_bytes.h"
#include "bench_files.h"
#include "browser/browse_keys.h"
#include "browser/main_screen.h"
#include "browser/panels.h"
#include "formats/loader.h"
#include "platform/curses/curses_terminal.h"
#include "program/program.h"
#include "reading/file_reading.h"
#include "support/scripted_terminal.h"

namespace {

constexpr int fileCount = 1000;

// A directory of 1000 small MOD files with 31 named samples each, the current directory while
// the benchmarks run.
class ModuleDirectory {
  public:
    ModuleDirectory() {
        for (int k = 1; k <= fileCount; ++k) {
            bw::tools::ModuleBytes bytes(1084 + 64);
            bytes.put(0, "Song number " + std::to_string(k));
            for (int s = 0; s < 31; ++s) bytes.put(20 + 30 * s, bw::bench::sampleName(k, s));
            bytes.put(1080, "M.K.");
            dir_.write(realName(k), bytes.str());
        }
    }
    static std::string realName(int k) {
        char name[16];
        std::snprintf(name, sizeof name, "t%04d.mod", k % 10000);
        return name;
    }

  private:
    bw::bench::BenchDir dir_{bw::bench::BenchDir::enter};
};

// The table and records as the scan and the probe leave them for the directory above.
void fillProgram(bw::Program& p) {
    p.records.clear();
    p.table.resize(fileCount);
    for (int k = 1; k <= fileCount; ++k) {
        bw::FileEntry& e = p.table[k];
        std::string real = ModuleDirectory::realName(k);
        std::string upper = real.substr(0, 5);
        upper[0] = 'T';
        e.name = upper;
        e.ext = "MOD";
        e.size = 1148 + k * 997;
        e.stamp = (15u << 9 | 9u << 5 | 3u) << 16;
        e.tag = k % 7 == 0 ? bw::tagCompress : bw::tagNone;
        e.realName = real;
        bw::SongRecord r;
        r.name = e.name;
        r.ext = e.ext;
        r.realName = real;
        r.title = "Song number " + std::to_string(k);
        r.channels = 4;
        r.author = "Somebody";
        p.records.push_back(r);
    }
    p.state.fileCount = fileCount;
    p.state.totalBytes = 123456789;
    p.state.currentIndex = 1;
}

void drawPanels(bw::Program& p) {
    bw::drawFileList(p);
    bw::drawSongText(p);
    bw::drawDetails(p);
}

// Down through the list and Up back again, so that every step moves.
void step(bw::Program& p, bool& down) {
    if (p.state.currentIndex == fileCount) down = false;
    if (p.state.currentIndex == 1) down = true;
    p.state.lastKey = down ? bw::key::down : bw::key::up;
    bw::handleBrowseKey(p);
    drawPanels(p);
}

void BM_DrawPanels(benchmark::State& state) {
    bw::Os os;
    bw::ScriptedTerminal terminal;
    auto p = std::make_unique<bw::Program>(os, terminal);
    fillProgram(*p);
    bw::loadSongText(*p);
    int index = 1;
    for (auto _ : state) {
        index = index % fileCount + 1;
        p->state.currentIndex = index;
        drawPanels(*p);
        benchmark::DoNotOptimize(p->console.screen());
    }
}

void BM_BrowseStep(benchmark::State& state) {
    bw::Os os;
    bw::ScriptedTerminal terminal;
    auto p = std::make_unique<bw::Program>(os, terminal);
    fillProgram(*p);
    bw::loadSongText(*p);
    bool down = true;
    for (auto _ : state) {
        step(*p, down);
        benchmark::DoNotOptimize(p->console.screen());
    }
    if (p->songText[1].view().substr(0, 5) == "(cann") state.SkipWithError("no song text");
}

// What the terminal has sent so far. The curses library writes to the file's descriptor, not
// through the FILE's functions, so a counting stream (fopencookie) would see nothing: the
// bytes go to a temporary file and its size counts them.
size_t sentBytes(std::FILE* out) {
    std::fflush(out);
    struct stat st {};
    fstat(fileno(out), &st);
    return static_cast<size_t>(st.st_size);
}

void BM_BrowseStepPresented(benchmark::State& state) {
    std::FILE* out = std::tmpfile();
    std::FILE* in = std::fopen("/dev/null", "r");
    setenv("ESCDELAY", "25", 0);
    bw::Os os;
    bw::CursesTerminal terminal(bw::CursesOptions{out, in, "xterm-256color", 25, 80});
    auto p = std::make_unique<bw::Program>(os, terminal);
    terminal.start();
    const size_t started = sentBytes(out);

    fillProgram(*p);
    bw::drawMainScreen(*p);
    bw::drawTotals(*p);
    bw::loadSongText(*p);
    drawPanels(*p);
    p->console.present();
    const size_t fullPaint = sentBytes(out) - started;

    bool down = true;
    const size_t before = sentBytes(out);
    for (auto _ : state) {
        step(*p, down);
        p->console.present();
    }
    const size_t bytes = sentBytes(out) - before;
    state.counters["bytes_per_step"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
    state.counters["bytes_full_paint"] = static_cast<double>(fullPaint);
    state.counters["step_vs_full"] = static_cast<double>(bytes) /
                                     static_cast<double>(state.iterations()) /
                                     static_cast<double>(fullPaint ? fullPaint : 1);
    if (fullPaint == 0) state.SkipWithError("the terminal sent nothing to the counting file");
    terminal.shutdown();
    std::fclose(out);
    std::fclose(in);
}

BENCHMARK(BM_DrawPanels);
BENCHMARK(BM_BrowseStep);
BENCHMARK(BM_BrowseStepPresented);

} // namespace

int main(int argc, char** argv) {
    ModuleDirectory directory;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
