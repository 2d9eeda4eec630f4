#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "driver/driver.h"
#include "platform/program_exit.h"
#include "support/harness.h"
#include "support/module_builder.h"
#include "support/program_end.h"
#include "support/recording_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// The system with one fault of a test's choosing.
class FaultyOs : public TestOs {
  public:
    WriteResult writeNewFile(const std::string& name, std::string_view bytes) override {
        if (!writeFault) return TestOs::writeNewFile(name, bytes);
        // As the system fails: a file that could be made is left half written.
        if (writeFault->failedAt != WriteResult::create)
            (void)TestOs::writeNewFile(name, bytes.substr(0, bytes.size() / 2));
        return *writeFault;
    }
    OsError deleteFile(const std::string& name) override {
        if (name == undeletable) return OsError::ofErrno(EACCES);
        return TestOs::deleteFile(name);
    }
    // The module changes right after the first listing, before it is probed.
    std::vector<DirHit> listDirectory() override {
        auto hits = TestOs::listDirectory();
        if (changeAfterListing) std::exchange(changeAfterListing, nullptr)();
        return hits;
    }

    std::optional<WriteResult> writeFault;
    std::string undeletable;
    std::function<void()> changeAfterListing;
};

std::string modModule(const std::string& title, const std::vector<std::string>& names) {
    Bytes b(1084);
    b.put(0, title.substr(0, 20));
    for (std::size_t i = 0; i < names.size(); ++i) b.put(20 + 30 * i, names[i].substr(0, 22));
    b.put(1080, "M.K.");
    return b.str();
}

// Whole cycles of the program over a faulty system, with an archiver that packs a module
// and its FILE_ID.DIZ into a zip named BASE and logs each run.
class FaultCycle : public ::testing::Test {
  protected:
    FaultCycle() {
        fs::path bin = h.configDir / "bin";
        fs::create_directories(bin);
        runLog = h.configDir / "runs.log";
        std::ofstream(bin / "fakearc")
            << "#!/bin/sh\n"
            << "echo \"$2\" >> '" << runLog.string() << "'\n"
            << "zip -q \"$1.zip\" \"$2\" FILE_ID.DIZ && mv \"$1.zip\" \"$1\"\n";
        fs::permissions(bin / "fakearc", fs::perms::owner_all);
        os.exePath = h.os.exePath;
        os.env = h.os.env;
        os.env["PATH"] = bin.string();
        h.writeDefaultSettings("fakearc", "");
        program = std::make_unique<Program>(os, terminal);
    }

    // Runs until the program ends or the key script runs out.
    std::optional<ProgramExit> run() { return runUntilScriptEnds(*program); }
    void write(const std::string& name, const std::string& bytes) { h.modules.write(name, bytes); }
    bool exists(const std::string& name) const {
        struct stat st;
        return lstat((h.modules.path() / name).c_str(), &st) == 0;
    }
    std::string runs() const {
        std::ifstream in(runLog);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The screen last shown, or the one of a mark.
    const Screen& screen(std::optional<std::size_t> at = std::nullopt) const {
        return at ? terminal.seen.at(*at) : terminal.shown;
    }
    std::string row(int r, int from = 1, int to = screenColumns,
                    std::optional<std::size_t> at = std::nullopt) const {
        return rowText(screen(at), r, from, to);
    }
    std::string listRow(int r, std::optional<std::size_t> at = std::nullopt) const {
        return row(r, 1, 42, at);
    }
    std::string songLine(int r, std::optional<std::size_t> at = std::nullopt) const {
        return row(r, 44, 80, at);
    }
    std::string screenText(std::optional<std::size_t> at = std::nullopt) const {
        std::string all;
        for (int r = 1; r <= screenRows; ++r) all += row(r, 1, screenColumns, at) + "\n";
        return all;
    }

    Harness h;
    FaultyOs os;
    RecordingTerminal terminal;
    std::unique_ptr<Program> program;
    fs::path runLog;
};

// FILE_ID.DIZ that cannot be created, written or closed ends the program with a runtime
// error before any archiver runs: every module is still there, and no FILE_ID.DIZ.
TEST_F(FaultCycle, FileIdDizThatCannotBeWrittenEndsTheProgramAndNoModuleGoes) {
    const struct {
        const char* what;
        KeyCode mark;
        WriteResult fault;
        int code;
        const char* line;
    } cases[] = {
        {"read-only directory",
         key::f1,
         {WriteResult::create, OsError::ofDos(dos::accessDenied)},
         5,
         "Runtime error 5 at creating FILE_ID.DIZ."},
        {"full disk",
         key::f3,
         {WriteResult::write, OsError::ofDos(dos::writeError)},
         101,
         "Runtime error 101 at writing FILE_ID.DIZ."},
        {"failed close",
         key::f2,
         {WriteResult::close, OsError::ofDos(dos::writeError)},
         101,
         "Runtime error 101 at closing FILE_ID.DIZ."},
    };
    const std::string song = modModule("Song", {"kick"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("song.mod", song);
        write("zeta.mod", song);
        os.writeFault = c.fault;
        terminal.strokes.clear();
        terminal.keys({c.mark, key::down, key::f2, key::enter, 'y'});
        auto e = run();
        ASSERT_TRUE(e.has_value()) << screenText();
        EXPECT_EQ(e->code, c.code);
        ASSERT_EQ(e->lines.size(), 1u);
        EXPECT_EQ(e->lines[0].text, c.line);
        EXPECT_TRUE(e->toStderr);
        EXPECT_EQ(terminal.suspends, 0) << "no archiver ran";
        EXPECT_EQ(runs(), "");
        EXPECT_EQ(h.modules.read("song.mod"), song);
        EXPECT_EQ(h.modules.read("zeta.mod"), song);
        EXPECT_FALSE(exists("FILE_ID.DIZ"));
        program = std::make_unique<Program>(os, terminal);
    }
}

// A module whose deletion fails after it was packed stays listed with its description, and
// the program does not take it for gone: the browser comes back, not the exit screen.
TEST_F(FaultCycle, AModuleThatCannotBeDeletedIsListedAgainWithItsDescription) {
    write("free.mod", modModule("Free", {"a"}));
    write("stuck.mod", modModule("Stuck", {"b"}));
    os.undeletable = "stuck.mod";
    terminal.keys({key::f2, key::down, key::tab});
    terminal.type("Still Here");
    terminal.keys({key::esc, key::f2, key::enter, 'y'});
    EXPECT_FALSE(run()) << "every file was marked for deletion, but one is left";
    EXPECT_EQ(runs(), "free.mod\nstuck.mod\n");
    EXPECT_FALSE(exists("free.mod"));
    EXPECT_TRUE(exists("stuck.mod"));
    EXPECT_TRUE(exists("stuck"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    ASSERT_EQ(program->records.size(), 1u);
    EXPECT_EQ(program->records[0].realName, "stuck.mod");
    EXPECT_EQ(row(3, 1, 14), "Files :      1") << screenText();
    EXPECT_EQ(listRow(12).substr(0, 16), "    STUCK    MOD") << screenText();
    EXPECT_EQ(row(22, 1, 21), "Author   : Still Here") << screenText();
    EXPECT_EQ(row(21, 1, 16), "Title    : Stuck");
}

// A listed module that is removed or replaced before it is probed: its title stays blank,
// its song text says why it cannot be opened, browsing goes on, and the next scan drops it
// while the other modules keep their descriptions.
TEST_F(FaultCycle, AModuleThatChangesAfterTheScanShowsWhyAndNothingEnds) {
    const struct {
        const char* what;
        void (*change)(const fs::path&);
        const char* songText;
        bool unreadable = false; // still there, so listed again; root reads it anyway
    } cases[] = {
        {"removed", [](const fs::path& f) { fs::remove(f); },
         "(cannot open: No such file or directory)"},
        {"replaced by a pipe",
         [](const fs::path& f) {
             fs::remove(f);
             ASSERT_EQ(mkfifo(f.c_str(), 0644), 0);
         },
         "(cannot open: not a regular file)"},
        {"replaced by a directory",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         "(cannot open: not a regular file)"},
        {"made unreadable", [](const fs::path& f) { fs::permissions(f, fs::perms::none); },
         "(cannot open: Permission denied)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unreadable && geteuid() == 0) continue;
        for (const char* name : {"alpha.mod", "beta.mod", "gamma.mod"})
            write(name, modModule(std::string("Title ") + name, {"sample"}));
        const fs::path beta = h.modules.path() / "beta.mod";
        os.changeAfterListing = [&] { c.change(beta); };
        terminal.strokes.clear();
        terminal.seen.clear();
        terminal.keys({key::tab});
        terminal.type("Alpha Author");
        terminal.keys({key::esc, key::down});
        const std::size_t onBeta = terminal.mark();
        // Keys still work, and a rescan lists the modules left, descriptions kept.
        terminal.keys({key::down, key::enter, 'y'});
        EXPECT_FALSE(run());

        EXPECT_EQ(row(3, 1, 14, onBeta), "Files :      3") << screenText(onBeta);
        EXPECT_EQ(listRow(12, onBeta).substr(0, 16), "    BETA     MOD") << screenText(onBeta);
        EXPECT_EQ(row(21, 1, 42, onBeta), "Title    :" + std::string(32, ' '));
        // The reason, over as many lines as it takes, and nothing after it.
        std::string shown;
        for (int r = 5; r <= 19 && songLine(r, onBeta) != std::string(37, ' '); ++r) {
            std::string text = songLine(r, onBeta).substr(4);
            text.erase(text.find_last_not_of(' ') + 1);
            shown += (shown.empty() ? "" : " ") + text;
        }
        EXPECT_EQ(shown, c.songText) << screenText(onBeta);

        const std::vector<std::string> left =
            c.unreadable ? std::vector<std::string>{"alpha.mod", "beta.mod", "gamma.mod"}
                         : std::vector<std::string>{"alpha.mod", "gamma.mod"};
        EXPECT_EQ(row(3, 1, 14), "Files :      " + std::to_string(left.size())) << screenText();
        std::vector<std::string> recorded;
        for (const auto& r : program->records) recorded.push_back(r.realName);
        EXPECT_EQ(recorded, left);
        EXPECT_EQ(program->records.at(0).author.str(), "Alpha Author");
        EXPECT_TRUE(exists("alpha.mod"));
        EXPECT_TRUE(exists("gamma.mod"));

        fs::permissions(h.modules.path(), fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(h.modules.path()))
            fs::remove_all(entry.path());
        program = std::make_unique<Program>(os, terminal);
    }
}

} // namespace
} // namespace bw::test
