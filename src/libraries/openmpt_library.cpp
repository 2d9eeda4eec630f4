/*
 * Loads libopenmpt once and words its version for display.
 */
#include "libraries/openmpt_library.h"

namespace bw {

const OpenmptLibrary* openmptLibrary() {
    static const auto lib = loadLibrary<OpenmptLibrary>("libopenmpt.so.0");
    return lib ? &*lib : nullptr;
}

std::string openmptLibraryText() {
    const OpenmptLibrary* lib = openmptLibrary();
    if (!lib) return "libopenmpt not found";
    const char* version = lib->openmpt_get_string("library_version");
    std::string text = std::string("libopenmpt ") + (version ? version : "?");
    // The string belongs to the caller and is freed by the library, after text has copied it.
    if (version) lib->openmpt_free_string(version);
    return text;
}

} // namespace bw
