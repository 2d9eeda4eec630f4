#include "reading/file_reading.h"

#include <cerrno>
#include <chrono>

#include "archives/packed.h"
#include "formats/loader.h"
#include "formats/probe.h"

namespace bw {

void probeModuleHeader(Os& os, SongRecord& record) {
    const KindInfo* kind = kindOf(record);
    record.title = std::string(titleWidth, ' ');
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
    const SongRecord& record = p.current();
    const KindInfo* kind = kindOf(record);
    // A file of no known kind may be an archive, a packed module or not.
    if (!kind) {
        // A look that takes long gives way to a key, and a stop signal ends it at once.
        const auto start = std::chrono::steady_clock::now();
        ArchiveLook look = lookForText(p.os, p.currentEntry().realName, [&p, start] {
            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(20) &&
                   p.console.keyWaiting();
        });
        p.songTextAbandoned = look.state == ArchiveLook::cancelled;
        // A file of no known kind that is gone shows nothing, as ever; one that is there but
        // cannot be read (an archive without permission, a pipe) says why.
        if (look.state == ArchiveLook::cannotOpen && look.error.is(ENOENT) && record.member.empty())
            look.state = ArchiveLook::notArchive;
        return readPackedSongText(look, p.songText);
    }
    if (!kind->textNeedsFile) return readModuleSongText(kind, ModuleFile{}, p.songText);
    auto file = p.os.openModule(p.currentEntry().realName);
    readModuleSongText(kind, *file, p.songText);
}

} // namespace bw
