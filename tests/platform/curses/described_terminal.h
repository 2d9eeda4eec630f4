#pragma once

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include "platform/curses/terminal_codes.h"

namespace bw::test {

// The terminfo description of `term` set up as the current terminal, without a screen, and
// its codes read for an 80x25 terminal.
struct DescribedTerminal {
    explicit DescribedTerminal(const char* term) {
        int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        int error = 0;
        ok = setupterm(term, fd, &error) == OK;
        close(fd);
        if (ok) {
            codes.read(screenRows, screenColumns);
            // Its own description, as another set up after it becomes the current one.
            description = cur_term;
        }
    }
    ~DescribedTerminal() {
        if (description) del_curterm(description);
    }
    DescribedTerminal(const DescribedTerminal&) = delete;
    DescribedTerminal& operator=(const DescribedTerminal&) = delete;

    bool ok = false;
    TERMINAL* description = nullptr;
    TerminalCodes codes;
};

} // namespace bw::test
