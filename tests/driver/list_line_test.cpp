#include <gtest/gtest.h>

#include <cstdio>

#include "driver/list_command.h"
#include "driver/list_line.h"
#include "driver/list_reading.h"
#include "driver/no_terminal.h"
#include "platform/program_exit.h"
#include "support/harness.h"
#include "support/module_builder.h"

namespace bw {
namespace {

std::string tsvLine(const ListedModule& m, bool onTerminal = false) {
    std::string line;
    appendTsvLine(line, m, onTerminal);
    return line;
}

std::string jsonLine(const ListedModule& m) {
    std::string line;
    appendJsonLine(line, m);
    return line;
}

TEST(ListLine, NamesThatAreNotValidUtf8GetOneReplacementPerByte) {
    const struct {
        std::string what, name, read; // the real name and its JSON string read back
    } cases[] = {
        {"a lone continuation byte", "a\x80.mod", "a\uFFFD.mod"},
        {"a lead byte cut short", "b\xE2\x82.mod", "b\uFFFD\uFFFD.mod"},
        {"an overlong slash", "c\xC0\xAF.mod", "c\uFFFD\uFFFD.mod"},
        {"an overlong three-byte form", "d\xE0\x80\xAF.mod", "d\uFFFD\uFFFD\uFFFD.mod"},
        {"a surrogate", "e\xED\xA0\x80.mod", "e\uFFFD\uFFFD\uFFFD.mod"},
        {"past U+10FFFF", "f\xF4\x90\x80\x80.mod", "f\uFFFD\uFFFD\uFFFD\uFFFD.mod"},
        {"valid two, three and four bytes", "g\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5.mod",
         "g\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5.mod"},
        {"controls and quotes", "h\x1b[1m\"\\\x7f.mod", "h\x1b[1m\"\\\x7f.mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListedModule m;
        m.realName = c.name;
        std::string line = jsonLine(m);
        ASSERT_TRUE(line.ends_with("}\n"));
        line.pop_back();
        EXPECT_EQ(std::get<std::string>(test::parseJsonObject(line)["name"]), c.read) << line;
        // The text form keeps the bytes as they are.
        EXPECT_EQ(test::tsvFields(tsvLine(m).substr(0, tsvLine(m).size() - 1))[0], c.name);
    }
}

TEST(ListLine, OnATerminalTheControlCharactersOfANameAreWrittenAsHex) {
    const struct {
        std::string name, field; // the real name and its TSV field for a terminal
    } cases[] = {
        {"a\x1b]0;owned\x07.mod", "a\\x1B]0;owned\\x07.mod"},
        {"b\x7f\x01.mod", "b\\x7F\\x01.mod"},
        {"c\xc2\x9b"
         "2J.mod",
         "c\\xC2\\x9B2J.mod"}, // C1 as UTF-8
        {"d\x9b"
         "2J.mod",
         "d\\x9B2J.mod"}, // C1 as a raw byte
        {"e\tf\\g\nh.mod", "e\\tf\\\\g\\nh.mod"},
        {"i\xff\xc3 d\xc3\xa9j\xc3\xa0 \xc2\xa0.mod", "i\xff\xc3 d\xc3\xa9j\xc3\xa0 \xc2\xa0.mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ListedModule m;
        m.realName = c.name;
        std::string line = tsvLine(m, true);
        EXPECT_EQ(line.substr(0, line.find('\t')), c.field);
        // Elsewhere the bytes go out as they are.
        EXPECT_EQ(test::tsvFields(tsvLine(m).substr(0, tsvLine(m).size() - 1))[0], c.name);
    }
}

// A C1 control acts on a terminal as its raw byte (an 8-bit terminal) or as UTF-8 (U+0080 to
// U+009F): every one of the 32, in both forms, goes out as hex.
TEST(ListLine, OnATerminalEveryC1ControlIsWrittenAsHex) {
    auto hex = [](int b) {
        char esc[5];
        std::snprintf(esc, sizeof esc, "\\x%02X", b);
        return std::string(esc);
    };
    for (int c = 0x80; c <= 0x9F; ++c) {
        SCOPED_TRACE(hex(c));
        const std::string raw(1, static_cast<char>(c));
        const std::string utf8 = std::string("\xC2") + raw;
        const struct {
            std::string name, field;
        } cases[] = {
            {"a" + raw + "b.mod", "a" + hex(c) + "b.mod"},
            {raw + raw, hex(c) + hex(c)},
            {"\xE0" + raw + "x", "\xE0" + hex(c) + "x"}, // after a lead byte it cannot continue
            {"a" + utf8 + "b.mod", "a" + hex(0xC2) + hex(c) + "b.mod"},
            {utf8 + utf8, hex(0xC2) + hex(c) + hex(0xC2) + hex(c)},
        };
        for (const auto& n : cases) {
            ListedModule m;
            m.realName = n.name;
            const std::string line = tsvLine(m, true);
            EXPECT_EQ(line.substr(0, line.find('\t')), n.field);
        }
    }
}

TEST(ListLine, AKeptDescriptionAddsTheFieldsItHas) {
    ListedModule m;
    m.realName = "song.mod";
    m.author = "Purple Motion";
    m.date = "1994";
    std::string line = jsonLine(m);
    line.pop_back();
    test::JsonObject o = test::parseJsonObject(line);
    EXPECT_EQ(std::get<std::string>(o["author"]), "Purple Motion");
    EXPECT_EQ(std::get<std::string>(o["date"]), "1994");
    EXPECT_EQ(o.count("style"), 0u);
    EXPECT_EQ(o.count("comment"), 0u);
}

// Code page 437 text goes out as UTF-8 glyphs without its trailing blanks, its backslashes
// and quotes escaped as each form needs; blanks alone are an empty field, left out of JSON.
TEST(ListLine, Cp437TextIsWrittenAsItsGlyphs) {
    const BoundedString<32> names[] = {BoundedString<32>("Caf\x82 \xCD\xCD \x01\x09  "),
                                       BoundedString<32>(std::string(32, ' ')),
                                       BoundedString<32>("a\\b\"c" + std::string(25, ' '))};
    ListedModule m;
    m.realName = "x.mod";
    m.kind = "MOD";
    m.title = "  T\xFF  ";
    m.songText = names;
    m.comment = "    ";
    m.style = "\x1a";
    EXPECT_EQ(tsvLine(m), "x.mod\tMOD\t0\t0\t  T\xC2\xA0\tCaf\xC3\xA9 "
                          "\xE2\x95\x90\xE2\x95\x90 \xE2\x98\xBA\xE2\x97\x8B |  | a\\\\b\"c\n");
    std::string line = jsonLine(m);
    line.pop_back();
    test::JsonObject o = test::parseJsonObject(line);
    EXPECT_EQ(std::get<std::string>(o["title"]), "  T\xC2\xA0");
    EXPECT_EQ(std::get<std::vector<std::string>>(o["songText"]),
              (std::vector<std::string>{
                  "Caf\xC3\xA9 \xE2\x95\x90\xE2\x95\x90 \xE2\x98\xBA\xE2\x97\x8B", "", "a\\b\"c"}));
    EXPECT_EQ(o.count("comment"), 0u);
    EXPECT_EQ(std::get<std::string>(o["style"]), "\xE2\x86\x92");
}

// The directory lists a module whose open then fails, as one locked meanwhile, and one that
// is no regular file any more by the time it is read, as one replaced by a pipe.
class FailingOpenOs : public test::TestOs {
  public:
    std::unique_ptr<ModuleFile> openModule(const std::string& realName) override {
        const bool fails = realName == "gone.mod" || realName == "replaced.mod";
        return Os::openModule(fails ? "/nonexistent/" + realName : realName);
    }
    OsError regularFileSize(const std::string& name, int64_t& size) override {
        if (name == "replaced.mod") return OsError::notRegular();
        return Os::regularFileSize(name, size);
    }
};

TEST(ListLine, AModuleThatCannotBeOpenedSaysWhyAndTheListGoesOn) {
    test::TempDir dir;
    test::Bytes mod;
    mod.put(0, "Kept Title").put(20, "kick").put(1080, "M.K.");
    dir.write("gone.mod", mod.str());
    dir.write("kept.mod", mod.str());
    dir.write("replaced.mod", mod.str());
    dir.write("BLURBWRT.CFG", "zip\n\n-q\n\n*.MOD\n\n\n");
    FailingOpenOs os;
    os.exePath = (dir.path() / "blurbwright").string();
    NoTerminal terminal;
    Program p(os, terminal);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    listModules(p, ListForm::tsv, out);
    std::fclose(out);
    std::string listed(text, size);
    std::free(text);
    std::string emptyNames;
    for (int i = 2; i <= 31; ++i) emptyNames += " | ";
    // A reason too long for one line of 32 characters goes on in the next.
    EXPECT_EQ(listed, "gone.mod\tMOD\t1084\t0\t\t(cannot open: No such file or | directory)\n"
                      "kept.mod\tMOD\t1084\t4\tKept Title\tkick" +
                          emptyNames + "\n");
}

} // namespace
} // namespace bw
