#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "program/program.h"
#include "support/add_file.h"
#include "support/harness.h"

namespace bw::test {

// A DOS stamp at midnight of the given day.
constexpr uint32_t dosDate(int year, int month, int day) {
    return static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day) << 16;
}

// `count` files FILE0001.<ext>, FILE0002.<ext>, ... with a table entry and a record each;
// file k is k * 1000 bytes and stamped 14 February 1980. The first file is current.
inline void fillFiles(Program& p, int count, std::string_view ext = "MOD") {
    p.records.clear();
    p.state.fileCount = 0;
    p.state.currentIndex = 0;
    for (int k = 1; k <= count; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "FILE%04d", k); // 8 characters for a table's 1024
        const DirHit hit{std::string(name) + "." + std::string(ext), k * 1000,
                         localMidnight(1980, 2, 14)};
        addFile(p, hit);
    }
    p.state.songScroll = 8;
}

// The buffer as the loader leaves it: every line 32 blanks; lines 1 to n named "NAME n",
// the end mark after them. n of 4,096 leaves no end mark.
inline void fillSongText(Program& p, int lines) {
    p.songText = SongTextBuffer{};
    for (int i = 1; i <= lines && i <= songTextLines; ++i) {
        std::string name = "NAME " + std::to_string(i);
        for (std::size_t k = 0; k < name.size(); ++k) p.songText[i].raw(k) = name[k];
    }
    p.songText.endAt(lines + 1);
    p.state.songScroll = 8;
}

// The cells from (column, row) on hold `text`, every one in `attr`.
inline void expectCells(const Screen& s, int column, int row, std::string_view text, int attr) {
    SCOPED_TRACE("row " + std::to_string(row) + " from column " + std::to_string(column));
    EXPECT_EQ(rowText(s, row, column, column + static_cast<int>(text.size()) - 1), text);
    for (int c = column; c < column + static_cast<int>(text.size()); ++c)
        EXPECT_EQ(s.at(c, row).attr, attr) << "column " << c;
}

} // namespace bw::test
