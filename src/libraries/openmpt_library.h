#pragma once

#include <libopenmpt/libopenmpt.h>
#include <optional>
#include <string>

namespace bw {

// The functions of libopenmpt the readers call, taken from libopenmpt.so.0 the first time a
// file of a format beyond our own readers is met.
struct OpenmptLibrary {
    decltype(&::openmpt_get_string) openmpt_get_string;
    decltype(&::openmpt_get_supported_extensions) openmpt_get_supported_extensions;
    decltype(&::openmpt_free_string) openmpt_free_string;
    decltype(&::openmpt_log_func_silent) openmpt_log_func_silent;
    decltype(&::openmpt_error_func_ignore) openmpt_error_func_ignore;
    decltype(&::openmpt_module_create2) openmpt_module_create2;
    decltype(&::openmpt_module_destroy) openmpt_module_destroy;
    decltype(&::openmpt_module_get_metadata) openmpt_module_get_metadata;
    decltype(&::openmpt_module_get_num_channels) openmpt_module_get_num_channels;
    decltype(&::openmpt_module_get_num_samples) openmpt_module_get_num_samples;
    decltype(&::openmpt_module_get_sample_name) openmpt_module_get_sample_name;
    decltype(&::openmpt_module_get_num_instruments) openmpt_module_get_num_instruments;
    decltype(&::openmpt_module_get_instrument_name) openmpt_module_get_instrument_name;
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const OpenmptLibrary* openmptLibrary();

// The same from any soname, loaded anew (tests name one that does not exist).
std::optional<OpenmptLibrary> loadOpenmptLibrary(const char* soname);

// "libopenmpt 0.6.9" as loaded, or "libopenmpt not found".
std::string openmptLibraryText();

} // namespace bw
