#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

#include "platform/os.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

uint8_t byteOf(std::size_t i) {
    return static_cast<uint8_t>((i * 2654435761u) >> 13);
}

std::string patterned(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(byteOf(i));
    return s;
}

// Reads of every reach in any order, as the readers make them, see the file's own bytes,
// and a stretch handed out earlier still holds them after the reads that came since; a
// stretch announced ahead, of any size and anywhere, changes none of that.
TEST(ModuleFile, ReadsAnywhereGiveTheFilesBytesAndEarlierStretchesStay) {
    test::TempDir dir;
    constexpr std::size_t size = 700 * 1024 + 13;
    dir.write("big.it", patterned(size));
    Os os;
    auto file = os.openModule("big.it");
    ASSERT_TRUE(file->ok());
    ASSERT_EQ(file->size(), size);
    ByteView view = file->view();
    std::mt19937 random(7);
    struct Held {
        std::size_t at;
        std::span<const uint8_t> bytes;
    };
    std::vector<Held> held;
    for (int step = 0; step < 3000; ++step) {
        std::size_t at = random() % (size + 100);
        std::size_t n = step % 3 == 0 ? random() % 70000 : random() % 300;
        if (step % 50 == 0) view.willRead(at, random() % (2 << 20));
        view.seek(at);
        if (step % 2 == 0) {
            std::span<const uint8_t> got = view.rest(n);
            ASSERT_EQ(got.size(), at >= size ? 0 : std::min(n, size - at)) << at << " " << n;
            held.push_back({at, got});
        } else {
            std::vector<uint8_t> got(n);
            const bool whole = at <= size && size - at >= n;
            ASSERT_EQ(view.readExact(got.data(), n), whole) << at << " " << n;
            if (!whole) continue;
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], byteOf(at + i)) << at + i;
        }
    }
    for (const Held& h : held)
        for (std::size_t i = 0; i < h.bytes.size(); ++i)
            ASSERT_EQ(h.bytes[i], byteOf(h.at + i)) << h.at + i;
}

// A walk that hops forward and lets the bytes behind it go, as the XM reader does, with hops
// short and long: every read sees the file's bytes, and a stretch handed out since the last
// letting go still holds them after the reads ahead of it.
TEST(ModuleFile, AForwardWalkThatLetsBytesGoKeepsWhatItStillHolds) {
    test::TempDir dir;
    constexpr std::size_t size = 900 * 1024;
    dir.write("walk.xm", patterned(size));
    Os os;
    auto file = os.openModule("walk.xm");
    ASSERT_TRUE(file->ok());
    ByteView view = file->view();
    std::mt19937 random(11);
    for (std::size_t at = 2048; at < size;) {
        view.seek(at);
        view.releaseBehind();
        const std::size_t n = 1 + random() % 1500;
        std::span<const uint8_t> held = view.rest(n);
        ASSERT_EQ(held.size(), std::min(n, size - at));
        const std::size_t next = at + n + (random() % 4 == 0 ? random() % 60000 : random() % 3000);
        uint8_t ahead[64];
        view.seek(next);
        if (view.readExact(ahead, sizeof ahead)) {
            for (std::size_t i = 0; i < sizeof ahead; ++i) ASSERT_EQ(ahead[i], byteOf(next + i));
        }
        for (std::size_t i = 0; i < held.size(); ++i) ASSERT_EQ(held[i], byteOf(at + i)) << at + i;
        at = next;
    }
}

TEST(ModuleFile, AHeadEndsWhereItsLimitDoesAndAFileThatCannotBeReadSaysWhy) {
    test::TempDir dir;
    dir.write("song.mod", patterned(10000));
    Os os;
    auto head = os.openModuleHead("song.mod", 3000);
    ASSERT_TRUE(head->ok());
    EXPECT_EQ(head->size(), 3000u);
    ByteView view = head->view();
    uint8_t b[8];
    view.seek(2996);
    EXPECT_FALSE(view.readExact(b, 8));
    EXPECT_EQ(view.readUpTo(b, 8), 4u);
    EXPECT_EQ(b[3], byteOf(2999));

    auto missing = os.openModule("gone.mod");
    EXPECT_FALSE(missing->ok());
    EXPECT_EQ(missing->error().text(), "No such file or directory");
    ASSERT_EQ(mkfifo("pipe.mod", 0600), 0);
    auto pipe = os.openModule("pipe.mod");
    EXPECT_EQ(pipe->error(), OsError::notRegular());
    EXPECT_EQ(pipe->error().text(), "not a regular file");
}

} // namespace
} // namespace bw
