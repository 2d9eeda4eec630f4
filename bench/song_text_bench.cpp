// Loading the song text of a 20 MB XM with 255 patterns and 128 instruments, beside one
// sequential read of the file.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "../tools/module_makers.h"
#include "bench_files.h"
#include "modules/loader.h"
#include "platform/scripted_terminal.h"

namespace {

using namespace bw;

// 255 patterns of 256 rows by 32 channels (40 KiB each) and 128 instruments of one sample.
// With samples of 76 KiB the file is 20 MB; as the walk takes only the low 16 bits of a
// sample's length, it loses its place after every instrument and searches forward, and it
// does not search for the last one (127 names). With samples of 64,000 bytes the walk
// follows the stored sizes (128 names, 18.6 MB).
std::string bigXm(std::size_t sampleBytes) {
    tools::Song song{"Twenty megabytes", {}, 32, 255, 256, sampleBytes};
    for (int i = 1; i <= 128; ++i) song.names.push_back("instrument " + std::to_string(i));
    return tools::makeXm(song);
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
    if (!p.songText.endsAt(names + 1) || p.songText.endsAt(names))
        state.SkipWithError("the walk found another number of names");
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
    std::string searched = dir.write("big.xm", bigXm(76 * 1024));
    std::string walked = dir.write("walked.xm", bigXm(64000));
    benchmark::RegisterBenchmark("load_song_text_20mb_xm", loadText, searched, 127)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sequential_read_20mb", readSequentially, searched)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("load_song_text_18mb_xm_walked", loadText, walked, 128)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sequential_read_18mb", readSequentially, walked)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"load_song_text_20mb_xm", "sequential_read_20mb", 2.0},
                                   {"load_song_text_18mb_xm_walked", "sequential_read_18mb", 2.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
