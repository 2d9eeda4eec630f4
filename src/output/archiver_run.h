#pragma once

#include <string_view>

#include "model/program.h"

namespace bw {

enum class ArchiverRun {
    packed,    // the archiver ran and ended with exit status 0
    failed,    // it ran but failed or was killed: the batch goes on, the module stays
    notStarted // it could not be started at all: the program ends
};

// Writes FILE_ID.DIZ for the record, runs the archiver on the module and FILE_ID.DIZ with the
// terminal handed back, and deletes FILE_ID.DIZ again.
ArchiverRun runArchiver(Program& p, std::string_view program, std::string_view options,
                        std::string_view tail, SongRecord& record);

// Ends the program with "PROGRAM not found!", PROGRAM as the settings name it.
[[noreturn]] void exitArchiverNotFound(Program& p);

// Deletes the record's module file; true when it was deleted.
bool deleteModuleFile(Program& p, const SongRecord& record);

} // namespace bw
