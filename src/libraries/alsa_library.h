#pragma once

#include <alsa/asoundlib.h>
#include <string>

#include "platform/shared_library.h"

namespace bw {

// The functions of ALSA that the sound output calls, one line each.
#define BW_ALSA_FUNCTIONS(X)                                                                       \
    X(snd_asoundlib_version)                                                                       \
    X(snd_strerror)                                                                                \
    X(snd_lib_error_set_handler)                                                                   \
    X(snd_pcm_open)                                                                                \
    X(snd_pcm_nonblock)                                                                            \
    X(snd_pcm_set_params)                                                                          \
    X(snd_pcm_get_params)                                                                          \
    X(snd_pcm_writei)                                                                              \
    X(snd_pcm_recover)                                                                             \
    X(snd_pcm_drop)                                                                                \
    X(snd_pcm_prepare)                                                                             \
    X(snd_pcm_drain)                                                                               \
    X(snd_pcm_close)

// Taken from libasound.so.2 the first time sound is opened.
struct AlsaLibrary {
    BW_ALSA_FUNCTIONS(BW_LIBRARY_FIELD)
    bool bindAll(const SharedLibrary& l) { return true BW_ALSA_FUNCTIONS(BW_LIBRARY_BIND); }
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const AlsaLibrary* alsaLibrary();

// "ALSA 1.2.8" as loaded, or "ALSA not found".
std::string alsaLibraryText();

} // namespace bw
