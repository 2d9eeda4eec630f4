#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace bw::tools {

// A module file built from fields put at offsets; it grows to hold them, gaps are zero bytes.
class ModuleBytes {
  public:
    std::size_t size() const { return data_.size(); }
    const std::string& str() const { return data_; }

    ModuleBytes& bytes(std::size_t at, std::string_view b) {
        reach(at + b.size());
        std::copy(b.begin(), b.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    // A text field of `width` bytes, cut or padded with zero bytes.
    ModuleBytes& text(std::size_t at, std::string_view t, std::size_t width) {
        std::string field(t.substr(0, width));
        field.resize(width, '\0');
        return bytes(at, field);
    }
    ModuleBytes& u8(std::size_t at, uint8_t v) { return bytes(at, std::string(1, char(v))); }
    ModuleBytes& fill(std::size_t at, std::size_t n, uint8_t v) {
        return bytes(at, std::string(n, char(v)));
    }
    ModuleBytes& u16(std::size_t at, uint16_t v) { return u8(at, v & 0xFF).u8(at + 1, v >> 8); }
    ModuleBytes& u16be(std::size_t at, uint16_t v) { return u8(at, v >> 8).u8(at + 1, v & 0xFF); }
    ModuleBytes& u32(std::size_t at, uint32_t v) {
        return u16(at, v & 0xFFFF).u16(at + 2, v >> 16);
    }
    // Pads with zero bytes to the next multiple of `unit` and answers the new size.
    std::size_t align(std::size_t unit) {
        reach((size() + unit - 1) / unit * unit);
        return size();
    }
    // `n` bytes of a quiet triangle wave, as 8-bit sample data.
    ModuleBytes& wave(std::size_t at, std::size_t n) {
        reach(at + n);
        for (std::size_t i = 0; i < n; ++i) {
            int phase = static_cast<int>(i % 64);
            data_[at + i] = static_cast<char>((phase < 32 ? phase : 64 - phase) * 2 - 32);
        }
        return *this;
    }

  private:
    void reach(std::size_t n) {
        if (data_.size() < n) data_.resize(n, '\0');
    }
    std::string data_;
};

} // namespace bw::tools
