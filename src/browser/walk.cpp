#include "browser/walk.h"

#include <algorithm>

#include "archives/packed.h"
#include "browser/main_screen.h"
#include "browser/probe_run.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "catalogue/sort_table.h"
#include "formats/module_kind.h"
#include "platform/dos_time.h"
#include "platform/joined_path.h"
#include "program/playing_control.h"
#include "program/screen_layout.h"
#include "reading/file_reading.h"

namespace bw {
namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// "." and ".." parts and doubled slashes taken out, as a walk would have gone.
std::string normalised(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string out;
    for (const auto& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// The marks of the directory being left, kept for the run under its real path.
void stashMarks(Program& p) {
    std::vector<std::pair<std::string, TagMark>> marks;
    for (int k = 1; k <= p.state.fileCount; ++k)
        if (p.table[k].tag != tagNone) marks.emplace_back(p.table[k].realName, p.table[k].tag);
    const std::string here = p.os.currentDirectory();
    if (marks.empty())
        p.walk.marks.erase(here);
    else
        p.walk.marks[here] = std::move(marks);
}

void restoreMarks(Program& p) {
    auto it = p.walk.marks.find(p.os.currentDirectory());
    if (it == p.walk.marks.end()) return;
    for (const auto& [name, tag] : it->second)
        for (int k = 1; k <= p.state.fileCount; ++k)
            if (p.table[k].realName == name) p.table[k].tag = tag;
    p.walk.marks.erase(it);
}

// What leaving a directory must not lose: its marks, and its typed fields on disk (those that
// cannot be saved now are printed when the program ends).
void leaveCurrent(Program& p) {
    stopPlaying(p);
    stopProbing(p);
    // A pack's rows are its members, which hold neither marks nor descriptions.
    if (!p.walk.pack.empty()) return;
    stashMarks(p);
    p.walk.unsavedLeft += keepBeforeExit(p);
}

// A new list begins: nothing of the last one's rows, the main screen drawn without them.
void clearList(Program& p) {
    p.state.rescanning = false;
    p.state.editMode = false;
    p.table = FileTable{};
    p.records.clear();
    p.songText = SongTextBuffer{};
    drawMainScreen(p);
}

// The new list's rows in place: probed, counted, the current one's song text read.
void showList(Program& p) {
    startProbing(p);
    drawTotals(p);
    loadSongText(p);
}

// The module members of a pack as the list's rows, each read from the archive.
void openPack(Program& p, const ArchiveLook& look) {
    clearList(p);
    std::vector<std::string_view> names;
    for (const auto& member : look.moduleMembers)
        names.push_back(std::string_view(member).substr(member.rfind('/') + 1));
    const std::vector<ShortName> shown = uniqueShortNames(names);
    const int count = static_cast<int>(look.moduleMembers.size());
    p.table.resize(count);
    p.state.folderCount = 0;
    p.state.fileCount = count;
    p.state.totalBytes = 0;
    for (int k = 1; k <= count; ++k) {
        FileEntry& e = p.table[k];
        e.name = shown[k - 1].name;
        e.ext = shown[k - 1].ext;
        e.size = std::max<int64_t>(look.moduleSizes[k - 1], 0);
        e.stamp = packDosTime(look.moduleTimes[k - 1]);
        // The member's name rides in the real name until the sort has placed it.
        e.realName = look.moduleMembers[k - 1];
        p.state.totalBytes += e.size;
    }
    // In the list's order, as the files of a directory.
    sortTable(p.table, count);
    for (int k = 1; k <= count; ++k) {
        FileEntry& e = p.table[k];
        SongRecord r = makeRecord(e);
        r.member = std::exchange(e.realName, p.walk.pack);
        r.realName = e.realName;
        r.memberKind = memberKindExt(r.member.get());
        p.records.push_back(std::move(r));
    }
    p.state.currentIndex = 1;
    showList(p);
}

void leavePack(Program& p) {
    stopPlaying(p);
    stopProbing(p);
    const std::string pack = p.walk.pack;
    p.walk.pack.clear();
    openCurrentDirectory(p, pack);
}

void placeCursor(Program& p, const std::string& cursorOn) {
    ProgramState& s = p.state;
    s.currentIndex = s.fileCount > 0 ? 1 : p.firstRow();
    if (cursorOn.empty()) return;
    for (int i = p.firstRow(); i <= 0; ++i)
        if (p.folderAt(i)->realName == cursorOn) s.currentIndex = i;
    for (int k = s.fileCount; k >= 1; --k)
        if (p.table[k].realName == cursorOn) s.currentIndex = k;
}

// Whether a directory can be listed, looked at from where the program stands.
OsError canList(Program& p, const std::string& target) {
    const std::string here = p.os.currentDirectory();
    if (OsError err = p.os.changeDirectory(target)) return err;
    std::vector<DirFolder> folders;
    OsError err = p.os.listFolders(folders);
    (void)p.os.changeDirectory(here);
    return err;
}

// Goes to `target` (a path from the current directory), shown on row 2 as `shown`.
bool moveTo(Program& p, const std::string& target, const std::string& shown,
            const std::string& named, const std::string& cursorOn) {
    if (OsError err = canList(p, target)) {
        p.state.keyMessage = named + ": " + err.text();
        return false;
    }
    leaveCurrent(p);
    p.walk.pack.clear();
    if (OsError err = p.os.changeDirectory(target)) {
        p.state.keyMessage = named + ": " + err.text();
        openCurrentDirectory(p);
        return false;
    }
    p.walk.shown = shown;
    openCurrentDirectory(p, cursorOn);
    return true;
}

} // namespace

void openCurrentDirectory(Program& p, const std::string& cursorOn) {
    p.state.keptDirectory.clear();
    clearList(p);
    scanDirectory(p);
    restoreMarks(p);
    restoreKeptDescriptions(p);
    placeCursor(p, cursorOn);
    // A folder of folders alone says so until the next key.
    if (p.state.fileCount == 0) p.state.keyMessage = layout::noFileFound;
    showList(p);
}

bool enterFolder(Program& p, const FolderEntry& folder) {
    const std::string name = folder.realName;
    return moveTo(p, name, joinedPath(p.walk.shown, name), name, {});
}

bool enterPack(Program& p, int file) {
    const FileEntry& entry = p.table[file];
    if (!p.walk.pack.empty() || kindOf(entry) || !p.records[file - 1].member.empty()) return false;
    const ArchiveLook look = lookForProbe(p.os, entry.realName);
    if (look.state != ArchiveLook::readable || look.moduleMembers.size() < 2) return false;
    const std::string name = entry.realName;
    const std::string shown = shortFileName(entry.name.view(), entry.ext.view());
    leaveCurrent(p);
    p.walk.pack = name;
    p.walk.packShown = shown;
    openPack(p, look);
    return true;
}

std::string readOnlyNotice(const Program& p) {
    return p.walk.packShown + " is read only";
}

void leaveToParent(Program& p) {
    if (!p.walk.pack.empty()) return leavePack(p);
    const std::string& shown = p.walk.shown;
    if (shown == "/" || shown.empty()) return;
    const std::string parent = parentOf(shown), left = fileNameOf(shown);
    moveTo(p, parent, parent, parent, left);
}

void leaveRemovedDirectory(Program& p) {
    stopPlaying(p);
    stopProbing(p);
    p.records.clear(); // nothing of a removed directory is saved or kept
    std::string path = p.walk.shown;
    std::string left = fileNameOf(path);
    do {
        left = fileNameOf(path);
        path = parentOf(path);
    } while (path != "/" && p.os.changeDirectory(path));
    if (path == "/") (void)p.os.changeDirectory(path);
    p.walk.shown = path;
    openCurrentDirectory(p, left);
}

bool showFile(Program& p, const std::string& directory, const std::string& realName) {
    const std::string target =
        normalised(directory.starts_with('/') ? directory : joinedPath(p.walk.start, directory));
    // Another directory is listed with the cursor on the file and its song text read.
    if (target != p.walk.shown) return moveTo(p, target, target, target, realName);
    if (!p.walk.pack.empty()) leavePack(p); // out of the pack to a file beside it
    for (int k = 1; k <= p.state.fileCount; ++k)
        if (p.table[k].realName == realName) {
            p.state.currentIndex = k;
            break;
        }
    loadSongText(p);
    return true;
}

int foldersWithMarks(Program& p) {
    const std::string here = p.os.currentDirectory();
    return static_cast<int>(std::count_if(p.walk.marks.begin(), p.walk.marks.end(),
                                          [&](const auto& m) { return m.first != here; }));
}

std::string marksElsewhereNotice(Program& p) {
    const int n = foldersWithMarks(p);
    if (n == 0) return {};
    return "Marks in " + std::to_string(n) + (n == 1 ? " other folder" : " other folders");
}

} // namespace bw
