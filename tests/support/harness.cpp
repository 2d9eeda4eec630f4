/*
 * Gives each test's program its own settings, config and state directories, kept apart from the
 * modules it works on, and removes them afterwards.
 */
#include "support/harness.h"

#include <fstream>

#include "support/settings_text.h"

namespace bw::test {

Harness::Harness() {
    // A sibling of the modules directory, so the settings never appear among the modules; the
    // destructor therefore has to remove it separately.
    configDir = modules.path().string() + "-config";
    std::filesystem::create_directories(configDir);
    os.exePath = (configDir / "blurbwright").string();
    os.env["XDG_CONFIG_HOME"] = (configDir / "xdg").string();
    os.env["XDG_CONFIG_DIRS"] = (configDir / "etc-xdg").string();
    // Kept descriptions stay with the test.
    os.env["XDG_STATE_HOME"] = (configDir / "state").string();
    // Made last, so that whatever it asks of `os` is answered with the paths set above.
    program = std::make_unique<Program>(os, terminal);
}

Harness::~Harness() {
    // With an error code a failed removal is ignored rather than thrown from a destructor.
    std::error_code ec;
    std::filesystem::remove_all(configDir, ec);
}

void Harness::writeSettings(std::string_view text) {
    std::ofstream out(configDir / "BLURBWRT.CFG", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Harness::writeDefaultSettings(std::string_view archiver, std::string_view options) {
    writeSettings(settingsText(archiver, options, nineKinds, "\r\n"));
}

std::string rowText(const Screen& screen, int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(screen.at(c, row).ch);
    return s;
}

} // namespace bw::test
