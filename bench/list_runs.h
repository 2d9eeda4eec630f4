#pragma once

// What the listing benchmarks share: the program copied beside its settings, a directory of
// demo modules, a quiet run of a whole program, and the listing inside the benchmark.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tools/demo_songs.h"
#include "driver/list_command.h"
#include "driver/no_terminal.h"

extern char** environ;

namespace bw::bench {

constexpr const char* allKindsSettings =
    "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT\n\n\n";

// The built program copied into `program`, with settings beside it (by default those that
// admit every kind).
inline void copyProgram(const std::filesystem::path& program,
                        const char* settings = allKindsSettings) {
    namespace fs = std::filesystem;
    if (fs::exists(program / "blurbwright")) return;
    fs::create_directories(program);
    fs::path built = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    fs::copy_file(built / "blurbwright", program / "blurbwright");
    std::ofstream(program / "BLURBWRT.CFG") << settings;
}

// The demo modules, which players play, over and over under numbered names; answers the
// names in the order written.
inline std::vector<std::string> writeDemoModules(const std::filesystem::path& dir, int count) {
    std::vector<std::string> names;
    auto demo = tools::demoFiles();
    for (int i = 0; i < count; ++i) {
        const auto& d = demo[i % demo.size()];
        std::string name = std::string(d.name);
        name.insert(name.rfind('.'), std::to_string(i));
        std::ofstream(dir / name, std::ios::binary) << d.make(d.song);
        names.push_back(name);
    }
    return names;
}

// Runs a program in `cwd` with its output thrown away; false when it could not run or failed.
inline bool runQuietly(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                       const std::vector<std::string>& extraEnv = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const auto& e : extraEnv) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(cwd);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    std::filesystem::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void perFile(benchmark::State& state, std::size_t files) {
    state.counters["per_file_us"] = benchmark::Counter(
        static_cast<double>(files),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

// The program's settings are found beside the copy; the pool's size is the benchmark's.
class ListingOs : public Os {
  public:
    ListingOs(std::filesystem::path program, int threads)
        : program_(std::move(program)), threads_(threads) {}
    std::string programPath() override { return (program_ / "blurbwright").string(); }
    std::string getEnv(const std::string& name) override {
        if (name == "BLURBWRIGHT_THREADS") return std::to_string(threads_);
        return Os::getEnv(name);
    }

  private:
    std::filesystem::path program_;
    int threads_;
};

// The listing of `modules` inside the benchmark's process, on a pool of `threads`.
inline void listInProcess(benchmark::State& state, const std::filesystem::path& modules,
                          const std::filesystem::path& program, int threads, ListScope scope,
                          std::size_t files) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(modules);
    ListingOs os(program, threads);
    NoTerminal terminal;
    std::FILE* out = std::fopen("/dev/null", "w");
    for (auto _ : state) {
        auto p = std::make_unique<Program>(os, terminal);
        if (listModules(*p, ListForm::tsv, out, scope) != 0)
            state.SkipWithError("a directory was not read");
        std::fflush(out);
    }
    std::fclose(out);
    std::filesystem::current_path(previous);
    perFile(state, files);
}

} // namespace bw::bench
