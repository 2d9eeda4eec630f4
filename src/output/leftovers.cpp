/*
 * Keeps a record on disk of each temporary file while it stands, so that a later run can delete
 * what a killed one left. A record holds two lines: the absolute path, then the file's identity or
 * "-". Noting and forgetting derive the record's name from a hash of the path, so both must be
 * given the same path from the same directory. Clearing goes the other way: it lists the records
 * and trusts one only if its stored path hashes back to its name. Without a state directory
 * nothing is recorded or cleared.
 */
#include "output/leftovers.h"

#include <cinttypes>
#include <cstdio>
#include <functional>

#include "catalogue/kept_descriptions.h"

namespace bw {

namespace {

constexpr std::string_view recordPrefix = "left-";

std::string absolute(Os& os, const std::string& path) {
    return path.starts_with('/') ? path : os.currentDirectory() + "/" + path;
}

// One record a file: its name from the path, so that runs in other directories never share
// one.
std::string recordPath(Os& os, const std::string& path) {
    const std::string dir = keptStateDirectory(os);
    if (dir.empty()) return "";
    // Sixteen hex digits and the closing zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(path));
    return dir + "/" + std::string(recordPrefix) + hash;
}

std::string identityText(const std::optional<FileIdentity>& id) {
    if (!id) return "-";
    char text[128];
    std::snprintf(text, sizeof text, "%" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRId64,
                  id->device, id->inode, id->size, id->mtimeSeconds, id->mtimeNanoseconds);
    return text;
}

std::string shownName(Os& os, const std::string& path) {
    const std::string here = os.currentDirectory() + "/";
    return path.starts_with(here) ? path.substr(here.size()) : path;
}

} // namespace

void noteLeftover(Program& p, const std::string& path, bool exact) {
    const std::string full = absolute(p.os, path);
    const std::string record = recordPath(p.os, full);
    if (record.empty() || p.os.claimStateDirectory(keptStateDirectory(p.os), true)) return;
    // With `exact` the file must stand already: without an identity the record says "-", which
    // matches whatever file has that path.
    const std::string id = exact ? identityText(p.os.fileIdentity(full)) : "-";
    (void)p.os.replaceStateFile(record, full + "\n" + id + "\n");
}

void forgetLeftover(Program& p, const std::string& path) {
    const std::string record = recordPath(p.os, absolute(p.os, path));
    if (!record.empty()) (void)p.os.removeStateFile(record);
}

std::vector<std::string> clearLeftovers(Program& p, const std::string& folder) {
    std::vector<std::string> lines;
    // The closing slash keeps /songs from matching /songs2/a.zip, and the search for a further
    // slash below leaves out subfolders.
    const std::string within = (folder.empty() ? p.os.currentDirectory() : folder) + "/";
    const std::string dir = keptStateDirectory(p.os);
    std::vector<std::string> names;
    if (dir.empty() || p.os.claimStateDirectory(dir, false) || !p.os.entryNames(dir, names))
        return lines;
    for (const std::string& name : names) {
        if (!name.starts_with(recordPrefix)) continue;
        const std::string record = dir + "/" + name;
        std::string text;
        if (p.os.readStateFile(record, 8192, text)) continue;
        const auto end = text.find('\n');
        if (end == std::string::npos) continue;
        const std::string path = text.substr(0, end);
        const std::string id = text.substr(end + 1, text.find('\n', end + 1) - end - 1);
        // Only the folder this run holds the lock of: a run elsewhere may be writing its own.
        // An exact record is taken only for the very file it names.
        if (recordPath(p.os, path) != record || !path.starts_with(within) ||
            path.find('/', within.size()) != std::string::npos)
            continue;
        // A file that is gone gives "-", which never equals a recorded identity. One replaced
        // since then differs too: it stays, and only its record goes.
        const bool ours = id == "-" || identityText(p.os.fileIdentity(path)) == id;
        if (ours && p.os.fileExists(path) && !p.os.deleteFile(path))
            lines.push_back("Removed " + shownName(p.os, path) + ", left by a stopped run");
        (void)p.os.removeStateFile(record);
    }
    return lines;
}

} // namespace bw
