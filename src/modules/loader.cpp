#include "modules/loader.h"

#include "modules/module_kind.h"
#include "modules/song_text_lines.h"

namespace bw {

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
    if (!file.ok()) {
        const int next = writeWrapped(buf, "(cannot open: " + file.error().text() + ")");
        putEndMarks(buf, next, next);
        return;
    }
    bytes = file.view();
    kind->readText(bytes, buf);
}

void loadSongText(Program& p) {
    p.state.songScroll = firstSongScroll;
    const SongRecord& record = p.current();
    const KindInfo* kind = findKind(record.ext.view(), record.realName);
    if (!kind || !kind->textNeedsFile) return readModuleSongText(kind, ModuleFile{}, p.songText);
    auto file = p.os.openModule(p.currentEntry().realName);
    readModuleSongText(kind, *file, p.songText);
}

} // namespace bw
