#include "platform/stop_signal.h"

#include <csignal>

#include "platform/program_exit.h"

namespace bw {

namespace {

// A signal handler can only reach a static.
volatile std::sig_atomic_t pending = 0;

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

void honourStopSignal() {
    if (int signal = pending) throw ProgramExit{128 + signal, {}};
}

} // namespace bw
