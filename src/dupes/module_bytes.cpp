/*
 * Gives the hashing and comparing code one way to read a module, whether its bytes are already in
 * memory, unpacked from an archive, or read from an open file in pieces. The constructor picks the
 * source and checks it against the size and identity the walk recorded. The first fault is kept
 * and makes later reads fail, so a caller may loop over pieces and ask once, through the closing
 * check for change, whether what it read can be used.
 */
#include "dupes/module_bytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archives/archive_members.h"
#include "formats/probe.h"
#include "model/song_record.h"
#include "platform/module_file.h"

namespace bw {

namespace {

bool sameFile(const struct stat& st, const FileIdentity& id) {
    return S_ISREG(st.st_mode) && identityOf(st) == id;
}

bool archiveUnchanged(Os& os, const DupeFile& file) {
    return os.fileIdentity(file.name) == file.identity;
}

} // namespace

ModuleBytes::ModuleBytes(Os& os, const DupeFile& file, DupeScratch& scratch,
                         const std::vector<uint8_t>* known, Recheck recheck)
    : os_(os), file_(file), scratch_(scratch), recheck_(recheck == Recheck::yes) {
    // Bytes kept since the hashing need no file opened; with a recheck, the file or archive they
    // came from must still have its recorded identity.
    if (known) { // read before, when it was the file the walk met
        if (known->size() != static_cast<std::size_t>(file.size) ||
            (recheck_ && !archiveUnchanged(os, file)))
            fault_ = changedWhileRead;
        member_ = *known;
        size_ = member_.size();
        return;
    }
    if (!file.member.empty()) {
        // The identity is checked before and after unpacking, so a member is accepted only if the
        // archive stayed the same around the read.
        if (!archiveUnchanged(os, file)) {
            fault_ = changedWhileRead;
            return;
        }
        auto bytes = readMember(os, file.name, file.member, moduleMemberLimit);
        if (bytes)
            scratch.member = std::move(*bytes);
        else
            fault_ = bytes.fault().text();
        if (fault_.empty() && (scratch.member.size() != static_cast<std::size_t>(file.size) ||
                               !archiveUnchanged(os, file)))
            fault_ = changedWhileRead;
        member_ = scratch.member;
        size_ = member_.size();
        return;
    }
    fd_ = openModuleForReading(file.name);
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        fault_ = OsError::ofErrno(errno).text();
        return;
    }
    if (!sameFile(st, file.identity)) fault_ = changedWhileRead;
    size_ = static_cast<std::size_t>(file.size);
}

ModuleBytes::~ModuleBytes() {
    if (fd_ >= 0) close(fd_);
}

bool ModuleBytes::read(std::size_t at, std::size_t n, std::span<const uint8_t>& bytes) {
    if (!fault_.empty()) return false;
    // Testing `at` first keeps the subtraction from wrapping: with size 10, at 8 and n 4, only 2
    // bytes remain and the read is refused.
    if (at > size_ || size_ - at < n) {
        fault_ = changedWhileRead;
        return false;
    }
    if (fd_ < 0) {
        bytes = member_.subspan(at, n);
        return true;
    }
    // Asking again for the piece just read costs no disk access, as when the fields, the title and
    // the hash each start at 0. A read elsewhere overwrites the buffer, and with it the spans
    // given before.
    if (at == pieceAt_ && n <= pieceLength_) {
        bytes = {scratch_.piece(n), n};
        return true;
    }
    uint8_t* piece = scratch_.piece(n);
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd_, piece + got, n - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // Cut short: it shrank, or it could not be read at all.
            fault_ = r < 0 ? OsError::ofErrno(errno).text() : changedWhileRead;
            // The buffer may be partly overwritten, so it no longer stands for the earlier piece.
            pieceAt_ = SIZE_MAX;
            return false;
        }
        got += static_cast<std::size_t>(r);
    }
    pieceAt_ = at;
    pieceLength_ = n;
    bytes = {piece, n};
    return true;
}

bool ModuleBytes::unchanged() {
    if (!fault_.empty()) return false;
    if (!recheck_) return true;
    bool same = true;
    if (fd_ >= 0) {
        struct stat st;
        uint8_t beyond;
        // One byte is asked for at the recorded end: anything but end of file means the file grew
        // or failed.
        same = fstat(fd_, &st) == 0 && sameFile(st, file_.identity) &&
               pread(fd_, &beyond, 1, static_cast<off_t>(size_)) == 0;
    } else {
        same = archiveUnchanged(os_, file_);
    }
    if (!same) fault_ = changedWhileRead;
    return same;
}

std::optional<TextFields> ModuleBytes::textFields() {
    if (!file_.kind || !file_.kind->textFields || !fault_.empty()) return std::nullopt;
    TextFields fields;
    bool held;
    std::span<const uint8_t> bytes;
    if (fd_ < 0 || (size_ <= dupeReadPiece && read(0, size_, bytes))) {
        if (fd_ < 0) bytes = member_;
        ByteView view(bytes);
        held = file_.kind->textFields(view, fields);
    } else {
        // Reached by a module larger than a piece or by a failed read; only the first goes on to
        // open the whole module.
        if (!fault_.empty()) return std::nullopt;
        auto module = os_.openModule(file_.name);
        if (!module->ok() || module->size() != size_) return std::nullopt;
        ByteView view = module->view();
        held = file_.kind->textFields(view, fields);
    }
    if (!held) return std::nullopt;
    settleTextFields(fields);
    return fields;
}

BoundedString<32> ModuleBytes::title() {
    SongRecord record;
    // Spaces stand as the title when nothing can be read.
    record.title = std::string(titleWidth, ' ');
    if (!file_.kind || !fault_.empty()) return record.title;
    auto probe = [&](ByteView view) {
        if (file_.kind->textFields) // one of the nine: the title alone
            record.title = readTitle(view, file_.kind->title);
        else
            file_.kind->probe(view, *file_.kind, record);
    };
    std::span<const uint8_t> head;
    const std::size_t headLength = std::min(size_, dupeReadPiece);
    if (fd_ < 0) {
        probe(ByteView(member_));
    } else if (file_.kind->textFields && read(0, headLength, head)) {
        probe(ByteView(head));
    } else if (fault_.empty()) {
        auto module = os_.openModule(file_.name);
        if (module->ok()) probe(module->view());
    }
    return record.title;
}

} // namespace bw
