// What playing costs: libopenmpt's render alone beside the player's whole path (file, decoder,
// audio thread, ALSA) into a device that takes samples as fast as they come. Each iteration
// is the whole 30.72-second song; CPU time over that is the share of one core at real time.
#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <thread>

#include "bench_files.h"
#include "player/alsa_output.h"
#include "player/player.h"
#include "support/playable_module.h"

namespace {

using bw::bench::BenchDir;

constexpr double songSeconds = 30.72;

const std::string& song(int kind) {
    static const std::string mod = bw::test::playableMod("four voices", 428, 0, 4, 4);
    static const std::string xm = bw::test::playableXm("eight voices", 8);
    return kind == 0 ? mod : xm;
}

void shareOfOneCore(benchmark::State& state) {
    // CPU time over the audio's duration, in per cent.
    state.counters["core_pct"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * songSeconds / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RenderAlone(benchmark::State& state) {
    const std::string& bytes = song(static_cast<int>(state.range(0)));
    std::vector<int16_t> frames(2 * 480);
    for (auto _ : state) {
        std::ostringstream log;
        openmpt::module m(bytes.data(), bytes.size(), log);
        while (m.read_interleaved_stereo(48000, 480, frames.data()) > 0) {
        }
        benchmark::DoNotOptimize(frames.data());
    }
    shareOfOneCore(state);
}
BENCHMARK(BM_RenderAlone)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("mod0_xm1")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_PlayingThroughAlsa(benchmark::State& state) {
    static BenchDir dir;
    // ALSA reads its configuration once, from the HOME of the first open.
    static const bool configured = [] {
        dir.write(".asoundrc", "pcm.!default {\n  type file\n  slave.pcm \"null\"\n"
                               "  file \"/dev/null\"\n  format \"raw\"\n}\n");
        return setenv("HOME", dir.write("", "").c_str(), 1) == 0;
    }();
    benchmark::DoNotOptimize(configured);
    const std::string file = dir.write("SONG", song(static_cast<int>(state.range(0))));
    bw::Player player(bw::makeAlsaOutput);
    for (auto _ : state) {
        uint64_t ask = player.play(file);
        for (;;) {
            bw::PlayerStatus s = player.status();
            if (s.request == ask && s.state != bw::PlayerStatus::loading &&
                s.state != bw::PlayerStatus::playing)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (player.status().state != bw::PlayerStatus::ended) state.SkipWithError("no sound");
    }
    shareOfOneCore(state);
}
BENCHMARK(BM_PlayingThroughAlsa)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("mod0_xm1")
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
