#pragma once

#include <string>

namespace bw {

// A name below a directory: either alone where the other is empty, one slash between them
// (the root "/" already ends in one).
inline std::string joinedPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (name.empty()) return directory;
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

} // namespace bw
