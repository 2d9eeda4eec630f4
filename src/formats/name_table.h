#pragma once

#include <cstddef>

#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// A table of name records at a known place. A record counts only when the module holds its
// first `heldBytes` bytes, which take in its name.
struct NameTable {
    std::size_t first = 0;
    int count = 0;
    std::size_t recordSize = 0;
    std::size_t nameOffset = 0;
    std::size_t nameLength = 0;
    std::size_t heldBytes = 0;
};

// The kinds with a fixed table of this many samples.
constexpr int fixedSamples = 31;

// Expects a blanked buffer, writes the n-th name into line n and puts the end mark after the
// last; a record the module does not hold in full, and every one after it, is left out.
void readNameTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table);

} // namespace bw
