#pragma once

#include <string>
#include <string_view>

namespace bw {

// The eight kinds of module, told apart by the short extension alone, never by the contents.
enum class ModuleKind { none, mod, s3m, stm, six69, mtm, xm, ult, far };

// The kind whose extension equals `ext` exactly ("MOD", "S3M", "STM", "669", "MTM", "XM",
// "ULT", "FAR"); none for any other text, lower case included.
ModuleKind moduleKind(std::string_view ext);

// The short file name: the name, then a point and the extension when there is one.
std::string shortFileName(std::string_view name, std::string_view ext);

} // namespace bw
