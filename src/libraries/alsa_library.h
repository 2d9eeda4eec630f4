#pragma once

#include <alsa/asoundlib.h>
#include <string>

namespace bw {

// The functions of ALSA the sound output calls, taken from libasound.so.2 the first time
// sound is opened.
struct AlsaLibrary {
    decltype(&::snd_asoundlib_version) snd_asoundlib_version;
    decltype(&::snd_strerror) snd_strerror;
    decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
    decltype(&::snd_pcm_open) snd_pcm_open;
    decltype(&::snd_pcm_nonblock) snd_pcm_nonblock;
    decltype(&::snd_pcm_set_params) snd_pcm_set_params;
    decltype(&::snd_pcm_get_params) snd_pcm_get_params;
    decltype(&::snd_pcm_writei) snd_pcm_writei;
    decltype(&::snd_pcm_recover) snd_pcm_recover;
    decltype(&::snd_pcm_drop) snd_pcm_drop;
    decltype(&::snd_pcm_prepare) snd_pcm_prepare;
    decltype(&::snd_pcm_drain) snd_pcm_drain;
    decltype(&::snd_pcm_close) snd_pcm_close;
};

// Loaded once, on the first call from any thread; nullptr when the library or one of its
// functions is not found.
const AlsaLibrary* alsaLibrary();

// "ALSA 1.2.8" as loaded, or "ALSA not found".
std::string alsaLibraryText();

} // namespace bw
