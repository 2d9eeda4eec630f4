#pragma once

#include <string>

#include "driver/list_command.h"

namespace bw {

struct CommandLine {
    enum class Action { browse, help, version, list, dupes, forget };
    Action action = Action::browse;
    ListForm form = ListForm::tsv;
    ListScope scope = ListScope::directory; // -r: the whole tree
    std::string directory;                  // empty for the current one
    std::string error;                      // a fault of the command line, one line that names it
};

// The options in the usual way: short and long ones, long ones by any unique prefix, `--`
// ends them, and options and the directory may come in any order.
CommandLine parseCommandLine(int argc, char* const argv[]);

} // namespace bw
