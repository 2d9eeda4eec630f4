#include "catalogue/kept_descriptions.h"

#include <cerrno>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "catalogue/kept_format.h"

namespace bw {

namespace {

constexpr std::string_view notSaved = "Descriptions not saved: ";
constexpr std::string_view notRead = "Kept descriptions not read: ";
constexpr std::string_view damaged = "Kept descriptions damaged: some skipped";

using Key = std::pair<std::string, int>;

bool isBlank(std::string_view field) {
    return field.find_first_not_of(' ') == std::string_view::npos;
}

std::string readReason(OsError err) {
    if (err.is(ELOOP)) return "a symbolic link";
    if (err.is(EFBIG)) return "larger than 16 MB";
    return err.text();
}

struct KeptRead {
    std::string path;
    bool exists = false;
    std::string bytes;
    std::vector<KeptDescription> entries;
    std::string notice;
    // The file holds what could not be read, or is another directory's: never replace it.
    OsError blocksWrite;
};

KeptRead readKept(Os& os, const std::string& directory) {
    KeptFile file = findKeptFile(os, directory);
    KeptRead kept;
    kept.path = std::move(file.path);
    if (kept.path.empty()) return kept;
    kept.bytes = std::move(file.bytes);
    OsError err = file.err;
    // No such file, or no state directory to hold one.
    if (err.is(ENOENT) || err.is(ENOTDIR)) return kept;
    kept.exists = true;
    if (err) {
        kept.notice = std::string(notRead) + readReason(err);
        // A link, a pipe or a file too large is never read, so it may be replaced.
        if (!err.is(ELOOP) && err.kind() != OsError::Kind::notRegularFile && !err.is(EFBIG))
            kept.blocksWrite = err;
        return kept;
    }
    ParsedKeptFile parsed = parseKeptFile(kept.bytes);
    if (parsed.hasHeader && parsed.directory != directory) {
        kept.notice = std::string(notRead) + "it belongs to another directory";
        kept.blocksWrite = OsError::ofErrno(EEXIST);
        return kept;
    }
    if (parsed.badLines > 0 || !parsed.hasHeader) kept.notice = damaged;
    kept.entries = std::move(parsed.entries);
    return kept;
}

// Position k's real name and occurrence, counted in table order.
std::vector<Key> tableKeys(const Program& p) {
    std::unordered_map<std::string_view, int> seen;
    std::vector<Key> keys;
    keys.reserve(p.records.size());
    for (const SongRecord& r : p.records) keys.emplace_back(r.realName, ++seen[r.realName]);
    return keys;
}

KeptDescription describe(const Key& key, const SongRecord& r) {
    return {key.first, key.second, r.author, r.style, r.comment, r.date};
}

bool isKeptNotice(const std::string& notice) {
    return notice.starts_with(notSaved) || notice.starts_with(notRead) || notice == damaged;
}

void failed(Program& p, const std::string& reason) {
    p.notice = std::string(notSaved) + reason;
}

} // namespace

std::vector<KeptDescription> readKeptDescriptions(Os& os, const std::string& directory,
                                                  std::string& notice) {
    KeptRead kept = readKept(os, directory);
    notice = kept.notice;
    return std::move(kept.entries);
}

bool forgetKeptDescriptions(Os& os, const std::string& directory, std::string& error) {
    std::string path = keptFilePath(os, directory);
    if (path.empty()) return true;
    OsError err = os.removeStateFile(path);
    if (!err || err.is(ENOENT)) return true;
    error = path + ": " + err.text();
    return false;
}

bool isDescribed(const SongRecord& r) {
    return !isBlank(r.author.view()) || !isBlank(r.style.view()) || !isBlank(r.comment.view()) ||
           !isBlank(r.date.view());
}

void restoreKeptDescriptions(Program& p, const std::vector<bool>& fresh) {
    std::string directory = p.os.currentDirectory();
    KeptRead kept = readKept(p.os, directory);
    if (!kept.notice.empty()) p.notice = kept.notice;
    if (kept.entries.empty()) return;
    std::map<Key, const KeptDescription*> byKey;
    for (const auto& e : kept.entries) byKey.emplace(Key{e.realName, e.occurrence}, &e);
    std::vector<Key> keys = tableKeys(p);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!fresh.empty() && (i >= fresh.size() || !fresh[i])) continue;
        auto it = byKey.find(keys[i]);
        if (it == byKey.end()) continue;
        SongRecord& r = p.records[i];
        r.author = it->second->author;
        r.style = it->second->style;
        r.comment = it->second->comment;
        r.date = it->second->date;
    }
}

void keepDescriptions(Program& p, int stored) {
    std::string stateDir = keptStateDirectory(p.os);
    if (stateDir.empty()) return failed(p, "no home directory");
    std::string directory = p.os.currentDirectory();
    KeptRead kept = readKept(p.os, directory);
    if (kept.blocksWrite.is(EEXIST)) return failed(p, "file name taken by another directory");
    if (kept.blocksWrite) return failed(p, "kept file: " + readReason(kept.blocksWrite));

    // What memory holds wins; an entry the table does not describe stays as it was, so a
    // record that was never given its kept description cannot wipe it.
    std::map<Key, KeptDescription> entries;
    for (auto& e : kept.entries) entries.emplace(Key{e.realName, e.occurrence}, std::move(e));
    std::vector<Key> keys = tableKeys(p);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (isDescribed(p.records[i]))
            entries[keys[i]] = describe(keys[i], p.records[i]);
        else if (static_cast<int>(i) + 1 == stored)
            entries.erase(keys[i]);
    }
    // One listing instead of a look per file; when the directory cannot be listed, nothing
    // is taken for gone.
    std::vector<std::string> names;
    bool listed = p.os.entryNames(directory, names);
    std::unordered_set<std::string_view> onDisk(names.begin(), names.end());
    std::vector<KeptDescription> list;
    list.reserve(entries.size());
    for (auto& [key, e] : entries)
        if (!listed || onDisk.contains(key.first)) list.push_back(std::move(e));

    OsError err;
    if (list.empty()) {
        if (kept.exists) err = p.os.removeStateFile(kept.path);
        if (err.is(ENOENT)) err = {};
    } else {
        std::string text = keptFileText(directory, list);
        if (!kept.exists || text != kept.bytes) {
            err = p.os.makeStateDirectory(stateDir);
            if (!err) err = p.os.replaceStateFile(kept.path, text);
        }
    }
    if (err) return failed(p, err.text());
    if (isKeptNotice(p.notice)) p.notice.clear();
}

bool keptWritePending(const Program& p) {
    return p.notice.starts_with(notSaved);
}

} // namespace bw
