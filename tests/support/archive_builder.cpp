/*
 * Builds archives in memory, by two routes. For archiveBytes and zipOfZeros, openWriter points
 * libarchive at a string made large beforehand, addHeader starts each member, and the writer is
 * closed before the string is cut to the bytes used. lhaStored and zipStored lay out headers,
 * checksums and data by hand instead, so names go in byte for byte; they treat every member as a
 * plain stored file, whatever its type.
 */
#include "support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace bw::test {

namespace {

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive writes into a fixed buffer; one larger than any test's archive.
constexpr std::size_t bufferSize = 16u << 20;

// The writer keeps the addresses of `out` and `used`: both must outlive it, and `out` must not be
// resized before the writer is closed. `zipLevel` matters only when the format is "zip".
Writer openWriter(const std::string& format, std::string& out, std::size_t& used,
                  const std::vector<std::string>& filters = {}, int zipLevel = 1) {
    Writer w(archive_write_new(), archive_write_free);
    if (archive_write_set_format_by_name(w.get(), format.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("no archive format " + format);
    for (const auto& filter : filters)
        if (archive_write_add_filter_by_name(w.get(), filter.c_str()) != ARCHIVE_OK)
            throw std::runtime_error("no filter " + filter);
    if (format == "zip")
        archive_write_set_options(w.get(),
                                  ("zip:compression-level=" + std::to_string(zipLevel)).c_str());
    out.assign(bufferSize, '\0');
    if (archive_write_open_memory(w.get(), out.data(), out.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(w.get()));
    return w;
}

// Takes `size` apart from the member's bytes so that zipOfZeros can declare a length it never
// holds in memory. Only regular files are given a size.
void addHeader(archive* w, const ArchiveMember& m, int64_t size) {
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> e(archive_entry_new(),
                                                                    archive_entry_free);
    archive_entry_set_pathname(e.get(), m.name.c_str());
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_mtime(e.get(), 1700000000, 0);
    switch (m.type) {
    case ArchiveMember::file:
        archive_entry_set_filetype(e.get(), AE_IFREG);
        archive_entry_set_size(e.get(), size);
        break;
    case ArchiveMember::symlink:
        archive_entry_set_filetype(e.get(), AE_IFLNK);
        archive_entry_set_symlink(e.get(), m.linkTarget.c_str());
        break;
    case ArchiveMember::directory:
        archive_entry_set_filetype(e.get(), AE_IFDIR);
        archive_entry_set_perm(e.get(), 0755);
        break;
    case ArchiveMember::device:
        archive_entry_set_filetype(e.get(), AE_IFCHR);
        // Character device 1, 3 is /dev/null on Linux.
        archive_entry_set_rdev(e.get(), makedev(1, 3));
        break;
    }
    // Anything but ARCHIVE_OK throws, so a mere warning from libarchive about a member also fails
    // the build.
    if (archive_write_header(w, e.get()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(w));
}

} // namespace

std::string archiveBytes(const std::vector<ArchiveMember>& members, const std::string& format) {
    return archiveBytes(members, format, {});
}

std::string archiveBytes(const std::vector<ArchiveMember>& members, const std::string& format,
                         const std::vector<std::string>& filters) {
    std::string out;
    std::size_t used = 0;
    Writer w = openWriter(format, out, used, filters);
    for (const auto& m : members) {
        addHeader(w.get(), m, static_cast<int64_t>(m.bytes.size()));
        if (m.type == ArchiveMember::file && !m.bytes.empty())
            archive_write_data(w.get(), m.bytes.data(), m.bytes.size());
    }
    // Closing writes out what libarchive still holds back, such as a zip's central directory, so
    // `used` is final only after it.
    archive_write_close(w.get());
    out.resize(used);
    return out;
}

std::string lhaStored(const std::vector<ArchiveMember>& members) {
    // Takes the bits lowest first from a start of 0, so an empty member's checksum is 0.
    auto crc16 = [](const std::string& bytes) {
        uint16_t crc = 0;
        for (unsigned char b : bytes) {
            crc ^= b;
            for (int i = 0; i < 8; ++i) crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        return crc;
    };
    auto u32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
    };
    std::string out;
    for (const auto& m : members) {
        std::string header = "-lh0-";
        u32(header, static_cast<uint32_t>(m.bytes.size()));
        // Packed size, then original size: equal, because the member is stored.
        u32(header, static_cast<uint32_t>(m.bytes.size()));
        u32(header, 0x5B2A0000); // a DOS date and time
        header += '\x20';        // archive attribute
        header += '\0';          // level 0
        header += static_cast<char>(m.name.size());
        header += m.name;
        const uint16_t crc = crc16(m.bytes);
        header += static_cast<char>(crc & 0xFF);
        header += static_cast<char>(crc >> 8);
        unsigned sum = 0;
        for (unsigned char b : header) sum += b;
        // The length leaves out itself and the sum byte after it. The fixed fields take 22 bytes,
        // so the name "A.TXT" gives 27. As it must fit one byte, names may have at most 233 bytes.
        out += static_cast<char>(header.size());
        out += static_cast<char>(sum & 0xFF);
        out += header + m.bytes;
    }
    // A zero where the next header's length would stand ends the archive.
    return out + '\0';
}

namespace {

// Starts from all ones and inverts at the end, so an empty member gives 0.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// Appends the low `bytes` bytes of `v`, lowest first, and drops the rest: le(out, 0x0800, 2) adds
// 00 08.
void le(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
}

} // namespace

std::string zipStored(const std::vector<ArchiveMember>& members, bool utf8Flag) {
    std::string out, directory;
    const uint16_t flags = utf8Flag ? 0x0800 : 0;
    for (const auto& m : members) {
        // The offset is read before the local header is appended, as the directory must point at
        // that header's first byte. A local header has 30 fixed bytes, so after a first member
        // with a 5-byte name and 3 bytes of data the second starts at 38.
        const uint32_t offset = static_cast<uint32_t>(out.size()), crc = crc32(m.bytes);
        const auto size = static_cast<uint32_t>(m.bytes.size());
        const auto nameLength = static_cast<uint32_t>(m.name.size());
        le(out, 0x04034b50, 4);
        le(out, 10, 2); // version needed
        le(out, flags, 2);
        le(out, 0, 2);          // stored
        le(out, 0x5B2A0000, 4); // a DOS time and date
        le(out, crc, 4);
        le(out, size, 4);
        le(out, size, 4);
        le(out, nameLength, 2);
        le(out, 0, 2);
        out += m.name + m.bytes;
        // The directory record repeats the local header's values; it gathers in its own string
        // because it must follow the last member's data.
        le(directory, 0x02014b50, 4);
        le(directory, 20, 2); // made by MS-DOS
        le(directory, 10, 2);
        le(directory, flags, 2);
        le(directory, 0, 2);
        le(directory, 0x5B2A0000, 4);
        le(directory, crc, 4);
        le(directory, size, 4);
        le(directory, size, 4);
        le(directory, nameLength, 2);
        le(directory, 0, 2); // extra
        le(directory, 0, 2); // comment
        le(directory, 0, 2); // disk
        le(directory, 0, 2); // internal attributes
        le(directory, 0x20, 4);
        le(directory, offset, 4);
        directory += m.name;
    }
    // Taken before the directory is appended: the end record gives its start and length, from
    // which a reader finds the members.
    const auto at = static_cast<uint32_t>(out.size());
    out += directory;
    le(out, 0x06054b50, 4);
    le(out, 0, 2);
    le(out, 0, 2);
    le(out, static_cast<uint32_t>(members.size()), 2);
    le(out, static_cast<uint32_t>(members.size()), 2);
    le(out, static_cast<uint32_t>(directory.size()), 4);
    le(out, at, 4);
    le(out, 0, 2);
    return out;
}

// Writes one block of 1 MiB over and over, so memory use doesn't grow with `size`; the last write
// is cut to what remains, 2.5 MiB going out as 1, 1 and 0.5. The deflated result has to fit in
// bufferSize.
std::string zipOfZeros(const std::string& name, std::size_t size, int level) {
    std::string out;
    std::size_t used = 0;
    Writer w = openWriter("zip", out, used, {}, level);
    addHeader(w.get(), {name, ""}, static_cast<int64_t>(size));
    const std::string block(1u << 20, '\0');
    for (std::size_t done = 0; done < size; done += block.size())
        archive_write_data(w.get(), block.data(), std::min(block.size(), size - done));
    archive_write_close(w.get());
    out.resize(used);
    return out;
}

} // namespace bw::test
