#include "catalogue/tree_walk.h"

namespace bw {

namespace {

void walkDirectory(Os& os, const Settings& settings, const std::string& path, TreeScope scope,
                   const TreeVisit& visit) {
    DirectoryListing listing;
    if (OsError err = os.readDirectory(path, listing, FileStatus::fromEntry)) {
        if (visit.unreadable) visit.unreadable(path, err);
        return;
    }
    {
        std::vector<ListedFile> files = listedFiles(listing.files, settings);
        listing.files = {};
        if (!files.empty() && visit.files) {
            if (!path.empty())
                for (ListedFile& f : files) f.entry.realName.insert(0, path + "/");
            visit.files(path, files);
        }
    }
    if (scope != TreeScope::tree) return;
    for (const std::string& name : listing.directories)
        walkDirectory(os, settings, path.empty() ? name : path + "/" + name, scope, visit);
}

} // namespace

void walkTree(Os& os, const Settings& settings, TreeScope scope, const TreeVisit& visit) {
    walkDirectory(os, settings, "", scope, visit);
}

} // namespace bw
