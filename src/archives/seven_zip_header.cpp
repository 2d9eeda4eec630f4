#include "archives/seven_zip_header.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <vector>

#include "archives/crc32.h"
#include "archives/seven_zip_folder.h"

namespace bw {

namespace {

constexpr std::array<uint8_t, 6> signature = {'7', 'z', 0xbc, 0xaf, 0x27, 0x1c};
constexpr std::size_t startSize = 32;
constexpr uint64_t headerCap = 64u << 20;

// Property ids of a 7z header.
enum : uint8_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0a,
    kFolder = 0x0b,
    kCodersUnpackSize = 0x0c,
    kNumUnpackStream = 0x0d,
    kEncodedHeader = 0x17,
};

constexpr uint64_t bcj2Method = 0x0303011b;

// A packed header: the coders of the folder it is packed in, where its packed stream lies (from
// the end of the start header) and how large it is, and what it unpacks to.
struct PackedHeader {
    std::vector<SevenZipCoder> coders;
    uint64_t pos = 0, packedSize = 0, size = 0;
};

// What libarchive allocates for one counted item, at most (a folder and a file entry are
// records of about a hundred bytes).
constexpr uint64_t recordCost = 128;
constexpr uint64_t numberCost = 16;

// The bytes of a header, as the file holds them or as its folder unpacks them.
class HeaderBytes {
  public:
    virtual ~HeaderBytes() = default;
    // What is left of the header, as its size says.
    virtual uint64_t left() const = 0;
    // The next `into.size()` bytes (none kept when `into` is null); false where they are not
    // all there.
    virtual bool take(uint8_t* into, std::size_t n) = 0;
};

class PlainBytes : public HeaderBytes {
  public:
    explicit PlainBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t left() const override { return bytes_.size() - at_; }
    bool take(uint8_t* into, std::size_t n) override {
        if (n > left()) return false;
        if (into) std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), n, into);
        at_ += n;
        return true;
    }

  private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Unpacked a piece at a time, as far as the walk reads: libarchive reads a packed header so.
class UnpackedBytes : public HeaderBytes {
  public:
    UnpackedBytes(SevenZipUnpacking& unpacking, uint64_t size, const std::function<bool()>& stop)
        : unpacking_(unpacking), size_(size), stop_(stop) {}
    uint64_t left() const override { return size_ - taken_; }
    bool take(uint8_t* into, std::size_t n) override {
        if (n > left()) return false;
        while (n > 0) {
            if (at_ == piece_.size()) {
                piece_.resize(static_cast<std::size_t>(std::min<uint64_t>(pieceSize, left())));
                piece_.resize(unpacking_.read(piece_, stop_));
                at_ = 0;
                if (piece_.empty()) return false;
            }
            const std::size_t k = std::min(n, piece_.size() - at_);
            if (into)
                into = std::copy_n(piece_.begin() + static_cast<std::ptrdiff_t>(at_), k, into);
            at_ += k;
            taken_ += k;
            n -= k;
        }
        return true;
    }

  private:
    static constexpr std::size_t pieceSize = 64 * 1024;
    SevenZipUnpacking& unpacking_;
    uint64_t size_;
    const std::function<bool()>& stop_;
    std::vector<uint8_t> piece_;
    std::size_t at_ = 0;
    uint64_t taken_ = 0;
};

// Walks a header as libarchive will, checking each count before libarchive would allocate by
// it. Anything else unexpected ends the walk with no verdict: libarchive judges it.
class HeaderWalk {
  public:
    // `unpacked` for a header that was packed, which cannot be packed again.
    HeaderWalk(HeaderBytes& bytes, std::size_t budget, bool unpacked = false)
        : bytes_(bytes), budget_(budget), unpacked_(unpacked) {}

    SevenZipHeader verdict() const { return verdict_; }
    // Where a packed header's bytes are, once the header was walked as one.
    const std::optional<PackedHeader>& packed() const { return packed_; }

    void header() {
        uint8_t t = 0;
        if (!byte(t)) return;
        if (t == kEncodedHeader && !unpacked_) {
            // The header is packed in the first folder, which unpacks it whole before the
            // header inside is read.
            if (!streams() || folderSizes_.empty() || packSizes_.empty()) return;
            if (folderSizes_.front() > budget_) {
                verdict_ = SevenZipHeader::tooCostly;
                return;
            }
            packed_ =
                PackedHeader{firstCoders_, packPos_, packSizes_.front(), folderSizes_.front()};
            return;
        }
        if (t != kHeader || !byte(t)) return;
        if (t == kArchiveProperties) {
            for (uint8_t p = 0;;) {
                uint64_t n = 0;
                if (!byte(p)) return;
                if (p == kEnd) break;
                if (!number(n) || !skip(n)) return;
            }
            if (!byte(t)) return;
        }
        if (t == kAdditionalStreamsInfo) {
            if (!streams() || !byte(t)) return;
        }
        if (t == kMainStreamsInfo) {
            if (!streams() || !byte(t)) return;
        }
        uint64_t files = 0;
        if (t == kFilesInfo && number(files)) (void)fits(files, 1, recordCost);
    }

  private:
    uint64_t left() const { return bytes_.left(); }
    bool byte(uint8_t& b) { return bytes_.take(&b, 1); }
    bool skip(uint64_t n) {
        return n <= left() && bytes_.take(nullptr, static_cast<std::size_t>(n));
    }
    // 7z's numbers: the first byte's high bits say how many bytes follow.
    bool number(uint64_t& value) {
        uint8_t first = 0;
        if (!byte(first)) return false;
        value = 0;
        uint8_t mask = 0x80;
        for (int i = 0; i < 8; ++i, mask >>= 1) {
            if ((first & mask) == 0) {
                value |= static_cast<uint64_t>(first & (mask - 1)) << (8 * i);
                return true;
            }
            uint8_t b = 0;
            if (!byte(b)) return false;
            value |= static_cast<uint64_t>(b) << (8 * i);
        }
        return true;
    }
    // A count whose items each take at least `bytesEach` of the header cannot exceed what
    // is left of it, and what libarchive allocates for them stays within the budget.
    bool fits(uint64_t count, uint64_t bytesEach, uint64_t cost) {
        if (bytesEach > 0 && count > left() / bytesEach) return tooCostly();
        if (count > budget_ / cost) return tooCostly();
        return true;
    }
    bool tooCostly() {
        verdict_ = SevenZipHeader::tooCostly;
        return false;
    }

    // A digest for each of `count` items, or for those a bit field names; `defined` gets
    // which have one.
    bool digests(uint64_t count, std::vector<bool>* defined = nullptr) {
        uint8_t all = 0;
        // Each item takes a bit of the header, or a digest of four bytes.
        if (!byte(all)) return false;
        if (count > left() * uint64_t{8}) return tooCostly();
        std::vector<bool> has(static_cast<std::size_t>(count), all != 0);
        uint64_t n = count;
        if (all == 0) {
            std::vector<uint8_t> bits(static_cast<std::size_t>((count + 7) / 8));
            if (!bytes_.take(bits.data(), bits.size())) return false;
            n = 0;
            for (std::size_t i = 0; i < has.size(); ++i) {
                has[i] = (bits[i / 8] & (0x80 >> (i % 8))) != 0;
                if (has[i]) ++n;
            }
        }
        if (defined) *defined = std::move(has);
        return fits(n, 4, numberCost) && skip(n * 4);
    }

    bool packInfo() {
        uint64_t pos = 0, count = 0;
        uint8_t t = 0;
        if (!number(pos) || !number(count) || !fits(count, 1, numberCost) || !byte(t)) return false;
        packPos_ = pos;
        packSizes_.clear();
        if (t == kSize) {
            for (uint64_t i = 0; i < count; ++i) {
                uint64_t size = 0;
                if (!number(size)) return false;
                if (i == 0) packSizes_.push_back(size);
            }
            if (!byte(t)) return false;
        }
        if (t == kCrc) {
            if (!digests(count) || !byte(t)) return false;
        }
        return t == kEnd;
    }

    // One folder's coders (into `kept`, when given); its out streams' count, and which of
    // them feed another coder.
    bool folder(uint64_t& outs, std::vector<uint64_t>& bound, bool& bcj2,
                std::vector<SevenZipCoder>* kept = nullptr) {
        uint64_t coders = 0, ins = 0;
        if (!number(coders) || coders == 0 || coders > 4) return false;
        outs = 0;
        for (uint64_t c = 0; c < coders; ++c) {
            uint8_t flags = 0, idByte = 0;
            SevenZipCoder coder;
            if (!byte(flags) || (flags & 0x80) || (flags & 0x0f) > 8) return false;
            for (int i = 0; i < (flags & 0x0f); ++i) {
                if (!byte(idByte)) return false;
                coder.id = coder.id << 8 | idByte;
            }
            uint64_t in = 1, out = 1;
            if (flags & 0x10) {
                // Each stream takes a byte of the header later: a size, or an index.
                if (!number(in) || !fits(in, 1, numberCost)) return false;
                if (!number(out) || !fits(out, 1, numberCost)) return false;
            }
            if (flags & 0x20) {
                uint64_t props = 0;
                if (!number(props) || props > left()) return false;
                coder.props.resize(static_cast<std::size_t>(props));
                if (!bytes_.take(coder.props.data(), coder.props.size())) return false;
            }
            // libarchive unpacks the two streams a BCJ2 in fourth place takes from other
            // coders whole, within one call, before it hands over a byte.
            bcj2 = coders == 4 && c == 3 && coder.id == bcj2Method;
            if (kept) kept->push_back(std::move(coder));
            ins += in;
            outs += out;
        }
        if (outs == 0 || ins + 1 < outs) return false;
        const uint64_t pairs = outs - 1;
        if (!fits(pairs, 2, numberCost)) return false;
        bound.clear();
        for (uint64_t p = 0; p < pairs; ++p) {
            uint64_t in = 0, out = 0;
            if (!number(in) || !number(out)) return false;
            bound.push_back(out);
        }
        const uint64_t packed = ins - pairs;
        if (packed != 1) {
            if (!fits(packed, 1, numberCost)) return false;
            for (uint64_t p = 0; p < packed; ++p)
                if (!number(ins)) return false;
        }
        return true;
    }

    bool unpackInfo(uint64_t& folders) {
        uint8_t t = 0, external = 0;
        if (!byte(t) || t != kFolder || !number(folders)) return false;
        // A folder takes at least its coder count and one coder's flags.
        if (!fits(folders, 2, recordCost) || !byte(external) || external != 0) return false;
        std::vector<uint64_t> outs(static_cast<std::size_t>(folders));
        std::vector<std::vector<uint64_t>> bound(outs.size());
        std::vector<bool> bcj2(outs.size());
        firstCoders_.clear();
        for (std::size_t f = 0; f < outs.size(); ++f) {
            bool whole = false;
            if (!folder(outs[f], bound[f], whole, f == 0 ? &firstCoders_ : nullptr)) return false;
            bcj2[f] = whole;
        }
        if (!byte(t) || t != kCodersUnpackSize) return false;
        folderSizes_.clear();
        folderDigests_.assign(outs.size(), false);
        for (std::size_t f = 0; f < outs.size(); ++f) {
            // The folder's size is that of its last stream no coder takes in.
            uint64_t size = 0;
            bool found = false;
            std::vector<uint64_t> sizes;
            for (uint64_t o = 0; o < outs[f]; ++o) {
                uint64_t s = 0;
                if (!number(s)) return false;
                sizes.push_back(s);
            }
            if (bcj2[f] && sizes.size() >= 2 &&
                (sizes[0] > budget_ || sizes[1] > budget_ - sizes[0]))
                return tooCostly();
            for (std::size_t o = sizes.size(); o-- > 0 && !found;) {
                if (std::find(bound[f].begin(), bound[f].end(), o) == bound[f].end()) {
                    size = sizes[o];
                    found = true;
                }
            }
            folderSizes_.push_back(size);
        }
        if (!byte(t)) return false;
        if (t == kCrc) {
            if (!digests(folders, &folderDigests_) || !byte(t)) return false;
        }
        return t == kEnd;
    }

    // The files within the folders: how many each holds, their sizes and digests.
    bool subStreams(uint64_t folders) {
        uint8_t t = 0;
        if (!byte(t)) return false;
        std::vector<uint64_t> counts(static_cast<std::size_t>(folders), 1);
        if (t == kNumUnpackStream) {
            uint64_t streams = 0;
            for (auto& n : counts) {
                if (!number(n)) return false;
                // Every stream of a folder but its last has its size written here.
                if (n > left() + 1 || n > budget_) return tooCostly();
                streams += n;
            }
            // libarchive keeps a size, a digest and a flag per stream.
            if (!fits(streams, 0, 13) || !byte(t)) return false;
        }
        if (t == kSize) {
            for (uint64_t n : counts)
                for (uint64_t i = 1; i < n; ++i) {
                    uint64_t size = 0;
                    if (!number(size)) return false;
                }
            if (!byte(t)) return false;
        }
        if (t == kCrc) {
            uint64_t undigested = 0;
            for (std::size_t f = 0; f < counts.size(); ++f)
                if (counts[f] != 1 || f >= folderDigests_.size() || !folderDigests_[f])
                    undigested += counts[f];
            if (!digests(undigested) || !byte(t)) return false;
        }
        return t == kEnd;
    }

    // Streams info: which packed streams there are, the folders that unpack them, and the
    // files within them. True when all of it was walked.
    bool streams() {
        uint8_t t = 0;
        uint64_t folders = 0;
        if (!byte(t)) return false;
        if (t == kPackInfo) {
            if (!packInfo() || !byte(t)) return false;
        }
        if (t == kUnpackInfo) {
            if (!unpackInfo(folders) || !byte(t)) return false;
        }
        if (t == kSubStreamsInfo) {
            if (!subStreams(folders) || !byte(t)) return false;
        }
        return t == kEnd;
    }

    HeaderBytes& bytes_;
    std::size_t budget_;
    bool unpacked_;
    std::vector<uint64_t> folderSizes_;
    std::vector<bool> folderDigests_;
    std::vector<SevenZipCoder> firstCoders_;
    uint64_t packPos_ = 0;
    std::vector<uint64_t> packSizes_;
    std::optional<PackedHeader> packed_;
    SevenZipHeader verdict_ = SevenZipHeader::fine;
};

uint64_t le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(le64(p) & 0xffffffffu);
}

// A self-extracting 7z: libarchive looks for the signature behind the program from here, to
// 0x60000 and through what it has read ahead by then.
constexpr uint64_t programEnd = 0x27000;
constexpr uint64_t programScanEnd = 0x60000 + 0x20000;
// In a stream, which libarchive cannot seek, it reaches a header only within what it has read
// ahead: the program's span and a block or two after it.
constexpr uint64_t streamReach = programScanEnd + 0x40000;

bool startsProgram(std::span<const uint8_t> head) {
    return (head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') ||
           (head.size() >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' &&
            head[3] == 'F');
}

// Where libarchive takes a 7z's start header to be: at the file's start, or behind a program
// (MZ or ELF) the first signature whose start header's CRC holds.
std::optional<uint64_t> startAt(const ReadAt& read, uint64_t fileSize, uint64_t scanEnd) {
    std::array<uint8_t, startSize> head{};
    const std::size_t got = read(0, head);
    if (got == startSize && std::equal(signature.begin(), signature.end(), head.begin())) return 0;
    if (!startsProgram(std::span(head).first(got)) || fileSize <= programEnd) return std::nullopt;
    std::vector<uint8_t> area(static_cast<std::size_t>(std::min(fileSize, scanEnd) - programEnd));
    area.resize(read(programEnd, area));
    for (auto at = area.begin(); area.end() - at > std::ptrdiff_t{startSize};) {
        at = std::search(at, area.end() - startSize, signature.begin(), signature.end());
        if (area.end() - at <= std::ptrdiff_t{startSize}) break;
        if (crc32(0, std::span(at + 12, 20)) == le32(&*at + 8))
            return programEnd + static_cast<uint64_t>(at - area.begin());
        ++at;
    }
    return std::nullopt;
}

// `seekable` false for a stream, where libarchive cannot go back to a packed header's bytes.
SevenZipScreen screen(const ReadAt& read, uint64_t fileSize, std::size_t budget, uint64_t scanEnd,
                      const std::function<bool()>& stop, bool seekable = true) {
    const std::optional<uint64_t> start = startAt(read, fileSize, scanEnd);
    std::array<uint8_t, startSize> head{};
    if (!start || read(*start, head) != startSize) return {};
    const uint64_t offset = le64(head.data() + 12), size = le64(head.data() + 20);
    const uint64_t after = *start + startSize; // where the start header's offsets count from
    if (size == 0) return {};
    if (offset > fileSize - after || size > fileSize - after - offset)
        return {SevenZipHeader::damaged};
    if (size > budget) return {SevenZipHeader::tooCostly};
    // Only a read without a budget gets here with a header this large: libarchive reads it.
    if (size > headerCap) return {};
    std::vector<uint8_t> header(static_cast<std::size_t>(size));
    header.resize(read(after + offset, header));
    PlainBytes plain(header);
    HeaderWalk walk(plain, budget);
    walk.header();
    if (walk.verdict() != SevenZipHeader::fine || !walk.packed()) return {walk.verdict()};
    // A packed header is unpacked and walked as a plain one: libarchive allocates by its
    // counts as it reads them. libarchive takes its stream only from before the header.
    const PackedHeader& packed = *walk.packed();
    if (!seekable || packed.packedSize == 0 || packed.pos > offset ||
        packed.packedSize > offset - packed.pos)
        return {};
    // A header packed in a way only libarchive unpacks cannot be walked before it allocates.
    if (sevenZipUnpacker(packed.coders) == SevenZipUnpacker::libarchiveOnly)
        return {SevenZipHeader::tooCostly};
    const auto unpacking =
        SevenZipUnpacking::open(packed.coders, read, {after + packed.pos, packed.packedSize},
                                static_cast<std::size_t>(packed.size));
    if (!unpacking) return {};
    UnpackedBytes bytes(*unpacking, packed.size, stop);
    HeaderWalk inside(bytes, budget, true);
    inside.header();
    return {inside.verdict(), unpacking->unpacked()};
}

} // namespace

SevenZipScreen screenSevenZipBytes(std::span<const uint8_t> bytes, std::size_t budget) {
    const ReadAt read = [bytes](uint64_t offset, std::span<uint8_t> into) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        const std::size_t n = std::min<std::size_t>(into.size(), bytes.size() - offset);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
        return n;
    };
    // In memory libarchive sees the whole file at once, and looks through all of it.
    return screen(read, bytes.size(), budget, bytes.size(), {});
}

SevenZipScreen screenSevenZipStream(const ReadNext& next, std::size_t budget) {
    // What the stream gave so far, kept for the walk: the program of a self-extracting 7z,
    // its start header and what lies before its header, then the header itself.
    std::vector<uint8_t> given;
    bool ended = false;
    const ReadAt read = [&](uint64_t offset, std::span<uint8_t> into) -> std::size_t {
        const uint64_t want = offset + into.size();
        if (want > streamReach + budget) return 0;
        while (!ended && given.size() < want) {
            const std::size_t had = given.size();
            given.resize(static_cast<std::size_t>(want));
            given.resize(had + next(std::span(given).subspan(had)));
            ended = given.size() < want;
        }
        if (offset >= given.size()) return 0;
        const std::size_t n = std::min<std::size_t>(into.size(), given.size() - offset);
        std::copy_n(given.begin() + static_cast<std::ptrdiff_t>(offset), n, into.begin());
        return n;
    };
    // The stream's length is not known: a header past its end is libarchive's to find.
    return screen(read, std::numeric_limits<uint64_t>::max(), budget, programScanEnd, {}, false);
}

SevenZipScreen screenSevenZipFile(int fd, std::size_t budget, const std::function<bool()>& stop) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return {};
    const ReadAt read = [fd](uint64_t offset, std::span<uint8_t> into) -> std::size_t {
        std::size_t got = 0;
        while (got < into.size()) {
            const ssize_t n =
                pread(fd, into.data() + got, into.size() - got, static_cast<off_t>(offset + got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    };
    return screen(read, static_cast<uint64_t>(st.st_size), budget, programScanEnd, stop);
}

} // namespace bw
