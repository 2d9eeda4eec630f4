/*
 * Turns a look into an archive into what the song record and the song text show. lookForProbe and
 * lookForText pass lookIntoArchive a function that runs the probe, or probe and text reader, on a
 * member and drops the result; takePackedLook and readPackedSongText later run the same readers on
 * the look's bytes and keep it. The two sides must therefore read equally far. A FILE_ID.DIZ that
 * parses can fill the record's fields, and one that does not is shown as lines of text.
 */
#include "archives/packed.h"

#include <algorithm>
#include <memory>

#include "file_id_diz/diz_reading.h"
#include "file_id_diz/diz_writing.h"
#include "formats/loader.h"
#include "formats/module_kind.h"
#include "formats/probe.h"
#include "formats/song_text_lines.h"
#include "platform/cp437.h"

namespace bw {

namespace {

bool holdsDescription(const SongRecord& r) {
    return holdsVisibleText(r.author.view()) || holdsVisibleText(r.style.view()) ||
           holdsVisibleText(r.comment.view()) || holdsVisibleText(r.date.view());
}

// The probe of a member as of a loose file: its head, then once more farther where the kind
// asks for it.
void probeMember(const KindInfo& kind, ByteView member, SongRecord& record) {
    // The second, longer probe runs only where the first failed, the kind sets a retry length and
    // the head came back full. A head shorter than asked for was already the whole member.
    const ProbeReach& reach = kind.reach;
    ByteView head = member.first(reach.head);
    if (kind.probe(head, kind, record) || head.size() < reach.head || reach.retry == 0) return;
    kind.probe(member.first(reach.retry), kind, record);
}

void probeMemberReach(const KindInfo& kind, ByteView member) {
    SongRecord scratch;
    probeMember(kind, member, scratch);
}

void textMemberReach(const KindInfo& kind, ByteView member) {
    probeMemberReach(kind, member);
    auto scratch = std::make_unique<SongTextBuffer>();
    kind.readText(member, *scratch);
}

// A member's name as code page 437, its end kept where it is too long.
std::string shownName(const std::string& name) {
    // Converting before the cut makes each character one byte, so the cut cannot split a UTF-8
    // sequence.
    std::string shown = cp437FromUtf8(name, '?');
    constexpr std::size_t width = BoundedString<32>::maxLength;
    return shown.size() > width ? shown.substr(shown.size() - width) : shown;
}

// The FILE_ID.DIZ's lines from `line` on, each broken into pieces of the panel's width.
int writeDizLines(SongTextBuffer& buf, int line, std::string_view diz) {
    constexpr std::size_t width = BoundedString<32>::maxLength;
    // The DOS end-of-file mark and the last line end close the text; they are no line.
    if (diz.ends_with('\x1a')) diz.remove_suffix(1);
    // Comes after the mark's removal because the mark stands behind the last line end, as in
    // "text\r\n\x1a".
    if (diz.ends_with("\r\n")) diz.remove_suffix(2);
    while (!diz.empty() && line <= mostNames) {
        std::size_t end = diz.find('\n');
        std::string_view text = diz.substr(0, end);
        // Without the npos case `end + 1` would wrap to 0, and the last line would repeat until
        // the panel is full.
        diz.remove_prefix(end == diz.npos ? diz.size() : end + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        // Runs at least once, so that an empty line still takes a line of the panel.
        do {
            std::string_view piece = text.substr(0, width);
            std::vector<uint8_t> bytes(piece.begin(), piece.end());
            for (auto& b : bytes)
                if (b == '\t' || b == 26) b = ' '; // a tab, and the DOS end-of-file mark
            writeText(buf, line, std::string(width, ' '));
            writeName(buf, line++, bytes);
            text.remove_prefix(piece.size());
        } while (!text.empty() && line <= mostNames);
    }
    return line;
}

void writeLines(SongTextBuffer& buf, std::string_view only) {
    writeText(buf, 1, only);
    // The end is one past the last line written, which is why further text can start at `buf.end`.
    buf.endAt(2);
}

} // namespace

void takePackedLook(const ArchiveLook& look, SongRecord& record) {
    // Cleared before the early return, so a reused record keeps no member from an earlier look.
    record.member.clear();
    record.memberKind.clear();
    if (!look.packed()) return;
    record.member = look.member();
    record.memberKind = memberKindExt(record.member.get());
    record.title = std::string(titleWidth, ' ');
    const KindInfo* kind = memberKind(record.member.get());
    // Has to run before holdsDescription below: the probe may fill the very fields that decide
    // whether the FILE_ID.DIZ is used.
    if (kind && !look.memberBytes.empty()) probeMember(*kind, MemberBytes(look).view(), record);
    if (!look.diz || holdsDescription(record)) return;
    if (auto fields = readFileIdDiz(*look.diz, record.memberKind.get())) {
        record.author = fields->author;
        record.style = fields->style;
        record.comment = fields->comment;
        record.date = fields->date;
    }
}

void readPackedSongText(const ArchiveLook& look, SongTextBuffer& buf) {
    blankSongText(buf);
    switch (look.state) {
    case ArchiveLook::notArchive:
    case ArchiveLook::cancelled:
        return;
    case ArchiveLook::cannotOpen:
        return writeCannotOpenText(buf, look.error.text());
    case ArchiveLook::damaged:
        return writeLines(buf, "(cannot open: damaged archive)");
    case ArchiveLook::encrypted:
        return writeLines(buf, "(cannot open: encrypted)");
    case ArchiveLook::tooCostly:
        return writeCannotOpenText(buf, "too costly to read"); // two lines of the panel
    case ArchiveLook::readable:
        break;
    }
    if (!look.packed()) {
        if (look.moduleMembers.empty()) return;
        int line = 1;
        for (const auto& name : look.moduleMembers) {
            if (line > mostNames) break;
            writeText(buf, line++, shownName(name));
        }
        buf.endAt(line);
        return;
    }
    const MemberBytes member(look);
    ByteView bytes = member.view();
    if (const KindInfo* kind = memberKind(look.member())) kind->readText(bytes, buf);
    // The same parse as in takePackedLook: a FILE_ID.DIZ that yields fields is left to the record
    // and not repeated here.
    if (!look.diz || readFileIdDiz(*look.diz, memberKindExt(look.member()))) return;
    int line = buf.end;
    if (line > mostNames) return;
    writeText(buf, line++, dizShownHeading);
    line = writeDizLines(buf, line, *look.diz);
    buf.endAt(line);
}

ArchiveLook lookForProbe(Os& os, const std::string& realName, const Cancel& cancel) {
    return lookIntoArchive(os, realName, probeMemberReach, cancel);
}

ArchiveLook lookForText(Os& os, const std::string& realName, const Cancel& cancel) {
    // textMemberReach runs the probe as well as the text reader, so this one look serves both
    // takePackedLook and readPackedSongText.
    return lookIntoArchive(os, realName, textMemberReach, cancel);
}

} // namespace bw
