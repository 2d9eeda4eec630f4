#include "driver/list_command.h"

#include <map>
#include <unistd.h>

#include "catalogue/admitted_files.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/records.h"
#include "driver/list_line.h"
#include "modules/loader.h"
#include "modules/module_kind.h"
#include "modules/packed.h"
#include "modules/probe.h"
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

// The lines of a FILE_ID.DIZ as UTF-8, its line ends and DOS end-of-file mark dropped.
std::vector<std::string> dizLines(std::string_view diz) {
    std::vector<std::string> lines;
    while (!diz.empty()) {
        std::size_t end = diz.find('\n');
        std::string_view line = diz.substr(0, end);
        diz.remove_prefix(end == diz.npos ? diz.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == "\x1a" && diz.empty()) break;
        lines.push_back(cp437Text(line));
    }
    return lines;
}

// What a module gave, read on whichever thread took it: fixed records only, so that the
// threads allocate next to nothing and the text is made where it is printed; a packed
// module adds its member's kind and name, its FILE_ID.DIZ and the description from it.
struct ModuleRead {
    uint8_t channels = 0;
    BoundedString<32> title;
    SongTextBuffer songText;
    std::string kind, member;
    std::optional<std::string> diz;
    BoundedString<32> author, style;
    BoundedString<40> comment;
    BoundedString<8> date;
};

void readModule(Os& os, const FileEntry& entry, ModuleRead& read) {
    SongRecord record = makeRecord(entry);
    record.title = std::string(BoundedString<32>::maxLength, ' ');
    read.diz.reset(); // the slot held another file before
    const KindInfo* kind = findKind(entry.ext.view(), entry.realName);
    if (kind) {
        // One open serves the probe and the song text.
        auto module = os.openModule(entry.realName);
        if (module->ok()) probeHeader(module->view(), record);
        readModuleSongText(kind, *module, read.songText);
    } else {
        // One look serves the probe and the song text of a packed module.
        const ArchiveLook look = lookForText(os, entry.realName);
        takePackedLook(look, record);
        readPackedSongText(look, read.songText);
        read.diz = look.packed() ? look.diz : std::nullopt;
    }
    read.channels = record.channels;
    read.title = record.title;
    read.kind = readKind(record);
    read.member = record.member;
    read.author = record.author;
    read.style = record.style;
    read.comment = record.comment;
    read.date = record.date;
}

ListedModule listed(const ListedFile& file, const ModuleRead& read) {
    ListedModule m;
    m.realName = file.entry.realName;
    m.kind = cp437Text(read.kind);
    m.member = read.member;
    if (read.diz) m.diz = dizLines(*read.diz);
    m.author = cp437Text(read.author.view());
    m.style = cp437Text(read.style.view());
    m.comment = cp437Text(read.comment.view());
    m.date = cp437Text(read.date.view());
    m.size = file.size;
    m.channels = read.channels;
    m.title = cp437Text(read.title.view());
    // A buffer without an end mark (a file of no known kind) holds no names.
    const SongTextBuffer& songText = read.songText;
    int end = 1;
    while (end <= songTextLines && !songText.endsAt(end)) ++end;
    if (end <= songTextLines)
        for (int i = 1; i < end; ++i) m.songText.push_back(cp437Text(songText[i].view()));
    return m;
}

void addKept(ListedModule& m, const KeptDescription& kept) {
    m.author = cp437Text(kept.author.view());
    m.style = cp437Text(kept.style.view());
    m.comment = cp437Text(kept.comment.view());
    m.date = cp437Text(kept.date.view());
}

// Modules read ahead of the one printed: enough to keep every thread busy, few enough that
// a directory of any size costs little memory.
constexpr std::size_t readAhead = 64;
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
    std::string pending{}; // lines not yet written
};

void writePending(ListRun& run) {
    std::fwrite(run.pending.data(), 1, run.pending.size(), run.out);
    run.pending.clear();
}

// Reads and prints the files of the directories gathered so far, in their order.
void printBatch(ListRun& run) {
    struct Place {
        DirectoryFiles* directory;
        const ListedFile* file;
    };
    std::vector<Place> places;
    places.reserve(run.batched);
    for (DirectoryFiles& d : run.batch)
        for (const ListedFile& f : d.files) places.push_back({&d, &f});
    std::vector<ModuleRead> slots(std::min(readAhead, places.size()));
    auto read = [&](std::size_t i) {
        readModule(run.p.os, places[i].file->entry, slots[i % slots.size()]);
    };
    auto print = [&](std::size_t i) {
        const ListedFile& file = *places[i].file;
        DirectoryFiles& d = *places[i].directory;
        ListedModule m = listed(file, slots[i % slots.size()]);
        if (!d.kept.empty()) {
            const std::string name = file.entry.realName.substr(d.pathLength);
            if (auto names = d.kept.find(name); names != d.kept.end()) {
                auto description = names->second.find(++d.seen[name]);
                if (description != names->second.end()) addKept(m, description->second);
            }
        }
        run.pending += run.form == ListForm::json ? jsonLine(m) : tsvLine(m, run.onTerminal);
        if (run.onTerminal || run.pending.size() >= outputPiece) writePending(run);
    };
    try {
        if (!places.empty()) run.pool.run(places.size(), slots.size(), read, print);
    } catch (...) {
        writePending(run); // the lines before the fault
        throw;
    }
    writePending(run);
    run.listed += places.size();
    run.batch.clear();
    run.batched = 0;
}

// The admitted files of the directory at `path` from the top ("" for the top itself).
void gatherFiles(ListRun& run, const std::vector<DirHit>& hits, const std::string& path) {
    DirectoryFiles d;
    d.files = listedFiles(hits, run.p.settings);
    if (d.files.empty()) return;
    if (!path.empty()) {
        d.pathLength = path.size() + 1;
        for (ListedFile& f : d.files) f.entry.realName.insert(0, path + "/");
    }
    if (run.form == ListForm::json)
        d.kept = keptByName(run.p.os, path.empty() ? run.top : run.top + "/" + path);
    run.batched += d.files.size();
    run.batch.push_back(std::move(d));
    if (run.batched >= batchFiles) printBatch(run);
}

void cannotRead(ListRun& run, const std::string& path, OsError err) {
    printBatch(run); // what comes before it in the tree first
    std::fprintf(stderr, "blurbwright: %s: %s\n", path.empty() ? "." : path.c_str(),
                 err.text().c_str());
    run.status = 1;
}

// The directory at `path` and, depth first, every directory below it. Only the names of the
// subdirectories of the directories on the way down are held.
void gatherTree(ListRun& run, const std::string& path) {
    DirectoryListing listing;
    if (OsError err = run.p.os.readDirectory(path, listing)) return cannotRead(run, path, err);
    gatherFiles(run, listing.files, path);
    listing.files = {};
    for (const std::string& name : listing.directories)
        gatherTree(run, path.empty() ? name : path + "/" + name);
}

} // namespace

int listModules(Program& p, ListForm form, std::FILE* out, ListScope scope) {
    // The threads start first, so that they are up by the time the files are known.
    ListRun run{p, form, out, isatty(fileno(out)) != 0, WorkPool(poolThreads(p.os))};
    readSettings(p);
    if (form == ListForm::json) run.top = p.os.currentDirectory();
    if (scope == ListScope::tree)
        gatherTree(run, "");
    else
        gatherFiles(run, p.os.listDirectory(), "");
    printBatch(run);
    if (run.listed == 0) endProgram(run.status, {{7, "No file(s) found."}}, true);
    return run.status;
}

} // namespace bw
