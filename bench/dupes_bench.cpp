// --dupes -r beside the duplicate finders jdupes and rmlint, on a tree this benchmark builds:
// the demo's modules and the real ones the machine holds (the modules of installed game
// packages under /usr/share/games, or BW_DUPES_REAL), each as it is, as a copy, as a
// retitled copy and zipped, in rounds until there are 1,000 files or more (BW_DUPES_FILES).
// Warm cache, paired runs (BW_DUPES_RUNS, 7 by default), the median of each ratio. Then the
// check that among the loose modules every group a peer finds lies within one group of
// --dupes, and the memory that --dupes takes a file beyond its buffers, from the peaks of a
// small and a large tree of the demo's modules. A peer that is not installed is passed over.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../tools/demo_songs.h"
#include "bench_files.h"
#include "driver/dupes_command.h"
#include "driver/no_terminal.h"
#include "formats/module_kind.h"
#include "list_runs.h"
#include "platform/work_pool.h"
#include "support/archive_builder.h"
#include "support/peak_memory.h"

namespace fs = std::filesystem;

namespace {

struct Source {
    std::string name, bytes;
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The kind of a name by its extension, one of the nine.
const bw::KindInfo* nineKind(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? nullptr : bw::findKind(upper(name.substr(dot + 1)));
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<Source> sources() {
    std::vector<Source> found;
    for (const auto& d : bw::tools::demoFiles()) found.push_back({d.name, d.make(d.song)});
    const char* real = std::getenv("BW_DUPES_REAL");
    const fs::path top = real ? real : "/usr/share/games";
    std::error_code ec;
    if (fs::is_directory(top, ec))
        for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::end(it);
             it.increment(ec))
            if (it->is_regular_file(ec) && nineKind(it->path().filename().string()) &&
                it->file_size(ec) < (16u << 20))
                found.push_back({it->path().filename().string(), readAll(it->path())});
    return found;
}

// The same module under another title, as whoever passed it on wrote it in.
std::string retitled(const Source& s, int round) {
    std::string bytes = s.bytes;
    const bw::TitleField field = nineKind(s.name)->title;
    std::string title = "retitled in round " + std::to_string(round);
    title.resize(field.length, '\0');
    if (bytes.size() >= field.offset + field.length)
        bytes.replace(field.offset, field.length, title);
    return bytes;
}

int countFiles(const fs::path& top) {
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(top))
        if (e.is_regular_file()) ++n;
    return n;
}

// Rounds of every source in four forms, until the tree has `files` files; answers how many.
int buildTree(const fs::path& top, const std::vector<Source>& all, int files) {
    int written = 0;
    for (int round = 0; written < files; ++round) {
        const fs::path r = top / ("round" + std::to_string(round));
        for (const char* sub : {"orig", "copy", "retitled", "zip"}) fs::create_directories(r / sub);
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Source& s = all[k];
            const std::string name = std::to_string(k) + "-" + s.name;
            std::ofstream(r / "orig" / name, std::ios::binary) << s.bytes;
            std::ofstream(r / "copy" / name, std::ios::binary) << s.bytes;
            std::ofstream(r / "retitled" / name, std::ios::binary) << retitled(s, round);
            std::ofstream(r / "zip" / (name + ".zip"), std::ios::binary)
                << bw::test::archiveBytes({{"r" + std::to_string(round) + "-" + s.name, s.bytes}});
            written += 4;
        }
    }
    return written;
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// Runs a program in `cwd`, its output into `out`.
Run run(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& out) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_RDWR);
        dup2(fd, 1);
        dup2(null, 2);
        dup2(null, 0);
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    return r;
}

bool installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The groups of a peer's fdupes-style output: names one a line, a blank line between groups;
// each name made the path from the top of the tree.
std::vector<std::vector<std::string>> peerGroups(const fs::path& out, const fs::path& tree) {
    const std::string top = tree.string() + "/";
    std::vector<std::vector<std::string>> groups(1);
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!groups.back().empty()) groups.emplace_back();
            continue;
        }
        if (line.starts_with("./")) line.erase(0, 2);
        if (line.starts_with(top)) line.erase(0, top.size());
        groups.back().push_back(line);
    }
    if (groups.back().empty()) groups.pop_back();
    return groups;
}

struct Ours {
    std::map<std::string, int> groupOf; // loose modules by name
    int groups = 0, music = 0, packed = 0;
};

Ours ourGroups(const fs::path& out) {
    Ours ours;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string field; std::getline(ss, field, '\t');) f.push_back(field);
        if (f.size() < 4) continue;
        const int group = std::stoi(f[0]);
        ours.groups = std::max(ours.groups, group);
        if (f[1] == "music") ++ours.music;
        if (!f[3].empty())
            ++ours.packed;
        else
            ours.groupOf[f[2]] = group;
    }
    return ours;
}

// The groups of a peer, among the loose modules, that do not lie within one group of ours.
int missedGroups(const Ours& ours, const std::vector<std::vector<std::string>>& theirs,
                 int& compared) {
    int missed = 0;
    compared = 0;
    for (const auto& group : theirs) {
        std::set<int> in;
        int modules = 0;
        for (const auto& name : group) {
            if (!nineKind(name)) continue;
            ++modules;
            auto it = ours.groupOf.find(name);
            in.insert(it == ours.groupOf.end() ? 0 : it->second);
        }
        if (modules < 2) continue;
        ++compared;
        if (in.size() != 1 || in.count(0)) ++missed;
    }
    return missed;
}

int envInt(const char* name, int otherwise) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : otherwise;
}

} // namespace

int main() {
    bw::bench::BenchDir dir;
    const fs::path program =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "blurbwright";
    const fs::path settings = dir.path() / "BLURBWRT.CFG";
    std::ofstream(settings)
        << "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT,*.ZIP\n\n\n";
    // The program finds its settings beside itself: a copy of it beside them.
    const fs::path ours = dir.path() / "blurbwright";
    fs::copy_file(program, ours);

    const std::vector<Source> all = sources();
    const fs::path tree = dir.path() / "tree";
    const int files = buildTree(tree, all, envInt("BW_DUPES_FILES", 1000));
    std::printf("tree: %d files (%zu modules, %zu of them real, in rounds of four forms)\n",
                countFiles(tree), all.size(), all.size() - bw::tools::demoFiles().size());
    (void)files;
    if (const char* keep = std::getenv("BW_DUPES_KEEP")) { // a copy of the tree to look at
        fs::copy(tree, keep, fs::copy_options::recursive);
        fs::copy_file(settings, fs::path(keep) / "BLURBWRT.CFG");
        return 0;
    }

    struct Tool {
        std::string name;
        std::vector<std::string> args;
        fs::path out;
        bool present;
    };
    std::vector<Tool> tools = {
        {"blurbwright --dupes -r",
         {ours.string(), "--dupes", "-r", "."},
         dir.path() / "ours.out",
         true},
        {"jdupes -r -q",
         {"jdupes", "-r", "-q", "."},
         dir.path() / "jdupes.out",
         installed("jdupes")},
        {"rmlint",
         {"rmlint", "-T", "df", "-o", "fdupes:" + (dir.path() / "rmlint.out").string(), "."},
         dir.path() / "rmlint.stdout",
         installed("rmlint")},
    };
    for (auto& t : tools)
        if (t.present) run(t.args, tree, t.out); // the cache warm, for everyone
    const int runs = envInt("BW_DUPES_RUNS", 7);
    // Paired runs over a tree, each peer's median time and the median of --dupes over it.
    auto race = [&](const fs::path& top, const char* title) {
        std::vector<std::vector<double>> seconds(tools.size()), ratios(tools.size());
        for (int k = 0; k < runs; ++k) {
            for (std::size_t t = 0; t < tools.size(); ++t)
                if (tools[t].present)
                    seconds[t].push_back(run(tools[t].args, top, tools[t].out).seconds);
            for (std::size_t t = 1; t < tools.size(); ++t)
                if (tools[t].present) ratios[t].push_back(seconds[0].back() / seconds[t].back());
        }
        std::printf("%-24s %12s %24s\n", title, "median ms", "--dupes / it, median");
        for (std::size_t t = 0; t < tools.size(); ++t) {
            if (!tools[t].present) {
                std::printf("%-24s not installed: passed over\n", tools[t].name.c_str());
                continue;
            }
            if (t == 0)
                std::printf("%-24s %12.1f\n", tools[t].name.c_str(), 1000 * median(seconds[t]));
            else
                std::printf("%-24s %12.1f %24.2f (at most 1.0)\n", tools[t].name.c_str(),
                            1000 * median(seconds[t]), median(ratios[t]));
        }
    };
    // First the same tree without its zipped copies, which only --dupes unpacks.
    const fs::path loose = dir.path() / "loose";
    fs::copy(tree, loose, fs::copy_options::recursive);
    for (const auto& r : fs::directory_iterator(loose)) fs::remove_all(r.path() / "zip");
    for (auto& t : tools)
        if (t.present) run(t.args, loose, t.out);
    race(loose, "without the zips");
    race(tree, "the whole tree");

    const Ours found = ourGroups(tools[0].out);
    std::printf("--dupes: %d groups, %d files of the same music, %d packed\n", found.groups,
                found.music, found.packed);
    const fs::path peerOut[] = {{}, tools[1].out, dir.path() / "rmlint.out"};
    for (std::size_t t = 1; t < tools.size(); ++t) {
        if (!tools[t].present) continue;
        int compared = 0;
        const int missed = missedGroups(found, peerGroups(peerOut[t], tree), compared);
        std::printf("%s: %d of its %d groups of loose modules not within one of --dupes\n",
                    tools[t].name.c_str(), missed, compared);
    }

    // Memory: the growth of the peak from a small tree to a large one of copies of the demo's
    // modules, over the files added (packed modules are kept from their hashing to their
    // comparison in a buffer of their own, 64 MiB at most); then the peak on the tree above.
    auto peakOf = [&](int count, const char* name) {
        const fs::path t = dir.path() / name;
        const std::size_t demo = bw::tools::demoFiles().size();
        for (int k = 0; k < count; ++k) {
            const fs::path folder = t / ("folder" + std::to_string(k / demo));
            if (k % demo == 0) fs::create_directories(folder);
            std::ofstream(folder / all[k % demo].name, std::ios::binary) << all[k % demo].bytes;
        }
        // In a child of this process, from its size before the run, as the tree benchmark
        // measures a listing: a program started from here would count this one's size.
        const long growth = bw::test::peakGrowthKb([&] {
            fs::current_path(t);
            bw::bench::ListingOs os(dir.path(), bw::poolThreads(*std::make_unique<bw::Os>()));
            bw::NoTerminal terminal;
            std::FILE* out = std::fopen("/dev/null", "w");
            auto p = std::make_unique<bw::Program>(os, terminal);
            bw::listDuplicates(*p, bw::ListForm::tsv, out, bw::ListScope::tree);
        });
        return std::make_pair(growth, countFiles(t));
    };
    const auto [smallKb, smallFiles] = peakOf(2000, "small");
    const auto [largeKb, largeFiles] = peakOf(envInt("BW_DUPES_MEMORY_FILES", 20000), "large");
    const auto [treeKb, treeFiles] = peakOf(0, "tree");
    std::printf("memory: the peak rises %ld KiB over %d files, %ld KiB over %d: %.0f bytes a "
                "file more (at most 300)\n",
                smallKb, smallFiles, largeKb, largeFiles,
                1024.0 * static_cast<double>(largeKb - smallKb) / (largeFiles - smallFiles));
    std::printf("memory: the peak rises %ld KiB over the %d files of the tree above\n", treeKb,
                treeFiles);
    return 0;
}
