#include "archives/archive_members.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <locale.h>
#include <memory>
#include <string_view>
#include <unistd.h>

#include "archives/crc32.h"
#include "archives/seven_zip_header.h"
#include "file_id_diz/diz_name.h"
#include "formats/module_kind.h"
#include "libraries/archive_library.h"
#include "platform/cp437.h"

namespace bw {

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&::archive_read_free)>;

// Which formats a reader takes.
enum class Readers {
    look,  // every format this program reads, a zip by its local headers where it must
    check, // as the formats' own tools read them: a zip only through its central directory
    stream // what a compressed stream unpacks to, whatever it is
};

// How the loop takes libarchive's answers about headers: a look goes on past a warning (a
// name that could not be converted, an odd field); a check before a delete or a replace takes
// any warning for a fault. Data that fails to read is a fault either way.
enum class Policy { lenient, strict };

// Only readers that work inside this process: no filter that runs an outside program, and no
// format (mtree) that opens the files an archive names.
ArchivePtr newReader(const ArchiveLibrary& lib, Readers readers) {
    ArchivePtr a(lib.archive_read_new(), lib.archive_read_free);
    archive* r = a.get();
    lib.archive_read_support_filter_gzip(r);
    lib.archive_read_support_filter_bzip2(r);
    lib.archive_read_support_filter_xz(r);
    lib.archive_read_support_filter_lzma(r);
    lib.archive_read_support_filter_lzip(r);
    lib.archive_read_support_filter_zstd(r);
    lib.archive_read_support_filter_compress(r);
    if (readers == Readers::stream) {
        lib.archive_read_support_format_raw(r);
        return a;
    }
    if (readers == Readers::look)
        lib.archive_read_support_format_zip(r); // by its directory, else by its local headers
    else
        lib.archive_read_support_format_zip_seekable(r);
    lib.archive_read_support_format_7zip(r);
    lib.archive_read_support_format_rar(r);
    lib.archive_read_support_format_rar5(r);
    lib.archive_read_support_format_lha(r);
    lib.archive_read_support_format_tar(r);
    lib.archive_read_support_format_cpio(r);
    lib.archive_read_support_format_cab(r);
    lib.archive_read_support_format_ar(r);
    if (readers == Readers::look) {
        lib.archive_read_support_format_empty(r);
        lib.archive_read_support_format_raw(r); // a single compressed file
    }
    return a;
}

// libarchive gives names in the thread's locale; this thread reads them in UTF-8 while it
// holds one of these, whatever the process's locale is.
class Utf8Names {
  public:
    Utf8Names() : old_(utf8() ? uselocale(utf8()) : nullptr) {}
    ~Utf8Names() {
        if (old_) uselocale(old_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

  private:
    static locale_t utf8() {
        static const locale_t locale = [] {
            locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
            return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
        }();
        return locale;
    }
    locale_t old_;
};

bool validUtf8(std::string_view s) {
    while (!s.empty()) {
        char32_t c;
        std::size_t n = decodeUtf8(s, c);
        if (n == 0) return false;
        s.remove_prefix(n);
    }
    return true;
}

// A zip name without the UTF-8 flag comes as its bytes: UTF-8 where they are (as Info-ZIP on
// Linux writes them), else code page 437, as DOS archivers wrote them.
std::string zipName(std::string raw) {
    if (validUtf8(raw)) return raw;
    std::string name;
    for (unsigned char b : raw) appendUtf8(name, b < 128 ? char32_t{b} : cp437Glyph(b));
    return name;
}

// Why a read stopped.
enum class Stop {
    none,
    end,        // the archive's end
    notArchive, // no format took the bytes
    damaged,
    encrypted,
    tooCostly,
    cancelled,
};

// An archive file (or bytes in memory) read through libarchive: the one owner of the open
// file and of the reader (the reader goes first), and the one loop over its entries, which
// takes every answer of libarchive the same way, counts what it decompresses against a budget
// and asks its caller between pieces whether to stop.
class ArchiveReading {
  public:
    ArchiveReading(const ArchiveLibrary& lib, Readers readers, Policy policy, std::size_t budget,
                   const Cancel& cancel)
        : lib_(lib), reader_(newReader(lib, readers)), readers_(readers), policy_(policy),
          budget_(budget), cancel_(cancel) {}
    ArchiveReading(const ArchiveReading&) = delete;
    ArchiveReading& operator=(const ArchiveReading&) = delete;
    ~ArchiveReading() { reader_.reset(); } // before the file it reads

    bool open(FileHandle file) {
        file_ = std::move(file);
        return opened(lib_.archive_read_open_fd(get(), file_.get(), 64 * 1024));
    }
    // A file the caller keeps open, read from where it stands.
    bool openBorrowed(int fd) { return opened(lib_.archive_read_open_fd(get(), fd, 4096)); }
    bool open(std::span<const uint8_t> bytes) {
        return opened(lib_.archive_read_open_memory(get(), bytes.data(), bytes.size()));
    }

    // Moves to the next entry; false at the end or at a fault, `stop()` says which.
    bool next() {
        if (stop_ != Stop::none) return false;
        for (int tries = 0;; ++tries) {
            if (cancelled()) return false;
            const int r = lib_.archive_read_next_header(get(), &entry_);
            if (r == ARCHIVE_RETRY && tries < retries) continue;
            if (r == ARCHIVE_EOF) return halt(Stop::end);
            if (r == ARCHIVE_OK || (r == ARCHIVE_WARN && policy_ == Policy::lenient)) break;
            // Nothing recognised the bytes: a file, not an archive.
            if (entries_ == 0 && lib_.archive_format(get()) == 0) return halt(Stop::notArchive);
            return halt(headersEncrypted() ? Stop::encrypted : Stop::damaged);
        }
        ++entries_;
        return !overBudget();
    }

    // Up to `n` bytes of the current entry's data into `dst`; 0 at its end and at a fault.
    // `kept` bytes are the caller's module and do not count against the budget.
    std::size_t read(uint8_t* dst, std::size_t n, bool kept = false) {
        for (int tries = 0;; ++tries) {
            if (stop_ != Stop::none || cancelled()) return 0;
            const la_ssize_t got = lib_.archive_read_data(get(), dst, n);
            if (got == ARCHIVE_RETRY && tries < retries) continue;
            if (got < 0) {
                halt(Stop::damaged);
                return 0;
            }
            handed_ += static_cast<std::size_t>(got);
            if (!kept) counted_ += static_cast<std::size_t>(got);
            return overBudget() ? 0 : static_cast<std::size_t>(got);
        }
    }

    // Passes the rest of the current entry: a seek where the format and the file allow it,
    // else read through and counted, so no step inside libarchive inflates without bound.
    bool skip() {
        if (stop_ != Stop::none) return false;
        if (cheapSkip()) {
            const int r = lib_.archive_read_data_skip(get());
            return r == ARCHIVE_OK || (r == ARCHIVE_WARN && policy_ == Policy::lenient) ||
                   halt(Stop::damaged);
        }
        for (int tries = 0;;) {
            if (cancelled()) return false;
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int r = lib_.archive_read_data_block(get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF) return true;
            if (r == ARCHIVE_RETRY && ++tries < retries) continue;
            if (r != ARCHIVE_OK && !(r == ARCHIVE_WARN && policy_ == Policy::lenient))
                return halt(Stop::damaged);
            handed_ += size;
            counted_ += size;
            if (overBudget()) return false;
        }
    }

    Stop stop() const { return stop_; }
    // What the reading cost against its budget so far.
    std::size_t spent() const {
        std::size_t used = counted_;
        if (compressed()) {
            const auto stream = static_cast<std::size_t>(
                std::max<la_int64_t>(lib_.archive_filter_bytes(get(), 0), 0));
            if (stream > handed_) used += stream - handed_;
        }
        return used;
    }
    bool singleCompressedFile() const { return lib_.archive_format(get()) == ARCHIVE_FORMAT_RAW; }
    bool compressed() const { return lib_.archive_filter_count(get()) > 1; }
    bool first() const { return entries_ == 1; }
    int entries() const { return entries_; }

    // The current entry's name as UTF-8 (see zipName).
    std::string name() const {
        std::string raw = rawName();
        return isZip() ? zipName(std::move(raw)) : raw;
    }
    // The name as the archive's bytes give it, for a file named by bytes that are no UTF-8.
    std::string rawName() const {
        const char* name = lib_.archive_entry_pathname(entry_);
        if (!name) name = lib_.archive_entry_pathname_utf8(entry_);
        return name ? name : "";
    }
    bool regular() const {
        return lib_.archive_entry_filetype(entry_) == AE_IFREG &&
               !lib_.archive_entry_hardlink(entry_) && !lib_.archive_entry_symlink(entry_);
    }
    bool encrypted() const { return lib_.archive_entry_is_data_encrypted(entry_); }
    std::time_t mtime() const { return lib_.archive_entry_mtime(entry_); }
    int64_t size() const {
        return lib_.archive_entry_size_is_set(entry_) ? lib_.archive_entry_size(entry_) : -1;
    }

  private:
    static constexpr int retries = 8;

    archive* get() const { return reader_.get(); }
    // A look's readers take any bytes (the raw format takes what no other does), so one that
    // will not open is a stream that broke off, such as a cut .tgz; a check's readers may find
    // no format at all.
    bool opened(int r) {
        if (r == ARCHIVE_OK) return true;
        return halt(readers_ == Readers::check ? Stop::notArchive : Stop::damaged);
    }
    bool halt(Stop why) {
        if (stop_ == Stop::none) stop_ = why;
        return false;
    }
    bool cancelled() {
        if (cancel_ && cancel_()) halt(Stop::cancelled);
        return stop_ == Stop::cancelled;
    }
    bool isZip() const {
        return (lib_.archive_format(get()) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    }
    // A 7z whose very headers are encrypted cannot be listed without its password.
    bool headersEncrypted() const {
        if ((lib_.archive_format(get()) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_7ZIP)
            return false;
        if (lib_.archive_read_has_encrypted_entries(get()) > 0) return true;
        const char* error = lib_.archive_error_string(get());
        return error && std::string_view(error).find("ncrypt") != std::string_view::npos;
    }
    // Where libarchive passes an entry's data by a seek: no stream compression around the
    // archive, and a format that knows where the next header is.
    bool cheapSkip() const {
        if (compressed()) return false;
        switch (lib_.archive_format(get()) & ARCHIVE_FORMAT_BASE_MASK) {
        case ARCHIVE_FORMAT_ZIP:
            return size() >= 0; // a size known from the header, not only from after the data
        case ARCHIVE_FORMAT_TAR:
        case ARCHIVE_FORMAT_CPIO:
        case ARCHIVE_FORMAT_AR:
        case ARCHIVE_FORMAT_LHA:
            return true;
        default:
            return false; // solid formats inflate what they pass
        }
    }
    // Every byte handed over but the caller's module counts, and in a compressed stream what
    // the stream held besides them (headers, padding).
    bool overBudget() {
        if (spent() > budget_) halt(Stop::tooCostly);
        return stop_ == Stop::tooCostly;
    }

    const ArchiveLibrary& lib_;
    FileHandle file_;
    ArchivePtr reader_;
    Readers readers_;
    Policy policy_;
    std::size_t budget_;
    const Cancel& cancel_;
    archive_entry* entry_ = nullptr;
    Stop stop_ = Stop::none;
    int entries_ = 0;
    std::size_t handed_ = 0, counted_ = 0;
};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A single compressed file's member is the file's own name without the compression's
// extension; the name inside the compressed stream, if any, is not trusted.
std::string rawMemberName(const std::string& realName) {
    const std::string file = realName.substr(realName.rfind('/') + 1); // the name, no folder
    auto dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string entryName(const ArchiveReading& r, const std::string& realName) {
    return r.singleCompressedFile() ? rawMemberName(realName) : r.name();
}

constexpr std::size_t step = 64 * 1024;
// The least a module reader's read pulls from the archive: a probe's head reads in one.
constexpr std::size_t pullStep = 4096;

// Reads up to `limit` bytes of the current entry, growing the buffer only by what each read
// may bring; false when the read stopped short of the entry's end or the limit.
bool readEntry(ArchiveReading& r, std::size_t limit, std::vector<uint8_t>& out, bool kept,
               bool& complete) {
    out.clear();
    complete = false;
    // Room for the whole entry where its header gives its size, so the bytes are not moved
    // as they come.
    if (r.size() >= 0) out.reserve(std::min(static_cast<std::size_t>(r.size()) + 1, limit));
    while (out.size() < limit) {
        const std::size_t at = out.size(), room = out.capacity() > at ? out.capacity() - at : step,
                          want = std::min({step, limit - at, room});
        out.resize(at + want);
        const std::size_t n = r.read(out.data() + at, want, kept);
        out.resize(at + n);
        if (n == 0) return complete = r.stop() == Stop::none;
    }
    return true;
}

// The module member as its reader asks for it: each read pulls from the archive as far as it
// reaches, into one buffer whose room is set aside at once, so what was handed out stays put.
class MemberPull final : private ByteSource {
  public:
    MemberPull(ArchiveReading& r, std::size_t room) : r_(r) { bytes_.reserve(room); }
    // The member's bytes as far as they were asked for, or all of them up to the room.
    ByteView view(std::size_t size) const { return ByteView(size, *this); }
    void pullAll() { pullTo(bytes_.capacity()); }
    std::size_t held() const { return bytes_.size(); }
    std::vector<uint8_t> take() {
        bytes_.shrink_to_fit();
        return std::move(bytes_);
    }

  private:
    std::span<const uint8_t> bytesAt(std::size_t pos, std::size_t n) const override {
        const std::size_t room = bytes_.capacity();
        pullTo(pos >= room || n > room - pos ? room : pos + n);
        if (pos >= bytes_.size()) return {};
        return std::span(bytes_).subspan(pos, std::min(n, bytes_.size() - pos));
    }
    void releaseBefore(std::size_t) const override {}
    void pullTo(std::size_t end) const {
        while (!ended_ && bytes_.size() < end) {
            const std::size_t at = bytes_.size(),
                              want = std::min(std::max(pullStep, end - at), bytes_.capacity() - at);
            bytes_.resize(at + want);
            const std::size_t n = r_.read(bytes_.data() + at, want, true);
            bytes_.resize(at + n);
            if (n == 0) ended_ = true;
        }
    }
    ArchiveReading& r_;
    mutable std::vector<uint8_t> bytes_;
    mutable bool ended_ = false;
};

ArchiveLook::State stateOf(Stop stop) {
    switch (stop) {
    case Stop::none:
    case Stop::end:
        return ArchiveLook::readable;
    case Stop::notArchive:
        return ArchiveLook::notArchive;
    case Stop::damaged:
        return ArchiveLook::damaged;
    case Stop::encrypted:
        return ArchiveLook::encrypted;
    case Stop::tooCostly:
        return ArchiveLook::tooCostly;
    case Stop::cancelled:
        return ArchiveLook::cancelled;
    }
    return ArchiveLook::damaged;
}

// Reads the one module member as far as `reach` asks, then passes the rest of it.
bool readModuleMember(ArchiveReading& r, const KindInfo& kind, const MemberReach& reach,
                      ArchiveLook& result) {
    result.memberSize = r.size();
    if (r.encrypted()) {
        result.state = ArchiveLook::encrypted;
        return false;
    }
    const bool sized = result.memberSize >= 0;
    // Without a size from the header, the member is read whole (to the limit) to learn it.
    MemberPull pull(r, sized ? std::min<std::size_t>(result.memberSize, moduleMemberLimit)
                             : moduleMemberLimit);
    std::size_t size = static_cast<std::size_t>(result.memberSize);
    if (!sized) {
        pull.pullAll();
        size = pull.held();
    }
    if (reach) reach(kind, pull.view(size));
    result.memberBytes = pull.take();
    if (!sized && size < moduleMemberLimit) result.memberSize = static_cast<int64_t>(size);
    return r.stop() == Stop::none && r.skip();
}

ArchiveLook lookAtEntries(ArchiveReading& r, const std::string& realName,
                          const MemberReach& reach) {
    ArchiveLook result;
    result.state = ArchiveLook::readable;
    while (r.next()) {
        if (r.first() && r.singleCompressedFile() && !r.compressed()) {
            result.state = ArchiveLook::notArchive; // plain bytes, no compression around them
            return result;
        }
        const std::string name = entryName(r, realName);
        if (namesFileIdDiz(name)) ++result.dizEntries;
        // macOS adds a "__MACOSX/._NAME" beside each file it zips: never a second module.
        if (!r.regular() || unsafeMemberName(name) || name.starts_with("__MACOSX/")) {
            if (!r.skip()) break;
            continue;
        }
        if (isFileIdDiz(name) && !result.diz && !r.encrypted()) {
            std::vector<uint8_t> bytes;
            bool complete;
            if (readEntry(r, dizMemberLimit, bytes, false, complete)) {
                result.diz = std::string(bytes.begin(), bytes.end());
                result.dizMember = name;
            }
            if (!r.skip()) break;
            continue;
        }
        const KindInfo* kind = memberKind(name);
        if (kind) {
            result.moduleMembers.push_back(name);
            result.moduleSizes.push_back(r.size());
            result.moduleTimes.push_back(r.mtime());
        }
        if (kind && result.moduleMembers.size() == 1) {
            if (!readModuleMember(r, *kind, reach, result)) break;
            continue;
        }
        // More than one module: an archive of several, whose bytes no one reads here.
        if (kind) result.memberBytes = {};
        if (!r.skip()) break;
    }
    // An archive that ends, even with no entry at all, reads.
    if (r.stop() == Stop::end) return result;
    if (result.state != ArchiveLook::encrypted) result.state = stateOf(r.stop());
    result.memberBytes.clear();
    return result;
}

// A 7z whose header would make libarchive allocate past the budget, or that points outside
// the file, is not handed to libarchive at all.
std::optional<ArchiveLook::State> screenedState(SevenZipHeader header) {
    switch (header) {
    case SevenZipHeader::fine:
        return std::nullopt;
    case SevenZipHeader::damaged:
        return ArchiveLook::damaged;
    case SevenZipHeader::tooCostly:
        return ArchiveLook::tooCostly;
    }
    return std::nullopt;
}

// Whether a file's first bytes may begin a stream one of the look's filters unpacks, as
// their bids in libarchive take them (an .lzma file has no magic: its properties byte and a
// dictionary size one of its writers uses).
bool compressedStream(std::span<const uint8_t> head) {
    auto starts = [&](std::string_view magic) {
        return head.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), head.begin(),
                          [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
    };
    if (starts("\x1f\x8b") || starts("\x1f\x9d") || starts("BZh") || starts("LZIP") ||
        starts(std::string_view("\xfd"
                                "7zXZ\0",
                                6)) ||
        starts("\x28\xb5\x2f\xfd"))
        return true;
    if (head.size() < 14 || head[0] > 224) return false;
    const uint32_t dict = uint32_t{head[1]} | uint32_t{head[2]} << 8 | uint32_t{head[3]} << 16 |
                          uint32_t{head[4]} << 24;
    const bool power = dict >= 0x1000 && dict <= 0x8000000 && (dict & (dict - 1)) == 0;
    return power || (dict >= 0x300000 && dict <= 0x3f00000 && (dict & 0xfffff) == 0);
}

// A 7z inside a compressed stream, as the stream unpacks it: libarchive reads a 7z so too, as
// far as it needs no seek. `r` is open on the stream.
SevenZipScreen screenStream(ArchiveReading& r, std::size_t budget) {
    if (!r.compressed() || !r.next()) return {};
    const ReadNext next = [&r](std::span<uint8_t> into) {
        std::size_t got = 0;
        while (got < into.size()) {
            const std::size_t n = r.read(into.data() + got, into.size() - got);
            if (n == 0) break;
            got += n;
        }
        return got;
    };
    SevenZipScreen screen = screenSevenZipStream(next, budget);
    screen.unpacked = std::min(r.spent(), budget);
    return screen;
}

// A 7z's header, at the file's start or behind a program, or in a compressed stream. What the
// screen unpacked counts toward the budget. The file is left at its start.
SevenZipScreen screenSevenZip(const ArchiveLibrary& lib, int fd, std::size_t budget,
                              const Cancel& cancel) {
    const SevenZipScreen screen = screenSevenZipFile(fd, budget, cancel);
    std::array<uint8_t, 14> head{};
    const ssize_t got = pread(fd, head.data(), head.size(), 0);
    if (screen.verdict != SevenZipHeader::fine || screen.unpacked > 0 || got <= 0 ||
        !compressedStream(std::span(head).first(static_cast<std::size_t>(got))))
        return screen;
    SevenZipScreen streamed;
    {
        ArchiveReading r(lib, Readers::stream, Policy::lenient, budget, cancel);
        if (r.openBorrowed(fd)) streamed = screenStream(r, budget);
    }
    lseek(fd, 0, SEEK_SET);
    return streamed;
}

SevenZipScreen screenSevenZip(const ArchiveLibrary& lib, std::span<const uint8_t> bytes,
                              std::size_t budget) {
    const SevenZipScreen screen = screenSevenZipBytes(bytes, budget);
    if (screen.verdict != SevenZipHeader::fine || screen.unpacked > 0 ||
        !compressedStream(bytes.first(std::min<std::size_t>(bytes.size(), 14))))
        return screen;
    const Cancel never;
    ArchiveReading r(lib, Readers::stream, Policy::lenient, budget, never);
    return r.open(bytes) ? screenStream(r, budget) : SevenZipScreen{};
}

// A look once the 7z screen has passed its source: `open` opens the reader on the same
// source. What the screen unpacked counts toward the budget.
template <class Open>
ArchiveLook screenedLook(const ArchiveLibrary& lib, const SevenZipScreen& screen, Open open,
                         const std::string& realName, const MemberReach& reach,
                         const Cancel& cancel, std::size_t budget) {
    ArchiveLook result;
    if (const auto state = screenedState(screen.verdict)) {
        result.state = *state;
        return result;
    }
    Utf8Names utf8;
    ArchiveReading r(lib, Readers::look, Policy::lenient, budget - screen.unpacked, cancel);
    if (!open(r)) {
        result.state = stateOf(r.stop());
        return result;
    }
    result = lookAtEntries(r, realName, reach);
    result.spent = r.spent() + screen.unpacked;
    return result;
}

} // namespace

MemberBytes::MemberBytes(const ArchiveLook& look)
    : bytes_(look.memberBytes),
      size_(look.memberSize >= 0 ? static_cast<std::size_t>(look.memberSize)
                                 : look.memberBytes.size()) {}

std::span<const uint8_t> MemberBytes::bytesAt(std::size_t pos, std::size_t n) const {
    if (pos >= bytes_.size()) return {};
    return bytes_.subspan(pos, std::min(n, bytes_.size() - pos));
}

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

bool namesFileIdDiz(std::string_view name) {
    while (name.ends_with('/')) name.remove_suffix(1);
    return isFileIdDiz(name);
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

ArchiveLook lookIntoArchive(Os& os, const std::string& realName, const MemberReach& reach,
                            const Cancel& cancel, std::size_t budget) {
    return lookIntoArchiveWith(archiveLibrary(), os, realName, reach, cancel, budget);
}

ArchiveLook lookIntoArchiveWith(const ArchiveLibrary* lib, Os& os, const std::string& realName,
                                const MemberReach& reach, const Cancel& cancel,
                                std::size_t budget) {
    ArchiveLook result;
    FileHandle file;
    if (OsError err = os.openRegularFile(realName, file)) {
        result.state = ArchiveLook::cannotOpen;
        result.error = err;
        return result;
    }
    // Without libarchive, as an archive that cannot be opened: a file of no known kind.
    if (!lib) return result;
    const SevenZipScreen screen = screenSevenZip(*lib, file.get(), budget, cancel);
    return screenedLook(
        *lib, screen, [&file](ArchiveReading& r) { return r.open(std::move(file)); }, realName,
        reach, cancel, budget);
}

ArchiveLook lookIntoArchiveBytes(std::span<const uint8_t> bytes, const std::string& realName,
                                 const MemberReach& reach) {
    const ArchiveLibrary* lib = archiveLibrary();
    if (!lib) return {};
    const SevenZipScreen screen = screenSevenZip(*lib, bytes, lookBudget);
    const Cancel never;
    return screenedLook(
        *lib, screen, [bytes](ArchiveReading& r) { return r.open(bytes); }, realName, reach, never,
        lookBudget);
}

namespace {

Fault readFault(Stop stop) {
    switch (stop) {
    case Stop::encrypted:
        return Fault("encrypted");
    case Stop::tooCostly:
        return Fault("too costly to read");
    case Stop::cancelled:
        return Fault("cancelled");
    default:
        return Fault("damaged archive");
    }
}

} // namespace

Outcome<std::vector<uint8_t>> readMember(Os& os, const std::string& realName,
                                         const std::string& member, std::size_t limit,
                                         std::size_t budget, const Cancel& cancel) {
    const ArchiveLibrary* lib = archiveLibrary();
    FileHandle file;
    if (OsError err = os.openRegularFile(realName, file)) return Fault("cannot open", err.text());
    if (!lib) return Fault("libarchive not found");
    const SevenZipScreen screen = screenSevenZip(*lib, file.get(), budget, cancel);
    if (const auto state = screenedState(screen.verdict))
        return *state == ArchiveLook::tooCostly ? Fault("too costly to read")
                                                : Fault("damaged archive");
    Utf8Names utf8;
    ArchiveReading r(*lib, Readers::look, Policy::lenient, budget - screen.unpacked, cancel);
    if (!r.open(std::move(file))) return Fault("damaged archive");
    while (r.next()) {
        if (entryName(r, realName) != member || !r.regular()) {
            if (!r.skip()) break;
            continue;
        }
        if (r.encrypted()) return Fault("encrypted");
        std::vector<uint8_t> bytes;
        bool complete = false;
        // One byte past the limit tells a member that is too large from one that fits.
        if (!readEntry(r, limit + 1, bytes, true, complete)) return readFault(r.stop());
        if (!complete) return Fault("module over " + std::to_string(limit >> 20) + " MiB");
        return bytes;
    }
    if (r.stop() == Stop::end) return Fault("module not in archive");
    return readFault(r.stop());
}

namespace {

// Whether a member's name is the file's as an archiver stores it: as given, after "./", or with
// each backslash read as a slash, as libarchive reads a zip's names.
bool namesFile(const std::string& member, const std::string& file) {
    std::string slashed = file;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return member == file || member == "./" + file || member == slashed;
}

// What a check says when the archive would not open or its first header would not read: a
// zip that only its local headers would read lacks its central directory.
Fault unreadable(Os& os, const std::string& archiveName, Stop stop) {
    if (stop == Stop::cancelled) return Fault("was not checked: stopped");
    auto head = os.openModuleHead(archiveName, 4);
    std::array<uint8_t, 4> magic{};
    ByteView view = head->view();
    if (head->ok() && view.readExact(magic.data(), 4) &&
        magic == std::array<uint8_t, 4>{'P', 'K', 3, 4})
        return Fault("cannot be read by its directory");
    return Fault(stop == Stop::encrypted ? "cannot be read: encrypted" : "cannot be read");
}

// Compares the current entry's data with the file, piece by piece; no fault when they are
// the same to the last byte of both.
Fault compareEntry(Os& os, ArchiveReading& r, const std::string& fileName) {
    auto file = os.openModule(fileName);
    if (!file->ok()) return Fault("cannot be compared", file->error().text());
    if (r.size() >= 0 && static_cast<uint64_t>(r.size()) != file->size())
        return Fault("holds it with other bytes");
    ByteView bytes = file->view();
    std::vector<uint8_t> member(step), mine(step);
    for (;;) {
        const std::size_t n = r.read(member.data(), step);
        if (n == 0) {
            if (r.stop() == Stop::cancelled) return Fault("was not checked: stopped");
            if (r.stop() != Stop::none) return Fault("is damaged");
            return bytes.atEnd() ? Fault() : Fault("holds it with other bytes");
        }
        if (bytes.readUpTo(mine.data(), n) != n ||
            !std::equal(member.begin(), member.begin() + n, mine.begin()))
            return Fault("holds it with other bytes");
        bytes.releaseBehind();
    }
}

} // namespace

Fault archiveHoldsFile(Os& os, const std::string& archiveName, const std::string& fileName,
                       const Cancel& cancel) {
    const ArchiveLibrary* lib = archiveLibrary();
    if (!lib) return Fault("cannot be read: libarchive not found");
    FileHandle file;
    if (OsError err = os.openRegularFile(archiveName, file))
        return Fault("cannot be opened", err.text());
    Utf8Names utf8;
    ArchiveReading r(*lib, Readers::check, Policy::strict, unbounded, cancel);
    if (!r.open(std::move(file))) return unreadable(os, archiveName, r.stop());
    bool held = false;
    while (r.next()) {
        if (!held && r.regular() &&
            (namesFile(r.name(), fileName) || namesFile(r.rawName(), fileName))) {
            if (r.encrypted()) return Fault("holds it encrypted, which cannot be checked");
            if (Fault fault = compareEntry(os, r, fileName)) return fault;
            held = true;
            continue;
        }
        // The rest is read too: a damaged member anywhere is a damaged archive.
        if (!r.skip()) break;
    }
    switch (r.stop()) {
    case Stop::end:
        return held ? Fault() : Fault("does not hold it");
    case Stop::cancelled:
        return Fault("was not checked: stopped");
    default:
        return r.entries() == 0 ? unreadable(os, archiveName, r.stop()) : Fault("is damaged");
    }
}

Outcome<std::vector<MemberSum>> archiveMemberSums(Os& os, const std::string& archiveName,
                                                  bool strict, const Cancel& cancel) {
    const ArchiveLibrary* lib = archiveLibrary();
    if (!lib) return Fault("cannot be read: libarchive not found");
    FileHandle file;
    if (OsError err = os.openRegularFile(archiveName, file))
        return Fault("cannot be opened", err.text());
    Utf8Names utf8;
    ArchiveReading r(*lib, strict ? Readers::check : Readers::look,
                     strict ? Policy::strict : Policy::lenient, unbounded, cancel);
    if (!r.open(std::move(file))) return unreadable(os, archiveName, r.stop());
    std::vector<MemberSum> sums;
    std::vector<uint8_t> piece(step);
    while (r.next()) {
        MemberSum sum{r.name(), r.regular(), 0, 0};
        if (r.encrypted()) return Fault("cannot be read: encrypted");
        for (std::size_t n; (n = r.read(piece.data(), step)) > 0;) {
            sum.size += n;
            sum.crc = crc32(sum.crc, std::span(piece).first(n));
        }
        if (r.stop() != Stop::none) break;
        sums.push_back(std::move(sum));
    }
    if (r.stop() == Stop::end) return sums;
    if (r.stop() == Stop::cancelled) return Fault("was not checked: stopped");
    return r.entries() == 0 ? unreadable(os, archiveName, r.stop()) : Fault("is damaged");
}

} // namespace bw
