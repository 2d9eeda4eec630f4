#pragma once

#include <string_view>

#include "formats/probe.h"
#include "model/song_record.h"
#include "support/module_builder.h"

namespace bw::test {

// The record the probe makes of these bytes as a module of kind `ext`, starting from a record
// that has `channelsBefore` channels.
inline SongRecord probed(std::string_view ext, const Bytes& bytes, uint8_t channelsBefore = 0) {
    SongRecord r;
    r.ext = ext;
    r.channels = channelsBefore;
    probeHeader(bytes.view(), r);
    return r;
}

} // namespace bw::test
