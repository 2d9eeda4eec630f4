#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace bw {

// Words of a settings value, split at blanks; a part in double quotes keeps its blanks.
std::vector<std::string> splitWords(std::string_view text);

// The module's base name: the real name without its last point and what follows.
std::string baseName(const std::string& realName);

// The extension an archiver gives its archives, where it is known ("zip" ".zip", ...); empty
// for another. Only the program's file name counts, not its directory.
std::string_view archiveExtension(std::string_view program);

// The archive's name as the archiver gets it: the base name, with the archiver's own extension
// added when the base holds a point, so that the archiver does not take its last part for one.
std::string archiveName(std::string_view program, const std::string& realName);

// The file the archiver will write into, where its name is known; empty otherwise.
std::string archiveFile(std::string_view program, const std::string& realName);

// The file to look into after a run: the known file, else the name the archiver was given.
std::string packedArchive(std::string_view program, const std::string& realName);

// The archiver's arguments: the option words, the archive, the module, FILE_ID.DIZ, the tail
// words. File names that begin with '-' go as "./name" so none is taken for an option.
std::vector<std::string> archiverArguments(std::string_view program, std::string_view options,
                                           std::string_view tail, const std::string& realName);

// The arguments that put FILE_ID.DIZ alone into the archive of the full name `archive`.
std::vector<std::string> dizIntoArchiveArguments(std::string_view options, std::string_view tail,
                                                 const std::string& archive);

struct FoundProgram {
    std::string path; // empty when none was found
    OsError error;    // why not: DOS 2 none of that name, 5 one that may not be run
};

// Where the archiver is run from: a name holding '/' as it stands, else the first executable
// of that name in an absolute directory of PATH. A file of that name that may not be run
// makes the reason 5, as a shell says "Permission denied".
FoundProgram findProgram(Os& os, const std::string& program);

} // namespace bw
