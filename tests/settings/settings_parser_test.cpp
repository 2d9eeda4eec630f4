/*
 * Feeds whole settings texts to parseSettings and checks the Settings it fills, or that a refused
 * text leaves the program line as it was. Most of it is one table: a row holds a text, the verdict
 * and the expected values, which expectSettings compares after an accepted parse. Small helpers
 * build inputs that are tedious to write out, such as one example with three kinds of line end.
 * The last test parses twice into one object, to catch patterns left over from a longer list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_parser.h"

namespace bw {
namespace {

// Puts `end` in place of each LF and copies everything else. The text must come with bare LFs,
// since a CR already in it would stay beside the new line end.
std::string withLineEnds(std::string_view lfText, std::string_view end) {
    std::string out;
    for (char c : lfText) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

// Program, options and patterns each stand under their own comment. The tail's comment is followed
// by an empty line, so the tail expected from this text is empty.
const std::string example = "; archiver program, searched along the path\n"
                            "PACKER.EXE\n"
                            "\n"
                            "; options, placed before the archive name\n"
                            "-a\n"
                            "\n"
                            "; file patterns, separated by commas\n"
                            "*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR\n"
                            "\n"
                            "; text placed after FILE_ID.DIZ on the command line\n"
                            "\n";

// patternsOf(3) gives "1.X,2.X,3.X". The longest entry of patternsOf(21) is "21.X", four
// characters, so that list can only be refused for its count, not for a pattern's length.
std::string patternsOf(int n) {
    std::string line;
    for (int i = 1; i <= n; ++i) line += (i > 1 ? "," : "") + std::to_string(i) + ".X";
    return line;
}

// The table rows fill this by position, so the order program, options, tail, patterns must stay.
struct Expected {
    std::string program, options, tail;
    std::vector<std::string> patterns;
};

void expectSettings(const Settings& s, const Expected& e) {
    EXPECT_EQ(s.archiverProgram.str(), e.program);
    EXPECT_EQ(s.archiverOptions.str(), e.options);
    EXPECT_EQ(s.archiverTail.str(), e.tail);
    // A wrong count leaves this helper at once, before the loop compares slots the parser may not
    // have filled.
    ASSERT_EQ(s.patternCount, e.patterns.size());
    // Settings numbers its patterns from 1 and the vector from 0: the first expected pattern is
    // compared with s.patterns[1].
    for (std::size_t i = 0; i < e.patterns.size(); ++i)
        EXPECT_EQ(s.patterns[i + 1].str(), e.patterns[i]) << "pattern " << i + 1;
}

TEST(ParseSettings, ReadsTheFourItemsOrRefusesTheFile) {
    const std::vector<std::string> eight = {"*.MOD", "*.S3M", "*.STM", "*.669",
                                            "*.MTM", "*.XM",  "*.ULT", "*.FAR"};
    const Expected packer{"PACKER.EXE", "-a", "", eight};
    const struct {
        std::string what, text;
        bool ok;
        // Left as {} in refused rows, where it is not compared.
        Expected settings;
    } cases[] = {
        {"example, CR LF", withLineEnds(example, "\r\n"), true, packer},
        {"example, LF", example, true, packer},
        {"example, CR", withLineEnds(example, "\r"), true, packer},
        {"no comments, values on lines 1 3 5 7",
         "zip\n\n-q\n\n*.MOD,*.XM\n\n-x tail\n",
         true,
         {"zip", "-q", "-x tail", {"*.MOD", "*.XM"}}},
        {"a value on the separator line is lost",
         "zip\n-lost\n-q\n\n*.MOD\n\ntail\n",
         true,
         {"zip", "-q", "tail", {"*.MOD"}}},
        {"separator after the patterns swallows a value",
         "zip\n\n-q\n\n*.MOD\nlost\ntail",
         true,
         {"zip", "-q", "tail", {"*.MOD"}}},
        {"empty options and tail", "zip\n\n\n\n*.MOD\n\n\n", true, {"zip", "", "", {"*.MOD"}}},
        {"comments before every item",
         ";a\nzip\n\n;b\n;c\n-q\n\n;d\n*.MOD\n\n;e\nt\n",
         true,
         {"zip", "-q", "t", {"*.MOD"}}},
        {"empty lines before the program and the patterns are skipped",
         "\n\nzip\n\n-q\n\n\n\n*.MOD\n\nt\n",
         true,
         {"zip", "-q", "t", {"*.MOD"}}},
        {"blanks belong to the options and the tail, not to the end of the program",
         " zip \t\n\n -q \n\n*.MOD\n\n t \n",
         true,
         {" zip", " -q ", " t ", {"*.MOD"}}},
        {"blanks and tabs around each pattern are dropped",
         "zip\n\n-q\n\n *.MOD\t, *.XM \n",
         true,
         {"zip", "-q", "", {"*.MOD", "*.XM"}}},
        {"a byte order mark before the first comment",
         "\xEF\xBB\xBF; archiver\nzip\n\n-q\n\n*.MOD\n",
         true,
         {"zip", "-q", "", {"*.MOD"}}},
        {"a program line of blanks is passed over like an empty one",
         " \t\nzip\n\n-q\n\n*.MOD\n",
         true,
         {"zip", "-q", "", {"*.MOD"}}},
        {"blanks after a program of 40 characters are dropped",
         std::string(40, 'p') + "  \t\n\n-q\n\n*.MOD\n",
         true,
         {std::string(40, 'p'), "-q", "", {"*.MOD"}}},
        {"LF CR is two line ends",
         "zip\n\r-q\n\r*.MOD\n\rtail",
         true,
         {"zip", "-q", "tail", {"*.MOD"}}},
        {"values of 40 characters, blanks beyond them",
         std::string(40, 'p') + "\n\n" + std::string(40, 'o') + "   \n\n*.MOD\n\n" +
             std::string(40, 't') + " ",
         true,
         {std::string(40, 'p'), std::string(40, 'o'), std::string(40, 't'), {"*.MOD"}}},
        {"a five-character pattern behind a blank",
         "zip\n\n-q\n\n*.MOD, *.S3M\n",
         true,
         {"zip", "-q", "", {"*.MOD", "*.S3M"}}},
        {"twenty patterns",
         "zip\n\n-q\n\n" + patternsOf(20) + "\n",
         true,
         {"zip", "-q", "",
          [] {
              // Built by a loop of its own instead of by splitting the input text: v[0] is "1.X"
              // and v[19] is "20.X".
              std::vector<std::string> v;
              for (int i = 1; i <= 20; ++i) v.push_back(std::to_string(i) + ".X");
              return v;
          }()}},
        {"file ends before the tail", "zip\n\n-q\n\n*.MOD", true, {"zip", "-q", "", {"*.MOD"}}},
        {"Ctrl+Z ends the file",
         "zip\n\n-q\n\n*.MOD\n\x1a\nlost tail\n",
         true,
         {"zip", "-q", "", {"*.MOD"}}},
        {"a six-character pattern", "zip\n\n-q\n\n*.MODS\n", false, {}},
        {"twenty-one patterns", "zip\n\n-q\n\n" + patternsOf(21) + "\n", false, {}},
        {"comma at the start", "zip\n\n-q\n\n,*.MOD\n", false, {}},
        {"comma at the end", "zip\n\n-q\n\n*.MOD,\n", false, {}},
        {"two commas in a row", "zip\n\n-q\n\n*.MOD,,*.XM\n", false, {}},
        {"empty file", "", false, {}},
        {"comments only", "; nothing\n;\n\n", false, {}},
        {"file ends before the patterns", "zip\n\n-q\n\n", false, {}},
        {"Ctrl+Z before the patterns", "zip\n\n-q\n\n\x1a*.MOD\n", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Settings s;
        // A marker set before the parse. A refused text must leave it standing, and an accepted
        // one must overwrite it.
        s.archiverProgram = "untouched";
        // A wrong verdict ends the whole test, so later rows do not run; a mismatch inside
        // expectSettings only returns to this loop.
        ASSERT_EQ(parseSettings(c.text, s), c.ok);
        if (c.ok)
            expectSettings(s, c.settings);
        else
            EXPECT_EQ(s.archiverProgram.str(), "untouched");
    }
}

TEST(ParseSettings, ARereadReplacesEveryPatternOfTheLastReading) {
    Settings s;
    ASSERT_TRUE(parseSettings("zip\n\n\n\n*.MOD,*.XM,*.S3M\n", s));
    ASSERT_TRUE(parseSettings("zip\n\n\n\n*.669\n", s));
    expectSettings(s, {"zip", "", "", {"*.669"}});
    // patternCount alone would not show a leftover: after the first text this slot held "*.XM".
    EXPECT_TRUE(s.patterns[2].empty());
}

} // namespace
} // namespace bw
