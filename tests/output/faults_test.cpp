#include <gtest/gtest.h>

#include "driver/driver.h"
#include "support/harness.h"
#include "support/module_builder.h"

namespace bw::test {
namespace {

std::string modModule(const std::string& title, const std::vector<std::string>& names) {
    Bytes b(1084);
    b.put(0, title.substr(0, 20));
    for (std::size_t i = 0; i < names.size(); ++i) b.put(20 + 30 * i, names[i]);
    b.put(1080, "M.K.");
    return b.str();
}
TEST(Dump, Screen) {
    Harness h;
    h.writeDefaultSettings("fakearc", "");
    h.modules.write("song.mod", modModule("Night Drive", {"kick", "snare"}));
    h.modules.write("zeta.mod", modModule("Zeta", {"pad"}));
    h.terminal.key(key::down);
    try { runCycles(h.p()); } catch (const ScriptEnded&) {}
    for (int r = 1; r <= 25; ++r) printf("%2d|%s|\n", r, rowText(h.terminal.shown, r).c_str());
}

}
}
