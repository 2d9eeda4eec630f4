#include "modules/loader.h"

#include <cerrno>

#include "modules/module_kind.h"
#include "modules/packed.h"
#include "modules/song_text_lines.h"

namespace bw {

namespace {

// "(cannot open: Permission denied)" on line 1; a longer reason goes on in the next line,
// broken at its last blank that fits, so no word of it is lost. The line after the text.
int writeCannotOpen(SongTextBuffer& buf, const std::string& reason) {
    constexpr std::size_t width = BoundedString<32>::maxLength;
    const std::string text = "(cannot open: " + reason + ")";
    std::string_view rest = text;
    int line = 1;
    while (rest.size() > width && line < mostNames) {
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) cut = width;
        writeText(buf, line++, rest.substr(0, cut));
        rest.remove_prefix(cut);
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    }
    writeText(buf, line++, rest.substr(0, width));
    return line;
}

} // namespace

void writeCannotOpenText(SongTextBuffer& buf, const std::string& reason) {
    const int next = writeCannotOpen(buf, reason);
    putEndMarks(buf, next, next);
}

void readSongText(std::string_view ext, ByteView bytes, SongTextBuffer& buf) {
    blankSongText(buf);
    if (const KindInfo* kind = findKind(ext)) kind->readText(bytes, buf);
}

void readModuleSongText(std::string_view ext, const ModuleFile& file, SongTextBuffer& buf) {
    blankSongText(buf);
    const KindInfo* kind = findKind(ext);
    if (!kind) return;
    ByteView bytes;
    if (!kind->textNeedsFile) return kind->readText(bytes, buf);
    if (!file.ok()) return writeCannotOpenText(buf, file.error().text());
    bytes = file.view();
    kind->readText(bytes, buf);
}

void loadSongText(Program& p) {
    p.state.songScroll = firstSongScroll;
    std::string_view ext = p.current().ext.view();
    const KindInfo* kind = findKind(ext);
    // A file of no known kind may be an archive, a packed module or not.
    if (!kind) {
        ArchiveLook look = lookForText(p.os, p.currentEntry().realName);
        // A file of no known kind that is gone shows nothing, as ever; one that is there but
        // cannot be read (an archive without permission, a pipe) says why.
        if (look.state == ArchiveLook::cannotOpen && look.error.is(ENOENT) &&
            p.current().member.empty())
            look.state = ArchiveLook::notArchive;
        return readPackedSongText(look, p.songText);
    }
    if (!kind->textNeedsFile) return readModuleSongText(ext, ModuleFile{}, p.songText);
    auto file = p.os.openModule(p.currentEntry().realName);
    readModuleSongText(ext, *file, p.songText);
}

} // namespace bw
