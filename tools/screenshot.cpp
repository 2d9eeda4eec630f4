// Renders Blurbwright's own screen model as an SVG picture: the demo directory, a few keys
// typed, then the cells and attributes as they stand at the next key read.
//
//   screenshot OUT.svg [KEYS]    KEYS: letters typed as they are, and the words
//                                 down, tab, f1, f2, f3, enter, esc between braces: "{down}{f1}"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "demo_songs.h"
#include "driver/driver.h"
#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "support/scripted_terminal.h"

namespace fs = std::filesystem;

namespace {

// Puts the program's path in the scratch directory, beside the BLURBWRT.CFG that main writes
// there. The current directory it reports is a fixed string, so that answer doesn't vary with the
// process id in the scratch path; main sets the real working directory itself.
class ToolOs : public bw::Os {
  public:
    explicit ToolOs(fs::path dir) : dir_(std::move(dir)) {}
    std::string programPath() override { return (dir_ / "blurbwright").string(); }
    std::string currentDirectory() override { return "/home/user/mods"; }

  private:
    fs::path dir_;
};

// Queues the strokes on the terminal before the program runs. A word between braces must be in the
// table, which also knows up and alth, because at() throws on any other.
void scriptKeys(bw::ScriptedTerminal& t, const std::string& keys) {
    static const std::map<std::string, bw::KeyCode> names{
        {"down", bw::key::down},   {"up", bw::key::up},   {"tab", bw::key::tab},
        {"f1", bw::key::f1},       {"f2", bw::key::f2},   {"f3", bw::key::f3},
        {"enter", bw::key::enter}, {"esc", bw::key::esc}, {"alth", bw::key::altH}};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == '{') {
            std::size_t end = keys.find('}', i);
            t.key(names.at(keys.substr(i + 1, end - i - 1)));
            // Leaves i on the closing brace, and the loop's ++i steps past it: in "{down}q" end is
            // 5, so the next character read is the q at 6.
            i = end;
        } else {
            t.key(static_cast<bw::KeyCode>(keys[i]));
        }
    }
}

// Palette components have six bits, so 0 to 63 is scaled to 0 to 255: 42 becomes 170, written as
// aa.
std::string hex(bw::Rgb c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", (c.r & 63) * 255 / 63, (c.g & 63) * 255 / 63,
                  (c.b & 63) * 255 / 63);
    return buf;
}

// A glyph as SVG text: the two characters XML reserves escaped, the rest as UTF-8.
void appendSvgChar(std::string& out, char32_t c) {
    if (c == '<')
        out += "&lt;";
    else if (c == '&')
        out += "&amp;";
    else
        bw::appendUtf8(out, c);
}

// SVG paints in document order, so all backgrounds come before the first glyph; in a single pass
// the next cell's rectangle could cover a glyph that reaches over its edge.
std::string svgOf(const bw::Screen& s) {
    constexpr int cw = 9, ch = 18;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << 80 * cw << "\" height=\""
        << 25 * ch << "\" font-family=\"DejaVu Sans Mono, monospace\" font-size=\"15\">\n";
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const auto& cell = s.at(c, r);
            // Only three bits pick the background: attribute 0x9F gives background 1 and, in the
            // second pass, foreground 15.
            svg << "<rect x=\"" << (c - 1) * cw << "\" y=\"" << (r - 1) * ch << "\" width=\"" << cw
                << "\" height=\"" << ch << "\" fill=\"" << hex(s.palette[(cell.attr >> 4) & 7])
                << "\"/>";
        }
        svg << "\n";
    }
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const auto& cell = s.at(c, r);
            char32_t g = bw::cp437Glyph(cell.ch);
            if (g == U' ' || g == 0xA0 || g == 0) continue;
            std::string text;
            appendSvgChar(text, g);
            // The baseline lies 4 units above the cell's bottom, at y 14 for row 1. textLength
            // holds each glyph to the cell width, whatever font the viewer substitutes.
            svg << "<text x=\"" << (c - 1) * cw << "\" y=\"" << r * ch - 4 << "\" fill=\""
                << hex(s.palette[cell.attr & 15]) << "\" textLength=\"" << cw << "\">" << text
                << "</text>";
        }
        svg << "\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: screenshot OUT.svg [KEYS]\n", stderr);
        return 2;
    }
    fs::path work = fs::temp_directory_path() / ("bw-screenshot-" + std::to_string(getpid()));
    fs::create_directories(work / "mods");
    std::ofstream(work / "BLURBWRT.CFG")
        << "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT\n\n\n";
    for (const auto& d : bw::tools::demoFiles())
        std::ofstream(work / "mods" / d.name, std::ios::binary) << d.make(d.song);
    // Resolved before the change of directory below; a relative OUT.svg would otherwise land in
    // the scratch tree and be deleted with it.
    fs::path out = fs::absolute(argv[1]);
    fs::current_path(work / "mods");

    ToolOs os(work);
    bw::ScriptedTerminal terminal;
    if (argc > 2) scriptKeys(terminal, argv[2]);
    auto program = std::make_unique<bw::Program>(os, terminal);
    int code = 0;
    try {
        bw::runCycles(*program);
    } catch (const bw::ScriptEnded&) {
        std::ofstream(out) << svgOf(terminal.shown);
    } catch (const bw::ProgramExit& e) {
        code = 1;
        for (const auto& l : e.lines) std::fprintf(stderr, "%s\n", l.text.c_str());
    }
    // Leaves the scratch tree before deleting it, so the process doesn't stand in a removed
    // directory.
    fs::current_path(work.parent_path());
    fs::remove_all(work);
    return code;
}
