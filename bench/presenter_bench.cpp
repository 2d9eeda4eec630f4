// What the terminal back end sends for each action of a browsing session on 1,000 files, beside
// the least a perfect writer needs for the same change of the screen model: the changed cells'
// glyph bytes, the shortest cursor move to each changed run, one colour sequence for each change
// of colour with only the half that changed, the palette entries that changed, and the cursor
// placed once. The program runs its real cycle through the real back end into a file, under
// each TERM; then the CPU time of a Down step presented.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <curses.h>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench_files.h"
#include "driver/driver.h"
#include "formats/kind_builders.h"
#include "platform/curses/curses_terminal.h"
#include "platform/curses/frame_writer.h"
#include "platform/curses/terminal_codes.h"
#include "platform/program_exit.h"
#include "platform/terminal_colours.h"
#include "support/scripted_terminal.h"

namespace {

constexpr int fileCount = 1000;
constexpr int steadySteps = 100;

struct Collection {
    bw::bench::BenchDir modules, program;
    Collection() {
        program.write("BLURBWRT.CFG", "zip\n\n-q\n\n*.MOD\n\n\n");
        for (int k = 1; k <= fileCount; ++k) {
            bw::tools::Song song;
            song.title = "Song number " + std::to_string(k);
            for (int s = 0; s < 31; ++s) song.names.push_back(bw::bench::sampleName(k, s));
            song.sampleBytes = 2;
            char name[16];
            std::snprintf(name, sizeof name, "t%04d.mod", k);
            modules.write(name, bw::test::kindBuilder("MOD").make(song));
        }
    }
};

Collection& collection() {
    static Collection c;
    return c;
}

class BenchOs : public bw::Os {
  public:
    std::string programPath() override {
        return (collection().program.path() / "blurbwright").string();
    }
};

bw::Stroke strokeOf(bw::KeyCode k) {
    if (uint8_t code = bw::scanCodeOf(k)) return {0, code};
    return {static_cast<uint8_t>(k)};
}

struct Action {
    std::string name;
    std::vector<bw::KeyCode> keys; // the keys that lead to the frame; each one is measured
};

// The actions measured, in the order they are taken; the first frame needs no key.
const std::vector<Action>& script() {
    static const std::vector<Action> actions = [] {
        std::vector<Action> a{
            {"first frame", {}},          {"Down near the top", {bw::key::down}},
            {"PgDn", {bw::key::pgDn}},    {"Down steady (mean)", {}},
            {"F1 (mark)", {bw::key::f1}}, {"Tab (into edit mode)", {bw::key::tab}},
            {"a typed character", {'x'}}, {"Tab (out of edit mode)", {bw::key::tab}}};
        a[3].keys.assign(steadySteps, bw::key::down);
        return a;
    }();
    return actions;
}

// How this terminal draws each attribute, by the rules of the back end.
bw::Looks looksFor(const bw::Screen& s) {
    bw::Looks looks{};
    const bool changeable = can_change_color() && COLORS >= 32;
    for (int attr = 0; attr < 256; ++attr) {
        int fg = attr & 15, bg = (attr >> 4) & 7;
        auto colour = [&](int i) {
            if (!has_colors()) return -1;
            if (changeable) return 16 + i;
            if (COLORS >= 256) return bw::nearestFixedColour(s.palette[i]);
            return bw::nearestBasicColour(s.palette[i], COLORS);
        };
        looks[attr] = {static_cast<int16_t>(colour(fg)), static_cast<int16_t>(colour(bg)),
                       !has_colors() && fg >= 8};
    }
    return looks;
}

// The least a writer must send to bring the terminal from `before` to `now`; it carries the
// pen and the cursor from one frame to the next as a writer would.
class Floor {
  public:
    explicit Floor(bw::TerminalCodes& codes) : codes_(codes) {}

    size_t bytes(const bw::Screen* before, const bw::Screen& now) {
        const bool changeable = can_change_color() && COLORS >= 32;
        bw::Looks nowLooks = looksFor(now), beforeLooks = before ? looksFor(*before) : nowLooks;
        size_t total = 0;
        for (int i = 0; i < 16; ++i)
            if (changeable && (!before || before->palette[i] != now.palette[i]))
                total += codes_.colourDefinition(16 + i, now.palette[i]).size();
        for (int r = 0; r < bw::screenRows; ++r)
            for (int c = 0; c < bw::screenColumns; ++c) {
                bw::ShownCell want = bw::shownCell(now.cells[r][c], nowLooks);
                if (before && want == bw::shownCell(before->cells[r][c], beforeLooks)) continue;
                total += codes_.move(row_, column_, r, c).size();
                total += pen(want.look, bw::isBlankGlyph(want.ch));
                total += bw::glyphBytes(want.ch).size();
                row_ = r;
                column_ = c + 1 < codes_.columnCount() ? c + 1 : -1;
            }
        const int visible = now.cursorVisible ? 1 : 0;
        if (visible) {
            total += codes_.move(row_, column_, now.cursorRow - 1, now.cursorColumn - 1).size();
            row_ = now.cursorRow - 1;
            column_ = now.cursorColumn - 1;
        }
        if (visible != cursorVisible_)
            total += (visible ? codes_.showCursor : codes_.hideCursor).size();
        cursorVisible_ = visible;
        return total;
    }

  private:
    size_t pen(bw::Look look, bool blank) {
        size_t n = 0;
        if (!blank && look.bold != pen_.bold) {
            n += (look.bold ? codes_.boldOn : codes_.resetAttributes).size();
            pen_ = look.bold ? bw::Look{pen_.fg, pen_.bg, true} : bw::Look{};
        }
        bool fg = !blank && look.fg != pen_.fg && look.fg >= 0;
        bool bg = look.bg != pen_.bg && look.bg >= 0;
        std::string s;
        if (fg && bg)
            codes_.appendBothColours(s, look.fg, look.bg);
        else if (fg)
            s = codes_.foreground(look.fg);
        else if (bg)
            s = codes_.background(look.bg);
        if (fg) pen_.fg = look.fg;
        if (bg) pen_.bg = look.bg;
        return n + s.size();
    }

    bw::TerminalCodes& codes_;
    bw::Look pen_;
    int row_ = -1, column_ = -1, cursorVisible_ = -1;
};

size_t sentBytes(std::FILE* out) {
    std::fflush(out);
    struct stat st {};
    fstat(fileno(out), &st);
    return static_cast<size_t>(st.st_size);
}

struct Measured {
    size_t bytes = 0, floor = 0;
    int frames = 0;
};

// Presents through the real back end; at each key read, what was sent for the frame before it
// is put beside its floor, and the next key of the script is given.
class Recorder : public bw::Terminal {
  public:
    Recorder(bw::CursesTerminal& inner, std::FILE* out) : inner_(inner), out_(out) {
        for (size_t a = 0; a < script().size(); ++a) {
            if (a == 0) continue;
            for (bw::KeyCode k : script()[a].keys) keys_.push_back({a, k});
        }
        results.resize(script().size());
    }
    void start() override {
        inner_.start();
        codes_.read(LINES, COLS);
        mark_ = sentBytes(out_);
    }
    void present(const bw::Screen& s) override {
        inner_.present(s);
        shown_ = s;
    }
    bw::Stroke readStroke() override {
        Measured& m = results[action_];
        size_t now = sentBytes(out_);
        m.bytes += now - mark_;
        m.floor += floor_.bytes(haveShown_ ? &before_ : nullptr, shown_);
        ++m.frames;
        mark_ = now;
        before_ = shown_;
        haveShown_ = true;
        if (keys_.empty()) throw bw::ScriptEnded{};
        action_ = keys_.front().first;
        bw::KeyCode k = keys_.front().second;
        keys_.pop_front();
        return strokeOf(k);
    }
    bool strokeWaiting() override { return false; }
    void bell() override {}
    void suspendedMessage(std::string_view) override {}
    void waitSuspendedKey() override {}

    std::vector<Measured> results;

  private:
    bw::CursesTerminal& inner_;
    std::FILE* out_;
    bw::TerminalCodes codes_;
    Floor floor_{codes_};
    std::deque<std::pair<size_t, bw::KeyCode>> keys_;
    size_t action_ = 0, mark_ = 0;
    bw::Screen shown_, before_;
    bool haveShown_ = false;
};

// The whole program over the collection, from its settings to the end of the key script.
void runUntilTheScriptEnds(bw::Terminal& terminal, bw::CursesTerminal& curses) {
    BenchOs os;
    auto program = std::make_unique<bw::Program>(os, terminal);
    std::filesystem::current_path(collection().modules.path());
    try {
        bw::runCycles(*program);
    } catch (const bw::ScriptEnded&) {
    }
    curses.shutdown();
}

void reportBytes() {
    std::printf("Bytes sent per action beside the floor (the least a perfect writer needs)\n");
    std::printf("%-24s", "action");
    const char* terms[] = {"xterm-256color", "tmux-256color", "screen-256color", "linux"};
    for (const char* t : terms) std::printf(" | %-22s", t);
    std::printf("\n");
    std::vector<std::vector<Measured>> all;
    for (const char* term : terms) {
        std::FILE* out = std::tmpfile();
        std::FILE* in = std::fopen("/dev/null", "r");
        bw::CursesTerminal curses({out, in, term, 25, 80});
        Recorder recorder(curses, out);
        runUntilTheScriptEnds(recorder, curses);
        std::fclose(out);
        std::fclose(in);
        all.push_back(recorder.results);
    }
    bool met = true;
    for (size_t a = 0; a < script().size(); ++a) {
        std::printf("%-24s", script()[a].name.c_str());
        for (size_t t = 0; t < all.size(); ++t) {
            const Measured& m = all[t][a];
            double frames = m.frames ? m.frames : 1;
            double bytes = static_cast<double>(m.bytes) / frames;
            double floor = static_cast<double>(m.floor) / frames;
            double ratio = floor > 0 ? bytes / floor : 0;
            std::printf(" | %6.0f / %6.0f = %4.2f", bytes, floor, ratio);
            if (t < 2 && ratio > 1.2) met = false;
        }
        std::printf("\n");
    }
    std::printf("every action within 1.2 times its floor under xterm-256color and "
                "tmux-256color: %s\n\n",
                met ? "met" : "MISSED");
}

// The CPU time of one Down step presented, with the panels drawn (as the browse loop does).
void BM_DownStepPresented(benchmark::State& state, const char* term) {
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* in = std::fopen("/dev/null", "r");
    bw::CursesTerminal curses({out, in, term, 25, 80});
    struct Stepper : bw::Terminal {
        bw::CursesTerminal& inner;
        benchmark::State& state;
        int step = 0;
        Stepper(bw::CursesTerminal& i, benchmark::State& s) : inner(i), state(s) {}
        void start() override { inner.start(); }
        void present(const bw::Screen& s) override { inner.present(s); }
        bw::Stroke readStroke() override {
            // Each read ends one step: the key handled, the panels drawn, the frame presented.
            if (step++ > 0 && !state.KeepRunning()) throw bw::ScriptEnded{};
            bool down = (step / (fileCount - 1)) % 2 == 0;
            return strokeOf(down ? bw::key::down : bw::key::up);
        }
        bool strokeWaiting() override { return false; }
        void bell() override {}
        void suspendedMessage(std::string_view) override {}
        void waitSuspendedKey() override {}
    } stepper(curses, state);
    runUntilTheScriptEnds(stepper, curses);
    std::fclose(out);
    std::fclose(in);
}
BENCHMARK_CAPTURE(BM_DownStepPresented, xterm, "xterm-256color")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DownStepPresented, tmux, "tmux-256color")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("ESCDELAY", "25", 0);
    reportBytes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
