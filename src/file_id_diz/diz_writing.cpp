#include "file_id_diz/diz_writing.h"

#include <algorithm>

#include "file_id_diz/diz_layout.h"
#include "platform/program_exit.h"

namespace bw {

namespace {

using namespace diz;

template <std::size_t N> void clearIfBlank(BoundedString<N>& field) {
    if (!holdsVisibleText(field.view())) field.setLength(0);
}

std::string channelText(uint8_t channels) {
    if (channels < 10) return "0" + std::to_string(channels);
    return std::to_string(channels);
}

std::string textOf(const SongRecord& r) {
    std::string out;
    // A packed module's FILE_ID.DIZ names the module's kind, not the archive's extension.
    out += readKind(r);
    out += kindOpen;
    out += channelText(r.channels);
    out += kindClose;
    out += r.title.view();
    out.append(titleWidth - r.title.size(), ' ');
    out += titleClose;
    out += lineEnd;
    if (!r.author.empty()) {
        out += indent;
        out += byAuthor;
        out += r.author.view();
        out += lineEnd;
    }
    // The date goes out only with a style, and the style's line is left open so that a
    // comment continues it.
    if (!r.style.empty()) {
        out += indent;
        out += released;
        out += r.date.view();
        out += lineEnd;
        out += indent;
        out += r.style.view();
    }
    if (!r.comment.empty()) {
        out += indent;
        out += r.comment.view();
        out += lineEnd;
    }
    return out;
}

const char* stepName(WriteResult::Step step) {
    switch (step) {
    case WriteResult::create:
        return "creating FILE_ID.DIZ";
    case WriteResult::close:
        return "closing FILE_ID.DIZ";
    default:
        return "writing FILE_ID.DIZ";
    }
}

} // namespace

bool holdsVisibleText(std::string_view field) {
    return std::any_of(field.begin(), field.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return (b >= 33 && b <= 126) || (b >= 128 && b <= 254);
    });
}

void clearBlankFields(SongRecord& record) {
    clearIfBlank(record.author);
    clearIfBlank(record.style);
    clearIfBlank(record.comment);
}

std::string fileIdDizText(const SongRecord& record) {
    SongRecord cleared = record;
    clearBlankFields(cleared);
    return textOf(cleared);
}

void writeFileIdDiz(Os& os, SongRecord& record) {
    clearBlankFields(record);
    WriteResult result = os.writeNewFile(fileIdDiz, textOf(record));
    if (result.failedAt == WriteResult::done) return;
    // The file was made here and is only half written: it goes before the report.
    if (result.failedAt != WriteResult::create) (void)os.deleteFile(fileIdDiz);
    runtimeError(result.error.dosCode(), stepName(result.failedAt));
}

} // namespace bw
