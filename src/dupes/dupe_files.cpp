#include "dupes/dupe_files.h"

#include <algorithm>
#include <cerrno>
#include <future>
#include <sys/stat.h>

#include "archives/archive_members.h"
#include "libraries/archive_library.h"
#include "libraries/openmpt_library.h"

namespace bw {

namespace {

// Files looked at ahead of the one taken in, for each thread.
constexpr std::size_t lookAheadPerThread = 16;
// The walk's files are looked at this many at a time, so that a tree of any size holds few
// of them at once.
constexpr std::size_t batchFiles = 1024;

// What the look at one admitted file found: its modules and the lines for standard error.
struct Look {
    std::vector<DupeFile> modules;
    std::vector<std::pair<std::string, std::string>> notices;
    bool failed = false;
};

// The members' names and sizes are all a pack's look needs; none of their bytes.
void noMemberBytes(const KindInfo&, ByteView) {}

// The module members of an archive, each with its size: from the archive's directory (or
// the member's header) where it gives one, else by reading the member. Only the members whose
// size another module has are ever unpacked.
void lookIntoPack(Os& os, const DupeFile& file, Look& look) {
    auto fail = [&](const std::string& name, const std::string& why) {
        look.notices.emplace_back(name, why);
        look.failed = true;
    };
    ArchiveLook inside = lookIntoArchive(os, file.name, noMemberBytes);
    switch (inside.state) {
    case ArchiveLook::notArchive:
        look.modules.push_back(file); // a file of no kind: only its own bytes count
        return;
    case ArchiveLook::cannotOpen:
        return fail(file.name, inside.error.text());
    case ArchiveLook::damaged:
        return fail(file.name, "damaged archive");
    case ArchiveLook::encrypted:
        return fail(file.name, "encrypted");
    case ArchiveLook::tooCostly:
        return fail(file.name, "too costly to read");
    case ArchiveLook::cancelled:
        return fail(file.name, "cancelled");
    case ArchiveLook::readable:
        break;
    }
    for (std::size_t k = 0; k < inside.moduleMembers.size(); ++k) {
        const std::string& member = inside.moduleMembers[k];
        DupeFile m = file;
        m.member = member;
        m.kind = memberKind(member);
        m.shownKind = memberKindExt(member);
        const std::string shown = dupeFileName(m);
        const int64_t given = inside.moduleMembers.size() == 1 ? inside.memberSize
                              : k < inside.moduleSizes.size()  ? inside.moduleSizes[k]
                                                               : -1;
        if (given >= 0) {
            m.size = given;
            if (static_cast<uint64_t>(m.size) > moduleMemberLimit)
                return fail(shown, "module over " + std::to_string(moduleMemberLimit >> 20) +
                                       " MiB; left out");
        } else {
            auto bytes = readMember(os, file.name, member, moduleMemberLimit);
            if (!bytes) {
                fail(shown, bytes.fault().text());
                continue;
            }
            m.size = static_cast<int64_t>(bytes->size());
        }
        if (m.size > 0) look.modules.push_back(std::move(m));
    }
}

// Looks at one admitted file: its status, and inside it where it is of no module kind.
void lookAt(Os& os, const ListedFile& listed, Look& look) {
    look = {};
    DupeFile file;
    file.name = listed.entry.realName;
    file.kind = kindOf(listed.entry);
    file.shownKind = listed.entry.ext.view();
    struct stat st;
    if (stat(file.name.c_str(), &st) != 0) {
        // Gone since the walk: passed over, as a listing passes it over.
        if (errno != ENOENT && errno != ENOTDIR) {
            look.notices.emplace_back(file.name, OsError::ofErrno(errno).text());
            look.failed = true;
        }
        return;
    }
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return;
    file.identity = identityOf(st);
    file.size = static_cast<int64_t>(st.st_size);
    if (file.kind) {
        look.modules.push_back(std::move(file));
        return;
    }
    lookIntoPack(os, file, look);
}

// Leaves out every module that is another name of one before it.
void dropOtherNames(DupeFiles& files) {
    std::vector<uint32_t> order(files.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // The identity that makes two modules one: the file, and the member within it.
    auto key = [&](uint32_t i) {
        const DupeFile& f = files[i];
        return std::tie(f.identity.device, f.identity.inode, f.member);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return key(a) < key(b) || (key(a) == key(b) && a < b);
    });
    std::vector<bool> drop(files.size());
    for (std::size_t k = 1; k < order.size(); ++k)
        if (key(order[k]) == key(order[k - 1])) drop[order[k]] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!drop[i]) {
            if (kept != i) files[kept] = std::move(files[i]);
            ++kept;
        }
    files.resize(kept);
}

} // namespace

std::string dupeFileName(const DupeFile& file) {
    return file.member.empty() ? file.name : file.name + ": " + file.member.str();
}

bool gatherDupeFiles(Os& os, const Settings& settings, TreeScope scope, WorkPool& pool,
                     const DupeNotice& notice, DupeFiles& files) {
    bool whole = true;
    std::vector<ListedFile> listed;
    const std::size_t window = lookAheadPerThread * static_cast<std::size_t>(pool.threads());
    std::vector<Look> looks(window);
    // A file of none of the nine kinds is asked of libopenmpt and looked into through
    // libarchive: the first one met starts loading both while the walk goes on, rather than
    // every thread waiting for the loads once the looks begin.
    std::future<void> libraries;
    auto loadLibrariesFor = [&](const std::vector<ListedFile>& found) {
        if (libraries.valid()) return;
        for (const ListedFile& f : found)
            if (!findKind(f.entry.ext.view())) {
                libraries = std::async(std::launch::async, [] {
                    (void)openmptLibrary();
                    (void)archiveLibrary();
                });
                return;
            }
    };
    // The files met so far, looked at on the pool and taken in in the walk's order.
    auto lookAtListed = [&] {
        if (libraries.valid()) libraries.wait();
        auto look = [&](std::size_t i) { lookAt(os, listed[i], looks[i % window]); };
        auto take = [&](std::size_t i) {
            Look& l = looks[i % window];
            for (const auto& [name, why] : l.notices) notice(name, why);
            whole = whole && !l.failed;
            std::move(l.modules.begin(), l.modules.end(), std::back_inserter(files));
            l.modules.clear();
        };
        if (!listed.empty()) pool.run(listed.size(), std::min(window, listed.size()), look, take);
        listed.clear();
    };
    walkTree(os, settings, scope,
             {[&](const std::string&, std::vector<ListedFile>& found) {
                  loadLibrariesFor(found);
                  std::move(found.begin(), found.end(), std::back_inserter(listed));
                  if (listed.size() >= batchFiles) lookAtListed();
              },
              [&](const std::string& path, OsError err) {
                  lookAtListed(); // what comes before it in the walk first
                  notice(path.empty() ? "." : path, err.text());
                  whole = false;
              }});
    lookAtListed();
    dropOtherNames(files);
    files.shrink_to_fit(); // held to the end: no room to spare
    return whole;
}

} // namespace bw
