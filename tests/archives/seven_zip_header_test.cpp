#include <gtest/gtest.h>
#include <lzma.h>

#include <fstream>
#include <string>

#include "archives/archive_members.h"
#include "archives/crc32.h"
#include "archives/packed.h"
#include "archives/packed_song_text.h"
#include "archives/seven_zip_header.h"
#include "formats/module_fixtures.h"
#include "libraries/archive_library.h"
#include "support/archive_builder.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

std::string le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
    return s;
}

uint32_t crcOf(const std::string& bytes) {
    return crc32(0, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// A 7z's start header pointing at `header`, which follows `body` in the file; `size` states
// another length for the header.
std::string sevenZip(const std::string& header, const std::string& body = "", uint64_t size = 0) {
    const std::string next =
        le(body.size(), 8) + le(size ? size : header.size(), 8) + le(crcOf(header), 4);
    return std::string("7z\xbc\xaf\x27\x1c\x00\x04", 8) + le(crcOf(next), 4) + next + body + header;
}

// A 7z number: the first byte's high bits say how many bytes follow.
std::string number(uint64_t v) {
    int n = 0;
    while (n < 8 && v >= uint64_t{1} << (7 * (n + 1))) ++n;
    const auto first = static_cast<uint8_t>((0xff00 >> n) & 0xff);
    const uint8_t high = n < 8 ? static_cast<uint8_t>(v >> (8 * n)) : 0;
    return static_cast<char>(first | high) + le(v, n);
}

// How a header is packed: LZMA or LZMA2, behind a filter or none.
struct Packing {
    bool lzma2 = false;
    lzma_vli filter = LZMA_VLI_UNKNOWN;
};

// A 7z whose header is `plain` packed by liblzma in a folder the packed header (0x17)
// describes; `body` (another archive's data) comes before the packed stream.
std::string packedSevenZip(const std::string& plain, Packing packing, const std::string& body = "",
                           bool wrongDigest = false) {
    lzma_options_lzma lzma{};
    lzma_lzma_preset(&lzma, 6);
    lzma.dict_size = 1 << 16;
    lzma_options_delta delta{};
    delta.type = LZMA_DELTA_TYPE_BYTE;
    delta.dist = 4;
    std::vector<lzma_filter> filters;
    if (packing.filter != LZMA_VLI_UNKNOWN)
        filters.push_back({packing.filter, packing.filter == LZMA_FILTER_DELTA ? &delta : nullptr});
    filters.push_back({packing.lzma2 ? LZMA_FILTER_LZMA2 : LZMA_FILTER_LZMA1, &lzma});
    filters.push_back({LZMA_VLI_UNKNOWN, nullptr});
    std::string packed(plain.size() * 2 + 1024, '\0');
    std::size_t size = 0;
    EXPECT_EQ(lzma_raw_buffer_encode(
                  filters.data(), nullptr, reinterpret_cast<const uint8_t*>(plain.data()),
                  plain.size(), reinterpret_cast<uint8_t*>(packed.data()), &size, packed.size()),
              LZMA_OK);
    packed.resize(size);
    uint8_t props[5] = {};
    EXPECT_EQ(lzma_properties_encode(&filters[filters.size() - 2], props), LZMA_OK);
    // The unpacking coder first, a filter after it that takes its output, as 7-Zip writes them.
    std::string coders = packing.lzma2
                             ? std::string("\x21\x21\x01", 3) + static_cast<char>(props[0])
                             : std::string("\x23\x03\x01\x01\x05", 5) +
                                   std::string(reinterpret_cast<char*>(props), 5);
    std::string sizes = number(plain.size());
    if (packing.filter == LZMA_FILTER_X86) coders += std::string("\x04\x03\x03\x01\x03", 5);
    if (packing.filter == LZMA_FILTER_DELTA) coders += std::string("\x21\x03\x01\x03", 4);
    if (packing.filter != LZMA_VLI_UNKNOWN) {
        coders += std::string("\x01\x00", 2);
        sizes += number(plain.size());
    }
    const std::string folder = (packing.filter != LZMA_VLI_UNKNOWN ? "\x02" : "\x01") + coders;
    const std::string header = "\x17\x06" + number(body.size()) + "\x01\x09" +
                               number(packed.size()) + std::string("\x00\x07\x0b\x01\x00", 5) +
                               folder + "\x0c" + sizes + "\x0a\x01" +
                               le(crcOf(plain) ^ (wrongDigest ? 1 : 0), 4) + std::string(2, '\0');
    return sevenZip(header, body + packed);
}

// A 7z whose header is `plain` stored behind the x86 filter.
std::string storedBehindX86(const std::string& plain) {
    const std::string size = number(plain.size());
    const std::string header = std::string("\x17\x06\x00\x01\x09", 5) + size +
                               std::string("\x00\x07\x0b\x01\x00\x02\x01\x00\x04\x03\x03\x01\x03"
                                           "\x01\x00\x0c",
                                           16) +
                               size + size + std::string(2, '\0');
    return sevenZip(header, plain);
}

// A 7z of one file in a folder of four coders, as 7zr writes BCJ2: three LZMA streams, the
// first two unpacking to `size` bytes each, into BCJ2.
std::string bcj2SevenZip(uint64_t size) {
    const std::string lzma = std::string("\x23\x03\x01\x01\x05\x5d\x00\x00\x10\x00", 10);
    const std::string folder = number(4) + lzma + lzma + lzma + "\x14\x03\x03\x01\x1b" + number(4) +
                               number(1) + std::string("\x05\x00\x04\x01\x03\x02", 6) + "\x02\x01" +
                               std::string(1, '\0') + "\x06";
    const std::string name("x\0.\0m\0o\0d\0\0\0", 12);
    const std::string header =
        std::string("\x01\x04\x06\x00\x04\x09\x05\x05\x05\x05\x00", 11) + "\x07\x0b\x01" +
        std::string(1, '\0') + folder + "\x0c" + number(size) + number(size) + number(16) +
        number(16) + std::string("\x00\x08\x00\x00\x05\x01\x11", 7) + number(name.size() + 1) +
        std::string(1, '\0') + name + std::string(2, '\0');
    return sevenZip(header, std::string(20, '\0'));
}

// `bytes` as a stream compressed by `filter` ("gzip", "xz").
std::string compressed(const std::string& bytes, const std::string& filter) {
    return archiveBytes({{"data", bytes}}, "raw", {filter});
}

// The program a self-extracting archive starts with, as far as libarchive looks past it.
std::string program(const char* magic) {
    std::string stub(0x27000, '\0');
    stub.replace(0, std::string(magic).size(), magic);
    return stub;
}

// A 7z made by 7-Zip, repacked with its plain header packed as `packing` says.
std::string repacked(const std::string& plain7z, Packing packing, bool wrongDigest = false) {
    auto le64 = [&](std::size_t at) {
        uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(plain7z[at + i]);
        return static_cast<std::size_t>(v);
    };
    const std::size_t offset = le64(12), size = le64(20);
    return packedSevenZip(plain7z.substr(32 + offset, size), packing, plain7z.substr(32, offset),
                          wrongDigest);
}

// Headers of a few bytes whose counts would have libarchive allocate gigabytes.
const std::string manyFolders = std::string("\x17\x06\x00\x01\x09\x05\x00\x07\x0b", 9) +
                                std::string("\xe4\x00\x00\x00\x00", 5) + std::string(16, '\0');
const std::string manyFiles =
    std::string("\x01\x05\xe5\xf5\xe1\x00", 6) + std::string(8, '\0'); // 84 million files

// A plain header whose main streams state 67 million folders, to be packed.
const std::string manyFoldersInside =
    std::string("\x01\x04\x06\x00\x01\x09\x05\x00\x07\x0b\xe4\x00\x00\x00\x00", 15) +
    std::string(16, '\0');

// One stored folder of 5 bytes said to hold 84 million files.
const std::string manyStreams = std::string("\x01\x04\x06\x00\x01\x09\x05\x00\x07\x0b\x01\x00"
                                            "\x01\x01\x00\x0c\x05\x00\x08\x0d\xe5\xf5\xe1\x00"
                                            "\x00\x00\x00",
                                            27);

// A look's libarchive that counts how often it was asked to open a file as a 7z.
int opened = 0;
ArchiveLibrary countingLibrary() {
    ArchiveLibrary lib = *archiveLibrary();
    static decltype(lib.archive_read_open_fd) real = lib.archive_read_open_fd;
    static decltype(lib.archive_read_support_format_7zip) real7z =
        lib.archive_read_support_format_7zip;
    static bool as7z = false;
    // An open counts when the reader takes 7z among its formats (unpacking a compressed stream
    // to look for a 7z in it does not).
    lib.archive_read_support_format_7zip = [](archive* a) {
        as7z = true;
        return real7z(a);
    };
    lib.archive_read_open_fd = [](archive* a, int fd, size_t block) {
        if (as7z) ++opened;
        as7z = false;
        return real(a, fd, block);
    };
    return lib;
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
        {"streams.7z", sevenZip(manyStreams, std::string(5, '\0')), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        // Counts inside a packed header, which libarchive unpacks and then allocates by.
        {"packed-folders.7z", packedSevenZip(manyFoldersInside, {}), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        {"packed-files.7z", packedSevenZip(manyFiles, {false, LZMA_FILTER_X86}),
         ArchiveLook::tooCostly, "(cannot open: too costly to read)"},
        // Stored behind the x86 filter: no archiver packs a header so, and only libarchive
        // unpacks it.
        {"stored-x86.7z", storedBehindX86(manyFoldersInside), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        // The two streams libarchive unpacks whole for BCJ2 before it hands over a byte.
        {"bcj2.7z", bcj2SevenZip(uint64_t{1} << 30), ArchiveLook::tooCostly,
         "(cannot open: too costly to read)"},
        // Self-extracting: the 7z behind a program.
        {"sfx.7z", program("MZ") + sevenZip(manyFolders, std::string(5, '\0')),
         ArchiveLook::tooCostly, "(cannot open: too costly to read)"},
        {"elf.7z",
         program("\x7f"
                 "ELF") +
             packedSevenZip(manyFoldersInside, {true, LZMA_FILTER_DELTA}),
         ArchiveLook::tooCostly, "(cannot open: too costly to read)"},
        // Inside a compressed stream, which libarchive unpacks before it reads the 7z.
        {"gzip.7z", compressed(sevenZip(manyFoldersInside, std::string(5, '\0')), "gzip"),
         ArchiveLook::tooCostly, "(cannot open: too costly to read)"},
        {"sfx.7z.xz",
         compressed(program("MZ") + sevenZip(manyFoldersInside, std::string(5, '\0')), "xz"),
         ArchiveLook::tooCostly, "(cannot open: too costly to read)"},
        {"past.7z", sevenZip(manyFiles, "", 1u << 30), ArchiveLook::damaged,
         "(cannot open: damaged archive)"},
        {"beyond.7z", sevenZip(manyFiles, "", uint64_t{1} << 62), ArchiveLook::damaged,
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
    const std::string bytes = sevenZip(header, std::string(5, '\0'));
    const auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(screenSevenZipBytes(span, lookBudget).verdict, SevenZipHeader::tooCostly);
    EXPECT_EQ(screenSevenZipBytes(span, 256u << 20).verdict, SevenZipHeader::fine);
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Real 7z archives read as before: 7-Zip's own, with packed and with plain headers, with many
// members, its plain header packed again in the other ways libarchive unpacks, and libarchive's;
// behind a program as well as alone.
TEST(SevenZipHeader, RealArchivesAreRead) {
    TempDir dir;
    Os os;
    const std::string mod = modFixture().bytes.str();
    const std::string lib = archiveBytes({{"readme.txt", "hello"}, {"song.mod", mod}}, "7zip");
    dir.write("lib.7z", lib);
    dir.write("elf.7z", program("\x7f"
                                "ELF") +
                            lib);
    std::vector<std::string> names = {"lib.7z", "elf.7z"};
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
        const std::string plain = fileBytes(dir.path() / "plain.7z");
        const struct {
            const char* name;
            Packing packing;
        } repacks[] = {{"lzma2.7z", {true}},
                       {"lzma2-bcj.7z", {true, LZMA_FILTER_X86}},
                       {"lzma-bcj.7z", {false, LZMA_FILTER_X86}},
                       {"lzma-delta.7z", {false, LZMA_FILTER_DELTA}}};
        for (const auto& r : repacks) {
            dir.write(r.name, repacked(plain, r.packing));
            names.push_back(r.name);
        }
        dir.write("sfx.7z", program("MZ") + fileBytes(dir.path() / "packed.7z"));
        names.push_back("sfx.7z");
        // A packed header whose bytes do not match its digest is libarchive's to call damaged.
        dir.write("digest.7z", repacked(plain, {true}, true));
        EXPECT_EQ(textOf(lookForText(os, "digest.7z")), "(cannot open: damaged archive)");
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
