#include "formats/six69.h"

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr std::size_t six69SampleCount = 110;
// Three lines of 36 characters before the counts; the title is the start of the first.
constexpr std::size_t six69Message = 2, six69MessageLength = 108;
// A sample's file name, ended by a zero byte, fills the start of its record.
constexpr std::size_t six69FileNameLength = 13;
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

bool six69TextFields(ByteView& bytes, TextFields& fields) {
    auto count = bytes.byteAt(six69SampleCount);
    return count && addTextField(fields, bytes, six69Message, six69MessageLength) &&
           addRecordFields(fields, bytes, six69Samples.first, *count, six69Samples.recordSize, 0,
                           six69FileNameLength);
}

} // namespace bw
