#include "catalogue/scan.h"

#include <cstdint>
#include <limits>

#include "catalogue/admitted_files.h"
#include "catalogue/records.h"
#include "catalogue/sort_table.h"
#include "platform/console_layer.h"
#include "platform/dos_names.h"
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
    beep(p);
    endProgram(0, {{shellAttr(p.console.attr), text}});
}

[[noreturn]] void noFileFound(Program& p) {
    const std::string text = "No file(s) found. Aborting program...";
    releaseAllRecords(p);
    p.console.write(text);
    p.console.endLine();
    endProgram(0, {{shellAttr(p.console.attr), text}});
}

int32_t clampedSize(int64_t size) {
    if (size < 0) return 0;
    return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(size);
}

} // namespace

void storeHit(const DirHit& hit, FileEntry& entry) {
    ShortName shown = shortName(hit.realName);
    entry.size = clampedSize(hit.size);
    entry.stamp = packDosTime(hit.mtime);
    entry.tag = tagNone;
    entry.name = shown.name;
    entry.ext = shown.ext;
    entry.realName = hit.realName;
}

void scanDirectory(Program& p) {
    // One listing serves every pattern; each pattern takes the files in name order, so a
    // file that two patterns match is stored twice.
    const std::vector<DirHit> hits = p.os.listDirectory();
    int count = 0;
    for (std::size_t k : admittedHits(p.settings, hits)) {
        if (count == maxFiles) tooManyFiles(p);
        storeHit(hits[k], p.table[++count]);
    }
    p.state.fileCount = static_cast<int16_t>(count);
    if (count == 0) noFileFound(p);

    uint32_t total = 0; // wraps as the 32-bit sum does
    for (int k = 1; k <= count; ++k) total += static_cast<uint32_t>(p.table[k].size);
    p.state.totalBytes = static_cast<int32_t>(total);

    sortTable(p.table, count);
    if (!p.state.rescanning) buildList(p);
}

} // namespace bw
