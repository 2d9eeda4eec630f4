#include "catalogue/kept_descriptions.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "catalogue/kept_format.h"
#include "platform/joined_path.h"

namespace bw {

namespace {

constexpr std::string_view notSaved = "Descriptions not saved: ";
constexpr std::string_view notRead = "Kept descriptions not read: ";
constexpr std::string_view damaged = "Kept descriptions damaged: ";
constexpr std::string_view waiting = "Descriptions waiting: ";
constexpr std::string_view lockBusy = "another Blurbwright holds the lock";
// Held by every Blurbwright that reads, merges and writes a kept file.
constexpr std::string_view lockName = "descriptions.lock";

using KeyView = std::pair<std::string_view, int>;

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

// The kept file as it is now, its bytes whole: the entries are taken one line at a time.
struct KeptRead {
    std::string path;
    bool exists = false;
    // Every byte of it was understood, so replacing it loses nothing.
    bool complete = true;
    std::string bytes;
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
    std::string named;
    if (parseKeptHeader(kept.bytes, named) && named != directory) {
        kept.notice = std::string(notRead) + "it belongs to another directory";
        kept.blocksWrite = OsError::ofErrno(EEXIST);
        kept.bytes.clear();
    }
    return kept;
}

// Goes through the entries of a kept file as read; a file with damaged lines or no header is
// no longer complete.
void scanKept(KeptRead& kept, const std::function<void(KeptDescription&)>& each) {
    if (!kept.exists || kept.blocksWrite || !kept.complete) return;
    KeptScan scan = scanKeptFile(kept.bytes, each);
    if (scan.badLines > 0 || !scan.hasHeader) {
        kept.notice = std::string(damaged) + "some skipped";
        kept.complete = false;
    }
}

struct KeyHash {
    std::size_t operator()(const KeyView& k) const {
        return std::hash<std::string_view>()(k.first) ^ static_cast<std::size_t>(k.second);
    }
};

// Position k's real name and occurrence, counted in table order, and the position of each.
struct RecordKeys {
    std::vector<KeyView> keys;
    std::unordered_map<KeyView, std::size_t, KeyHash> positions;

    explicit RecordKeys(const Program& p) {
        std::unordered_map<std::string_view, int> seen;
        keys.reserve(p.records.size());
        for (const SongRecord& r : p.records) keys.emplace_back(r.realName, ++seen[r.realName]);
        for (std::size_t i = 0; i < keys.size(); ++i) positions.emplace(keys[i], i);
    }
    // The record an entry belongs to, or none.
    std::optional<std::size_t> of(const KeptDescription& e) const {
        auto it = positions.find(KeyView{e.realName, e.occurrence});
        if (it == positions.end()) return std::nullopt;
        return it->second;
    }
};

KeptDescription describe(const KeyView& key, const SongRecord& r) {
    return {std::string(key.first), key.second, r.author, r.style, r.comment, r.date};
}

bool isDescribed(const KeptDescription& e) {
    return !isBlank(e.author.view()) || !isBlank(e.style.view()) || !isBlank(e.comment.view()) ||
           !isBlank(e.date.view());
}

// The four fields of a record, what it last read or wrote of them, the entry's, and the bit
// that says the user typed in the field.
template <class Step>
void eachField(SongRecord& r, KeptFields& kept, KeptDescription& e, Step step) {
    step(r.author, kept.author, e.author, typedAuthor);
    step(r.style, kept.style, e.style, typedStyle);
    step(r.comment, kept.comment, e.comment, typedComment);
    step(r.date, kept.date, e.date, typedDate);
}

// A field this run changed or typed in since it last read or wrote it goes into the entry (of
// two saves that changed it, the later wins); every other field takes the entry's value into
// memory.
void mergeRecord(SongRecord& r, KeptDescription& entry) {
    KeptFields kept = r.kept;
    eachField(r, kept, entry, [&r](auto& mine, auto& last, auto& theirs, uint8_t bit) {
        if ((r.typed & bit) != 0 || !keptAlike(mine, last)) {
            theirs = mine;
        } else {
            mine = theirs;
            last = theirs;
        }
    });
    r.kept = kept;
}

// The names of the records' directory; when it cannot be listed, every name counts as there.
struct NamesOnDisk {
    bool listed = false;
    std::unordered_set<std::string> names;
    bool has(const std::string& name) const { return !listed || names.contains(name); }
};

NamesOnDisk namesOnDisk(Os& os, const std::string& directory) {
    std::vector<std::string> names;
    NamesOnDisk disk;
    disk.listed = os.entryNames(directory, names);
    disk.names.insert(names.begin(), names.end());
    return disk;
}

// What memory last read or wrote for a record whose line the file lacks: a line lost to
// damage or a hand's edit is written again, never taken for fields another emptied (an
// emptied entry keeps a blank line).
KeptDescription lastKnown(const KeyView& key, const SongRecord& r) {
    const KeptFields& k = r.kept;
    return {std::string(key.first), key.second, k.author, k.style, k.comment, k.date};
}

// The records merged with the file: for each record, its line to write (none when it has no
// line and nothing to keep), and whether the file had one.
struct Merged {
    std::vector<std::optional<KeptDescription>> lines;
    std::vector<bool> inFile;
};

Merged mergeRecords(Program& p, const RecordKeys& keys, KeptRead& kept) {
    Merged m{std::vector<std::optional<KeptDescription>>(p.records.size()),
             std::vector<bool>(p.records.size(), false)};
    scanKept(kept, [&](KeptDescription& e) {
        if (auto i = keys.of(e)) {
            m.lines[*i] = std::move(e);
            m.inFile[*i] = true;
        }
    });
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        SongRecord& r = p.records[i];
        KeptDescription entry = m.inFile[i] ? std::move(*m.lines[i]) : lastKnown(keys.keys[i], r);
        mergeRecord(r, entry);
        // A line the file has stays, blank when every field was emptied, so that another
        // Blurbwright learns of it.
        if (m.inFile[i] || isDescribed(entry))
            m.lines[i] = std::move(entry);
        else
            m.lines[i].reset();
    }
    return m;
}

bool keyBefore(const KeptDescription& a, const KeptDescription& b) {
    return KeyView{a.realName, a.occurrence} < KeyView{b.realName, b.occurrence};
}

// The new text of the kept file: its lines in their order, each record's merged one in place
// of its own, the records' new lines between them in key order, and no line of a file gone
// from disk. `count` gets the number of lines.
std::string keptText(const KeptRead& kept, const std::string& directory, const RecordKeys& keys,
                     const Merged& m, const NamesOnDisk& disk, std::size_t& count) {
    std::vector<std::size_t> added;
    for (std::size_t i = 0; i < m.lines.size(); ++i)
        if (m.lines[i] && !m.inFile[i]) added.push_back(i);
    std::sort(added.begin(), added.end(),
              [&m](std::size_t a, std::size_t b) { return keyBefore(*m.lines[a], *m.lines[b]); });
    count = 0;
    std::string text;
    text.reserve(kept.bytes.size() + keptHeader.size() + directory.size() + 1 + added.size() * 160);
    appendKeptHeader(text, directory);
    auto put = [&](const KeptDescription& e) {
        if (!disk.has(e.realName)) return;
        appendKeptLine(text, e);
        ++count;
    };
    std::size_t next = 0;
    auto putAddedBefore = [&](const KeptDescription* e) {
        while (next < added.size() && (e == nullptr || keyBefore(*m.lines[added[next]], *e)))
            put(*m.lines[added[next++]]);
    };
    // A file set aside is still read from its bytes.
    if (!kept.blocksWrite && !kept.bytes.empty())
        scanKeptFile(kept.bytes, [&](KeptDescription& e) {
            putAddedBefore(&e);
            if (auto i = keys.of(e)) {
                if (m.lines[*i]) put(*m.lines[*i]);
            } else {
                put(e);
            }
        });
    putAddedBefore(nullptr);
    return text;
}

// The file replaced by the text (removed when it holds no line).
OsError writeKept(Os& os, const KeptRead& kept, const std::string& text, std::size_t count) {
    if (count == 0) {
        OsError err = kept.exists ? os.removeStateFile(kept.path) : OsError();
        return err.is(ENOENT) ? OsError() : err;
    }
    if (kept.exists && text == kept.bytes) return {};
    return os.replaceStateFile(kept.path, text);
}

bool isKeptNotice(const std::string& notice) {
    return notice.starts_with(notSaved) || notice.starts_with(notRead) ||
           notice.starts_with(damaged) || notice.starts_with(waiting);
}

void failed(Program& p, const std::string& reason) {
    p.state.keptSaveFailure = reason;
    p.notice = std::string(notSaved) + reason;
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

// Claims the state directory and takes the lock of its saves, waiting at most `waitMs` for
// another Blurbwright, or why not (EWOULDBLOCK in `busy`).
Fault lockStateDirectory(Os& os, FileLock& lock, int waitMs, bool& busy) {
    std::string stateDir = keptStateDirectory(os);
    if (stateDir.empty()) return Fault("no home directory");
    if (OsError err = os.claimStateDirectory(stateDir, true))
        return Fault(stateDirectoryReason(err, stateDir));
    if (OsError err = os.lockStateFile(stateDir + "/" + std::string(lockName), lock, waitMs)) {
        busy = err.is(EWOULDBLOCK);
        return busy ? Fault(std::string(lockBusy)) : Fault("lock", err.text());
    }
    return {};
}

// Why the kept file as read must not be replaced.
Fault writeBlocked(const KeptRead& kept) {
    if (kept.blocksWrite.is(EEXIST)) return Fault("file name taken by another directory");
    if (kept.blocksWrite) return Fault("kept file", readReason(kept.blocksWrite));
    return {};
}

// One not read in full goes aside before it is replaced, `notice` saying where; why it could
// not.
Fault setAsideIfDamaged(Os& os, KeptRead& kept, std::string& notice) {
    if (kept.complete) return {};
    std::string aside;
    if (OsError err = os.setStateFileAside(kept.path, aside)) return Fault("kept file", err.text());
    kept.exists = false;
    notice = std::string(damaged) + "kept aside as " + fileNameOf(aside);
    return {};
}

// The directory the records belong to, by its path now: one moved while the program runs is
// followed to where it went (it stays the current directory), and never confused with a
// directory made at its old path. False when it cannot be found.
bool recordsDirectory(Program& p, std::string& path) {
    ProgramState& s = p.state;
    auto identity = [&p](const std::string& at) -> std::optional<std::pair<uint64_t, uint64_t>> {
        if (at.empty()) return std::nullopt;
        auto id = p.os.fileIdentity(at);
        if (!id) return std::nullopt;
        return std::pair{id->device, id->inode};
    };
    if (s.keptDirectory.empty()) s.keptDirectory = p.os.currentDirectory();
    if (s.keptIdentityPath != s.keptDirectory) {
        auto id = identity(s.keptDirectory);
        s.keptIdentityPath = s.keptDirectory;
        s.keptDevice = id ? id->first : 0;
        s.keptInode = id ? id->second : 0;
    }
    path = s.keptDirectory;
    const std::pair<uint64_t, uint64_t> known{s.keptDevice, s.keptInode};
    if (known == std::pair<uint64_t, uint64_t>{0, 0} || identity(path) == known) return true;
    std::string now = p.os.currentDirectory();
    if (identity(now) != known) return false;
    s.keptDirectory = s.keptIdentityPath = path = now;
    return true;
}

} // namespace

std::vector<KeptDescription> readKeptDescriptions(Os& os, const std::string& directory,
                                                  std::string& notice) {
    notice.clear();
    if (!stateDirectoryReadable(os, notice)) return {};
    KeptRead kept = readKept(os, directory);
    std::vector<KeptDescription> list;
    // A blank line only tells another Blurbwright that the fields were emptied.
    scanKept(kept, [&list](KeptDescription& e) {
        if (isDescribed(e)) list.push_back(std::move(e));
    });
    std::sort(list.begin(), list.end(), keyBefore);
    notice = kept.notice;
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
    std::string directory;
    if (!recordsDirectory(p, directory)) return;
    KeptRead kept = readKept(p.os, directory);
    // Made at the first entry: a directory of many files and no descriptions costs nothing.
    std::optional<RecordKeys> keys;
    scanKept(kept, [&](KeptDescription& e) {
        if (!keys) keys.emplace(p);
        auto i = keys->of(e);
        if (!i || (!fresh.empty() && (*i >= fresh.size() || !fresh[*i]))) return;
        SongRecord& r = p.records[*i];
        KeptFields known = r.kept;
        eachField(r, known, e, [](auto& mine, auto& last, const auto& theirs, uint8_t) {
            mine = theirs;
            last = theirs;
        });
        r.kept = known;
    });
    if (!kept.notice.empty()) p.notice = kept.notice;
    // What could be read goes into a new file at once, the old one aside.
    if (!kept.complete) keepDescriptions(p);
}

namespace {

void keep(Program& p, int lockWaitMs) {
    FileLock lock;
    bool busy = false;
    Fault fault = lockStateDirectory(p.os, lock, lockWaitMs, busy);
    std::string directory;
    if (!fault && !recordsDirectory(p, directory))
        fault = Fault("the directory " + directory + " is gone");
    KeptRead kept;
    if (!fault) {
        kept = readKept(p.os, directory);
        fault = writeBlocked(kept);
    }
    if (fault) {
        failed(p, fault.text());
        // Tried again as the keys go on, and at the next save.
        if (busy) {
            p.notice = std::string(waiting) + fault.text();
            p.retryKeptSave = keepDescriptions;
        }
        return;
    }
    p.retryKeptSave = nullptr;
    const RecordKeys keys(p);
    // Looked at under the lock: a line goes only when its file is gone from this directory.
    const NamesOnDisk disk = namesOnDisk(p.os, directory);
    const Merged merged = mergeRecords(p, keys, kept);
    std::string notice;
    if (Fault fault = setAsideIfDamaged(p.os, kept, notice)) return failed(p, fault.text());
    std::size_t count = 0;
    const std::string text = keptText(kept, directory, keys, merged, disk, count);
    if (OsError err = writeKept(p.os, kept, text, count)) return failed(p, err.text());

    for (SongRecord& r : p.records) {
        r.kept = KeptFields{r.author, r.style, r.comment, r.date};
        r.typed = 0;
    }
    p.state.keptSaveFailure.clear();
    if (!notice.empty())
        p.notice = notice;
    else if (isKeptNotice(p.notice))
        p.notice.clear();
}

} // namespace

void keepDescriptions(Program& p) {
    keep(p, 0);
}

bool keptWritePending(const Program& p) {
    return !p.state.keptSaveFailure.empty();
}

std::string unsavedDescriptions(Program& p) {
    const RecordKeys keys(p);
    std::vector<KeptDescription> list;
    for (std::size_t i = 0; i < keys.keys.size(); ++i)
        if (hasUnsavedFields(p.records[i])) list.push_back(describe(keys.keys[i], p.records[i]));
    if (list.empty()) return "";
    std::string directory;
    recordsDirectory(p, directory);
    std::string path = keptFilePath(p.os, directory);
    std::string why = keptWritePending(p) ? p.state.keptSaveFailure : "not saved";
    return "blurbwright: these descriptions could not be saved (" + why + "); they belong in " +
           (path.empty() ? "the kept descriptions of " + directory : path) + ":\n" +
           keptFileText(directory, list);
}

std::string keepBeforeExit(Program& p) {
    // Another Blurbwright holds the lock only while it saves: worth a short wait at the end.
    if (std::any_of(p.records.begin(), p.records.end(), hasUnsavedFields)) keep(p, 500);
    return unsavedDescriptions(p);
}

} // namespace bw
