#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "catalogue/kept_descriptions.h"
#include "driver/command_line.h"
#include "driver/command_run.h"
#include "driver/list_reading.h"
#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

const std::string allKinds =
    "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT\n\n\n";

std::vector<std::string> names(const std::string& out, bool json) {
    std::vector<std::string> listed;
    for (const std::string& line : test::linesOf(out))
        listed.push_back(json ? std::get<std::string>(test::parseJsonObject(line)["name"])
                              : test::tsvFields(line)[0]);
    return listed;
}

TEST(ListTree, DepthFirstEachDirectoryInTheListsOrderThenItsSubdirectoriesByName) {
    test::ProgramRun program;
    program.writeSettings(allKinds);
    const fs::path top = program.modules.path() / "top";
    const std::string mod = test::modFixture().bytes.str();
    test::writeFileAt(top / "tune.mod", mod);
    test::writeFileAt(top / "drift.s3m", test::s3mFixture().bytes.str());
    test::writeFileAt(top / "notes.txt", "not admitted");
    test::writeFileAt(top / "pop/tune.mod", mod);
    test::writeFileAt(top / "pop/deep/velvet.xm", test::xmFixture().bytes.str());
    test::writeFileAt(top / "B/y.mod", mod); // a capital sorts before every small letter
    test::writeFileAt(top / ".hidden/h.mod", mod);
    fs::create_directories(top / "empty");
    fs::create_directory_symlink("pop", top / "link");     // not followed: no loop, no copies
    fs::create_symlink("pop/tune.mod", top / "alias.mod"); // a link to a file lists as ever

    const std::vector<std::string> expected{"alias.mod", "tune.mod",     "drift.s3m",
                                            "B/y.mod",   "pop/tune.mod", "pop/deep/velvet.xm"};
    for (std::string form : {"--list", "--json"}) {
        SCOPED_TRACE(form);
        for (auto args : {std::vector<std::string>{form, "-r", "top"},
                          std::vector<std::string>{"--recursive", "top", form}}) {
            test::RunResult r = program.run(args);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(names(r.out, form == "--json"), expected) << r.out;
        }
    }
    // Without -r only the top's own files.
    test::RunResult flat = program.run({"--list", "top"});
    EXPECT_EQ(names(flat.out, false),
              (std::vector<std::string>{"alias.mod", "tune.mod", "drift.s3m"}));
}

TEST(ListTree, EachDirectoryCarriesItsOwnKeptDescriptions) {
    test::ProgramRun program;
    program.writeSettings(allKinds);
    const fs::path top = program.modules.path() / "top";
    const std::string mod = test::modFixture().bytes.str();
    test::writeFileAt(top / "tune.mod", mod);
    test::writeFileAt(top / "pop/tune.mod", mod);
    test::TestOs os;
    os.env["XDG_STATE_HOME"] = program.stateHome().string();
    for (auto [dir, author] : {std::pair{top, "Top Author"}, std::pair{top / "pop", "Pop"}}) {
        const std::string real = fs::canonical(dir).string();
        const fs::path kept = keptFilePath(os, real);
        fs::create_directories(kept.parent_path());
        std::ofstream(kept) << "Blurbwright descriptions of " << real << "\n"
                            << "tune.mod\t1\t" << author << "\t \t \t \n";
    }
    test::RunResult r = program.run({"--json", "-r", "top"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = test::linesOf(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(std::get<std::string>(test::parseJsonObject(lines[0])["author"]), "Top Author");
    EXPECT_EQ(std::get<std::string>(test::parseJsonObject(lines[1])["name"]), "pop/tune.mod");
    EXPECT_EQ(std::get<std::string>(test::parseJsonObject(lines[1])["author"]), "Pop");
}

// Directories that cannot be read, as permissions or a failing disk would make them for a
// user other than root.
class LockedDirectoriesOs : public test::TestOs {
  public:
    OsError readDirectory(const std::string& path, DirectoryListing& listing,
                          FileStatus status) override {
        if (auto locked = errors.find(path); locked != errors.end())
            return OsError::ofErrno(locked->second);
        return TestOs::readDirectory(path, listing, status);
    }
    std::unique_ptr<ModuleFile> openModule(const std::string& realName) override {
        if (errors.contains(realName)) return Os::openModule("/nonexistent/" + realName);
        return TestOs::openModule(realName);
    }
    OsError regularFileSize(const std::string& name, int64_t& size) override {
        if (auto locked = errors.find(name); locked != errors.end())
            return OsError::ofErrno(locked->second);
        return TestOs::regularFileSize(name, size);
    }
    std::map<std::string, int> errors; // by path from the top ("" for the top)
};

struct Combined {
    int status = -1;
    std::string text; // standard output and standard error as `2>&1` into a file shows them
};

// The command line run in this process on `os` from the test's directory, standard output
// buffered as it is into a file, standard error not, both into one file.
Combined runCombined(Os& os, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("blurbwright")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    const fs::path here = fs::current_path();
    testing::internal::CaptureStderr();
    std::FILE* out = fdopen(dup(STDERR_FILENO), "w");
    Combined run;
    run.status = runWithoutTerminal(parseCommandLine(static_cast<int>(argv.size()), argv.data()),
                                    os, out, stderr)
                     .value_or(-1);
    std::fclose(out);
    run.text = testing::internal::GetCapturedStderr();
    fs::current_path(here);
    return run;
}

// A directory of modules, "mods", beside a program whose system fails the paths a test names;
// the test works in the directory above it.
struct LockedTree {
    explicit LockedTree(const std::string& settings = allKinds) {
        dir.write("BLURBWRT.CFG", settings);
        os.exePath = (dir.path() / "blurbwright").string();
        fs::current_path(dir.path());
    }
    fs::path mods() const { return dir.path() / "mods"; }
    test::TempDir dir;
    LockedDirectoriesOs os;
};

TEST(ListTree, AnUnreadableDirectoryIsReportedInItsPlaceAndPassedOverAndTheRunFails) {
    LockedTree tree;
    const std::string mod = test::modFixture().bytes.str();
    for (std::string name : {"a/locked/gone.mod", "a/unreadable/gone.mod", "a/z.mod", "b/seen.mod"})
        test::writeFileAt(tree.mods() / name, mod);
    tree.os.errors = {{"a/locked", EACCES}, {"a/unreadable", EIO}};
    Combined r = runCombined(tree.os, {"--list", "-r", "mods"});

    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = test::linesOf(r.text);
    for (std::string& line : lines) line = line.substr(0, line.find('\t'));
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "a/z.mod", "blurbwright: a/locked: Permission denied",
                         "blurbwright: a/unreadable: Input/output error", "b/seen.mod"}));
}

// A file that the directory names but that cannot be looked at, as in a directory that may be
// read but not searched, or on a path too long for the system: reported in its place, not
// lost without a word; one gone since the directory was read is passed over.
TEST(ListTree, AFileThatCannotBeLookedAtIsReportedAndTheRunFails) {
    LockedTree tree("zip\n\n-q\n\n*.MOD,*.ZIP\n\n\n");
    const std::string mod = test::modFixture().bytes.str();
    for (std::string name : {"a.mod", "b.mod", "c.zip", "d.mod", "e.mod"})
        test::writeFileAt(tree.mods() / "sub" / name, mod);
    tree.os.errors = {{"sub/b.mod", EACCES}, {"sub/c.zip", ENAMETOOLONG}, {"sub/d.mod", ENOENT}};
    for (std::string form : {"--list", "--json"}) {
        SCOPED_TRACE(form);
        Combined r = runCombined(tree.os, {form, "-r", "mods"});
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines = test::linesOf(r.text);
        for (std::string& line : lines)
            if (!line.starts_with("blurbwright:"))
                line = form == "--json" ? std::get<std::string>(test::parseJsonObject(line)["name"])
                                        : test::tsvFields(line)[0];
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "sub/a.mod", "blurbwright: sub/b.mod: Permission denied", "sub/e.mod",
                             "blurbwright: sub/c.zip: File name too long"}));
    }
}

// A report names the directory as a line of a terminal shows a name: on one line, and never
// acting on the terminal.
TEST(ListTree, TheReportOfAnUnreadableDirectoryShowsItsNameEscaped) {
    LockedTree tree;
    const std::string hostile = "red\x1b[31m\nblurbwright: fake\tline\\";
    test::writeFileAt(tree.mods() / hostile / "gone.mod", test::modFixture().bytes.str());
    tree.os.errors = {{hostile, EACCES}};
    Combined r = runCombined(tree.os, {"--list", "-r", "mods"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.text, "blurbwright: red\\x1B[31m\\nblurbwright: fake\\tline\\\\: Permission "
                      "denied\nNo file(s) found.\n");
}

// With -r or without, a directory that cannot be read is no empty directory.
TEST(ListTree, ATopDirectoryThatCannotBeReadIsReportedAndTheRunFails) {
    LockedTree tree;
    test::writeFileAt(tree.mods() / "gone.mod", test::modFixture().bytes.str());
    tree.os.errors = {{"", EACCES}};
    for (auto args :
         {std::vector<std::string>{"--list", "mods"}, std::vector<std::string>{"--json", "mods"},
          std::vector<std::string>{"--list", "-r", "mods"}}) {
        SCOPED_TRACE(args[1]);
        Combined r = runCombined(tree.os, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.text, "blurbwright: .: Permission denied\nNo file(s) found.\n");
    }
}

// The root directory, whose path alone ends in a slash, as the top of a tree.
class RootIsCurrentOs : public test::TestOs {
  public:
    std::string currentDirectory() override { return "/"; }
};

TEST(ListTree, BelowTheRootEachDirectoryCarriesItsOwnKeptDescriptions) {
    test::TempDir dir;
    dir.write("BLURBWRT.CFG", allKinds);
    test::writeFileAt(dir.path() / "top/pop/tune.mod", test::modFixture().bytes.str());
    RootIsCurrentOs os;
    os.exePath = (dir.path() / "blurbwright").string();
    os.env["XDG_STATE_HOME"] = (dir.path() / "state").string();
    const fs::path kept = keptFilePath(os, "/pop");
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "Blurbwright descriptions of /pop\ntune.mod\t1\tPop\t \t \t \n";
    fs::current_path(dir.path());
    Combined r = runCombined(os, {"--json", "-r", "top"});
    ASSERT_EQ(r.status, 0) << r.text;
    test::JsonObject listed = test::parseJsonObject(r.text.substr(0, r.text.find('\n')));
    EXPECT_EQ(std::get<std::string>(listed["name"]), "pop/tune.mod");
    EXPECT_EQ(std::get<std::string>(listed["author"]), "Pop");
}

// Many modules of every kind, whole and cut short, read on one thread and on many.
TEST(ListTree, OneThreadAndManyPrintTheSameBytes) {
    test::ProgramRun program;
    program.writeSettings(allKinds);
    const std::vector<test::ModuleFixture> kinds = test::everyKind();
    for (int copy = 0; copy < 60; ++copy)
        for (const auto& f : kinds) {
            std::string bytes = f.bytes.str();
            if (copy % 3 == 1) bytes.resize(bytes.size() * copy / 61);
            const std::string dir = copy % 2 ? "odd/" : "";
            test::writeFileAt(program.modules.path() / "top" /
                                  (dir + "m" + std::to_string(copy) + "." + f.ext),
                              bytes);
        }
    for (std::string form : {"--list", "--json"}) {
        SCOPED_TRACE(form);
        program.env["BLURBWRIGHT_THREADS"] = "1";
        test::RunResult one = program.run({form, "-r", "top"});
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_EQ(test::linesOf(one.out).size(), 60 * kinds.size());
        for (std::string threads : {"2", "8"}) {
            program.env["BLURBWRIGHT_THREADS"] = threads;
            test::RunResult many = program.run({form, "-r", "top"});
            EXPECT_EQ(many.status, 0);
            EXPECT_TRUE(many.out == one.out) << threads << " threads differ";
        }
    }
}

} // namespace
} // namespace bw
