#include "formats/mtm.h"

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr std::size_t mtmChannelCount = 33;
// Only the name is read; the rest of each record is passed over.
constexpr NameTable mtmSamples{.first = 66,
                               .count = fixedSamples,
                               .recordSize = 37,
                               .nameOffset = 0,
                               .nameLength = 22,
                               .heldBytes = 22};

} // namespace

std::optional<uint8_t> mtmChannels(ByteView& bytes) {
    return bytes.byteAt(mtmChannelCount);
}

void readMtmText(ByteView& bytes, SongTextBuffer& buf) {
    readNameTable(bytes, buf, mtmSamples);
}

} // namespace bw
