#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/file_table.h"

namespace bw {

// Where the browser stands in the collection and what it keeps of the places it left.
struct WalkState {
    std::string start; // the start directory's real path; empty before the first scan
    std::string shown; // the current directory as walked, links kept as their paths (row 2)
    // Inside a pack: the archive's real name in the current directory; empty outside one.
    std::string pack;
    std::string packShown; // its short name, "PACK.ZIP"
    // The marks of the directories left, by real path: each marked file's real name and mark.
    std::map<std::string, std::vector<std::pair<std::string, TagMark>>> marks;
    // Descriptions of directories left that could not be saved, in the kept file's form, for
    // standard error at the end.
    std::string unsavedLeft;
};

} // namespace bw
