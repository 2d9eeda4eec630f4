#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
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

// What a folder unpacks to, at most `size` bytes: fewer where its stream ends or breaks off
// first. Its coders are taken as libarchive takes them: the first unpacks (stored, LZMA or
// LZMA2), a second is a filter after it. Nothing for coders not unpacked here, without
// liblzma, or when `stop` says so between pieces.
std::optional<std::vector<uint8_t>> unpackSevenZipFolder(const std::vector<SevenZipCoder>& coders,
                                                         const ReadAt& read, SevenZipPacked packed,
                                                         std::size_t size,
                                                         const std::function<bool()>& stop);

} // namespace bw
