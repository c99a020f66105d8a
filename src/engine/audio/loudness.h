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

// Loudness of a stream of samples given a piece at a time, keeping only a number per 100 ms: for
// loops too long to hold. Gated integrated loudness, momentary maximum (at 100 ms steps) and peak,
// of everything added, measured as a loop (the last windows reach over into the first samples).
class LoudnessMeter {
public:
    explicit LoudnessMeter(int sampleRate);
    void settle(const float* samples, size_t count);  // runs the filters only, measuring nothing
    void add(const float* samples, size_t count);
    Loudness loop() const;

private:
    struct Stage {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
    };
    double weigh(float x);
    Stage shelf_, pass_;
    size_t hop_;
    size_t inHop_ = 0;
    double sum_ = 0.0;
    std::vector<double> hops_;  // mean square of each 100 ms
    float peak_ = 0.0f;
};

// The K-weighting filter on its own, for callers that keep their own windows.
std::vector<double> kWeighted(const float* samples, size_t count, int sampleRate);

}  // namespace pimbo::audio
