/*
 * Two static flags carry signals to ordinary code that polls them: a stop signal stays until
 * cleared, a suspend request only until taken.
 */
#include "platform/stop_signal.h"

#include <csignal>

#include "platform/program_exit.h"

namespace bw {

namespace {

// A signal handler can only reach a static.
volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t suspendAsked = 0;

} // namespace

int pendingStopSignal() {
    return pending;
}

void noteStopSignal(int signal) {
    pending = signal;
}

void clearStopSignal() {
    pending = 0;
}

void noteSuspendRequest() {
    suspendAsked = 1;
}

bool takeSuspendRequest() {
    if (!suspendAsked) return false;
    suspendAsked = 0;
    return true;
}

void honourStopSignal() {
    // Read once, so the number tested is the one thrown: 15 gives 143.
    if (int signal = pending) throw ProgramExit{128 + signal, {}};
}

} // namespace bw
