#pragma once
// Writes a rendered clip as a 16-bit PCM WAV file, so that anyone can listen to the sound book.
#include <string>

#include "engine/audio/synth.h"

namespace pimbo::audio {

// Returns false when the file cannot be written.
bool writeWav(const std::string& path, const Pcm& pcm);

}  // namespace pimbo::audio
