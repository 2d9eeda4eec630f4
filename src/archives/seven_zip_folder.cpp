/*
 * Decides who can unpack a 7z folder and unpacks the simpler ones piece by piece. sevenZipUnpacker
 * sorts a coder list, and SevenZipUnpacking::open goes on only where the answer is `here`, giving
 * a Stored that copies bytes or an Lzma that drives liblzma's raw decoder. Each read carries on
 * where the last one stopped. Both objects hold a reference to the caller's ReadAt, which must
 * outlive them.
 */
#include "archives/seven_zip_folder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "libraries/lzma_library.h"

namespace bw {

namespace {

// Ids as the header walk builds them, first byte highest: the bytes 03 01 01 become 0x030101.
enum : uint64_t {
    copyMethod = 0,
    lzmaMethod = 0x030101,
    lzma2Method = 0x21,
    deltaMethod = 0x03,
    x86Method = 0x03030103,
    powerpcMethod = 0x03030205,
    ia64Method = 0x03030401,
    armMethod = 0x03030501,
    armThumbMethod = 0x03030701,
    sparcMethod = 0x03030805,
    bcj2Method = 0x0303011b,
    bzip2Method = 0x040202,
    deflateMethod = 0x040108,
    ppmdMethod = 0x030401,
};

// Has to accept the same coders as filterOf; otherwise sevenZipUnpacker answers `here` for a
// folder that open then turns down.
bool lzmaFilter(const SevenZipCoder& coder) {
    switch (coder.id) {
    case deltaMethod:
        return coder.props.size() == 1;
    case x86Method:
    case powerpcMethod:
    case ia64Method:
    case armMethod:
    case armThumbMethod:
    case sparcMethod:
        return true;
    default:
        return false;
    }
}

constexpr std::size_t inputPiece = 64 * 1024;
constexpr std::size_t outputPiece = 1 << 20; // between two asks whether to stop

class Stored : public SevenZipUnpacking {
  public:
    // Stored bytes come out one for one, so the shorter length rules: a size of 500 over 300
    // packed bytes gives 300.
    Stored(const ReadAt& read, SevenZipPacked packed, std::size_t size)
        : read_(read), packed_(packed), size_(std::min<uint64_t>(size, packed.size)) {}

    // Makes a single read_ call and so never asks whether to stop. A short read moves `made_` only
    // by what came.
    std::size_t read(std::span<uint8_t> into, const std::function<bool()>&) override {
        const std::size_t n = read_(packed_.offset + made_,
                                    into.first(std::min<std::size_t>(into.size(), size_ - made_)));
        made_ += n;
        return n;
    }
    std::size_t unpacked() const override { return made_; }

  private:
    const ReadAt& read_;
    SevenZipPacked packed_;
    std::size_t size_;
    std::size_t made_ = 0;
};

class Lzma : public SevenZipUnpacking {
  public:
    Lzma(const LzmaLibrary& lib, const ReadAt& read, SevenZipPacked packed, std::size_t size,
         bool filtered)
        : lib_(lib), read_(read), packed_(packed), size_(size), filtered_(filtered),
          in_(inputPiece) {}
    // lzma_end accepts a stream that is still LZMA_STREAM_INIT, so this also holds where start
    // failed.
    ~Lzma() override { lib_.lzma_end(&stream_); }

    bool start(const lzma_filter* filters) {
        return lib_.lzma_raw_decoder(&stream_, filters) == LZMA_OK;
    }

    std::size_t read(std::span<uint8_t> into, const std::function<bool()>& stop) override {
        into = into.first(std::min(into.size(), size_ - made_));
        std::size_t got = 0;
        while (got < into.size() && !ended_) {
            if (stop && stop()) break;
            // Refilled only once liblzma has used up all input, since the new piece overwrites
            // `in_` from its beginning.
            if (stream_.avail_in == 0 && fed_ < packed_.size) {
                const auto want =
                    static_cast<std::size_t>(std::min<uint64_t>(in_.size(), packed_.size - fed_));
                const std::size_t n = read_(packed_.offset + fed_, std::span(in_).first(want));
                if (n == 0) packed_.size = fed_; // the file ends sooner: what was fed is all
                fed_ += n;
                stream_.next_in = in_.data();
                stream_.avail_in = n;
            }
            stream_.next_out = into.data() + got;
            stream_.avail_out = std::min(outputPiece, into.size() - got);
            // LZMA_FINISH goes with the call that holds the last packed bytes, not the one after.
            // With 100000 packed bytes, the first piece of 65536 runs under LZMA_RUN and the
            // remaining 34464 under LZMA_FINISH.
            const lzma_ret r =
                lib_.lzma_code(&stream_, fed_ < packed_.size ? LZMA_RUN : LZMA_FINISH);
            got = static_cast<std::size_t>(stream_.next_out - into.data());
            // The stream's proper end and an error both stop here, and bytes written before either
            // still count. A stream cut short ends too, as liblzma returns LZMA_BUF_ERROR when
            // repeated calls make no progress.
            if (r != LZMA_OK) ended_ = true;
        }
        // A filter holds back its last few bytes until its stream ends, which LZMA without an
        // end marker never tells it: they stand as zeros, where a header has its closing ids.
        made_ += got;
        // With a size of 1000 and an end at 997, three zeros follow; an end at 990 stays short. If
        // `into` has no room for all the zeros, the next read skips the loop and adds the rest
        // here.
        if (ended_ && filtered_ && size_ - made_ <= 4) {
            const std::size_t pad = std::min(size_ - made_, into.size() - got);
            std::fill_n(into.begin() + static_cast<std::ptrdiff_t>(got), pad, uint8_t{0});
            got += pad;
            made_ += pad;
        }
        return got;
    }
    std::size_t unpacked() const override { return made_; }

  private:
    const LzmaLibrary& lib_;
    const ReadAt& read_;
    SevenZipPacked packed_;
    std::size_t size_;
    bool filtered_;
    std::vector<uint8_t> in_;
    lzma_stream stream_ = LZMA_STREAM_INIT;
    uint64_t fed_ = 0;
    std::size_t made_ = 0;
    bool ended_ = false;
};

// The liblzma filter a 7z filter method names, as libarchive hands it over.
std::optional<lzma_vli> filterOf(const SevenZipCoder& coder, lzma_options_delta& delta) {
    switch (coder.id) {
    case deltaMethod:
        if (coder.props.size() != 1) return std::nullopt;
        // The caller owns `delta` because the filter chain points to it after this function has
        // returned.
        delta = {};
        delta.type = LZMA_DELTA_TYPE_BYTE;
        // The property byte holds the distance less one: 0 means 1 and 255 means 256.
        delta.dist = uint32_t{coder.props[0]} + 1;
        return LZMA_FILTER_DELTA;
    case x86Method:
        return LZMA_FILTER_X86;
    case powerpcMethod:
        return LZMA_FILTER_POWERPC;
    case ia64Method:
        return LZMA_FILTER_IA64;
    case armMethod:
        return LZMA_FILTER_ARM;
    case armThumbMethod:
        return LZMA_FILTER_ARMTHUMB;
    case sparcMethod:
        return LZMA_FILTER_SPARC;
    default:
        return std::nullopt;
    }
}

} // namespace

SevenZipUnpacker sevenZipUnpacker(const std::vector<SevenZipCoder>& coders) {
    // As libarchive sets up a folder: encrypted ones, more than two coders without one BCJ2,
    // and a method or filter it does not know, it refuses before it unpacks a byte.
    int bcj2 = 0;
    for (const SevenZipCoder& c : coders) {
        // Matches four-byte ids that begin with 06 f1, whatever the last two bytes are.
        if ((c.id >> 24) == 0x06 && ((c.id >> 16) & 0xff) == 0xf1) return SevenZipUnpacker::none;
        if (c.id == bcj2Method) ++bcj2;
    }
    if (coders.empty() || (coders.size() > 2 && bcj2 == 0) || bcj2 > 1)
        return SevenZipUnpacker::none;
    // The other coders beside a BCJ2 are not looked at: even an unknown one gets this answer.
    if (bcj2 == 1) return SevenZipUnpacker::libarchiveOnly;
    const SevenZipCoder& first = coders[0];
    const SevenZipCoder* second = coders.size() == 2 ? &coders[1] : nullptr;
    switch (first.id) {
    case copyMethod:
        if (!second) return SevenZipUnpacker::here;
        [[fallthrough]];
    case bzip2Method:
    case deflateMethod:
    case ppmdMethod:
        return !second || second->id == x86Method ? SevenZipUnpacker::libarchiveOnly
                                                  : SevenZipUnpacker::none;
    case lzmaMethod:
    case lzma2Method:
        return !second || lzmaFilter(*second) ? SevenZipUnpacker::here : SevenZipUnpacker::none;
    default:
        return SevenZipUnpacker::none;
    }
}

std::unique_ptr<SevenZipUnpacking> SevenZipUnpacking::open(const std::vector<SevenZipCoder>& coders,
                                                           const ReadAt& read,
                                                           SevenZipPacked packed,
                                                           std::size_t size) {
    // Also guarantees one or two coders from here on, so `coders[0]` exists.
    if (sevenZipUnpacker(coders) != SevenZipUnpacker::here) return nullptr;
    const SevenZipCoder& unpacker = coders[0];
    // Comes before the library is asked for, so stored folders can be read without liblzma.
    if (unpacker.id == copyMethod) return std::make_unique<Stored>(read, packed, size);
    const LzmaLibrary* lib = lzmaLibrary();
    if (!lib) return nullptr;

    // Room for an optional filter, the LZMA coder and the terminator. liblzma lists a chain in
    // encoding order, so the filter stands before LZMA although it is undone after it, the reverse
    // of the coder list.
    lzma_filter filters[3] = {};
    lzma_options_delta delta{};
    int at = 0;
    if (coders.size() == 2) {
        const auto filter = filterOf(coders[1], delta);
        if (!filter) return nullptr;
        filters[at].id = *filter;
        filters[at].options = *filter == LZMA_FILTER_DELTA ? &delta : nullptr;
        ++at;
    }
    filters[at].id = unpacker.id == lzmaMethod ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2;
    if (lib->lzma_properties_decode(&filters[at], nullptr, unpacker.props.data(),
                                    unpacker.props.size()) != LZMA_OK)
        return nullptr;
    // liblzma allocated these options with malloc, as no allocator was given; the holder frees
    // them on each way out.
    std::unique_ptr<void, decltype(&std::free)> options(filters[at].options, &std::free);
    // A dictionary larger than all the folder's bytes is never reached: what the stream
    // states beyond that is memory it cannot use.
    auto* lzma = static_cast<lzma_options_lzma*>(filters[at].options);
    const uint32_t least = LZMA_DICT_SIZE_MIN;
    // A size of 10000 under a stated 64 MiB gives 10000, and a size of 100 gives the minimum.
    // Raising the upper bound to `least` keeps the clamp's bounds in order when the stream states
    // less.
    lzma->dict_size =
        static_cast<uint32_t>(std::clamp<uint64_t>(size, least, std::max(lzma->dict_size, least)));
    // The zeroed array does not end the chain by itself: liblzma stops only at this id.
    filters[at + 1].id = LZMA_VLI_UNKNOWN;

    auto unpacking = std::make_unique<Lzma>(*lib, read, packed, size, coders.size() == 2);
    // The chain points to `delta` and `options`, which end with this function, so the decoder has
    // to be set up before it returns.
    if (!unpacking->start(filters)) return nullptr;
    return unpacking;
}

} // namespace bw
