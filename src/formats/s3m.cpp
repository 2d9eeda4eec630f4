#include "formats/s3m.h"

#include <algorithm>
#include <array>

#include "formats/name_table.h"

namespace bw {

namespace {

constexpr std::size_t s3mOrderCount = 32;      // low byte of the order count
constexpr std::size_t s3mInstrumentCount = 34; // low byte of the instrument count
constexpr std::size_t s3mChannelTable = 65;    // the byte at 64 is counted but never tested
constexpr std::size_t s3mChannelBytes = 32;
constexpr uint8_t s3mUnusedChannel = 255;
constexpr std::size_t s3mOrders = 96; // the first instrument pointer follows them
constexpr std::size_t s3mParagraph = 16;
// An instrument's DOS file name follows its type byte; no module has more than 99.
constexpr std::size_t s3mFileName = 1, s3mFileNameLength = 12;
constexpr uint16_t s3mMostInstruments = 255;
constexpr NameTable s3mInstruments{
    .first = 0, .count = 0, .recordSize = 80, .nameOffset = 48, .nameLength = 28, .heldBytes = 80};

} // namespace

std::optional<uint8_t> s3mChannels(ByteView& bytes) {
    std::array<uint8_t, s3mChannelBytes> table{};
    bytes.seek(s3mChannelTable);
    std::size_t got = bytes.readUpTo(table.data(), table.size());
    auto end = table.begin() + got;
    auto unused = std::find(table.begin(), end, s3mUnusedChannel);
    if (unused != end) return static_cast<uint8_t>(unused - table.begin() + 1);
    if (got == table.size()) return static_cast<uint8_t>(s3mChannelBytes);
    return std::nullopt;
}

// The instrument table is taken as one run from the place the first instrument pointer
// gives; the count is only the low byte, and no more records than the module holds are read.
void readS3mText(ByteView& bytes, SongTextBuffer& buf) {
    NameTable table = s3mInstruments;
    auto orders = bytes.byteAt(s3mOrderCount);
    auto count = bytes.byteAt(s3mInstrumentCount);
    auto place = orders ? bytes.byteAt(s3mOrders + *orders) : std::nullopt;
    if (count && place) {
        table.count = *count;
        table.first = *place * s3mParagraph;
    }
    readNameTable(bytes, buf, table);
}

bool s3mTextFields(ByteView& bytes, TextFields& fields) {
    uint16_t orders = 0, instruments = 0;
    bytes.seek(s3mOrderCount);
    if (!bytes.readU16(orders) || !bytes.readU16(instruments) || instruments > s3mMostInstruments ||
        !addTextField(fields, bytes, s3mTitle.offset, s3mTitle.length))
        return false;
    bytes.seek(s3mOrders + orders);
    for (uint16_t i = 0; i < instruments; ++i) {
        uint16_t place;
        if (!bytes.readU16(place)) return false;
        if (place == 0) continue; // no instrument
        const std::size_t at = std::size_t{place} * s3mParagraph;
        if (!addTextField(fields, bytes, at + s3mFileName, s3mFileNameLength) ||
            !addTextField(fields, bytes, at + s3mInstruments.nameOffset, s3mInstruments.nameLength))
            return false;
    }
    return true;
}

} // namespace bw
