#include <gtest/gtest.h>

#include <string>

#include "archives/archive_members.h"
#include "archives/packed.h"
#include "archives/seven_zip_header.h"
#include "formats/module_fixtures.h"
#include "libraries/archive_library.h"
#include "model/song_text.h"
#include "support/archive_builder.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// A 7z's start header pointing at `header`, which follows it (and `gap` bytes) in the file.
std::string sevenZip(const std::string& header, std::size_t gap = 0, uint64_t size = 0) {
    std::string bytes("7z\xbc\xaf\x27\x1c\x00\x04", 8);
    bytes += std::string(4, '\0'); // the start header's CRC, which libarchive does not check
    auto le64 = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes += static_cast<char>(v >> (8 * i));
    };
    le64(gap);
    le64(size ? size : header.size());
    bytes += std::string(4, '\0');
    return bytes + std::string(gap, '\0') + header;
}

// Headers of a few bytes whose counts would have libarchive allocate gigabytes.
const std::string manyFolders = std::string("\x17\x06\x00\x01\x09\x05\x00\x07\x0b", 9) +
                                std::string("\xe4\x00\x00\x00\x00", 5) + std::string(16, '\0');
const std::string manyFiles =
    std::string("\x01\x05\xe5\xf5\xe1\x00", 6) + std::string(8, '\0'); // 84 million files

// One stored folder of 5 bytes said to hold 84 million files.
const std::string manyStreams = std::string("\x01\x04\x06\x00\x01\x09\x05\x00\x07\x0b\x01\x00"
                                            "\x01\x01\x00\x0c\x05\x00\x08\x0d\xe5\xf5\xe1\x00"
                                            "\x00\x00\x00",
                                            27);

// A look's libarchive that counts how often it was asked to open a file.
int opened = 0;
ArchiveLibrary countingLibrary() {
    ArchiveLibrary lib = *archiveLibrary();
    static decltype(lib.archive_read_open_fd) real = lib.archive_read_open_fd;
    lib.archive_read_open_fd = [](archive* a, int fd, size_t block) {
        ++opened;
        return real(a, fd, block);
    };
    return lib;
}

std::string textOf(const ArchiveLook& look) {
    SongTextBuffer buf;
    readPackedSongText(look, buf);
    std::string text;
    for (int line = 1; line <= songTextLines && !buf.endsAt(line); ++line) {
        std::string piece(buf[line].view());
        piece.erase(piece.find_last_not_of(' ') + 1);
        text += (text.empty() || piece.empty() ? "" : " ") + piece;
    }
    return text;
}

// A small 7z whose header states counts beyond what it holds is too costly to read, and
// libarchive is never asked to open it; one whose header lies past its end is damaged.
TEST(SevenZipHeader, CountsPastTheHeaderAreTooCostlyBeforeLibarchiveReads) {
    ASSERT_NE(archiveLibrary(), nullptr);
    struct Case {
        std::string name, bytes;
        ArchiveLook::State state;
        std::string text;
    };
    const Case cases[] = {
        {"folders.7z", sevenZip(manyFolders), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        {"files.7z", sevenZip(manyFiles), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        {"streams.7z", sevenZip(manyStreams, 5), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        {"past.7z", sevenZip(manyFiles, 0, 1u << 30), ArchiveLook::damaged,
         "(cannot open: damaged archive)"},
        {"beyond.7z", sevenZip(manyFiles, 0, uint64_t{1} << 62), ArchiveLook::damaged,
         "(cannot open: damaged archive)"},
    };
    TempDir dir;
    Os os;
    const ArchiveLibrary lib = countingLibrary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        opened = 0;
        const ArchiveLook look = lookIntoArchiveWith(&lib, os, c.name, {}, {}, lookBudget);
        EXPECT_EQ(look.state, c.state);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(textOf(lookForText(os, c.name)), c.text);
        EXPECT_FALSE(readMember(os, c.name, "song.mod", moduleMemberLimit));
        const auto bytes =
            std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(lookIntoArchiveBytes(bytes, "song.7z", {}).state, c.state);
    }
    EXPECT_EQ(readMember(os, "folders.7z", "song.mod", moduleMemberLimit).fault().why(),
              "too costly to read");
}

// A packed header that unpacks to more than the budget is too costly: it is read whole first.
TEST(SevenZipHeader, APackedHeaderLargerThanTheBudgetIsTooCostly) {
    // One pack stream of 5 bytes, one folder of one LZMA coder unpacking to 128 MiB.
    const std::string header = std::string("\x17\x06\x00\x01\x09\x05\x00\x07\x0b\x01\x00"
                                           "\x01\x23\x03\x01\x01\x05\x5d\x00\x00\x01\x00"
                                           "\x0c\xe8\x00\x00\x00\x00\x00",
                                           29);
    const std::string bytes = sevenZip(header, 5);
    const auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(screenSevenZipBytes(span, lookBudget).verdict, SevenZipHeader::tooCostly);
    EXPECT_EQ(screenSevenZipBytes(span, 256u << 20).verdict, SevenZipHeader::fine);
}

// Real 7z archives read as before: 7-Zip's own, with packed and with plain headers, with many
// members, and libarchive's.
TEST(SevenZipHeader, RealArchivesAreRead) {
    TempDir dir;
    Os os;
    const std::string mod = modFixture().bytes.str();
    dir.write("lib.7z", archiveBytes({{"readme.txt", "hello"}, {"song.mod", mod}}, "7zip"));
    std::vector<std::string> names = {"lib.7z"};
    if (haveProgram("7z")) {
        dir.write("song.mod", mod);
        for (int i = 0; i < 200; ++i) dir.write("note" + std::to_string(i) + ".txt", "x");
        struct Made {
            std::string name;
            std::vector<std::string> flags;
        };
        for (const Made& m : {Made{"packed.7z", {}}, Made{"plain.7z", {"-mhc=off"}},
                              Made{"solid.7z", {"-ms=on", "-mx=9"}}}) {
            std::vector<std::string> args = {"7z", "a", "-bd", (dir.path() / m.name).string()};
            args.insert(args.end(), m.flags.begin(), m.flags.end());
            args.push_back((dir.path() / "song.mod").string());
            args.push_back((dir.path() / "note*.txt").string());
            ASSERT_EQ(runCommand({args}).status, 0) << m.name;
            names.push_back(m.name);
        }
    }
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const ArchiveLook look = lookForText(os, name);
        EXPECT_EQ(look.state, ArchiveLook::readable);
        EXPECT_TRUE(look.packed());
        EXPECT_EQ(*readMember(os, name, "song.mod", moduleMemberLimit),
                  std::vector<uint8_t>(mod.begin(), mod.end()));
    }
}

} // namespace
} // namespace bw::test
