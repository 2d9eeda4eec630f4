#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_view.h"

namespace bw::test {

// A module file built from bytes put at given offsets; it grows to hold whatever is put, and
// the gaps are zero bytes.
class Bytes {
  public:
    Bytes() = default;
    explicit Bytes(std::size_t size, uint8_t fill = 0) : data_(size, fill) {}

    Bytes& put(std::size_t at, std::initializer_list<uint8_t> bytes) {
        return put(at, std::span<const uint8_t>(bytes.begin(), bytes.size()));
    }
    Bytes& put(std::size_t at, std::span<const uint8_t> bytes) {
        reach(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), data_.begin() + at);
        return *this;
    }
    Bytes& put(std::size_t at, std::string_view text) {
        return put(at, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    Bytes& fill(std::size_t at, std::size_t count, uint8_t b) {
        reach(at + count);
        std::fill_n(data_.begin() + at, count, b);
        return *this;
    }
    Bytes& u16(std::size_t at, uint16_t v) {
        return put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    }
    Bytes& u32(std::size_t at, uint32_t v) {
        return put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
    }
    // Appends at the end.
    Bytes& add(std::string_view text) { return put(size(), text); }
    Bytes& add(std::initializer_list<uint8_t> bytes) { return put(size(), bytes); }
    Bytes& addU16(uint16_t v) { return u16(size(), v); }
    Bytes& addU32(uint32_t v) { return u32(size(), v); }
    Bytes& addFill(std::size_t count, uint8_t b) { return fill(size(), count, b); }
    Bytes& resize(std::size_t n) {
        data_.resize(n);
        return *this;
    }

    std::size_t size() const { return data_.size(); }
    uint8_t operator[](std::size_t i) const { return data_[i]; }
    std::span<const uint8_t> span() const { return data_; }
    ByteView view() const { return ByteView(span()); }
    std::string str() const { return std::string(data_.begin(), data_.end()); }
    // The first n bytes, as a file cut short there.
    Bytes prefix(std::size_t n) const {
        Bytes cut;
        cut.data_.assign(data_.begin(), data_.begin() + std::min(n, data_.size()));
        return cut;
    }

  private:
    void reach(std::size_t n) {
        if (data_.size() < n) data_.resize(n);
    }
    std::vector<uint8_t> data_;
};

// A name that fills `width` bytes and ends in '|', so a name cut short shows at once:
// marked("kick", 8) is "kick---|".
inline std::string marked(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width - 1));
    s.resize(width - 1, '-');
    return s + '|';
}

} // namespace bw::test
