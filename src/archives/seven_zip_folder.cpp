#include "archives/seven_zip_folder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "libraries/lzma_library.h"

namespace bw {

namespace {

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
};

constexpr std::size_t inputPiece = 64 * 1024;
constexpr std::size_t outputPiece = 1 << 20; // between two asks whether to stop

std::optional<std::vector<uint8_t>> stored(const ReadAt& read, SevenZipPacked packed,
                                           std::size_t size) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(std::min<uint64_t>(size, packed.size)));
    bytes.resize(read(packed.offset, bytes));
    return bytes;
}

// The liblzma filter a 7z filter method names, as libarchive hands it over.
std::optional<lzma_vli> filterOf(const SevenZipCoder& coder, lzma_options_delta& delta) {
    switch (coder.id) {
    case deltaMethod:
        if (coder.props.size() != 1) return std::nullopt;
        delta = {};
        delta.type = LZMA_DELTA_TYPE_BYTE;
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

std::optional<std::vector<uint8_t>> unpackSevenZipFolder(const std::vector<SevenZipCoder>& coders,
                                                         const ReadAt& read, SevenZipPacked packed,
                                                         std::size_t size,
                                                         const std::function<bool()>& stop) {
    if (coders.empty() || coders.size() > 2) return std::nullopt;
    const SevenZipCoder& unpacker = coders[0];
    if (unpacker.id == copyMethod && coders.size() == 1) return stored(read, packed, size);
    if (unpacker.id != lzmaMethod && unpacker.id != lzma2Method) return std::nullopt;
    const LzmaLibrary* lib = lzmaLibrary();
    if (!lib) return std::nullopt;

    lzma_filter filters[3] = {};
    lzma_options_delta delta{};
    int at = 0;
    if (coders.size() == 2) {
        const auto filter = filterOf(coders[1], delta);
        if (!filter) return std::nullopt;
        filters[at].id = *filter;
        filters[at].options = *filter == LZMA_FILTER_DELTA ? &delta : nullptr;
        ++at;
    }
    filters[at].id = unpacker.id == lzmaMethod ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2;
    if (lib->lzma_properties_decode(&filters[at], nullptr, unpacker.props.data(),
                                    unpacker.props.size()) != LZMA_OK)
        return std::nullopt;
    std::unique_ptr<void, decltype(&std::free)> options(filters[at].options, &std::free);
    // A dictionary larger than the whole output is never reached: what it states beyond that
    // is memory the stream cannot use.
    auto* lzma = static_cast<lzma_options_lzma*>(filters[at].options);
    lzma->dict_size = static_cast<uint32_t>(
        std::clamp<uint64_t>(size, LZMA_DICT_SIZE_MIN, std::max(lzma->dict_size, LZMA_DICT_SIZE_MIN)));
    filters[at + 1].id = LZMA_VLI_UNKNOWN;

    lzma_stream stream = LZMA_STREAM_INIT;
    if (lib->lzma_raw_decoder(&stream, filters) != LZMA_OK) return std::nullopt;
    std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> owner(&stream, lib->lzma_end);

    std::vector<uint8_t> out(size);
    std::vector<uint8_t> in(inputPiece);
    uint64_t fed = 0;
    std::size_t made = 0;
    for (;;) {
        if (stop && stop()) return std::nullopt;
        if (stream.avail_in == 0 && fed < packed.size) {
            const auto want = static_cast<std::size_t>(std::min<uint64_t>(in.size(), packed.size - fed));
            const std::size_t got = read(packed.offset + fed, std::span(in).first(want));
            if (got == 0) packed.size = fed; // the file ends sooner: what is fed is all
            fed += got;
            stream.next_in = in.data();
            stream.avail_in = got;
        }
        stream.next_out = out.data() + made;
        stream.avail_out = std::min(outputPiece, size - made);
        const lzma_ret r = lib->lzma_code(&stream, fed < packed.size ? LZMA_RUN : LZMA_FINISH);
        made = static_cast<std::size_t>(stream.next_out - out.data());
        if (made == size || r != LZMA_OK) break;
    }
    // A filter holds back its last few bytes until a stream's end, which LZMA without an end
    // marker never shows it: those bytes stand as zeros, where a header has its closing ids.
    if (coders.size() == 2 && size - made <= 4) made = size;
    out.resize(made);
    return out;
}

} // namespace bw
