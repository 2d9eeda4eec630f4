#include "output/archiver_run.h"

#include <string>

#include "output/archiver_command.h"
#include "output/file_id_diz.h"
#include "platform/console_layer.h"
#include "platform/program_exit.h"
#include "player/playing_control.h"

namespace bw {

namespace {

RunResult startArchiver(Program& p, const std::string& program, std::string_view options,
                        std::string_view tail, const SongRecord& record) {
    std::string path = findProgram(p.os, program);
    // Never fall back to the bare name: that would run a file of the current directory.
    if (path.empty()) return {dos::fileNotFound, 0, 0};
    return p.os.runProgram(path, archiverArguments(options, tail, record.realName));
}

// Says why a run failed on the normal screen, below the archiver's output, and waits there.
void reportFailure(Program& p, const std::string& line) {
    beep(p);
    p.console.terminal().suspendedMessage(line);
    p.console.terminal().waitSuspendedKey();
}

void deleteFileIdDiz(Program& p) {
    int error = p.os.deleteFile(fileIdDiz);
    // An archiver that moves the files it packs has removed it already.
    if (error != 0 && error != dos::fileNotFound) runtimeError(error, "deleting FILE_ID.DIZ");
}

} // namespace

ArchiverRun runArchiver(Program& p, std::string_view program, std::string_view options,
                        std::string_view tail, SongRecord& record) {
    writeFileIdDiz(p, record);
    const std::string name(program);
    Terminal& terminal = p.console.terminal();
    stopPlaying(p);
    terminal.suspend();
    ArchiverRun outcome = ArchiverRun::packed;
    try {
        RunResult run = startArchiver(p, name, options, tail, record);
        if (run.dosError != 0) {
            reportFailure(p, "Doserror " + std::to_string(run.dosError));
            outcome = ArchiverRun::notStarted;
        } else if (run.signal != 0) {
            reportFailure(p, name + " was ended by signal " + std::to_string(run.signal));
            outcome = ArchiverRun::failed;
        } else if (run.exitStatus != 0) {
            reportFailure(p, name + " failed with exit code " + std::to_string(run.exitStatus));
            outcome = ArchiverRun::failed;
        }
    } catch (const ProgramExit&) {
        // Ended by a signal while the failure waited for its key: no FILE_ID.DIZ stays behind.
        p.os.deleteFile(fileIdDiz);
        throw;
    }
    terminal.resume();
    deleteFileIdDiz(p);
    return outcome;
}

void exitArchiverNotFound(Program& p) {
    p.console.setWindow(1, 1, screenColumns, screenRows);
    p.console.attr = 15;
    p.console.clearWindow();
    // Back to the start-up text mode, which also resets the attribute.
    p.console.restorePalette();
    p.console.attr = 7;
    p.songText = SongTextBuffer{};
    p.records.clear();
    const std::string line = p.settings.archiverProgram.str() + " not found!";
    p.console.write(line);
    p.console.endLine();
    endProgram(0, {{7, line}});
}

bool deleteModuleFile(Program& p, const SongRecord& record) {
    return p.os.deleteFile(record.realName) == 0;
}

} // namespace bw
