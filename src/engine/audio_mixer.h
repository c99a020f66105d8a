#pragma once
// The window build's audio system on SDL2_mixer. Effects are synthesised when it opens; music loops
// are synthesised on a worker thread meanwhile, and the first play of one waits for it if needed.
#include <future>
#include <map>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "engine/audio/synth.h"

struct Mix_Chunk;

namespace pimbo::engine {

class MixerAudio : public AudioSystem {
public:
    // Returns null when no audio device can be opened.
    static std::unique_ptr<MixerAudio> open(const audio::SoundBook& book, float musicVolume, float effectsVolume);
    ~MixerAudio() override;

    VoiceId play(const std::string& source, const std::string& clip, float volume, bool loop) override;
    void pause(VoiceId v) override;
    void resume(VoiceId v) override;
    void stop(VoiceId v) override;
    bool isPlaying(VoiceId v) const override;
    void setVolume(VoiceId v, float volume) override;
    bool hasClip(const std::string& clip) const override;
    void setGains(float music, float effects) override;
    void suspend() override;
    void wake() override;

private:
    MixerAudio() = default;
    struct Clip {
        std::vector<int16_t> stereo;  // interleaved, in the device's format
        Mix_Chunk* chunk = nullptr;
        bool music = false;
    };
    Clip* clip(const std::string& name);
    int channelOf(VoiceId v) const;
    static Clip makeClip(const audio::Pcm& pcm, bool music);

    std::map<std::string, std::unique_ptr<Clip>> clips_;
    std::future<std::map<std::string, audio::Pcm>> pendingMusic_;
    std::map<int, VoiceId> channelVoice_;
    std::map<VoiceId, std::pair<int, float>> voices_;  // channel, music or effects gain
    std::map<VoiceId, std::pair<bool, float>> levels_;  // music or not, the source's volume
    std::vector<int> held_;                              // channels suspend() paused
    bool suspended_ = false;
    VoiceId next_ = 1;
    float musicVolume_ = 1, effectsVolume_ = 1;
};

}  // namespace pimbo::engine
