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

// An LHA archive (level 0 headers, members stored as -lh0-), as old Amiga and DOS archivers
// wrote it; built by hand, since the lha here may only unpack.
std::string lhaStored(const std::vector<ArchiveMember>& members);

// A zip whose single member `name` inflates to `size` zero bytes.
std::string zipOfZeros(const std::string& name, std::size_t size);

} // namespace bw::test
