#pragma once

#include <memory>

#include "player/audio_output.h"

namespace bw {

// ALSA's default device, which PipeWire and PulseAudio route to themselves.
std::unique_ptr<AudioOutput> makeAlsaOutput();

// The same with the library given; nullptr (none found) opens no device and says so.
struct AlsaLibrary;
std::unique_ptr<AudioOutput> makeAlsaOutputWith(const AlsaLibrary* lib);

} // namespace bw
