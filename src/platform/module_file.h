#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_view.h"
#include "platform/os_error.h"

namespace bw {

// A module opened for reading as every reader opens one: never blocking on a pipe, and
// leaving the access time alone where the user may. -1 with errno set when it cannot be.
int openModuleForReading(const std::string& name);

// A module opened by its real name and read with pread as its readers ask: its head into a
// small buffer of its own, every other stretch into a piece that lasts while the file is
// open (or until a forward walk lets the bytes before it go). Nothing is mapped, so a file
// cut short while it is read gives short reads, never a fault. Open once per look at it.
class ModuleFile final : private ByteSource {
  public:
    ModuleFile() = default;
    ModuleFile(const ModuleFile&) = delete;
    ModuleFile& operator=(const ModuleFile&) = delete;
    ~ModuleFile();

    bool ok() const { return !error_; }
    // Why the open failed; a pipe, device or directory is not a regular file.
    OsError error() const { return error_; }
    // The file's size as it was opened, or the limit it was opened with when smaller.
    std::size_t size() const { return size_; }
    ByteView view() const { return ByteView(size_, *this); }

    // Opens the file without touching its access time where the system allows it.
    static std::unique_ptr<ModuleFile> open(const std::string& realName, std::size_t limit);

    // The head that the first read brings in whole: every header rule looks no further.
    static constexpr std::size_t headBytes = 2048;

  private:
    std::span<const uint8_t> bytesAt(std::size_t pos, std::size_t n) const override;
    void releaseBefore(std::size_t pos) const override;
    void willRead(std::size_t pos, std::size_t n) const override;
    // Reads [pos, pos + n) into `dst` as far as the file holds it; the count read.
    std::size_t readAt(uint8_t* dst, std::size_t pos, std::size_t n) const;

    struct Piece {
        std::size_t start = 0, length = 0, capacity = 0;
        std::unique_ptr<uint8_t[]> bytes;
    };
    // Reads [pos, pos + length) into a new piece, as far as the file holds it.
    const Piece& readPiece(std::size_t pos, std::size_t length) const;
    int fd_ = -1;
    OsError error_;
    std::size_t size_ = 0;
    mutable std::array<uint8_t, headBytes> head_;
    mutable std::size_t headLength_ = 0;
    mutable bool headRead_ = false;
    mutable std::vector<Piece> pieces_;
    mutable Piece spare_; // the largest piece let go, whose bytes the next read may reuse
    mutable std::size_t nextPiece_ = 0; // grows while the reads go on where the last one ended
    mutable std::size_t lastStart_ = headBytes; // where the last read outside the head began
};

} // namespace bw
