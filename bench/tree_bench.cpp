// `blurbwright --list -r` over a tree of 100,000 modules in 300 folders (BW_TREE_FILES and
// BW_TREE_FOLDERS change that), beside the floor of one process that walks the same tree and
// reads the same heads: each directory read with each file's status, then each file opened,
// its first 2,048 bytes read and closed. The files are hard links to one module of each kind,
// so the tree costs no disk. The listing runs in the benchmark's process with one thread and
// with the pool, and as a whole program; at the end, the peak memory that a listing adds per
// file of the tree, beside a single folder as wide as one of its leaves.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

#include "bench_files.h"
#include "driver/list_command.h"
#include "driver/no_terminal.h"
#include "mixed_modules.h"
#include "platform/work_pool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace bw;

constexpr std::size_t headBytes = 2048;
// Modules written whole, each of the tree's files a link to one of them.
constexpr int originalCount = 900;

std::size_t fromEnv(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    return v && std::atol(v) > 0 ? static_cast<std::size_t>(std::atol(v)) : fallback;
}

// Folders of folders (a tenth of them at the top), each leaf holding its share of the files.
struct Tree {
    fs::path top, program;
    std::size_t files = 0;

    Tree(const fs::path& root, const std::string& name, std::size_t fileCount,
         std::size_t folders) {
        top = root / name;
        program = root / "prog";
        if (!fs::exists(program)) {
            fs::create_directories(program);
            fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
            fs::copy_file(built / "blurbwright", program / "blurbwright");
            std::ofstream(program / "BLURBWRT.CFG")
                << "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT\n\n\n";
        }
        fs::path originals = root / "originals";
        std::vector<fs::path> kinds;
        for (const auto& m : bench::mixedModules(originalCount)) {
            fs::create_directories(originals);
            kinds.push_back(originals / m.name);
            if (!fs::exists(kinds.back())) std::ofstream(kinds.back(), std::ios::binary) << m.bytes;
        }
        const std::size_t parents = std::max<std::size_t>(1, folders / 10);
        for (std::size_t f = 0; f < folders; ++f) {
            fs::path dir =
                top / ("group " + std::to_string(f % parents)) / ("folder " + std::to_string(f));
            fs::create_directories(dir);
            for (std::size_t i = f; i < fileCount; i += folders) {
                const fs::path& from = kinds[i % kinds.size()];
                fs::create_hard_link(
                    from, dir / ("tune " + std::to_string(i) + from.extension().string()));
                ++files;
            }
        }
    }
};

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

void perFile(benchmark::State& state, std::size_t files) {
    state.counters["per_file_us"] = benchmark::Counter(
        static_cast<double>(files),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

void treeFloor(benchmark::State& state, const Tree* tree) {
    for (auto _ : state) walkAndRead(open(tree->top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    perFile(state, tree->files);
}

// A whole program run with its output thrown away; false when it failed.
bool runQuietly(const std::vector<std::string>& args, const fs::path& cwd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    fs::path previous = fs::current_path();
    fs::current_path(cwd);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

class TreeOs : public Os {
  public:
    TreeOs(fs::path program, int threads) : program_(std::move(program)), threads_(threads) {}
    std::string programPath() override { return (program_ / "blurbwright").string(); }
    std::string getEnv(const std::string& name) override {
        if (name == "BLURBWRIGHT_THREADS") return std::to_string(threads_);
        return Os::getEnv(name);
    }

  private:
    fs::path program_;
    int threads_;
};

void listInProcess(benchmark::State& state, const Tree* tree, int threads) {
    fs::path previous = fs::current_path();
    fs::current_path(tree->top);
    TreeOs os(tree->program, threads);
    NoTerminal terminal;
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        auto p = std::make_unique<Program>(os, terminal);
        if (listModules(*p, ListForm::tsv, out, ListScope::tree) != 0)
            state.SkipWithError("a directory was not read");
        std::fflush(out);
    }
    std::fclose(out);
    fs::current_path(previous);
    perFile(state, tree->files);
}

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// How far the resident size of a child of the benchmark rises while it lists the tree.
long peakGrowthKb(const Tree& tree) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        const long start = statusKb("VmRSS:");
        fs::current_path(tree.top);
        TreeOs os(tree.program, poolThreads(*std::make_unique<Os>()));
        NoTerminal terminal;
        std::FILE* out = std::fopen("/dev/null", "w");
        auto p = std::make_unique<Program>(os, terminal);
        listModules(*p, ListForm::tsv, out, ListScope::tree);
        long growth = statusKb("VmHWM:") - start;
        ssize_t n = write(fds[1], &growth, sizeof growth);
        _exit(n == sizeof growth ? 0 : 1);
    }
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return growth;
}

} // namespace

int main(int argc, char** argv) {
    bench::BenchDir root;
    const std::size_t files = fromEnv("BW_TREE_FILES", 100000);
    const std::size_t folders = fromEnv("BW_TREE_FOLDERS", 300);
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
