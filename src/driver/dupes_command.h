#pragma once

#include <cstdio>

#include "driver/list_command.h"
#include "program/program.h"

namespace bw {

// Prints the groups of admitted files that hold the same module, over the current directory
// or the tree below it, walked as a listing walks it: a line for each module of a group (or
// one JSON object a group), a blank line between groups; modules without a duplicate are not
// printed. What cannot be read is named on standard error and passed over. Answers 1 when
// anything was, else 0. Ends the program, as the browser would, when the settings fail.
int listDuplicates(Program& p, ListForm form, std::FILE* out, ListScope scope);

} // namespace bw
