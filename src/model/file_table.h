#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/bounded_string.h"

namespace bw {

enum TagMark : uint8_t { tagNone = 0, tagCompress = 1, tagCompressDelete = 2, tagDizOnly = 3 };

struct FileEntry {
    BoundedString<8> name;
    BoundedString<3> ext;
    int64_t size = 0;   // as the file system gives it, 2 GiB and more included
    uint32_t stamp = 0; // DOS packed: date in the high word, time in the low word
    TagMark tag = tagNone;
    std::string realName; // the name on disk; every file operation uses it
};

constexpr int maxFiles = 1024;

// Entries 1 to 1024; entry 0 is never used.
struct FileTable {
    std::array<FileEntry, maxFiles + 1> entries;
    FileEntry& operator[](int k) { return entries[k]; }
    const FileEntry& operator[](int k) const { return entries[k]; }
};

} // namespace bw
