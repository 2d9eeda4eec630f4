#include "formats/stm.h"

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr uint8_t stmFixedChannels = 4;
constexpr NameTable stmSamples{.first = 48,
                               .count = fixedSamples,
                               .recordSize = 32,
                               .nameOffset = 0,
                               .nameLength = 12,
                               .heldBytes = 32};

} // namespace

std::optional<uint8_t> stmChannels(ByteView&) {
    return stmFixedChannels;
}

void readStmText(ByteView& bytes, SongTextBuffer& buf) {
    readNameTable(bytes, buf, stmSamples);
}

} // namespace bw
