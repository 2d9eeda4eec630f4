/*
 * Builds numbered backup names and recognises them in any ASCII case; what fileIdDizBackup makes
 * for n from 0 up, isFileIdDizOrBackup accepts.
 */
#include "platform/file_id_diz_name.h"

#include <algorithm>

namespace bw {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    // Only ASCII letters fold, whatever the locale; other bytes must match exactly.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return upper(x) == upper(y); });
}

} // namespace

std::string fileIdDizBackup(int n) {
    return std::string(fileIdDiz) + ".~" + std::to_string(n) + "~";
}

bool isFileIdDizOrBackup(std::string_view realName) {
    const std::string_view name = fileIdDiz;
    if (realName.size() < name.size() || !sameLetters(realName.substr(0, name.size()), name))
        return false;
    std::string_view rest = realName.substr(name.size());
    if (rest.empty()) return true;
    // ".~N~" with N one or more digits.
    if (rest.size() < 4 || !rest.starts_with(".~") || !rest.ends_with('~')) return false;
    // For ".~12~" this takes "12"; the size check above keeps out ".~~", whose empty number all_of
    // would accept.
    std::string_view number = rest.substr(2, rest.size() - 3);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace bw
