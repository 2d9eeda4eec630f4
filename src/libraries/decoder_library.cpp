/*
 * Binds the libopenmpt functions that play a module and keeps one bound set for the whole run.
 */
#include "libraries/decoder_library.h"

#include "platform/shared_library.h"

namespace bw {

std::optional<DecoderLibrary> loadDecoderLibrary(const char* soname) {
    return loadFunctions<DecoderLibrary>(soname, [](const SharedLibrary& lib, DecoderLibrary& f) {
        // The chain stops at the first function that does not bind. A field added to
        // DecoderLibrary needs its own BW_BIND here, as no list ties the two.
        return BW_BIND(lib, f, openmpt_log_func_silent) &&
               BW_BIND(lib, f, openmpt_error_func_ignore) &&
               BW_BIND(lib, f, openmpt_module_create2) && BW_BIND(lib, f, openmpt_module_destroy) &&
               BW_BIND(lib, f, openmpt_module_get_duration_seconds) &&
               BW_BIND(lib, f, openmpt_module_get_position_seconds) &&
               BW_BIND(lib, f, openmpt_module_read_interleaved_stereo);
    });
}

const DecoderLibrary* decoderLibrary() {
    static const std::optional<DecoderLibrary> lib = loadDecoderLibrary("libopenmpt.so.0");
    return lib ? &*lib : nullptr;
}

} // namespace bw
