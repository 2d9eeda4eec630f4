#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bw {

// The description a FILE_ID.DIZ of Blurbwright's own form gives back; a field its file leaves
// out is empty, and the date a single blank, as a record holds them.
struct DizFields {
    std::string author, style, comment, date{" "};
};

// Reads back a FILE_ID.DIZ written for a module of kind extension `kindExt`: the kind line,
// then the "By", "Released" and style lines and the comment, which continues the style's line,
// exactly as the writer makes them. Any other text, a byte more or less, gives nothing.
std::optional<DizFields> readFileIdDiz(std::string_view text, std::string_view kindExt);

} // namespace bw
