#include "platform/module_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

namespace {

// A read outside the head brings in at least this much, so that the next small read after
// it (an XM instrument's sample headers, the next offset) finds its bytes already there. A
// read that runs on past the end of the last piece (patterns one after the other) brings in
// twice as much as that piece did, up to the largest piece.
constexpr std::size_t pieceBytes = 1024;
constexpr std::size_t largestPiece = 256 * 1024;
// Reads that hop forward by a stride (XM instruments, each header followed by its sample
// data; XM patterns) bring the next strides of the same length with them while that stays
// small. A pread costs about what copying 4 KiB of page cache does, so reading through a
// short stride beats a read more, a long one does not. On 26 real XMs this takes 18.6 reads
// and 74 KB a file (pieces of 4 KiB, no strides) to 13.7 and 81 KB; on the benchmark's XMs
// (samples of 1 to 32 KiB) from 8.6 reads and 33 KB to 7.6 and 20 KB. Of 1 to 4 strides
// within 8 to 64 KiB and fixed pieces of 1 to 64 KiB, three strides within 32 KiB cut the
// reads of the real files most for the fewest bytes more.
constexpr std::size_t stridesAhead = 3;
constexpr std::size_t largestStrideRead = 32 * 1024;
// A stretch announced ahead (an IT module's patterns) comes in one read up to this size.
constexpr std::size_t largestHint = 1024 * 1024;

} // namespace

int openModuleForReading(const std::string& name) {
    // O_NONBLOCK: a pipe put in place of a module after the scan must not hang the program.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(name.c_str(), flags | O_NOATIME);
    // Only the owner may leave the access time alone.
    if (fd < 0 && errno == EPERM) fd = ::open(name.c_str(), flags);
    return fd;
}

std::unique_ptr<ModuleFile> ModuleFile::open(const std::string& realName, std::size_t limit) {
    // Default-initialised: the head's bytes are not zeroed before a read fills them.
    std::unique_ptr<ModuleFile> file(new ModuleFile);
    file->fd_ = openModuleForReading(realName);
    if (file->fd_ < 0) {
        file->error_ = OsError::ofErrno(errno);
        return file;
    }
    struct stat st;
    if (fstat(file->fd_, &st) != 0)
        file->error_ = OsError::ofErrno(errno);
    else if (!S_ISREG(st.st_mode))
        file->error_ = OsError::notRegular();
    else
        file->size_ = std::min(static_cast<std::size_t>(st.st_size), limit);
    return file;
}

ModuleFile::~ModuleFile() {
    if (fd_ >= 0) close(fd_);
}

std::size_t ModuleFile::readAt(uint8_t* dst, std::size_t pos, std::size_t n) const {
    if (fd_ < 0 || error_) return 0;
    std::size_t got = 0;
    while (got < n) {
        ssize_t r = pread(fd_, dst + got, n - got, static_cast<off_t>(pos + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break; // a read error or a file cut short since it was opened
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::span<const uint8_t> ModuleFile::bytesAt(std::size_t pos, std::size_t n) const {
    if (pos + n <= headBytes) {
        if (!headRead_) {
            headLength_ = readAt(head_.data(), 0, std::min(size_, headBytes));
            headRead_ = true;
        }
        if (pos >= headLength_) return {};
        return std::span<const uint8_t>(head_).subspan(pos, std::min(n, headLength_ - pos));
    }
    // The piece that holds them, newest first: walks mostly read on where they stopped.
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it)
        if (pos >= it->start && pos + n <= it->start + it->length)
            return {it->bytes.get() + (pos - it->start), n};
    const bool goesOn = !pieces_.empty() && pos >= pieces_.back().start &&
                        pos <= pieces_.back().start + pieces_.back().length;
    std::size_t ahead = pieceBytes;
    if (pos > lastStart_ && (pos - lastStart_) * stridesAhead + pieceBytes <= largestStrideRead)
        ahead = (pos - lastStart_) * stridesAhead + pieceBytes;
    nextPiece_ = goesOn ? std::min(nextPiece_ * 2, largestPiece) : ahead;
    lastStart_ = pos;
    const Piece& piece = readPiece(pos, std::min(std::max(n, nextPiece_), size_ - pos));
    return {piece.bytes.get() + 0, std::min(n, piece.length)};
}

const ModuleFile::Piece& ModuleFile::readPiece(std::size_t pos, std::size_t length) const {
    Piece piece;
    if (spare_.capacity >= length) {
        piece = std::move(spare_);
        spare_.capacity = 0;
    } else {
        piece.bytes = std::make_unique_for_overwrite<uint8_t[]>(length);
        piece.capacity = length;
    }
    piece.start = pos;
    piece.length = readAt(piece.bytes.get(), pos, length);
    pieces_.push_back(std::move(piece));
    return pieces_.back();
}

void ModuleFile::willRead(std::size_t pos, std::size_t n) const {
    if (pos + n <= headBytes || pos >= size_) return;
    for (const Piece& p : pieces_)
        if (pos >= p.start && pos + n <= p.start + p.length) return;
    readPiece(pos, std::min({n, largestHint, size_ - pos}));
    // A read that goes on past the stretch brings in no more than a usual piece.
    nextPiece_ = pieceBytes / 2;
}

void ModuleFile::releaseBefore(std::size_t pos) const {
    std::size_t kept = 0;
    for (Piece& p : pieces_)
        if (p.start + p.length > pos)
            pieces_[kept++] = std::move(p);
        else if (p.capacity > spare_.capacity)
            spare_ = std::move(p);
    pieces_.resize(kept);
}

} // namespace bw
