#include "modules/loader.h"

#include <algorithm>
#include <cstring>

#include "modules/module_kind.h"
#include "modules/readers.h"
#include "modules/song_text_lines.h"

namespace bw {

namespace {

void readKindText(ModuleKind kind, ByteView& bytes, SongTextBuffer& buf) {
    switch (kind) {
    case ModuleKind::s3m:
        readS3mText(bytes, buf);
        break;
    case ModuleKind::six69:
        read669Text(bytes, buf);
        break;
    case ModuleKind::mod:
        readModText(bytes, buf);
        break;
    case ModuleKind::mtm:
        readMtmText(bytes, buf);
        break;
    case ModuleKind::xm:
        readXmText(bytes, buf);
        break;
    case ModuleKind::ult:
        readUltText(bytes, buf);
        break;
    case ModuleKind::far:
        readFarText(buf);
        break;
    case ModuleKind::stm:
        readStmText(bytes, buf);
        break;
    case ModuleKind::none:
        break;
    }
}

// "(cannot open: Permission denied)", the reason cut so that the line keeps its bracket.
std::string cannotOpenLine(int error) {
    const std::string_view lead = "(cannot open: ";
    std::string reason = std::strerror(error);
    reason.resize(std::min(reason.size(), BoundedString<32>::maxLength - lead.size() - 1));
    return std::string(lead) + reason + ")";
}

} // namespace

std::string entryFileName(const FileEntry& entry) {
    return shortFileName(entry.name.view(), entry.ext.view());
}

void readSongText(std::string_view ext, ByteView bytes, SongTextBuffer& buf) {
    blankSongText(buf);
    readKindText(moduleKind(ext), bytes, buf);
}

void readFarText(SongTextBuffer& buf) {
    buf[1] = "     Farandole format";
    buf[2] = "      not supported";
    buf[3] = "    ( Sorry  Zeblin )";
    putEndMarks(buf, 4);
}

void readModuleSongText(std::string_view ext, const ModuleFile& file, SongTextBuffer& buf) {
    blankSongText(buf);
    ModuleKind kind = moduleKind(ext);
    if (kind == ModuleKind::none) return;
    if (kind == ModuleKind::far) return readFarText(buf); // the notice needs no file
    if (!file.ok()) {
        writeText(buf, 1, cannotOpenLine(file.error()));
        putEndMarks(buf, 2, 2);
        return;
    }
    ByteView bytes = file.view();
    readKindText(kind, bytes, buf);
}

void loadSongText(Program& p) {
    p.state.songScroll = firstSongScroll;
    std::string_view ext = p.current().ext.view();
    ModuleKind kind = moduleKind(ext);
    if (kind == ModuleKind::none || kind == ModuleKind::far)
        return readModuleSongText(ext, ModuleFile{}, p.songText);
    const FileEntry& entry = p.currentEntry();
    // An entry made by hand rather than by the scan may lack a real name.
    auto file = p.os.openModule(entry.realName.empty() ? entryFileName(entry) : entry.realName);
    readModuleSongText(ext, *file, p.songText);
}

} // namespace bw
