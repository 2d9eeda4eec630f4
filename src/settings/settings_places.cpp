#include "settings/settings_places.h"

#include "platform/joined_path.h"

namespace bw {

namespace {

constexpr const char* fileName = "BLURBWRT.CFG";

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The directory holding `path`: "/" for a name in the root, empty for a bare name.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Relative XDG directories are ignored, as the base directory rules say: they would name a
// place inside the directory of modules.
std::string configHome(Os& os) {
    std::string xdg = os.getEnv("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') return withoutTrailingSlashes(xdg);
    std::string home = os.getEnv("HOME");
    if (home.empty()) return {};
    return joinedPath(withoutTrailingSlashes(home), ".config");
}

std::vector<std::string> configDirs(Os& os) {
    std::string list = os.getEnv("XDG_CONFIG_DIRS");
    if (list.empty()) list = "/etc/xdg";
    std::vector<std::string> dirs;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        if (colon == std::string::npos) colon = list.size();
        std::string dir = list.substr(start, colon - start);
        if (!dir.empty() && dir.front() == '/') dirs.push_back(withoutTrailingSlashes(dir));
        start = colon + 1;
    }
    return dirs;
}

// The kernel's path of the program has its links resolved, so the parent of its directory is
// the prefix it was installed under, wherever that was chosen.
std::string installedSettings(Os& os) {
    std::string programDir = directoryOf(os.programPath());
    if (programDir.empty()) return {};
    std::string prefix = programDir == "/" ? "/" : directoryOf(programDir);
    return joinedPath(prefix, "share/blurbwright/") + fileName;
}

} // namespace

std::string ownSettingsDirectory(Os& os) {
    std::string config = configHome(os);
    return config.empty() ? config : joinedPath(config, "blurbwright/");
}

std::vector<std::string> settingsPlaces(Os& os) {
    std::vector<std::string> places;
    std::string programDir = directoryOf(os.programPath());
    if (!programDir.empty()) places.push_back(joinedPath(programDir, fileName));
    std::string own = ownSettingsDirectory(os);
    if (!own.empty()) places.push_back(own + fileName);
    for (const auto& dir : configDirs(os))
        places.push_back(joinedPath(dir, "blurbwright/") + fileName);
    std::string installed = installedSettings(os);
    if (!installed.empty()) places.push_back(installed);
    return places;
}

} // namespace bw
