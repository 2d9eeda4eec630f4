#pragma once

#include <cstdint>
#include <string>

#include "model/bounded_string.h"

namespace bw {

// The four typed fields as this run last read them from the kept descriptions or wrote them
// there: a save stores only the fields that differ from these.
struct KeptFields {
    BoundedString<32> author{" "};
    BoundedString<32> style{" "};
    BoundedString<40> comment{" "};
    BoundedString<8> date{" "};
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
    std::string realName;
    KeptFields kept;
};

// True when a typed field differs from what the kept descriptions hold for it.
inline bool hasUnsavedFields(const SongRecord& r) {
    return r.author != r.kept.author || r.style != r.kept.style || r.comment != r.kept.comment ||
           r.date != r.kept.date;
}

} // namespace bw
