#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/program_exit.h"
#include "settings/settings_reader.h"
#include "support/harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string settingsNaming(std::string_view archiver) {
    return std::string(archiver) + "\r\n\r\n-q\r\n\r\n*.MOD\r\n\r\n\r\n";
}

ProgramExit exitOf(Program& p) {
    try {
        readSettings(p);
    } catch (const ProgramExit& e) {
        return e;
    }
    ADD_FAILURE() << "readSettings returned";
    return {};
}

std::vector<std::string> textsOf(const ProgramExit& e) {
    std::vector<std::string> texts;
    for (const auto& line : e.lines) texts.push_back(line.text);
    return texts;
}

TEST(ReadSettings, LooksBesideTheProgramThenInXdgConfigHomeThenInHomeConfig) {
    const struct {
        std::string what;
        bool beside, xdg, home;
        std::string xdgVariable; // "" unset, "rel" relative, else the xdg directory
        std::string expected;
    } cases[] = {
        {"beside the program wins", true, true, true, "xdg", "beside"},
        {"XDG_CONFIG_HOME next", false, true, true, "xdg", "xdg"},
        {"HOME/.config when XDG_CONFIG_HOME is unset", false, true, true, "", "home"},
        {"a relative XDG_CONFIG_HOME is ignored", false, true, true, "rel", "home"},
        {"HOME/.config is not read while XDG_CONFIG_HOME is set", false, false, true, "xdg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h;
        fs::path dir = h.configDir;
        if (c.beside) writeFile(dir / "BLURBWRT.CFG", settingsNaming("beside"));
        if (c.xdg) writeFile(dir / "xdg/blurbwright/BLURBWRT.CFG", settingsNaming("xdg"));
        if (c.home)
            writeFile(dir / "home/.config/blurbwright/BLURBWRT.CFG", settingsNaming("home"));
        h.os.env["HOME"] = (dir / "home").string();
        h.os.env["XDG_CONFIG_HOME"] = c.xdgVariable == "xdg"   ? (dir / "xdg").string()
                                      : c.xdgVariable == "rel" ? "xdg"
                                                               : "";
        if (c.expected.empty()) {
            EXPECT_EQ(textsOf(exitOf(h.p())).at(0), "BLURBWRT.CFG not found");
            continue;
        }
        readSettings(h.p());
        EXPECT_EQ(h.p().settings.archiverProgram.str(), c.expected);
        EXPECT_EQ(h.p().settings.patterns[1].str(), "*.MOD");
    }
}

TEST(ReadSettings, AMissingFileEndsTheProgramNamingBothPlaces) {
    test::Harness h;
    ProgramExit e = exitOf(h.p());
    EXPECT_EQ(e.code, 0);
    EXPECT_FALSE(e.toStderr);
    std::string beside = (h.configDir / "BLURBWRT.CFG").string();
    std::string xdg = (h.configDir / "xdg/blurbwright/BLURBWRT.CFG").string();
    EXPECT_EQ(textsOf(e), (std::vector<std::string>{"BLURBWRT.CFG not found",
                                                    "Looked in " + beside + " and " + xdg}));
    for (const auto& line : e.lines) EXPECT_NE(line.attr & 15, 0) << "readable in the shell";
    // Written on the console as well, at its cursor.
    EXPECT_EQ(test::rowText(h.p().console.screen(), 1, 1, 22), "BLURBWRT.CFG not found");
}

TEST(ReadSettings, ADirectoryInPlaceOfTheFileIsPassedOver) {
    test::Harness h;
    fs::create_directories(h.configDir / "BLURBWRT.CFG");
    EXPECT_EQ(textsOf(exitOf(h.p())).at(0), "BLURBWRT.CFG not found");
    writeFile(h.configDir / "xdg/blurbwright/BLURBWRT.CFG", settingsNaming("xdg"));
    readSettings(h.p());
    EXPECT_EQ(h.p().settings.archiverProgram.str(), "xdg");
}

TEST(ReadSettings, AMalformedFileEndsTheProgramWithItsMessage) {
    test::Harness h;
    h.writeSettings("zip\r\n\r\n-q\r\n\r\n*.MOD,*.MODULE\r\n");
    ProgramExit e = exitOf(h.p());
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(textsOf(e), std::vector<std::string>{"Error in BLURBWRT.CFG"});
}

TEST(ReadSettings, EveryCycleReadsTheFileAnew) {
    test::Harness h;
    h.writeDefaultSettings("zip");
    readSettings(h.p());
    EXPECT_EQ(h.p().settings.patternCount, 8);
    h.writeSettings(settingsNaming("7z"));
    readSettings(h.p());
    EXPECT_EQ(h.p().settings.archiverProgram.str(), "7z");
    EXPECT_EQ(h.p().settings.patternCount, 1);
}

} // namespace
} // namespace bw
