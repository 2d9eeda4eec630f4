// The header probe over 1024 modules of mixed kinds on disk, beside the I/O floor: opening
// each file, reading its first 2,048 bytes and closing it.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "bench_files.h"
#include "mixed_modules.h"
#include "modules/probe.h"
#include "platform/scripted_terminal.h"

namespace {

using namespace bw;

constexpr int moduleCount = 1024;

std::vector<SongRecord> writeModules(const bench::BenchDir& dir) {
    std::vector<SongRecord> records;
    for (const auto& m : bench::mixedModules(moduleCount)) {
        SongRecord r;
        r.ext = m.ext;
        r.realName = dir.write(m.name, m.bytes);
        records.push_back(r);
    }
    return records;
}

void probeAll(benchmark::State& state, std::vector<SongRecord>& records) {
    Os os;
    ScriptedTerminal terminal;
    Program p(os, terminal);
    for (auto _ : state)
        for (auto& r : records) probeModuleHeader(p, r);
    state.SetItemsProcessed(state.iterations() * moduleCount);
}

void readHeads(benchmark::State& state, const std::vector<SongRecord>& records) {
    std::array<char, 2048> head;
    for (auto _ : state)
        for (const auto& r : records) {
            int fd = open(r.realName.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(read(fd, head.data(), head.size()));
            close(fd);
        }
    state.SetItemsProcessed(state.iterations() * moduleCount);
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir dir;
    std::vector<SongRecord> records = writeModules(dir);
    benchmark::RegisterBenchmark("probe_1024_modules", probeAll, std::ref(records))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("io_floor_open_read_2048_close", readHeads, std::cref(records))
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"probe_1024_modules", "io_floor_open_read_2048_close", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
