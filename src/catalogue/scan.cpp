#include "catalogue/scan.h"

#include <cstdint>
#include <ctime>

#include "catalogue/admitted_files.h"
#include "catalogue/dos_names.h"
#include "catalogue/records.h"
#include "catalogue/sort_table.h"
#include "platform/console_layer.h"
#include "platform/dos_time.h"
#include "platform/program_exit.h"

namespace bw {

namespace {

// The line printed again in the shell: a black foreground would vanish there.
uint8_t shellAttr(uint8_t attr) {
    return (attr & 15) == 0 ? 7 : attr;
}

[[noreturn]] void noFileFound(Program& p) {
    const std::string text = "No file(s) found. Aborting program...";
    releaseAllRecords(p);
    p.console.write(text);
    p.console.endLine();
    endProgram(0, {{shellAttr(p.console.attr), text}});
}

// The folders with their own short names, told apart among themselves.
void storeFolders(Program& p, const std::vector<DirFolder>& found) {
    std::vector<std::string_view> names;
    names.reserve(found.size());
    for (const DirFolder& f : found) names.push_back(f.realName);
    const std::vector<ShortName> shown = uniqueShortNames(names);
    p.table.folders.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        FolderEntry& e = p.table.folders[i];
        e.name = shown[i].name;
        e.ext = shown[i].ext;
        e.stamp = packDosTime(found[i].mtime);
        e.link = found[i].link;
        e.realName = found[i].realName;
    }
    p.state.folderCount = static_cast<int32_t>(found.size());
}

} // namespace

void storeHit(const DirHit& hit, const ShortName& shown, FileEntry& entry) {
    storeHit(hit, shown, packDosTime(hit.mtime), entry);
}

void storeHit(const DirHit& hit, const ShortName& shown, uint32_t stamp, FileEntry& entry) {
    entry.size = hit.size;
    entry.stamp = stamp;
    entry.tag = tagNone;
    entry.name = shown.name;
    entry.ext = shown.ext;
    entry.realName = hit.realName;
}

void scanDirectory(Program& p) {
    // One listing serves every pattern; each pattern takes the files in name order, so a
    // file that two patterns match is stored twice.
    const std::vector<DirHit> hits = p.os.listDirectory();
    const std::vector<std::size_t> admitted = admittedHits(p.settings, hits);
    std::vector<DirFolder> folders;
    // A directory that cannot be read lists no folder, as it lists no file.
    (void)p.os.listFolders(folders);
    storeFolders(p, folders);
    // Short names are told apart over the whole table, so they are made once it is known.
    std::vector<std::size_t> place;
    const std::vector<ShortName> shown = admittedShortNames(hits, admitted, place);
    const int count = static_cast<int>(admitted.size());
    p.table.resize(count);
    // Files copied or unpacked together share their second, and the local time of a second
    // costs far more than the rest of an entry.
    std::time_t lastTime = 0;
    uint32_t lastStamp = packDosTime(lastTime);
    for (int k = 1; k <= count; ++k) {
        const std::size_t at = admitted[k - 1];
        if (hits[at].mtime != lastTime) lastStamp = packDosTime(lastTime = hits[at].mtime);
        storeHit(hits[at], shown[place[at]], lastStamp, p.table[k]);
    }
    p.state.fileCount = count;
    if (count == 0 && p.state.folderCount == 0 && p.atStart()) noFileFound(p);

    int64_t total = 0;
    for (int k = 1; k <= count; ++k) total += p.table[k].size;
    p.state.totalBytes = total;

    sortTable(p.table, count);
    if (!p.state.rescanning) buildList(p);
}

} // namespace bw
