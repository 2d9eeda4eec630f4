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

// The last part of a path: the name after its last slash (the whole of a bare name).
inline std::string fileNameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace bw
