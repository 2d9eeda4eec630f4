#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/kept_descriptions.h"
#include "find/tree_find.h"
#include "formats/kind_builders.h"
#include "support/archive_builder.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

std::string mod(const std::string& title, std::vector<std::string> names = {}) {
    return test::kindBuilder("MOD").make({.title = title, .names = std::move(names)});
}

// A small collection: files in the top and two levels below it, a pack, a link to a folder
// outside, and descriptions kept for two of its folders.
struct Collection {
    test::TempDir dir;
    test::TestOs os;
    Settings settings;
    fs::path top = dir.path() / "mods";
    std::string topReal;

    Collection() {
        os.env["XDG_STATE_HOME"] = (dir.path() / "state").string();
        settings.patternCount = 2;
        settings.patterns[1] = "*.MOD";
        settings.patterns[2] = "*.ZIP";
        test::writeFileAt(top / "alpha.mod", mod("Alpha Song"));
        test::writeFileAt(top / "Beta.mod", mod("Second Tune", {"Kick DRUM", "snare"}));
        test::writeFileAt(top / "pack.zip", test::archiveBytes({{"one.mod", mod("one")},
                                                                {"Ballad.mod", mod("two")}}));
        test::writeFileAt(top / "pop/gamma.mod", mod("Pop Gamma"));
        test::writeFileAt(top / "pop/packed.zip",
                          test::archiveBytes({{"Tiny Anthem.mod", mod("tiny")}}));
        test::writeFileAt(top / "pop/deep/delta.mod", mod("Velvet Underground"));
        test::writeFileAt(top / "pop/deep/notes.txt", "velvet, not admitted");
        test::writeFileAt(top / "rock/epsilon.mod", mod("Epsilon"));
        test::writeFileAt(top / "rock/zeta.mod", mod("Zeta"));
        test::writeFileAt(top / "Zed/omega.mod",
                          mod("Omega")); // a capital sorts before the small letters
        test::writeFileAt(dir.path() / "outside/treasure.mod", mod("Behind The Link"));
        fs::create_directory_symlink(dir.path() / "outside", top / "link");
        topReal = fs::canonical(top).string();
        keep("", "Beta.mod\t1\tJÜrgen Müller\tChiptune\tfor the party\t \n");
        keep("rock", "zeta.mod\t1\t \tAmbient Drone\t \t \n");
    }

    void keep(const std::string& sub, const std::string& lines) {
        const std::string real = sub.empty() ? topReal : topReal + "/" + sub;
        const fs::path kept = keptFilePath(os, real);
        fs::create_directories(kept.parent_path());
        std::ofstream(kept, std::ios::binary) << "Blurbwright descriptions of " << real << "\n"
                                              << lines;
    }

    FindEnd find(const FindPlace& from, const std::string& text, FindHit& hit, int threads = 4,
                 std::function<bool()> stop = {}) {
        WorkPool pool(threads);
        FindRun run{os, settings, pool, std::move(stop)};
        return findNext(run, top.string(), topReal, from, FoldedText(text), hit);
    }

    // The path from the top of what a find from `from` lands on, or why it landed nowhere.
    std::string found(const FindPlace& from, const std::string& text, int threads = 4) {
        FindHit hit;
        switch (find(from, text, hit, threads)) {
        case FindEnd::notFound:
            return "(not found)";
        case FindEnd::stopped:
            return "(stopped)";
        case FindEnd::found:
            break;
        }
        return (hit.directory.empty() ? "" : hit.directory + "/") + hit.realName + " #" +
               std::to_string(hit.file);
    }
};

// A folder lists its files by kind, then by short name (ALPHA before BETA), then its folders.
const std::vector<std::string> walkOrder{
    "alpha.mod #1",          "Beta.mod #2",         "pack.zip #3",
    "Zed/omega.mod #1",      "pop/gamma.mod #1",    "pop/packed.zip #2",
    "pop/deep/delta.mod #1", "rock/epsilon.mod #1", "rock/zeta.mod #2"};

FindPlace placeOf(const std::string& found) {
    const std::size_t hash = found.find(" #"), slash = found.rfind('/', hash);
    FindPlace place;
    if (slash != found.npos) place.directory = found.substr(0, slash);
    place.file = std::stoul(found.substr(hash + 2));
    return place;
}

TEST(TreeFind, NextAfterNextFollowsTheTreeListingsOrderAndWraps) {
    Collection c;
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        // "o" is in every file's name, but in nothing behind the link.
        std::vector<std::string> seen{c.found({}, "O", threads)};
        for (std::size_t i = 1; i < 2 * walkOrder.size(); ++i)
            seen.push_back(c.found(placeOf(seen.back()), "o", threads));
        std::vector<std::string> twice = walkOrder;
        twice.insert(twice.end(), walkOrder.begin(), walkOrder.end());
        EXPECT_EQ(seen, twice);
    }
}

TEST(TreeFind, BeginsAfterTheCurrentFileOrAtTheFolderRowAndEndsWithTheCurrentFile) {
    Collection c;
    const struct {
        FindPlace from;
        std::string text, found;
    } cases[] = {
        {{"pop", 2, "", ""}, "o", "pop/deep/delta.mod #1"},    // below the current folder
        {{"pop/deep", 1, "", ""}, "o", "rock/epsilon.mod #1"}, // up and on to the next folder
        {{"rock", 2, "", ""}, "o", "alpha.mod #1"},            // the end wraps to the top
        {{"", 0, "pop", ""}, "o", "pop/gamma.mod #1"},         // a folder row: into it
        {{"", 0, "rock", ""}, "alpha", "alpha.mod #1"},        // and round to the top's files
        {{"pop/deep", 1, "", ""}, "velvet", "pop/deep/delta.mod #1"}, // only itself: itself
        {{"gone/away", 3, "", ""}, "zeta", "rock/zeta.mod #2"},       // a folder no longer there
        {{"link", 1, "", ""}, "o", "pop/gamma.mod #1"},     // in a linked folder: after the link
        {{"", 0, "", "pack.zip"}, "o", "Zed/omega.mod #1"}, // a pack the browser is in: after it
        {{"", 0, "", "alpha.mod"}, "o", "Beta.mod #2"},     // a file by its name
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.from.directory + " " + std::to_string(k.from.file) + " " + k.from.folder +
                     " " + k.from.fileName);
        EXPECT_EQ(c.found(k.from, k.text), k.found);
    }
}

TEST(TreeFind, FindsANameTitleTypedFieldOrSongTextWhateverTheCase) {
    Collection c;
    const struct {
        std::string text, found;
    } cases[] = {
        {"BETA", "Beta.mod #2"},                  // the real name
        {"UNDERGROUND", "pop/deep/delta.mod #1"}, // a title word two folders below
        {"j\x81rgen m\x9Aller", "Beta.mod #2"}, // the kept author (JÜrgen Müller), ü and Ü alike
        {"chiptune", "Beta.mod #2"},            // the kept style
        {"PARTY", "Beta.mod #2"},               // the kept comment
        {"drone", "rock/zeta.mod #2"},          // the kept style two folders down
        {"kick drum", "Beta.mod #2"},           // a sample name of the song text
        {"ballad", "pack.zip #3"},              // a pack's member, listed in its song text
        {"behind the link", "(not found)"},     // links to folders are not followed
        {"not admitted", "(not found)"},        // a file the settings do not admit
        {"found nowhere", "(not found)"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(c.found({"rock", 2, "", ""}, k.text), k.found);
    }
}

// A module read through libopenmpt gives its names from the same load as its title.
TEST(TreeFind, FindsASampleNameOfAModuleLibopenmptReads) {
    Collection c;
    c.settings.patternCount = 3;
    c.settings.patterns[3] = "*.OKT";
    test::writeFileAt(c.top / "pop/deep/track.okt",
                      test::oktModule({"warm lead vox", "sub bass"}).str());
    const std::string found = c.found({"rock", 2, "", ""}, "LEAD VOX");
    EXPECT_EQ(found.substr(0, found.find(" #")), "pop/deep/track.okt");
}

TEST(TreeFind, AStopWantedEndsTheFindWithoutAHit) {
    Collection c;
    int asked = 0;
    FindHit hit;
    EXPECT_EQ(c.find({}, "zeta", hit, 4, [&] { return ++asked >= 2; }), FindEnd::stopped);
    EXPECT_EQ(hit.realName, "");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(c.find({}, "zeta", hit, 4, [] { return false; }), FindEnd::found);
    EXPECT_EQ(hit.realName, "zeta.mod");
}

TEST(TreeFind, TheWalkIsTheStartDirectorysOrTheCurrentOneOutsideIt) {
    const struct {
        std::string start, current, top, place;
    } cases[] = {
        {"/mods", "/mods", "/mods", ""},
        {"/mods", "/mods/pop/deep", "/mods", "pop/deep"},
        {"/mods", "/", "/", ""},                 // above the start
        {"/mods", "/modsplus", "/modsplus", ""}, // beside it, not below
        {"/mods", "/other/x", "/other/x", ""},
        {"/", "/mods/pop", "/", "mods/pop"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.current);
        std::string place;
        EXPECT_EQ(findTop(k.start, k.current, place), k.top);
        EXPECT_EQ(place, k.place);
    }
}

} // namespace
} // namespace bw
