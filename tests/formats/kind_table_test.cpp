#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "../../tools/module_seeds.h"
#include "formats/module_fixtures.h"
#include "formats/module_kind.h"

namespace bw::test {
namespace {

std::string lowerCase(std::string_view text) {
    std::string s(text);
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every kind of the table has what the tests of all kinds walk: a fixture module (its title,
// channel count and song text, and every cut of it for the truncation test), a title-field
// case, and a fuzz seed of its own format (a demo module of its extension, read as it).
TEST(KindTable, EveryKindHasItsFixtures) {
    const auto fixtures = everyKind();
    const auto titleCases = titleFieldCases();
    std::set<std::string> seeds;
    tools::forEachModuleSeed([&](const std::string& name, const std::string& bytes) {
        seeds.insert(name + "#" + std::to_string(static_cast<uint8_t>(bytes.at(0))));
    });
    const auto kinds = moduleKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::string ext(kinds[k].ext);
        SCOPED_TRACE(ext);
        auto f = std::find_if(fixtures.begin(), fixtures.end(),
                              [&](const ModuleFixture& m) { return m.ext == ext; });
        if (f == fixtures.end()) {
            ADD_FAILURE() << "no fixture module";
            continue;
        }
        EXPECT_NE(f->title, shown("")) << "the fixture has no title";
        EXPECT_NE(f->channels, 0) << "the fixture has no channel count";
        EXPECT_LE(f->channelsFrom, f->bytes.size()) << "the fixture never holds its channels";
        EXPECT_FALSE(f->lines.empty()) << "the fixture has no song text";
        EXPECT_EQ(f->linesFrom.size(), f->lines.size()) << "lines without their cut lengths";

        EXPECT_TRUE(std::any_of(titleCases.begin(), titleCases.end(), [&](const TitleFieldCase& c) {
            return c.ext == ext;
        })) << "no title-field case";

        const std::string ownFormat = "." + lowerCase(ext) + "." + ext + "#" + std::to_string(k);
        EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const std::string& s) {
            return s.ends_with(ownFormat);
        })) << "no fuzz seed of its own format";
    }
    for (const auto& f : fixtures) EXPECT_NE(findKind(f.ext), nullptr) << f.ext;
}

} // namespace
} // namespace bw::test
