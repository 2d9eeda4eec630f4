#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "program/program.h"

namespace bw {

enum class ArchiverRun {
    packed,    // the archiver ran and ended with exit status 0; the module is still there
    deleted,   // packed, and the module asked to go is gone
    failed,    // it ran but failed or was killed: the batch goes on, the module stays
    notStarted // it could not be started at all: the program ends
};

// Writes FILE_ID.DIZ for the record (its name must be free), runs the archiver on the module
// and FILE_ID.DIZ with the terminal handed back, and deletes FILE_ID.DIZ again. With
// `deleteModule`, a packed module is deleted too, unless the run changed or replaced it or
// its archive does not hold it byte for byte.
ArchiverRun runArchiver(Program& p, std::string_view program, std::string_view options,
                        std::string_view tail, SongRecord& record, bool deleteModule);

// The run itself: FILE_ID.DIZ written for the record, the archiver run with `args` and the
// terminal handed back, a failure said below its output, FILE_ID.DIZ deleted again; then
// `afterRun`, still on the normal screen, decides the outcome from the run's. `beforeRun`, once
// the terminal is handed back, may say (as failed) that the archiver must not run at all.
ArchiverRun runWithFileIdDiz(Program& p, const std::string& program,
                             const std::vector<std::string>& args, SongRecord& record,
                             const std::function<ArchiverRun(ArchiverRun)>& afterRun,
                             const std::function<ArchiverRun()>& beforeRun = {});

// Says why a run failed on the normal screen, below the archiver's output, and waits there.
void reportFailure(Program& p, const std::string& line);

// Ends the program with "PROGRAM not found!", PROGRAM as the settings name it.
[[noreturn]] void exitArchiverNotFound(Program& p);

// Deletes the record's module file; true when it was deleted.
bool deleteModuleFile(Program& p, const SongRecord& record);

} // namespace bw
