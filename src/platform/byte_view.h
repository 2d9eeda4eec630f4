#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace bw {

// Bytes that are not all in memory, as a file read piece by piece: each answer holds as many
// of the bytes asked for as there are, in one piece that stays valid while the source lives
// and until it is told that the bytes before it are done with.
class ByteSource {
  public:
    virtual std::span<const uint8_t> bytesAt(std::size_t pos, std::size_t n) const = 0;
    virtual void releaseBefore(std::size_t pos) const = 0;
    // A hint that the next reads lie in [pos, pos + n), so that one read may bring them in.
    virtual void willRead(std::size_t /*pos*/, std::size_t /*n*/) const {}

  protected:
    ~ByteSource() = default;
};

// A read position over a module's bytes that can never pass the end. Short reads report how
// much arrived and leave the rest of the destination untouched.
class ByteView {
  public:
    ByteView() = default;
    explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes), size_(bytes.size()) {}
    ByteView(std::size_t size, const ByteSource& source) : source_(&source), size_(size) {}

    std::size_t size() const { return size_; }
    // The same bytes cut to the first `n`, read from the start, as a file opened with that
    // limit.
    ByteView first(std::size_t n) const {
        ByteView cut = *this;
        cut.size_ = n < size_ ? n : size_;
        cut.pos_ = 0;
        return cut;
    }
    std::size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ >= size_; }

    // Seeking past the end is allowed, as on a file; reads there deliver nothing.
    void seek(std::size_t p) { pos_ = p; }
    void skip(std::size_t n) { pos_ = (n > SIZE_MAX - pos_) ? SIZE_MAX : pos_ + n; }

    std::size_t readUpTo(void* dst, std::size_t n) {
        std::span<const uint8_t> got = piece(n);
        if (!got.empty()) std::memcpy(dst, got.data(), got.size());
        std::size_t avail = pos_ < size_ ? size_ - pos_ : 0;
        skip(n <= avail ? n : avail);
        return got.size();
    }

    // All n bytes or nothing consumed.
    bool readExact(void* dst, std::size_t n) {
        if (pos_ > size_ || size_ - pos_ < n) return false;
        std::span<const uint8_t> got = piece(n);
        if (got.size() < n) return false; // a file that shrank while it was read
        if (n) std::memcpy(dst, got.data(), n);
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

    // Up to `most` bytes from the position on in one piece, for searches and walks that work
    // on a stretch at once; the position stays. The piece lasts while the view's bytes do.
    std::span<const uint8_t> rest(std::size_t most = SIZE_MAX) const { return piece(most); }

    // A hint for walks that only go forward: the bytes before the position are done with.
    // Reading them again still works.
    void releaseBehind() const {
        if (source_) source_->releaseBefore(std::min(pos_, size_));
    }

    // A hint for walks that know where they go: the next reads lie in the n bytes from `at`.
    void willRead(std::size_t at, std::size_t n) const {
        if (source_ && at < size_) source_->willRead(at, std::min(n, size_ - at));
    }

  private:
    std::span<const uint8_t> piece(std::size_t n) const {
        if (pos_ >= size_) return {};
        n = std::min(n, size_ - pos_);
        if (source_) return source_->bytesAt(pos_, n);
        return bytes_.subspan(pos_, n);
    }

    std::span<const uint8_t> bytes_;
    const ByteSource* source_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

} // namespace bw
