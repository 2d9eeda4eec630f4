#pragma once

#include <string>
#include <string_view>

namespace bw {

// The description file the program writes beside the modules.
constexpr const char* fileIdDiz = "FILE_ID.DIZ";

// FILE_ID.DIZ.~N~, where a FILE_ID.DIZ found in the way is kept during a batch.
std::string fileIdDizBackup(int n);

// FILE_ID.DIZ in any case.
bool isFileIdDiz(std::string_view name);

// FILE_ID.DIZ and FILE_ID.DIZ.~N~ in any case: the program's output, never a module.
bool isFileIdDizOrBackup(std::string_view realName);

} // namespace bw
