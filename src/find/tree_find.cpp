#include "find/tree_find.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "archives/packed.h"
#include "catalogue/admitted_files.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/tree_walk.h"
#include "formats/loader.h"
#include "formats/module_kind.h"
#include "platform/cp437.h"
#include "platform/joined_path.h"

namespace bw {

namespace {

// Files read ahead of the one looked at, for each thread, as the listing reads them: fewer
// left the threads waiting for each other (a find over a tree took 1.22 times the listing
// with 4, 1.10 with 8).
constexpr std::size_t readAheadPerThread = 8;
// Files gathered over small directories before the pool runs, and the most one run takes, so
// that the stop question is asked often and a huge directory costs no more memory than its
// listing.
constexpr std::size_t batchFiles = 1024;

// The directories on the way from the top to `path` ("" for none): "a/b" gives "a", "b".
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.find('/', at);
        if (end == path.npos) end = path.size();
        if (end > at) parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

// The kept descriptions of one directory by real name, each name's in order of occurrence.
using KeptByName = std::map<std::string, std::map<int, KeptDescription>>;

struct DirectoryFiles {
    std::string path;              // from the top
    std::vector<ListedFile> files; // each real name the path from the top, as a walk gives it
    std::size_t nameAt = 0;        // where the name in the directory begins
    KeptByName kept;

    std::string_view name(std::size_t i) const {
        return std::string_view(files[i].entry.realName).substr(nameAt);
    }
};

// One file to look at: where it lies and what is kept for it.
struct Place {
    const DirectoryFiles* directory;
    std::size_t index; // in its directory's list, from 0
    const KeptDescription* kept = nullptr;
};

struct Found {};
struct Stopped {};

struct Search {
    FindRun& run;
    const std::string& top;
    const std::string& topReal;
    const FoldedText& text;
    std::deque<DirectoryFiles> directories{};
    std::vector<Place> places{};
    std::vector<SongTextBuffer> slots{};
    std::vector<char> holds{};
    FindHit hit{};
};

void askStop(Search& s) {
    if (s.run.stopWanted && s.run.stopWanted()) throw Stopped{};
}

bool holdsText(const FoldedText& text, const SongRecord& record, const KeptDescription* kept) {
    if (text.foundIn(record.title.view())) return true;
    if (kept)
        return text.foundIn(kept->author.view()) || text.foundIn(kept->style.view()) ||
               text.foundIn(kept->comment.view());
    return text.foundIn(record.author.view()) || text.foundIn(record.style.view()) ||
           text.foundIn(record.comment.view());
}

bool songTextHolds(const FoldedText& text, const SongTextBuffer& buf) {
    for (int line = 1; line <= songTextLines && !buf.endsAt(line); ++line)
        if (text.foundIn(buf.lines[line].view())) return true;
    return false;
}

// Whether one file holds the text: its name first, which costs no read, then what one open
// of it gives, the song text last.
bool fileHolds(Search& s, const Place& place, SongTextBuffer& buf) {
    const FileEntry& entry = place.directory->files[place.index].entry;
    if (s.text.foundIn(cp437FromUtf8(place.directory->name(place.index), 0))) return true;
    const std::string path = joinedPath(s.top, entry.realName);
    SongRecord record;
    record.name = entry.name;
    record.ext = entry.ext;
    record.title = std::string(titleWidth, ' ');
    if (const KindInfo* kind = kindOf(entry)) {
        auto module = s.run.os.openModule(path);
        if (kind->probeWithText) {
            // A kind read through libopenmpt: one load gives the title and the names.
            readModule(*kind, *module, record, buf);
            if (holdsText(s.text, record, place.kept)) return true;
        } else {
            if (module->ok()) kind->probe(module->view(), *kind, record);
            if (holdsText(s.text, record, place.kept)) return true;
            readModuleSongText(kind, *module, buf);
        }
    } else {
        const ArchiveLook look = lookForText(s.run.os, path);
        takePackedLook(look, record);
        // A packed module's member is named beside the archive on the bottom bar.
        if (!record.member.empty() && s.text.foundIn(cp437FromUtf8(record.member.get(), 0)))
            return true;
        if (holdsText(s.text, record, place.kept)) return true;
        readPackedSongText(look, buf);
    }
    return songTextHolds(s.text, buf);
}

// Looks at the files gathered so far, in their order; throws Found at the first that holds
// the text.
void lookAtPlaces(Search& s) {
    const std::size_t count = s.places.size();
    if (count == 0) return;
    const std::size_t threads = static_cast<std::size_t>(s.run.pool.threads());
    const std::size_t window = std::min(readAheadPerThread * threads, count);
    if (s.slots.size() < window) s.slots.resize(window);
    s.holds.assign(count, 0);
    std::size_t found = count;
    auto look = [&](std::size_t i) { s.holds[i] = fileHolds(s, s.places[i], s.slots[i % window]); };
    // In the walk's order, so the first that holds it is the one found; nothing more starts.
    auto take = [&](std::size_t i) {
        if (!s.holds[i]) return;
        found = i;
        throw Found{};
    };
    try {
        s.run.pool.run(count, window, look, take);
    } catch (const Found&) {
        const Place& place = s.places[found];
        s.hit.directory = place.directory->path;
        s.hit.file = place.index + 1;
        s.hit.realName = place.directory->name(place.index);
        throw;
    }
    s.places.clear();
    // Only the directory still being gathered can have places to come.
    while (s.directories.size() > 1) s.directories.pop_front();
    askStop(s);
}

const KeptDescription* keptFor(DirectoryFiles& d, std::map<std::string, int>& seen, std::size_t i) {
    if (d.kept.empty()) return nullptr;
    const std::string name(d.name(i));
    auto names = d.kept.find(name);
    if (names == d.kept.end()) return nullptr;
    auto description = names->second.find(++seen[name]);
    return description == names->second.end() ? nullptr : &description->second;
}

constexpr std::size_t toTheEnd = ~std::size_t{0};

// Gathers the files [from, to) of a directory's list (from 0), each real name the path from
// the top, looking at them in batches.
void searchFiles(Search& s, const std::string& path, std::vector<ListedFile>&& files,
                 std::size_t from, std::size_t to) {
    to = std::min(to, files.size());
    if (from >= to) return;
    DirectoryFiles& d = s.directories.emplace_back();
    d.path = path;
    d.files = std::move(files);
    d.nameAt = path.empty() ? 0 : path.size() + 1;
    std::string notice; // a kept file in trouble is the browser's to report, not a find's
    for (auto& kept : readKeptDescriptions(s.run.os, joinedPath(s.topReal, path), notice))
        d.kept[kept.realName][kept.occurrence] = std::move(kept);
    // The occurrences of a name count from the top of the list.
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < to; ++i) {
        const KeptDescription* kept = keptFor(d, seen, i);
        if (i < from) continue;
        s.places.push_back({&d, i, kept});
        if (s.places.size() >= batchFiles) lookAtPlaces(s);
    }
}

// The directory's listing, or none when it cannot be read.
DirectoryListing readListing(Search& s, const std::string& path) {
    DirectoryListing listing;
    if (s.run.os.readDirectory(joinedPath(s.top, path), listing, FileStatus::fromEntry)) return {};
    return listing;
}

// The admitted files of a listing, in the list's order, as a walk gives them; the listing
// keeps only its folders.
std::vector<ListedFile> takeFiles(Search& s, const std::string& path, DirectoryListing& listing) {
    std::vector<ListedFile> files = listedFiles(listing.files, s.run.settings);
    listing.files = {};
    if (!path.empty())
        for (ListedFile& f : files) f.entry.realName.insert(0, path + "/");
    return files;
}

// A directory and everything below it, as a listing of the tree walks it.
void searchTree(Search& s, const std::string& path) {
    askStop(s);
    TreeVisit visit;
    visit.files = [&s](const std::string& at, std::vector<ListedFile>& files) {
        searchFiles(s, at, std::move(files), 0, toTheEnd);
        askStop(s);
    };
    walkTree(s.run.os, s.run.settings, s.top, path, TreeScope::tree, visit);
}

// The trees of the folders of a listing whose names lie in [from, before) of byte order,
// either bound left out when absent.
void searchFolders(Search& s, const std::string& path, const std::vector<std::string>& folders,
                   const std::string* from, const std::string* before) {
    for (const std::string& name : folders) {
        if (from && name < *from) continue;
        if (before && name >= *before) break;
        searchTree(s, joinedPath(path, name));
    }
}

// Everything of the walk after the place, to the walk's end.
void searchAfter(Search& s, const FindPlace& from, const std::vector<std::string>& way) {
    DirectoryListing listing = readListing(s, from.directory);
    if (from.folder.empty()) {
        searchFiles(s, from.directory, takeFiles(s, from.directory, listing), from.file, toTheEnd);
        searchFolders(s, from.directory, listing.directories, nullptr, nullptr);
    } else {
        searchFolders(s, from.directory, listing.directories, &from.folder, nullptr);
    }
    // Up the way to the top: each directory's folders after the one the way went through.
    for (std::size_t depth = way.size(); depth-- > 0;) {
        std::string path;
        for (std::size_t i = 0; i < depth; ++i) path = joinedPath(path, way[i]);
        const std::string after = way[depth] + '\0'; // the least name beyond it
        searchFolders(s, path, readListing(s, path).directories, &after, nullptr);
    }
}

// The walk from its beginning up to the place, the current file last.
void searchBefore(Search& s, const FindPlace& from, const std::vector<std::string>& way) {
    std::string path;
    for (const std::string& next : way) {
        DirectoryListing listing = readListing(s, path);
        searchFiles(s, path, takeFiles(s, path, listing), 0, toTheEnd);
        searchFolders(s, path, listing.directories, nullptr, &next);
        path = joinedPath(path, next);
    }
    DirectoryListing listing = readListing(s, from.directory);
    const bool atFolder = !from.folder.empty();
    searchFiles(s, from.directory, takeFiles(s, from.directory, listing), 0,
                atFolder ? toTheEnd : from.file);
    if (atFolder) searchFolders(s, from.directory, listing.directories, nullptr, &from.folder);
}

// The place as the walk meets it: within a folder the walk does not enter (a link to a
// directory, or one gone since), the place is that folder's row in the nearest directory the
// walk does enter.
FindPlace walkedPlace(Search& s, const FindPlace& from) {
    std::string path;
    for (const std::string& part : components(from.directory)) {
        const std::vector<std::string> folders = readListing(s, path).directories;
        if (!std::binary_search(folders.begin(), folders.end(), part)) return {path, 0, part, {}};
        path = joinedPath(path, part);
    }
    FindPlace place{path, from.file, from.folder, {}};
    if (from.file == 0 && from.folder.empty() && !from.fileName.empty()) {
        DirectoryListing listing = readListing(s, path);
        const std::vector<ListedFile> files = listedFiles(listing.files, s.run.settings);
        for (std::size_t i = 0; i < files.size() && place.file == 0; ++i)
            if (files[i].entry.realName == from.fileName) place.file = i + 1;
    }
    return place;
}

} // namespace

std::string findTop(const std::string& start, const std::string& current, std::string& place) {
    place.clear();
    if (current == start) return start;
    const std::string prefix = start.ends_with('/') ? start : start + "/";
    if (!current.starts_with(prefix)) return current;
    place = current.substr(prefix.size());
    while (place.ends_with('/')) place.pop_back();
    return start;
}

FindEnd findNext(FindRun& run, const std::string& top, const std::string& topReal,
                 const FindPlace& from, const FoldedText& text, FindHit& hit) {
    if (text.empty()) return FindEnd::notFound;
    Search s{run, top, topReal, text};
    try {
        const FindPlace place = walkedPlace(s, from);
        const std::vector<std::string> way = components(place.directory);
        searchAfter(s, place, way);
        searchBefore(s, place, way);
        lookAtPlaces(s);
    } catch (const Found&) {
        hit = s.hit;
        return FindEnd::found;
    } catch (const Stopped&) {
        return FindEnd::stopped;
    }
    return FindEnd::notFound;
}

} // namespace bw
