// Loading the song text of a 20 MB XM with 255 patterns and 128 instruments, beside one
// sequential read of the file.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "../tools/module_makers.h"
#include "bench_files.h"
#include "driver/platform/scripted_terminal.h"
#include "modules/loader.h"

namespace {

using namespace bw;

// 255 patterns of 256 rows by 32 channels (40 KiB each) and 128 instruments with a sample
// of 76 KiB each: about 20 MB.
std::string bigXm(bool lostEveryTime) {
    tools::Song song{"Twenty megabytes", {}, 32, 255, 256, 76 * 1024};
    for (int i = 1; i <= 128; ++i) song.names.push_back("instrument " + std::to_string(i));
    std::string xm = tools::makeXm(song);
    if (lostEveryTime) {
        // Sample lengths of 0: after each instrument the walk lands in sample data and must
        // search forward for the next header; at the last one it may not, so 127 names.
        std::size_t at = 336;
        for (int p = 0; p < 255; ++p)
            at += 9 + (static_cast<uint8_t>(xm[at + 7]) | static_cast<uint8_t>(xm[at + 8]) << 8);
        for (int i = 0; i < 128; ++i) {
            for (int b = 0; b < 4; ++b) xm[at + 263 + b] = 0;
            at += 303 + 76 * 1024;
        }
    }
    return xm;
}

void loadText(benchmark::State& state, const std::string& realName, int names) {
    Os os;
    ScriptedTerminal terminal;
    Program p(os, terminal);
    p.table[1].name = "BIG";
    p.table[1].ext = "XM";
    p.table[1].realName = realName;
    SongRecord r;
    r.ext = "XM";
    r.realName = realName;
    p.records.push_back(r);
    p.state.fileCount = 1;
    p.state.currentIndex = 1;
    for (auto _ : state) {
        loadSongText(p);
        benchmark::DoNotOptimize(p.songText);
    }
    if (p.songText.endsAt(129) == false || p.songText.endsAt(128))
        state.SkipWithError("not 128 names");
}

void readSequentially(benchmark::State& state, const std::string& realName) {
    std::vector<char> block(1 << 20);
    std::size_t total = 0;
    for (auto _ : state) {
        int fd = open(realName.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t n;
        while ((n = read(fd, block.data(), block.size())) > 0) total += static_cast<std::size_t>(n);
        close(fd);
    }
    benchmark::DoNotOptimize(total);
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir dir;
    std::string walked = dir.write("big.xm", bigXm(false));
    std::string searched = dir.write("lost.xm", bigXm(true));
    benchmark::RegisterBenchmark("load_song_text_20mb_xm", loadText, walked, 128)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("load_song_text_20mb_xm_searching", loadText, searched, 127)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sequential_read_20mb", readSequentially, walked)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"load_song_text_20mb_xm", "sequential_read_20mb", 2.0},
         {"load_song_text_20mb_xm_searching", "sequential_read_20mb", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
