// From the start of the process to its first full frame in a real terminal (a pty of 80 by
// 25), over a directory of 1024 modules: Blurbwright with the pool and with one thread,
// beside the floor of one process that lists the directory, reads the first 2,048 bytes of
// each file and draws a frame with ncurses (frame_floor). A frame is full when the bottom
// row's text has arrived: the current file's real name, which Blurbwright draws last.
#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "list_runs.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 1024;

struct Directory {
    bw::bench::BenchDir root;
    fs::path modules, program, state;
    std::string firstName; // the file the browser starts on

    Directory() {
        modules = root.path() / "mods";
        program = root.path() / "prog";
        state = root.path() / "state";
        fs::create_directories(modules);
        fs::create_directories(state);
        bw::bench::copyProgram(program);
        bw::bench::writeDemoModules(modules, fileCount);
        // The list's first file is the one the browser starts on.
        std::string command =
            "cd '" + modules.string() + "' && '" + (program / "blurbwright").string() + "' --list";
        if (std::FILE* list = popen(command.c_str(), "r")) {
            char line[4096];
            if (std::fgets(line, sizeof line, list)) firstName = std::strtok(line, "\t");
            pclose(list);
        }
    }
};

Directory& directory() {
    static Directory d;
    return d;
}

// Starts the program on a new pty, reads what it draws until `marker` has come, and answers
// the seconds that took; ends the program (with SIGTERM when it would go on) and reaps it.
double secondsToMarker(const std::vector<std::string>& args, const std::string& marker,
                       const std::vector<std::string>& env, bool endIt) {
    const auto& dir = directory();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    auto start = std::chrono::steady_clock::now();
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(dir.modules.c_str()) != 0) _exit(127);
        setenv("TERM", "xterm-256color", 1);
        setenv("XDG_STATE_HOME", dir.state.c_str(), 1);
        for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string seen;
    char buf[65536];
    double seconds = -1;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    if (endIt) kill(pid, SIGTERM);
    while (read(master, buf, sizeof buf) > 0) {
    }
    waitpid(pid, nullptr, 0);
    close(master);
    return seconds;
}

void firstFrame(benchmark::State& state, std::string threads) {
    const auto& dir = directory();
    std::vector<std::string> env;
    if (!threads.empty()) env.push_back("BLURBWRIGHT_THREADS=" + threads);
    for (auto _ : state) {
        double s =
            secondsToMarker({(dir.program / "blurbwright").string()}, dir.firstName, env, true);
        if (s < 0) state.SkipWithError("no frame");
        state.SetIterationTime(s);
    }
}

void floorFrame(benchmark::State& state) {
    const auto& dir = directory();
    const std::string floor =
        (fs::read_symlink("/proc/self/exe").parent_path() / "frame_floor").string();
    const std::string marker = "floor " + dir.firstName;
    for (auto _ : state) {
        double s = secondsToMarker({floor, dir.modules.string(), marker}, marker, {}, false);
        if (s < 0) state.SkipWithError("no frame");
        state.SetIterationTime(s);
    }
}

} // namespace

int main(int argc, char** argv) {
    directory();
    auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    timed(benchmark::RegisterBenchmark("first_frame_floor", floorFrame));
    timed(benchmark::RegisterBenchmark("first_frame", firstFrame, ""));
    timed(benchmark::RegisterBenchmark("first_frame_1_thread", firstFrame, "1"));
    benchmark::Initialize(&argc, argv);
    bw::bench::RatioReporter reporter({{"first_frame", "first_frame_floor", 1.3},
                                       {"first_frame_1_thread", "first_frame_floor", 0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
