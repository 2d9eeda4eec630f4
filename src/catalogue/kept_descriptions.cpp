#include "catalogue/kept_descriptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace bw {

namespace {

std::string stateHome(Os& os) {
    std::string xdg = os.getEnv("XDG_STATE_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    return os.getEnv("HOME") + "/.local/state";
}

} // namespace

std::string keptFilePath(Os& os, const std::string& directory) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : directory) hash = (hash ^ c) * 1099511628211ull;
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return stateHome(os) + "/blurbwright/" + name;
}

std::vector<KeptDescription> readKeptDescriptions(Os&, const std::string&, std::string& notice) {
    notice.clear();
    return {};
}

bool forgetKeptDescriptions(Os& os, const std::string& directory, std::string& error) {
    std::string path = keptFilePath(os, directory);
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    error = path + ": " + std::strerror(errno);
    return false;
}

} // namespace bw
