#include "driver/program_run.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bw::test {

namespace fs = std::filesystem;

ProgramRun::ProgramRun() {
    programDir_ = modules.path().string() + "-program";
    stateHome_ = programDir_ / "state";
    fs::create_directories(programDir_ / "xdg");
    fs::create_directories(stateHome_);
    fs::copy_file(fs::path(BW_BINARY_DIR) / "blurbwright", programDir_ / "blurbwright");
}

ProgramRun::~ProgramRun() {
    std::error_code ec;
    fs::remove_all(programDir_, ec);
}

void ProgramRun::writeSettings(const std::string& text) const {
    std::ofstream(programDir_ / "BLURBWRT.CFG", std::ios::binary | std::ios::trunc) << text;
}

void ProgramRun::writeDefaultSettings() const {
    writeSettings("; archiver\nzip\n\n; options\n-q\n\n; patterns\n"
                  "*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR\n\n; tail\n\n");
}

RunResult ProgramRun::run(const std::vector<std::string>& args, const std::string& outFile) const {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFile.empty())
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        if (!v.starts_with("XDG_CONFIG_HOME=") && !v.starts_with("XDG_STATE_HOME=") &&
            !v.starts_with("XDG_CONFIG_DIRS="))
            environment.emplace_back(v);
    }
    for (const auto& [name, value] : env) environment.push_back(name + "=" + value);
    if (!env.contains("XDG_CONFIG_DIRS"))
        environment.push_back("XDG_CONFIG_DIRS=" + (programDir_ / "etc-xdg").string());
    environment.push_back("XDG_CONFIG_HOME=" + (programDir_ / "xdg").string());
    environment.push_back("XDG_STATE_HOME=" + stateHome_.string());
    std::vector<char*> envp, argv;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = (programDir_ / "blurbwright").string();
    argv.push_back(program.data());
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult result;
    if (err != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // Both pipes at once, so a child that fills one is never left waiting on it.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

} // namespace bw::test
