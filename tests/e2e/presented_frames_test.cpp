#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "e2e/program_in_terminal.h"
#include "platform/curses/frame_writer.h"
#include "platform/terminal_colours.h"
#include "support/harness.h"
#include "support/recording_terminal.h"

namespace bw::test {
namespace {

bool blank(const std::string& glyph) {
    return glyph == " " || glyph == "\u00A0" || glyph.empty();
}

// The terminal colour a VGA colour of the model shows as under `term`.
int colourOf(const std::string& term, const Screen& screen, int vga) {
    if (term == "xterm-256color") return 16 + vga; // entries of its own, defined as the palette
    return nearestFixedColour(screen.palette[vga]);
}

// The cells where the pane differs from the model, described for a failure message; empty
// when they are equal in glyph and colours (a blank's foreground shows nothing).
std::string differences(const std::vector<std::vector<PaneCell>>& pane, const Screen& model,
                        const std::string& term) {
    std::string out;
    int shown = 0;
    for (int r = 1; r <= screenRows; ++r)
        for (int c = 1; c <= screenColumns; ++c) {
            Cell want = model.at(c, r);
            std::string glyph = glyphBytes(want.ch);
            int fg = colourOf(term, model, want.attr & 15),
                bg = colourOf(term, model, (want.attr >> 4) & 7);
            PaneCell got;
            if (r - 1 < static_cast<int>(pane.size()) &&
                c - 1 < static_cast<int>(pane[r - 1].size()))
                got = pane[r - 1][c - 1];
            bool same = got.bg == bg && !got.bold && !got.reverse &&
                        (blank(glyph) ? blank(got.glyph) : got.glyph == glyph && got.fg == fg);
            if (same) continue;
            if (++shown <= 5)
                out += "row " + std::to_string(r) + " column " + std::to_string(c) + ": want '" +
                       glyph + "' " + std::to_string(fg) + "/" + std::to_string(bg) + ", pane '" +
                       got.glyph + "' " + std::to_string(got.fg) + "/" + std::to_string(got.bg) +
                       "\n";
        }
    if (shown > 5) out += std::to_string(shown - 5) + " more\n";
    return out;
}

// A name of its own for module k, unlike its neighbours in the list as in a real collection,
// so that a step of the list is cheaper scrolled than drawn again.
std::string fileName(int k) {
    static const char* const syllables[] = {"ka", "zo", "mi", "tra", "nox", "el", "ve", "lu"};
    std::string name;
    for (int n = k; n > 0; n /= 8) name += syllables[n % 8];
    return name + std::string(static_cast<size_t>(k % 4), 'x');
}

struct Step {
    const char* tmuxKey; // nullptr: the first frame
    KeyCode key;
    const char* name;
};

// After each action of a browsing session, the real terminal shows exactly the screen model:
// the same keys run in the program with a recording terminal give the model of each frame.
// The steps of the list one row either way are drawn with the terminal's own scrolling where
// that is shorter, which moves the song text beside the list too.
TEST(PresentedFrames, ThePaneEqualsTheModelAfterEveryAction) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const std::vector<Step> steps = {{nullptr, 0, "first frame"},
                                     {"Down", key::down, "Down near the top"},
                                     {"NPage", key::pgDn, "PgDn"},
                                     {"Down", key::down, "Down in the middle"},
                                     {"Down", key::down, "a second Down"},
                                     {"Up", key::up, "Up in the middle"},
                                     {"Up", key::up, "a second Up"},
                                     {"Home", key::home, "Home"},
                                     {"Down", key::down, "Down from the first file"},
                                     {"Up", key::up, "Up to the first file"},
                                     {"F1", key::f1, "F1"},
                                     {"Tab", key::tab, "into edit mode"},
                                     {"x", 'x', "a typed character"},
                                     {"BSpace", key::backspace, "the character rubbed out"},
                                     {"Tab", key::tab, "out of edit mode"},
                                     {"End", key::end, "End"}};
    for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color"}) {
        SCOPED_TRACE(term);
        ProgramInTerminal program;
        program.writeSettings(settingsText());
        for (int k = 1; k <= 40; ++k) {
            std::vector<std::string> names;
            for (int s = 1; s <= 3 + k % 20; ++s) names.push_back(fileName(k * 7 + s) + " loop");
            // Sizes as unlike as the names: bytes past the end of the module.
            program.writeModule(fileName(k) + (k % 3 ? ".mod" : ".MOD"),
                                modModule("Title of song " + std::to_string(k), names) +
                                    std::string(static_cast<size_t>(k * 997 % 5000), '\0'));
        }

        // The models, from the same program over the same directory.
        TestOs os;
        os.exePath = (program.programDir() / "blurbwright").string();
        os.env["XDG_CONFIG_HOME"] = (program.programDir() / "xdg").string();
        RecordingTerminal recorder;
        for (size_t i = 1; i < steps.size(); ++i) recorder.key(steps[i].key);
        auto model = std::make_unique<Program>(os, recorder);
        try {
            runCycles(*model);
        } catch (const ScriptEnded&) {
        }
        ASSERT_EQ(recorder.seen.size(), steps.size());

        TmuxOptions options;
        options.term = term;
        auto& session = program.start(options);
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].name);
            if (steps[i].tmuxKey) session.sendKey(steps[i].tmuxKey);
            std::string diff;
            session.waitFor([&](const PaneRows&) {
                diff = differences(session.cells(), recorder.seen[i], term);
                return diff.empty();
            });
            EXPECT_EQ(diff, "") << session.screenText();
        }
    }
}

} // namespace
} // namespace bw::test
