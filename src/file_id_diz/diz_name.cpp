/*
 * Makes and recognises the names of the description file and its numbered backups;
 * isFileIdDizOrBackup accepts what fileIdDizBackup builds, in any case.
 */
#include "file_id_diz/diz_name.h"

#include <algorithm>

namespace bw {

std::string fileIdDizBackup(int n) {
    return std::string(fileIdDiz) + ".~" + std::to_string(n) + "~";
}

bool isFileIdDiz(std::string_view name) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    const std::string_view diz = fileIdDiz;
    return name.size() == diz.size() && std::equal(name.begin(), name.end(), diz.begin(),
                                                   [&](char x, char y) { return upper(x) == y; });
}

bool isFileIdDizOrBackup(std::string_view realName) {
    const std::size_t length = std::string_view(fileIdDiz).size();
    // A shorter name fails here, so the substr below cannot start past its end.
    if (!isFileIdDiz(realName.substr(0, length))) return false;
    std::string_view rest = realName.substr(length);
    if (rest.empty()) return true;
    // ".~N~" with N one or more digits.
    if (rest.size() < 4 || !rest.starts_with(".~") || !rest.ends_with('~')) return false;
    // For ".~12~", 5 long, this takes 2 characters from position 2: "12". The length test above
    // ensures at least one digit's place.
    std::string_view number = rest.substr(2, rest.size() - 3);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace bw
