#pragma once
// The game's mix, without a device: voices of mono clips summed on a music bus and an effects bus,
// with headroom, then a soft limiter, so that no mix of clips ever reaches full scale. Every start
// of a sound is already silent (the clips begin at zero); every stop, pause, cut and volume step is
// a short ramp instead of a jump, and music stops over half a second.
//
// `BusAudio` is the audio system on top of it: it renders the sound book's clips at the mix's rate
// and is what the window build's mixer (audio_mixer.h) feeds to the device; tests drive it offline.
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio/synth.h"

namespace pimbo::engine {

struct MixClip {
    std::vector<float> samples;  // mono, -1..1, at the bus's rate
    bool music = false;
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

    explicit AudioBus(int sampleRate);
    int sampleRate() const { return rate_; }
    void setBusVolumes(float music, float effects);

    VoiceId play(std::shared_ptr<const MixClip> clip, float volume, bool loop);
    void pause(VoiceId v);
    void resume(VoiceId v);
    void stop(VoiceId v);
    bool isPlaying(VoiceId v) const;
    void setVolume(VoiceId v, float volume);
    size_t voiceCount() const;  // including voices still fading out
    std::vector<VoiceId> playingVoices() const;  // playing now (not paused, not stopping)

    // Mixes the next `frames` mono samples into `out` (overwriting it).
    void render(float* out, size_t frames);
    MixStats stats() const;

private:
    enum class State { Playing, Pausing, Paused, Stopping };
    struct Voice {
        std::shared_ptr<const MixClip> clip;
        size_t pos = 0;
        bool loop = false;
        State state = State::Playing;
        float volume = 1.0f;  // asked for
        float level = 0.0f;   // now, ramping towards the target
        float step = 0.0f;    // per sample
    };
    float target(const Voice& v) const;
    void rampTo(Voice& v, float to, double seconds);

    mutable std::mutex mutex_;
    int rate_;
    float musicVolume_ = 1.0f, effectsVolume_ = 1.0f;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
    double limiterGain_ = 1.0;
    double release_;
    MixStats stats_;
};

// The audio system that plays through an AudioBus: effects are rendered when it is made, music
// loops on a worker thread meanwhile (the first play of one waits for it if needed).
class BusAudio : public AudioSystem {
public:
    BusAudio(const audio::SoundBook& book, int sampleRate, float musicVolume, float effectsVolume);
    ~BusAudio() override;

    VoiceId play(const std::string& source, const std::string& clip, float volume, bool loop) override;
    void pause(VoiceId v) override { bus_.pause(v); }
    void resume(VoiceId v) override { bus_.resume(v); }
    void stop(VoiceId v) override { bus_.stop(v); }
    bool isPlaying(VoiceId v) const override { return bus_.isPlaying(v); }
    void setVolume(VoiceId v, float volume) override { bus_.setVolume(v, volume); }
    bool hasClip(const std::string& clip) const override;
    void setGains(float music, float effects) override { bus_.setBusVolumes(music, effects); }
    // Every voice playing holds still; wake() lets exactly those play on.
    void suspend() override;
    void wake() override;

    AudioBus& bus() { return bus_; }
    void render(float* out, size_t frames) { bus_.render(out, frames); }

    static std::shared_ptr<MixClip> toMixClip(const audio::Pcm& pcm, bool music);

private:
    std::shared_ptr<const MixClip> clip(const std::string& name);

    AudioBus bus_;
    std::map<std::string, std::shared_ptr<const MixClip>> clips_;
    std::vector<std::string> musicNames_;
    std::future<std::map<std::string, std::shared_ptr<const MixClip>>> pendingMusic_;
    std::vector<VoiceId> held_;  // what suspend() paused, for wake() to let play on
    bool suspended_ = false;
};

}  // namespace pimbo::engine
