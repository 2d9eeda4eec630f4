#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace bw {

// One coder of a 7z folder: its method id and properties.
struct SevenZipCoder {
    uint64_t id = 0;
    std::vector<uint8_t> props;
};

// Reads up to `into.size()` bytes of the file at `offset`; how many it got.
using ReadAt = std::function<std::size_t(uint64_t offset, std::span<uint8_t> into)>;

// The packed stream of a folder: where it lies in the file and how long it is.
struct SevenZipPacked {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Who unpacks a folder of these coders: this program and libarchive both, libarchive alone
// (BZip2, Deflate, PPMd, BCJ2, or the x86 filter on stored bytes: no archiver packs a header
// so), or neither (encrypted, unknown or too many coders, which libarchive refuses at once).
enum class SevenZipUnpacker { here, libarchiveOnly, none };
SevenZipUnpacker sevenZipUnpacker(const std::vector<SevenZipCoder>& coders);

// A folder's bytes as it unpacks them, piece by piece, at most `size` in all. Its coders are
// taken as libarchive takes them: the first unpacks (stored, LZMA or LZMA2), a second is a
// filter after it.
class SevenZipUnpacking {
  public:
    // Nothing for coders not unpacked here, or without liblzma.
    static std::unique_ptr<SevenZipUnpacking> open(const std::vector<SevenZipCoder>& coders,
                                                   const ReadAt& read, SevenZipPacked packed,
                                                   std::size_t size);
    virtual ~SevenZipUnpacking() = default;

    // Up to `into.size()` further bytes; fewer only where the folder's bytes end, its stream
    // breaks off, or `stop` says so.
    virtual std::size_t read(std::span<uint8_t> into, const std::function<bool()>& stop) = 0;
    // How many bytes it has unpacked so far.
    virtual std::size_t unpacked() const = 0;
};

} // namespace bw
