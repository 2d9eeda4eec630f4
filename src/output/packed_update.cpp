#include "output/packed_update.h"

#include "archives/archive_members.h"
#include "file_id_diz/diz_name.h"
#include "file_id_diz/diz_writing.h"
#include "output/archiver_command.h"
#include "output/normal_screen.h"

namespace bw {

namespace {

// A hidden name beside the archive that ends in the archive's own name, so that the archiver
// takes the copy for an archive of its kind.
std::string freeCopyName(Os& os, const std::string& archive) {
    for (int n = 0; n < 100; ++n) {
        std::string name = n == 0 ? ".~" + archive : ".~" + std::to_string(n) + "~" + archive;
        if (!os.fileExists(name)) return name;
    }
    return "";
}

std::size_t noModuleBytes(const KindInfo&) {
    return 0;
}

// Why the copy may not replace the archive; empty when it may.
std::string copyFault(Program& p, const std::string& copy, const SongRecord& record,
                      const std::vector<uint8_t>& module, const std::string& diz) {
    ArchiveLook look = lookIntoArchive(p.os, copy, noModuleBytes);
    if (look.state != ArchiveLook::readable) return "the new archive cannot be read";
    if (!look.packed() || look.member() != record.member)
        return "the new archive does not hold the module alone";
    auto after = readWholeMember(p.os, copy, record.member, moduleMemberLimit);
    if (!after || *after != module) return "the module in the new archive differs";
    if (look.diz != diz) return "the new archive does not hold the new FILE_ID.DIZ";
    return "";
}

} // namespace

ArchiverRun putDizIntoArchive(Program& p, SongRecord& record) {
    const std::string archive = record.realName;
    const std::string program = p.settings.archiverProgram.str();
    auto untouched = [&](const std::string& why) {
        noticeOnNormalScreen(p, archive + " not changed: " + why);
        return ArchiverRun::failed;
    };
    const std::optional<FileIdentity> before = p.os.fileIdentity(archive);
    // The archiver adds FILE_ID.DIZ as a new member beside one spelt otherwise, which would
    // keep the old description in front of the new; a look at the names tells before the
    // module is read.
    const ArchiveLook now = lookIntoArchive(p.os, archive, noModuleBytes);
    if (now.diz && now.dizMember != fileIdDiz)
        return untouched("it names its description " + now.dizMember + ", not " + fileIdDiz);
    auto module = readWholeMember(p.os, archive, record.member, moduleMemberLimit);
    if (!before || !module) return untouched("its module cannot be read");
    const std::string copy = freeCopyName(p.os, archive);
    if (copy.empty()) return untouched("no free name for a copy");
    if (OsError err = p.os.copyToNewFile(archive, copy))
        return untouched("it cannot be copied: " + err.text());

    const auto args = dizIntoArchiveArguments(p.settings.archiverOptions.view(),
                                              p.settings.archiverTail.view(), copy);
    const std::string diz = fileIdDizText(record); // as the run writes it
    ArchiverRun outcome;
    try {
        outcome = runWithFileIdDiz(p, program, args, record, [&](ArchiverRun run) {
            const std::string head = archive + " not changed: ";
            if (run != ArchiverRun::packed) return run;
            std::string fault = copyFault(p, copy, record, *module, diz);
            if (fault.empty() && p.os.fileIdentity(archive) != before)
                fault = "it was changed meanwhile";
            if (fault.empty()) {
                OsError err = p.os.replaceFile(copy, archive);
                if (!err) return run;
                fault = "the copy cannot replace it: " + err.text();
            }
            reportFailure(p, head + fault);
            return ArchiverRun::failed;
        });
    } catch (...) {
        p.os.deleteFile(copy);
        throw;
    }
    if (outcome != ArchiverRun::packed) p.os.deleteFile(copy);
    return outcome;
}

} // namespace bw
