// A find through the tree of tree_bench (100,000 modules in 300 folders; BW_TREE_FILES and
// BW_TREE_FOLDERS change that) for a text found nowhere, beside `--list -r` over the same
// tree, both inside this process with the same number of threads: BW_FIND_PAIRS paired runs
// (11 by default; which of the two goes first alternates), the median of the pairs' ratios.
// Then the peak memory a find adds per file of the tree, beside one folder as wide as one of
// its leaves.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "driver/no_terminal.h"
#include "find/tree_find.h"
#include "module_tree.h"
#include "platform/work_pool.h"
#include "settings/settings_reader.h"
#include "support/peak_memory.h"

namespace {

namespace fs = std::filesystem;
using namespace bw;

constexpr const char* foundNowhere = "a text found nowhere";

double secondsOf(auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `--list -r` of the tree from its top, as the command line runs it.
void listTree(const bench::Tree& tree, int threads) {
    bench::ListingOs os(tree.program, threads);
    NoTerminal terminal;
    std::FILE* out = std::fopen("/dev/null", "w");
    auto p = std::make_unique<Program>(os, terminal);
    if (listModules(*p, ListForm::tsv, out, ListScope::tree) != 0)
        std::fprintf(stderr, "a directory of the tree was not read\n");
    std::fclose(out);
}

// A find from before the top's first file, as Alt-F in the start directory runs it.
void findInTree(const bench::Tree& tree, int threads) {
    bench::ListingOs os(tree.program, threads);
    NoTerminal terminal;
    auto p = std::make_unique<Program>(os, terminal);
    readSettings(*p);
    WorkPool pool(threads);
    FindRun run{os, p->settings, pool, [] { return false; }};
    FindHit hit;
    if (findNext(run, "", fs::canonical(tree.top).string(), {}, FoldedText(foundNowhere), hit) !=
        FindEnd::notFound)
        std::fprintf(stderr, "the text was found: %s\n", hit.realName.c_str());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void pairedRuns(const bench::Tree& tree, int threads, std::size_t pairs) {
    listTree(tree, threads); // the tree's directories and heads into the cache first
    findInTree(tree, threads);
    std::vector<double> lists, finds, ratios;
    for (std::size_t i = 0; i < pairs; ++i) {
        double list = 0, find = 0;
        auto timeList = [&] { list = secondsOf([&] { listTree(tree, threads); }); };
        auto timeFind = [&] { find = secondsOf([&] { findInTree(tree, threads); }); };
        if (i % 2) {
            timeFind();
            timeList();
        } else {
            timeList();
            timeFind();
        }
        lists.push_back(list);
        finds.push_back(find);
        ratios.push_back(find / list);
    }
    const double ratio = median(ratios);
    std::printf("%d thread%s, %zu pairs: --list -r median %.3f s (%.3f to %.3f), find median "
                "%.3f s (%.3f to %.3f); find / --list -r median %.2f (%.2f to %.2f; target at "
                "most 1.5: %s)\n",
                threads, threads == 1 ? "" : "s", pairs, median(lists),
                *std::min_element(lists.begin(), lists.end()),
                *std::max_element(lists.begin(), lists.end()), median(finds),
                *std::min_element(finds.begin(), finds.end()),
                *std::max_element(finds.begin(), finds.end()), ratio,
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), ratio <= 1.5 ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main() {
    bench::BenchDir root;
    // The descriptions kept are the benchmark's own: none.
    setenv("XDG_STATE_HOME", (root.path() / "state").c_str(), 1);
    const std::size_t files = bench::fromEnv("BW_TREE_FILES", 100000);
    const std::size_t folders = bench::fromEnv("BW_TREE_FOLDERS", 300);
    const std::size_t pairs = bench::fromEnv("BW_FIND_PAIRS", 11);
    bench::Tree tree(root.path(), "tree", files, folders);
    bench::Tree small(root.path(), "small", files / folders, 1);
    const int pool = poolThreads(*std::make_unique<Os>());
    std::printf("find for \"%s\" over %zu files in %zu folders\n", foundNowhere, tree.files,
                folders);
    // Both go from the tree's top, as `--list -r` run there does.
    const fs::path previous = fs::current_path();
    fs::current_path(tree.top);
    pairedRuns(tree, pool, pairs);
    pairedRuns(tree, 1, std::max<std::size_t>(3, pairs / 3));
    auto growth = [&](const bench::Tree& t) {
        fs::current_path(t.top);
        return test::peakGrowthKb([&] { findInTree(t, pool); });
    };
    const long bigKb = growth(tree), smallKb = growth(small);
    fs::current_path(previous);
    std::printf("peak memory growth of a find: %ld KiB over %zu files in %zu folders, %ld KiB "
                "over %zu files in one; %.0f bytes per file of the difference\n",
                bigKb, tree.files, folders, smallKb, small.files,
                (bigKb - smallKb) * 1024.0 / static_cast<double>(tree.files - small.files));
}
