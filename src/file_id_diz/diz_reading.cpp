#include "file_id_diz/diz_reading.h"

#include "file_id_diz/diz_layout.h"

namespace bw {

namespace {

using namespace diz;

bool take(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The rest of a line up to its line end, which is taken too; nothing when there is none.
std::optional<std::string_view> lineOf(std::string_view& text) {
    auto end = text.find(lineEnd);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + lineEnd.size());
    return line;
}

bool fieldFits(std::string_view value, std::size_t width) {
    return !value.empty() && value.size() <= width && value.find_first_of("\r\n") == value.npos;
}

// The channel count as the writer gives it: two digits below 10, else the plain number.
bool channelsLine(std::string_view& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits < 2 || digits > 3) return false;
    int value = std::stoi(std::string(text.substr(0, digits)));
    if (value > 255 || (value < 10) != (digits == 2 && text[0] == '0')) return false;
    if (value >= 10 && text[0] == '0') return false;
    text.remove_prefix(digits);
    return true;
}

bool kindLine(std::string_view& text, std::string_view kindExt) {
    if (!take(text, kindExt) || !take(text, kindOpen) || !channelsLine(text) ||
        !take(text, kindClose))
        return false;
    if (text.size() < titleWidth + 1 + lineEnd.size()) return false;
    std::string_view title = text.substr(0, titleWidth);
    if (title.find_first_of("\r\n") != title.npos) return false;
    text.remove_prefix(titleWidth);
    return take(text, titleClose) && take(text, lineEnd);
}

// The comment alone on the last line.
bool commentLine(std::string_view text, DizFields& fields) {
    if (!take(text, indent)) return false;
    auto comment = lineOf(text);
    if (!comment || !text.empty() || !fieldFits(*comment, commentWidth)) return false;
    fields.comment = *comment;
    return true;
}

// "Released : DATE", then the style, at the very end or continued by the comment. The style
// ends at the last nine blanks of the first run of nine or more.
bool styleLines(std::string_view text, DizFields& fields) {
    if (!take(text, indent) || !take(text, released)) return false;
    auto date = lineOf(text);
    // The date is written as the record holds it: emptied, it is nothing at all.
    if (!date || (!date->empty() && !fieldFits(*date, dateWidth)) || !take(text, indent))
        return false;
    std::string_view style = text, comment;
    bool hasComment = false;
    if (auto run = text.find(indent); run != text.npos) {
        std::size_t runEnd = text.find_first_not_of(' ', run);
        if (runEnd == text.npos) runEnd = text.size();
        std::string_view rest = text.substr(runEnd);
        auto line = lineOf(rest);
        if (runEnd < text.size() && line && rest.empty()) {
            style = text.substr(0, runEnd - indent.size());
            comment = *line;
            hasComment = true;
        }
    }
    if (!fieldFits(style, styleWidth) || (hasComment && !fieldFits(comment, commentWidth)))
        return false;
    fields.date = *date;
    fields.style = style;
    if (hasComment) fields.comment = comment;
    return true;
}

bool afterAuthor(std::string_view text, DizFields& fields) {
    if (text.empty()) return true;
    DizFields styled = fields;
    if (styleLines(text, styled)) {
        fields = styled;
        return true;
    }
    return commentLine(text, fields);
}

} // namespace

std::optional<DizFields> readFileIdDiz(std::string_view text, std::string_view kindExt) {
    if (kindExt.empty() || !kindLine(text, kindExt)) return std::nullopt;
    DizFields fields;
    std::string_view rest = text;
    if (take(rest, indent) && take(rest, byAuthor)) {
        DizFields byAuthor;
        std::string_view afterBy = rest;
        auto author = lineOf(afterBy);
        if (author && fieldFits(*author, authorWidth)) {
            byAuthor.author = *author;
            if (afterAuthor(afterBy, byAuthor)) return byAuthor;
        }
    }
    if (afterAuthor(text, fields)) return fields;
    return std::nullopt;
}

} // namespace bw
