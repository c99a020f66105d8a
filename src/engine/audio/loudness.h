#pragma once
// Loudness of our clips on the K-weighted scale (LUFS / LU), measured the way broadcast meters do:
// a high-shelf and a high-pass stage weight the signal, and the mean square over 400 ms windows gives
// the momentary loudness. Effects are compared by their loudest momentary window, music loops by
// their gated integrated loudness.
#include <cstddef>
#include <vector>

#include "engine/audio/synth.h"

namespace pimbo::audio {

struct Loudness {
    double momentaryMax = -200.0;  // LUFS, loudest 400 ms window (10 ms steps)
    double integrated = -200.0;    // LUFS, 400 ms blocks every 100 ms, gated at -70 LUFS and -10 LU
    double peakDb = -200.0;        // dBFS, sample peak
};

// Mono samples in -1..1. A loop is measured as it sounds when it repeats: the filters and the
// windows run over its end into its start.
Loudness measureLoudness(const float* samples, size_t count, int sampleRate, bool loop = false);
Loudness measureLoudness(const Pcm& pcm);

// The K-weighting filter on its own, for callers that keep their own windows.
std::vector<double> kWeighted(const float* samples, size_t count, int sampleRate);

}  // namespace pimbo::audio
