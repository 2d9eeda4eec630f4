#include <array>
#include <optional>
#include <span>

#include "modules/sample_table_readers.h"
#include "modules/song_text_lines.h"

namespace bw {

namespace {

// A table of name records at a known place. A record counts only when the module holds its
// first `heldBytes` bytes.
struct NameTable {
    std::size_t first = 0;
    int count = 0;
    std::size_t recordSize = 0;
    std::size_t nameOffset = 0;
    std::size_t nameLength = 0;
    std::size_t heldBytes = 0;
};

constexpr std::size_t largestRecord = 80;
constexpr int fixedSamples = 31;

constexpr NameTable modSamples{.first = 20,
                               .count = fixedSamples,
                               .recordSize = 30,
                               .nameOffset = 0,
                               .nameLength = 22,
                               .heldBytes = 30};
constexpr NameTable stmSamples{.first = 48,
                               .count = fixedSamples,
                               .recordSize = 32,
                               .nameOffset = 0,
                               .nameLength = 12,
                               .heldBytes = 32};
// Only the name is read; the rest of each record is passed over.
constexpr NameTable mtmSamples{.first = 66,
                               .count = fixedSamples,
                               .recordSize = 37,
                               .nameOffset = 0,
                               .nameLength = 22,
                               .heldBytes = 22};

constexpr std::size_t six69SampleCount = 110;
constexpr NameTable six69Samples{
    .first = 497, .count = 0, .recordSize = 25, .nameOffset = 0, .nameLength = 12, .heldBytes = 25};

constexpr std::size_t s3mOrderCount = 32;      // low byte of the order count
constexpr std::size_t s3mInstrumentCount = 34; // low byte of the instrument count
constexpr std::size_t s3mOrders = 96;          // the first instrument pointer follows them
constexpr std::size_t s3mParagraph = 16;
constexpr NameTable s3mInstruments{
    .first = 0, .count = 0, .recordSize = 80, .nameOffset = 48, .nameLength = 28, .heldBytes = 80};

// Writes the names of the records the module holds, from line 1; answers how many.
int readNameTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    std::array<uint8_t, largestRecord> record;
    int line = 0;
    while (line < table.count && line < mostNames) {
        bytes.seek(table.first + static_cast<std::size_t>(line) * table.recordSize);
        if (!bytes.readExact(record.data(), table.heldBytes)) break;
        ++line;
        writeName(buf, line, std::span(record).subspan(table.nameOffset, table.nameLength));
    }
    return line;
}

// The kinds with a fixed table show 31 lines and mark line 32 alone.
void readFixedTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    int names = readNameTable(bytes, buf, table);
    putEndMarks(buf, names + 1, names + 1);
}

// The kinds whose count comes from the file mark every line after their names.
void readCountedTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    int names = readNameTable(bytes, buf, table);
    putEndMarks(buf, names + 1);
}

} // namespace

void readModText(ByteView& bytes, SongTextBuffer& buf) {
    readFixedTable(bytes, buf, modSamples);
}

void readStmText(ByteView& bytes, SongTextBuffer& buf) {
    readFixedTable(bytes, buf, stmSamples);
}

void readMtmText(ByteView& bytes, SongTextBuffer& buf) {
    readFixedTable(bytes, buf, mtmSamples);
}

void read669Text(ByteView& bytes, SongTextBuffer& buf) {
    NameTable table = six69Samples;
    table.count = bytes.byteAt(six69SampleCount).value_or(0);
    readCountedTable(bytes, buf, table);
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
    readCountedTable(bytes, buf, table);
}

} // namespace bw
