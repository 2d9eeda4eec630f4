#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/admitted_files.h"
#include "model/settings.h"
#include "platform/os.h"

namespace bw {

// The current directory alone, or it and every directory below it.
enum class TreeScope { directory, tree };

// What a walk meets, in the walk's order.
struct TreeVisit {
    // The admitted files of the directory at `path` from the top ("" for the top itself), in
    // the order of the list, each real name the path from the top (`pop/tune.mod`); called
    // only for a directory that has some. The files may be moved from.
    std::function<void(const std::string& path, std::vector<ListedFile>& files)> files;
    // A directory that cannot be read, the top one too; the walk passes it over.
    std::function<void(const std::string& path, OsError err)> unreadable;
};

// Walks the current directory and, for a tree, depth first, every directory below it: a
// directory's admitted files, then its subdirectories in byte order of their names. Links to
// directories are not followed. Only the names of the subdirectories of the directories on
// the way down are held. Each file's kind comes from its directory entry where the system
// tells it, so a file's size may be unknownSize.
void walkTree(Os& os, const Settings& settings, TreeScope scope, const TreeVisit& visit);
// The same from the directory at `path` below the directory `top` (a path as the system takes
// it, "" for the current directory), each path and real name still from `top`. A visit may
// throw to end the walk.
void walkTree(Os& os, const Settings& settings, const std::string& top, const std::string& path,
              TreeScope scope, const TreeVisit& visit);

} // namespace bw
