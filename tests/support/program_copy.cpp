/*
 * Keeps a copy of the built program in a sibling of the modules directory for as long as the
 * object lives.
 */
#include "support/program_copy.h"

#include <fstream>

namespace bw::test {

namespace fs = std::filesystem;

ProgramCopy::ProgramCopy(const fs::path& modules) : dir_(modules.string() + "-program") {
    // Creating the config home also creates its parent `dir_`, which must exist before the copy.
    fs::create_directories(configHome());
    fs::copy_file(fs::path(BW_BINARY_DIR) / "blurbwright", dir_ / "blurbwright");
}

ProgramCopy::~ProgramCopy() {
    // Takes the overload that reports errors here, since a destructor must not throw.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ProgramCopy::writeSettings(std::string_view text) const {
    std::ofstream out(dir_ / "BLURBWRT.CFG", std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::vector<std::string> ProgramCopy::environment() const {
    return {"XDG_CONFIG_HOME=" + configHome().string(),
            "XDG_CONFIG_DIRS=" + (dir_ / "etc-xdg").string(),
            "XDG_STATE_HOME=" + stateHome().string()};
}

} // namespace bw::test
