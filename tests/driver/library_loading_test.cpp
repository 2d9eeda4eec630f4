#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "driver/list_reading.h"
#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/archive_builder.h"

namespace bw {
namespace {

const char* const loadedWhenNeeded[] = {"libopenmpt.so.0", "libarchive.so.13", "libasound.so.2"};

// Which of them the program loaded, as the dynamic loader tells on standard error.
std::set<std::string> loadedBy(const test::RunResult& run) {
    std::set<std::string> loaded;
    for (std::string soname : loadedWhenNeeded)
        if (run.err.find("file=" + soname + " ") != std::string::npos) loaded.insert(soname);
    return loaded;
}

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A run pays only for the libraries its files need, and what they read is read in full.
TEST(LibraryLoading, ADirectoryLoadsOnlyTheLibrariesItsFilesNeed) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    using Fields = std::vector<std::string>; // kind, channels, title of each line
    Files ours;
    std::vector<Fields> ourFields;
    for (const auto& f : test::everyKind()) {
        ours.push_back({"tune." + f.ext, f.bytes.str()});
        ourFields.push_back({f.ext, std::to_string(f.channels), trimmed(f.title)});
    }
    std::sort(ourFields.begin(), ourFields.end()); // the list's order: by kind
    const test::ModuleFixture xm = test::xmFixture();
    // The settings the program ships with, which admit every kind here.
    std::ifstream shipped(BW_SOURCE_DIR "/config/BLURBWRT.CFG");
    const std::string shippedSettings(std::istreambuf_iterator<char>(shipped), {});
    const struct {
        const char* what;
        Files files;
        std::set<std::string> loaded;
        std::vector<Fields> lines;
    } cases[] = {
        {"no file", {}, {}, {}},
        {"our own kinds", ours, {}, ourFields},
        {"a PolyTracker module",
         {{"lagoon.ptm", test::ptmModule("Lagoon Breeze", 5, {"pad"}).str()}},
         {"libopenmpt.so.0"},
         {{"PTM", "5", "Lagoon Breeze"}}},
        {"a packed module",
         {{"song.zip", test::archiveBytes({{"velvet.xm", xm.bytes.str()}})}},
         // libopenmpt too: whether .zip is one of its extensions is its to say.
         {"libarchive.so.13", "libopenmpt.so.0"},
         {{"XM", std::to_string(xm.channels), trimmed(xm.title)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ProgramRun program;
        program.writeSettings(shippedSettings);
        program.env["LD_DEBUG"] = "files";
        for (const auto& [name, bytes] : c.files) program.modules.write(name, bytes);
        test::RunResult run = program.run({"--list"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(loadedBy(run), c.loaded);
        std::vector<Fields> lines;
        for (const auto& line : test::linesOf(run.out)) {
            const auto fields = test::tsvFields(line);
            lines.push_back({fields.at(1), fields.at(3), fields.at(4)});
        }
        EXPECT_EQ(lines, c.lines) << run.out;
    }
}

} // namespace
} // namespace bw
