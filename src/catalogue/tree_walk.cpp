/*
 * Visits one directory's files and then, for a tree, calls itself for each subdirectory. Both
 * entry points bundle their arguments into one Walk that the whole recursion shares, so only the
 * path changes from level to level.
 */
#include "catalogue/tree_walk.h"

#include "platform/joined_path.h"

namespace bw {

namespace {

struct Walk {
    Os& os;
    const Settings& settings;
    const std::string& top;
    TreeScope scope;
    const TreeVisit& visit;
};

void walkDirectory(const Walk& w, const std::string& path) {
    Os& os = w.os;
    const TreeVisit& visit = w.visit;
    DirectoryListing listing;
    const std::string place = joinedPath(w.top, path);
    if (OsError err = os.readDirectory(place, listing, FileStatus::fromEntry)) {
        if (visit.unreadable) visit.unreadable(path, err);
        return;
    }
    {
        // The admitted files live only in this block and the listing's are dropped at once, so
        // neither stays in memory during the descent.
        std::vector<ListedFile> files = listedFiles(listing.files, w.settings);
        listing.files = {};
        if (!files.empty() && visit.files) {
            if (!path.empty())
                for (ListedFile& f : files) f.entry.realName.insert(0, path + "/");
            visit.files(path, files);
        }
    }
    if (w.scope != TreeScope::tree) return;
    for (const std::string& name : listing.directories) walkDirectory(w, joinedPath(path, name));
}

} // namespace

void walkTree(Os& os, const Settings& settings, TreeScope scope, const TreeVisit& visit) {
    // The temporary top lives until this call ends, so Walk's reference to it holds.
    walkDirectory({os, settings, "", scope, visit}, "");
}

void walkTree(Os& os, const Settings& settings, const std::string& top, const std::string& path,
              TreeScope scope, const TreeVisit& visit) {
    walkDirectory({os, settings, top, scope, visit}, path);
}

} // namespace bw
