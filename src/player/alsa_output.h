#pragma once

#include <memory>

#include "player/audio_output.h"

namespace bw {

// ALSA's default device, which PipeWire and PulseAudio route to themselves.
std::unique_ptr<AudioOutput> makeAlsaOutput();

} // namespace bw
