#include "formats/mtm.h"

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr std::size_t mtmChannelCount = 33;
// The counts that place the comment: tracks (16-bit), the last pattern, the comment's length
// (16-bit), the samples stored.
constexpr std::size_t mtmTrackCount = 24, mtmLastPattern = 26, mtmCommentLength = 28,
                      mtmSampleCount = 30;
// After the sample records: the order list, the tracks of 64 rows of 3 bytes, and for each
// pattern a 16-bit track number for each of 32 channels; then the comment.
constexpr std::size_t mtmOrders = 128, mtmTrackBytes = 192, mtmPatternBytes = 64;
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

bool mtmTextFields(ByteView& bytes, TextFields& fields) {
    uint16_t tracks = 0, commentLength = 0;
    bytes.seek(mtmTrackCount);
    bool held = bytes.readU16(tracks);
    auto lastPattern = bytes.byteAt(mtmLastPattern);
    bytes.seek(mtmCommentLength);
    held = held && lastPattern && bytes.readU16(commentLength);
    auto samples = bytes.byteAt(mtmSampleCount);
    if (!held || !samples) return false;
    const std::size_t comment = mtmSamples.first + std::size_t{*samples} * mtmSamples.recordSize +
                                mtmOrders + std::size_t{tracks} * mtmTrackBytes +
                                (std::size_t{*lastPattern} + 1) * mtmPatternBytes;
    return addTextField(fields, bytes, mtmTitle.offset, mtmTitle.length) &&
           addRecordFields(fields, bytes, mtmSamples.first, *samples, mtmSamples.recordSize,
                           mtmSamples.nameOffset, mtmSamples.nameLength) &&
           addTextField(fields, bytes, comment, commentLength);
}

} // namespace bw
