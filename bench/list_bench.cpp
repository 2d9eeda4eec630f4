// `blurbwright --list` over 1024 modules of mixed kinds and over 1024 demo modules, beside the
// readers' I/O floor over the same files: list the directory, then open each file, read it
// whole and close it. The run of the program is set beside the floor plus the start of a
// program that does nothing (/bin/true), the listing in the program's own process beside the
// floor alone. Where openmpt123 is on the PATH, its --info over the same files too.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tools/demo_songs.h"
#include "bench_files.h"
#include "driver/list_command.h"
#include "driver/no_terminal.h"
#include "mixed_modules.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace bw;

constexpr int moduleCount = 1024;
constexpr const char* allKinds = "*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR";

// A directory of modules with the program copied beside its own settings.
struct ListDir {
    bench::BenchDir root;
    fs::path modules, program;
    std::vector<std::string> files;

    ListDir() {
        modules = root.path() / "mods";
        program = root.path() / "prog";
        fs::create_directories(modules);
        fs::create_directories(program);
        fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        fs::copy_file(built / "blurbwright", program / "blurbwright");
        std::ofstream(program / "BLURBWRT.CFG") << "zip\n\n-q\n\n" << allKinds << "\n\n\n";
    }
    void add(const std::string& name, const std::string& bytes) {
        std::ofstream(modules / name, std::ios::binary) << bytes;
        files.push_back((modules / name).string());
    }
};

void writeMixed(ListDir& dir) {
    for (const auto& m : bench::mixedModules(moduleCount)) dir.add(m.name, m.bytes);
}

// The demo modules, which players play, over and over under numbered names up to 1024 files,
// as the start-up benchmark has them: ten files alone would measure only the program's start.
void writeDemo(ListDir& dir) {
    auto demo = tools::demoFiles();
    for (int i = 0; i < moduleCount; ++i) {
        const auto& d = demo[i % demo.size()];
        std::string name = d.name;
        name.insert(name.rfind('.'), std::to_string(i));
        dir.add(name, d.make(d.song));
    }
}

// Runs a program with its output thrown away; false when it could not run or failed.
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

void listRun(benchmark::State& state, const ListDir& dir, const char* form) {
    std::vector<std::string> args{(dir.program / "blurbwright").string(), form};
    for (auto _ : state)
        if (!runQuietly(args, dir.modules)) state.SkipWithError("blurbwright failed");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dir.files.size()));
}

// What any lister of the directory reads: the directory with each file's status, then every
// file whole.
void readEverything(const ListDir& dir, std::vector<char>& buffer) {
    DIR* d = opendir(dir.modules.c_str());
    struct stat st;
    while (dirent* e = readdir(d)) benchmark::DoNotOptimize(fstatat(dirfd(d), e->d_name, &st, 0));
    closedir(d);
    for (const auto& file : dir.files) {
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
        close(fd);
    }
}

// The program's own start and end, with nothing listed: what a run costs beyond /bin/true.
void versionRun(benchmark::State& state, const ListDir& dir) {
    std::vector<std::string> args{(dir.program / "blurbwright").string(), "--version"};
    for (auto _ : state)
        if (!runQuietly(args, dir.modules)) state.SkipWithError("blurbwright failed");
}

void trueRun(benchmark::State& state, const ListDir& dir) {
    for (auto _ : state)
        if (!runQuietly({"true"}, dir.modules)) state.SkipWithError("true failed");
}

void ioFloor(benchmark::State& state, const ListDir& dir) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) readEverything(dir, buffer);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dir.files.size()));
}

void ioFloorWithStart(benchmark::State& state, const ListDir& dir) {
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        if (!runQuietly({"true"}, dir.modules)) state.SkipWithError("true failed");
        readEverything(dir, buffer);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dir.files.size()));
}

// The program's settings are found beside the copy, so the Os says the program is there.
class ListOs : public Os {
  public:
    explicit ListOs(fs::path program) : program_(std::move(program)) {}
    std::string programPath() override { return (program_ / "blurbwright").string(); }

  private:
    fs::path program_;
};

void listInProcess(benchmark::State& state, const ListDir& dir) {
    fs::path previous = fs::current_path();
    fs::current_path(dir.modules);
    ListOs os(dir.program);
    NoTerminal terminal;
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        auto p = std::make_unique<Program>(os, terminal);
        listModules(*p, ListForm::tsv, out);
        std::fflush(out);
    }
    std::fclose(out);
    fs::current_path(previous);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dir.files.size()));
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

void openmptInfo(benchmark::State& state, const ListDir& dir) {
    std::vector<std::string> args{"openmpt123", "--info"};
    args.insert(args.end(), dir.files.begin(), dir.files.end());
    for (auto _ : state) runQuietly(args, dir.modules);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dir.files.size()));
}

} // namespace

int main(int argc, char** argv) {
    ListDir mixed, demo;
    writeMixed(mixed);
    writeDemo(demo);
    std::vector<bench::RatioReporter::Pair> pairs;
    benchmark::RegisterBenchmark("version_start", versionRun, std::cref(mixed))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("true_start", trueRun, std::cref(mixed))
        ->Unit(benchmark::kMillisecond);
    for (auto [name, dir] : {std::pair{"1024_mixed", &mixed}, std::pair{"1024_demo", &demo}}) {
        std::string n = name;
        benchmark::RegisterBenchmark(("list_" + n).c_str(), listRun, std::cref(*dir), "--list")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("json_" + n).c_str(), listRun, std::cref(*dir), "--json")
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("floor_with_start_" + n).c_str(), ioFloorWithStart,
                                     std::cref(*dir))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("list_in_process_" + n).c_str(), listInProcess,
                                     std::cref(*dir))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("io_floor_" + n).c_str(), ioFloor, std::cref(*dir))
            ->Unit(benchmark::kMillisecond);
        pairs.push_back({"list_" + n, "floor_with_start_" + n, 1.5});
        pairs.push_back({"json_" + n, "floor_with_start_" + n, 1.5});
        pairs.push_back({"list_in_process_" + n, "io_floor_" + n, 1.5});
        if (onPath("openmpt123")) {
            benchmark::RegisterBenchmark(("openmpt123_info_" + n).c_str(), openmptInfo,
                                         std::cref(*dir))
                ->Unit(benchmark::kMillisecond);
            pairs.push_back({"openmpt123_info_" + n, "list_" + n, 1e9});
        }
    }
    if (!onPath("openmpt123"))
        std::printf("openmpt123 is not on the PATH: its --info is not measured\n");
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
