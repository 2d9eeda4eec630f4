/*
 * Fills a song text buffer, and in one call the record too, through the functions in a kind's row.
 * The readers expect a blanked buffer, so each path that calls one blanks it first.
 */
#include "formats/loader.h"

#include "formats/module_kind.h"
#include "formats/song_text_lines.h"

namespace bw {

void writeCannotOpenText(SongTextBuffer& buf, const std::string& reason) {
    const int next = writeWrapped(buf, "(cannot open: " + reason + ")");
    buf.endAt(next);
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
    // A fixed notice needs no bytes, so it gets the empty view and appears even when the file did
    // not open.
    if (!kind->textNeedsFile) return kind->readText(bytes, buf);
    if (!file.ok()) return writeCannotOpenText(buf, file.error().text());
    bytes = file.view();
    kind->readText(bytes, buf);
}

void readModule(const KindInfo& kind, const ModuleFile& file, SongRecord& record,
                SongTextBuffer& buf) {
    // This path bypasses readModuleSongText, so it must blank the buffer itself.
    if (file.ok() && kind.probeWithText) {
        blankSongText(buf);
        return kind.probeWithText(file.view(), kind, record, buf);
    }
    if (file.ok()) kind.probe(file.view(), kind, record);
    readModuleSongText(&kind, file, buf);
}

} // namespace bw
