#include "modules/loader.h"

#include <cerrno>

#include "modules/module_kind.h"
#include "modules/packed.h"
#include "modules/song_text_lines.h"

namespace bw {

void writeCannotOpenText(SongTextBuffer& buf, const std::string& reason) {
    const int next = writeWrapped(buf, "(cannot open: " + reason + ")");
    putEndMarks(buf, next, next);
}

void readSongText(const KindInfo* kind, ByteView bytes, SongTextBuffer& buf) {
    blankSongText(buf);
    if (kind) kind->readText(bytes, buf);
}

void readSongText(std::string_view ext, ByteView bytes, SongTextBuffer& buf) {
    readSongText(findKind(ext), bytes, buf);
}

void readModuleSongText(const KindInfo* kind, const ModuleFile& file, SongTextBuffer& buf) {
    blankSongText(buf);
    if (!kind) return;
    ByteView bytes;
    if (!kind->textNeedsFile) return kind->readText(bytes, buf);
    if (!file.ok()) return writeCannotOpenText(buf, file.error().text());
    bytes = file.view();
    kind->readText(bytes, buf);
}

void loadSongText(Program& p) {
    p.state.songScroll = firstSongScroll;
    const SongRecord& record = p.current();
    const KindInfo* kind = findKind(record.ext.view(), record.realName);
    // A file of no known kind may be an archive, a packed module or not.
    if (!kind) {
        ArchiveLook look = lookForText(p.os, p.currentEntry().realName);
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
