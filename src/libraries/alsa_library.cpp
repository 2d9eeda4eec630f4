#include "libraries/alsa_library.h"

#include <optional>

#include "platform/shared_library.h"

namespace bw {

namespace {

std::optional<AlsaLibrary> loadAlsaLibrary(const char* soname) {
    return loadFunctions<AlsaLibrary>(soname, [](const SharedLibrary& lib, AlsaLibrary& f) {
        return BW_BIND(lib, f, snd_asoundlib_version) && BW_BIND(lib, f, snd_strerror) &&
               BW_BIND(lib, f, snd_lib_error_set_handler) && BW_BIND(lib, f, snd_pcm_open) &&
               BW_BIND(lib, f, snd_pcm_nonblock) && BW_BIND(lib, f, snd_pcm_set_params) &&
               BW_BIND(lib, f, snd_pcm_get_params) && BW_BIND(lib, f, snd_pcm_writei) &&
               BW_BIND(lib, f, snd_pcm_recover) && BW_BIND(lib, f, snd_pcm_drop) &&
               BW_BIND(lib, f, snd_pcm_prepare) && BW_BIND(lib, f, snd_pcm_drain) &&
               BW_BIND(lib, f, snd_pcm_close);
    });
}

} // namespace

const AlsaLibrary* alsaLibrary() {
    static const std::optional<AlsaLibrary> lib = loadAlsaLibrary("libasound.so.2");
    return lib ? &*lib : nullptr;
}

std::string alsaLibraryText() {
    const AlsaLibrary* lib = alsaLibrary();
    return lib ? std::string("ALSA ") + lib->snd_asoundlib_version() : "ALSA not found";
}

} // namespace bw
