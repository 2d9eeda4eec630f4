#pragma once

#include <cstdio>

#include "model/program.h"

namespace bw {

enum class ListForm { tsv, json };

// Prints one line for every file of the current directory that the settings admit, in the
// order of the list, reading each module and dropping what it read before the next. Ends the
// program, as the browser would, when the settings fail or no file matches.
void listModules(Program& p, ListForm form, std::FILE* out);

} // namespace bw
