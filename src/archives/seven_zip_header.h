#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bw {

// What the first look at a 7z's own headers says, before libarchive reads them: libarchive
// allocates by the counts a header states before it reads the items counted, so a few bytes
// can make it zero gigabytes.
enum class SevenZipHeader {
    fine,      // not a 7z, or nothing against it here: libarchive reads it
    damaged,   // its next header lies outside the file
    tooCostly, // a count no header of its size can hold, or more than a look's budget
};

// `head` is the file's first 32 bytes (or fewer), `header` the bytes its start header points
// at (as many as the file holds, up to the budget).
struct SevenZipStart {
    bool signature = false;
    uint64_t offset = 0; // of the next header, from the file's start
    uint64_t size = 0;   // of the next header
};
SevenZipStart sevenZipStart(std::span<const uint8_t> head);
SevenZipHeader screenSevenZip(const SevenZipStart& start, uint64_t fileSize,
                              std::span<const uint8_t> header, std::size_t budget);

// The same for a whole archive in memory, and for an open file (read with pread).
SevenZipHeader screenSevenZipBytes(std::span<const uint8_t> bytes, std::size_t budget);
SevenZipHeader screenSevenZipFile(int fd, std::size_t budget);

} // namespace bw
