#pragma once

#include <string>
#include <vector>

namespace bw::test {

// One member of an archive a test builds.
struct ArchiveMember {
    enum Type { file, symlink, device, directory };
    ArchiveMember(std::string name, std::string bytes, Type type = file, std::string target = {})
        : name(std::move(name)), bytes(std::move(bytes)), type(type),
          linkTarget(std::move(target)) {}
    std::string name;
    std::string bytes;
    Type type;
    std::string linkTarget; // for a symlink
};

// A zip (or, with format "7zip", "ustar", ...) made with libarchive's writer in memory, so
// a test can give members names that no archiver would write.
std::string archiveBytes(const std::vector<ArchiveMember>& members,
                         const std::string& format = "zip");

// The same, the archive then compressed by each of `filters` in turn ("gzip", "zstd", "xz").
std::string archiveBytes(const std::vector<ArchiveMember>& members, const std::string& format,
                         const std::vector<std::string>& filters);

// A zip of stored members built by hand, each name as the bytes given, with the UTF-8 flag
// (bit 11) where `utf8Flag` says, as DOS archivers (without it) and 7-Zip (with it) wrote
// them.
std::string zipStored(const std::vector<ArchiveMember>& members, bool utf8Flag);

// An LHA archive (level 0 headers, members stored as -lh0-), as old Amiga and DOS archivers
// wrote it; built by hand, since the lha here may only unpack.
std::string lhaStored(const std::vector<ArchiveMember>& members);

// A zip whose single member `name` inflates to `size` zero bytes, deflated at `level`.
std::string zipOfZeros(const std::string& name, std::size_t size, int level = 1);

} // namespace bw::test
