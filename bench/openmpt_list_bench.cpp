// `blurbwright --list` with one thread over modules read through libopenmpt, beside a C program
// that reads each file whole and calls openmpt_module_create_from_memory2 once with the same
// controls and getters (`openmpt_floor`). The benchmark's own sets are 200 modules of the nine
// kinds made as the tests make them (3 to 260 KB) and 40 IT and XM modules of 3 MiB of samples
// each, which libopenmpt's reads pass over, each under `.mptm`, which libopenmpt reads as its
// own; BW_OPENMPT_FILES may name a directory of real modules of other formats, listed as a
// set of its own.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "formats/module_kind.h"
#include "list_runs.h"
#include "mixed_modules.h"

namespace {

namespace fs = std::filesystem;
using namespace bw;

constexpr int ownModules = 200, largeModules = 40;
// Every file a kind: a real module of any format libopenmpt reads is listed.
constexpr const char* everyFileSettings = "zip\n\n-q\n\n*.*\n\n\n";

struct OpenmptDir {
    fs::path modules, program;
    std::size_t files = 0;
};

OpenmptDir makeDir(const fs::path& root, const std::string& name) {
    OpenmptDir d{root / name, root / "prog"};
    fs::create_directories(d.modules);
    bench::copyProgram(d.program, everyFileSettings);
    return d;
}

// The real modules of a directory, those of the kind table's kinds left out (our own readers
// take them); linked, not copied.
std::size_t linkRealModules(const fs::path& from, const fs::path& to) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext.empty() || findKind(std::string_view(ext).substr(1))) continue;
        fs::create_symlink(fs::absolute(e.path()), to / e.path().filename(), ec);
        if (!ec) ++n;
    }
    return n;
}

void listRun(benchmark::State& state, const OpenmptDir* dir) {
    const std::vector<std::string> args{(dir->program / "blurbwright").string(), "--list"};
    for (auto _ : state)
        if (!bench::runQuietly(args, dir->modules, {"BLURBWRIGHT_THREADS=1"}))
            state.SkipWithError("blurbwright failed");
    bench::perFile(state, dir->files);
}

void floorRun(benchmark::State& state, const OpenmptDir* dir) {
    const fs::path floor = fs::read_symlink("/proc/self/exe").parent_path() / "openmpt_floor";
    for (auto _ : state)
        if (!bench::runQuietly({floor.string()}, dir->modules))
            state.SkipWithError("openmpt_floor failed");
    bench::perFile(state, dir->files);
}

void listInProcess(benchmark::State& state, const OpenmptDir* dir) {
    bench::listInProcess(state, dir->modules, dir->program, 1, ListScope::directory, dir->files);
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir root;
    std::vector<std::pair<std::string, OpenmptDir>> sets;
    OpenmptDir own = makeDir(root.path(), "own");
    for (const auto& m : bench::mixedModules(ownModules)) {
        std::ofstream(own.modules / ("song" + std::to_string(own.files++) + ".mptm"),
                      std::ios::binary)
            << m.bytes;
    }
    sets.push_back({"200_own_mptm", own});
    OpenmptDir large = makeDir(root.path(), "large");
    for (int i = 0; i < largeModules; ++i) {
        tools::Song song{"Large song " + std::to_string(i),
                         {"kick", "snare", "hihat", "bass", "lead", "pad", "fx", "vox"},
                         16,
                         40,
                         64,
                         384 * 1024,
                         {"drums", "bass", "lead", "pad"},
                         i % 2 ? "" : "A large song\rwith a message"};
        std::ofstream(large.modules / ("large" + std::to_string(large.files++) + ".mptm"),
                      std::ios::binary)
            << test::kindBuilder(i % 2 ? "XM" : "IT").make(song);
    }
    sets.push_back({"40_large_mptm", large});
    if (const char* real = std::getenv("BW_OPENMPT_FILES")) {
        OpenmptDir d = makeDir(root.path(), "real");
        d.files = linkRealModules(real, d.modules);
        if (d.files > 0) sets.push_back({std::to_string(d.files) + "_real", d});
    } else {
        std::printf("BW_OPENMPT_FILES names no directory of real modules: only the own set\n");
    }
    std::vector<bench::RatioReporter::Pair> pairs;
    for (const auto& [name, dir] : sets) {
        benchmark::RegisterBenchmark(("openmpt_floor_" + name).c_str(), floorRun, &dir)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("program_list_1_thread_" + name).c_str(), listRun, &dir)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("list_in_process_1_thread_" + name).c_str(), listInProcess,
                                     &dir)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        pairs.push_back({"program_list_1_thread_" + name, "openmpt_floor_" + name, 1.2});
        pairs.push_back({"list_in_process_1_thread_" + name, "openmpt_floor_" + name, 0});
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
