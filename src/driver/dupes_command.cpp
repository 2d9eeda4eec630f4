#include "driver/dupes_command.h"

#include <malloc.h>
#include <unistd.h>

#include "driver/list_line.h"
#include "dupes/dupe_files.h"
#include "dupes/dupe_groups.h"
#include "platform/work_pool.h"
#include "settings/settings_reader.h"

namespace bw {

namespace {

// Lines are written out in pieces of about this size.
constexpr std::size_t outputPiece = 64 * 1024;
// Allocations up to this size come from the heap, which keeps this much free before it
// gives memory back.
constexpr int heapBuffersUpTo = 64 << 20, keptFreeHeap = 256 << 20;
// Each thread's heap grows by at least this much at a time: every growth changes the
// process's mappings, which stalls the page faults of every other thread.
constexpr int heapGrowth = 16 << 20;

void appendTsvGroup(std::string& out, int number, const DupeGroup& group, const DupeFiles& files,
                    bool onTerminal) {
    for (const DupeMember& m : group.members) {
        const DupeFile& f = files[m.file];
        out += std::to_string(number);
        out += m.sameFile ? "\tfile\t" : "\tmusic\t";
        appendTsvNameField(out, f.name, onTerminal);
        out += '\t';
        appendTsvNameField(out, f.member, onTerminal);
        out += '\t';
        appendTsvTextField(out, f.shownKind.view());
        out += '\t';
        out += std::to_string(f.size);
        out += '\t';
        appendTsvTextField(out, m.title.view());
        out += '\n';
    }
}

void appendJsonGroup(std::string& out, int number, const DupeGroup& group, const DupeFiles& files) {
    out += "{\"group\":" + std::to_string(number) + ",\"files\":[";
    for (std::size_t k = 0; k < group.members.size(); ++k) {
        const DupeMember& m = group.members[k];
        const DupeFile& f = files[m.file];
        out += k > 0 ? ",{\"name\":" : "{\"name\":";
        appendJsonNameField(out, f.name);
        if (!f.member.empty()) {
            out += ",\"member\":";
            appendJsonNameField(out, f.member);
        }
        out += m.sameFile ? ",\"same\":\"file\",\"kind\":" : ",\"same\":\"music\",\"kind\":";
        appendJsonTextField(out, f.shownKind.view());
        out += ",\"size\":" + std::to_string(f.size) + ",\"title\":";
        appendJsonTextField(out, m.title.view());
        out += '}';
    }
    out += "]}\n";
}

} // namespace

int listDuplicates(Program& p, ListForm form, std::FILE* out, ListScope scope) {
    readSettings(p);
    // Unpacking a packed module takes and gives back buffers of a few hundred KiB on every
    // thread. Taken from the heap and kept there, rather than mapped and unmapped each time,
    // they cost no page faults and no unmapping, which stalls every thread of the process.
    mallopt(M_MMAP_THRESHOLD, heapBuffersUpTo);
    mallopt(M_TRIM_THRESHOLD, keptFreeHeap);
    mallopt(M_TOP_PAD, heapGrowth);
    WorkPool pool(poolThreads(p.os));
    auto notice = [](const std::string& name, const std::string& why) {
        std::fprintf(stderr, "blurbwright: %s: %s\n", shownName(name).c_str(), why.c_str());
    };
    DupeFiles files;
    bool whole = gatherDupeFiles(p.os, p.settings, scope, pool, notice, files);
    std::vector<DupeGroup> groups;
    whole = groupDuplicates(p.os, files, pool, notice, groups) && whole;
    const bool onTerminal = isatty(fileno(out)) != 0;
    std::string text;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const int number = static_cast<int>(g + 1);
        if (form == ListForm::json) {
            appendJsonGroup(text, number, groups[g], files);
        } else {
            if (g > 0) text += '\n';
            appendTsvGroup(text, number, groups[g], files, onTerminal);
        }
        if (text.size() >= outputPiece || g + 1 == groups.size()) {
            std::fwrite(text.data(), 1, text.size(), out);
            text.clear();
        }
    }
    return whole ? 0 : 1;
}

} // namespace bw
