/*
 * Finds a module's channel count and names at constant offsets, handing the sample table to shared
 * readers.
 */
#include "formats/mod.h"

#include "formats/name_table.h"

namespace bw {

namespace {

// Each sample record: its 22-byte name, then length, tune, volume and loop.
constexpr NameTable modSamples{.first = 20,
                               .count = fixedSamples,
                               .recordSize = 30,
                               .nameOffset = 0,
                               .nameLength = 22,
                               .heldBytes = 30};

} // namespace

std::optional<uint8_t> modChannels(ByteView& bytes) {
    // A module that ends before the tag yields 0 and so falls to the default.
    switch (bytes.byteAt(modChannelTag).value_or(0)) {
    case '6':
        return 6;
    case '8':
        return 8;
    case 'M':
        return 4;
    default:
        return std::nullopt;
    }
}

void readModText(ByteView& bytes, SongTextBuffer& buf) {
    readNameTable(bytes, buf, modSamples);
}

bool modTextFields(ByteView& bytes, TextFields& fields) {
    return addTextField(fields, bytes, modTitle.offset, modTitle.length) &&
           addRecordFields(fields, bytes, modSamples.first, fixedSamples, modSamples.recordSize,
                           modSamples.nameOffset, modSamples.nameLength);
}

} // namespace bw
