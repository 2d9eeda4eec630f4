#include "formats/ult.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "formats/song_text_lines.h"

namespace bw {

namespace {

// The order list is padded with this byte, and the channel count follows the padding.
constexpr uint8_t ultPadding = 255;
constexpr std::size_t ultFirstRecord = 49;
// The version digit, the 32-byte title (of which the title shows 31), and the number of
// 32-byte lines of the song message that follows; then the sample count and the samples,
// each its name (32 bytes) and file name (12), a record of 64 bytes, or 66 from version 4.
constexpr std::size_t ultVersion = 14, ultTitleField = 15, ultTitleLength = 32;
constexpr std::size_t ultMessageLines = 47, ultLine = 32;
constexpr std::size_t ultSampleNames = 44, ultSampleRecord = 64, ultSampleRecordFrom4 = 66;
constexpr std::size_t ultRecordSize = 32;
// A run of three padding bytes starting at any of bytes 16 to 30 (from 1) of a record ends
// the names: the order list has begun.
constexpr std::size_t ultRunFrom = 15, ultRunTo = 29; // from 0
constexpr std::size_t ultScanStart = 1;
constexpr std::size_t ultRunLength = 7; // bytes p + 2 to p + 8 after a padding byte at p
// The scan reads a window at a time, from a small one growing to the largest as it goes on.
// The first, from byte 1, ends within the first 2 KiB, which the title's read brought in: a
// sound header's run lies there.
constexpr std::size_t firstWindow = 2047;
constexpr std::size_t largestWindow = 1 << 20;

bool startsOrderList(const std::array<uint8_t, ultRecordSize>& record) {
    for (std::size_t k = ultRunFrom; k <= ultRunTo; ++k)
        if (record[k] == ultPadding && record[k + 1] == ultPadding && record[k + 2] == ultPadding)
            return true;
    return false;
}

// The module's bytes up to `size`, a window at a time, read as the scan asks for them; the
// bytes behind the window are let go.
class ScanWindows {
  public:
    ScanWindows(ByteView& bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // The bytes from i on within one window; empty at the end (or where the file was cut).
    std::span<const uint8_t> from(std::size_t i) {
        if (i >= size_) return {};
        if (i < start_ || i >= start_ + window_.size()) {
            const bool goesOn = !window_.empty() && i == start_ + window_.size();
            next_ = goesOn ? std::min(next_ * 2, largestWindow) : firstWindow;
            bytes_.seek(i);
            bytes_.releaseBehind();
            window_ = bytes_.rest(std::min(next_, size_ - i));
            start_ = i;
        }
        return window_.subspan(i - start_);
    }
    std::optional<uint8_t> at(std::size_t i) {
        auto w = from(i);
        if (w.empty()) return std::nullopt;
        return w[0];
    }

    // The first place from `i` on whose byte is (`equal`) or is not `b`, else the size.
    std::size_t find(std::size_t i, uint8_t b, bool equal) {
        for (std::span<const uint8_t> w; !(w = from(i)).empty(); i += w.size()) {
            if (equal) {
                if (const void* hit = std::memchr(w.data(), b, w.size()))
                    return i +
                           static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - w.data());
            } else {
                auto hit = std::find_if(w.begin(), w.end(), [b](uint8_t x) { return x != b; });
                if (hit != w.end()) return i + static_cast<std::size_t>(hit - w.begin());
            }
        }
        return size_;
    }

  private:
    ByteView& bytes_;
    std::size_t size_;
    std::size_t start_ = 0, next_ = firstWindow;
    std::span<const uint8_t> window_;
};

} // namespace

// Find a padding byte whose second to eighth followers are padding too, pass the rest of the
// run, and take the byte after it plus one. No byte is looked at more than eight times, so
// the scan stays linear.
std::optional<uint8_t> ultChannels(ByteView& bytes) {
    const std::size_t size = std::min(bytes.size(), ultScanReach);
    ScanWindows scan(bytes, size);
    for (std::size_t p = scan.find(ultScanStart, ultPadding, true); p < size;
         p = scan.find(p + 1, ultPadding, true)) {
        std::size_t runEnd = p + 2 + ultRunLength;
        if (runEnd > size) continue;
        bool run = true;
        for (std::size_t k = p + 2; k < runEnd && run; ++k) run = scan.at(k) == ultPadding;
        if (run) {
            std::size_t q = scan.find(runEnd, ultPadding, false);
            if (q == size) return std::nullopt;
            return static_cast<uint8_t>(*scan.at(q) + 1);
        }
    }
    return std::nullopt;
}

void readUltText(ByteView& bytes, SongTextBuffer& buf) {
    bytes.seek(ultFirstRecord);
    int line = 1;
    std::array<uint8_t, ultRecordSize> record;
    while (line <= mostNames && bytes.readExact(record.data(), record.size()) &&
           !startsOrderList(record))
        writeName(buf, line++, record);
    buf.endAt(line);
}

bool ultTextFields(ByteView& bytes, TextFields& fields) {
    auto version = bytes.byteAt(ultVersion);
    auto lines = bytes.byteAt(ultMessageLines);
    if (!version || !lines) return false;
    const std::size_t message = ultMessageLines + 1, samples = message + ultLine * *lines;
    auto count = bytes.byteAt(samples);
    const std::size_t record = *version >= '4' ? ultSampleRecordFrom4 : ultSampleRecord;
    return count && addTextField(fields, bytes, ultTitleField, ultTitleLength) &&
           addTextField(fields, bytes, message, ultLine * *lines) &&
           addRecordFields(fields, bytes, samples + 1, *count, record, 0, ultSampleNames);
}

} // namespace bw
