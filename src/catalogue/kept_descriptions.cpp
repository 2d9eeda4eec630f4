#include "catalogue/kept_descriptions.h"

#include <algorithm>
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
constexpr std::string_view damaged = "Kept descriptions damaged: ";
// Held by every Blurbwright that reads, merges and writes a kept file.
constexpr std::string_view lockName = "descriptions.lock";

using Key = std::pair<std::string, int>;
using Entries = std::map<Key, KeptDescription>;

bool isBlank(std::string_view field) {
    return field.find_first_not_of(' ') == std::string_view::npos;
}

std::string readReason(OsError err) {
    if (err.is(ELOOP)) return "a symbolic link";
    if (err.is(EFBIG)) return "larger than 16 MB";
    return err.text();
}

// Why the state directory cannot hold the kept files.
std::string stateDirectoryReason(OsError err, const std::string& stateDir) {
    return err == OsError::notYours() ? stateDir + " is not yours" : err.text();
}

// The kept file as it is now.
struct KeptRead {
    std::string path;
    bool exists = false;
    // Every byte of it was understood, so replacing it loses nothing.
    bool complete = true;
    std::string bytes;
    Entries entries;
    std::string notice;
    // It cannot be read, or is another directory's (EEXIST): never replace it.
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
        // Too large, a link or not a file: whole, it can still be kept aside.
        if (err.is(ELOOP) || err == OsError::notRegular() || err.is(EFBIG))
            kept.complete = false;
        else
            kept.blocksWrite = err;
        return kept;
    }
    ParsedKeptFile parsed = parseKeptFile(kept.bytes);
    if (parsed.hasHeader && parsed.directory != directory) {
        kept.notice = std::string(notRead) + "it belongs to another directory";
        kept.blocksWrite = OsError::ofErrno(EEXIST);
        return kept;
    }
    if (parsed.badLines > 0 || !parsed.hasHeader) {
        kept.notice = std::string(damaged) + "some skipped";
        kept.complete = false;
    }
    for (auto& e : parsed.entries)
        kept.entries.emplace(Key{e.realName, e.occurrence}, std::move(e));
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

bool isDescribed(const KeptDescription& e) {
    return !isBlank(e.author.view()) || !isBlank(e.style.view()) || !isBlank(e.comment.view()) ||
           !isBlank(e.date.view());
}

// The four fields of a record, what it last read or wrote of them, and the entry's.
template <class Step> void eachField(SongRecord& r, KeptDescription& e, Step step) {
    step(r.author, r.kept.author, e.author);
    step(r.style, r.kept.style, e.style);
    step(r.comment, r.kept.comment, e.comment);
    step(r.date, r.kept.date, e.date);
}

// A field this run changed since it last read or wrote it goes into the entry (of two saves
// that changed it, the later wins); every other field takes the entry's value into memory.
void mergeRecord(SongRecord& r, KeptDescription& entry) {
    eachField(r, entry, [](auto& mine, auto& kept, auto& theirs) {
        if (!keptAlike(mine, kept)) {
            theirs = mine;
        } else {
            mine = theirs;
            kept = theirs;
        }
    });
}

// The names of the module directory; when it cannot be listed, every name counts as there.
struct NamesOnDisk {
    bool listed = false;
    std::unordered_set<std::string> names;
    bool has(const std::string& name) const { return !listed || names.contains(name); }
};

// One listing of the records' directory, wherever it has moved, instead of a look per file.
NamesOnDisk namesOnDisk(Os& os) {
    std::vector<std::string> names;
    NamesOnDisk disk;
    disk.listed = os.entryNames(".", names);
    disk.names.insert(names.begin(), names.end());
    return disk;
}

// What the file holds for a record that has no entry there: blank fields, as after another
// Blurbwright emptied them; what memory last knew when the entry may be among damaged lines or
// went with its file.
KeptDescription missingEntry(const Key& key, const SongRecord& r, bool known) {
    const KeptFields& k = r.kept;
    KeptDescription e{key.first, key.second, k.author, k.style, k.comment, k.date};
    if (known) {
        auto blank = [](auto& field) {
            if (!isBlank(field.view())) field = " ";
        };
        blank(e.author);
        blank(e.style);
        blank(e.comment);
        blank(e.date);
    }
    return e;
}

// Merges every record into the entries of the file as it is now.
void mergeRecords(Program& p, KeptRead& kept, const NamesOnDisk& disk) {
    std::vector<Key> keys = tableKeys(p);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SongRecord& r = p.records[i];
        auto it = kept.entries.find(keys[i]);
        KeptDescription entry =
            it != kept.entries.end()
                ? it->second
                : missingEntry(keys[i], r, kept.complete && disk.has(r.realName));
        mergeRecord(r, entry);
        if (isDescribed(entry))
            kept.entries[keys[i]] = std::move(entry);
        else
            kept.entries.erase(keys[i]);
    }
}

// The entries whose files are still on disk (a file the patterns no longer admit keeps its
// entry).
std::vector<KeptDescription> entriesOnDisk(const NamesOnDisk& disk, Entries& entries) {
    std::vector<KeptDescription> list;
    list.reserve(entries.size());
    for (auto& [key, e] : entries)
        if (disk.has(key.first)) list.push_back(std::move(e));
    return list;
}

// The file replaced by the entries (removed when there are none).
OsError writeKept(Os& os, const KeptRead& kept, const std::string& directory,
                  const std::vector<KeptDescription>& list) {
    if (list.empty()) {
        OsError err = kept.exists ? os.removeStateFile(kept.path) : OsError();
        return err.is(ENOENT) ? OsError() : err;
    }
    std::string text = keptFileText(directory, list);
    if (kept.exists && text == kept.bytes) return {};
    return os.replaceStateFile(kept.path, text);
}

bool isKeptNotice(const std::string& notice) {
    return notice.starts_with(notSaved) || notice.starts_with(notRead) ||
           notice.starts_with(damaged);
}

void failed(Program& p, const std::string& reason) {
    p.state.keptSaveFailure = reason;
    p.notice = std::string(notSaved) + reason;
}

std::string fileNameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// False when there is nothing to read: no state directory yet, or one that others could have
// written into (then with a notice).
bool stateDirectoryReadable(Os& os, std::string& notice) {
    std::string stateDir = keptStateDirectory(os);
    if (stateDir.empty()) return false;
    OsError err = os.claimStateDirectory(stateDir, false);
    if (err && !err.is(ENOENT))
        notice = std::string(notSaved) + stateDirectoryReason(err, stateDir);
    return !err;
}

// Claims the state directory and takes the lock of its saves, or why not.
Fault lockStateDirectory(Os& os, FileLock& lock) {
    std::string stateDir = keptStateDirectory(os);
    if (stateDir.empty()) return Fault("no home directory");
    if (OsError err = os.claimStateDirectory(stateDir, true))
        return Fault(stateDirectoryReason(err, stateDir));
    if (OsError err = os.lockStateFile(stateDir + "/" + std::string(lockName), lock))
        return Fault("lock", err.text());
    return {};
}

// Why the kept file as read must not be replaced. One not read in full goes aside first,
// `notice` saying where.
Fault makeWayForWrite(Os& os, KeptRead& kept, std::string& notice) {
    if (kept.blocksWrite.is(EEXIST)) return Fault("file name taken by another directory");
    if (kept.blocksWrite) return Fault("kept file", readReason(kept.blocksWrite));
    if (kept.complete) return {};
    std::string aside;
    if (OsError err = os.setStateFileAside(kept.path, aside)) return Fault("kept file", err.text());
    kept.exists = false;
    notice = std::string(damaged) + "kept aside as " + fileNameOf(aside);
    return {};
}

// The path the records' kept file is named after: the directory's when they were first read.
const std::string& keptDirectoryOf(Program& p) {
    if (p.state.keptDirectory.empty()) p.state.keptDirectory = p.os.currentDirectory();
    return p.state.keptDirectory;
}

} // namespace

std::vector<KeptDescription> readKeptDescriptions(Os& os, const std::string& directory,
                                                  std::string& notice) {
    notice.clear();
    if (!stateDirectoryReadable(os, notice)) return {};
    KeptRead kept = readKept(os, directory);
    notice = kept.notice;
    std::vector<KeptDescription> list;
    for (auto& [key, e] : kept.entries) list.push_back(std::move(e));
    return list;
}

Fault forgetKeptDescriptions(Os& os, const std::string& directory) {
    std::string path = keptFilePath(os, directory);
    if (path.empty()) return {};
    OsError err = os.removeStateFile(path);
    if (!err || err.is(ENOENT)) return {};
    return Fault(path, err.text());
}

bool isDescribed(const SongRecord& r) {
    return isDescribed(describe({}, r));
}

void restoreKeptDescriptions(Program& p, const std::vector<bool>& fresh) {
    if (!stateDirectoryReadable(p.os, p.notice)) return;
    KeptRead kept = readKept(p.os, keptDirectoryOf(p));
    if (!kept.notice.empty()) p.notice = kept.notice;
    std::vector<Key> keys = tableKeys(p);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!fresh.empty() && (i >= fresh.size() || !fresh[i])) continue;
        auto it = kept.entries.find(keys[i]);
        if (it == kept.entries.end()) continue;
        SongRecord& r = p.records[i];
        eachField(r, it->second, [](auto& mine, auto& known, const auto& theirs) {
            mine = theirs;
            known = theirs;
        });
    }
    // What could be read goes into a new file at once, the old one aside.
    if (!kept.complete) keepDescriptions(p);
}

void keepDescriptions(Program& p) {
    FileLock lock;
    Fault fault = lockStateDirectory(p.os, lock);
    const std::string& directory = keptDirectoryOf(p);
    KeptRead kept;
    std::string notice;
    if (!fault) {
        kept = readKept(p.os, directory);
        fault = makeWayForWrite(p.os, kept, notice);
    }
    if (fault) return failed(p, fault.text());
    const NamesOnDisk disk = namesOnDisk(p.os);
    mergeRecords(p, kept, disk);
    if (OsError err = writeKept(p.os, kept, directory, entriesOnDisk(disk, kept.entries)))
        return failed(p, err.text());

    for (SongRecord& r : p.records) r.kept = {r.author, r.style, r.comment, r.date};
    p.state.keptSaveFailure.clear();
    if (!notice.empty())
        p.notice = notice;
    else if (isKeptNotice(p.notice))
        p.notice.clear();
}

bool keptWritePending(const Program& p) {
    return !p.state.keptSaveFailure.empty();
}

std::string unsavedDescriptions(Program& p) {
    std::vector<Key> keys = tableKeys(p);
    std::vector<KeptDescription> list;
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (hasUnsavedFields(p.records[i])) list.push_back(describe(keys[i], p.records[i]));
    if (list.empty()) return "";
    const std::string& directory = keptDirectoryOf(p);
    std::string path = keptFilePath(p.os, directory);
    std::string why = keptWritePending(p) ? p.state.keptSaveFailure : "not saved";
    return "blurbwright: these descriptions could not be saved (" + why + "); they belong in " +
           (path.empty() ? "the kept descriptions of " + directory : path) + ":\n" +
           keptFileText(directory, list);
}

std::string keepBeforeExit(Program& p) {
    if (std::any_of(p.records.begin(), p.records.end(), hasUnsavedFields)) keepDescriptions(p);
    return unsavedDescriptions(p);
}

} // namespace bw
