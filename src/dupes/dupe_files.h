#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/tree_walk.h"
#include "formats/module_kind.h"
#include "model/bounded_string.h"
#include "model/settings.h"
#include "platform/os.h"
#include "platform/work_pool.h"

namespace bw {

// One module the walk met, loose or packed: what comparing it needs, and no more.
struct DupeFile {
    std::string name;   // the path from the top; the archive's for a packed module
    std::string member; // the packed module's member; empty for a loose file
    const KindInfo* kind = nullptr;
    BoundedString<4> shownKind; // as --list names it
    int64_t size = 0;           // the module's own (the member's, for a packed one)
    FileIdentity identity;      // of the file, or of the archive that holds the module
};

// A line for standard error: what it is about (a name, or a name and a member) and why.
using DupeNotice = std::function<void(const std::string& name, const std::string& why)>;

// Every admitted file of the directory, or of the tree, in the walk's order, with each packed
// module (every module member of an archive) in the archive's place in the archive's order.
// A file that is another name of one already met (a hard link, a link to a file, a file that
// two patterns admit) is left out, and so are empty files. What cannot be read is named
// through `notice` and passed over; answers false when anything was.
bool gatherDupeFiles(Os& os, const Settings& settings, TreeScope scope, WorkPool& pool,
                     const DupeNotice& notice, std::vector<DupeFile>& files);

// The name a notice gives a module: its file's, with a packed module's member after it.
std::string dupeFileName(const DupeFile& file);

} // namespace bw
