#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// A subdirectory of the listed directory, or a link that leads to one.
struct FolderEntry {
    BoundedString<8> name;
    BoundedString<3> ext;
    uint32_t stamp = 0; // DOS packed, as a file's
    bool link = false;
    std::string realName;
};

// Entries 1 to the count, as many as the directory has; entry 0 is never used. The folders
// are listed above the files, in byte order of their real names.
struct FileTable {
    std::vector<FileEntry> entries = std::vector<FileEntry>(1);
    std::vector<FolderEntry> folders;
    void resize(int count) { entries.resize(static_cast<std::size_t>(count) + 1); }
    FileEntry& operator[](int k) { return entries[k]; }
    const FileEntry& operator[](int k) const { return entries[k]; }
};

} // namespace bw
