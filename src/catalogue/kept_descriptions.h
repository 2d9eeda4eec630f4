#pragma once

#include <string>
#include <vector>

#include "model/bounded_string.h"
#include "platform/os.h"

namespace bw {

// The file that keeps the descriptions typed for the modules of `directory`.
std::string keptFilePath(Os& os, const std::string& directory);

struct KeptDescription {
    std::string realName;
    int occurrence = 1; // the n-th entry of that real name in list order, from 1
    BoundedString<32> author;
    BoundedString<32> style;
    BoundedString<40> comment;
    BoundedString<8> date;
};

// The descriptions kept for `directory`; `notice` says what was wrong with a file that could
// be used only in part.
std::vector<KeptDescription> readKeptDescriptions(Os& os, const std::string& directory,
                                                  std::string& notice);

// Removes the descriptions kept for `directory`; false with `error` when they stay.
bool forgetKeptDescriptions(Os& os, const std::string& directory, std::string& error);

} // namespace bw
