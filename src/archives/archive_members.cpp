#include "archives/archive_members.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <unistd.h>

#include "file_id_diz/diz_name.h"
#include "formats/module_kind.h"
#include "libraries/archive_library.h"

namespace bw {

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&::archive_read_free)>;

// Only readers that work inside this process: no filter that runs an outside program, and no
// format (mtree) that opens the files an archive names.
ArchivePtr newReader(const ArchiveLibrary& lib) {
    ArchivePtr a(lib.archive_read_new(), lib.archive_read_free);
    archive* r = a.get();
    lib.archive_read_support_filter_gzip(r);
    lib.archive_read_support_filter_bzip2(r);
    lib.archive_read_support_filter_xz(r);
    lib.archive_read_support_filter_lzma(r);
    lib.archive_read_support_filter_lzip(r);
    lib.archive_read_support_filter_zstd(r);
    lib.archive_read_support_filter_compress(r);
    lib.archive_read_support_format_zip(r);
    lib.archive_read_support_format_7zip(r);
    lib.archive_read_support_format_rar(r);
    lib.archive_read_support_format_rar5(r);
    lib.archive_read_support_format_lha(r);
    lib.archive_read_support_format_tar(r);
    lib.archive_read_support_format_cpio(r);
    lib.archive_read_support_format_cab(r);
    lib.archive_read_support_format_ar(r);
    lib.archive_read_support_format_empty(r);
    lib.archive_read_support_format_raw(r); // a single compressed file
    return a;
}

// An archive file read through libarchive, which owns the open file: the reader goes first.
class OpenArchive {
  public:
    OpenArchive(const ArchiveLibrary& lib, int fd)
        : fd_(fd), reader_(newReader(lib)),
          opened_(lib.archive_read_open_fd(reader_.get(), fd, 64 * 1024) == ARCHIVE_OK) {}
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    ~OpenArchive() {
        reader_.reset();
        close(fd_);
    }

    bool opened() const { return opened_; }
    archive* get() const { return reader_.get(); }

  private:
    int fd_;
    ArchivePtr reader_;
    bool opened_;
};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string entryName(const ArchiveLibrary& lib, archive_entry* e) {
    const char* name = lib.archive_entry_pathname(e);
    if (!name) name = lib.archive_entry_pathname_utf8(e);
    return name ? name : "";
}

// A single compressed file's member is the file's own name without the compression's
// extension; the name inside the compressed stream, if any, is not trusted.
std::string rawMemberName(const std::string& realName) {
    const std::string file = realName.substr(realName.rfind('/') + 1); // the name, no folder
    auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

bool isSingleCompressedFile(const ArchiveLibrary& lib, archive* a) {
    return lib.archive_format(a) == ARCHIVE_FORMAT_RAW;
}

// Reads up to `limit` bytes of the current entry; false when the archive broke off first, or
// once `cancelled` holds (asked between pieces). The buffer grows only by what each read may
// bring, so a probe's short read stays short.
bool readEntry(const ArchiveLibrary& lib, archive* a, std::size_t limit, std::vector<uint8_t>& out,
               bool& complete, const std::function<bool()>& cancelled = {}) {
    constexpr std::size_t step = 64 * 1024;
    out.clear();
    complete = false;
    while (out.size() < limit) {
        if (cancelled && cancelled()) return false;
        const std::size_t at = out.size(), want = std::min(step, limit - at);
        out.resize(at + want);
        la_ssize_t n = lib.archive_read_data(a, out.data() + at, want);
        out.resize(at + static_cast<std::size_t>(std::max<la_ssize_t>(n, 0)));
        if (n < 0) return false;
        if (n == 0) {
            complete = true;
            return true;
        }
    }
    return true;
}

ArchiveLook look(const ArchiveLibrary& lib, archive* a, const std::string& realName,
                 MemberReach reach) {
    ArchiveLook result;
    archive_entry* e = nullptr;
    bool first = true, memberEncrypted = false;
    for (;;) {
        int r = lib.archive_read_next_header(a, &e);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
            // Nothing recognised the bytes: a file, not an archive.
            result.state = first && lib.archive_format(a) == 0 ? ArchiveLook::notArchive
                                                               : ArchiveLook::damaged;
            return result;
        }
        if (first && isSingleCompressedFile(lib, a) && lib.archive_filter_count(a) <= 1) {
            result.state = ArchiveLook::notArchive; // plain bytes, no compression around them
            return result;
        }
        first = false;
        result.state = ArchiveLook::readable;
        std::string name =
            isSingleCompressedFile(lib, a) ? rawMemberName(realName) : entryName(lib, e);
        bool regular = lib.archive_entry_filetype(e) == AE_IFREG &&
                       !lib.archive_entry_hardlink(e) && !lib.archive_entry_symlink(e);
        // macOS adds a "__MACOSX/._NAME" beside each file it zips: never a second module.
        if (!regular || unsafeMemberName(name) || name.starts_with("__MACOSX/")) continue;
        if (isFileIdDiz(name) && !result.diz && !lib.archive_entry_is_data_encrypted(e)) {
            std::vector<uint8_t> bytes;
            bool complete;
            if (!readEntry(lib, a, dizMemberLimit, bytes, complete)) continue;
            result.diz = std::string(bytes.begin(), bytes.end());
            result.dizMember = name;
            continue;
        }
        const KindInfo* kind = memberKind(name);
        if (!kind) continue;
        result.moduleMembers.push_back(name);
        result.moduleSizes.push_back(lib.archive_entry_size_is_set(e) ? lib.archive_entry_size(e)
                                                                      : -1);
        result.moduleTimes.push_back(lib.archive_entry_mtime(e));
        if (result.moduleMembers.size() > 1) {
            // More than one: an archive of several modules, whose bytes no one reads.
            result.memberBytes = {};
            continue;
        }
        result.memberSize = lib.archive_entry_size_is_set(e) ? lib.archive_entry_size(e) : -1;
        memberEncrypted = lib.archive_entry_is_data_encrypted(e);
        bool complete;
        if (memberEncrypted || !readEntry(lib, a, std::min(reach(*kind), moduleMemberLimit),
                                          result.memberBytes, complete)) {
            result.memberBytes.clear();
            result.state = memberEncrypted ? ArchiveLook::encrypted : ArchiveLook::damaged;
            return result;
        }
    }
    if (first) result.state = ArchiveLook::readable; // an empty archive
    return result;
}

} // namespace

std::string memberKindExt(std::string_view memberName) {
    std::string_view file = memberName.substr(memberName.find_last_of("/\\") + 1);
    auto dot = file.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return "";
    std::string ext(file.substr(dot + 1));
    for (char& c : ext) c = upper(c);
    return ext;
}

const KindInfo* memberKind(std::string_view memberName) {
    return findKind(memberKindExt(memberName), memberName);
}

bool unsafeMemberName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return true;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('/', start);
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

ArchiveLook lookIntoArchive(Os& os, const std::string& realName, MemberReach reach) {
    return lookIntoArchiveWith(archiveLibrary(), os, realName, reach);
}

ArchiveLook lookIntoArchiveWith(const ArchiveLibrary* lib, Os& os, const std::string& realName,
                                MemberReach reach) {
    ArchiveLook result;
    int fd = -1;
    if (OsError err = os.openRegularFile(realName, fd)) {
        result.state = ArchiveLook::cannotOpen;
        result.error = err;
        return result;
    }
    // Without libarchive, as an archive that cannot be opened: a file of no known kind.
    if (!lib) {
        close(fd);
        return result;
    }
    OpenArchive a(*lib, fd);
    if (!a.opened()) return result;
    return look(*lib, a.get(), realName, reach);
}

ArchiveLook lookIntoArchiveBytes(std::span<const uint8_t> bytes, const std::string& realName,
                                 MemberReach reach) {
    const ArchiveLibrary* lib = archiveLibrary();
    if (!lib) return {};
    ArchivePtr a = newReader(*lib);
    if (lib->archive_read_open_memory(a.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return {};
    return look(*lib, a.get(), realName, reach);
}

std::string readMember(Os& os, const std::string& realName, const std::string& member,
                       std::size_t limit, std::vector<uint8_t>& bytes,
                       const std::function<bool()>& cancelled) {
    bytes.clear();
    const ArchiveLibrary* lib = archiveLibrary();
    int fd = -1;
    if (OsError err = os.openRegularFile(realName, fd)) return "cannot open: " + err.text();
    if (!lib) {
        close(fd);
        return "libarchive not found";
    }
    std::string reason = "module not in archive";
    OpenArchive a(*lib, fd);
    if (a.opened()) {
        archive_entry* e = nullptr;
        int r;
        while ((r = lib->archive_read_next_header(a.get(), &e)) == ARCHIVE_OK ||
               r == ARCHIVE_WARN) {
            std::string name = isSingleCompressedFile(*lib, a.get()) ? rawMemberName(realName)
                                                                     : entryName(*lib, e);
            if (name != member || lib->archive_entry_filetype(e) != AE_IFREG) continue;
            bool complete = false;
            // One byte past the limit tells a member that is too large from one that fits.
            reason = lib->archive_entry_is_data_encrypted(e) ? "encrypted"
                     : !readEntry(*lib, a.get(), limit + 1, bytes, complete, cancelled)
                         ? (cancelled && cancelled() ? "cancelled" : "damaged archive")
                     : !complete ? "module over " + std::to_string(limit >> 20) + " MiB"
                                 : "";
            break;
        }
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN && r != ARCHIVE_EOF) reason = "damaged archive";
    } else {
        reason = "damaged archive";
    }
    if (!reason.empty()) bytes.clear();
    return reason;
}

std::optional<std::vector<uint8_t>> readWholeMember(Os& os, const std::string& realName,
                                                    const std::string& member, std::size_t limit) {
    std::vector<uint8_t> bytes;
    if (!readMember(os, realName, member, limit, bytes).empty()) return std::nullopt;
    return bytes;
}

namespace {

// Compares the current entry's data with the file open at `fd`; empty when they are the same.
std::string entryFault(const ArchiveLibrary& lib, archive* a, int fd) {
    constexpr std::size_t step = 64 * 1024;
    std::vector<uint8_t> member(step), file(step);
    off_t at = 0;
    for (;;) {
        la_ssize_t n = lib.archive_read_data(a, member.data(), step);
        if (n < 0) return "is damaged";
        ssize_t got = 0;
        // A file's read may come in shorter pieces than the member's.
        while (got < n) {
            ssize_t r = pread(fd, file.data() + got, static_cast<std::size_t>(n - got), at + got);
            if (r <= 0) return "holds it with other bytes";
            got += r;
        }
        if (n == 0) return pread(fd, file.data(), 1, at) == 0 ? "" : "holds it with other bytes";
        if (!std::equal(member.begin(), member.begin() + n, file.begin()))
            return "holds it with other bytes";
        at += n;
    }
}

// Whether a member's name is the file's as an archiver stores it: as given, after "./", or with
// each backslash read as a slash, as libarchive reads a zip's names.
bool namesFile(const std::string& member, const std::string& file) {
    std::string slashed = file;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return member == file || member == "./" + file || member == slashed;
}

} // namespace

std::string archiveHoldsFileFault(Os& os, const std::string& archiveName,
                                  const std::string& fileName) {
    const ArchiveLibrary* lib = archiveLibrary();
    if (!lib) return "cannot be read: libarchive not found";
    int archiveFd = -1;
    if (OsError err = os.openRegularFile(archiveName, archiveFd))
        return "cannot be opened: " + err.text();
    OpenArchive a(*lib, archiveFd);
    if (!a.opened()) return "cannot be read";
    archive_entry* e = nullptr;
    for (bool first = true;; first = false) {
        int r = lib->archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) return "does not hold it";
        // Plain bytes that no format took are no archive.
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || isSingleCompressedFile(*lib, a.get()))
            return first ? "cannot be read" : "is damaged";
        if (!namesFile(entryName(*lib, e), fileName) || lib->archive_entry_filetype(e) != AE_IFREG)
            continue;
        if (lib->archive_entry_is_data_encrypted(e))
            return "holds it encrypted, which cannot be checked";
        int fileFd = -1;
        if (OsError err = os.openRegularFile(fileName, fileFd))
            return "cannot be compared: " + err.text();
        std::string fault = entryFault(*lib, a.get(), fileFd);
        close(fileFd);
        return fault;
    }
}

} // namespace bw
