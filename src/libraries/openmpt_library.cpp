#include "libraries/openmpt_library.h"

#include "platform/shared_library.h"

namespace bw {

std::optional<OpenmptLibrary> loadOpenmptLibrary(const char* soname) {
    return loadFunctions<OpenmptLibrary>(soname, [](const SharedLibrary& lib, OpenmptLibrary& f) {
        return BW_BIND(lib, f, openmpt_get_string) &&
               BW_BIND(lib, f, openmpt_get_supported_extensions) &&
               BW_BIND(lib, f, openmpt_free_string) && BW_BIND(lib, f, openmpt_log_func_silent) &&
               BW_BIND(lib, f, openmpt_error_func_ignore) &&
               BW_BIND(lib, f, openmpt_module_create2) && BW_BIND(lib, f, openmpt_module_destroy) &&
               BW_BIND(lib, f, openmpt_module_get_metadata) &&
               BW_BIND(lib, f, openmpt_module_get_num_channels) &&
               BW_BIND(lib, f, openmpt_module_get_num_samples) &&
               BW_BIND(lib, f, openmpt_module_get_sample_name) &&
               BW_BIND(lib, f, openmpt_module_get_num_instruments) &&
               BW_BIND(lib, f, openmpt_module_get_instrument_name);
    });
}

const OpenmptLibrary* openmptLibrary() {
    static const std::optional<OpenmptLibrary> lib = loadOpenmptLibrary("libopenmpt.so.0");
    return lib ? &*lib : nullptr;
}

std::string openmptLibraryText() {
    const OpenmptLibrary* lib = openmptLibrary();
    if (!lib) return "libopenmpt not found";
    const char* version = lib->openmpt_get_string("library_version");
    std::string text = std::string("libopenmpt ") + (version ? version : "?");
    if (version) lib->openmpt_free_string(version);
    return text;
}

} // namespace bw
