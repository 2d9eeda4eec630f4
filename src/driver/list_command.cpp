#include "driver/list_command.h"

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

ListedModule readListed(Program& p, const ListedFile& file) {
    const FileEntry& entry = file.entry;
    SongRecord record = makeRecord(entry);
    record.title = std::string(BoundedString<32>::maxLength, ' ');
    const KindInfo* kind = findKind(entry.ext.view(), entry.realName);
    if (kind) {
        // One open serves the probe and the song text.
        auto module = p.os.openModule(entry.realName);
        if (module->ok()) probeHeader(module->view(), record);
        readModuleSongText(kind, *module, p.songText);
    } else {
        readModuleSongText(kind, ModuleFile{}, p.songText);
    }

    ListedModule m;
    m.realName = entry.realName;
    m.kind = cp437Text(entry.ext.view());
    m.size = file.size;
    m.channels = record.channels;
    m.title = cp437Text(record.title.view());
    // A buffer without an end mark (a file of no known kind) holds no names.
    int end = 1;
    while (end <= songTextLines && !p.songText.endsAt(end)) ++end;
    if (end <= songTextLines)
        for (int i = 1; i < end; ++i) m.songText.push_back(cp437Text(p.songText[i].view()));
    return m;
}

void addKept(ListedModule& m, const KeptDescription& kept) {
    m.author = cp437Text(kept.author.view());
    m.style = cp437Text(kept.style.view());
    m.comment = cp437Text(kept.comment.view());
    m.date = cp437Text(kept.date.view());
}

} // namespace

void listModules(Program& p, ListForm form, std::FILE* out) {
    readSettings(p);
    const std::vector<ListedFile> files = listedFiles(p.os, p.settings);
    if (files.empty()) endProgram(0, {{7, "No file(s) found."}}, true);

    KeptByName kept;
    if (form == ListForm::json) kept = keptByName(p.os);
    const bool onTerminal = isatty(fileno(out));
    std::map<std::string, int> seen; // occurrences so far of the names that have kept entries

    for (const ListedFile& file : files) {
        ListedModule m = readListed(p, file);
        const std::string& name = file.entry.realName;
        if (auto names = kept.find(name); names != kept.end()) {
            auto description = names->second.find(++seen[name]);
            if (description != names->second.end()) addKept(m, description->second);
        }
        std::string line = form == ListForm::json ? jsonLine(m) : tsvLine(m, onTerminal);
        std::fwrite(line.data(), 1, line.size(), out);
    }
}

} // namespace bw
