/*
 * Builds each demo module in memory, probes its header and reads its song text, then compares both
 * with the song it was built from. The upper-cased file extension picks the reader and the form of
 * the check. For FAR only the line count is compared, IT gets a full list of expected lines, and
 * the rest follow a row of the shape table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "../../tools/demo_songs.h"
#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

// The demo directory is what a new user sees first: every file shows its title, channel
// count and names.
TEST(DemoModules, ShowTitleChannelsAndNames) {
    struct Shape {
        std::size_t width;
        std::size_t fixedLines; // 0: as many as the song has
        std::size_t step;       // ULT shows the rest of each sample record between names
    };
    const std::map<std::string, Shape> shapes = {
        {"MOD", {22, 31, 1}}, {"S3M", {28, 0, 1}}, {"STM", {12, 31, 1}}, {"669", {12, 0, 1}},
        {"MTM", {22, 31, 1}}, {"XM", {22, 0, 1}},  {"ULT", {32, 0, 2}}};
    for (const auto& file : tools::demoFiles()) {
        SCOPED_TRACE(file.name);
        std::string ext = std::filesystem::path(file.name).extension().string().substr(1);
        for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string bytes = file.make(file.song);
        ByteView view(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));

        SongRecord r;
        r.ext = ext;
        probeHeader(view, r);
        EXPECT_EQ(r.title.view(), shown(file.song.title));
        EXPECT_EQ(r.channels, file.song.channels);

        SongTextBuffer buf;
        readSongText(ext, view, buf);
        auto lines = songText(buf);
        if (ext == "FAR") {
            EXPECT_EQ(lines.size(), 3u);
            continue;
        }
        if (ext == "IT") { // the message's lines, 32 a screen line, then samples, instruments
            std::vector<std::string> expected;
            std::string_view message = file.song.message;
            for (std::size_t start = 0; start <= message.size();) {
                // After the last line find gives npos, which min turns into the message's end;
                // start then passes the end and the loop stops.
                std::size_t end = std::min(message.find('\r', start), message.size());
                std::string_view text = message.substr(start, end - start);
                // The body runs once even for an empty line, which shows as a blank one; 71
                // characters give pieces of 32, 32 and 7.
                do {
                    expected.push_back(shown(text.substr(0, 32)));
                    text.remove_prefix(std::min<std::size_t>(32, text.size()));
                } while (!text.empty());
                start = end + 1;
            }
            for (const auto& name : file.song.names) expected.push_back(shown(name));
            for (const auto& name : file.song.instruments) expected.push_back(shown(name));
            EXPECT_EQ(lines, expected);
            continue;
        }
        // at() throws for an extension with no row, so a new kind needs one here or its own branch
        // above.
        const Shape& shape = shapes.at(ext);
        const auto& names = file.song.names;
        std::size_t count = shape.fixedLines ? shape.fixedLines : names.size() * shape.step;
        // Stops the test on a wrong count, since the loops below index lines up to it.
        ASSERT_EQ(lines.size(), count);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(lines[i * shape.step], shown(names[i].substr(0, shape.width)));
        // Unused slots of a fixed table show as blanks; with fixedLines 0 this loop never runs.
        for (std::size_t i = names.size(); i < shape.fixedLines; ++i)
            EXPECT_EQ(lines[i], shown(""));
    }
}

} // namespace
} // namespace bw::test
