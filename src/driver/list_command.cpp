#include "driver/list_command.h"

#include <cstring>
#include <map>
#include <unistd.h>

#include "catalogue/admitted_files.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/records.h"
#include "driver/list_line.h"
#include "modules/loader.h"
#include "modules/module_kind.h"
#include "modules/probe.h"
#include "platform/program_exit.h"
#include "platform/work_pool.h"
#include "settings/settings_reader.h"

namespace bw {

namespace {

// The kept descriptions by real name, each name's entries in the order of their occurrence.
using KeptByName = std::map<std::string, std::map<int, KeptDescription>>;

KeptByName keptByName(Os& os) {
    std::string notice;
    KeptByName byName;
    for (auto& kept : readKeptDescriptions(os, os.currentDirectory(), notice))
        byName[kept.realName][kept.occurrence] = kept;
    if (!notice.empty()) std::fprintf(stderr, "blurbwright: %s\n", notice.c_str());
    return byName;
}

// What a module gave, read on whichever thread took it: fixed records only, so that the
// threads allocate next to nothing and the text is made where it is printed.
struct ModuleRead {
    uint8_t channels = 0;
    BoundedString<32> title;
    SongTextBuffer songText;
};

void readModule(Os& os, const FileEntry& entry, ModuleRead& read) {
    SongRecord record = makeRecord(entry);
    record.title = std::string(BoundedString<32>::maxLength, ' ');
    if (findKind(entry.ext.view())) {
        // One open serves the probe and the song text.
        auto module = os.openModule(entry.realName);
        if (module->ok()) probeHeader(module->view(), record);
        readModuleSongText(entry.ext.view(), *module, read.songText);
    } else {
        readModuleSongText(entry.ext.view(), ModuleFile{}, read.songText);
    }
    read.channels = record.channels;
    read.title = record.title;
}

ListedModule listed(const ListedFile& file, const ModuleRead& read) {
    ListedModule m;
    m.realName = file.entry.realName;
    m.kind = cp437Text(file.entry.ext.view());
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

// One listing run over a directory or a tree.
struct ListRun {
    Program& p;
    ListForm form;
    std::FILE* out;
    bool onTerminal;
    WorkPool pool;
    std::size_t listed = 0;
    int status = 0;
};

// The files of the current directory; `prefix` is its path from the top, empty for the top.
void listFiles(ListRun& run, const std::vector<DirHit>& hits, const std::string& prefix) {
    const std::vector<ListedFile> files = listedFiles(hits, run.p.settings);
    if (files.empty()) return;
    KeptByName kept;
    if (run.form == ListForm::json) kept = keptByName(run.p.os);
    std::map<std::string, int> seen; // occurrences so far of the names that have kept entries
    std::vector<ModuleRead> slots(std::min(readAhead, files.size()));
    auto read = [&](std::size_t i) {
        readModule(run.p.os, files[i].entry, slots[i % slots.size()]);
    };
    auto print = [&](std::size_t i) {
        ListedModule m = listed(files[i], slots[i % slots.size()]);
        const std::string& name = files[i].entry.realName;
        if (auto names = kept.find(name); names != kept.end()) {
            auto description = names->second.find(++seen[name]);
            if (description != names->second.end()) addKept(m, description->second);
        }
        if (!prefix.empty()) m.realName.insert(0, prefix);
        std::string line = run.form == ListForm::json ? jsonLine(m) : tsvLine(m, run.onTerminal);
        std::fwrite(line.data(), 1, line.size(), run.out);
    };
    run.pool.run(files.size(), slots.size(), read, print);
    run.listed += files.size();
}

// `path` is the directory's path from the top, as a prefix of its files' names.
void cannotRead(ListRun& run, std::string path, int err) {
    if (!path.empty() && path.back() == '/') path.pop_back();
    std::fprintf(stderr, "blurbwright: %s: %s\n", path.empty() ? "." : path.c_str(),
                 std::strerror(err));
    run.status = 1;
}

// The current directory and, depth first, every directory below it. Only the names of the
// subdirectories of the directories on the way down are held.
void listTree(ListRun& run, const std::string& prefix) {
    DirectoryListing listing;
    if (int err = run.p.os.readDirectory(listing); err != 0) return cannotRead(run, prefix, err);
    listFiles(run, listing.files, prefix);
    listing.files = {};
    for (const std::string& name : listing.directories) {
        const std::string path = prefix + name;
        DirectoryReturn back;
        if (int err = run.p.os.enterDirectory(name, back); err != 0) {
            cannotRead(run, path, err);
            continue;
        }
        listTree(run, path + "/");
    }
}

} // namespace

int listModules(Program& p, ListForm form, std::FILE* out, ListScope scope) {
    readSettings(p);
    ListRun run{p, form, out, isatty(fileno(out)) != 0, WorkPool(poolThreads(p.os))};
    if (scope == ListScope::tree)
        listTree(run, "");
    else
        listFiles(run, p.os.listDirectory(), "");
    if (run.listed == 0) endProgram(run.status, {{7, "No file(s) found."}}, true);
    return run.status;
}

} // namespace bw
