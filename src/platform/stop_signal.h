#pragma once

namespace bw {

// The stop signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT) that asked the program to end, noted by
// the terminal's handlers; 0 while none did. Every long wait looks at it.
int pendingStopSignal();
// Safe in a signal handler.
void noteStopSignal(int signal);
void clearStopSignal();

// SIGTSTP, noted by the terminal's handler; taking it clears it. Safe in a signal handler.
void noteSuspendRequest();
bool takeSuspendRequest();

// Ends the program with 128+N once stop signal N has come.
void honourStopSignal();

} // namespace bw
