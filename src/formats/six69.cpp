#include "formats/six69.h"

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr std::size_t six69SampleCount = 110;
constexpr uint8_t six69FixedChannels = 8;
constexpr NameTable six69Samples{
    .first = 497, .count = 0, .recordSize = 25, .nameOffset = 0, .nameLength = 12, .heldBytes = 25};

} // namespace

std::optional<uint8_t> six69Channels(ByteView&) {
    return six69FixedChannels;
}

void readSix69Text(ByteView& bytes, SongTextBuffer& buf) {
    NameTable table = six69Samples;
    table.count = bytes.byteAt(six69SampleCount).value_or(0);
    readNameTable(bytes, buf, table);
}

} // namespace bw
