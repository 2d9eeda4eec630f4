#include "e2e/program_in_terminal.h"

#include <fstream>
#include <stdexcept>

#include "support/module_builder.h"
#include "support/run_command.h"

namespace bw::test {

namespace fs = std::filesystem;

std::string settingsText(const std::string& archiver, const std::string& options,
                         const std::string& patterns) {
    return "; archiver program\n" + archiver + "\n\n; options\n" + options + "\n\n; patterns\n" +
           patterns + "\n\n; tail\n\n";
}

ProgramInTerminal::ProgramInTerminal() {
    programDir_ = modules_.path().string() + "-program";
    fs::create_directories(programDir_ / "xdg");
    fs::copy_file(fs::path(BW_BINARY_DIR) / "blurbwright", programDir_ / "blurbwright");
}

ProgramInTerminal::~ProgramInTerminal() {
    session_.reset();
    another_.reset();
    std::error_code ec;
    fs::remove_all(programDir_, ec);
}

void ProgramInTerminal::writeSettings(const std::string& text) {
    std::ofstream(programDir_ / "BLURBWRT.CFG", std::ios::binary) << text;
}

void ProgramInTerminal::writeModule(const std::string& name, const std::string& bytes) {
    modules_.write(name, bytes);
}

void ProgramInTerminal::writeDemo() {
    int status = -1;
    commandOutput({std::string(BW_BINARY_DIR) + "/mkdemo", modules_.path().string()}, &status);
    if (status != 0) throw std::runtime_error("mkdemo failed");
}

std::unique_ptr<TmuxSession> ProgramInTerminal::makeSession(TmuxOptions options) const {
    options.directory = modules_.path();
    // Keep the user's own settings out of the way.
    options.env.emplace_back("XDG_CONFIG_HOME", (programDir_ / "xdg").string());
    options.env.emplace_back("XDG_CONFIG_DIRS", (programDir_ / "etc-xdg").string());
    options.env.emplace_back("XDG_STATE_HOME", (programDir_ / "state").string());
    return std::make_unique<TmuxSession>(
        std::vector<std::string>{(programDir_ / "blurbwright").string()}, options);
}

TmuxSession& ProgramInTerminal::start(TmuxOptions options) {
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

std::string modModule(const std::string& title, const std::vector<std::string>& names) {
    Bytes b(1084);
    b.put(0, title.substr(0, 20));
    for (std::size_t i = 0; i < names.size() && i < 31; ++i)
        b.put(20 + 30 * i, names[i].substr(0, 22));
    b.put(1080, "M.K.");
    return b.str();
}

} // namespace bw::test
