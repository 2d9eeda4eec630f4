#pragma once

#include <cstdio>

#include "catalogue/tree_walk.h"
#include "program/program.h"

namespace bw {

enum class ListForm { tsv, json };
using ListScope = TreeScope;

// Prints one line for every file of the current directory that the settings admit, in the
// order of the list, reading the modules on a few threads and keeping no more than a window
// of them. A tree goes on depth first: a directory's files, then its subdirectories in byte
// order of their names, each name the path from the top. A directory that cannot be read,
// the top one too, and a file of it that cannot be looked at, is reported on standard error
// and passed over. Answers 1 when one was, else 0. Ends the program, as the browser would,
// when the settings fail or no file matches.
int listModules(Program& p, ListForm form, std::FILE* out, ListScope scope = ListScope::directory);

} // namespace bw
