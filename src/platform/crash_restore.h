#pragma once

#include <string_view>
#include <termios.h>

namespace bw {

// Gives the terminal back when the program crashes (SIGSEGV, SIGBUS outside the guarded
// mappings, SIGFPE, SIGILL, SIGABRT): the handler writes bytes prepared while the terminal was
// taken, puts back the terminal modes the shell had and raises the signal again, so the exit
// status and a core dump stay what they would have been.
void armCrashRestore(int fd, std::string_view bytes, const termios* shellModes);
void disarmCrashRestore();

} // namespace bw
