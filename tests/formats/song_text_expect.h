#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/loader.h"
#include "model/song_text.h"
#include "support/module_builder.h"

namespace bw::test {

// The song text the reader of a kind makes of these bytes.
inline SongTextBuffer read(std::string_view ext, const Bytes& bytes) {
    SongTextBuffer buf;
    readSongText(ext, bytes.view(), buf);
    return buf;
}

// The song text as the panel shows it: the lines before the first end mark.
inline std::vector<std::string> songText(const SongTextBuffer& buf) {
    std::vector<std::string> lines;
    for (int i = 1; i <= songTextLines && !buf.endsAt(i); ++i) lines.push_back(buf[i].str());
    return lines;
}

// The text ends on line `from`: the end mark stands there, and every line after it is blank.
inline ::testing::AssertionResult endMarksFrom(const SongTextBuffer& buf, int from) {
    if (buf.end != from)
        return ::testing::AssertionFailure() << "the end mark is on line " << buf.end;
    for (int i = from; i <= songTextLines; ++i)
        if (buf[i] != SongTextBuffer::blankLine())
            return ::testing::AssertionFailure() << "line " << i << " is not blank";
    return ::testing::AssertionSuccess();
}

} // namespace bw::test
