// `blurbwright --list` over 1024 modules of mixed kinds, over 1024 of each kind alone (its
// modules under several names) and over 1024 demo modules, beside the I/O floors of the same
// files in one process: list the directory with each file's status, then open each file, read
// its first 2,048 bytes and close it; and the floor of what the formats need, which reads as
// well an IT module's sample and instrument headers and its patterns (which its channel count
// needs) and an XM module's instrument headers, found by the hops past patterns and sample
// data that any reader makes. The listing runs in the benchmark's own process with one thread
// and with the pool, and as a whole program beside the floor of what the formats need plus
// the start of a program that does nothing (/bin/true). Where openmpt123 is on the PATH, its
// --info over the same files too.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "list_runs.h"
#include "mixed_modules.h"
#include "platform/work_pool.h"

namespace {

namespace fs = std::filesystem;
using namespace bw;

constexpr int moduleCount = 1024;
constexpr std::size_t headBytes = 2048;

// A directory of modules with the program copied beside its own settings.
struct ListDir {
    fs::path modules, program;
    std::vector<std::string> files;
    std::vector<std::vector<bench::Stretch>> beyondHead; // what an IT module's listing needs

    ListDir(const fs::path& root, const std::string& name) {
        modules = root / name;
        program = root / "prog";
        fs::create_directories(modules);
        bench::copyProgram(program);
    }
    void add(const std::string& name, const std::string& bytes) {
        std::ofstream(modules / name, std::ios::binary) << bytes;
        files.push_back((modules / name).string());
        beyondHead.push_back(bench::itNeeds(bytes));
    }
    // The same file under another name, as a second link: no more disk.
    void link(const ListDir& from, std::size_t i, const std::string& name) {
        fs::path to = modules / name;
        fs::create_hard_link(from.files[i], to);
        files.push_back(to.string());
        beyondHead.push_back(from.beyondHead[i]);
    }
};

void writeDemo(ListDir& dir) {
    for (const auto& name : bench::writeDemoModules(dir.modules, moduleCount)) {
        dir.files.push_back((dir.modules / name).string());
        dir.beyondHead.push_back({});
    }
}

using bench::perFile;
using bench::runQuietly;

// The XM instrument headers, which hold the names, found by the hops a reader makes: past
// each pattern header and its packed data, then from each instrument header past its sample
// headers and (from version 1.04 on) its sample data. What the head or the last read holds
// costs nothing; anything else one pread of at least 1 KiB, which holds an instrument header
// with its sample headers.
void readXmNames(int fd, const uint8_t* head, std::size_t headLength, std::vector<uint8_t>& buf) {
    std::size_t bufAt = 0, bufLength = 0;
    auto bytes = [&](std::size_t at, std::size_t n) -> const uint8_t* {
        if (at + n <= headLength) return head + at;
        if (at >= bufAt && at + n <= bufAt + bufLength) return buf.data() + (at - bufAt);
        ssize_t got = pread(fd, buf.data(), std::min(std::max<std::size_t>(n, 1024), buf.size()),
                            static_cast<off_t>(at));
        bufAt = at;
        bufLength = got > 0 ? static_cast<std::size_t>(got) : 0;
        return bufLength >= n ? buf.data() : nullptr;
    };
    auto u16 = [](const uint8_t* p) { return std::size_t{p[0]} | std::size_t{p[1]} << 8; };
    auto u32 = [&](const uint8_t* p) { return u16(p) | u16(p + 2) << 16; };
    if (headLength < 80 || std::memcmp(head, "Extended Module: ", 17) != 0) return;
    const bool patternsFirst = u16(head + 58) >= 0x0104;
    const std::size_t patterns = u16(head + 70), instruments = u16(head + 72);
    std::size_t at = 60 + u32(head + 60);
    for (std::size_t p = 0; patternsFirst && p < patterns; ++p) {
        const uint8_t* h = bytes(at, 9);
        if (!h) return;
        at += u32(h) + u16(h + 7);
    }
    for (std::size_t i = 0; i < instruments; ++i) {
        const uint8_t* h = bytes(at, 29);
        if (!h) return;
        const std::size_t size = u32(h) ? u32(h) : 263, samples = u16(h + 27);
        at += size;
        const uint8_t* s = samples ? bytes(at, 40 * samples) : head;
        if (!s) return;
        std::size_t data = 0;
        for (std::size_t k = 0; k < samples; ++k) data += u32(s + 40 * k);
        at += 40 * samples + (patternsFirst ? data : 0);
    }
}

// The floors: the directory with each file's status, then the head of every file and, when
// `needs`, what the formats need past it.
void readFiles(const ListDir& dir, bool needs) {
    DIR* d = opendir(dir.modules.c_str());
    struct stat st;
    while (dirent* e = readdir(d)) benchmark::DoNotOptimize(fstatat(dirfd(d), e->d_name, &st, 0));
    closedir(d);
    std::array<uint8_t, headBytes> head;
    std::vector<uint8_t> buffer(1 << 20);
    for (std::size_t i = 0; i < dir.files.size(); ++i) {
        int fd = open(dir.files[i].c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = pread(fd, head.data(), headBytes, 0);
        if (needs) {
            for (const bench::Stretch& more : dir.beyondHead[i])
                benchmark::DoNotOptimize(pread(fd, buffer.data(),
                                               std::min(more.length, buffer.size()),
                                               static_cast<off_t>(more.at)));
            readXmNames(fd, head.data(), got > 0 ? static_cast<std::size_t>(got) : 0, buffer);
        }
        close(fd);
    }
}

void ioFloor(benchmark::State& state, const ListDir* dir, bool needs) {
    for (auto _ : state) readFiles(*dir, needs);
    perFile(state, dir->files.size());
}

void floorWithStart(benchmark::State& state, const ListDir* dir) {
    for (auto _ : state) {
        if (!runQuietly({"true"}, dir->modules)) state.SkipWithError("true failed");
        readFiles(*dir, true);
    }
    perFile(state, dir->files.size());
}

void listRun(benchmark::State& state, const ListDir* dir, std::string threads) {
    std::vector<std::string> args{(dir->program / "blurbwright").string(), "--list"};
    std::vector<std::string> env;
    if (!threads.empty()) env.push_back("BLURBWRIGHT_THREADS=" + threads);
    for (auto _ : state)
        if (!runQuietly(args, dir->modules, env)) state.SkipWithError("blurbwright failed");
    perFile(state, dir->files.size());
}

void listInProcess(benchmark::State& state, const ListDir* dir, int threads) {
    bench::listInProcess(state, dir->modules, dir->program, threads, ListScope::directory,
                         dir->files.size());
}

bool onPath(const std::string& program) {
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (access((path.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

void openmptInfo(benchmark::State& state, const ListDir* dir) {
    std::vector<std::string> args{"openmpt123", "--info"};
    args.insert(args.end(), dir->files.begin(), dir->files.end());
    for (auto _ : state) runQuietly(args, dir->modules);
    perFile(state, dir->files.size());
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir root;
    ListDir mixed(root.path(), "mixed"), demo(root.path(), "demo");
    std::map<std::string, std::unique_ptr<ListDir>> kinds;
    const auto modules = bench::mixedModules(moduleCount);
    for (const auto& m : modules) mixed.add(m.name, m.bytes);
    // Each kind alone, as many files as the mixed directory: its modules under several names.
    for (int copy = 0; copy < 9; ++copy)
        for (std::size_t i = 0; i < modules.size(); ++i) {
            auto& kind = kinds[modules[i].ext];
            if (!kind) kind = std::make_unique<ListDir>(root.path(), "kind-" + modules[i].ext);
            if (kind->files.size() < moduleCount)
                kind->link(mixed, i, std::to_string(copy) + "-" + modules[i].name);
        }
    writeDemo(demo);
    const int pool = poolThreads(*std::make_unique<Os>());
    const std::string n = std::to_string(pool);
    std::vector<bench::RatioReporter::Pair> pairs;
    auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };

    std::vector<std::pair<std::string, const ListDir*>> sets{{"1024_mixed", &mixed},
                                                             {"1024_demo", &demo}};
    for (const auto& [ext, dir] : kinds) sets.push_back({"kind_" + ext, dir.get()});
    for (const auto& [name, dir] : sets) {
        ms(benchmark::RegisterBenchmark(("floor_" + name).c_str(), ioFloor, dir, false));
        // Where the listing needs more than the heads: IT and XM modules.
        const bool needsMore = name == "1024_mixed" || name == "kind_IT" || name == "kind_XM";
        if (needsMore)
            ms(benchmark::RegisterBenchmark(("needs_floor_" + name).c_str(), ioFloor, dir, true));
        ms(benchmark::RegisterBenchmark(("list_1_thread_" + name).c_str(), listInProcess, dir, 1));
        ms(benchmark::RegisterBenchmark(("list_" + n + "_threads_" + name).c_str(), listInProcess,
                                        dir, pool));
        pairs.push_back({"list_1_thread_" + name, "floor_" + name, 1.5});
        pairs.push_back({"list_" + n + "_threads_" + name, "floor_" + name, pool >= 4 ? 1.0 : 0});
        if (needsMore) {
            pairs.push_back({"list_1_thread_" + name, "needs_floor_" + name, 1.5});
            pairs.push_back(
                {"list_" + n + "_threads_" + name, "needs_floor_" + name, pool >= 4 ? 1.0 : 0});
        }
    }
    // Whole processes over the mixed modules.
    ms(benchmark::RegisterBenchmark("floor_with_start", floorWithStart, &mixed));
    ms(benchmark::RegisterBenchmark("program_list_1_thread", listRun, &mixed, "1"));
    ms(benchmark::RegisterBenchmark("program_list", listRun, &mixed, ""));
    pairs.push_back({"program_list_1_thread", "floor_with_start", 1.5});
    pairs.push_back({"program_list", "floor_with_start", pool >= 4 ? 1.0 : 0});
    if (onPath("openmpt123")) {
        ms(benchmark::RegisterBenchmark("openmpt123_info", openmptInfo, &mixed)->Iterations(2));
        pairs.push_back({"openmpt123_info", "program_list", 100, true});
    } else {
        std::printf("openmpt123 is not on the PATH: its --info is not measured\n");
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
