// What the terminal back end sends for each action of a browsing session, beside the least a
// perfect writer needs for the same change of the screen model: the changed cells' glyph bytes,
// the shortest cursor move to each changed run, one colour sequence for each change of colour
// with only the half that changed, the palette entries that changed, and the cursor placed once;
// or, where a band of rows moved, the terminal's shortest scroll of it and the same for the cells
// still to write. Beside both, what the back end sends when it never scrolls. The program runs
// its real cycle through the real back end into a file, under each TERM, on three collections:
// 1,000 numbered MODs, 1,000 modules named and filled as a real collection is, and the demo;
// then the CPU time of a Down step presented.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <curses.h>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../tools/demo_songs.h"
#include "bench_files.h"
#include "driver/driver.h"
#include "formats/kind_builders.h"
#include "platform/curses/curses_terminal.h"
#include "platform/curses/frame_writer.h"
#include "platform/curses/terminal_codes.h"
#include "platform/program_exit.h"
#include "platform/terminal_colours.h"
#include "program/screen_layout.h"
#include "support/scripted_terminal.h"

namespace {

constexpr int fileCount = 1000;
constexpr int steadySteps = 100;
const char* const ninePatterns = "*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT";

struct Collection {
    std::string name;
    int files = 0;
    bw::bench::BenchDir modules, program;
    Collection(std::string title, const std::string& patterns) : name(std::move(title)) {
        program.write("BLURBWRT.CFG", "zip\n\n-q\n\n" + patterns + "\n\n\n");
    }
    void add(const std::string& file, const std::string& bytes) {
        modules.write(file, bytes);
        ++files;
    }
};

// t0001.mod ... t1000.mod: neighbours in the list differ in a digit or two.
Collection& numbered() {
    static Collection c("1,000 numbered MODs", "*.MOD");
    if (c.files == 0)
        for (int k = 1; k <= fileCount; ++k) {
            bw::tools::Song song;
            song.title = "Song number " + std::to_string(k);
            for (int s = 0; s < 31; ++s) song.names.push_back(bw::bench::sampleName(k, s));
            song.sampleBytes = 2;
            char name[16];
            std::snprintf(name, sizeof name, "t%04d.mod", k);
            c.add(name, bw::test::kindBuilder("MOD").make(song));
        }
    return c;
}

// As a collection gathered over the years: names of their own, the kinds in the shares of
// real ones (a third MOD, two fifths XM), sizes and dates of every kind, 4 to 31 names a
// module of words and blanks.
Collection& realLike() {
    static Collection c("1,000 modules as a real collection", ninePatterns);
    if (c.files > 0) return c;
    {
        static const char* const syllables[] = {"ka", "zo",  "mi", "tra", "nox", "el",  "ve",
                                                "lu", "dar", "qu", "sy",  "ro",  "fen", "gal",
                                                "ux", "tor", "bi", "ne",  "sha", "pol"};
        static const char* const words[] = {
            "kick",  "snare", "bass",  "lead",   "pad",   "strings", "choir", "hihat",
            "crash", "piano", "organ", "flute",  "synth", "vocal",   "fx",    "noise",
            "by",    "dj",    "tune",  "greets", "to",    "all",     "the",   "crew",
            "(c)",   "1995",  "from",  "amiga",  "loop",  "stereo",  "808",   "slap"};
        std::mt19937 random(1994);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        std::set<std::string> taken;
        for (int k = 0; k < fileCount; ++k) {
            std::string stem;
            while (stem.empty() || taken.count(stem)) {
                stem.clear();
                for (int n = 2 + pick(3); n > 0; --n) stem += syllables[pick(20)];
                stem.resize(std::min<size_t>(stem.size(), 8));
            }
            taken.insert(stem);
            bw::tools::Song song;
            for (int w = 1 + pick(3); w > 0; --w) song.title += std::string(words[pick(32)]) + " ";
            for (int n = 4 + pick(28); n > 0; --n) {
                std::string name;
                if (pick(5) > 0)
                    for (int w = 1 + pick(4); w > 0 && name.size() < 16; --w)
                        name += std::string(words[pick(32)]) + (w > 1 ? " " : "");
                song.names.push_back(name);
            }
            song.sampleBytes = 16 + static_cast<size_t>(pick(4000));
            const int kind = pick(100);
            std::string file = stem;
            std::string bytes;
            if (kind < 33) {
                song.names.resize(std::min<size_t>(song.names.size(), 31));
                bytes = bw::test::kindBuilder("MOD").make(song), file += ".mod";
            } else if (kind < 42) {
                bytes = bw::test::kindBuilder("S3M").make(song), file += ".s3m";
            } else if (kind < 83) {
                bytes = bw::test::kindBuilder("XM").make(song), file += ".xm";
            } else {
                song.instruments.assign(song.names.begin(), song.names.begin() + 3);
                bytes = bw::test::kindBuilder("IT").make(song), file += ".it";
            }
            c.add(file, bytes);
            // A date of its own, 1992 to 2005.
            timespec times[2] = {{0, UTIME_OMIT}, {694224000 + pick(441504000), 0}};
            utimensat(AT_FDCWD, (c.modules.path() / file).c_str(), times, 0);
        }
    }
    return c;
}

Collection& demo() {
    static Collection c("the demo directory", ninePatterns);
    if (c.files == 0)
        for (const auto& file : bw::tools::demoFiles()) c.add(file.name, file.make(file.song));
    return c;
}

Collection* current = nullptr;

class BenchOs : public bw::Os {
  public:
    std::string programPath() override {
        return (current->program.path() / "blurbwright").string();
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

// The actions measured, in the order they are taken; the first frame needs no key. The steady
// steps go down from the second file and back up, as far as the collection allows.
std::vector<Action> script(int files) {
    const int steps = std::min(steadySteps, files - 2);
    std::vector<Action> a{{"first frame", {}},
                          {"Down near the top", {bw::key::down}},
                          {"Down steady (mean)", {}},
                          {"Up steady (mean)", {}},
                          {"PgDn", {bw::key::pgDn}},
                          {"F1 (mark)", {bw::key::f1}},
                          {"Tab (into edit mode)", {bw::key::tab}},
                          {"a typed character", {'x'}},
                          {"Tab (out of edit mode)", {bw::key::tab}}};
    a[2].keys.assign(static_cast<size_t>(steps), bw::key::down);
    a[3].keys.assign(static_cast<size_t>(steps), bw::key::up);
    return a;
}
constexpr size_t downNearTheTop = 1, downSteady = 2, upSteady = 3, pgDn = 4;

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
// pen and the cursor from one frame to the next as a writer would. Where a band of rows moved
// by one or two, the least is also looked for after the terminal's shortest scroll of it.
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
        bw::ShownRows want, was;
        for (int r = 0; r < bw::screenRows; ++r)
            for (int c = 0; c < bw::screenColumns; ++c) {
                want[r][c] = bw::shownCell(now.cells[r][c], nowLooks);
                was[r][c] = before ? bw::shownCell(before->cells[r][c], beforeLooks) : erased;
            }
        const State start = state_;
        size_t best = cells(was, want, now);
        State after = state_;
        if (before)
            for (const Band& band : bands(was, want)) {
                state_ = start;
                size_t n = scrollBytes(band);
                n += cells(shifted(was, band), want, now);
                if (n < best) {
                    best = n;
                    after = state_;
                }
            }
        state_ = after;
        total += best;
        const int visible = now.cursorVisible ? 1 : 0;
        if (visible != cursorVisible_)
            total += (visible ? codes_.showCursor : codes_.hideCursor).size();
        cursorVisible_ = visible;
        return total;
    }

  private:
    struct State {
        bw::Look pen;
        int row = -1, column = -1;
    };
    struct Band {
        int top, bottom, shift, changed;
    };
    static constexpr bw::ShownCell erased{' ', {-3, -3, false}};

    // The changed cells, each with the shortest move to it, its colour and its glyph.
    size_t cells(const bw::ShownRows& was, const bw::ShownRows& want, const bw::Screen& now) {
        size_t total = 0;
        for (int r = 0; r < bw::screenRows; ++r)
            for (int c = 0; c < bw::screenColumns; ++c) {
                if (want[r][c] == was[r][c]) continue;
                total += codes_.move(state_.row, state_.column, r, c).size();
                total += pen(want[r][c].look, bw::isBlankGlyph(want[r][c].ch));
                total += bw::glyphBytes(want[r][c].ch).size();
                state_.row = r;
                state_.column = c + 1 < codes_.columnCount() ? c + 1 : -1;
            }
        if (now.cursorVisible) {
            total += codes_.move(state_.row, state_.column, now.cursorRow - 1, now.cursorColumn - 1)
                         .size();
            state_.row = now.cursorRow - 1;
            state_.column = now.cursorColumn - 1;
        }
        return total;
    }

    // The bands (never the terminal's last row) whose shift by one or two leaves the fewest
    // cells to write, the few best of them.
    std::vector<Band> bands(const bw::ShownRows& was, const bw::ShownRows& want) const {
        const int rows = std::min(bw::screenRows, codes_.rowCount() - 1);
        auto changed = [&](int r, int from) {
            if (from < 0 || from >= rows) return bw::screenColumns;
            int n = 0;
            for (int c = 0; c < bw::screenColumns; ++c) n += !(want[r][c] == was[from][c]);
            return n;
        };
        std::vector<Band> found;
        for (int shift : {-2, -1, 1, 2}) {
            const int n = shift < 0 ? -shift : shift;
            std::vector<int> still(static_cast<size_t>(rows)), moved(static_cast<size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                still[static_cast<size_t>(r)] = changed(r, r);
                moved[static_cast<size_t>(r)] = changed(r, r + shift);
            }
            for (int top = 0; top < rows; ++top)
                for (int bottom = top + n; bottom < rows; ++bottom) {
                    int plain = 0, scrolled = n * bw::screenColumns;
                    for (int r = top; r <= bottom; ++r) {
                        plain += still[static_cast<size_t>(r)];
                        const bool in = shift > 0 ? r > bottom - n : r < top + n;
                        if (!in) scrolled += moved[static_cast<size_t>(r)];
                    }
                    if (scrolled < plain) found.push_back({top, bottom, shift, scrolled - plain});
                }
        }
        std::sort(found.begin(), found.end(),
                  [](const Band& a, const Band& b) { return a.changed < b.changed; });
        if (found.size() > 8) found.resize(8);
        return found;
    }

    static bw::ShownRows shifted(const bw::ShownRows& was, const Band& band) {
        bw::ShownRows rows = was;
        for (int r = band.top; r <= band.bottom; ++r) {
            const int from = r + band.shift;
            if (from < band.top || from > band.bottom)
                rows[r].fill(erased);
            else
                rows[r] = was[from];
        }
        return rows;
    }

    // The shortest of the terminal's scrolls of the band: a scroll region, or lines deleted
    // and inserted. The cursor is not known after it.
    size_t scrollBytes(const Band& b) {
        const int n = b.shift < 0 ? -b.shift : b.shift;
        size_t least = SIZE_MAX;
        if (codes_.hasScrollRegion())
            least = codes_.scrollRegion(b.top, b.bottom).size() +
                    codes_.move(-1, -1, b.shift > 0 ? b.bottom : b.top, 0).size() +
                    (b.shift > 0 ? codes_.scrollForward(n) : codes_.scrollReverse(n)).size() +
                    codes_.scrollRegion(0, codes_.rowCount() - 1).size();
        if (codes_.hasLineInsertion()) {
            const int deleteAt = b.shift > 0 ? b.top : b.bottom - n + 1;
            const int insertAt = b.shift > 0 ? b.bottom - n + 1 : b.top;
            least = std::min(least, codes_.move(state_.row, state_.column, deleteAt, 0).size() +
                                        codes_.deleteLines(n).size() +
                                        codes_.move(deleteAt, -1, insertAt, 0).size() +
                                        codes_.insertLines(n).size());
        }
        state_.row = state_.column = -1;
        return least;
    }

    size_t pen(bw::Look look, bool blank) {
        bw::Look& p = state_.pen;
        size_t n = 0;
        if (!blank && look.bold != p.bold) {
            n += (look.bold ? codes_.boldOn : codes_.resetAttributes).size();
            p = look.bold ? bw::Look{p.fg, p.bg, true} : bw::Look{};
        }
        bool fg = !blank && look.fg != p.fg && look.fg >= 0;
        bool bg = look.bg != p.bg && look.bg >= 0;
        std::string s;
        if (fg && bg)
            codes_.appendBothColours(s, look.fg, look.bg);
        else if (fg)
            s = codes_.foreground(look.fg);
        else if (bg)
            s = codes_.background(look.bg);
        if (fg) p.fg = look.fg;
        if (bg) p.bg = look.bg;
        return n + s.size();
    }

    bw::TerminalCodes& codes_;
    State state_;
    int cursorVisible_ = -1;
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
    Recorder(bw::CursesTerminal& inner, std::FILE* out, const std::vector<Action>& actions)
        : inner_(inner), out_(out) {
        for (size_t a = 1; a < actions.size(); ++a)
            for (bw::KeyCode k : actions[a].keys) keys_.push_back({a, k});
        results.resize(actions.size());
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
    std::filesystem::current_path(current->modules.path());
    try {
        bw::runCycles(*program);
    } catch (const bw::ScriptEnded&) {
    }
    curses.shutdown();
}

std::vector<Measured> measure(const char* term, const std::vector<Action>& actions, bool scroll) {
    std::FILE* out = std::tmpfile();
    std::FILE* in = std::fopen("/dev/null", "r");
    bw::CursesOptions options{out, in, term, 25, 80};
    options.scrollRows = scroll;
    options.tabStops = {bw::layout::songLineColumn - 1}; // as the program does
    bw::CursesTerminal curses(options);
    Recorder recorder(curses, out, actions);
    runUntilTheScriptEnds(recorder, curses);
    std::fclose(out);
    std::fclose(in);
    return recorder.results;
}

double perFrame(size_t total, const Measured& m) {
    return static_cast<double>(total) / (m.frames ? m.frames : 1);
}

// Each action's bytes beside its floor, and beside what the writer sends when it never
// scrolls; true when the targets hold under xterm-256color and tmux-256color.
bool reportBytes(Collection& collection) {
    current = &collection;
    const std::vector<Action> actions = script(collection.files);
    std::printf(
        "Bytes sent per action on %s: sent / floor = ratio (sent row by row, never scrolling)\n",
        collection.name.c_str());
    std::printf("%-24s", "action");
    const char* terms[] = {"xterm-256color", "tmux-256color", "screen-256color", "linux"};
    for (const char* t : terms) std::printf(" | %-29s", t);
    std::printf("\n");
    bool withinFloor = true, downs = true, pages = true;
    std::vector<std::vector<Measured>> all, plain;
    for (const char* term : terms) {
        all.push_back(measure(term, actions, true));
        plain.push_back(measure(term, actions, false));
    }
    for (size_t a = 0; a < actions.size(); ++a) {
        std::printf("%-24s", actions[a].name.c_str());
        for (size_t t = 0; t < all.size(); ++t) {
            const Measured& m = all[t][a];
            double bytes = perFrame(m.bytes, m), floor = perFrame(m.floor, m);
            double before = perFrame(plain[t][a].bytes, plain[t][a]);
            double ratio = floor > 0 ? bytes / floor : 0;
            std::printf(" | %5.0f / %5.0f = %4.2f (%5.0f)", bytes, floor, ratio, before);
            if (t >= 2) continue;
            if (ratio > 1.2) withinFloor = false;
            const bool step = a == downNearTheTop || a == downSteady || a == upSteady;
            if (step && bytes > 0.6 * before) downs = false;
            if (a == pgDn && bytes > before) pages = false;
        }
        std::printf("\n");
    }
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("under xterm-256color and tmux-256color: every action within 1.2 times its floor: "
                "%s; a Down or Up at most 0.6 of row by row: %s; PgDn no more: %s\n\n",
                verdict(withinFloor), verdict(downs), verdict(pages));
    return withinFloor && downs && pages;
}

// The CPU time of one Down step presented, with the panels drawn (as the browse loop does).
void BM_DownStepPresented(benchmark::State& state, const char* term, bool scroll) {
    std::FILE* out = std::fopen("/dev/null", "w");
    std::FILE* in = std::fopen("/dev/null", "r");
    bw::CursesOptions options{out, in, term, 25, 80};
    options.scrollRows = scroll;
    options.tabStops = {bw::layout::songLineColumn - 1}; // as the program does
    bw::CursesTerminal curses(options);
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
BENCHMARK_CAPTURE(BM_DownStepPresented, xterm, "xterm-256color", true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DownStepPresented, tmux, "tmux-256color", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DownStepPresented, xterm_row_by_row, "xterm-256color", false)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("ESCDELAY", "25", 0);
    for (Collection* c : {&numbered(), &realLike(), &demo()}) reportBytes(*c);
    current = &numbered();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
