#include "engine/audio/loudness.h"

#include <algorithm>
#include <cmath>

namespace pimbo::audio {

namespace {

constexpr double kPi = 3.141592653589793;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0.0, z2 = 0.0;
    double step(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two weighting stages, designed for the given rate from their analogue shapes so that every
// device rate measures alike.
Biquad highShelf(int sr) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / sr);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int sr) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / sr);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double lufs(double meanSquare) { return meanSquare > 1e-20 ? -0.691 + 10.0 * std::log10(meanSquare) : -200.0; }

}  // namespace

std::vector<double> kWeighted(const float* samples, size_t count, int sampleRate) {
    Biquad shelf = highShelf(sampleRate), hp = highPass(sampleRate);
    std::vector<double> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = hp.step(shelf.step(samples[i]));
    return out;
}

// The integrated level of 400 ms blocks' mean squares: the mean of those above -70 LUFS, then of
// those above that mean less 10 LU.
static double gatedLoudness(const std::vector<double>& blocks) {
    auto gatedMean = [&](double gateLufs) {
        double sum = 0.0;
        int n = 0;
        for (double b : blocks)
            if (lufs(b) > gateLufs) {
                sum += b;
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    const double absolute = gatedMean(-70.0);
    return absolute > 0.0 ? lufs(gatedMean(lufs(absolute) - 10.0)) : -200.0;
}

Loudness measureLoudness(const float* samples, size_t count, int sampleRate, bool loop) {
    Loudness l;
    if (count == 0) return l;
    float peak = 0.0f;
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(samples[i]));
    l.peakDb = peak > 0.0f ? 20.0 * std::log10(peak) : -200.0;

    const size_t window = static_cast<size_t>(0.4 * sampleRate);
    // A loop is measured as it repeats: the filters settle on the half second before its start (its
    // own end), and windows reach over the seam into its start again. A one-shot clip is followed by
    // silence (a short clip is one window).
    std::vector<float> x;
    size_t from = 0, length = count;
    if (loop) {
        const size_t settle = std::min(count, static_cast<size_t>(sampleRate / 2));
        x.reserve(settle + count + window);
        x.insert(x.end(), samples + (count - settle), samples + count);
        x.insert(x.end(), samples, samples + count);
        for (size_t i = 0; i < window; ++i) x.push_back(samples[i % count]);
        from = settle;
    } else {
        // The filters ring on for a moment after the end; past that the silence adds nothing.
        x.assign(samples, samples + count);
        x.resize(count + std::min(window, static_cast<size_t>(sampleRate / 20)), 0.0f);
    }
    std::vector<double> w = kWeighted(x.data(), x.size(), sampleRate);
    if (!loop) w.resize(count + window, 0.0);
    std::vector<double> sq(w.size() + 1, 0.0);  // running sums of squares
    for (size_t i = 0; i < w.size(); ++i) sq[i + 1] = sq[i] + w[i] * w[i];
    auto block = [&](size_t start) { return (sq[start + window] - sq[start]) / double(window); };

    const size_t fine = std::max<size_t>(1, sampleRate / 100), hop = std::max<size_t>(1, sampleRate / 10);
    const size_t lastStart = loop ? from + length - 1 : from + length;  // loops: every window start in one lap
    double maxMs = 0.0;
    for (size_t s = from; s <= lastStart && s + window <= w.size(); s += fine) maxMs = std::max(maxMs, block(s));
    l.momentaryMax = lufs(maxMs);

    // Integrated: blocks that lie within the sound (a one-shot shorter than a block is one block).
    std::vector<double> blocks;
    const size_t lastBlock = loop ? lastStart : (count > window ? count - window : 0);
    for (size_t s = from; s <= lastBlock && s + window <= w.size(); s += hop) blocks.push_back(block(s));
    l.integrated = gatedLoudness(blocks);
    return l;
}

LoudnessMeter::LoudnessMeter(int sampleRate) : hop_(std::max(1, sampleRate / 10)) {
    const Biquad s = highShelf(sampleRate), p = highPass(sampleRate);
    shelf_ = {s.b0, s.b1, s.b2, s.a1, s.a2};
    pass_ = {p.b0, p.b1, p.b2, p.a1, p.a2};
}

double LoudnessMeter::weigh(float x) {
    auto step = [](Stage& f, double v) {
        const double y = f.b0 * v + f.z1;
        f.z1 = f.b1 * v - f.a1 * y + f.z2;
        f.z2 = f.b2 * v - f.a2 * y;
        return y;
    };
    return step(pass_, step(shelf_, x));
}

void LoudnessMeter::settle(const float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) weigh(samples[i]);
}

void LoudnessMeter::add(const float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        peak_ = std::max(peak_, std::abs(samples[i]));
        const double w = weigh(samples[i]);
        sum_ += w * w;
        if (++inHop_ == hop_) {
            hops_.push_back(sum_ / double(hop_));
            sum_ = 0.0;
            inHop_ = 0;
        }
    }
}

Loudness LoudnessMeter::loop() const {
    Loudness l;
    l.peakDb = peak_ > 0.0f ? 20.0 * std::log10(peak_) : -200.0;
    std::vector<double> hops = hops_;
    if (inHop_ > 0) hops.push_back(sum_ / double(inHop_));  // the last part of a hop
    if (hops.empty()) return l;
    // 400 ms windows every 100 ms, the last ones over the seam.
    std::vector<double> blocks;
    double loudest = 0.0;
    for (size_t b = 0; b < hops.size(); ++b) {
        double ms = 0.0;
        for (size_t k = 0; k < 4; ++k) ms += hops[(b + k) % hops.size()];
        blocks.push_back(ms / 4.0);
        loudest = std::max(loudest, ms / 4.0);
    }
    l.momentaryMax = lufs(loudest);
    l.integrated = gatedLoudness(blocks);
    return l;
}

Loudness measureLoudness(const Pcm& pcm) {
    std::vector<float> mono(pcm.samples.size() / std::max(1, pcm.channels));
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < pcm.channels; ++c) sum += pcm.samples[i * pcm.channels + c];
        mono[i] = sum / (32768.0f * pcm.channels);
    }
    return measureLoudness(mono.data(), mono.size(), pcm.sampleRate, pcm.loop);
}

}  // namespace pimbo::audio
