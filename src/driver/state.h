#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/bounded_string.h"

namespace bw {

enum TagMark : uint8_t { tagNone = 0, tagCompress = 1, tagCompressDelete = 2, tagDizOnly = 3 };

// One key stroke: a character code, or an extended key's scan code plus 128 (132 stays 132).
using KeyCode = uint8_t;

namespace key {
constexpr KeyCode ctrlA = 1, ctrlD = 4, ctrlF = 6, ctrlG = 7, backspace = 8, tab = 9, enter = 13,
                  ctrlS = 19, ctrlY = 25, esc = 27, space = 32;
constexpr KeyCode ctrlPgUp = 132, altH = 163, f1 = 187, f2 = 188, f3 = 189, f4 = 190, f5 = 191,
                  f6 = 192, f7 = 193, f8 = 194, f9 = 195, f10 = 196, home = 199, up = 200,
                  pgUp = 201, left = 203, right = 205, end = 207, down = 208, pgDn = 209, ins = 210,
                  del = 211, ctrlPgDn = 246;
} // namespace key

struct FileEntry {
    BoundedString<8> name;
    BoundedString<3> ext;
    int32_t size = 0;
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

struct SongRecord {
    BoundedString<8> name;
    BoundedString<3> ext;
    uint8_t channels = 0;
    BoundedString<32> title{" "};
    BoundedString<32> author{" "};
    BoundedString<40> comment{" "};
    BoundedString<8> date{" "};
    BoundedString<32> style{" "};
    std::string realName;
};

constexpr int songTextLines = 256;
constexpr char endMark = 8;

// Lines 1 to 256 of the current module's sample or instrument names.
struct SongTextBuffer {
    std::array<BoundedString<32>, songTextLines + 1> lines;
    BoundedString<32>& operator[](int i) { return lines[i]; }
    const BoundedString<32>& operator[](int i) const { return lines[i]; }
    bool endsAt(int i) const { return lines[i].at(0) == static_cast<unsigned char>(endMark); }
};

constexpr int maxPatterns = 20;

struct Settings {
    BoundedString<40> archiverProgram;
    BoundedString<40> archiverOptions;
    BoundedString<40> archiverTail;
    std::array<BoundedString<5>, maxPatterns + 1> patterns; // 1 to patternCount
    uint8_t patternCount = 0;
};

struct EditField {
    BoundedString<255> text;
    uint8_t column = 0;
    uint8_t row = 0;
    uint8_t maxLength = 0;
};

struct ProgramState {
    int16_t fileCount = 0;
    int16_t currentIndex = 0;
    int32_t totalBytes = 0;
    KeyCode lastKey = 0;
    bool editMode = false;
    bool rescanning = false;
    int16_t songScroll = 8;
};

} // namespace bw
