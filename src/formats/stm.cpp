/*
 * Takes a song's text from fixed places, so no count or pointer in the module steers it; one
 * sample table serves both the names shown and the text fields.
 */
#include "formats/stm.h"

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr uint8_t stmFixedChannels = 4;
// The tracker that wrote the song names itself after the title.
constexpr std::size_t stmTrackerName = 20, stmTrackerNameLength = 8;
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

// Stops at the first field the bytes cut short, leaving those already added in `fields`. With 31
// records the last name ends at 48 + 30 * 32 + 12 = 1020.
bool stmTextFields(ByteView& bytes, TextFields& fields) {
    return addTextField(fields, bytes, stmTitle.offset, stmTitle.length) &&
           addTextField(fields, bytes, stmTrackerName, stmTrackerNameLength) &&
           addRecordFields(fields, bytes, stmSamples.first, fixedSamples, stmSamples.recordSize,
                           stmSamples.nameOffset, stmSamples.nameLength);
}

} // namespace bw
