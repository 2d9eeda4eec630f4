#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace bw {

// A code page 437 string with a fixed maximum length; longer values are cut.
template <std::size_t Max> class BoundedString {
    // The length is one byte, so that a record of many fields stays small.
    static_assert(Max <= 255);

  public:
    static constexpr std::size_t maxLength = Max;

    BoundedString() = default;
    BoundedString(std::string_view text) { assign(text); }
    template <std::size_t Other> BoundedString(const BoundedString<Other>& other) {
        assign(other.view());
    }

    BoundedString& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    void assign(std::string_view text) {
        length_ = static_cast<uint8_t>(std::min(text.size(), Max));
        std::memcpy(bytes_.data(), text.data(), length_);
    }

    std::size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    std::string_view view() const { return {bytes_.data(), length_}; }
    std::string str() const { return std::string(view()); }
    unsigned char at(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    // Keeps the stored bytes beyond the new length, as the length byte alone changes.
    void setLength(std::size_t n) { length_ = static_cast<uint8_t>(std::min(n, Max)); }
    char& raw(std::size_t i) { return bytes_[i]; }
    void push_back(char c) {
        if (length_ < Max) bytes_[length_++] = c;
    }
    void insert(std::size_t at, char c) {
        if (length_ >= Max || at > length_) return;
        std::memmove(&bytes_[at + 1], &bytes_[at], length_ - at);
        bytes_[at] = c;
        ++length_;
    }
    void erase(std::size_t at) {
        if (at >= length_) return;
        std::memmove(&bytes_[at], &bytes_[at + 1], length_ - at - 1);
        --length_;
    }

    template <std::size_t Other> bool operator==(const BoundedString<Other>& other) const {
        return view() == other.view();
    }
    bool operator==(std::string_view other) const { return view() == other; }

  private:
    std::array<char, Max> bytes_{};
    uint8_t length_ = 0;
};

// Byte-wise unsigned order (as char_traits<char> compares); on a common prefix the shorter
// string is the smaller.
template <std::size_t A, std::size_t B>
std::strong_ordering operator<=>(const BoundedString<A>& a, const BoundedString<B>& b) {
    return a.view() <=> b.view();
}

} // namespace bw
