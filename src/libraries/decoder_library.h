#pragma once

#include <libopenmpt/libopenmpt.h>
#include <optional>

namespace bw {

// The functions of libopenmpt the player calls, taken from libopenmpt.so.0 the first time a
// module is played.
struct DecoderLibrary {
    decltype(&::openmpt_log_func_silent) openmpt_log_func_silent;
    decltype(&::openmpt_error_func_ignore) openmpt_error_func_ignore;
    decltype(&::openmpt_module_create2) openmpt_module_create2;
    decltype(&::openmpt_module_destroy) openmpt_module_destroy;
    decltype(&::openmpt_module_get_duration_seconds) openmpt_module_get_duration_seconds;
    decltype(&::openmpt_module_get_position_seconds) openmpt_module_get_position_seconds;
    decltype(&::openmpt_module_read_interleaved_stereo) openmpt_module_read_interleaved_stereo;
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const DecoderLibrary* decoderLibrary();

// The same from any soname, loaded anew (tests name one that does not exist).
std::optional<DecoderLibrary> loadDecoderLibrary(const char* soname);

} // namespace bw
