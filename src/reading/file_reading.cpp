#include "reading/file_reading.h"

#include <cerrno>
#include <chrono>

#include "archives/packed.h"
#include "formats/loader.h"
#include "formats/probe.h"

namespace bw {

namespace {

// A module member of a pack, read whole from its archive (at most 64 MiB), or why not.
Outcome<std::vector<uint8_t>> readPackMember(Os& os, const SongRecord& record,
                                             const Cancel& cancel = {}) {
    return readMember(os, record.realName, record.member, moduleMemberLimit, lookBudget, cancel);
}

// A look that takes long gives way to a key, and a stop signal ends it at once.
Cancel keyCancels(Program& p) {
    const auto start = std::chrono::steady_clock::now();
    return [&p, start] {
        return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(20) &&
               p.console.keyWaiting();
    };
}

} // namespace

void probeModuleHeader(Os& os, SongRecord& record) {
    const KindInfo* kind = kindOf(record);
    record.title = std::string(titleWidth, ' ');
    // A module member of a pack entered: its kind is its own, its bytes the archive's.
    if (kind && !record.member.empty()) {
        if (auto bytes = readPackMember(os, record)) probeHeader(ByteView(*bytes), record);
        return;
    }
    // A file of no known kind may be an archive holding one: a packed module.
    if (!kind) return takePackedLook(lookForProbe(os, record.realName), record);
    record.member.clear();
    record.memberKind.clear();
    const std::string& name = record.realName;
    const ProbeReach& reach = kind->reach;
    auto file = reach.head == ProbeReach::wholeFile ? os.openModule(name)
                                                    : os.openModuleHead(name, reach.head);
    if (!file->ok()) return;
    if (probeHeader(file->view(), record) || file->size() < reach.head || reach.retry == 0) return;
    auto more = os.openModuleHead(name, reach.retry);
    if (more->ok()) probeHeader(more->view(), record);
}

void loadSongText(Program& p) {
    p.state.songScroll = firstSongScroll;
    p.songTextAbandoned = false;
    // A folder row and an empty list show no song text.
    if (!p.onFile()) {
        p.songText = SongTextBuffer{};
        return;
    }
    const SongRecord& record = p.current();
    const KindInfo* kind = kindOf(record);
    // A file of no known kind may be an archive, a packed module or not.
    if (!kind) {
        ArchiveLook look = lookForText(p.os, p.currentEntry().realName, keyCancels(p));
        p.songTextAbandoned = look.state == ArchiveLook::cancelled;
        // A file of no known kind that is gone shows nothing, as ever; one that is there but
        // cannot be read (an archive without permission, a pipe) says why.
        if (look.state == ArchiveLook::cannotOpen && look.error.is(ENOENT) && record.member.empty())
            look.state = ArchiveLook::notArchive;
        return readPackedSongText(look, p.songText);
    }
    if (!record.member.empty()) {
        auto bytes = readPackMember(p.os, record, keyCancels(p));
        p.songTextAbandoned = !bytes && bytes.fault().why() == "cancelled";
        if (!bytes) return writeCannotOpenText(p.songText, bytes.fault().why());
        return readSongText(kind, ByteView(*bytes), p.songText);
    }
    if (!kind->textNeedsFile) return readModuleSongText(kind, ModuleFile{}, p.songText);
    auto file = p.os.openModule(p.currentEntry().realName);
    readModuleSongText(kind, *file, p.songText);
}

} // namespace bw
