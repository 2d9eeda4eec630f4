#include <gtest/gtest.h>

#include <unistd.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"
#include "platform/os.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// An Os on which another program cuts a module short just after it was opened, as a tracker
// that saves over the file would.
class ShrinkingOs : public Os {
  public:
    std::unique_ptr<ModuleFile> openModule(const std::string& realName) override {
        auto file = Os::openModule(realName);
        if (truncate(realName.c_str(), cutTo) != 0) std::abort();
        return file;
    }
    off_t cutTo = 0;
};

// The file is read as the readers ask, so what lies past the cut is simply not there: the
// title is blank, the names stop where the file now ends, and nothing ends the program.
TEST(ShrinkingModule, AModuleCutShortWhileItIsReadEndsWhereItWasCut) {
    TempDir dir;
    ModuleFixture mod = modFixture();
    Bytes big = mod.bytes;
    big.resize(1 << 20);
    big.fill(200 * 1024, 1024, 0x55);
    const struct {
        const char* what;
        off_t cutTo;
        std::size_t linesKept;
    } cases[] = {{"to nothing", 0, 0}, {"after its first page", 4096, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                dir.write("big.mod", big.str());
                ShrinkingOs os;
                os.cutTo = c.cutTo;
                auto file = os.openModule("big.mod");
                SongRecord record;
                record.ext = "MOD";
                probeHeader(file->view(), record);
                SongTextBuffer buf;
                readSongText("MOD", file->view(), buf);
                auto lines = songText(buf);
                bool ok = file->ok() && lines.size() == c.linesKept &&
                          record.title.str() == (c.cutTo == 0 ? std::string(32, ' ') : mod.title);
                for (std::size_t i = 0; i < lines.size(); ++i)
                    ok = ok && lines[i] == (i < mod.lines.size() ? mod.lines[i] : shown(""));
                // Bytes far past the cut read as nothing.
                ByteView bytes = file->view();
                bytes.seek(200 * 1024);
                uint8_t b;
                ok = ok && bytes.size() == big.size() && !bytes.readByte(b);
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace bw::test
