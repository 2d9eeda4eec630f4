#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/driver.h"
#include "e2e/program_in_terminal.h"
#include "platform/program_exit.h"
#include "support/harness.h"
#include "support/recording_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Titles, sample names and file names made of terminal controls: the program shows them as
// glyphs, and the bytes it sends the terminal never carry them. The terminal's output is
// recorded whole by script(1) between the pane and the program. Pipes and link loops named
// like modules lie beside them, and nothing waits for them.
TEST(HostileInput, ControlBytesInTitlesNamesAndFileNamesNeverReachTheTerminal) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "script is not installed";
    const std::string esc = "\x1b", bel = "\x07";
    const std::string csi8 = "\x9b", dcs8 = "\x90", st8 = "\x9c"; // the 8-bit controls
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    program.writeModule("evil.mod",
                        modModule(esc + "]2;PWNED" + bel + esc + "[6n",
                                  {esc + "[31mRED" + esc + "[0m", csi8 + "2J" + dcs8 + "q" + st8,
                                   esc + "c reset", bel + "\b\r\nbells"}));
    program.writeModule(esc + "[2J" + esc + "]0;FN" + bel + ".mod", modModule("plain", {"x"}));
    ASSERT_EQ(mkfifo((program.modules() / "pipe.mod").c_str(), 0644), 0);
    fs::create_symlink("loop.mod", program.modules() / "loop.mod");

    const fs::path log = program.programDir() / "terminal.log";
    TmuxOptions options;
    options.directory = program.modules();
    options.env.emplace_back("XDG_CONFIG_HOME", (program.programDir() / "xdg").string());
    TmuxSession s({"script", "-q", "-f", "-e", "-c",
                   (program.programDir() / "blurbwright").string(), log.string()},
                  options);

    ASSERT_TRUE(s.waitForText("Files :      2")) << s.screenText();
    ASSERT_TRUE(s.waitForText("Title    : \u2190]2;PWNED \u2190[6n")) << s.screenText();
    EXPECT_TRUE(s.waitForText("  1:\u2190[31mRED\u2190[0m")) << s.screenText();
    EXPECT_TRUE(s.waitForText("  2:\u00a22J\u00c9q\u00a3")) << s.screenText();
    EXPECT_TRUE(s.waitForText("  3:\u2190c reset")) << s.screenText();
    EXPECT_TRUE(s.waitForText("  4:    bells")) << s.screenText();
    // The file name's controls are '_' in its short name, as is any byte a name may not hold.
    s.sendKey("Down");
    ASSERT_TRUE(s.waitForText("Title    : plain")) << s.screenText();
    EXPECT_TRUE(s.waitForText("    _[2J_]~1 MOD       1,084")) << s.screenText();
    // The bottom bar shows the real name, with '?' for each control character.
    EXPECT_TRUE(s.waitForRow(25, " Press Alt-H for help ?[2J?]0;FN?.mod")) << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_EQ(s.exitCode(), 0) << s.screenText();

    const std::string sent = fileText(log);
    ASSERT_TRUE(contains(sent, "]2;PWNED")) << "the title was drawn";
    for (const std::string& control :
         {esc + "]2;PWNED", esc + "[6n", esc + "[31mRED", esc + "c reset",
          esc + "[2J" + esc + "]0;FN", esc + "]0;FN", csi8 + "2J", dcs8 + "q", "PWNED" + bel,
          std::string("\b\r\nbells")})
        EXPECT_FALSE(contains(sent, control)) << "sent raw: " << testing::PrintToString(control);
    // The only bell byte ends the terminal library's own colour reset.
    auto count = [&](const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = sent.find(part); at != std::string::npos;
             at = sent.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\x07"), count("\x1b]104\x07"));
    // Each is drawn behind the glyph of its escape byte.
    const std::string escGlyph = "\u2190";
    for (const char* drawn : {"]2;PWNED", "[6n", "[31mRED", "c reset"})
        for (std::size_t at = sent.find(drawn); at != std::string::npos;
             at = sent.find(drawn, at + 1))
            EXPECT_TRUE(at >= escGlyph.size() &&
                        sent.compare(at - escGlyph.size(), escGlyph.size(), escGlyph) == 0)
                << drawn;
    EXPECT_TRUE(program.moduleExists("evil.mod"));
}

// A title of line feeds, returns, backspaces and bells shows them as blanks: the screen
// around it stays as drawn and nothing rings.
TEST(HostileInput, ATitleOfLineControlsStaysInItsField) {
    Harness h;
    h.writeDefaultSettings();
    h.modules.write("lines.mod", modModule("A\r\n\n\n\n\n\nB\x08\x08\x08Z\x07!", {"s"}));
    h.modules.write("other.mod", modModule("Other", {"t"}));
    h.terminal.keys({key::down, key::up});
    try {
        runCycles(h.p());
    } catch (const ScriptEnded&) {
    }
    const Screen& s = h.terminal.shown;
    EXPECT_EQ(rowText(s, 1, 26, 42), "Blurbwright v1.1b");
    EXPECT_EQ(rowText(s, 3, 1, 14), "Files :      2");
    EXPECT_EQ(rowText(s, 12, 1, 16), "    LINES    MOD");
    EXPECT_EQ(rowText(s, 13, 1, 16), "    OTHER    MOD");
    EXPECT_EQ(rowText(s, 20, 43, 43), "\xca");
    EXPECT_EQ(rowText(s, 21), "Title    : A       B   Z !" + std::string(27, ' ') +
                                  "Format   : MOD" + std::string(13, ' '));
    EXPECT_EQ(rowText(s, 22, 54, 67), "Channels :   4");
    EXPECT_EQ(rowText(s, 25, 1, 21), " Press Alt-H for help");
    EXPECT_EQ(h.terminal.bells, 0);
}

// A file name of each byte from 1 to 255 but '/', in the middle and at the start: every one
// is listed under a short name of plain characters, and the real zip packs and deletes those
// marked 2 by their real names.
TEST(HostileInput, FileNamesOfEveryByteAreListedShortAndArchivedByTheirRealNames) {
    if (access("/usr/bin/zip", X_OK) != 0 || access("/usr/bin/unzip", X_OK) != 0)
        GTEST_SKIP() << "zip is not installed";
    Harness h;
    h.writeDefaultSettings("zip", "-q");
    h.os.env["PATH"] = "/usr/bin:/bin";
    std::set<std::string> names;
    for (int b = 1; b <= 255; ++b) {
        if (b == '/') continue;
        const char c = static_cast<char>(b);
        names.insert(std::string("m") + c + ".mod");
        if (b != '.') names.insert(std::string(1, c) + "x.mod");
    }
    for (const auto& name : names) h.modules.write(name, modModule("File " + name, {"s"}));

    auto run = [&](Program& p) {
        try {
            runCycles(p);
        } catch (const ScriptEnded&) {
        }
    };
    run(h.p());
    const int count = static_cast<int>(names.size());
    ASSERT_EQ(h.p().state.fileCount, count);
    std::set<std::string> listed;
    for (int k = 1; k <= count; ++k) {
        const FileEntry& e = h.p().table[k];
        listed.insert(e.realName);
        for (char c : e.name.str() + e.ext.str()) {
            auto u = static_cast<unsigned char>(c);
            EXPECT_TRUE(u > 32 && u < 127 && c != '.') << testing::PrintToString(e.realName);
        }
    }
    EXPECT_EQ(listed, names);
    for (int row = 5; row <= 19; ++row) {
        const std::string text = rowText(h.terminal.shown, row, 1, 41);
        for (char c : text)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127)
                << "row " << row << ": " << testing::PrintToString(text);
    }

    // Mark some of the worst with 2, by where the scan put them, and run the batch.
    const std::vector<std::string> worst = {"m\n.mod", "m\x1b.mod", "m\xff.mod", "-x.mod",
                                            "m .mod",  "m\".mod",   "\x7fx.mod", "\x01x.mod",
                                            "$x.mod",  "`x.mod",    "m\r.mod",   "m\\.mod"};
    std::vector<int> positions;
    for (const auto& name : worst)
        for (int k = 1; k <= count; ++k)
            if (h.p().table[k].realName == name) positions.push_back(k);
    ASSERT_EQ(positions.size(), worst.size());
    std::sort(positions.begin(), positions.end());

    ScriptedTerminal terminal;
    Program p(h.os, terminal);
    int at = 1;
    for (int k : positions) {
        for (; at < k; ++at) terminal.key(key::down);
        terminal.key(key::f2);
    }
    terminal.keys({key::enter, 'y', ' '});
    run(p);

    // zip stores DEL as an overlong UTF-8 pair that no reader takes for the name, so that
    // module is not found in its archive and stays.
    const std::string unreadable = "\x7fx.mod";
    EXPECT_EQ(terminal.messages,
              (std::vector<std::string>{"\x7fx.mod kept: \x7fx.zip does not hold it",
                                        "Press any key to go on."}));
    ASSERT_EQ(p.state.fileCount, count - static_cast<int>(worst.size()) + 1);
    for (const auto& name : worst) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string base = name.substr(0, name.size() - 4);
        const std::string archive = (h.modules.path() / (base + ".zip")).string();
        EXPECT_EQ(h.modules.exists(name), name == unreadable);
        ASSERT_TRUE(fs::exists(archive));
        std::string members = commandOutput({"unzip", "-Z1", archive});
        EXPECT_TRUE(contains(members, "FILE_ID.DIZ")) << members;
        EXPECT_EQ(commandOutput({"unzip", "-p", archive, "FILE_ID.DIZ"}).substr(0, 14),
                  "MOD<04>: \"File");
    }
    for (const auto& name : names) {
        if (std::find(worst.begin(), worst.end(), name) == worst.end()) {
            EXPECT_TRUE(h.modules.exists(name)) << testing::PrintToString(name);
        }
    }
    EXPECT_FALSE(h.modules.exists("FILE_ID.DIZ"));
}

// 1024 files whose long names start alike: the list holds all of them, and a description
// typed on one stays with that file when files before it are deleted and the rest rescanned.
TEST(HostileInput, A1024FilesOfLongNamesAlikeEachKeepTheirOwnDescription) {
    Harness h;
    const fs::path bin = h.configDir / "bin";
    fs::create_directories(bin);
    // Packs into a zip of exactly the name it is given, as an archiver of no known extension.
    std::ofstream(bin / "okarc")
        << "#!/bin/sh\nzip -q \"$1.zip\" \"$2\" FILE_ID.DIZ && mv \"$1.zip\" \"$1\"\n";
    fs::permissions(bin / "okarc", fs::perms::owner_all);
    h.os.env["PATH"] = bin.string();
    h.writeDefaultSettings("okarc", "");
    const std::string song = modModule("Same", {"s"});
    auto nameOf = [](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "Long name %04d.mod", i);
        return std::string(name);
    };
    constexpr int files = 1024;
    for (int i = 1; i <= files; ++i) h.modules.write(nameOf(i), song);

    RecordingTerminal terminal;
    Program program(h.os, terminal);
    terminal.key(key::end);
    const std::size_t atTheEnd = terminal.mark();
    // The 700th, described; then the first two deleted.
    terminal.key(key::home);
    for (int i = 1; i < 700; ++i) terminal.key(key::down);
    terminal.key(key::tab);
    terminal.type("Kept Author");
    terminal.keys({key::tab, key::home, key::f2, key::down, key::f2, key::enter, 'y'});
    // In the next cycle, to the 698th, where the 700th file now stands.
    for (int i = 1; i < 698; ++i) terminal.key(key::down);
    try {
        runCycles(program);
    } catch (const ScriptEnded&) {
    }

    const Screen& last = terminal.seen.at(atTheEnd);
    EXPECT_EQ(rowText(last, 3, 1, 14), "Files :  1,024");
    // Tails in byte order of the real names: ~1 to ~9, then ~10 with one character fewer.
    EXPECT_EQ(rowText(last, 12, 1, 16), "    LON~1024 MOD");
    EXPECT_EQ(rowText(last, 13, 1, 42), std::string(42, ' ')) << "nothing after the last";
    EXPECT_EQ(rowText(last, 11, 1, 16), "    LON~1023 MOD");

    Program& p = program;
    ASSERT_EQ(p.state.fileCount, files - 2);
    EXPECT_EQ(rowText(terminal.shown, 3, 1, 14), "Files :  1,022");
    // Two files fewer: the tails are given anew from ~1.
    EXPECT_EQ(rowText(terminal.shown, 12, 1, 16), "    LONG~698 MOD");
    EXPECT_EQ(rowText(terminal.shown, 22, 1, 22), "Author   : Kept Author");
    EXPECT_EQ(p.current().realName, nameOf(700));
    for (const auto& r : p.records)
        EXPECT_EQ(r.author.str(), r.realName == nameOf(700) ? "Kept Author" : " ") << r.realName;
    EXPECT_FALSE(h.modules.exists(nameOf(1)));
    EXPECT_FALSE(h.modules.exists(nameOf(2)));
    EXPECT_TRUE(h.modules.exists(nameOf(700)));
}

} // namespace
} // namespace bw::test
