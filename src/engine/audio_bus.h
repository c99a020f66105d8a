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
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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

// A music loop on its way to the mix as it plays: the synthesiser writes a second or so ahead, the
// mix reads as it goes. One writer and one reader, each on its own thread, without a lock.
class MusicFeed {
public:
    MusicFeed(size_t capacity, size_t lapFrames);
    size_t lapFrames() const { return lap_; }
    // The writer's side: room for this many more samples; write no more than that.
    size_t room() const;
    void write(const float* samples, size_t count);
    void fail() { failed_.store(true, std::memory_order_release); }  // no music will come
    // The reader's side.
    bool started() const { return written_.load(std::memory_order_acquire) > 0; }
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    float first() const { return ring_[0]; }  // once started
    size_t read(float* out, size_t count);  // how many it read; the rest of out is left alone

private:
    std::vector<float> ring_;
    size_t lap_;
    std::atomic<size_t> written_{0}, taken_{0};  // counted from the start, never wrapped
    std::atomic<bool> failed_{false};
};

// A true-peak limiter for the master mix: it looks a millisecond and a half ahead, finds the peaks
// between samples from four times the rate, and turns the level down smoothly before any of them
// would pass the ceiling, coming back up over about 80 ms. Its output is late by kDelayFrames.
class TruePeakLimiter {
public:
    static constexpr float kCeiling = 0.851f;  // -1.4 dBTP: room under -1 for other meters' estimates
    static constexpr size_t kLookahead = 64;
    static constexpr size_t kTaps = 8;  // per phase of the interpolator
    static constexpr size_t kDelayFrames = kLookahead - 1 + kTaps / 2;

    explicit TruePeakLimiter(int sampleRate);
    void process(float* samples, size_t frames);  // in place
    uint64_t limited() const { return limited_; }

private:
    float truePeak() const;  // of the sample kTaps/2 back and the three points after it
    std::array<std::array<float, kTaps>, 3> phases_{};
    std::array<float, kTaps> recent_{};  // the last kTaps inputs, oldest first
    std::vector<float> delay_;           // inputs waiting to go out
    std::vector<float> needed_;          // gains the window asks for, a ring of kLookahead
    int below_ = 0;                      // how many of them are under 1
    float reach_ = 1.0f;                 // no point between samples is louder than this times the loudest of them
    std::vector<float> smoothed_;        // gains after the release, a ring of kLookahead
    size_t at_ = 0;
    size_t delayAt_ = 0;
    double sum_ = 0.0;  // of smoothed_
    float release_ = 1.0f, gain_ = 1.0f;
    uint64_t limited_ = 0, count_ = 0;
};

struct MixStats {
    uint64_t frames = 0;
    uint64_t limited = 0;   // samples the limiter turned down
    float busPeak = 0.0f;   // loudest sum before the limiter
    float outPeak = 0.0f;   // loudest sample out
};

class AudioBus {
public:
    static constexpr float kBusGain = 0.708f;         // -3 dB on the effects bus: headroom for several sounds at once
    // The music bus, 1.7 dB over the effects: a loop's level is integrated over all of it, an
    // effect's is its loudest moment, so this puts the music about 7 LU under the effects as played.
    static constexpr float kMusicBusGain = 0.86f;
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
    // A voice of a music loop made as it plays: silent until its feed starts, like a clip on its way
    // (it waits as long as it takes); it ends when the feed fails, or after one lap if not looping.
    VoiceId play(std::shared_ptr<MusicFeed> feed, float volume, bool loop, bool paused = false);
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
        std::shared_ptr<MusicFeed> feed;  // instead of a slot
        bool fed = false;                 // the feed has started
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
    void start(Voice& v, float first);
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
    std::vector<float> fed_;  // a music voice's samples for the block being mixed
};

// The audio system that plays through an AudioBus. No clip is made when it is built: a worker
// thread synthesises each effect the first time it is played, in the order they are asked for, so
// no frame ever waits for the synthesiser; between those it renders the effects nobody asked for
// yet, one at a time. Music is never made whole: a loop is levelled once (made at a low rate and
// measured), keeps its first moments, and then each voice of it has its own stream that the worker
// keeps a second ahead of the mix. An effect asked for goes before any music work, which gives way
// within a fraction of a millisecond. A voice whose clip is still being made is silent until it
// arrives (see AudioBus::play and kLateEffectSeconds). A build without threads does the same work
// in the same order on the frame loop, a few milliseconds of each frame (update()).
class BusAudio : public AudioSystem {
public:
    static constexpr double kAheadSeconds = 1.0;   // how far a music stream is made ahead of the mix (at least)
    static constexpr double kHeadSeconds = 0.75;   // each levelled loop's first moments, kept to start at once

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
    void update() override;  // without a worker: makes clips and music for a few milliseconds

    // For tests and tools, never for a frame: has every effect made and every loop levelled, and
    // returns once all are there.
    void waitUntilReady();
    // For tests, never for a frame: returns once every music stream playing is a second ahead of the
    // mix (so a test may take up to a second in one go, where a device takes a few milliseconds).
    void waitUntilFed();
    // An effect: made. A music loop: levelled, so a voice of it starts at once.
    bool ready(const std::string& clip) const;

    AudioBus& bus() { return bus_; }
    // The mix as it is, sample for sample (tests line it up with the clips).
    void render(float* out, size_t frames) { bus_.render(out, frames); }
    // The mix raised by kOutputGain through the true-peak limiter, as the device gets it:
    // TruePeakLimiter::kDelayFrames late. The gain brings a session to about -18 LUFS, the usual
    // loudness of handheld games; the loudest moments are what the limiter is for.
    static constexpr float kOutputGain = 1.585f;  // +4 dB
    void renderOutput(float* out, size_t frames);
    uint64_t limitedFrames() const { return limiter_.limited(); }

    static std::shared_ptr<MixClip> toMixClip(const audio::Pcm& pcm, bool music);

protected:
    // Without a worker: every clip and loop is made on the caller's thread, in update() or
    // makeEverythingAsked(); what a recording needs so that what it hears does not depend on timing.
    struct NoWorker {};
    BusAudio(const audio::SoundBook& book, int sampleRate, float musicVolume, float effectsVolume, NoWorker);
    // Makes every effect asked for, levels every loop asked for and fills every music stream.
    void makeEverythingAsked();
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
        // Music (the worker's alone, until `levelled`).
        std::optional<audio::MusicLevelling> levelling;
        double gain = 0.0;
        std::vector<float> head;  // the loop's first kHeadSeconds
        std::atomic<bool> levelled{false};
        std::atomic<bool> failed{false};
    };
    // A music voice's stream (the worker's alone, but for the feed it shares with the mix).
    struct Stream {
        std::string name;
        std::weak_ptr<MusicFeed> feed;
        bool headWritten = false;
        std::optional<audio::MusicStream> stream;
    };
    void start();
    // The next effect to make, taken off the queues (under mutex_); false when none is left.
    bool takeNext(std::string& name, std::shared_ptr<ClipSlot>& slot, bool askedOnly);
    // A clip made, or given up (null): it reaches its voices.
    void deliver(ClipSlot& slot, std::shared_ptr<const MixClip> clip);
    void ask(const std::string& name, Entry& e);  // under mutex_
    // One piece of work, most urgent first; false when there was nothing to do.
    bool workOnce(const std::function<bool()>& goOn);
    bool makeEffect(const std::function<bool()>& goOn, bool askedOnly);
    bool serveMusic(const std::function<bool()>& goOn);
    bool makeSome(double seconds);  // false once nothing is left to do for now

    AudioBus bus_;
    TruePeakLimiter limiter_;
    audio::SoundBook book_;
    std::map<std::string, Entry> slots_;  // every clip of the book; the map itself never changes
    mutable std::mutex mutex_;
    std::condition_variable made_;       // waitUntilReady() waits for the last clip
    std::deque<std::string> asked_;       // effects asked for and not yet started, first asked first
    std::deque<std::string> unasked_;     // the effects to make when nothing is asked
    std::deque<std::string> toLevel_;     // loops to level, first asked first
    std::vector<std::shared_ptr<Stream>> streams_;
    std::atomic<size_t> waitingEffects_{0};  // asked effects not yet made: music gives way to them
    size_t missing_ = 0;                  // effects not made and loops not levelled
    bool threaded_ = false;
    // While suspended (on the frame loop's thread alone): the voices silent only because of it, for
    // wake() to let play on.
    std::set<VoiceId> held_;
    bool suspended_ = false;
    // The effect being made a slice at a time, and where it goes.
    struct Making {
        std::string name;
        std::shared_ptr<ClipSlot> slot;
        audio::ClipRendering job;
        bool asked = false;
    };
    std::optional<Making> making_;
#if PIMBO_THREADS
    void work(std::stop_token stop);
    std::condition_variable_any wake_;  // the worker waits for something to make
    std::jthread worker_;               // last: it starts once everything above is in place
#endif
};

}  // namespace pimbo::engine
