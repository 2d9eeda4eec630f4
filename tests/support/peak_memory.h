#pragma once

// The peak resident size of a process and how far some work raises it, read from /proc.
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace bw::test {

// A size field of /proc/self/status ("VmRSS:", "VmHWM:") in KiB, or -1.
inline long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// Starts the peak resident size again from the present size.
inline bool resetPeakResident() {
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

// How far the resident size rises above where it starts while `work` runs, in a child so that
// nothing else the caller holds counts; -1 if the work throws or the child fails.
template <class Work> long peakGrowthKb(Work work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // Free memory the caller left behind would take the work's first allocations unseen.
        malloc_trim(0);
        resetPeakResident();
        const long start = statusKb("VmRSS:");
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        long growth = statusKb("VmHWM:") - start;
        ssize_t n = write(fds[1], &growth, sizeof growth);
        _exit(n == sizeof growth ? 0 : 1);
    }
    close(fds[1]);
    long growth = -1;
    if (read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return growth;
}

} // namespace bw::test
