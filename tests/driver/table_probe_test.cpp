#include <gtest/gtest.h>

#include "browser/probe_run.h"
#include "catalogue/catalogue_fixtures.h"
#include "catalogue/scan.h"
#include "formats/module_fixtures.h"
#include "support/harness.h"

namespace bw {
namespace {

struct Probed {
    std::string realName, title;
    int channels;
    bool operator==(const Probed&) const = default;
};

// A full table of modules of every kind, whole and cut short, probed as the browser does.
constexpr int files = 1024;

std::vector<Probed> probeTable(const std::string& threads) {
    test::Harness h;
    h.os.env["BLURBWRIGHT_THREADS"] = threads;
    const std::vector<test::ModuleFixture> kinds = test::everyKind();
    for (int i = 0; i < files; ++i) {
        const auto& f = kinds[i % kinds.size()];
        std::string bytes = f.bytes.str();
        bytes.resize(bytes.size() * (i % 7 + 1) / 7);
        h.modules.write("m" + std::to_string(i) + "." + f.ext, bytes);
    }
    test::usePatterns(h.p(), "*.*");
    scanDirectory(h.p());
    // The rows on screen first, the rest on the threads behind the frame, each row claimed
    // by the browser as it would be when it comes on screen.
    startProbing(h.p());
    probeBehindFrame(h.p());
    for (int k = 1; k <= h.p().state.fileCount; ++k) ensureProbed(h.p(), k);
    stopProbing(h.p());
    std::vector<Probed> probed;
    for (const SongRecord& r : h.p().records)
        probed.push_back({r.realName, r.title.str(), r.channels});
    return probed;
}

TEST(TableProbe, ManyThreadsGiveEveryRecordWhatOneThreadGives) {
    const std::vector<Probed> one = probeTable("1");
    ASSERT_EQ(one.size(), std::size_t{files});
    EXPECT_TRUE(one == probeTable("8"));
}

} // namespace
} // namespace bw
