#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "find/folded_text.h"
#include "model/settings.h"
#include "platform/os.h"
#include "platform/work_pool.h"

namespace bw {

// Where a find begins, in the tree it walks: after the current file of a directory, or at a
// folder row of it.
struct FindPlace {
    std::string directory; // from the top of the walk: "" the top itself, "pop/80s" below it
    // The current file's place in the directory's list, from 1; 0 with no folder is before
    // the directory's first file, so that the walk begins with the directory itself.
    std::size_t file = 0;
    std::string folder; // with no file: the folder row the cursor is on
    // With neither: the current file by its real name, its first place in the list (a pack
    // the browser stands in, whose row it does not show).
    std::string fileName;
};

// The file found: its directory from the top, its place in that directory's list (from 1) and
// its real name.
struct FindHit {
    std::string directory;
    std::size_t file = 0;
    std::string realName;
};

enum class FindEnd { found, notFound, stopped };

// What a find needs besides where and what: the services, the settings that admit files, the
// probe's pool (free while the find runs), and a question asked between pieces of the walk on
// the calling thread, whose true stops it.
struct FindRun {
    Os& os;
    const Settings& settings;
    WorkPool& pool;
    std::function<bool()> stopWanted;
};

// The directory a find walks and where in it the current directory lies: the start directory
// when the current one is it or below it, else the current directory itself. Both paths are
// absolute; `place` gets the current directory's path from the top found.
std::string findTop(const std::string& start, const std::string& current, std::string& place);

// Finds the next file after `from`, in the order of a listing of the tree at `top` (a
// directory's admitted files in the list's order, then its folders in byte order of their
// names, depth first; links to directories not followed), wrapping from the end of the walk
// to its beginning and ending with the current file itself: the first whose real name,
// title, author, style, comment or song text holds the text. The typed fields are those kept
// for the file's directory (at `topReal`, the real path of `top`, and its paths below), else
// those of a packed module's FILE_ID.DIZ. Modules are read on the pool a window at a time and
// nothing of them is kept; a directory that cannot be read is passed over.
FindEnd findNext(FindRun& run, const std::string& top, const std::string& topReal,
                 const FindPlace& from, const FoldedText& text, FindHit& hit);

} // namespace bw
