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

[[noreturn]] void tooManyFiles(Program& p) {
    const std::string text = "TOO MANY FILES ! ";
    p.console.moveCursor(1, screenRows);
    p.console.endLine();
    p.console.write(text);
    p.console.endLine();
    beep(p.console);
    endProgram(0, {{shellAttr(p.console.attr), text}});
}

[[noreturn]] void noFileFound(Program& p) {
    const std::string text = "No file(s) found. Aborting program...";
    releaseAllRecords(p);
    p.console.write(text);
    p.console.endLine();
    endProgram(0, {{shellAttr(p.console.attr), text}});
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
    if (admitted.size() > maxFiles) tooManyFiles(p);
    // Short names are told apart over the whole table, so they are made once it is known.
    std::vector<std::size_t> place;
    const std::vector<ShortName> shown = admittedShortNames(hits, admitted, place);
    const int count = static_cast<int>(admitted.size());
    // Files copied or unpacked together share their second, and the local time of a second
    // costs far more than the rest of an entry.
    std::time_t lastTime = 0;
    uint32_t lastStamp = packDosTime(lastTime);
    for (int k = 1; k <= count; ++k) {
        const std::size_t at = admitted[k - 1];
        if (hits[at].mtime != lastTime) lastStamp = packDosTime(lastTime = hits[at].mtime);
        storeHit(hits[at], shown[place[at]], lastStamp, p.table[k]);
    }
    p.state.fileCount = static_cast<int16_t>(count);
    if (count == 0) noFileFound(p);

    int64_t total = 0;
    for (int k = 1; k <= count; ++k) total += p.table[k].size;
    p.state.totalBytes = total;

    sortTable(p.table, count);
    if (!p.state.rescanning) buildList(p);
}

} // namespace bw
