// The probe of 1,024 zipped modules of mixed kinds, each beside a FILE_ID.DIZ, next to the
// floor of libarchive alone: open each archive, decompress the bytes of the module member
// that the probe reads (its head; for IT also its patterns, so the whole member), close.
#include <archive.h>
#include <archive_entry.h>

#include <vector>

#include "bench_archives.h"
#include "bench_files.h"
#include "formats/module_kind.h"
#include "formats/probe.h"
#include "mixed_modules.h"
#include "platform/dos_time.h"
#include "probe_each.h"
#include "reading/file_reading.h"
#include "support/scripted_terminal.h"

namespace {

using namespace bw;

// With nine kinds, 1,024 is 9 * 113 + 7, so the first seven kinds get 114 modules each and the
// last two 113.
constexpr int moduleCount = 1024;

struct Packed {
    SongRecord record;
    std::size_t reach = 0; // the member's bytes the probe reads
};

// Writes one archive per mixed module and returns a record for each, with only the extension and
// path set; main's check relies on the member name starting out empty.
std::vector<Packed> writeArchives(const bench::BenchDir& dir) {
    std::vector<Packed> all;
    for (const auto& mixed : bench::mixedModules(moduleCount)) {
        Packed m;
        // Dropping the extension cannot make two archives collide, since the number in "song<i>"
        // is different for each module.
        const std::string base = mixed.name.substr(0, mixed.name.rfind('.'));
        const std::string diz = mixed.ext + "<08>: \"" + std::string(32, ' ') + "\"\r\n";
        m.record.ext = "ZIP";
        m.record.realName =
            dir.write(base + ".zip", bench::zipOfModule(mixed.name, mixed.bytes, diz));
        // The probe's reach for a kind can exceed a small module, so it is capped at the member's
        // real size. The kind must be known to findKind, as its result is dereferenced unchecked.
        m.reach = std::min(probeReach(*findKind(mixed.ext)), mixed.bytes.size());
        all.push_back(m);
    }
    return all;
}

// Reads only the first entry of each archive, so the module has to be the first member for the
// figure to be its floor.
void libarchiveFloor(benchmark::State& state, const std::vector<Packed>& archives) {
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state)
        for (const auto& m : archives) {
            archive* a = archive_read_new();
            archive_read_support_format_zip(a);
            archive_read_open_filename(a, m.record.realName.c_str(), 64 * 1024);
            archive_entry* e;
            if (archive_read_next_header(a, &e) == ARCHIVE_OK)
                for (std::size_t got = 0; got < m.reach;) {
                    // The last request is cut to what is left: a reach of 100,000 takes 65,536
                    // bytes, then 34,464.
                    la_ssize_t n =
                        archive_read_data(a, buffer.data(), std::min(buffer.size(), m.reach - got));
                    // Zero is the end of the entry and a negative value an error; either would
                    // otherwise loop forever.
                    if (n <= 0) break;
                    got += static_cast<std::size_t>(n);
                }
            archive_read_free(a);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(archives.size()));
}

} // namespace

int main(int argc, char** argv) {
    settleLocalTimeZone(); // as the program's main does first
    bench::BenchDir dir;
    std::vector<Packed> archives = writeArchives(dir);
    {
        Os os;
        ScriptedTerminal terminal;
        Program p(os, terminal);
        // Each record is probed as a copy, so the ones handed to the benchmarks stay as
        // writeArchives left them.
        for (auto m : archives) {
            probeModuleHeader(p.os, m.record);
            if (m.record.member.empty()) {
                std::fprintf(stderr, "%s is no packed module\n", m.record.realName.c_str());
                return 1;
            }
        }
    }
    // The wrapper passes a reference instead of copying the vector, which therefore has to outlive
    // the benchmark run.
    benchmark::RegisterBenchmark("probe_1024_zipped_modules", bench::probeEach<Packed>,
                                 std::ref(archives))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("libarchive_floor_1024_zipped_modules", libarchiveFloor,
                                 std::cref(archives))
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"probe_1024_zipped_modules", "libarchive_floor_1024_zipped_modules", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
