/*
 * Runs a copy of the program in tmux over a temporary directory of modules. Tests write their
 * files first, then call start(), which must come before session() since that dereferences the
 * pointer start() fills. Both start functions build their session through makeSession, so two
 * programs share one directory and one set of settings paths.
 */
#include "e2e/program_in_terminal.h"

#include <fstream>
#include <stdexcept>

#include "support/module_builder.h"
#include "support/run_command.h"

namespace bw::test {

ProgramInTerminal::~ProgramInTerminal() {
    // Both sessions end here, while the directories they run in still exist.
    session_.reset();
    another_.reset();
}

void ProgramInTerminal::writeModule(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((modules_.path() / name).parent_path());
    modules_.write(name, bytes);
}

void ProgramInTerminal::writeProgram(const std::string& name, const std::string& body) const {
    const std::filesystem::path file = copy_.dir() / name;
    // The unnamed stream closes at the end of this statement, so the script is complete before it
    // becomes executable.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

void ProgramInTerminal::writeDemo() {
    int status = -1;
    commandOutput({std::string(BW_BINARY_DIR) + "/mkdemo", modules_.path().string()}, &status);
    if (status != 0) throw std::runtime_error("mkdemo failed");
}

std::unique_ptr<TmuxSession> ProgramInTerminal::makeSession(TmuxOptions options) const {
    // Replaces any directory the caller put in the options.
    options.directory = modules_.path();
    // Keep the user's own settings out of the way.
    options.env.emplace_back("XDG_CONFIG_HOME", copy_.configHome().string());
    options.env.emplace_back("XDG_CONFIG_DIRS", (copy_.dir() / "etc-xdg").string());
    options.env.emplace_back("XDG_STATE_HOME", copy_.stateHome().string());
    return std::make_unique<TmuxSession>(std::vector<std::string>{copy_.program()}, options);
}

TmuxSession& ProgramInTerminal::start(TmuxOptions options) {
    // A second call destroys the earlier session, so references to it no longer hold.
    session_ = makeSession(std::move(options));
    return *session_;
}

TmuxSession& ProgramInTerminal::startAnother(TmuxOptions options) {
    another_ = makeSession(std::move(options));
    return *another_;
}

bool ProgramInTerminal::moduleExists(const std::string& name) const {
    return modules_.exists(name);
}

std::string ProgramInTerminal::readModule(const std::string& name) const {
    return modules_.read(name);
}

std::string commandOutput(const std::vector<std::string>& args, int* status) {
    CommandOutput result = runCommand(args);
    if (status) *status = result.status;
    return result.output;
}

bool rowHas(const TmuxSession& s, int row, const std::string& text) {
    return s.waitFor([&](const PaneRows& rows) { return contains(rows.at(row - 1), text); });
}

bool statusHas(const TmuxSession& s, const std::string& text) {
    return s.waitFor([&](const PaneRows& rows) {
        // A shorter row counts as not there yet; substr would throw beyond its end.
        return rows.at(2).size() > 45 && contains(rows.at(2).substr(45), text);
    });
}

std::string modModule(const std::string& title, const std::vector<std::string>& names) {
    Bytes b(1084);
    b.put(0, title.substr(0, 20));
    // Each name has a 30-byte record: the second starts at 50, the 31st at 920. Names beyond 31
    // are dropped.
    for (std::size_t i = 0; i < names.size() && i < 31; ++i)
        b.put(20 + 30 * i, names[i].substr(0, 22));
    b.put(1080, "M.K.");
    return b.str();
}

} // namespace bw::test
