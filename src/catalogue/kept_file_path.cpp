#include <cstdint>
#include <cstdio>

#include "catalogue/kept_descriptions.h"
#include "catalogue/kept_format.h"

namespace bw {

namespace {

// Further names tried when another directory's path hashes alike.
constexpr int keptFileCandidates = 8;

uint64_t pathHash(std::string_view path) {
    uint64_t h = 14695981039346656037ull; // 64-bit FNV-1a
    for (char c : path) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

std::string keptStateDirectory(Os& os) {
    std::string base = os.getEnv("XDG_STATE_HOME");
    // A relative path is no base directory at all, and must not land in the module directory.
    if (!base.starts_with('/')) {
        std::string home = os.getEnv("HOME");
        if (!home.starts_with('/')) return "";
        base = home + "/.local/state";
    }
    return base + "/blurbwright";
}

std::string keptFilePath(Os& os, const std::string& directory) {
    std::string dir = keptStateDirectory(os);
    if (dir.empty()) return "";
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(pathHash(directory)));
    std::string path;
    for (int n = 1; n <= keptFileCandidates; ++n) {
        path = dir + "/" + hex + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
        std::string bytes;
        if (os.readStateFile(path, keptFileLimit, bytes) != 0) break;
        std::string named;
        if (!parseKeptHeader(bytes, named) || named == directory) break;
    }
    return path;
}

} // namespace bw
