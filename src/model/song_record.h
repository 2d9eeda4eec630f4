#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/bounded_string.h"
#include "model/sparse.h"

namespace bw {

// The four typed fields as this run last read them from the kept descriptions or wrote them
// there: a save stores only the fields that differ from these.
struct KeptFields {
    BoundedString<32> author{" "};
    BoundedString<32> style{" "};
    BoundedString<40> comment{" "};
    BoundedString<8> date{" "};
    bool operator==(const KeptFields&) const = default;
};

struct SongRecord {
    BoundedString<8> name;
    BoundedString<3> ext;
    uint8_t channels = 0;
    BoundedString<32> title{" "};
    BoundedString<32> author{" "};
    BoundedString<40> comment{" "};
    BoundedString<8> date{" "};
    BoundedString<32> style{" "};
    // The typed fields the user changed by a key and left since the last save (typedAuthor
    // and so on): saved even when they hold what was kept, so that retyping a value another
    // Blurbwright overwrote is not lost.
    uint8_t typed = 0;
    std::string realName;
    // A packed module (an archive holding one module): the module member's name and its kind's
    // extension, as the last probe found them; both empty for any other file. Out of line, as
    // few files are packed modules and a directory may hold a great many.
    Sparse<std::string> member;
    Sparse<std::string> memberKind;
    // Held only for a record the kept descriptions hold something for.
    Sparse<KeptFields> kept;
};

constexpr uint8_t typedAuthor = 1, typedStyle = 2, typedComment = 4, typedDate = 8;

// The kind extension a record is read as: its packed module's, else its own.
inline std::string_view readKind(const SongRecord& record) {
    return record.member.empty() ? record.ext.view() : std::string_view(record.memberKind.get());
}

// Whether a typed field holds what was kept of it. Blank is blank whatever its length, so that
// a field emptied for FILE_ID.DIZ is no change of the user's.
template <std::size_t Max>
bool keptAlike(const BoundedString<Max>& field, const BoundedString<Max>& kept) {
    auto blank = [](std::string_view s) { return s.find_first_not_of(' ') == s.npos; };
    return field == kept || (blank(field.view()) && blank(kept.view()));
}

// True when a typed field differs from what the kept descriptions hold for it.
inline bool hasUnsavedFields(const SongRecord& r) {
    const KeptFields& kept = r.kept;
    return r.typed != 0 || !keptAlike(r.author, kept.author) || !keptAlike(r.style, kept.style) ||
           !keptAlike(r.comment, kept.comment) || !keptAlike(r.date, kept.date);
}

} // namespace bw
