// Loading the song text of a 20 MB XM with 255 patterns and 128 instruments, beside one
// sequential read of the file and beside reading only the headers the walk passes.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "bench_files.h"
#include "formats/kind_builders.h"
#include "formats/loader.h"
#include "reading/file_reading.h"
#include "support/scripted_terminal.h"

namespace {

using namespace bw;

// 255 patterns of 256 rows by 32 channels (40 KiB each) and 128 instruments of one sample:
// with samples of 76 KiB the file is 20 MB, with samples of 64,000 bytes 18.6 MB.
tools::Song bigSong(std::size_t sampleBytes) {
    // The pattern part comes to 255 * (9 + 256 * 32 * 5) = 10,447,095 bytes whatever sampleBytes
    // is, so only the 128 samples change the size of the file.
    tools::Song song{"Twenty megabytes", {}, 32, 255, 256, sampleBytes};
    for (int i = 1; i <= 128; ++i) song.names.push_back("instrument " + std::to_string(i));
    return song;
}

// Where makeXm puts each pattern header (9 bytes) and instrument header with its sample
// header (303 bytes): the reads the walk needs, no more.
struct HeaderRead {
    off_t at;
    std::size_t bytes;
};
std::vector<HeaderRead> headerReads(const tools::Song& s) {
    std::vector<HeaderRead> reads;
    // The first pattern header sits right after the 336 bytes of the XM file header. The offset
    // then runs on through both loops without a reset, so the second pattern is at 336 + 40,969 =
    // 41,305 and the first instrument at 10,447,431.
    off_t at = 336;
    for (int p = 0; p < s.patterns; ++p, at += 9 + s.rows * s.channels * 5)
        reads.push_back({at, 9});
    for (std::size_t i = 0; i < s.names.size(); ++i, at += 303 + static_cast<off_t>(s.sampleBytes))
        reads.push_back({at, 303});
    return reads;
}

// The program and its one record are set up once, outside the timed loop, so an iteration costs
// only the load. The table counts from 1, hence entry 1 and a current index of 1, while the record
// is the first element of its vector.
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
    // Both halves are needed to pin the count: with 128 names the text has to end at 129 and not
    // already at 128. Only the result of the last iteration is looked at.
    if (!p.songText.endsAt(names + 1) || p.songText.endsAt(names))
        state.SkipWithError("the walk found another number of names");
}

void readSequentially(benchmark::State& state, const std::string& realName) {
    std::vector<char> block(1 << 20);
    std::size_t total = 0;
    for (auto _ : state) {
        int fd = open(realName.c_str(), O_RDONLY | O_CLOEXEC);
        // Blocks of 1 MiB take the 20 MB file in 20 reads, and one more that returns 0 ends the
        // loop.
        ssize_t n;
        while ((n = read(fd, block.data(), block.size())) > 0) total += static_cast<std::size_t>(n);
        close(fd);
    }
    benchmark::DoNotOptimize(total);
}

void readHeaders(benchmark::State& state, const std::string& realName,
                 const std::vector<HeaderRead>& reads) {
    std::array<char, 512> header;
    for (auto _ : state) {
        int fd = open(realName.c_str(), O_RDONLY | O_CLOEXEC);
        // One iteration makes 255 + 128 = 383 reads, each at its own absolute offset. The largest,
        // 303 bytes, fits the 512 of the buffer.
        for (const auto& r : reads)
            benchmark::DoNotOptimize(pread(fd, header.data(), r.bytes, r.at));
        close(fd);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir dir;
    const tools::Song big = bigSong(76 * 1024), smaller = bigSong(64000);
    std::string bigName = dir.write("big.xm", test::kindBuilder("XM").make(big));
    std::string smallerName = dir.write("smaller.xm", test::kindBuilder("XM").make(smaller));
    const auto bigReads = headerReads(big), smallerReads = headerReads(smaller);
    // The 128 has to equal the number of names bigSong adds, or loadText reports an error.
    benchmark::RegisterBenchmark("load_song_text_20mb_xm", loadText, bigName, 128)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("sequential_read_20mb", readSequentially, bigName)
        ->Unit(benchmark::kMicrosecond);
    // The offsets are passed by reference, so the vector has to live until the benchmarks have
    // run.
    benchmark::RegisterBenchmark("header_reads_20mb", readHeaders, bigName, std::cref(bigReads))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("load_song_text_18mb_xm", loadText, smallerName, 128)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("header_reads_18mb", readHeaders, smallerName,
                                 std::cref(smallerReads))
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"load_song_text_20mb_xm", "sequential_read_20mb", 2.0},
                                   {"load_song_text_20mb_xm", "header_reads_20mb", 0},
                                   {"load_song_text_18mb_xm", "header_reads_18mb", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
