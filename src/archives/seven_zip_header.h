#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The verdict, and how many bytes a packed header unpacked to on the way: they count toward
// the look's budget.
struct SevenZipScreen {
    SevenZipHeader verdict = SevenZipHeader::fine;
    std::size_t unpacked = 0;
};

// A 7z at the start of the file or behind a self-extracting program, its header (unpacked
// first, where it is packed) walked as libarchive will read it: an archive in memory, and an
// open file (read with pread). `stop` is asked between the pieces of an unpacking.
SevenZipScreen screenSevenZipBytes(std::span<const uint8_t> bytes, std::size_t budget);
SevenZipScreen screenSevenZipFile(int fd, std::size_t budget,
                                  const std::function<bool()>& stop = {});

// The same for a 7z that a compressed stream unpacks to, read from its start by `next` (which
// fills what it is given, or less at the stream's end): libarchive reads one so.
using ReadNext = std::function<std::size_t(std::span<uint8_t> into)>;
SevenZipScreen screenSevenZipStream(const ReadNext& next, std::size_t budget);

} // namespace bw
