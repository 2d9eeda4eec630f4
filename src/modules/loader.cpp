#include "modules/loader.h"

#include <algorithm>

#include "modules/module_kind.h"
#include "modules/song_text_lines.h"

namespace bw {

namespace {

// "(cannot open: Permission denied)", the reason cut so that the line keeps its bracket.
std::string cannotOpenLine(std::string reason) {
    const std::string_view lead = "(cannot open: ";
    reason.resize(std::min(reason.size(), BoundedString<32>::maxLength - lead.size() - 1));
    return std::string(lead) + reason + ")";
}

} // namespace

std::string entryFileName(const FileEntry& entry) {
    return shortFileName(entry.name.view(), entry.ext.view());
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
    if (!file.ok()) {
        writeText(buf, 1, cannotOpenLine(file.reason()));
        putEndMarks(buf, 2, 2);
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
