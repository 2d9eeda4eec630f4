#include "support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace bw::test {

namespace {

using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive writes into a fixed buffer; one larger than any test's archive.
constexpr std::size_t bufferSize = 16u << 20;

Writer openWriter(const std::string& format, std::string& out, std::size_t& used) {
    Writer w(archive_write_new(), archive_write_free);
    if (archive_write_set_format_by_name(w.get(), format.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("no archive format " + format);
    if (format == "zip") archive_write_set_options(w.get(), "zip:compression-level=1");
    out.assign(bufferSize, '\0');
    if (archive_write_open_memory(w.get(), out.data(), out.size(), &used) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(w.get()));
    return w;
}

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
    case ArchiveMember::device:
        archive_entry_set_filetype(e.get(), AE_IFCHR);
        archive_entry_set_rdev(e.get(), makedev(1, 3));
        break;
    }
    if (archive_write_header(w, e.get()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(w));
}

} // namespace

std::string archiveBytes(const std::vector<ArchiveMember>& members, const std::string& format) {
    std::string out;
    std::size_t used = 0;
    Writer w = openWriter(format, out, used);
    for (const auto& m : members) {
        addHeader(w.get(), m, static_cast<int64_t>(m.bytes.size()));
        if (m.type == ArchiveMember::file && !m.bytes.empty())
            archive_write_data(w.get(), m.bytes.data(), m.bytes.size());
    }
    archive_write_close(w.get());
    out.resize(used);
    return out;
}

std::string zipOfZeros(const std::string& name, std::size_t size) {
    std::string out;
    std::size_t used = 0;
    Writer w = openWriter("zip", out, used);
    addHeader(w.get(), {name, ""}, static_cast<int64_t>(size));
    const std::string block(1u << 20, '\0');
    for (std::size_t done = 0; done < size; done += block.size())
        archive_write_data(w.get(), block.data(), std::min(block.size(), size - done));
    archive_write_close(w.get());
    out.resize(used);
    return out;
}

} // namespace bw::test
