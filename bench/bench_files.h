#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace bw::bench {

// Up to 22 letters and blanks, different for every module k and sample s, as in a real
// collection.
inline std::string sampleName(int k, int s) {
    uint32_t h = static_cast<uint32_t>(k) * 2654435761u ^ static_cast<uint32_t>(s) * 40503u;
    std::string name;
    int length = 8 + static_cast<int>(h % 15);
    for (int i = 0; i < length; ++i) {
        h = h * 1103515245u + 12345u;
        name += (h >> 16) % 6 == 0 ? ' ' : static_cast<char>('a' + (h >> 16) % 26);
    }
    return name;
}

// The one temporary directory of a benchmark run, removed at the end; with `enter`, the
// current directory while it lives.
class BenchDir {
  public:
    enum Use { keepCurrent, enter };
    explicit BenchDir(Use use = keepCurrent) {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "blurbwright-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
        if (use == enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~BenchDir() {
        std::error_code ec;
        if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes a file relative to the directory and answers its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        std::string file = (path_ / name).string();
        std::filesystem::create_directories((path_ / name).parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_, previous_;
};

// After the usual table, prints how each measured benchmark compares with its floor.
class RatioReporter : public ::benchmark::ConsoleReporter {
  public:
    struct Pair {
        std::string measured, floor;
        double target;        // 0: no target
        bool atLeast = false; // the target is a lower bound: "so many times slower at least"
    };
    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                times_[plainName(run.benchmark_name())] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& pair : pairs_) {
            auto m = times_.find(pair.measured), f = times_.find(pair.floor);
            if (m == times_.end() || f == times_.end() || f->second <= 0) continue;
            double ratio = m->second / f->second;
            std::printf("%s / %s = %.2f", pair.measured.c_str(), pair.floor.c_str(), ratio);
            if (pair.target > 0)
                std::printf(
                    " (target at %s %.1f: %s)", pair.atLeast ? "least" : "most", pair.target,
                    (pair.atLeast ? ratio >= pair.target : ratio <= pair.target) ? "met"
                                                                                 : "MISSED");
            std::printf("\n");
        }
    }

  private:
    // The name as registered, without what the timing adds ("/real_time", "/iterations:2").
    static std::string plainName(std::string name) {
        for (std::string_view added : {"/real_time", "/manual_time", "/iterations:"})
            if (std::size_t at = name.find(added); at != std::string::npos) name.resize(at);
        return name;
    }
    std::vector<Pair> pairs_;
    std::map<std::string, double> times_;
};

} // namespace bw::bench
