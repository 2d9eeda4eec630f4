#include "output/packed_update.h"

#include "archives/archive_members.h"
#include "file_id_diz/diz_name.h"
#include "file_id_diz/diz_writing.h"
#include "output/archiver_command.h"
#include "output/leftovers.h"
#include "output/normal_screen.h"
#include "platform/stop_signal.h"

namespace bw {

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A hidden name beside the archive that ends in the archive's own name, so that the archiver
// takes the copy for an archive of its kind.
std::string freeCopyName(Os& os, const std::string& archive) {
    const std::string folder = folderOf(archive), base = baseOf(archive);
    for (int n = 0; n < 100; ++n) {
        std::string name = folder + (n == 0 ? ".~" : ".~" + std::to_string(n) + "~") + base;
        if (!os.fileExists(name)) return name;
    }
    return "";
}

// Why the archive may not be changed, from a look at its names before its module is read:
// the archiver adds FILE_ID.DIZ as a new member beside one spelt otherwise, or beside a
// directory or a second file of that name, which would keep the old description in front of
// the new.
Fault namesFault(const ArchiveLook& now) {
    if (now.dizEntries > 0 && !now.dizPlain())
        return Fault("its FILE_ID.DIZ is not one plain file");
    if (now.diz && now.dizMember != fileIdDiz)
        return Fault("it names its description " + now.dizMember + ", not " + fileIdDiz);
    return {};
}

const MemberSum* find(const std::vector<MemberSum>& sums, const std::string& name) {
    for (const MemberSum& s : sums)
        if (s.name == name) return &s;
    return nullptr;
}

// The update reads what it must of the archive and its copy, whatever that costs.
ArchiveLook lookWhole(Program& p, const std::string& archive, const Cancel& cancel) {
    return lookIntoArchive(p.os, archive, {}, cancel, unbounded);
}

// Why the copy may not replace the archive. It must read back as its format's own tools read
// it, hold the module alone and unchanged, the new FILE_ID.DIZ, and every other member the
// archive held as it was.

Fault copyFault(Program& p, const std::string& copy, const SongRecord& record,
                const std::vector<uint8_t>& module, const std::vector<MemberSum>& before,
                const std::string& diz) {
    auto after = archiveMemberSums(p.os, copy, true, checkAbandoned(p));
    if (!after) {
        const std::string& why = after.fault().why();
        return Fault(why == "cannot be read by its directory"
                         ? "the new archive cannot be read by its directory"
                     : why == "was not checked: stopped"
                         ? "the new archive was not checked: stopped"
                         : "the new archive cannot be read");
    }
    ArchiveLook look = lookWhole(p, copy, checkAbandoned(p));
    if (look.state == ArchiveLook::cancelled)
        return Fault("the new archive was not checked: stopped");
    if (look.state != ArchiveLook::readable) return Fault("the new archive cannot be read");
    if (!look.packed() || look.member() != record.member)
        return Fault("the new archive does not hold the module alone");
    auto bytes =
        readMember(p.os, copy, record.member, moduleMemberLimit, unbounded, checkAbandoned(p));
    if (!bytes || *bytes != module) return Fault("the module in the new archive differs");
    if (!look.dizPlain() || look.diz != diz)
        return Fault("the new archive does not hold the new FILE_ID.DIZ");
    for (const MemberSum& old : before) {
        if (namesFileIdDiz(old.name)) continue;
        const MemberSum* now = find(*after, old.name);
        if (!now || *now != old) return Fault("the new archive does not hold " + old.name);
    }
    return {};
}

} // namespace

ArchiverRun putDizIntoArchive(Program& p, SongRecord& record) {
    const std::string archive = record.realName;
    const std::string program = p.settings.archiverProgram.str();
    auto untouched = [&](const std::string& why) {
        noticeOnNormalScreen(p, archive + " not changed: " + why);
        return ArchiverRun::failed;
    };
    // A link is updated at its target, the link left as it is; a file of other names would be
    // split from them.
    FilePlace place;
    if (OsError err = p.os.placeOf(archive, place))
        return untouched("it cannot be read: " + err.text());
    if (place.links > 1) return untouched("it has other names");
    const std::string target = place.path;
    // The target's folder is locked as the batch's is, and what a killed run left there goes.
    // A link to a file of this very folder needs no lock of its own: the batch holds it.
    FileLock targetLock;
    const std::string folder = folderOf(target);
    if (place.throughLink && folder != p.os.currentDirectory() + "/") {
        if (p.os.tryLockDirectoryAt(folder, targetLock) != LockAttempt::held)
            return untouched("the folder it links to is in use");
        for (const std::string& line : clearLeftovers(p, folder.substr(0, folder.size() - 1)))
            noticeOnNormalScreen(p, line);
    }

    const std::string copy = freeCopyName(p.os, target);
    if (copy.empty()) return untouched("no free name for a copy");
    const auto args = dizIntoArchiveArguments(p.settings.archiverOptions.view(),
                                              p.settings.archiverTail.view(), copy);
    const std::string diz = fileIdDizText(record); // as the run writes it

    // The archive is read whole on the batch's screen, where a key or a stop signal abandons
    // the reading and the archive stays; nothing is decided on what was read in part.
    std::optional<FileIdentity> before;
    std::vector<uint8_t> module;
    std::vector<MemberSum> members;
    bool copied = false;
    auto readArchive = [&]() -> Fault {
        before = p.os.fileIdentity(target);
        const ArchiveLook now = lookWhole(p, target, checkAbandoned(p));
        if (now.state == ArchiveLook::cancelled) return Fault("it was not checked: stopped");
        if (Fault fault = namesFault(now)) return fault;
        auto read = readMember(p.os, target, record.member, moduleMemberLimit, unbounded,
                               checkAbandoned(p));
        if (!read && read.fault().why() == "cancelled") return Fault("it was not checked: stopped");
        if (!read) return Fault("its module cannot be read: " + read.fault().why());
        auto sums = archiveMemberSums(p.os, target, false, checkAbandoned(p));
        if (!sums && sums.fault().why() == "was not checked: stopped")
            return Fault("it was not checked: stopped");
        if (!before || !sums) return Fault("its module cannot be read: damaged archive");
        module = std::move(*read);
        members = std::move(*sums);
        noteLeftover(p, copy);
        if (OsError err = p.os.copyToNewFile(target, copy)) {
            forgetLeftover(p, copy);
            return Fault("it cannot be copied: " + err.text());
        }
        copied = true;
        return {};
    };

    ArchiverRun outcome;
    try {
        outcome = runWithFileIdDiz(
            p, program, args, record,
            [&](ArchiverRun run) {
                const std::string head = archive + " not changed: ";
                if (run != ArchiverRun::packed) return run;
                Fault fault = copyFault(p, copy, record, module, members, diz);
                if (!fault && p.os.fileIdentity(target) != before)
                    fault = Fault("it was changed meanwhile");
                // The archiver may have written the copy anew, as its own user's.
                if (!fault) {
                    if (OsError err = p.os.keepAttributes(target, copy))
                        fault = Fault("the copy cannot take its permissions: " + err.text());
                }
                if (!fault) {
                    OsError err = p.os.replaceFile(copy, target);
                    if (!err) return run;
                    fault = Fault("the copy cannot replace it: " + err.text());
                }
                reportFailure(p, head + fault.why());
                return ArchiverRun::failed;
            },
            [&] {
                Fault fault = readArchive();
                if (!fault) return ArchiverRun::packed;
                honourStopSignal();
                waitOnNormalScreen(p, archive + " not changed: " + fault.why());
                return ArchiverRun::failed;
            });
    } catch (...) {
        if (copied) {
            (void)p.os.deleteFile(copy);
            forgetLeftover(p, copy);
        }
        throw;
    }
    if (copied) {
        if (outcome != ArchiverRun::packed) (void)p.os.deleteFile(copy);
        forgetLeftover(p, copy);
    }
    return outcome;
}

} // namespace bw
