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

#include "platform/os.h"

namespace bw {

// How much of an archive's members is ever held in memory; nothing of them goes to disk.
constexpr std::size_t moduleMemberLimit = 64u << 20;
constexpr std::size_t dizMemberLimit = 1u << 20;

// What a look into an archive found.
struct ArchiveLook {
    enum State {
        notArchive, // no format reads it: a plain file
        readable,
        damaged,    // a format took it, then its bytes broke off or made no sense
        encrypted,  // the module member's bytes are encrypted
        cannotOpen, // the file itself could not be opened; `reason` says why
    };
    State state = notArchive;
    OsError error; // cannotOpen: why
    // The members whose names have a known kind's extension, in archive order; members with
    // an unsafe name, links and devices are never among them.
    std::vector<std::string> moduleMembers;
    // Beside each of them: its size as the header gives it (-1 where it gives none), its time.
    std::vector<int64_t> moduleSizes;
    std::vector<std::time_t> moduleTimes;
    // When there is exactly one module member: its bytes from the start, as far as asked.
    std::vector<uint8_t> memberBytes;
    int64_t memberSize = -1; // as the archive's header gives it; -1 where it gives none
    // The archive's FILE_ID.DIZ (its first MiB), where it has one at its top.
    std::optional<std::string> diz;
    std::string dizMember; // that member's name as the archive spells it

    bool packed() const { return state != notArchive && moduleMembers.size() == 1; }
    const std::string& member() const { return moduleMembers.front(); }
};

struct KindInfo;

// How many bytes of a module member of a kind a look reads.
using MemberReach = std::size_t (*)(const KindInfo& kind);

// The kind extension of a member's name: what follows its last point, in upper case; empty
// when the name has none.
std::string memberKindExt(std::string_view memberName);

// The kind of a member by its name, as a file's kind by its name; nullptr for none.
const KindInfo* memberKind(std::string_view memberName);

// A member name that could never be opened as a file in or below the current directory: an
// absolute path, a ".." part, a backslash path or an empty name.
bool unsafeMemberName(std::string_view name);

// Looks into an archive of the current directory by its real name.
ArchiveLook lookIntoArchive(Os& os, const std::string& realName, MemberReach reach);

// The same with the library given; nullptr (none found) looks as into a file no format
// reads.
struct ArchiveLibrary;
ArchiveLook lookIntoArchiveWith(const ArchiveLibrary* lib, Os& os, const std::string& realName,
                                MemberReach reach);

// The same over archive bytes in memory; `realName` names a single compressed file's member.
ArchiveLook lookIntoArchiveBytes(std::span<const uint8_t> bytes, const std::string& realName,
                                 MemberReach reach);

// Reads a member's whole bytes into `bytes`, stopping between pieces once `cancelled` holds;
// empty when they are all read, else why not in a few words ("damaged archive", "encrypted",
// "module over 64 MiB" for a member larger than `limit`).
std::string readMember(Os& os, const std::string& realName, const std::string& member,
                       std::size_t limit, std::vector<uint8_t>& bytes,
                       const std::function<bool()>& cancelled = {});

// A member's whole bytes, or nothing when the archive cannot give them all (also past
// `limit`): the in-place update compares the module in the archive before and after.
std::optional<std::vector<uint8_t>> readWholeMember(Os& os, const std::string& realName,
                                                    const std::string& member, std::size_t limit);

// Why the archive `archiveName` does not hold the file `fileName` as its member of that name
// (or "./" and that name), byte for byte: empty when it does. The bytes are compared piece by
// piece, so a file of any size is checked without holding it.
std::string archiveHoldsFileFault(Os& os, const std::string& archiveName,
                                  const std::string& fileName);

} // namespace bw
