/*
 * Joins the version macros of the curses header, fixed at compile time.
 */
#include "platform/curses/curses_version.h"

#include <curses.h>

namespace bw {

std::string cursesVersion() {
    return std::string("ncurses ") + NCURSES_VERSION + "." + std::to_string(NCURSES_VERSION_PATCH);
}

} // namespace bw
