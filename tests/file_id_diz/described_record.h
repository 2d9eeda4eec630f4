#pragma once

#include <string_view>

#include "model/song_record.h"

namespace bw {

// The record of a packed XM module (velvet.xm in a zip) with these fields typed.
inline SongRecord described(std::string_view author, std::string_view style,
                            std::string_view comment, std::string_view date,
                            uint8_t channels = 12) {
    SongRecord r;
    r.member = "velvet.xm";
    r.memberKind = "XM";
    r.ext = "ZIP";
    r.channels = channels;
    r.title = "Velvet Circuit";
    r.author = author;
    r.style = style;
    r.comment = comment;
    r.date = date;
    return r;
}

} // namespace bw
