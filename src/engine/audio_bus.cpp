#include "engine/audio_bus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/log.h"

namespace pimbo::engine {

namespace {
constexpr size_t kPiece = 1024;  // a music stream is topped up this many samples at a time
}

std::shared_ptr<const ClipSlot> ClipSlot::holding(std::shared_ptr<const MixClip> clip) {
    auto slot = std::make_shared<ClipSlot>(clip && clip->music);
    slot->fill(std::move(clip));
    return slot;
}

// The pointer must be written before the release store, so that a reader who sees arrived() also
// sees the clip. A second fill is ignored, which keeps the raw pointer held by a voice valid for
// as long as the voice holds the slot.
void ClipSlot::fill(std::shared_ptr<const MixClip> clip) {
    if (arrived()) return;
    clip_ = std::move(clip);
    arrived_.store(true, std::memory_order_release);
}

MusicFeed::MusicFeed(size_t capacity, size_t lapFrames) : ring_(std::max<size_t>(1, capacity), 0.0f), lap_(lapFrames) {}

size_t MusicFeed::room() const {
    return ring_.size() - (written_.load(std::memory_order_relaxed) - taken_.load(std::memory_order_acquire));
}

void MusicFeed::write(const float* samples, size_t count) {
    size_t w = written_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < count; ++i, ++w) ring_[w % ring_.size()] = samples[i];
    written_.store(w, std::memory_order_release);
}

size_t MusicFeed::read(float* out, size_t count) {
    size_t t = taken_.load(std::memory_order_relaxed);
    const size_t n = std::min(count, written_.load(std::memory_order_acquire) - t);
    for (size_t i = 0; i < n; ++i, ++t) out[i] = ring_[t % ring_.size()];
    taken_.store(t, std::memory_order_release);
    return n;
}

TruePeakLimiter::TruePeakLimiter(int sampleRate)
    : delay_(kLookahead, 0.0f), needed_(kLookahead, 1.0f), smoothed_(kLookahead, 1.0f), sum_(kLookahead) {
    // Windowed-sinc interpolators for the points a quarter, a half and three quarters of the way
    // from the sample kTaps/2 back to the next one.
    constexpr double kPi = 3.141592653589793;
    for (size_t p = 0; p < 3; ++p) {
        const double frac = 0.25 * double(p + 1);
        double total = 0.0;
        for (size_t t = 0; t < kTaps; ++t) {
            const double d = double(kTaps / 2) - 1.0 + frac - double(t) + 0.0;  // distance from tap t
            const double x = kPi * d;
            const double sinc = std::abs(d) < 1e-9 ? 1.0 : std::sin(x) / x;
            const double window = 0.5 + 0.5 * std::cos(kPi * d / (double(kTaps) / 2.0 + 0.5));
            phases_[p][t] = static_cast<float>(sinc * window);
            total += sinc * window;
        }
        for (float& c : phases_[p]) c = static_cast<float>(c / total);
        float sum = 0.0f;
        for (float c : phases_[p]) sum += std::abs(c);
        reach_ = std::max(reach_, sum * 1.001f);  // with room for the rounding of the sums
    }
    release_ = static_cast<float>(1.0 - std::exp(-1.0 / (0.08 * sampleRate)));
}

float TruePeakLimiter::truePeak() const {
    float peak = std::abs(recent_[kTaps / 2 - 1]);
    for (const auto& phase : phases_) {
        float v = 0.0f;
        for (size_t t = 0; t < kTaps; ++t) v += phase[t] * recent_[t];
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

void TruePeakLimiter::process(float* samples, size_t frames) {
    for (size_t i = 0; i < frames; ++i) {
        std::copy(recent_.begin() + 1, recent_.end(), recent_.begin());
        recent_[kTaps - 1] = samples[i];
        // The gain the sample kTaps/2 - 1 back may have, the least over the lookahead window, and
        // that with the release: it never lets a sample in the window out above the ceiling.
        // A window whose samples are too quiet to reach the ceiling between them needs no look.
        float loudest = 0.0f;
        for (float x : recent_) loudest = std::max(loudest, std::abs(x));
        const float peak = loudest * reach_ < kCeiling ? 0.0f : truePeak();
        const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
        below_ += (need < 1.0f) - (needed_[at_] < 1.0f);
        needed_[at_] = need;
        // Most of the time nothing in the window needs turning down: no need to look for the least.
        float least = 1.0f;
        if (below_ > 0)
            for (float g : needed_) least = std::min(least, g);
        gain_ = std::min(least, gain_ + (1.0f - gain_) * release_);
        sum_ += gain_ - smoothed_[at_];
        smoothed_[at_] = gain_;
        if (++at_ == kLookahead) {
            at_ = 0;
            sum_ = 0.0;  // against drift
            for (float g : smoothed_) sum_ += g;
        }
        // The mean of the window's gains is at most the least that any sample in it needs.
        const float applied = static_cast<float>(std::min(1.0, sum_ / double(kLookahead)));
        delay_[delayAt_] = recent_[kTaps / 2 - 1];
        delayAt_ = (delayAt_ + 1) % delay_.size();
        const float out = delay_[delayAt_];  // kLookahead - 1 behind the gain's newest sample
        if (applied < 0.9999f) ++limited_;
        samples[i] = out * applied;
        ++count_;
    }
}

// release_ is the share of the remaining gap the limiter closes per sample: at 44100 Hz, 1 -
// exp(-1 / 3528), about 0.00028.
AudioBus::AudioBus(int sampleRate)
    : rate_(sampleRate), release_(1.0 - std::exp(-1.0 / (0.08 * sampleRate))) {}

void AudioBus::setBusVolumes(float music, float effects) {
    std::lock_guard lock(mutex_);
    musicVolume_ = std::clamp(music, 0.0f, 1.0f);
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    // Fading voices keep their goal of zero, and a paused one picks up the new volume when it
    // resumes.
    for (auto& [id, v] : voices_)
        if (v.state == State::Playing) rampTo(v, target(v), kRampSeconds);
}

float AudioBus::target(const Voice& v) const {
    return std::clamp(v.volume, 0.0f, 1.0f) * (v.music ? kMusicBusGain * musicVolume_ : kBusGain * effectsVolume_);
}

// From 0 to 0.708 in 0.01 s at 44100 Hz takes 441 samples, a step of about 0.0016. The 1e-6 floor
// keeps the step above zero when the level is already at its goal.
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
    if (const MixClip* c = slot->clip()) {
        v.clip = c;
        start(v, c->samples.front());
    }
    v.slot = std::move(slot);
    VoiceId id = next_++;
    voices_.emplace(id, std::move(v));
    return id;
}

VoiceId AudioBus::play(std::shared_ptr<MusicFeed> feed, float volume, bool loop, bool paused) {
    if (!feed || feed->failed()) return 0;
    std::lock_guard lock(mutex_);
    Voice v;
    v.music = true;
    v.loop = loop;
    v.volume = volume;
    if (paused) v.state = State::Paused;
    if (feed->started()) {
        v.fed = true;
        start(v, feed->first());
    }
    v.feed = std::move(feed);
    VoiceId id = next_++;
    voices_.emplace(id, std::move(v));
    return id;
}

void AudioBus::start(Voice& v, float first) {
    v.pos = 0;
    const float to = v.state == State::Playing ? target(v) : 0.0f;
    if (std::abs(first) < 1e-4f) {
        // The clip itself starts from silence, so its first sample plays at its level at once.
        v.level = to;
        v.step = 0.0f;
    } else {
        v.level = 0.0f;
        rampTo(v, to, kRampSeconds);
    }
}

bool AudioBus::await(Voice& v, size_t frames) {
    if (v.feed) {
        if (v.feed->failed()) return false;
        if (v.feed->started()) {
            v.fed = true;
            start(v, v.feed->first());
            return true;
        }
    } else if (v.slot->arrived()) {
        const MixClip* c = v.slot->clip();
        if (!c || c->samples.empty()) return false;
        v.clip = c;
        start(v, c->samples.front());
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
    // A pause still fading turns round from its present level; a stopping voice cannot be brought
    // back.
    if (v.state != State::Paused && v.state != State::Pausing) return;
    v.state = State::Playing;
    rampTo(v, target(v), kRampSeconds);
}

void AudioBus::stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(id);
    if (it == voices_.end()) return;
    Voice& v = it->second;
    if (v.state == State::Paused || !(v.clip || v.fed)) {  // silent already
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
        if (!v.clip && !v.fed) {
            // Still being made: silent until it arrives, then it starts with this block.
            if (!await(v, frames)) {
                it = voices_.erase(it);
                continue;
            }
            if (!v.clip && !v.fed) {
                ++it;
                continue;
            }
        }
        if (v.state == State::Paused) {
            ++it;
            continue;
        }
        // A clip is read where the voice is; a feed gives this block's samples (silence for any it
        // has not made in time), and a lap when it does not loop.
        const float* s = nullptr;
        size_t length = 0;
        if (v.feed) {
            if (v.feed->failed()) {
                it = voices_.erase(it);
                continue;
            }
            size_t want = frames;
            if (!v.loop) want = std::min(want, v.feed->lapFrames() > v.pos ? v.feed->lapFrames() - v.pos : 0);
            if (fed_.size() < frames) fed_.resize(frames);
            const size_t got = v.feed->read(fed_.data(), want);
            std::fill(fed_.begin() + static_cast<long>(got), fed_.begin() + static_cast<long>(want), 0.0f);
            s = fed_.data();
            length = want;
        } else {
            s = v.clip->samples.data();
            length = v.clip->samples.size();
        }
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
            if (v.feed) {
                if (i >= length) {
                    done = true;
                    break;
                }
                out[i] += s[i] * v.level;
                ++v.pos;
                continue;
            }
            out[i] += s[v.pos] * v.level;
            if (++v.pos >= length) {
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
    : bus_(sampleRate), limiter_(sampleRate), book_(book) {
    start();
#if PIMBO_THREADS
    threaded_ = true;
    worker_ = std::jthread([this](std::stop_token stop) { work(stop); });
#endif
    bus_.setBusVolumes(musicVolume, effectsVolume);
}

BusAudio::BusAudio(const audio::SoundBook& book, int sampleRate, float musicVolume, float effectsVolume, NoWorker)
    : bus_(sampleRate), limiter_(sampleRate), book_(book) {
    start();
    bus_.setBusVolumes(musicVolume, effectsVolume);
}

void BusAudio::start() {
    for (const std::string& name : book_.names()) {
        const bool music = isMusicClip(name);
        slots_[name].slot = std::make_shared<ClipSlot>(music);
        if (!music) unasked_.push_back(name);
    }
    missing_ = slots_.size();
}

BusAudio::~BusAudio() {
#if PIMBO_THREADS
    if (threaded_) {
        worker_.request_stop();
        worker_.join();
    }
#endif
}

void BusAudio::ask(const std::string& name, Entry& e) {
    if (e.queued) return;
    e.queued = true;
    if (e.slot->music()) {
        toLevel_.push_back(name);
    } else {
        asked_.push_back(name);
        waitingEffects_.fetch_add(1, std::memory_order_relaxed);
    }
#if PIMBO_THREADS
    wake_.notify_one();
#endif
}

bool BusAudio::takeNext(std::string& name, std::shared_ptr<ClipSlot>& slot, bool askedOnly) {
    while (!asked_.empty() || (!askedOnly && !unasked_.empty())) {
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

// Continues the effect being made, or starts the next: one asked for first, else (unless
// `askedOnly`) one nobody asked for yet. False when there was none.
bool BusAudio::makeEffect(const std::function<bool()>& goOn, bool askedOnly) {
    if (!making_) {
        std::string name;
        std::shared_ptr<ClipSlot> slot;
        bool asked = false;
        {
            std::lock_guard lock(mutex_);
            asked = !asked_.empty();
            if (!takeNext(name, slot, askedOnly)) return false;
        }
        try {
            making_.emplace(Making{name, slot, audio::ClipRendering(book_, name, bus_.sampleRate()), asked});
        } catch (const std::exception& e) {
            platform::log(std::string("no sound for ") + name + ": " + e.what());
            if (asked) waitingEffects_.fetch_sub(1, std::memory_order_relaxed);
            deliver(*slot, nullptr);
            return true;
        }
    }
    std::shared_ptr<const MixClip> clip;
    try {
        if (!making_->job.step(goOn)) return true;
        clip = toMixClip(making_->job.take(), false);
    } catch (const std::exception& e) {
        platform::log(std::string("no sound for ") + making_->name + ": " + e.what());
    }
    Making made = std::move(*making_);
    making_.reset();
    if (made.asked) waitingEffects_.fetch_sub(1, std::memory_order_relaxed);
    deliver(*made.slot, std::move(clip));
    return true;
}

// Levels the next loop asked for, else tops up every music stream; false when all were full.
bool BusAudio::serveMusic(const std::function<bool()>& goOn) {
    const int rate = bus_.sampleRate();
    std::string levelling;
    std::vector<std::shared_ptr<Stream>> streams;
    {
        std::lock_guard lock(mutex_);
        if (!toLevel_.empty()) levelling = toLevel_.front();
        std::erase_if(streams_, [](const auto& s) { return s->feed.expired(); });
        streams = streams_;
    }
    if (!levelling.empty()) {
        Entry& e = slots_.at(levelling);
        try {
            if (!e.levelling) e.levelling.emplace(book_, levelling);
            if (!e.levelling->step(goOn)) return true;
            e.gain = e.levelling->gain();
            audio::MusicStream head(book_, levelling, rate, e.gain);
            e.head.resize(std::min(head.lapFrames(), static_cast<size_t>(kHeadSeconds * rate)));
            head.read(e.head.data(), e.head.size());
            e.levelled.store(true, std::memory_order_release);
        } catch (const std::exception& ex) {
            platform::log(std::string("no sound for ") + levelling + ": " + ex.what());
            e.failed.store(true, std::memory_order_release);
        }
        e.levelling.reset();
        {
            std::lock_guard lock(mutex_);
            toLevel_.pop_front();
            --missing_;
        }
        made_.notify_all();
        return true;
    }
    bool worked = false;
    for (const auto& s : streams) {
        const std::shared_ptr<MusicFeed> feed = s->feed.lock();
        if (!feed) continue;
        Entry& e = slots_.at(s->name);
        if (e.failed.load(std::memory_order_acquire)) {
            feed->fail();
            continue;
        }
        if (!e.levelled.load(std::memory_order_acquire)) continue;
        if (!s->headWritten) {
            feed->write(e.head.data(), std::min(e.head.size(), feed->room()));
            s->headWritten = true;
            worked = true;
        }
        try {
            if (!s->stream) {
                s->stream.emplace(book_, s->name, rate, e.gain, e.head.size());
                worked = true;
            }
            float piece[kPiece];
            while (feed->room() >= kPiece) {
                if (!goOn()) return true;
                s->stream->read(piece, kPiece);
                feed->write(piece, kPiece);
                worked = true;
            }
        } catch (const std::exception& ex) {
            platform::log(std::string("no sound for ") + s->name + ": " + ex.what());
            feed->fail();
        }
    }
    return worked;
}

bool BusAudio::workOnce(const std::function<bool()>& goOn) {
    // Effects asked for first; music, and an effect nobody asked for, give way to them at their next
    // piece (that effect starts again later).
    const bool waiting = waitingEffects_.load(std::memory_order_relaxed) > 0;
    if (making_ && !making_->asked && waiting) {
        std::lock_guard lock(mutex_);
        slots_.at(making_->name).queued = false;
        unasked_.push_front(making_->name);
        making_.reset();
    }
    if (making_ && making_->asked) return makeEffect(goOn, true);
    if (waiting && makeEffect(goOn, true)) return true;
    auto givesWay = [&] { return goOn() && waitingEffects_.load(std::memory_order_relaxed) == 0; };
    if (serveMusic(givesWay)) return true;
    return makeEffect(givesWay, false);
}

#if PIMBO_THREADS
void BusAudio::work(std::stop_token stop) {
    auto goOn = [&stop] { return !stop.stop_requested(); };
    while (!stop.stop_requested()) {
        if (workOnce(goOn)) continue;
        // Nothing to do: wait for an ask, and look at the streams now and then as the mix eats them.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, stop, std::chrono::milliseconds(20),
                       [this] { return !asked_.empty() || !toLevel_.empty(); });
    }
}
#endif

// Works for about `seconds`, a piece at a time.
bool BusAudio::makeSome(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto goOn = [until] { return std::chrono::steady_clock::now() < until; };
    do {
        if (!workOnce(goOn)) return false;
    } while (goOn());
    return true;
}

// A slice of each frame: enough to make a short effect within a frame or two and keep the music a
// second ahead, little enough to keep a 60 Hz frame on time while a loop is levelled.
void BusAudio::update() {
    if (!threaded_) makeSome(0.004);
}

void BusAudio::makeEverythingAsked() {
    auto always = [] { return true; };
    for (;;) {
        if (making_ || waitingEffects_.load(std::memory_order_relaxed) > 0) {
            makeEffect(always, true);
            continue;
        }
        if (!serveMusic(always)) return;
    }
}

void BusAudio::waitUntilReady() {
    std::unique_lock lock(mutex_);
    for (auto& [name, e] : slots_) ask(name, e);
    if (threaded_) {
        made_.wait(lock, [this] { return missing_ == 0; });
        return;
    }
    lock.unlock();
    while (makeSome(1.0)) {
    }
}

void BusAudio::waitUntilFed() {
    if (!threaded_) {
        makeEverythingAsked();
        return;
    }
#if PIMBO_THREADS
    for (;;) {
        bool fed = true;
        {
            std::lock_guard lock(mutex_);
            for (const auto& s : streams_)
                if (auto feed = s->feed.lock(); feed && !feed->failed() && feed->room() >= kPiece) fed = false;
        }
        if (fed) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#endif
}

void BusAudio::renderOutput(float* out, size_t frames) {
    bus_.render(out, frames);
    for (size_t i = 0; i < frames; ++i) out[i] *= kOutputGain;
    limiter_.process(out, frames);
}

VoiceId BusAudio::play(const std::string&, const std::string& name, float volume, bool loop) {
    auto it = slots_.find(name);
    if (it == slots_.end()) return 0;
    Entry& e = it->second;
    const bool held = suspended_;
    const bool music = e.slot->music();
    if (held && !loop && !music) return 0;  // out of sight, and too late at wake
    if (music) {
        if (e.failed.load(std::memory_order_acquire)) return 0;
        const int rate = bus_.sampleRate();
        // Room for a second and a little more, as it is topped up a piece at a time.
        auto feed = std::make_shared<MusicFeed>(static_cast<size_t>(kAheadSeconds * rate) + 2 * kPiece,
                                                static_cast<size_t>(std::lround(book_.seconds(name) * rate)));
        auto s = std::make_shared<Stream>();
        s->name = name;
        s->feed = feed;
        // A levelled loop starts at once with its first moments; the worker goes on from there.
        if (e.levelled.load(std::memory_order_acquire)) {
            feed->write(e.head.data(), std::min(e.head.size(), feed->room()));
            s->headWritten = true;
        }
        {
            std::lock_guard lock(mutex_);
            ask(name, e);
            streams_.push_back(std::move(s));
#if PIMBO_THREADS
            wake_.notify_one();
#endif
        }
        const VoiceId v = bus_.play(std::move(feed), volume, loop, held);
        if (held && v) held_.insert(v);
        return v;
    }
    if (!e.slot->arrived()) {
        std::lock_guard lock(mutex_);
        ask(name, e);
    }
    const VoiceId v = bus_.play(e.slot, volume, loop, held);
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
    if (it == slots_.end()) return false;
    if (it->second.slot->music()) return it->second.levelled.load(std::memory_order_acquire);
    return it->second.slot->arrived();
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
    // A voice stopped in the meantime is gone or fading out, and resume() ignores both.
    for (VoiceId v : std::exchange(held_, {})) bus_.resume(v);
}

}  // namespace pimbo::engine
