#include "engine/audio_bus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/log.h"

namespace pimbo::engine {

std::shared_ptr<const ClipSlot> ClipSlot::holding(std::shared_ptr<const MixClip> clip) {
    auto slot = std::make_shared<ClipSlot>(clip && clip->music);
    slot->fill(std::move(clip));
    return slot;
}

void ClipSlot::fill(std::shared_ptr<const MixClip> clip) {
    if (arrived()) return;
    clip_ = std::move(clip);
    arrived_.store(true, std::memory_order_release);
}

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
    return std::clamp(v.volume, 0.0f, 1.0f) * kBusGain * (v.music ? musicVolume_ : effectsVolume_);
}

void AudioBus::rampTo(Voice& v, float to, double seconds) {
    const float samples = static_cast<float>(std::max(1.0, seconds * rate_));
    // The ramp from where the level is to where it goes takes `seconds`, however far it goes.
    v.step = std::max(std::abs(to - v.level), 1e-6f) / samples;
}

VoiceId AudioBus::play(std::shared_ptr<const MixClip> clip, float volume, bool loop) {
    if (!clip || clip->samples.empty()) return 0;
    return play(ClipSlot::holding(std::move(clip)), volume, loop);
}

VoiceId AudioBus::play(std::shared_ptr<const ClipSlot> slot, float volume, bool loop, bool paused) {
    if (!slot || (slot->arrived() && (!slot->clip() || slot->clip()->samples.empty()))) return 0;
    std::lock_guard lock(mutex_);
    Voice v;
    v.music = slot->music();
    v.loop = loop;
    v.volume = volume;
    if (paused) v.state = State::Paused;
    if (const MixClip* c = slot->clip()) start(v, c);
    v.slot = std::move(slot);
    VoiceId id = next_++;
    voices_.emplace(id, std::move(v));
    return id;
}

void AudioBus::start(Voice& v, const MixClip* clip) {
    v.clip = clip;
    v.pos = 0;
    const float to = v.state == State::Playing ? target(v) : 0.0f;
    if (std::abs(clip->samples.front()) < 1e-4f) {
        // The clip itself starts from silence, so its first sample plays at its level at once.
        v.level = to;
        v.step = 0.0f;
    } else {
        v.level = 0.0f;
        rampTo(v, to, kRampSeconds);
    }
}

bool AudioBus::await(Voice& v, size_t frames) {
    if (v.slot->arrived()) {
        const MixClip* c = v.slot->clip();
        if (!c || c->samples.empty()) return false;
        start(v, c);
        return true;
    }
    if (v.state == State::Pausing) v.state = State::Paused;
    if (v.state != State::Playing) return true;
    v.waited += frames;
    const bool oneShotEffect = !v.music && !v.loop;
    return !(oneShotEffect && static_cast<double>(v.waited) > kLateEffectSeconds * rate_);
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
    if (v.state == State::Paused || !v.clip) {  // silent already
        voices_.erase(it);
        return;
    }
    v.state = State::Stopping;
    rampTo(v, 0.0f, v.music ? kMusicStopSeconds : kRampSeconds);
}

bool AudioBus::isPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    return it != voices_.end() && it->second.state == State::Playing;
}

bool AudioBus::isOneShotEffect(VoiceId id) const {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    return it != voices_.end() && !it->second.music && !it->second.loop;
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
        if (!v.clip) {
            // Still being made: silent until it arrives, then it starts with this block.
            if (!await(v, frames)) {
                it = voices_.erase(it);
                continue;
            }
            if (!v.clip) {
                ++it;
                continue;
            }
        }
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
    : bus_(sampleRate), book_(book) {
    bus_.setBusVolumes(musicVolume, effectsVolume);
    for (const std::string& name : book_.names()) {
        const bool music = isMusicClip(name);
        slots_[name].slot = std::make_shared<ClipSlot>(music);
        if (!music) unasked_.push_back(name);
    }
    missing_ = slots_.size();
#if PIMBO_THREADS
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
#endif
}

BusAudio::~BusAudio() {
#if PIMBO_THREADS
    worker_.request_stop();
    worker_.join();
#endif
}

void BusAudio::ask(const std::string& name, Entry& e) {
    if (e.queued) return;
    e.queued = true;
    asked_.push_back(name);
#if PIMBO_THREADS
    wake_.notify_one();
#endif
}

bool BusAudio::takeNext(std::string& name, std::shared_ptr<ClipSlot>& slot) {
    while (!asked_.empty() || !unasked_.empty()) {
        if (!asked_.empty()) {
            name = std::move(asked_.front());
            asked_.pop_front();
        } else {
            name = std::move(unasked_.front());
            unasked_.pop_front();
            Entry& e = slots_.at(name);
            if (e.queued) continue;  // asked for meanwhile, and made or being made
            e.queued = true;
        }
        slot = slots_.at(name).slot;
        return true;
    }
    return false;
}

void BusAudio::deliver(ClipSlot& slot, std::shared_ptr<const MixClip> clip) {
    slot.fill(std::move(clip));
    {
        std::lock_guard lock(mutex_);
        --missing_;
    }
    made_.notify_all();
}

#if PIMBO_THREADS
void BusAudio::work(std::stop_token stop) {
    for (;;) {
        std::string name;
        std::shared_ptr<ClipSlot> slot;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, stop, [this] { return !asked_.empty() || !unasked_.empty(); });
            if (stop.stop_requested()) return;
            if (!takeNext(name, slot)) continue;
        }
        std::shared_ptr<const MixClip> clip;
        try {
            audio::Pcm pcm = book_.render(name, bus_.sampleRate(), [&stop] { return stop.stop_requested(); });
            if (stop.stop_requested()) return;
            clip = toMixClip(pcm, slot->music());
        } catch (const std::exception& e) {
            platform::log(std::string("no sound for ") + name + ": " + e.what());
        }
        deliver(*slot, std::move(clip));
    }
}

void BusAudio::waitUntilReady() {
    std::unique_lock lock(mutex_);
    for (auto& [name, e] : slots_) ask(name, e);
    made_.wait(lock, [this] { return missing_ == 0; });
}
#else
// Makes clips for about `seconds` of the frame loop's time, a few notes at a time.
bool BusAudio::makeSome(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto goOn = [until] { return std::chrono::steady_clock::now() < until; };
    do {
        if (!making_) {
            std::string name;
            std::shared_ptr<ClipSlot> slot;
            {
                std::lock_guard lock(mutex_);
                if (!takeNext(name, slot)) return false;
            }
            try {
                making_.emplace(Making{name, slot, audio::ClipRendering(book_, name, bus_.sampleRate())});
            } catch (const std::exception& e) {
                platform::log(std::string("no sound for ") + name + ": " + e.what());
                deliver(*slot, nullptr);
                continue;
            }
        }
        std::shared_ptr<const MixClip> clip;
        try {
            if (!making_->job.step(goOn)) return true;
            clip = toMixClip(making_->job.take(), making_->slot->music());
        } catch (const std::exception& e) {
            platform::log(std::string("no sound for ") + making_->name + ": " + e.what());
        }
        Making made = std::move(*making_);
        making_.reset();
        deliver(*made.slot, std::move(clip));
    } while (goOn());
    return true;
}

// A slice of each frame: enough to make a short effect within a frame or two, little enough to
// keep a 60 Hz frame on time while a music loop is made over a second or so.
void BusAudio::update() { makeSome(0.004); }

void BusAudio::waitUntilReady() {
    for (auto& [name, e] : slots_) ask(name, e);
    while (makeSome(1.0)) {
    }
}
#endif

VoiceId BusAudio::play(const std::string&, const std::string& name, float volume, bool loop) {
    auto it = slots_.find(name);
    if (it == slots_.end()) return 0;
    const bool held = suspended_;
    if (held && !loop && !it->second.slot->music()) return 0;  // out of sight, and too late at wake
    if (!it->second.slot->arrived()) {
        std::lock_guard lock(mutex_);
        ask(name, it->second);
    }
    const VoiceId v = bus_.play(it->second.slot, volume, loop, held);
    if (held && v) held_.insert(v);
    return v;
}

void BusAudio::pause(VoiceId v) {
    // A voice held by the suspension is silent already; it only has to stay so at wake.
    if (held_.erase(v)) return;
    bus_.pause(v);
}

void BusAudio::resume(VoiceId v) {
    if (suspended_) held_.insert(v);  // plays on at wake
    else bus_.resume(v);
}

void BusAudio::stop(VoiceId v) {
    held_.erase(v);
    bus_.stop(v);
}

void BusAudio::release(VoiceId v) {
    // A one-shot sounding, or held only by the suspension, plays on to its end, nobody's any more.
    if (bus_.isOneShotEffect(v) && (bus_.isPlaying(v) || held_.count(v))) return;
    stop(v);
}

bool BusAudio::ready(const std::string& name) const {
    auto it = slots_.find(name);
    return it != slots_.end() && it->second.slot->arrived();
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
    for (VoiceId v : bus_.playingVoices()) {
        bus_.pause(v);
        held_.insert(v);
    }
}

void BusAudio::wake() {
    if (!suspended_) return;
    suspended_ = false;
    for (VoiceId v : std::exchange(held_, {})) bus_.resume(v);
}

}  // namespace pimbo::engine
