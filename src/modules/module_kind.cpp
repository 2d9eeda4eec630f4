#include "modules/module_kind.h"

#include <array>
#include <utility>

namespace bw {

ModuleKind moduleKind(std::string_view ext) {
    static constexpr std::array<std::pair<std::string_view, ModuleKind>, 8> kinds{{
        {"MOD", ModuleKind::mod},
        {"S3M", ModuleKind::s3m},
        {"STM", ModuleKind::stm},
        {"669", ModuleKind::six69},
        {"MTM", ModuleKind::mtm},
        {"XM", ModuleKind::xm},
        {"ULT", ModuleKind::ult},
        {"FAR", ModuleKind::far},
    }};
    for (const auto& [text, kind] : kinds)
        if (ext == text) return kind;
    return ModuleKind::none;
}

std::string shortFileName(std::string_view name, std::string_view ext) {
    std::string joined(name);
    if (!ext.empty()) joined.append(".").append(ext);
    return joined;
}

} // namespace bw
