/*
 * Runs the program with --list and --json over modules written for each test, and checks its
 * output, messages and exit status. Settings from settingsFor decide which names are admitted.
 * Output goes through linesOf, then tsvFields or parseJsonObject, so expectations are mostly
 * stated as unescaped values. Lines come by kind, then by name, and several tests lay out their
 * expected values in that order to compare by index. Hence the line count is asserted before such
 * a loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

#include "driver/list_reading.h"
#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/module_builder.h"

namespace bw {
namespace {

std::string trimmed(std::string s) {
    // For a string that is empty or all spaces the search gives npos, and npos + 1 wraps to 0,
    // which leaves an empty string.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 7F can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Settings that admit exactly the given patterns.
std::string settingsFor(const std::string& patterns) {
    return "zip\n\n-q\n\n" + patterns + "\n\n\n";
}

TEST(List, EveryKindFieldByFieldInBothForms) {
    test::ProgramRun program;
    std::vector<test::ModuleFixture> kinds = test::everyKind();
    std::string patterns;
    for (const auto& f : kinds) {
        // Builds a list such as *.MOD,*.XM with no leading comma, since an empty pattern is a
        // settings error.
        patterns += (patterns.empty() ? "*." : ",*.") + f.ext;
        program.modules.write("tune." + lower(f.ext), f.bytes.str());
    }
    // Matches none of the patterns, so listing it would break the line counts below.
    program.modules.write("notes.txt", "not admitted");
    program.writeSettings(settingsFor(patterns));
    // The browser's order: by kind, then by name.
    std::sort(kinds.begin(), kinds.end(),
              [](const auto& a, const auto& b) { return a.ext < b.ext; });

    test::RunResult tsv = program.run({"--list"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_EQ(tsv.err, "");
    std::vector<std::string> lines = test::linesOf(tsv.out);
    ASSERT_EQ(lines.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& f = kinds[i];
        SCOPED_TRACE(f.ext);
        std::vector<std::string> fields = test::tsvFields(lines[i]);
        ASSERT_EQ(fields.size(), 6u) << lines[i];
        EXPECT_EQ(fields[0], "tune." + lower(f.ext));
        EXPECT_EQ(fields[1], f.ext);
        EXPECT_EQ(fields[2], std::to_string(f.bytes.size()));
        EXPECT_EQ(fields[3], std::to_string(f.channels));
        EXPECT_EQ(fields[4], trimmed(f.title));
        // An empty line keeps its separator: the lines a, empty, b join as "a |  | b", so the
        // position of each name can still be told.
        std::string joined;
        for (std::size_t k = 0; k < f.lines.size(); ++k)
            joined += (k > 0 ? " | " : "") + trimmed(f.lines[k]);
        EXPECT_EQ(fields[5], joined);
    }

    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const auto& f = kinds[i];
        SCOPED_TRACE(f.ext);
        test::JsonObject o = test::parseJsonObject(lines[i]);
        std::vector<std::string> songText;
        for (const auto& line : f.lines) songText.push_back(trimmed(line));
        // The whole object is compared, so an additional key fails as much as a missing one. The
        // casts pick the long long alternative of JsonValue, which is how the numbers are read
        // back.
        test::JsonObject expected{{"name", "tune." + lower(f.ext)},
                                  {"kind", f.ext},
                                  {"size", static_cast<long long>(f.bytes.size())},
                                  {"channels", static_cast<long long>(f.channels)},
                                  {"title", trimmed(f.title)},
                                  {"songText", songText}};
        EXPECT_TRUE(o == expected) << lines[i];
    }
}

TEST(List, FormatsLibopenmptReadsAreListedByTheirShortNamesExtension) {
    test::ProgramRun program;
    const test::Bytes okt = test::oktModule({"bass drum", "snare"});
    const test::Bytes ptm = test::ptmModule("Lagoon Breeze", 5, {"pad"});
    program.modules.write("groove.okt", okt.str());
    program.modules.write("Lagoon.PTM", ptm.str());
    // The kind holds only three letters of this extension: MPT.
    program.modules.write("nebula.mptm", test::itFixture().bytes.str());
    // Bytes that are no module still give a line, with 0 channels, an empty title and the reason
    // in place of the song text, and the run succeeds.
    program.modules.write("noise.med", std::string(3000, '\x55'));
    program.writeSettings(settingsFor("*.OKT,*.PTM,*MPTM,*.MED"));
    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), 4u) << json.out;
    using List = std::vector<std::string>;
    // In the order of the kinds, MED, MPT, OKT, PTM, not in the order of writing, because entry i
    // is compared with line i.
    const test::JsonObject expected[] = {
        {{"name", "noise.med"},
         {"kind", "MED"},
         {"size", 3000ll},
         {"channels", 0ll},
         {"title", ""},
         {"songText", List{"(not a module libopenmpt can", "read)"}}},
        {{"name", "nebula.mptm"},
         {"kind", "MPT"},
         {"size", static_cast<long long>(test::itFixture().bytes.size())},
         {"channels", 6ll},
         {"title", "Nebula Drift-------------|"},
         {"songText", List{"line one", "line two", "a line longer than one screen li", "", "last",
                           "it sample 1--------------|", "it sample 2--------------|",
                           "it sample 3--------------|", "it instrument 1----------|",
                           "it instrument 2----------|"}}},
        {{"name", "groove.okt"},
         {"kind", "OKT"},
         {"size", static_cast<long long>(okt.size())},
         {"channels", 6ll},
         {"title", ""},
         {"songText", List{"bass drum", "snare"}}},
        {{"name", "Lagoon.PTM"},
         {"kind", "PTM"},
         {"size", static_cast<long long>(ptm.size())},
         {"channels", 5ll},
         {"title", "Lagoon Breeze"},
         {"songText", List{"pad"}}},
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(test::parseJsonObject(lines[i]) == expected[i]) << lines[i];

    test::RunResult tsv = program.run({"--list"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    // The empty title leaves two tabs in a row, which keeps the song text in the sixth field.
    EXPECT_EQ(test::linesOf(tsv.out).at(2),
              "groove.okt\tOKT\t" + std::to_string(okt.size()) + "\t6\t\tbass drum | snare");
}

TEST(List, HostileNamesAndTitlesCannotBreakALine) {
    test::ProgramRun program;
    program.writeSettings(settingsFor("*.MOD"));
    // TSV escapes tab, line feed, carriage return and backslash and passes other bytes through,
    // even 01 and invalid UTF-8. In JSON each invalid byte becomes U+FFFD (EF BF BD), so the name
    // with FF and C3 is the one that does not read back as it was. The first letters a to g keep
    // the table in list order.
    const struct {
        std::string name, tsv, json; // the real name, its TSV field, its JSON string read back
    } names[] = {
        {"a\ttab.mod", "a\\ttab.mod", "a\ttab.mod"},
        {"b\nline feed.mod", "b\\nline feed.mod", "b\nline feed.mod"},
        {"c\rreturn.mod", "c\\rreturn.mod", "c\rreturn.mod"},
        {"d\\back.mod", "d\\\\back.mod", "d\\back.mod"},
        {"e\xff\xc3.mod", "e\xff\xc3.mod", "e\xEF\xBF\xBD\xEF\xBF\xBD.mod"},
        {"f\"quote\x01.mod", "f\"quote\x01.mod", "f\"quote\x01.mod"},
        {"g d\xc3\xa9j\xc3\xa0.mod", "g d\xc3\xa9j\xc3\xa0.mod", "g d\xc3\xa9j\xc3\xa0.mod"},
    };
    // A title with a tab byte and a code page 437 letter: the tab shows as its glyph.
    test::Bytes module = test::modFixture().bytes;
    // The text is 10 bytes long, and the fill blanks bytes 10 to 19, the rest of the 20-byte title
    // field. Byte 82 is the letter that UTF-8 writes as C3 A9.
    module.put(0, std::string("Tab\tTitle\x82", 10)).fill(10, 10, ' ');
    for (const auto& n : names) program.modules.write(n.name, module.str());

    test::RunResult tsv = program.run({"--list"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    std::vector<std::string> lines = test::linesOf(tsv.out);
    // A line feed let through raw would split its name over two lines and show up in this count.
    ASSERT_EQ(lines.size(), std::size(names)) << tsv.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(names[i].tsv);
        // The raw prefix fixes the exact escaped spelling; fields[0] below then proves that
        // undoing the escapes gives the real name.
        EXPECT_TRUE(lines[i].starts_with(names[i].tsv + "\tMOD\t")) << lines[i];
        std::vector<std::string> fields = test::tsvFields(lines[i]);
        ASSERT_EQ(fields.size(), 6u);
        EXPECT_EQ(fields[0], names[i].name);
        EXPECT_EQ(fields[4], "Tab\xE2\x97\x8BTitle\xC3\xA9");
    }

    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), std::size(names));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(names[i].tsv);
        test::JsonObject o = test::parseJsonObject(lines[i]);
        EXPECT_EQ(std::get<std::string>(o["name"]), names[i].json);
    }
}

// A file counts by what it is, not by its name: regular files and links to them are listed
// (a link with the size of its target), pipes, directories and links to anything else are
// not, whether the directory tells the kind of an entry or it has to be looked at; a tree
// goes into a directory named like a module. One thread and many give the same lines.
TEST(List, OnlyRegularFilesAndLinksToThemAreListed) {
    namespace fs = std::filesystem;
    test::ProgramRun program;
    program.writeSettings(settingsFor("*.MOD"));
    const std::string mod = test::modFixture().bytes.str();
    const fs::path dir = program.modules.path();
    program.modules.write("a.mod", mod);
    program.modules.write("short.mod", "abc");
    program.modules.write(".hidden.mod", mod);
    // Opening a pipe for reading normally blocks until a writer appears, so a program that opened
    // this one to look inside could hang.
    ASSERT_EQ(mkfifo((dir / "pipe.mod").c_str(), 0600), 0);
    fs::create_directory(dir / "x.mod");
    program.modules.write("x.mod/inner.mod", mod);
    fs::create_symlink("a.mod", dir / "link.mod");
    fs::create_symlink("nowhere.mod", dir / "dangling.mod");
    fs::create_symlink("pipe.mod", dir / "pipelink.mod");
    fs::create_symlink("x.mod", dir / "dirlink.mod");
    // Two links that point at each other never resolve to a file, so neither may be listed.
    fs::create_symlink("loop2.mod", dir / "loop1.mod");
    fs::create_symlink("loop1.mod", dir / "loop2.mod");
    // The link must show this size too; a link's own size would be 5, the length of its target
    // "a.mod".
    const std::string size = std::to_string(mod.size());
    auto namesAndSizes = [](const std::string& out) {
        std::vector<std::string> listed;
        for (const auto& line : test::linesOf(out)) {
            std::vector<std::string> fields = test::tsvFields(line);
            listed.push_back(fields.at(0) + " " + fields.at(2));
        }
        return listed;
    };
    for (std::string threads : {"1", "8"}) {
        SCOPED_TRACE(threads + " threads");
        program.env["BLURBWRIGHT_THREADS"] = threads;
        test::RunResult r = program.run({"--list"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(namesAndSizes(r.out),
                  (std::vector<std::string>{"a.mod " + size, "link.mod " + size, "short.mod 3"}));
        r = program.run({"--list", "-r"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The tree adds only x.mod/inner.mod: the same directory reached through dirlink.mod is
        // not entered, and .hidden.mod stays out here as well.
        EXPECT_EQ(namesAndSizes(r.out),
                  (std::vector<std::string>{"a.mod " + size, "link.mod " + size, "short.mod 3",
                                            "x.mod/inner.mod " + size}));
    }
}

// Every control byte a file name can hold (all but NUL) gives a line that a strict JSON
// reader takes, with the name read back byte for byte.
TEST(List, EveryControlByteOfANameIsValidJson) {
    test::ProgramRun program;
    program.writeSettings(settingsFor("*.MOD"));
    std::vector<std::string> names;
    for (int b = 0x01; b <= 0x1F; ++b) {
        names.push_back("c" + std::string(1, static_cast<char>(b)) + "x.mod");
        program.modules.write(names.back(), test::modFixture().bytes.str());
    }
    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<std::string> read;
    for (const auto& line : test::linesOf(json.out)) {
        test::JsonObject o = test::parseJsonObject(line);
        read.push_back(std::get<std::string>(o["name"]));
    }
    // The names were made in ascending byte order, so sorting what was read is enough to compare
    // the two; a lost or doubled name fails as well.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, names);
}

TEST(List, SizesOf2GiBAndMoreAreListedInFull) {
    test::ProgramRun program;
    program.writeSettings(settingsFor("*.MOD"));
    program.modules.write("huge.mod", test::modFixture().bytes.str());
    // 3 << 30 is 3221225472, above the signed 32-bit limit of 2147483647, where it would wrap to
    // -1073741824. The module's own bytes stay at the front, so the title can still be read.
    std::filesystem::resize_file(program.modules.path() / "huge.mod", 3ull << 30); // sparse
    test::RunResult r = program.run({"--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    test::JsonObject o = test::parseJsonObject(test::linesOf(r.out).at(0));
    EXPECT_EQ(std::get<long long>(o["size"]), 3ll << 30);
    EXPECT_EQ(std::get<std::string>(o["title"]), trimmed(test::modFixture().title));
}

TEST(List, TheSettingsMessagesGoToStandardErrorWithTheirExitCodes) {
    // In all three cases standard output stays empty and the exit status is 0, so only the text on
    // standard error tells them apart. The last case has valid settings, but they admit XM while
    // the directory holds just a MOD.
    const struct {
        std::string what, settings; // no settings file when empty
        std::string err;            // PROGRAM the program's directory, PREFIX the one above it
    } cases[] = {
        {"no settings file", "",
         "BLURBWRT.CFG not found\nLooked in PROGRAM/BLURBWRT.CFG, "
         "PROGRAM/xdg/blurbwright/BLURBWRT.CFG, PROGRAM/etc-xdg/blurbwright/BLURBWRT.CFG and "
         "PREFIX/share/blurbwright/BLURBWRT.CFG\n"},
        {"a malformed one", settingsFor("*.MOD,,*.XM"),
         "Error in BLURBWRT.CFG\nPROGRAM/BLURBWRT.CFG: line 5: pattern 2 is empty\n"},
        {"nothing admitted", settingsFor("*.XM"), "No file(s) found.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ProgramRun program;
        program.modules.write("song.mod", test::modFixture().bytes.str());
        if (!c.settings.empty()) program.writeSettings(c.settings);
        std::string err = c.err;
        // Each pass replaces the first placeholder left, until find gives npos; this ends only if
        // the directory's path does not itself contain the word. The settings message names the
        // program's directory three times, so one replacement would not do.
        for (std::size_t at; (at = err.find("PROGRAM")) != std::string::npos;)
            err.replace(at, 7, program.programDir().string());
        for (std::size_t at; (at = err.find("PREFIX")) != std::string::npos;)
            err.replace(at, 6, program.programDir().parent_path().string());
        for (std::string form : {"--list", "--json"}) {
            test::RunResult r = program.run({form});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, err);
        }
    }
}

} // namespace
} // namespace bw
