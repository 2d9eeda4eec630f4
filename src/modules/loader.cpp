#include "modules/loader.h"

#include "modules/module_kind.h"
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
    if (!file.ok()) {
        const int next = writeCannotOpen(buf, file.error().text());
        putEndMarks(buf, next, next);
        return;
    }
    bytes = file.view();
    kind->readText(bytes, buf);
}

void loadSongText(Program& p) {
    p.state.songScroll = firstSongScroll;
    std::string_view ext = p.current().ext.view();
    const KindInfo* kind = findKind(ext);
    if (!kind || !kind->textNeedsFile) return readModuleSongText(ext, ModuleFile{}, p.songText);
    auto file = p.os.openModule(p.currentEntry().realName);
    readModuleSongText(ext, *file, p.songText);
}

} // namespace bw
