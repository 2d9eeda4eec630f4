#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dupes/dupe_files.h"
#include "formats/text_fields.h"
#include "platform/os.h"

namespace bw {

// Modules are read in pieces of this size, each in one pread.
constexpr std::size_t dupeReadPiece = 1 << 20;

// What reading one module needs besides itself, kept from module to module: a piece of the
// file, and a packed module's bytes.
struct DupeScratch {
    std::vector<uint8_t> member;
    // Room for n bytes of a piece, no more than the largest piece read so far, so that
    // scratch kept for many modules costs what their largest pieces need.
    uint8_t* piece(std::size_t n) {
        if (n > pieceRoom_) {
            pieceRoom_ = std::min(dupeReadPiece, std::max<std::size_t>(n, 2 * pieceRoom_));
            piece_ = std::make_unique_for_overwrite<uint8_t[]>(pieceRoom_);
        }
        return piece_.get();
    }

  private:
    std::unique_ptr<uint8_t[]> piece_;
    std::size_t pieceRoom_ = 0;
};

// Whether bytes of a module read before are checked against its file again when they are used.
enum class Recheck { yes, no };

// A module's bytes as they are compared: a loose file through its own descriptor, a packed
// module in memory. Each read checks that the file is still the one the walk met.
class ModuleBytes {
  public:
    // A module whose bytes were read before comes from `known`, once its file (or archive) is
    // found unchanged; with `recheck` no, not even that: they were read and checked whole
    // just before.
    ModuleBytes(Os& os, const DupeFile& file, DupeScratch& scratch,
                const std::vector<uint8_t>* known = nullptr, Recheck recheck = Recheck::yes);
    ModuleBytes(const ModuleBytes&) = delete;
    ModuleBytes& operator=(const ModuleBytes&) = delete;
    ~ModuleBytes();

    // Empty when the module can be read, else why not: it cannot be opened, or it is no
    // longer the file the walk met.
    const std::string& fault() const { return fault_; }
    // The n bytes from `at` (into the scratch piece for a loose file); false, with the fault
    // set, when the file does not hold them or has changed.
    bool read(std::size_t at, std::size_t n, std::span<const uint8_t>& bytes);
    // After the last read: false, with the fault set, when the file changed meanwhile.
    bool unchanged();
    // Where the module keeps its free text, settled; none when its kind keeps none where this
    // program knows, or the module ends inside a field.
    std::optional<TextFields> textFields();
    // The module's title as --list shows it.
    BoundedString<32> title();

    std::size_t size() const { return size_; }

  private:
    Os& os_;
    const DupeFile& file_;
    DupeScratch& scratch_;
    std::span<const uint8_t> member_; // a packed module's bytes
    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t pieceAt_ = SIZE_MAX, pieceLength_ = 0; // what the scratch piece holds
    std::string fault_;
    bool recheck_ = true;
};

// The words a notice uses for a module that changed while it was read.
inline constexpr const char* changedWhileRead = "changed while it was read; left out";

} // namespace bw
