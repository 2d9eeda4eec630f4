#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_view.h"
#include "platform/fault.h"
#include "platform/os.h"

namespace bw {

// How much of an archive's members is ever held in memory; nothing of them goes to disk.
constexpr std::size_t moduleMemberLimit = 64u << 20;
constexpr std::size_t dizMemberLimit = 1u << 20;
// What a look may decompress besides the module member's own bytes: every other member's
// data it must pass, and in a compressed stream the headers too. A file of a few kilobytes
// that would inflate to far more costs no more than this.
constexpr std::size_t lookBudget = 64u << 20;
// No budget: for an archive the user's own archiver just wrote, which must be read whole.
constexpr std::size_t unbounded = SIZE_MAX;

// Asked between the pieces of a read: true stops it at once (a key that moved on, a stop
// signal, a load superseded). An empty one never stops.
using Cancel = std::function<bool()>;

// What a look into an archive found.
struct ArchiveLook {
    enum State {
        notArchive, // no format reads it: a plain file
        readable,
        damaged,    // a format took it, then its bytes broke off or made no sense
        encrypted,  // the module member's bytes (or the archive's headers) are encrypted
        tooCostly,  // the budget ran out before the look was done
        cancelled,  // stopped by its caller
        cannotOpen, // the file itself could not be opened; `error` says why
    };
    State state = notArchive;
    OsError error; // cannotOpen: why
    // The members whose names have a known kind's extension, in archive order; members with
    // an unsafe name, links and devices are never among them.
    std::vector<std::string> moduleMembers;
    // Beside each of them: its size as the header gives it (-1 where it gives none), its time.
    std::vector<int64_t> moduleSizes;
    std::vector<std::time_t> moduleTimes;
    // When there is exactly one module member: its bytes from the start, as far as the
    // caller's reach read them.
    std::vector<uint8_t> memberBytes;
    int64_t memberSize = -1; // as the archive's header gives it; -1 where it gives none
    // The archive's FILE_ID.DIZ (its first MiB), where it has one at its top.
    std::optional<std::string> diz;
    std::string dizMember; // that member's name as the archive spells it
    // Entries at the top named FILE_ID.DIZ in any spelling, of any type; and whether the one
    // read is the only one and a plain file.
    int dizEntries = 0;
    // What the look decompressed besides the module's bytes it kept, against lookBudget.
    std::size_t spent = 0;
    bool dizPlain() const { return dizEntries == 1 && diz.has_value(); }

    bool packed() const { return state != notArchive && moduleMembers.size() == 1; }
    const std::string& member() const { return moduleMembers.front(); }
};

struct KindInfo;

// What a caller reads of the one module member while the look holds it open: the look keeps
// exactly the bytes it asked for, so a member is read only as far as its kind needs. The view
// has the member's size (the bytes read so far where the archive gives none).
using MemberReach = std::function<void(const KindInfo& kind, ByteView member)>;

// A look's member bytes as a view of the member's whole size, as the module file would be:
// reads past the bytes kept come back short.
class MemberBytes final : private ByteSource {
  public:
    explicit MemberBytes(const ArchiveLook& look);
    ByteView view() const { return ByteView(size_, *this); }

  private:
    std::span<const uint8_t> bytesAt(std::size_t pos, std::size_t n) const override;
    void releaseBefore(std::size_t) const override {}
    std::span<const uint8_t> bytes_;
    std::size_t size_;
};

// The kind extension of a member's name: what follows its last point, in upper case; empty
// when the name has none.
std::string memberKindExt(std::string_view memberName);

// The kind of a member by its name, as a file's kind by its name; nullptr for none.
const KindInfo* memberKind(std::string_view memberName);

// A FILE_ID.DIZ at an archive's top in any spelling, a directory of that name included.
bool namesFileIdDiz(std::string_view memberName);

// A member name that could never be opened as a file in or below the current directory: an
// absolute path, a ".." part, a backslash path or an empty name.
bool unsafeMemberName(std::string_view name);

// Looks into an archive of the current directory by its real name, within the look budget.
// Member names are read as UTF-8 in any locale; a zip's name that is not UTF-8 as code page
// 437, as DOS archivers wrote it.
ArchiveLook lookIntoArchive(Os& os, const std::string& realName, const MemberReach& reach,
                            const Cancel& cancel = {}, std::size_t budget = lookBudget);

// The same with the library given; nullptr (none found) looks as into a file no format
// reads.
struct ArchiveLibrary;
ArchiveLook lookIntoArchiveWith(const ArchiveLibrary* lib, Os& os, const std::string& realName,
                                const MemberReach& reach, const Cancel& cancel = {},
                                std::size_t budget = lookBudget);

// The same over archive bytes in memory; `realName` names a single compressed file's member.
ArchiveLook lookIntoArchiveBytes(std::span<const uint8_t> bytes, const std::string& realName,
                                 const MemberReach& reach);

// A member's whole bytes (at most `limit`), passing the others within `budget`; else why not
// in a few words: "encrypted", "damaged archive", "module over 64 MiB", "too costly to read",
// "module not in archive", "cancelled", "cannot open: ...".
Outcome<std::vector<uint8_t>> readMember(Os& os, const std::string& realName,
                                         const std::string& member, std::size_t limit,
                                         std::size_t budget = lookBudget,
                                         const Cancel& cancel = {});

// Why the archive `archiveName` does not hold the file `fileName` as its member of that name
// (or "./" and that name), byte for byte, as the archive's own tools read it: a zip through
// its central directory, any other format read whole to its end without a warning. The bytes
// are compared piece by piece, so a file of any size is checked without holding it.
Fault archiveHoldsFile(Os& os, const std::string& archiveName, const std::string& fileName,
                       const Cancel& cancel = {});

// One member of an archive read whole: its name, whether a plain file, its size and CRC-32.
struct MemberSum {
    std::string name;
    bool regular = false;
    uint64_t size = 0;
    uint32_t crc = 0;
    bool operator==(const MemberSum&) const = default;
};

// Every member of an archive, read to its end. `strict`: as archiveHoldsFile reads it (a zip
// only through its central directory, a warning a fault); otherwise as a look reads it.
Outcome<std::vector<MemberSum>> archiveMemberSums(Os& os, const std::string& archiveName,
                                                  bool strict, const Cancel& cancel = {});

} // namespace bw
