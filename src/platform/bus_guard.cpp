#include "platform/bus_guard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace bw {

namespace {

// What the signal handler needs lives in statics: a handler can reach nothing else. A few
// mappings are open at a time; one past these goes unguarded.
constexpr int guardSlots = 16;
std::atomic<uintptr_t> guardedStart[guardSlots];
std::atomic<uintptr_t> guardedEnd[guardSlots];
uintptr_t pageSize = 0;
struct sigaction previousAction;

extern "C" void onBusError(int, siginfo_t* info, void*) {
    if (zeroGuardedPage(info->si_addr)) return;
    // Not a guarded page: the fault it always was, once the read is made again.
    sigaction(SIGBUS, &previousAction, nullptr);
}

void installHandler() {
    if (pageSize != 0) return;
    pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previousAction);
}

} // namespace

bool zeroGuardedPage(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (int i = 0; i < guardSlots; ++i) {
        uintptr_t start = guardedStart[i].load(), end = guardedEnd[i].load();
        if (start == 0 || at < start || at >= end) continue;
        void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
        // The read is made again and finds zeros.
        return mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
               MAP_FAILED;
    }
    return false;
}

void guardMapping(const void* start, std::size_t length) {
    installHandler();
    const auto from = reinterpret_cast<uintptr_t>(start);
    for (int i = 0; i < guardSlots; ++i) {
        if (guardedStart[i].load() != 0) continue;
        guardedEnd[i].store(from + length);
        guardedStart[i].store(from);
        return;
    }
}

void unguardMapping(const void* start) {
    const auto from = reinterpret_cast<uintptr_t>(start);
    for (int i = 0; i < guardSlots; ++i)
        if (guardedStart[i].load() == from) {
            guardedStart[i].store(0);
            guardedEnd[i].store(0);
        }
}

} // namespace bw
