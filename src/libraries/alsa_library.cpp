/*
 * Loads ALSA at run time and keeps the result, an empty one included, for the whole run.
 */
#include "libraries/alsa_library.h"

namespace bw {

const AlsaLibrary* alsaLibrary() {
    static const auto lib = loadLibrary<AlsaLibrary>("libasound.so.2");
    return lib ? &*lib : nullptr;
}

std::string alsaLibraryText() {
    const AlsaLibrary* lib = alsaLibrary();
    return lib ? std::string("ALSA ") + lib->snd_asoundlib_version() : "ALSA not found";
}

} // namespace bw
