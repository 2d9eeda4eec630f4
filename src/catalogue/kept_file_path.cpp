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

KeptFile findKeptFile(Os& os, const std::string& directory) {
    KeptFile found;
    std::string dir = keptStateDirectory(os);
    if (dir.empty()) return found;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(pathHash(directory)));
    // The file that names the directory, wherever among the names it stands (one before it
    // may have been forgotten since); else the first that is no other directory's.
    bool chosen = false;
    for (int n = 1; n <= keptFileCandidates; ++n) {
        KeptFile file;
        file.path = dir + "/" + hex + (n == 1 ? "" : "-" + std::to_string(n)) + ".txt";
        file.err = os.readStateFile(file.path, keptFileLimit, file.bytes);
        std::string named;
        const bool others = !file.err && parseKeptHeader(file.bytes, named) && named != directory;
        if (!file.err && !others && !named.empty()) return file;
        // The last name is taken when all are other directories', so that none is written.
        if (!chosen && (!others || n == keptFileCandidates)) {
            found = std::move(file);
            chosen = true;
        }
    }
    return found;
}

std::string keptFilePath(Os& os, const std::string& directory) {
    return findKeptFile(os, directory).path;
}

} // namespace bw
