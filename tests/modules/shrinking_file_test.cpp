#include <gtest/gtest.h>

#include <unistd.h>

#include "modules/loader.h"
#include "modules/module_fixtures.h"
#include "modules/probe.h"
#include "modules/song_text_expect.h"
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

// Whatever the reader looks at after the cut reads as zeros: the module's title and names
// are blank from there on, and nothing ends the program.
TEST(ShrinkingModule, AModuleCutShortWhileItIsReadReadsZerosWhereItWasCut) {
    TempDir dir;
    ModuleFixture mod = modFixture();
    // Large enough to be mapped rather than read whole.
    Bytes big = mod.bytes;
    big.resize(1 << 20);
    big.fill(200 * 1024, 1024, 0x55);
    const struct {
        const char* what;
        off_t cutTo;
        std::size_t linesKept;
    } cases[] = {{"to nothing", 0, 0}, {"after its first page", 4096, mod.lines.size()}};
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
                bool ok = file->ok() && lines.size() == 31u &&
                          record.title.str() == (c.cutTo == 0 ? std::string(32, ' ') : mod.title);
                for (std::size_t i = 0; i < lines.size(); ++i)
                    ok = ok && lines[i] == (i < c.linesKept ? mod.lines[i] : shown(""));
                // Bytes far past the cut read as zeros too.
                auto bytes = file->bytes();
                ok = ok && bytes.size() == big.size() && bytes[200 * 1024] == 0;
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace bw::test
