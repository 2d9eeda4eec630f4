// The header probe over 1024 modules of mixed kinds on disk, beside the I/O floor: opening
// each file, reading the bytes its probe needs and closing it. For every kind but IT that is
// the first 2,048 bytes; for IT it is those and the packed patterns, which the probe walks
// for the channel count. The IT and the XM modules alone are measured too, beside their own
// floors, and a directory where every tenth module is of a format read through libopenmpt
// (Oktalyzer or PolyTracker, read whole), beside its floor.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "bench_files.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "mixed_modules.h"
#include "probe_each.h"
#include "reading/file_reading.h"
#include "support/scripted_terminal.h"

namespace {

using namespace bw;

constexpr int moduleCount = 1024;
constexpr std::size_t headBytes = 2048;

// A module on disk and the stretch of it, past its head, that its probe reads.
struct Module {
    SongRecord record;
    std::size_t patternsAt = 0, patternBytes = 0;
    bool whole = false; // read through libopenmpt: the floor reads it all
};

uint32_t u32At(const std::string& b, std::size_t at) {
    auto byte = [&](std::size_t i) { return uint32_t{static_cast<uint8_t>(b[at + i])}; };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// Where the IT maker put the patterns: one after the other, before the sample data.
void findPatterns(Module& m, const std::string& bytes, const tools::Song& song) {
    std::size_t table =
        0xC0 + (song.patterns + 1) + 4 * (song.instruments.size() + song.names.size());
    std::size_t first = u32At(bytes, table), last = u32At(bytes, table + 4 * (song.patterns - 1));
    std::size_t lastLength =
        static_cast<uint8_t>(bytes[last]) | static_cast<uint8_t>(bytes[last + 1]) << 8;
    m.patternsAt = first;
    m.patternBytes = last + 8 + lastLength - first;
}

std::vector<Module> writeModules(const bench::BenchDir& dir) {
    std::vector<Module> modules;
    for (const auto& mixed : bench::mixedModules(moduleCount)) {
        Module m;
        m.record.ext = mixed.ext;
        if (mixed.ext == "IT") findPatterns(m, mixed.bytes, mixed.song);
        m.record.realName = dir.write(mixed.name, mixed.bytes);
        modules.push_back(m);
    }
    return modules;
}

// The same directory with every tenth module replaced by an Oktalyzer or PolyTracker one.
std::vector<Module> writeMixedWithLibopenmpt(const bench::BenchDir& dir,
                                             const std::vector<Module>& ours) {
    std::vector<Module> modules = ours;
    const std::vector<std::string> names = {"kick", "snare", "hihat", "bass",
                                            "lead", "pad",   "fx",    "vox"};
    for (std::size_t i = 0; i < modules.size(); i += 10) {
        const bool okt = i % 20 == 0;
        const std::string bytes =
            okt ? test::oktModule(names).str() : test::ptmModule("Benchmark song", 8, names).str();
        Module m;
        m.record.ext = okt ? "OKT" : "PTM";
        m.record.realName = dir.write("other" + std::to_string(i) + (okt ? ".okt" : ".ptm"), bytes);
        m.whole = true;
        modules[i] = m;
    }
    return modules;
}

void readWhatTheProbeReads(benchmark::State& state, const std::vector<Module>& modules) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        for (const auto& m : modules) {
            int fd = open(m.record.realName.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(read(fd, buffer.data(), m.whole ? buffer.size() : headBytes));
            if (m.patternBytes)
                benchmark::DoNotOptimize(
                    pread(fd, buffer.data(), m.patternBytes, static_cast<off_t>(m.patternsAt)));
            close(fd);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(modules.size()));
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir dir;
    std::vector<Module> modules = writeModules(dir);
    std::vector<Module> withOthers = writeMixedWithLibopenmpt(dir, modules);
    std::vector<Module> itModules, xmModules;
    for (const auto& m : modules) {
        if (m.record.ext.view() == "IT") itModules.push_back(m);
        if (m.record.ext.view() == "XM") xmModules.push_back(m);
    }
    for (const auto& m : itModules) {
        SongRecord r = m.record;
        Os os;
        ScriptedTerminal terminal;
        Program p(os, terminal);
        probeModuleHeader(p.os, r);
        if (r.channels != 16) {
            std::fprintf(stderr, "an IT module probed %d channels, not 16\n", r.channels);
            return 1;
        }
    }
    benchmark::RegisterBenchmark("probe_1024_modules", bench::probeEach<Module>, std::ref(modules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("io_floor_1024_modules", readWhatTheProbeReads, std::cref(modules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("probe_1024_a_tenth_libopenmpt", bench::probeEach<Module>,
                                 std::ref(withOthers))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("io_floor_1024_a_tenth_libopenmpt", readWhatTheProbeReads,
                                 std::cref(withOthers))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("probe_it_modules", bench::probeEach<Module>, std::ref(itModules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("io_floor_it_modules", readWhatTheProbeReads, std::cref(itModules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("probe_xm_modules", bench::probeEach<Module>, std::ref(xmModules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("io_floor_xm_modules", readWhatTheProbeReads, std::cref(xmModules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"probe_1024_modules", "io_floor_1024_modules", 1.5},
         {"probe_1024_a_tenth_libopenmpt", "io_floor_1024_a_tenth_libopenmpt", 0},
         {"probe_it_modules", "io_floor_it_modules", 0},
         {"probe_xm_modules", "io_floor_xm_modules", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
