#pragma once

#include <cstdint>
#include <string>

#include "model/bounded_string.h"

namespace bw {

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
    // A packed module (an archive holding one module): the module member's name and its kind's
    // extension, as the last probe found them; both empty for any other file.
    std::string member;
    std::string memberKind;
};

} // namespace bw
