#pragma once

#include <string>

namespace bw {

// "ncurses 6.4.20221231": the curses the program was built with.
std::string cursesVersion();

} // namespace bw
