#pragma once

#include <libopenmpt/libopenmpt.h>
#include <string>

#include "platform/shared_library.h"

namespace bw {

// The functions of libopenmpt that the readers and the player call, one line each.
#define BW_OPENMPT_FUNCTIONS(X)                                                                    \
    X(openmpt_get_string)                                                                          \
    X(openmpt_get_supported_extensions)                                                            \
    X(openmpt_free_string)                                                                         \
    X(openmpt_log_func_silent)                                                                     \
    X(openmpt_error_func_ignore)                                                                   \
    X(openmpt_module_create2)                                                                      \
    X(openmpt_module_create_from_memory2)                                                          \
    X(openmpt_module_destroy)                                                                      \
    X(openmpt_module_get_metadata)                                                                 \
    X(openmpt_module_get_num_channels)                                                             \
    X(openmpt_module_get_num_samples)                                                              \
    X(openmpt_module_get_sample_name)                                                              \
    X(openmpt_module_get_num_instruments)                                                          \
    X(openmpt_module_get_instrument_name)                                                          \
    X(openmpt_module_get_duration_seconds)                                                         \
    X(openmpt_module_get_position_seconds)                                                         \
    X(openmpt_module_read_interleaved_stereo)

// Taken from libopenmpt.so.0 the first time a file of a format beyond our own readers is met
// or a module is played.
struct OpenmptLibrary {
    BW_OPENMPT_FUNCTIONS(BW_LIBRARY_FIELD)
    bool bindAll(const SharedLibrary& l) { return true BW_OPENMPT_FUNCTIONS(BW_LIBRARY_BIND); }
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const OpenmptLibrary* openmptLibrary();

// "libopenmpt 0.6.9" as loaded, or "libopenmpt not found".
std::string openmptLibraryText();

} // namespace bw
