#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace bw {

// Whoever holds the bytes of a view, told when those before a place will not be read again:
// a mapped file lets their pages go, so a long walk through a huge file stays small.
class ByteKeeper {
  public:
    virtual void releaseBefore(std::size_t pos) const = 0;

  protected:
    ~ByteKeeper() = default;
};

// A read position over a module's bytes that can never pass the end. Short reads report how
// much arrived and leave the rest of the destination untouched.
class ByteView {
  public:
    ByteView() = default;
    explicit ByteView(std::span<const uint8_t> bytes, const ByteKeeper* keeper = nullptr)
        : bytes_(bytes), keeper_(keeper) {}

    std::size_t size() const { return bytes_.size(); }
    std::size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ >= bytes_.size(); }

    // Seeking past the end is allowed, as on a file; reads there deliver nothing.
    void seek(std::size_t p) { pos_ = p; }
    void skip(std::size_t n) { pos_ = (n > SIZE_MAX - pos_) ? SIZE_MAX : pos_ + n; }

    std::size_t readUpTo(void* dst, std::size_t n) {
        std::size_t avail = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
        std::size_t got = std::min(n, avail);
        if (got) std::memcpy(dst, bytes_.data() + pos_, got);
        skip(n <= avail ? n : avail);
        return got;
    }

    // All n bytes or nothing consumed.
    bool readExact(void* dst, std::size_t n) {
        if (pos_ > bytes_.size() || bytes_.size() - pos_ < n) return false;
        if (n) std::memcpy(dst, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }

    bool readByte(uint8_t& b) { return readExact(&b, 1); }
    bool readU16(uint16_t& v) {
        uint8_t b[2];
        if (!readExact(b, 2)) return false;
        v = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool readU32(uint32_t& v) {
        uint8_t b[4];
        if (!readExact(b, 4)) return false;
        v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        return true;
    }

    // The byte at `offset`, the position left just after it; nothing past the end.
    std::optional<uint8_t> byteAt(std::size_t offset) {
        seek(offset);
        uint8_t b;
        if (!readByte(b)) return std::nullopt;
        return b;
    }

    // The bytes from the position on, for searches that work on the whole rest at once.
    std::span<const uint8_t> rest() const {
        return pos_ < bytes_.size() ? bytes_.subspan(pos_) : std::span<const uint8_t>{};
    }

    // A hint for walks that only go forward: the bytes before the position are done with.
    // Reading them again still works.
    void releaseBehind() const {
        if (keeper_) keeper_->releaseBefore(std::min(pos_, bytes_.size()));
    }

  private:
    std::span<const uint8_t> bytes_;
    const ByteKeeper* keeper_ = nullptr;
    std::size_t pos_ = 0;
};

} // namespace bw
