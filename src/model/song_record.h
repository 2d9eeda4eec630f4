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
};

} // namespace bw
