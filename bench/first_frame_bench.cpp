// From the start of the process to its first full frame in a real terminal (a pty of 80 by
// 25), over a directory of 1024 modules: Blurbwright with the pool and with one thread,
// beside the floor of one process that lists the directory, reads the first 2,048 bytes of
// each file and draws a frame with ncurses (frame_floor). A frame is full when the bottom
// row's text has arrived: the current file's real name, which Blurbwright draws last. Then, on
// the demo modules and on 1024 modules of the nine kinds as the listing benchmarks make them
// (samples of 1 to 32 KiB, IT modules of 40 patterns), 15 runs of one thread each paired with a
// run of the floor, and the median of the pairs' ratios.
#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_files.h"
#include "list_runs.h"
#include "mixed_modules.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 1024;

struct Directory {
    bw::bench::BenchDir root;
    fs::path modules, program, state;
    std::string firstName; // the file the browser starts on

    explicit Directory(bool mixed) {
        modules = root.path() / "mods";
        program = root.path() / "prog";
        state = root.path() / "state";
        fs::create_directories(modules);
        fs::create_directories(state);
        bw::bench::copyProgram(program);
        if (mixed)
            for (const auto& m : bw::bench::mixedModules(fileCount))
                std::ofstream(modules / m.name, std::ios::binary) << m.bytes;
        else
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
    static Directory d(false);
    return d;
}

Directory& mixedDirectory() {
    static Directory d(true);
    return d;
}

// Starts the program on a new pty, reads what it draws until `marker` has come, and answers
// the seconds that took; ends the program (with SIGTERM when it would go on) and reaps it.
double secondsToMarker(const Directory& dir, const std::vector<std::string>& args,
                       const std::string& marker, const std::vector<std::string>& env, bool endIt) {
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
        double s = secondsToMarker(dir, {(dir.program / "blurbwright").string()}, dir.firstName,
                                   env, true);
        if (s < 0) state.SkipWithError("no frame");
        state.SetIterationTime(s);
    }
}

double floorSeconds(const Directory& dir) {
    const std::string floor =
        (fs::read_symlink("/proc/self/exe").parent_path() / "frame_floor").string();
    const std::string marker = "floor " + dir.firstName;
    return secondsToMarker(dir, {floor, dir.modules.string(), marker}, marker, {}, false);
}

void floorFrame(benchmark::State& state) {
    for (auto _ : state) {
        double s = floorSeconds(directory());
        if (s < 0) state.SkipWithError("no frame");
        state.SetIterationTime(s);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One thread beside the floor, run after run, each pair in turns of order.
void pairedRuns(const Directory& dir, const char* name) {
    const std::vector<std::string> env{"BLURBWRIGHT_THREADS=1"};
    const std::string program = (dir.program / "blurbwright").string();
    std::vector<double> ratios, ones, floors;
    for (int run = 0; run < 15; ++run) {
        double floor = 0, one = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (run % 2 == 0))
                floor = floorSeconds(dir);
            else
                one = secondsToMarker(dir, {program}, dir.firstName, env, true);
        }
        if (floor <= 0 || one <= 0) continue;
        ratios.push_back(one / floor);
        ones.push_back(one);
        floors.push_back(floor);
    }
    std::printf("first frame, %s, one thread beside the floor, median of %zu pairs: %.2f ms / "
                "%.2f ms, ratio %.2f (target at most 1.2: %s)\n",
                name, ratios.size(), 1e3 * median(ones), 1e3 * median(floors), median(ratios),
                median(ratios) <= 1.2 ? "met" : "MISSED");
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
    pairedRuns(directory(), "1024 demo modules");
    pairedRuns(mixedDirectory(), "1024 modules of the nine kinds");
}
