/*
 * Renames a FILE_ID.DIZ that is in the way to the first free numbered name and records the move in
 * DizBackups, from which the end of the batch undoes the first move where it can and reports them
 * all.
 */
#include "output/diz_backups.h"

#include "file_id_diz/diz_writing.h"
#include "platform/program_exit.h"

namespace bw {

namespace {

// More numbered names than any directory holds: past this the renames are failing.
constexpr int lastBackupNumber = 100000;

} // namespace

void freeFileIdDizName(Program& p, DizBackups& kept) {
    // Taken before the early return, so a name left from an earlier write cannot label a later
    // file that was not written for that module.
    std::string writtenFor = std::move(kept.lyingFor);
    kept.lyingFor.clear();
    if (!p.os.fileExists(fileIdDiz)) return;
    for (int n = 1; n <= lastBackupNumber; ++n) {
        std::string to = fileIdDizBackup(n);
        OsError error = p.os.renameNew(fileIdDiz, to);
        if (!error) {
            kept.moves.push_back({to, writtenFor});
            return;
        }
        if (error.dosCode() == dos::fileNotFound) return; // gone meanwhile: the name is free
        if (error.dosCode() != dos::alreadyExists)
            runtimeError(error.dosCode(), "renaming FILE_ID.DIZ");
    }
    runtimeError(dos::alreadyExists, "renaming FILE_ID.DIZ");
}

std::vector<std::string> putBackKept(Program& p, DizBackups& kept) {
    std::vector<std::string> lines;
    // A FILE_ID.DIZ lying here now stays, and then none goes back. Otherwise only the oldest move
    // is undone; if that rename fails, back is false and its line still names the backup.
    bool back = !kept.moves.empty() && !p.os.fileExists(fileIdDiz) &&
                !p.os.renameNew(kept.moves.front().to, fileIdDiz);
    for (std::size_t i = 0; i < kept.moves.size(); ++i) {
        const auto& move = kept.moves[i];
        std::string line = fileIdDiz;
        if (!move.writtenFor.empty()) line += " of " + move.writtenFor;
        line += " was moved to " + move.to;
        if (i == 0 && back) line += " for the batch and is back in place";
        lines.push_back(line);
    }
    kept.moves.clear();
    return lines;
}

} // namespace bw
