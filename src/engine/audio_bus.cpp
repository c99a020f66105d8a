#include "engine/audio_bus.h"

#include <utility>

#include <algorithm>
#include <cmath>

namespace pimbo::engine {

AudioBus::AudioBus(int sampleRate)
    : rate_(sampleRate), release_(1.0 - std::exp(-1.0 / (0.08 * sampleRate))) {}

void AudioBus::setBusVolumes(float music, float effects) {
    std::lock_guard lock(mutex_);
    musicVolume_ = std::clamp(music, 0.0f, 1.0f);
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    for (auto& [id, v] : voices_)
        if (v.state == State::Playing) rampTo(v, target(v), kRampSeconds);
}

float AudioBus::target(const Voice& v) const {
    return std::clamp(v.volume, 0.0f, 1.0f) * kBusGain * (v.clip->music ? musicVolume_ : effectsVolume_);
}

void AudioBus::rampTo(Voice& v, float to, double seconds) {
    const float samples = static_cast<float>(std::max(1.0, seconds * rate_));
    // The ramp from where the level is to where it goes takes `seconds`, however far it goes.
    v.step = std::max(std::abs(to - v.level), 1e-6f) / samples;
}

VoiceId AudioBus::play(std::shared_ptr<const MixClip> clip, float volume, bool loop) {
    if (!clip || clip->samples.empty()) return 0;
    std::lock_guard lock(mutex_);
    Voice v;
    v.clip = std::move(clip);
    v.loop = loop;
    v.volume = volume;
    // The clip itself starts from silence, so its first sample plays at its level at once.
    v.level = target(v);
    v.step = 0.0f;
    VoiceId id = next_++;
    voices_.emplace(id, std::move(v));
    return id;
}

void AudioBus::pause(VoiceId id) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end() || it->second.state != State::Playing) return;
    it->second.state = State::Pausing;
    rampTo(it->second, 0.0f, kRampSeconds);
}

void AudioBus::resume(VoiceId id) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.state != State::Paused && v.state != State::Pausing) return;
    v.state = State::Playing;
    rampTo(v, target(v), kRampSeconds);
}

void AudioBus::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.state == State::Paused) {
        voices_.erase(it);
        return;
    }
    v.state = State::Stopping;
    rampTo(v, 0.0f, v.clip->music ? kMusicStopSeconds : kRampSeconds);
}

bool AudioBus::isPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    return it != voices_.end() && it->second.state == State::Playing;
}

void AudioBus::setVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    if (it->second.state == State::Playing) rampTo(it->second, target(it->second), kRampSeconds);
}

size_t AudioBus::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

MixStats AudioBus::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void AudioBus::render(float* out, size_t frames) {
    std::lock_guard lock(mutex_);
    std::fill(out, out + frames, 0.0f);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        if (v.state == State::Paused) {
            ++it;
            continue;
        }
        const std::vector<float>& s = v.clip->samples;
        const float goal = v.state == State::Playing ? target(v) : 0.0f;
        bool done = false;
        for (size_t i = 0; i < frames; ++i) {
            if (v.level != goal) {
                v.level = v.level < goal ? std::min(goal, v.level + v.step) : std::max(goal, v.level - v.step);
            }
            if (v.level == 0.0f && v.state != State::Playing) {
                if (v.state == State::Pausing) v.state = State::Paused;
                else done = true;
                break;
            }
            out[i] += s[v.pos] * v.level;
            if (++v.pos >= s.size()) {
                if (!v.loop) {
                    done = true;
                    break;
                }
                v.pos = 0;
            }
        }
        it = done ? voices_.erase(it) : std::next(it);
    }

    // Soft limiter: above the knee the level bends smoothly towards the ceiling; the gain falls at
    // once when a sum needs it and comes back over about 80 ms, so it never exceeds what the
    // loudest recent sample allows.
    const float span = kCeiling - kLimitFrom;
    for (size_t i = 0; i < frames; ++i) {
        const float x = out[i], a = std::abs(x);
        stats_.busPeak = std::max(stats_.busPeak, a);
        double allowed = 1.0;
        if (a > kLimitFrom) allowed = (kLimitFrom + span * std::tanh((a - kLimitFrom) / span)) / a;
        if (allowed < limiterGain_) limiterGain_ = allowed;
        else limiterGain_ = std::min(allowed, limiterGain_ + (allowed - limiterGain_) * release_ + 1e-9);
        if (limiterGain_ < 0.9999) ++stats_.limited;
        out[i] = static_cast<float>(x * limiterGain_);
        stats_.outPeak = std::max(stats_.outPeak, std::abs(out[i]));
    }
    stats_.frames += frames;
}

// ---------------------------------------------------------------- BusAudio

namespace {
bool isMusicName(const std::string& name) { return name.size() > 5 && name.ends_with("Music"); }
}  // namespace

std::shared_ptr<MixClip> BusAudio::toMixClip(const audio::Pcm& pcm, bool music) {
    auto c = std::make_shared<MixClip>();
    c->music = music;
    const int ch = std::max(1, pcm.channels);
    c->samples.resize(pcm.samples.size() / ch);
    for (size_t i = 0; i < c->samples.size(); ++i) {
        float sum = 0.0f;
        for (int k = 0; k < ch; ++k) sum += pcm.samples[i * ch + k];
        c->samples[i] = sum / (32768.0f * ch);
    }
    return c;
}

BusAudio::BusAudio(const audio::SoundBook& book, int sampleRate, float musicVolume, float effectsVolume)
    : bus_(sampleRate) {
    bus_.setBusVolumes(musicVolume, effectsVolume);
    for (const std::string& name : book.names()) {
        if (isMusicName(name)) {
            musicNames_.push_back(name);
            continue;
        }
        clips_[name] = toMixClip(book.render(name, sampleRate), false);
    }
    pendingMusic_ = std::async(std::launch::async, [book, names = musicNames_, sampleRate] {
        std::map<std::string, std::shared_ptr<const MixClip>> out;
        for (const auto& name : names) out[name] = toMixClip(book.render(name, sampleRate), true);
        return out;
    });
}

BusAudio::~BusAudio() {
    if (pendingMusic_.valid()) pendingMusic_.wait();
}

std::shared_ptr<const MixClip> BusAudio::clip(const std::string& name) {
    if (clips_.find(name) == clips_.end() && pendingMusic_.valid())
        for (auto& [n, c] : pendingMusic_.get()) clips_[n] = c;
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

bool BusAudio::hasClip(const std::string& name) const {
    return clips_.count(name) > 0 || std::find(musicNames_.begin(), musicNames_.end(), name) != musicNames_.end();
}

VoiceId BusAudio::play(const std::string&, const std::string& name, float volume, bool loop) {
    return bus_.play(clip(name), volume, loop);
}

std::vector<VoiceId> AudioBus::playingVoices() const {
    std::lock_guard lock(mutex_);
    std::vector<VoiceId> playing;
    for (const auto& [id, v] : voices_)
        if (v.state == State::Playing) playing.push_back(id);
    return playing;
}

void BusAudio::suspend() {
    if (suspended_) return;
    suspended_ = true;
    held_ = bus_.playingVoices();
    for (VoiceId v : held_) bus_.pause(v);
}

void BusAudio::wake() {
    if (!suspended_) return;
    suspended_ = false;
    for (VoiceId v : std::exchange(held_, {})) bus_.resume(v);
}

}  // namespace pimbo::engine
