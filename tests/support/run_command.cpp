/*
 * Spawns a child process, collects what it prints through pipes and reports how it ended.
 * runCommand sets up the child's descriptors, environment and arguments, drain reads the pipes to
 * their end, and wait4 then reaps the child. The order matters: the parent closes its write ends
 * before reading, and finishes reading before it waits, since a child blocked on a full pipe would
 * never exit.
 */
#include "support/run_command.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bw::test {

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& given) {
    auto replaced = [&](std::string_view v) {
        for (const auto& g : given) {
            // The '=' is part of the compared prefix, so PATH=/x replaces PATH but leaves PATHEXT
            // alone. Each given entry must therefore hold an '='.
            std::string_view name = std::string_view(g).substr(0, g.find('=') + 1);
            if (v.starts_with(name)) return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) environment.emplace_back(*e);
    environment.insert(environment.end(), given.begin(), given.end());
    return environment;
}

// Takes over both read ends and closes each at its end of file. A negative errFd means there is no
// second pipe, and poll ignores a negative descriptor.
void drain(int outFd, int errFd, CommandOutput& result) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.output, &result.errors};
    int open = errFd < 0 ? 1 : 2;
    if (errFd < 0) fds[1].fd = -1;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Once the writers are gone a pipe may report POLLHUP without POLLIN; read must still
            // run then, to return 0 and end the loop.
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
}

} // namespace

CommandOutput runCommand(const CommandRun& run) {
    int outPipe[2], errPipe[2] = {-1, -1};
    if (pipe(outPipe) != 0 || (!run.errorsWithOutput && pipe(errPipe) != 0))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (run.outFile.empty())
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, run.outFile.c_str(), O_WRONLY, 0);
    // Copies the pipe's end and not descriptor 1, so joined errors still reach result.output when
    // outFile takes standard output.
    posix_spawn_file_actions_adddup2(&actions, run.errorsWithOutput ? outPipe[1] : errPipe[1], 2);
    // The child performs these actions in the order added, so the closes must follow the dup2
    // calls that copy the same descriptors.
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
        if (fd >= 0) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> environment = environmentWith(run.env);
    std::vector<char*> envp, argv;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end open, drain would never see end of file.
    close(outPipe[1]);
    if (errPipe[1] >= 0) close(errPipe[1]);
    CommandOutput result;
    if (err != 0) {
        close(outPipe[0]);
        if (errPipe[0] >= 0) close(errPipe[0]);
        return result;
    }
    drain(outPipe[0], errPipe[0], result);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKilobytes = usage.ru_maxrss;
    return result;
}

CommandOutput runCommand(const std::vector<std::string>& args) {
    return runCommand(CommandRun{args, {}, true});
}

// The name becomes part of a shell command line, so it must be a plain word.
bool haveProgram(const std::string& name) {
    return runCommand({"sh", "-c", "command -v " + name}).status == 0;
}

} // namespace bw::test
