/*
 * Searches text regardless of case: the sought text is folded once when built, the searched one
 * byte by byte during the comparison, without a copy.
 */
#include "find/folded_text.h"

#include "platform/cp437.h"

namespace bw {

namespace {

uint8_t foldedAt(std::string_view s, std::size_t i) {
    return cp437Folded(static_cast<uint8_t>(s[i]));
}

} // namespace

FoldedText::FoldedText(std::string_view text) {
    folded_.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) folded_[i] = static_cast<char>(foldedAt(text, i));
}

bool FoldedText::foundIn(std::string_view text) const {
    const std::size_t n = folded_.size();
    // An empty sought text is found in everything, even in empty text.
    if (n == 0 || text.size() < n) return n == 0;
    const uint8_t first = static_cast<uint8_t>(folded_[0]);
    // The last start tried is text.size() - n, so a match at the very end counts.
    for (std::size_t at = 0; at + n <= text.size(); ++at) {
        if (foldedAt(text, at) != first) continue;
        std::size_t k = 1;
        while (k < n && foldedAt(text, at + k) == static_cast<uint8_t>(folded_[k])) ++k;
        if (k == n) return true;
    }
    return false;
}

} // namespace bw
