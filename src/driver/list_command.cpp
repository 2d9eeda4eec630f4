#include "driver/list_command.h"

#include <cerrno>
#include <map>
#include <optional>
#include <span>
#include <unistd.h>

#include "archives/packed.h"
#include "catalogue/admitted_files.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/records.h"
#include "catalogue/tree_walk.h"
#include "driver/list_line.h"
#include "formats/loader.h"
#include "formats/module_kind.h"
#include "formats/probe.h"
#include "platform/joined_path.h"
#include "platform/program_exit.h"
#include "platform/work_pool.h"
#include "settings/settings_reader.h"

namespace bw {

namespace {

// The kept descriptions by real name, each name's entries in the order of their occurrence.
using KeptByName = std::map<std::string, std::map<int, KeptDescription>>;

KeptByName keptByName(Os& os, const std::string& directory) {
    std::string notice;
    KeptByName byName;
    for (auto& kept : readKeptDescriptions(os, directory, notice))
        byName[kept.realName][kept.occurrence] = kept;
    if (!notice.empty()) std::fprintf(stderr, "blurbwright: %s\n", notice.c_str());
    return byName;
}

// Modules read ahead of the one printed, for each thread: enough to keep every thread busy,
// few enough that a directory of any size costs little memory.
constexpr std::size_t readAheadPerThread = 8;
// Small directories of a tree are read together, so that the threads are not woken and
// waited for directory by directory.
constexpr std::size_t batchFiles = 1024;
// Lines are written out in pieces of about this size, or one by one to a terminal.
constexpr std::size_t outputPiece = 64 * 1024;

// The admitted files of one directory, each real name its path from the top.
struct DirectoryFiles {
    std::vector<ListedFile> files;
    std::size_t pathLength = 0; // of the path before each name
    KeptByName kept;
    std::map<std::string, int> seen; // occurrences so far of the names that have kept entries
};

// One file of a batch, with the kept description that --json adds to its line.
struct Place {
    const ListedFile* file;
    const KeptDescription* kept = nullptr;
};

// What one file gave: its line, made on whichever thread read it, so that printing is only
// copying; empty for a file that turned out not to be a regular file after all, or that could
// not be looked at (`unseen` says why).
struct Slot {
    SongTextBuffer songText;
    std::string line;
    OsError unseen;
};

// One listing run over a directory or a tree.
struct ListRun {
    Program& p;
    ListForm form;
    std::FILE* out;
    bool onTerminal;
    WorkPool pool;
    std::string top{}; // the real path of the top directory (for --json)
    std::vector<DirectoryFiles> batch{};
    std::size_t batched = 0;
    std::size_t listed = 0;
    int status = 0;
    std::string pending{};     // lines not yet written
    std::vector<Slot> slots{}; // kept from batch to batch, with their buffers
};

void writePending(ListRun& run) {
    std::fwrite(run.pending.data(), 1, run.pending.size(), run.out);
    run.pending.clear();
}

constexpr std::string_view blankTitle = "                                ";

// Reads one file and makes its line. A file the listing took for a regular file by its
// directory entry alone is passed over when it no longer is one or is gone, as a look at its
// status would have passed it over; one whose status cannot be had is to be reported.
void listFile(Os& os, ListForm form, bool onTerminal, const Place& place, Slot& slot) {
    slot.line.clear();
    slot.unseen = {};
    const FileEntry& entry = place.file->entry;
    int64_t size = place.file->size;
    SongRecord record;
    record.name = entry.name;
    record.ext = entry.ext;
    record.title = blankTitle;
    // The size from the file's status, when neither its entry nor an open gave it.
    auto sizeKnown = [&] {
        if (size != unknownSize) return true;
        OsError err = os.regularFileSize(entry.realName, size);
        if (err.errnoValue() != 0 && !err.is(ENOENT) && !err.is(ENOTDIR)) slot.unseen = err;
        return !err;
    };
    std::optional<ArchiveLook> look;
    const KindInfo* kind = kindOf(entry);
    if (kind) {
        // One open serves the probe, the size and the song text.
        auto module = os.openModule(entry.realName);
        if (module->ok()) {
            if (size == unknownSize) size = static_cast<int64_t>(module->size());
        } else if (!sizeKnown()) {
            return;
        }
        readModule(*kind, *module, record, slot.songText);
    } else {
        if (!sizeKnown()) return;
        // One look serves the probe and the song text of a packed module.
        look = lookForText(os, entry.realName);
        takePackedLook(*look, record);
        readPackedSongText(*look, slot.songText);
    }
    ListedModule m;
    m.realName = entry.realName;
    m.kind = readKind(record);
    m.size = size;
    m.channels = record.channels;
    m.title = record.title.view();
    // A buffer without an end mark (a file of no known kind) holds no names.
    m.songText = slot.songText.text();
    const KeptDescription* kept = place.kept;
    m.author = kept ? kept->author.view() : record.author.view();
    m.style = kept ? kept->style.view() : record.style.view();
    m.comment = kept ? kept->comment.view() : record.comment.view();
    m.date = kept ? kept->date.view() : record.date.view();
    m.member = record.member.get();
    if (look && look->packed() && look->diz) m.diz = *look->diz;
    if (form == ListForm::json)
        appendJsonLine(slot.line, m);
    else
        appendTsvLine(slot.line, m, onTerminal);
}

// The kept description of a file of the directory, counting its name's occurrences in the
// order of the list.
const KeptDescription* keptFor(DirectoryFiles& d, const ListedFile& file) {
    if (d.kept.empty()) return nullptr;
    const std::string name = file.entry.realName.substr(d.pathLength);
    auto names = d.kept.find(name);
    if (names == d.kept.end()) return nullptr;
    auto description = names->second.find(++d.seen[name]);
    return description == names->second.end() ? nullptr : &description->second;
}

// Names a directory or file of the listing that cannot be read, after the lines before it
// (also where standard error shares their file), and fails the run.
void reportUnseen(ListRun& run, const std::string& path, OsError err) {
    writePending(run);
    std::fflush(run.out);
    std::fprintf(stderr, "blurbwright: %s: %s\n", path.empty() ? "." : shownName(path).c_str(),
                 err.text().c_str());
    run.status = 1;
}

// Reads and prints the files of the directories gathered so far, in their order.
void printBatch(ListRun& run) {
    std::vector<Place> places;
    places.reserve(run.batched);
    for (DirectoryFiles& d : run.batch)
        for (const ListedFile& f : d.files) places.push_back({&f, keptFor(d, f)});
    const std::size_t threads = static_cast<std::size_t>(run.pool.threads());
    const std::size_t window = std::min(readAheadPerThread * threads, places.size());
    if (run.slots.size() < window) run.slots.resize(window);
    std::size_t printed = 0;
    auto read = [&](std::size_t i) {
        listFile(run.p.os, run.form, run.onTerminal, places[i], run.slots[i % window]);
    };
    auto print = [&](std::size_t i) {
        const Slot& slot = run.slots[i % window];
        if (slot.unseen) reportUnseen(run, places[i].file->entry.realName, slot.unseen);
        const std::string& line = slot.line;
        if (line.empty()) return;
        run.pending += line;
        ++printed;
        if (run.onTerminal || run.pending.size() >= outputPiece) writePending(run);
    };
    try {
        if (!places.empty()) run.pool.run(places.size(), window, read, print);
    } catch (...) {
        writePending(run); // the lines before the fault
        throw;
    }
    writePending(run);
    run.listed += printed;
    run.batch.clear();
    run.batched = 0;
}

// The real path of the directory at `path` from the top; of them the root alone ends in a
// slash.
std::string realPath(const ListRun& run, const std::string& path) {
    return joinedPath(run.top, path);
}

// The admitted files of the directory at `path` from the top ("" for the top itself).
void gatherFiles(ListRun& run, const std::string& path, std::vector<ListedFile>& files) {
    DirectoryFiles d;
    d.files = std::move(files);
    if (!path.empty()) d.pathLength = path.size() + 1;
    if (run.form == ListForm::json) d.kept = keptByName(run.p.os, realPath(run, path));
    run.batched += d.files.size();
    run.batch.push_back(std::move(d));
    if (run.batched >= batchFiles) printBatch(run);
}

void cannotRead(ListRun& run, const std::string& path, OsError err) {
    printBatch(run); // what comes before it in the tree first
    reportUnseen(run, path, err);
}

} // namespace

int listModules(Program& p, ListForm form, std::FILE* out, ListScope scope) {
    // The pool's threads start with its first run of more than one file.
    ListRun run{p, form, out, isatty(fileno(out)) != 0, WorkPool(poolThreads(p.os))};
    readSettings(p);
    if (form == ListForm::json) run.top = p.os.currentDirectory();
    walkTree(p.os, p.settings, scope,
             {[&](const std::string& path, std::vector<ListedFile>& files) {
                  gatherFiles(run, path, files);
              },
              [&](const std::string& path, OsError err) { cannotRead(run, path, err); }});
    printBatch(run);
    if (run.listed == 0) endProgram(run.status, {{7, "No file(s) found."}}, true);
    return run.status;
}

} // namespace bw
