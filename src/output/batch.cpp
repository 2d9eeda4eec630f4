#include "output/batch.h"

#include <vector>

#include "catalogue/kept_descriptions.h"
#include "file_id_diz/diz_writing.h"
#include "output/archiver_command.h"
#include "output/archiver_run.h"
#include "output/batch_lock.h"
#include "output/diz_backups.h"
#include "output/leftovers.h"
#include "output/normal_screen.h"
#include "output/packed_update.h"
#include "platform/program_exit.h"
#include "platform/stop_signal.h"
#include "program/playing_control.h"
#include "program/screen_layout.h"

namespace bw {

namespace {

// An archive of the known name that is there already, the user's or this batch's: empty when
// there is none.
std::string archiveInTheWay(Program& p, const SongRecord& record) {
    std::string archive = archiveFile(p.settings.archiverProgram.view(), record.realName);
    return !archive.empty() && p.os.fileExists(archive) ? archive : "";
}

// Why the module cannot be handed to the archiver, which would pack FILE_ID.DIZ alone.
Fault moduleNotThere(Program& p, const SongRecord& record) {
    int64_t size = 0;
    if (!p.os.regularFileSize(record.realName, size)) return {};
    return Fault(record.realName,
                 p.os.fileExists(record.realName) ? "is not a regular file" : "is gone");
}

// Packs one marked module; true when a module marked for deletion is gone afterwards.
bool carryOut(Program& p, TagMark tag, SongRecord& record, DizBackups& kept) {
    const Settings& s = p.settings;
    switch (tag) {
    case tagCompress:
    case tagCompressDelete: {
        // A packed module's archive takes the new FILE_ID.DIZ; an archive is never deleted.
        if (!record.member.empty()) {
            freeFileIdDizName(p, kept);
            if (putDizIntoArchive(p, record) == ArchiverRun::notStarted) exitArchiverNotFound(p);
            return false;
        }
        if (Fault fault = moduleNotThere(p, record)) {
            noticeOnNormalScreen(p, fault.what() + " " + fault.why() + "; not packed");
            return false;
        }
        if (std::string archive = archiveInTheWay(p, record); !archive.empty()) {
            noticeOnNormalScreen(p,
                                 archive + " already exists; " + record.realName + " not packed");
            return false;
        }
        freeFileIdDizName(p, kept);
        ArchiverRun run = runArchiver(p, s.archiverProgram.view(), s.archiverOptions.view(),
                                      s.archiverTail.view(), record, tag == tagCompressDelete);
        if (run == ArchiverRun::notStarted) exitArchiverNotFound(p);
        return run == ArchiverRun::deleted;
    }
    case tagDizOnly:
        freeFileIdDizName(p, kept);
        writeFileIdDiz(p.os, record);
        kept.lyingFor = record.realName;
        return false;
    default:
        return false;
    }
}

bool anyMarked(const Program& p) {
    for (int i = 1; i <= p.state.fileCount; ++i)
        if (p.table[i].tag != tagNone) return true;
    return false;
}

} // namespace

bool executeBatch(Program& p) {
    FileLock lock;
    if (anyMarked(p) && !waitForBatchLock(p, lock)) return false;
    // The archiver may delete the module that plays.
    stopPlaying(p);

    clearWholeScreen(p.console);

    const int count = p.state.fileCount;
    std::vector<bool> gone(count + 1, false);
    int markedForDeletion = 0, deleted = 0;
    DizBackups kept;
    // What a killed run left here is removed first, so it is never taken for the user's.
    std::vector<std::string> cleared =
        anyMarked(p) ? clearLeftovers(p) : std::vector<std::string>{};
    try {
        for (int i = 1; i <= count; ++i) {
            // Nothing more starts once the program was told to stop.
            honourStopSignal();
            TagMark tag = p.table[i].tag;
            if (tag == tagCompressDelete) ++markedForDeletion;
            gone[i] = carryOut(p, tag, p.records[i - 1], kept);
            if (gone[i]) {
                ++deleted;
                // Gone from disk, so its kept entry is dropped before anything else.
                keepDescriptions(p);
            }
        }
    } catch (ProgramExit& e) {
        // The user's FILE_ID.DIZ goes back, and the shell is told where the others are.
        for (auto& line : putBackKept(p, kept)) e.lines.push_back({7, std::move(line)});
        throw;
    } catch (...) {
        putBackKept(p, kept);
        throw;
    }
    std::vector<std::string> lines = putBackKept(p, kept);
    lines.insert(lines.begin(), cleared.begin(), cleared.end());
    leaveOnNormalScreen(p, lines);

    // Below the start directory, or beside folders, the browser goes on.
    if (count > 0 && markedForDeletion == count && deleted == count && p.state.folderCount == 0 &&
        p.atStart())
        requestExitScreen();

    // Only the modules really deleted lose their records; the next scan matches the rest to
    // the files by name.
    std::vector<SongRecord> left;
    left.reserve(p.records.size());
    for (int i = 1; i <= count; ++i)
        if (!gone[i]) left.push_back(std::move(p.records[i - 1]));
    p.records = std::move(left);
    p.state.currentIndex = 1;
    p.songText = SongTextBuffer{};
    return true;
}

} // namespace bw
