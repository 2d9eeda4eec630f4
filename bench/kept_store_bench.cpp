// One store of typed fields in a directory of 1024 described files: the kept file read,
// merged under a lock, checked against the disk and rewritten atomically. Beside it the floor: the
// same bytes written once into a new file and flushed to disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_files.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/kept_format.h"
#include "program/program.h"
#include "support/scripted_terminal.h"

namespace {

using namespace bw;

constexpr int fileCount = 1024;

// The real system, with the state directory of this run.
class BenchOs : public Os {
  public:
    std::string getEnv(const std::string& name) override {
        return name == "XDG_STATE_HOME" ? stateHome : Os::getEnv(name);
    }
    std::string stateHome;
};

std::string realName(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "Track %04d - remix.mod", k);
    return name;
}

// Every file described with fields of a usual length.
void describeAll(Program& p, const bench::BenchDir& dir) {
    for (int k = 1; k <= fileCount; ++k) {
        dir.write(realName(k), "M.K.");
        SongRecord r;
        r.realName = realName(k);
        r.author = "Purple Motion " + std::to_string(k);
        r.style = "Techno / Trance";
        r.comment = "Released at Assembly, first place in the music competition";
        r.date = "07/30/94";
        p.records.push_back(r);
        p.table[k].realName = r.realName;
    }
    p.state.fileCount = fileCount;
}

void storeOneChange(benchmark::State& state, Program& p) {
    int k = 0;
    for (auto _ : state) {
        k = k % fileCount + 1;
        // Each store changes one field, so every one writes.
        SongRecord& r = p.records[k - 1];
        r.date = r.date == "07/30/94" ? "07/31/94" : "07/30/94";
        keepDescriptions(p);
    }
    if (!p.notice.empty()) state.SkipWithError(p.notice.c_str());
}

// A new file each time, as every store makes one.
void writeOnce(benchmark::State& state, const std::string& bytes, const std::string& path) {
    for (auto _ : state) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
        fsync(fd);
        close(fd);
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir modules, stateDir;
    std::filesystem::current_path(modules.path());
    BenchOs os;
    os.stateHome = stateDir.path().string();
    ScriptedTerminal terminal;
    auto p = std::make_unique<Program>(os, terminal);
    describeAll(*p, modules);
    keepDescriptions(*p);
    std::string bytes;
    if (OsError err =
            os.readStateFile(keptFilePath(os, os.currentDirectory()), keptFileLimit, bytes))
        return 1;

    benchmark::RegisterBenchmark("store_1024_described_files", storeOneChange, std::ref(*p))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("write_same_bytes_once", writeOnce, bytes,
                                 os.stateHome + "/floor.txt")
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"store_1024_described_files", "write_same_bytes_once", 10.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::current_path("/");
}
