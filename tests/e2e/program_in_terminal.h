#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/program_copy.h"
#include "support/settings_text.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace bw::test {

// A copy of the built program in a directory of its own, beside the settings a test gives it,
// started in a real terminal in a directory of modules.
class ProgramInTerminal {
  public:
    ProgramInTerminal() = default;
    ~ProgramInTerminal();

    // BLURBWRT.CFG beside the program copy; without it the program finds none.
    void writeSettings(const std::string& text) { copy_.writeSettings(text); }
    // Writes a module file into the directory of modules; a relative name such as
    // "rock/riff.mod" puts it in a folder there, made as needed.
    void writeModule(const std::string& name, const std::string& bytes);
    // An executable shell script (`body` after its #! line) beside the program copy, where a
    // test's settings name it as the archiver.
    void writeProgram(const std::string& name, const std::string& body) const;
    // Runs build/mkdemo into the directory of modules.
    void writeDemo();

    TmuxSession& start(TmuxOptions options = {});
    // A second Blurbwright on the same directory, beside the one start() ran.
    TmuxSession& startAnother(TmuxOptions options = {});
    TmuxSession& session() { return *session_; }
    const std::filesystem::path& modules() const { return modules_.path(); }
    const std::filesystem::path& programDir() const { return copy_.dir(); }
    bool moduleExists(const std::string& name) const;
    std::string readModule(const std::string& name) const;

  private:
    std::unique_ptr<TmuxSession> makeSession(TmuxOptions options) const;

    TempDir modules_;
    ProgramCopy copy_{modules_.path()};
    std::unique_ptr<TmuxSession> session_, another_;
};

// Runs a command with the arguments as they are (no shell) and returns what it printed.
std::string commandOutput(const std::vector<std::string>& args, int* status = nullptr);

// Waits until a row (1-based) holds `text` anywhere in it.
bool rowHas(const TmuxSession& s, int row, const std::string& text);
// Waits until the status on row 3, right of the path, holds `text`.
bool statusHas(const TmuxSession& s, const std::string& text);

// A 1084-byte MOD with a title, sample names and the "M.K." mark (4 channels).
std::string modModule(const std::string& title, const std::vector<std::string>& names);

} // namespace bw::test
