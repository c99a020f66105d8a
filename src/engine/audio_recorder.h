#pragma once
// The headless audio system: no device; it records every play, pause, resume and stop so tests can
// check what sounded where. A clip counts as playing for its length (loops until stopped). It holds
// and lets go of voices on suspend() and wake() as the window build's mix does.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_bus.h"

namespace pimbo::engine {

class AudioRecorder : public AudioSystem {
public:
    // `clipSeconds` gives a clip's length (0 when unknown); `now` the unscaled clock in seconds.
    AudioRecorder(std::function<double(const std::string&)> clipSeconds, std::function<double()> now);

    VoiceId play(const std::string& source, const std::string& clip, float volume, bool loop) override;
    void pause(VoiceId v) override;
    void resume(VoiceId v) override;
    void stop(VoiceId v) override;
    void release(VoiceId v) override;
    bool isPlaying(VoiceId v) const override;
    void setVolume(VoiceId v, float volume) override;
    bool hasClip(const std::string& clip) const override { return clipSeconds_(clip) > 0; }
    void setGains(float music, float effects) override {
        musicGain_ = music;
        effectsGain_ = effects;
    }
    void suspend() override;
    void wake() override;
    float musicGain() const { return musicGain_; }
    float effectsGain() const { return effectsGain_; }
    bool suspended() const { return suspended_; }

    const std::vector<AudioEvent>& events() const { return events_; }
    void clear() { events_.clear(); }
    float volume(VoiceId v) const;

private:
    struct Voice {
        std::string source, clip;
        float volume;
        bool loop, paused = false;
        bool held = false;      // paused by suspend() alone: wake() lets it on
        bool released = false;  // its source is gone; it goes once played out
        double startedAt, length, playedBeforePause = 0;
        bool oneShot() const { return !loop && !isMusicClip(clip); }
    };
    void hold(VoiceId v);
    void forgetPlayedOut();
    std::function<double(const std::string&)> clipSeconds_;
    std::function<double()> now_;
    std::map<VoiceId, Voice> voices_;
    std::vector<AudioEvent> events_;
    VoiceId next_ = 1;
    float musicGain_ = 1, effectsGain_ = 1;
    bool suspended_ = false;
};

// A headless run's mix written to a WAV file (16-bit stereo, 44.1 kHz) exactly as the sound device
// would get it: the same mix and limiter, both channels alike. Each frame it mixes up to the run's
// clock; before that, every clip and loop asked for is made, so the file does not depend on how fast
// the machine is (no effect is ever late or dropped, as one can be on a busy device).
class MixRecording : public BusAudio {
public:
    static constexpr int kRate = 44100;
    // Null, with the reason in `why`, when the file cannot be written.
    static std::unique_ptr<MixRecording> open(const audio::SoundBook& book, const std::string& path, float musicVolume,
                                              float effectsVolume, std::function<double()> now, std::string& why);
    ~MixRecording() override;  // finishes the file
    void update() override;
    uint64_t frames() const { return frames_; }

private:
    MixRecording(const audio::SoundBook& book, std::FILE* file, float musicVolume, float effectsVolume,
                 std::function<double()> now);
    void writeHeader();
    std::FILE* file_;
    std::function<double()> now_;
    uint64_t frames_ = 0;
    std::vector<float> mono_;
    std::vector<int16_t> stereo_;
};

}  // namespace pimbo::engine
