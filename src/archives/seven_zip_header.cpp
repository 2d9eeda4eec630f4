#include "archives/seven_zip_header.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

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

// What libarchive allocates for one counted item, at most (a folder and a file entry are
// records of about a hundred bytes).
constexpr uint64_t recordCost = 128;
constexpr uint64_t numberCost = 16;

// Walks a header as libarchive will, checking each count before libarchive would allocate by
// it. Anything else unexpected ends the walk with no verdict: libarchive judges it.
class HeaderWalk {
  public:
    HeaderWalk(std::span<const uint8_t> bytes, std::size_t budget)
        : bytes_(bytes), budget_(budget) {}

    SevenZipHeader verdict() const { return verdict_; }

    void header() {
        uint8_t t = 0;
        if (!byte(t)) return;
        if (t == kEncodedHeader) {
            // The header is packed: what it unpacks to is read whole before it is parsed.
            if (!streams() || folderSizes_.empty()) return;
            if (folderSizes_.front() > budget_) verdict_ = SevenZipHeader::tooCostly;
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
    std::size_t left() const { return bytes_.size() - at_; }
    bool byte(uint8_t& b) {
        if (at_ >= bytes_.size()) return false;
        b = bytes_[at_++];
        return true;
    }
    bool skip(uint64_t n) {
        if (n > left()) return false;
        at_ += static_cast<std::size_t>(n);
        return true;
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
            if ((count + 7) / 8 > left()) return false;
            n = 0;
            for (std::size_t i = 0; i < has.size(); ++i) {
                has[i] = (bytes_[at_ + i / 8] & (0x80 >> (i % 8))) != 0;
                if (has[i]) ++n;
            }
            at_ += static_cast<std::size_t>((count + 7) / 8);
        }
        if (defined) *defined = std::move(has);
        return fits(n, 4, numberCost) && skip(n * 4);
    }

    bool packInfo() {
        uint64_t pos = 0, count = 0;
        uint8_t t = 0;
        if (!number(pos) || !number(count) || !fits(count, 1, numberCost) || !byte(t)) return false;
        if (t == kSize) {
            for (uint64_t i = 0; i < count; ++i)
                if (!number(pos)) return false;
            if (!byte(t)) return false;
        }
        if (t == kCrc) {
            if (!digests(count) || !byte(t)) return false;
        }
        return t == kEnd;
    }

    // One folder's coders; its out streams' count, and which of them feed another coder.
    bool folder(uint64_t& outs, std::vector<uint64_t>& bound) {
        uint64_t coders = 0, ins = 0;
        if (!number(coders) || coders == 0 || coders > 4) return false;
        outs = 0;
        for (uint64_t c = 0; c < coders; ++c) {
            uint8_t flags = 0;
            if (!byte(flags) || (flags & 0x80) || !skip(flags & 0x0f)) return false;
            uint64_t in = 1, out = 1;
            if (flags & 0x10) {
                // Each stream takes a byte of the header later: a size, or an index.
                if (!number(in) || !fits(in, 1, numberCost)) return false;
                if (!number(out) || !fits(out, 1, numberCost)) return false;
            }
            if (flags & 0x20) {
                uint64_t props = 0;
                if (!number(props) || !skip(props)) return false;
            }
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
        for (std::size_t f = 0; f < outs.size(); ++f)
            if (!folder(outs[f], bound[f])) return false;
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

    std::span<const uint8_t> bytes_;
    std::size_t budget_;
    std::size_t at_ = 0;
    std::vector<uint64_t> folderSizes_;
    std::vector<bool> folderDigests_;
    SevenZipHeader verdict_ = SevenZipHeader::fine;
};

uint64_t le64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

} // namespace

SevenZipStart sevenZipStart(std::span<const uint8_t> head) {
    SevenZipStart start;
    if (head.size() < startSize || !std::equal(signature.begin(), signature.end(), head.begin()))
        return start;
    start.signature = true;
    start.offset = le64(head.data() + 12);
    start.size = le64(head.data() + 20);
    return start;
}

SevenZipHeader screenSevenZip(const SevenZipStart& start, uint64_t fileSize,
                              std::span<const uint8_t> header, std::size_t budget) {
    if (!start.signature || start.size == 0) return SevenZipHeader::fine;
    if (fileSize < startSize || start.offset > fileSize - startSize ||
        start.size > fileSize - startSize - start.offset)
        return SevenZipHeader::damaged;
    if (start.size > budget) return SevenZipHeader::tooCostly;
    HeaderWalk walk(header.first(std::min<std::size_t>(header.size(), start.size)), budget);
    walk.header();
    return walk.verdict();
}

SevenZipHeader screenSevenZipBytes(std::span<const uint8_t> bytes, std::size_t budget) {
    const SevenZipStart start = sevenZipStart(bytes.first(std::min(bytes.size(), startSize)));
    if (!start.signature) return SevenZipHeader::fine;
    std::span<const uint8_t> header;
    if (start.offset <= bytes.size() - startSize)
        header = bytes.subspan(startSize + static_cast<std::size_t>(start.offset));
    return screenSevenZip(start, bytes.size(), header, budget);
}

SevenZipHeader screenSevenZipFile(int fd, std::size_t budget) {
    struct stat st {};
    std::array<uint8_t, startSize> head{};
    if (fstat(fd, &st) != 0 || pread(fd, head.data(), head.size(), 0) != ssize_t{startSize})
        return SevenZipHeader::fine;
    const SevenZipStart start = sevenZipStart(head);
    const auto fileSize = static_cast<uint64_t>(st.st_size);
    SevenZipHeader verdict = screenSevenZip(start, fileSize, {}, budget);
    if (!start.signature || start.size == 0 || verdict != SevenZipHeader::fine) return verdict;
    // Only a read without a budget gets here with a header this large: libarchive reads it.
    if (start.size > headerCap) return SevenZipHeader::fine;
    std::vector<uint8_t> header(static_cast<std::size_t>(start.size));
    const ssize_t got =
        pread(fd, header.data(), header.size(), static_cast<off_t>(startSize + start.offset));
    if (got < 0) return SevenZipHeader::fine;
    header.resize(static_cast<std::size_t>(got));
    return screenSevenZip(start, fileSize, header, budget);
}

} // namespace bw
