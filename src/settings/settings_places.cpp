#include "settings/settings_places.h"

namespace bw {

namespace {

constexpr const char* fileName = "BLURBWRT.CFG";

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// A relative XDG_CONFIG_HOME is ignored, as the base directory rules say: it would name a
// place inside the directory of modules.
std::string configHome(Os& os) {
    std::string xdg = os.getEnv("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return withoutTrailingSlashes(xdg);
    std::string home = os.getEnv("HOME");
    if (home.empty()) return {};
    return withoutTrailingSlashes(home) + "/.config";
}

} // namespace

std::vector<std::string> settingsPlaces(Os& os) {
    std::vector<std::string> places;
    std::string exe = os.programPath();
    std::size_t slash = exe.rfind('/');
    if (slash != std::string::npos) places.push_back(exe.substr(0, slash + 1) + fileName);
    std::string config = configHome(os);
    if (!config.empty()) {
        if (config != "/") config += '/';
        places.push_back(config + "blurbwright/" + fileName);
    }
    return places;
}

} // namespace bw
