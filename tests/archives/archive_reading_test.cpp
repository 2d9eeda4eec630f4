#include <gtest/gtest.h>

#include <filesystem>
#include <locale.h>
#include <stdexcept>

#include "archives/archive_members.h"
#include "archives/packed.h"
#include "archives/packed_song_text.h"
#include "formats/module_fixtures.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// Bytes built with the names read in UTF-8, as a writer in a UTF-8 locale writes them.
template <class Build> std::string inUtf8(Build build) {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    locale_t old = uselocale(utf8);
    std::string bytes = build();
    uselocale(old);
    freelocale(utf8);
    return bytes;
}

// A member of zeros larger than the budget, before or after the module, in a stream whose
// compression (or a solid format) makes libarchive inflate it to get past it: the look stops
// once the budget is spent, says so, and has inflated no more than the budget and a piece.
TEST(ArchiveBudget, AMemberLargerThanTheBudgetIsTooCostly) {
    const std::string mod = modFixture().bytes.str();
    const ArchiveMember pad{"pad.bin", std::string(lookBudget + (1u << 20), '\0')};
    const ArchiveMember song{"song.mod", mod};
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"pad.tgz", archiveBytes({pad, song}, "ustar", {"gzip"})},
        {"pad.tar.gz.zst.xz", archiveBytes({pad, song}, "ustar", {"gzip", "zstd", "xz"})},
        {"after.tgz", archiveBytes({song, pad}, "ustar", {"gzip"})},
        {"pad.7z", archiveBytes({pad, song}, "7zip")},
    };
    TempDir dir;
    Os os;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.bytes.size(), 2u << 20);
        dir.write(c.name, c.bytes);
        const ArchiveLook look = lookForText(os, c.name);
        EXPECT_EQ(look.state, ArchiveLook::tooCostly);
        EXPECT_GT(look.spent, lookBudget);
        EXPECT_LE(look.spent, lookBudget + (1u << 20));
        EXPECT_EQ(textOf(look), "(cannot open: too costly to read)");
        EXPECT_EQ(readMember(os, c.name, "song.mod", moduleMemberLimit).fault().why(),
                  c.name == "after.tgz" ? "" : "too costly to read");
    }
    // Within the budget the same archive reads, whatever it cost.
    dir.write("fits.tgz",
              archiveBytes({{"pad.bin", std::string(lookBudget - (1u << 20), '\0')}, song}, "ustar",
                           {"gzip"}));
    const ArchiveLook fits = lookForText(os, "fits.tgz");
    EXPECT_EQ(fits.state, ArchiveLook::readable);
    EXPECT_TRUE(fits.packed());
    EXPECT_EQ(*readMember(os, "fits.tgz", "song.mod", moduleMemberLimit),
              std::vector<uint8_t>(mod.begin(), mod.end()));
}

// The caller stops a look between its pieces: a key gives "cancelled", and a stop signal,
// which the caller's check throws for, goes through the look at once.
TEST(ArchiveBudget, TheCallerEndsALookBetweenPieces) {
    TempDir dir;
    Os os;
    dir.write("pad.tgz", archiveBytes({{"pad.bin", std::string(8u << 20, '\0')},
                                       {"song.mod", modFixture().bytes.str()}},
                                      "ustar", {"gzip"}));
    int asked = 0;
    const ArchiveLook look = lookForText(os, "pad.tgz", [&] { return ++asked > 3; });
    EXPECT_EQ(look.state, ArchiveLook::cancelled);
    EXPECT_LT(look.spent, 1u << 20);
    EXPECT_EQ(textOf(look), "");
    EXPECT_THROW(lookForText(os, "pad.tgz", []() -> bool { throw std::runtime_error("signal"); }),
                 std::runtime_error);
}

// Member names come as UTF-8 in any locale (this test runs in the C locale): a name flagged
// UTF-8, one in UTF-8 without the flag (as Info-ZIP writes them on Linux), and one in code
// page 437 without it (as DOS archivers wrote them).
TEST(ArchiveNames, AreReadAsUtf8AndDosNamesAsCodePage437) {
    const std::string mod = modFixture().bytes.str();
    struct Case {
        std::string name, bytes;
    };
    const Case cases[] = {
        {"flagged.zip", zipStored({{"J\xc3\xb6rg.mod", mod}}, true)},
        {"unflagged.zip", zipStored({{"J\xc3\xb6rg.mod", mod}}, false)},
        {"dos.zip", zipStored({{"J\x94rg.mod", mod}}, false)},
        {"names.7z", inUtf8([&] {
             return archiveBytes({{"J\xc3\xb6rg.mod", mod}}, "7zip");
         })},
    };
    TempDir dir;
    Os os;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        const ArchiveLook look = lookForText(os, c.name);
        ASSERT_TRUE(look.packed());
        EXPECT_EQ(look.member(), "J\xc3\xb6rg.mod");
        EXPECT_EQ(*readMember(os, c.name, look.member(), moduleMemberLimit),
                  std::vector<uint8_t>(mod.begin(), mod.end()));
    }
}

// The check before a delete reads a zip as unzip does, by its central directory, and takes
// any warning for a fault: a CRC that does not match the bytes, a directory cut away.
TEST(ArchiveCheck, AModuleIsHeldOnlyWhenTheDirectoryGivesItWhole) {
    TempDir dir;
    Os os;
    const std::string mod = modFixture().bytes.str();
    dir.write("glass.mod", mod);
    const std::string zip = zipStored({{"glass.mod", mod}, {"readme.txt", "notes"}}, false);
    std::string badCrc = zip;
    badCrc[14] ^= 1;                          // the local header's CRC
    badCrc[zip.find("PK\x01\x02") + 16] ^= 1; // the directory's, so that both agree
    struct Case {
        std::string name, bytes, fault;
    };
    const Case cases[] = {
        {"whole.zip", zip, ""},
        {"crc.zip", badCrc, "is damaged"},
        {"nodir.zip", zip.substr(0, zip.find("PK\x01\x02")), "cannot be read by its directory"},
        {"noend.zip", zip.substr(0, zip.size() - 22), "cannot be read by its directory"},
        {"plain.zip", "not an archive", "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        EXPECT_EQ(archiveHoldsFile(os, c.name, "glass.mod").text(), c.fault);
    }
}

} // namespace
} // namespace bw::test
