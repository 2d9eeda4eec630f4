// The browser over a big collection, each figure beside its floor in the same run:
// - the first full frame in a real pty (80 by 25) over 1,024 and 100,000 files in one
//   directory, beside screen_floor (the listing with every file's status, 2 KiB of the files
//   on screen, one ncurses frame);
// - Enter on a folder of 1,024 files, to the last byte of its frame, beside the same floor;
// - key steps (Down, PgDn, End, Home in turn) inside the process with 100,000 files beside
//   1,000, right after the first frame (the probe still going) and once the probe is done;
// - the memory a file costs: the heap of 100,000 files listed and probed beside 100.
// The 100,000 are hard links to the demo modules, so that the tree costs little disk.
#include <benchmark/benchmark.h>

#include <csignal>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_files.h"
#include "browser/browse_keys.h"
#include "browser/panels.h"
#include "browser/probe_run.h"
#include "browser/walk.h"
#include "list_runs.h"
#include "settings/settings_parser.h"
#include "support/scripted_terminal.h"

namespace fs = std::filesystem;

namespace {

struct Collection {
    bw::bench::BenchDir root;
    fs::path program, state;
    std::vector<std::string> demo; // the 1,024 demo modules' names

    Collection() {
        program = root.path() / "prog";
        state = root.path() / "state";
        fs::create_directories(state);
        bw::bench::copyProgram(program);
        fs::create_directories(root.path() / "files1024");
        demo = bw::bench::writeDemoModules(root.path() / "files1024", 1024);
        links("files100000", 100000);
        links("files1000", 1000);
        links("files100", 100);
        fs::create_directories(root.path() / "enter");
        links("enter/mods", 1024);
    }
    // `count` hard links to the demo modules, under names of their own.
    void links(const std::string& name, int count) {
        const fs::path dir = root.path() / name;
        fs::create_directories(dir);
        for (int i = 0; i < count; ++i) {
            const std::string& from = demo[static_cast<std::size_t>(i) % demo.size()];
            char linked[64];
            std::snprintf(linked, sizeof linked, "l%06d%s", i,
                          from.substr(from.rfind('.')).c_str());
            fs::create_hard_link(root.path() / "files1024" / from, dir / linked);
        }
    }
    fs::path dir(const std::string& name) const { return root.path() / name; }
    // The real name of the list's first file, which the browser shows last on a frame.
    std::string firstListed(const std::string& name) const {
        std::string command = "cd '" + dir(name).string() + "' && '" +
                              (program / "blurbwright").string() + "' --list";
        std::string first;
        if (std::FILE* list = popen(command.c_str(), "r")) {
            char line[4096];
            if (std::fgets(line, sizeof line, list)) first = std::strtok(line, "\t");
            while (std::fgets(line, sizeof line, list)) {
            }
            pclose(list);
        }
        return first;
    }
};

Collection& collection() {
    static Collection c;
    return c;
}

// A program on a pty of its own, what it drew so far, and the time of each marker seen.
class PtyRun {
  public:
    PtyRun(const std::vector<std::string>& args, const fs::path& cwd) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        start_ = std::chrono::steady_clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(cwd.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("XDG_STATE_HOME", collection().state.c_str(), 1);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~PtyRun() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        char buf[65536];
        while (read(master_, buf, sizeof buf) > 0) {
        }
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    // Seconds from `from` until `marker` has come after what was seen before; -1 on none.
    double until(const std::string& marker, std::chrono::steady_clock::time_point from) {
        char buf[65536];
        const std::size_t after = seen_.size();
        for (;;) {
            if (seen_.find(marker, after > marker.size() ? after - marker.size() : 0) !=
                std::string::npos)
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - from)
                    .count();
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20000) <= 0) return -1;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return -1;
            seen_.append(buf, static_cast<std::size_t>(n));
        }
    }
    double untilFromStart(const std::string& marker) { return until(marker, start_); }
    void send(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) < 0) seen_.clear();
    }

  private:
    std::chrono::steady_clock::time_point start_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::string seen_;
};

std::string floorPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "screen_floor").string();
}

void firstFrame(benchmark::State& state, std::string name) {
    const auto& c = collection();
    const std::string first = c.firstListed(name);
    for (auto _ : state) {
        PtyRun run({(c.program / "blurbwright").string()}, c.dir(name));
        double s = run.untilFromStart(first);
        if (s < 0) state.SkipWithError("no frame");
        state.SetIterationTime(s);
    }
}

void floorFrame(benchmark::State& state, std::string name) {
    const auto& c = collection();
    const std::string marker = "floor " + c.firstListed(name);
    for (auto _ : state) {
        PtyRun run({floorPath(), c.dir(name).string(), marker}, c.dir(name));
        double s = run.untilFromStart(marker);
        if (s < 0) state.SkipWithError("no frame");
        state.SetIterationTime(s);
    }
}

// Started in a directory that holds only the folder: Enter, then the folder's whole frame.
void enterFolder(benchmark::State& state) {
    const auto& c = collection();
    const std::string first = c.firstListed("enter/mods");
    for (auto _ : state) {
        PtyRun run({(c.program / "blurbwright").string()}, c.dir("enter"));
        if (run.untilFromStart("No file(s) found.") < 0) state.SkipWithError("no first frame");
        // Let the first frame settle before the key.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto pressed = std::chrono::steady_clock::now();
        run.send("\r");
        double s = run.until(first, pressed);
        if (s < 0) state.SkipWithError("no frame after Enter");
        state.SetIterationTime(s);
    }
}

struct Browser {
    bw::Os os;
    bw::ScriptedTerminal terminal;
    std::unique_ptr<bw::Program> p;
    fs::path previous = fs::current_path();

    explicit Browser(const std::string& name) {
        fs::current_path(collection().dir(name));
        p = std::make_unique<bw::Program>(os, terminal);
        bw::parseSettings(bw::bench::allKindsSettings, p->settings);
        p->walk.start = p->walk.shown = os.currentDirectory();
        bw::openCurrentDirectory(*p);
        bw::probeBehindFrame(*p);
    }
    ~Browser() {
        p.reset();
        fs::current_path(previous);
    }
    void waitForProbe() {
        while (!p->probe.work.allDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

void keySteps(benchmark::State& state, std::string name, bool probed) {
    Browser b(name);
    if (probed) b.waitForProbe();
    constexpr bw::KeyCode keys[] = {bw::key::down, bw::key::pgDn, bw::key::end, bw::key::home};
    std::size_t k = 0;
    for (auto _ : state) {
        b.p->state.lastKey = keys[k++ % 4];
        bw::handleBrowseKey(*b.p);
        bw::drawFileList(*b.p);
        bw::drawSongText(*b.p);
        bw::drawDetails(*b.p);
        benchmark::DoNotOptimize(b.p->console.screen());
    }
}

// The heap in use, the chunks glibc maps for large blocks included.
// From the list's first frame to the end of the probe behind it, 100,000 files.
void probeBehind(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Browser b("files100000");
        b.waitForProbe();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The heap a listed and probed directory holds, per file, over 100 files' worth.
void memoryPerFile(benchmark::State& state) {
    double perFile = 0;
    for (auto _ : state) {
        std::size_t before = heapInUse();
        std::size_t small = 0, big = 0;
        {
            Browser b("files100");
            b.waitForProbe();
            small = heapInUse() - before;
        }
        before = heapInUse();
        {
            Browser b("files100000");
            b.waitForProbe();
            big = heapInUse() - before;
        }
        perFile = (static_cast<double>(big) - static_cast<double>(small)) / 99900.0;
    }
    state.counters["bytes_per_file"] = perFile;
    state.counters["target"] = 300;
}

} // namespace

int main(int argc, char** argv) {
    collection();
    auto timed = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    timed(benchmark::RegisterBenchmark("frame_floor_1024", floorFrame, "files1024"));
    timed(benchmark::RegisterBenchmark("first_frame_1024", firstFrame, "files1024"));
    timed(benchmark::RegisterBenchmark("frame_floor_100000", floorFrame, "files100000"));
    timed(benchmark::RegisterBenchmark("first_frame_100000", firstFrame, "files100000"));
    timed(benchmark::RegisterBenchmark("frame_floor_enter_1024", floorFrame, "enter/mods"));
    timed(benchmark::RegisterBenchmark("enter_1024", enterFolder));
    for (bool probed : {false, true}) {
        const std::string when = probed ? "_probed" : "_probing";
        for (const char* name : {"files1000", "files100000"})
            benchmark::RegisterBenchmark(("steps_" + std::string(name + 5) + when).c_str(),
                                         keySteps, name, probed)
                ->Unit(benchmark::kMicrosecond)
                ->Iterations(probed ? 20000 : 400);
    }
    benchmark::RegisterBenchmark("probe_behind_100000", probeBehind)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("memory", memoryPerFile)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bw::bench::RatioReporter reporter({{"first_frame_1024", "frame_floor_1024", 1.3},
                                       {"first_frame_100000", "frame_floor_100000", 1.3},
                                       {"enter_1024", "frame_floor_enter_1024", 1.3},
                                       {"steps_100000_probing", "steps_1000_probing", 1.1},
                                       {"steps_100000_probed", "steps_1000_probed", 1.1}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
