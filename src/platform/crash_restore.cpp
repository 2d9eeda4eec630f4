#include "platform/crash_restore.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace bw {

namespace {

// A signal handler can reach only statics: everything it writes is prepared here beforehand.
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int signalCount = sizeof crashSignals / sizeof crashSignals[0];
constexpr size_t maxBytes = 512;
char restoreBytes[maxBytes];
size_t restoreLength = 0;
int restoreFd = -1;
termios restoreModes;
bool haveModes = false;
std::atomic<bool> armed{false};
struct sigaction previous[signalCount];
// A stack of its own, so a stack that overflowed can still be given back.
alignas(16) char handlerStack[64 * 1024];

void giveTerminalBack() {
    if (!armed.exchange(false)) return;
    size_t at = 0;
    while (at < restoreLength) {
        ssize_t n = write(restoreFd, restoreBytes + at, restoreLength - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
    if (haveModes) tcsetattr(restoreFd, TCSANOW, &restoreModes);
}

extern "C" void onCrash(int signal, siginfo_t*, void*) {
    const int saved = errno;
    giveTerminalBack();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Delivered once this handler returns (a fault is also met again by the same instruction).
    raise(signal);
    errno = saved;
}

bool isOurs(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == onCrash;
}

} // namespace

void armCrashRestore(int fd, std::string_view bytes, const termios* shellModes) {
    disarmCrashRestore();
    restoreLength = bytes.size() < maxBytes ? bytes.size() : maxBytes;
    std::memcpy(restoreBytes, bytes.data(), restoreLength);
    restoreFd = fd;
    haveModes = shellModes != nullptr;
    if (haveModes) restoreModes = *shellModes;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own{};
        own.ss_sp = handlerStack;
        own.ss_size = sizeof handlerStack;
        sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signalCount; ++i) sigaction(crashSignals[i], &action, &previous[i]);
    armed = true;
}

void disarmCrashRestore() {
    if (!armed.exchange(false)) return;
    // Another handler set since stays.
    for (int i = 0; i < signalCount; ++i)
        if (isOurs(crashSignals[i])) sigaction(crashSignals[i], &previous[i], nullptr);
}

} // namespace bw
