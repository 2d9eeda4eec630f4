// `blurbwright --list -r` over a tree of 100,000 modules in 300 folders (BW_TREE_FILES and
// BW_TREE_FOLDERS change that), beside the floor of one process that walks the same tree and
// reads the same heads: each directory read with each file's status, then each file opened,
// its first 2,048 bytes read and closed. The files are hard links to one module of each kind,
// so the tree costs no disk. The listing runs in the benchmark's process with one thread and
// with the pool, and as a whole program; at the end, the peak memory that a listing adds per
// file of the tree, beside a single folder as wide as one of its leaves.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "driver/no_terminal.h"
#include "list_runs.h"
#include "module_tree.h"
#include "platform/work_pool.h"
#include "support/peak_memory.h"

namespace {

namespace fs = std::filesystem;
using namespace bw;

using bench::Tree;

constexpr std::size_t headBytes = 2048;
void walkAndRead(int dirFd) {
    DIR* d = fdopendir(dirFd);
    std::vector<std::string> subdirs, files;
    struct stat st;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        (S_ISDIR(st.st_mode) ? subdirs : files).push_back(e->d_name);
    }
    char buffer[headBytes];
    for (const auto& name : files) {
        int fd = openat(dirfd(d), name.c_str(), O_RDONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(pread(fd, buffer, sizeof buffer, 0));
        close(fd);
    }
    for (const auto& name : subdirs)
        walkAndRead(openat(dirfd(d), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    closedir(d);
}

using bench::perFile;
using bench::runQuietly;

void treeFloor(benchmark::State& state, const Tree* tree) {
    for (auto _ : state) walkAndRead(open(tree->top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    perFile(state, tree->files);
}

void floorWithStart(benchmark::State& state, const Tree* tree) {
    for (auto _ : state) {
        if (!runQuietly({"true"}, tree->top)) state.SkipWithError("true failed");
        walkAndRead(open(tree->top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    perFile(state, tree->files);
}

void programList(benchmark::State& state, const Tree* tree) {
    std::vector<std::string> args{(tree->program / "blurbwright").string(), "--list", "-r"};
    for (auto _ : state)
        if (!runQuietly(args, tree->top)) state.SkipWithError("blurbwright failed");
    perFile(state, tree->files);
}

void listInProcess(benchmark::State& state, const Tree* tree, int threads) {
    bench::listInProcess(state, tree->top, tree->program, threads, ListScope::tree, tree->files);
}

// How far the resident size of a child of the benchmark rises while it lists the tree.
long peakGrowthKb(const Tree& tree) {
    return test::peakGrowthKb([&] {
        fs::current_path(tree.top);
        bench::ListingOs os(tree.program, poolThreads(*std::make_unique<Os>()));
        NoTerminal terminal;
        std::FILE* out = std::fopen("/dev/null", "w");
        auto p = std::make_unique<Program>(os, terminal);
        listModules(*p, ListForm::tsv, out, ListScope::tree);
    });
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir root;
    const std::size_t files = bench::fromEnv("BW_TREE_FILES", 100000);
    const std::size_t folders = bench::fromEnv("BW_TREE_FOLDERS", 300);
    Tree tree(root.path(), "tree", files, folders);
    // One folder of the same width as a leaf of the big tree, for the memory that does not
    // grow with the tree.
    Tree small(root.path(), "small", files / folders, 1);
    const int pool = poolThreads(*std::make_unique<Os>());
    const std::string n = std::to_string(pool);
    auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    ms(benchmark::RegisterBenchmark("tree_floor", treeFloor, &tree));
    ms(benchmark::RegisterBenchmark("tree_list_1_thread", listInProcess, &tree, 1));
    ms(benchmark::RegisterBenchmark(("tree_list_" + n + "_threads").c_str(), listInProcess, &tree,
                                    pool));
    ms(benchmark::RegisterBenchmark("tree_floor_with_start", floorWithStart, &tree));
    ms(benchmark::RegisterBenchmark("tree_program_list", programList, &tree));
    std::vector<bench::RatioReporter::Pair> pairs{
        {"tree_list_1_thread", "tree_floor", 1.5},
        {"tree_list_" + n + "_threads", "tree_floor", 1.5},
        {"tree_program_list", "tree_floor_with_start", 1.5}};
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const long bigKb = peakGrowthKb(tree), smallKb = peakGrowthKb(small);
    std::printf("peak memory growth of --list -r: %ld KiB over %zu files in %zu folders, %ld KiB "
                "over %zu files in one; %.0f bytes per file of the difference\n",
                bigKb, tree.files, folders, smallKb, small.files,
                (bigKb - smallKb) * 1024.0 / static_cast<double>(tree.files - small.files));
}
