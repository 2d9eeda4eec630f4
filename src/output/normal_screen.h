#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program/program.h"

namespace bw {

constexpr const char* pressAnyKey = "Press any key to go on.";

// While the terminal is handed back: the line below what the archiver printed, the key prompt,
// and the wait for one whole key stroke.
void waitOnNormalScreen(Program& p, const std::string& line);

// The same from the program's own screen: the terminal is handed back for it and taken again.
void noticeOnNormalScreen(Program& p, const std::string& line);

// For a check that reads an archive while the terminal is handed back: a stop signal ends it,
// and so does a key typed meanwhile (the terminal is asked at most every 20 ms).
std::function<bool()> checkAbandoned(Program& p);

// Lines left on the normal screen without a wait, where the user finds them with the
// archivers' output.
void leaveOnNormalScreen(Program& p, const std::vector<std::string>& lines);

} // namespace bw
