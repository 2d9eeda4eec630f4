#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_view.h"

namespace bw::tools {

// A module file built from fields put at offsets, for the tests, the tools and the
// benchmarks alike; it grows to hold whatever is put, and the gaps are zero bytes.
class ModuleBytes {
  public:
    ModuleBytes() = default;
    explicit ModuleBytes(std::size_t size, uint8_t fill = 0) : data_(size, fill) {}

    ModuleBytes& put(std::size_t at, std::initializer_list<uint8_t> bytes) {
        return put(at, std::span<const uint8_t>(bytes.begin(), bytes.size()));
    }
    ModuleBytes& put(std::size_t at, std::span<const uint8_t> bytes) {
        reach(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    ModuleBytes& put(std::size_t at, std::string_view text) {
        return put(at, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    // A text field of `width` bytes, cut or padded with zero bytes.
    ModuleBytes& text(std::size_t at, std::string_view t, std::size_t width) {
        put(at, t.substr(0, width));
        return fill(at + std::min(t.size(), width), width - std::min(t.size(), width), 0);
    }
    ModuleBytes& fill(std::size_t at, std::size_t count, uint8_t b) {
        reach(at + count);
        std::fill_n(data_.begin() + static_cast<std::ptrdiff_t>(at), count, b);
        return *this;
    }
    ModuleBytes& u8(std::size_t at, uint8_t v) { return put(at, {v}); }
    ModuleBytes& u16(std::size_t at, uint16_t v) {
        return put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    }
    ModuleBytes& u16be(std::size_t at, uint16_t v) {
        return put(at, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    ModuleBytes& u32(std::size_t at, uint32_t v) {
        return put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)});
    }
    ModuleBytes& u32be(std::size_t at, uint32_t v) {
        return put(at, {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    }
    // `n` bytes of a quiet triangle wave, as 8-bit sample data.
    ModuleBytes& wave(std::size_t at, std::size_t n) {
        reach(at + n);
        for (std::size_t i = 0; i < n; ++i) {
            int phase = static_cast<int>(i % 64);
            data_[at + i] = static_cast<uint8_t>((phase < 32 ? phase : 64 - phase) * 2 - 32);
        }
        return *this;
    }

    // Appends at the end.
    ModuleBytes& add(std::string_view text) { return put(size(), text); }
    ModuleBytes& add(std::initializer_list<uint8_t> bytes) { return put(size(), bytes); }
    ModuleBytes& addU16(uint16_t v) { return u16(size(), v); }
    ModuleBytes& addU32(uint32_t v) { return u32(size(), v); }
    ModuleBytes& addFill(std::size_t count, uint8_t b) { return fill(size(), count, b); }
    ModuleBytes& resize(std::size_t n) {
        data_.resize(n);
        return *this;
    }
    // Pads with zero bytes to the next multiple of `unit` and answers the new size.
    std::size_t align(std::size_t unit) {
        reach((size() + unit - 1) / unit * unit);
        return size();
    }

    std::size_t size() const { return data_.size(); }
    uint8_t operator[](std::size_t i) const { return data_[i]; }
    std::span<const uint8_t> span() const { return data_; }
    ByteView view() const { return ByteView(span()); }
    std::string str() const { return std::string(data_.begin(), data_.end()); }
    // The first n bytes, as a file cut short there.
    ModuleBytes prefix(std::size_t n) const {
        ModuleBytes cut;
        cut.data_.assign(data_.begin(),
                         data_.begin() + static_cast<std::ptrdiff_t>(std::min(n, data_.size())));
        return cut;
    }

  private:
    void reach(std::size_t n) {
        if (data_.size() < n) data_.resize(n);
    }
    std::vector<uint8_t> data_;
};

} // namespace bw::tools
