#pragma once

#include <string>
#include <string_view>

namespace bw {

// A text to look for in code page 437 text, its letters' case folded: ASCII letters and the
// code page 437 letters that have both cases match either.
class FoldedText {
  public:
    FoldedText() = default;
    explicit FoldedText(std::string_view text);

    bool empty() const { return folded_.empty(); }
    // True when `text` holds it, either case of each letter alike.
    bool foundIn(std::string_view text) const;

  private:
    std::string folded_;
};

} // namespace bw
