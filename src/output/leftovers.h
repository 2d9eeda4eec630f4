#pragma once

#include <string>
#include <vector>

#include "program/program.h"

namespace bw {

// The files a batch writes for a moment (the FILE_ID.DIZ an archiver packs, the copy of an
// archive being updated) are recorded in the state directory while they stand, so that the
// ones a killed run left are known for the program's own and no file of the user's is ever
// taken for one.

// Records `path` (made absolute) as the program's until it is forgotten; with `exact`, only
// the file as it is now (its identity), for one that nothing else writes.
void noteLeftover(Program& p, const std::string& path, bool exact = false);
void forgetLeftover(Program& p, const std::string& path);

// Removes what a killed run recorded and left in `folder` (absolute; empty for the current
// one), whose lock the caller holds, and forgets those records; a line for each file removed
// ("Removed .~song.zip, left by a stopped run").
std::vector<std::string> clearLeftovers(Program& p, const std::string& folder = {});

} // namespace bw
