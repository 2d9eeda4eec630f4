#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/tree_walk.h"
#include "formats/module_kind.h"
#include "model/bounded_string.h"
#include "model/settings.h"
#include "platform/os.h"
#include "platform/work_pool.h"

namespace bw {

// A packed module's member name, or none for a loose file at the cost of one pointer: most
// modules of a collection are loose.
class MemberName {
  public:
    MemberName() = default;
    MemberName(const std::string& name)
        : name_(name.empty() ? nullptr : std::make_unique<std::string>(name)) {}
    MemberName(const MemberName& other) : MemberName(other.str()) {}
    MemberName& operator=(const MemberName& other) { return *this = MemberName(other.str()); }
    MemberName(MemberName&&) = default;
    MemberName& operator=(MemberName&&) = default;

    bool empty() const { return !name_; }
    const std::string& str() const { return name_ ? *name_ : none(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool operator==(const MemberName& other) const { return str() == other.str(); }
    bool operator<(const MemberName& other) const { return str() < other.str(); }

  private:
    static const std::string& none() {
        static const std::string empty;
        return empty;
    }
    std::unique_ptr<std::string> name_;
};

// One module the walk met, loose or packed: what comparing it needs, and no more.
struct DupeFile {
    std::string name;  // the path from the top; the archive's for a packed module
    MemberName member; // the packed module's member; none for a loose file
    const KindInfo* kind = nullptr;
    BoundedString<4> shownKind; // as --list names it
    int64_t size = 0;           // the module's own (the member's, for a packed one)
    FileIdentity identity;      // of the file, or of the archive that holds the module
};

// The modules in the walk's order; a deque, as it grows without copying what it holds.
using DupeFiles = std::deque<DupeFile>;

// A line for standard error: what it is about (a name, or a name and a member) and why.
using DupeNotice = std::function<void(const std::string& name, const std::string& why)>;

// Every admitted file of the directory, or of the tree, in the walk's order, with each packed
// module (every module member of an archive) in the archive's place in the archive's order.
// A file that is another name of one already met (a hard link, a link to a file, a file that
// two patterns admit) is left out, and so are empty files. What cannot be read is named
// through `notice` and passed over; answers false when anything was.
bool gatherDupeFiles(Os& os, const Settings& settings, TreeScope scope, WorkPool& pool,
                     const DupeNotice& notice, DupeFiles& files);

// The name a notice gives a module: its file's, with a packed module's member after it.
std::string dupeFileName(const DupeFile& file);

} // namespace bw
