// The header probe over 1024 modules of mixed kinds on disk, beside the I/O floor: opening
// each file, reading the bytes its probe needs and closing it. For every kind but IT that is
// the first 2,048 bytes; for IT it is those and the packed patterns, which the probe walks
// for the channel count. The IT and the XM modules alone are measured too, beside their own
// floors.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "bench_files.h"
#include "mixed_modules.h"
#include "modules/probe.h"
#include "platform/scripted_terminal.h"
#include "probe_each.h"

namespace {

using namespace bw;

constexpr int moduleCount = 1024;
constexpr std::size_t headBytes = 2048;

// A module on disk and the stretch of it, past its head, that its probe reads.
struct Module {
    SongRecord record;
    std::size_t patternsAt = 0, patternBytes = 0;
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

void readWhatTheProbeReads(benchmark::State& state, const std::vector<Module>& modules) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
        for (const auto& m : modules) {
            int fd = open(m.record.realName.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(read(fd, buffer.data(), headBytes));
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
        probeModuleHeader(p, r);
        if (r.channels != 16) {
            std::fprintf(stderr, "an IT module probed %d channels, not 16\n", r.channels);
            return 1;
        }
    }
    benchmark::RegisterBenchmark("probe_1024_modules", bench::probeEach<Module>, std::ref(modules))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("io_floor_1024_modules", readWhatTheProbeReads, std::cref(modules))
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
    bench::RatioReporter reporter({{"probe_1024_modules", "io_floor_1024_modules", 1.5},
                                   {"probe_it_modules", "io_floor_it_modules", 0},
                                   {"probe_xm_modules", "io_floor_xm_modules", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
