#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace bw {

// Words of a settings value, split at blanks; a part in double quotes keeps its blanks.
std::vector<std::string> splitWords(std::string_view text);

// The archive's name: the real name without its last point and what follows.
std::string baseName(const std::string& realName);

// The archiver's arguments: the option words, the archive, the module, FILE_ID.DIZ, the tail
// words. File names that begin with '-' go as "./name" so none is taken for an option.
std::vector<std::string> archiverArguments(std::string_view options, std::string_view tail,
                                           const std::string& realName);

// Where the archiver is run from: a name holding '/' as it stands, else the first executable
// of that name in an absolute directory of PATH; empty when there is none.
std::string findProgram(Os& os, const std::string& program);

} // namespace bw
