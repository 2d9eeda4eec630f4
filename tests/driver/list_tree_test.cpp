#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "catalogue/kept_descriptions.h"
#include "driver/list_command.h"
#include "driver/list_reading.h"
#include "driver/no_terminal.h"
#include "driver/program_run.h"
#include "modules/module_fixtures.h"
#include "support/harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

const std::string allKinds =
    "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT\n\n\n";

void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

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
    put(top / "tune.mod", mod);
    put(top / "drift.s3m", test::s3mFixture().bytes.str());
    put(top / "notes.txt", "not admitted");
    put(top / "pop/tune.mod", mod);
    put(top / "pop/deep/velvet.xm", test::xmFixture().bytes.str());
    put(top / "B/y.mod", mod); // a capital sorts before every small letter
    put(top / ".hidden/h.mod", mod);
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
    put(top / "tune.mod", mod);
    put(top / "pop/tune.mod", mod);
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
        if (path == "a/locked") return OsError::ofErrno(EACCES);
        if (path == "a/unreadable") return OsError::ofErrno(EIO);
        return TestOs::readDirectory(path, listing, status);
    }
};

TEST(ListTree, AnUnreadableDirectoryIsReportedAndPassedOverAndTheRunFails) {
    test::TempDir dir;
    dir.write("BLURBWRT.CFG", allKinds);
    const std::string mod = test::modFixture().bytes.str();
    put(dir.path() / "mods/a/locked/gone.mod", mod);
    put(dir.path() / "mods/a/unreadable/gone.mod", mod);
    put(dir.path() / "mods/a/z.mod", mod);
    put(dir.path() / "mods/b/seen.mod", mod);
    LockedDirectoriesOs os;
    os.exePath = (dir.path() / "blurbwright").string();
    fs::current_path(dir.path() / "mods");
    NoTerminal terminal;
    Program p(os, terminal);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    testing::internal::CaptureStderr();
    const int status = listModules(p, ListForm::tsv, out, ListScope::tree);
    const std::string err = testing::internal::GetCapturedStderr();
    std::fclose(out);
    std::string listed(text, size);
    std::free(text);
    fs::current_path(dir.path());

    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "blurbwright: a/locked: Permission denied\n"
                   "blurbwright: a/unreadable: Input/output error\n");
    EXPECT_EQ(names(listed, false), (std::vector<std::string>{"a/z.mod", "b/seen.mod"}));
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
            put(program.modules.path() / "top" / (dir + "m" + std::to_string(copy) + "." + f.ext),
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
