#include "e2e/program_in_terminal.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/module_builder.h"

extern char** environ;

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

TmuxSession& ProgramInTerminal::start(TmuxOptions options) {
    options.directory = modules_.path();
    // Keep the user's own settings out of the way.
    options.env.emplace_back("XDG_CONFIG_HOME", (programDir_ / "xdg").string());
    session_ = std::make_unique<TmuxSession>(
        std::vector<std::string>{(programDir_ / "blurbwright").string()}, options);
    return *session_;
}

bool ProgramInTerminal::moduleExists(const std::string& name) const {
    return modules_.exists(name);
}

std::string ProgramInTerminal::readModule(const std::string& name) const {
    return modules_.read(name);
}

std::string commandOutput(const std::vector<std::string>& args, int* status) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (err == 0) {
        char buf[4096];
        for (;;) {
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    int st = 0;
    if (err == 0)
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    if (status) *status = (err == 0 && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
    return out;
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
