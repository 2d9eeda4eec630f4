#include "output/archiver_run.h"

#include <string>

#include "archives/archive_members.h"
#include "catalogue/kept_descriptions.h"
#include "file_id_diz/diz_writing.h"
#include "output/archiver_command.h"
#include "output/leftovers.h"
#include "output/normal_screen.h"
#include "platform/console_layer.h"
#include "platform/program_exit.h"
#include "platform/stop_signal.h"
#include "program/playing_control.h"
#include "program/screen_layout.h"

namespace bw {

namespace {

RunResult startArchiver(Program& p, const std::string& program,
                        const std::vector<std::string>& args) {
    FoundProgram found = findProgram(p.os, program);
    // Never fall back to the bare name: that would run a file of the current directory.
    if (found.path.empty()) return {found.error, 0, 0};
    return p.os.runProgram(found.path, args);
}

// A module packed by a run that left it as it was, and that its archive holds whole, is
// deleted; one the run changed or replaced (it was the archive itself) stays.
ArchiverRun deleteIfUnchanged(Program& p, const std::string& program, const SongRecord& record,
                              const std::optional<FileIdentity>& before) {
    std::optional<FileIdentity> after = p.os.fileIdentity(record.realName);
    // An archiver that moves the files it packs has removed it already.
    if (!after) return ArchiverRun::deleted;
    if (!before || *after != *before) {
        waitOnNormalScreen(p, record.realName + " was changed by " + program + "; kept");
        return ArchiverRun::packed;
    }
    // An exit status of 0 proves nothing: the module goes only once its archive is seen to
    // hold it whole.
    const std::string archive = packedArchive(program, record.realName);
    // A stop signal or a key ends the check at once, and the module stays.
    if (Fault fault = archiveHoldsFile(p.os, archive, record.realName, checkAbandoned(p))) {
        reportFailure(p, record.realName + " kept: " + archive + " " + fault.text());
        return ArchiverRun::packed;
    }
    // Told to stop meanwhile: no module goes after that.
    honourStopSignal();
    return deleteModuleFile(p, record) ? ArchiverRun::deleted : ArchiverRun::packed;
}

// Gone, and so its record as the program's.
void deleteFileIdDiz(Program& p) {
    OsError error = p.os.deleteFile(fileIdDiz);
    // An archiver that moves the files it packs has removed it already.
    if (error && error.dosCode() != dos::fileNotFound)
        runtimeError(error.dosCode(), "deleting FILE_ID.DIZ");
    forgetLeftover(p, std::string(fileIdDiz));
}

} // namespace

void reportFailure(Program& p, const std::string& line) {
    beep(p.console);
    waitOnNormalScreen(p, line);
}

ArchiverRun runArchiver(Program& p, std::string_view program, std::string_view options,
                        std::string_view tail, SongRecord& record, bool deleteModule) {
    const std::optional<FileIdentity> before = p.os.fileIdentity(record.realName);
    const std::string name(program);
    return runWithFileIdDiz(p, name, archiverArguments(program, options, tail, record.realName),
                            record, [&](ArchiverRun outcome) {
                                if (outcome == ArchiverRun::packed && deleteModule)
                                    return deleteIfUnchanged(p, name, record, before);
                                return outcome;
                            });
}

ArchiverRun runWithFileIdDiz(Program& p, const std::string& name,
                             const std::vector<std::string>& args, SongRecord& record,
                             const std::function<ArchiverRun(ArchiverRun)>& afterRun,
                             const std::function<ArchiverRun()>& beforeRun) {
    writeFileIdDiz(p.os, record);
    // Known for this program's while it stands, should the run be killed.
    noteLeftover(p, std::string(fileIdDiz), true);
    stopPlaying(p);
    p.console.suspendTerminal();
    ArchiverRun outcome = ArchiverRun::packed;
    try {
        if (beforeRun && (outcome = beforeRun()) != ArchiverRun::packed) {
            deleteFileIdDiz(p);
            p.console.resumeTerminal();
            return outcome;
        }
        RunResult run = startArchiver(p, name, args);
        // A stop signal while it ran ends the batch here, FILE_ID.DIZ removed below.
        honourStopSignal();
        if (run.error) {
            reportFailure(p, "Doserror " + std::to_string(run.error.dosCode()));
            outcome = ArchiverRun::notStarted;
        } else if (run.signal != 0) {
            reportFailure(p, name + " was ended by signal " + std::to_string(run.signal));
            outcome = ArchiverRun::failed;
        } else if (run.exitStatus != 0) {
            reportFailure(p, name + " failed with exit code " + std::to_string(run.exitStatus));
            outcome = ArchiverRun::failed;
        }
        // Before the module goes: a FILE_ID.DIZ that cannot be deleted ends the program first.
        deleteFileIdDiz(p);
        outcome = afterRun(outcome);
    } catch (const ProgramExit&) {
        // Ended by a signal while the archiver ran or a message waited for its key: no
        // FILE_ID.DIZ stays behind.
        (void)p.os.deleteFile(fileIdDiz);
        forgetLeftover(p, std::string(fileIdDiz));
        throw;
    }
    p.console.resumeTerminal();
    return outcome;
}

void exitArchiverNotFound(Program& p) {
    clearWholeScreen(p.console, attr::white);
    // Back to the start-up text mode, which also resets the attribute.
    p.console.restorePalette();
    p.console.attr = attr::textMode;
    p.songText = SongTextBuffer{};
    p.unsavedAtExit = keepBeforeExit(p);
    p.records.clear();
    const std::string line = p.settings.archiverProgram.str() + " not found!";
    p.console.write(line);
    p.console.endLine();
    endProgram(0, {{7, line}});
}

bool deleteModuleFile(Program& p, const SongRecord& record) {
    return !p.os.deleteFile(record.realName);
}

} // namespace bw
