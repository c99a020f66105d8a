#pragma once
// The game's mix, without a device: voices of mono clips summed on a music bus and an effects bus,
// with headroom, then a soft limiter, so that no mix of clips ever reaches full scale. Every start
// of a sound is silent: a clip that begins at zero plays at its level at once, one that does not (a
// music loop whose notes ring over its seam) comes in over the short ramp. Every stop, pause, cut
// and volume step is a short ramp instead of a jump, and music stops over half a second.
//
// `BusAudio` is the audio system on top of it: it has the sound book's clips synthesised at the
// mix's rate on a worker thread, as they are asked for, and is what the window build's device
// (audio_device.h) is fed from; tests drive it offline.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio/synth.h"
#include "platform/threads.h"

#if PIMBO_THREADS
#include <stop_token>
#include <thread>
#endif

namespace pimbo::engine {

struct MixClip {
    std::vector<float> samples;  // mono, -1..1, at the bus's rate
    bool music = false;
};

// A clip on its way from the synthesiser: filled once (from any thread), read by the mix after
// arrived() says it is there. An empty fill means the clip could not be made.
class ClipSlot {
public:
    explicit ClipSlot(bool music) : music_(music) {}
    static std::shared_ptr<const ClipSlot> holding(std::shared_ptr<const MixClip> clip);

    bool music() const { return music_; }
    void fill(std::shared_ptr<const MixClip> clip);
    bool arrived() const { return arrived_.load(std::memory_order_acquire); }
    const MixClip* clip() const { return arrived() ? clip_.get() : nullptr; }

private:
    bool music_;
    std::shared_ptr<const MixClip> clip_;  // written once, before arrived_
    std::atomic<bool> arrived_{false};
};

struct MixStats {
    uint64_t frames = 0;
    uint64_t limited = 0;   // samples the limiter turned down
    float busPeak = 0.0f;   // loudest sum before the limiter
    float outPeak = 0.0f;   // loudest sample out
};

class AudioBus {
public:
    static constexpr float kBusGain = 0.708f;         // -3 dB on each bus: headroom for several sounds at once
    static constexpr float kLimitFrom = 0.631f;       // -4 dBFS: the limiter's knee starts here
    static constexpr float kCeiling = 0.891f;         // -1 dBFS: nothing comes out louder
    static constexpr double kRampSeconds = 0.01;      // stops, cuts, pauses and volume steps
    static constexpr double kMusicStopSeconds = 0.5;  // music stopping (a scene change, the end of a game)
    // A one-shot effect whose clip has not arrived this long after it started is dropped: a click or
    // a hit heard that late no longer belongs to what made it, and is worse than none. Music and
    // looping clips wait as long as it takes and come in over the short ramp.
    static constexpr double kLateEffectSeconds = 0.1;

    explicit AudioBus(int sampleRate);
    int sampleRate() const { return rate_; }
    void setBusVolumes(float music, float effects);

    VoiceId play(std::shared_ptr<const MixClip> clip, float volume, bool loop);
    // A voice of a clip that may still be on its way: until it arrives the voice is silent but keeps
    // its volume, loop, pause and stop like any other (it counts as playing); then the clip starts
    // from its beginning. A voice started paused is silent until resumed, and starts then.
    VoiceId play(std::shared_ptr<const ClipSlot> slot, float volume, bool loop, bool paused = false);
    void pause(VoiceId v);
    void resume(VoiceId v);
    void stop(VoiceId v);
    bool isPlaying(VoiceId v) const;
    bool isOneShotEffect(VoiceId v) const;  // neither music nor looping
    void setVolume(VoiceId v, float volume);
    size_t voiceCount() const;  // including voices still fading out
    std::vector<VoiceId> playingVoices() const;  // playing now (not paused, not stopping)

    // Mixes the next `frames` mono samples into `out` (overwriting it).
    void render(float* out, size_t frames);
    MixStats stats() const;

private:
    enum class State { Playing, Pausing, Paused, Stopping };
    struct Voice {
        std::shared_ptr<const ClipSlot> slot;
        const MixClip* clip = nullptr;  // the slot's, once it has arrived
        bool music = false;
        size_t waited = 0;  // samples played while the clip had not arrived
        size_t pos = 0;
        bool loop = false;
        State state = State::Playing;
        float volume = 1.0f;  // asked for
        float level = 0.0f;   // now, ramping towards the target
        float step = 0.0f;    // per sample
    };
    float target(const Voice& v) const;
    void rampTo(Voice& v, float to, double seconds);
    void start(Voice& v, const MixClip* clip);
    // Attaches a clip that has arrived; false when the voice is to go (no clip came, or too late).
    bool await(Voice& v, size_t frames);

    mutable std::mutex mutex_;
    int rate_;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    double limiterGain_ = 1.0;
    double release_;
    MixStats stats_;
};

// The audio system that plays through an AudioBus. No clip is made when it is built: a worker
// thread synthesises each one the first time it is played, in the order they are asked for (the
// first scene's music first), so no frame ever waits for the synthesiser. Between those it renders
// the effects nobody asked for yet, one at a time and only while nothing else is asked, so that an
// effect is seldom late; music loops, the long ones, are made only when asked for. A voice whose
// clip is still being made is silent until it arrives (see AudioBus::play and kLateEffectSeconds).
// A build without threads makes them in the same order on the frame loop, a few milliseconds of
// each frame (update()), a few notes at a time.
class BusAudio : public AudioSystem {
public:
    BusAudio(const audio::SoundBook& book, int sampleRate, float musicVolume, float effectsVolume);
    // Stops the worker, giving up a clip half made, and joins it.
    ~BusAudio() override;

    VoiceId play(const std::string& source, const std::string& clip, float volume, bool loop) override;
    void pause(VoiceId v) override;
    void resume(VoiceId v) override;
    void stop(VoiceId v) override;
    void release(VoiceId v) override;
    bool isPlaying(VoiceId v) const override { return bus_.isPlaying(v); }
    void setVolume(VoiceId v, float volume) override { bus_.setVolume(v, volume); }
    bool hasClip(const std::string& clip) const override { return slots_.count(clip) > 0; }
    void setGains(float music, float effects) override { bus_.setBusVolumes(music, effects); }
    // Every voice playing holds still; wake() lets on those their sources have not paused or stopped
    // meanwhile, and those started or resumed meanwhile (see AudioSystem).
    void suspend() override;
    void wake() override;
#if !PIMBO_THREADS
    void update() override;  // makes clips for a few milliseconds
#endif

    // For tests and tools, never for a frame: has every clip of the book made (music included) and
    // returns once all are there.
    void waitUntilReady();
    bool ready(const std::string& clip) const;

    AudioBus& bus() { return bus_; }
    void render(float* out, size_t frames) { bus_.render(out, frames); }

    static std::shared_ptr<MixClip> toMixClip(const audio::Pcm& pcm, bool music);

protected:
    // Asks the worker to stop without waiting for it, so a closing device and the worker's last
    // clip wind down together; the destructor joins it.
    void stopWorking() {
#if PIMBO_THREADS
        worker_.request_stop();
#endif
    }

private:
    struct Entry {
        std::shared_ptr<ClipSlot> slot;
        bool queued = false;  // asked for, or taken by the worker (under mutex_)
    };
    // The next clip to make, taken off the queues (under mutex_); false when none is left.
    bool takeNext(std::string& name, std::shared_ptr<ClipSlot>& slot);
    // A clip made, or given up (null): it reaches its voices.
    void deliver(ClipSlot& slot, std::shared_ptr<const MixClip> clip);
    void ask(const std::string& name, Entry& e);  // under mutex_

    AudioBus bus_;
    audio::SoundBook book_;
    std::map<std::string, Entry> slots_;  // every clip of the book; the map itself never changes
    mutable std::mutex mutex_;
    std::condition_variable made_;       // waitUntilReady() waits for the last clip
    std::deque<std::string> asked_;       // asked for and not yet started, first asked first
    std::deque<std::string> unasked_;     // the effects to make when nothing is asked
    size_t missing_ = 0;                  // clips not made yet
    // While suspended (on the frame loop's thread alone): the voices silent only because of it, for
    // wake() to let play on.
    std::set<VoiceId> held_;
    bool suspended_ = false;
#if PIMBO_THREADS
    void work(std::stop_token stop);
    std::condition_variable_any wake_;  // the worker waits for something to make
    std::jthread worker_;               // last: it starts once everything above is in place
#else
    // The clip being made on the frame loop, and where it goes.
    struct Making {
        std::string name;
        std::shared_ptr<ClipSlot> slot;
        audio::ClipRendering job;
    };
    bool makeSome(double seconds);  // false once nothing is left to make
    std::optional<Making> making_;
#endif
};

}  // namespace pimbo::engine
