#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

// Every kind cut at every length, from the empty file on: the names whose bytes the file
// still holds stay, the end mark follows them, the title keeps the bytes before the cut,
// and the channel count is set only when the file holds what decides it.
TEST(Truncation, EveryKindAtEveryLength) {
    constexpr uint8_t unchanged = 99;
    for (const auto& f : everyKind()) {
        for (std::size_t length = 0; length <= f.bytes.size(); ++length) {
            SCOPED_TRACE(f.ext + " cut at " + std::to_string(length));
            Bytes cut = f.bytes.prefix(length);

            SongRecord r;
            r.ext = f.ext;
            r.channels = unchanged;
            probeHeader(cut.view(), r);
            std::string title = f.title;
            for (std::size_t i = 0; i < title.size(); ++i)
                if (f.titleOffset + i >= length) title[i] = ' ';
            ASSERT_EQ(r.title.view(), title);
            ASSERT_EQ(r.channels, length >= f.channelsFrom ? f.channels : unchanged);

            SongTextBuffer buf;
            readSongText(f.ext, cut.view(), buf);
            std::vector<std::string> lines;
            for (std::size_t i = 0; i < f.lines.size(); ++i)
                if (f.linesFrom[i] <= length) lines.push_back(f.lines[i]);
            ASSERT_EQ(songText(buf), lines);
        }
    }
}

} // namespace
} // namespace bw::test
