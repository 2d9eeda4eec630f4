#include "output/batch.h"

#include <vector>

#include "output/archiver_run.h"
#include "output/file_id_diz.h"
#include "platform/program_exit.h"
#include "player/playing_control.h"

namespace bw {

namespace {

// Packs one marked module; true when a module marked for deletion is gone afterwards.
bool carryOut(Program& p, TagMark tag, SongRecord& record) {
    const Settings& s = p.settings;
    switch (tag) {
    case tagCompress:
    case tagCompressDelete: {
        ArchiverRun run = runArchiver(p, s.archiverProgram.view(), s.archiverOptions.view(),
                                      s.archiverTail.view(), record);
        if (run == ArchiverRun::notStarted) exitArchiverNotFound(p);
        if (run != ArchiverRun::packed || tag != tagCompressDelete) return false;
        // An archiver told to move the files it packs may have removed the module already.
        return deleteModuleFile(p, record) || !p.os.fileExists(record.realName);
    }
    case tagDizOnly:
        writeFileIdDiz(p, record);
        return false;
    default:
        return false;
    }
}

} // namespace

void executeBatch(Program& p) {
    // The archiver may delete the module that plays.
    stopPlaying(p);
    p.console.setWindow(1, 1, screenColumns, screenRows);
    p.console.attr = 0;
    p.console.clearWindow();

    const int count = p.state.fileCount;
    std::vector<bool> gone(count + 1, false);
    int markedForDeletion = 0, deleted = 0;
    for (int i = 1; i <= count; ++i) {
        TagMark tag = p.table[i].tag;
        if (tag == tagCompressDelete) ++markedForDeletion;
        gone[i] = carryOut(p, tag, p.records[i - 1]);
        if (gone[i]) ++deleted;
    }

    if (count > 0 && markedForDeletion == count && deleted == count) requestExitScreen();

    // Only the modules really deleted lose their records; the next scan matches the rest to
    // the files by name.
    std::vector<SongRecord> kept;
    kept.reserve(p.records.size());
    for (int i = 1; i <= count; ++i)
        if (!gone[i]) kept.push_back(std::move(p.records[i - 1]));
    p.records = std::move(kept);
    p.state.currentIndex = 1;
    p.songText = SongTextBuffer{};
}

} // namespace bw
