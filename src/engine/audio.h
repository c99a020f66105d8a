#pragma once
// Sound: audio sources on objects play named clips through the audio system, which is the mixer
// in the window build and a recorder in headless runs.
#include <string>
#include <vector>

#include "engine/component.h"

namespace pimbo::engine {

using VoiceId = int;  // 0 = none

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual VoiceId play(const std::string& source, const std::string& clip, float volume, bool loop) = 0;
    virtual void pause(VoiceId v) = 0;
    virtual void resume(VoiceId v) = 0;
    virtual void stop(VoiceId v) = 0;
    virtual bool isPlaying(VoiceId v) const = 0;
    virtual void setVolume(VoiceId v, float volume) = 0;
    virtual bool hasClip(const std::string& clip) const = 0;
    // The player's volumes of all music and of all effects (0 … 1; 0 and 0 when all is muted),
    // applied at once to the voices playing and to those played later.
    virtual void setGains(float music, float effects) = 0;
    // The window is hidden or has lost focus: every voice playing holds still; wake() lets exactly
    // those go on (a voice its source paused stays paused).
    virtual void suspend() = 0;
    virtual void wake() = 0;
    // Once a frame, on the frame loop: work that a build without threads does between frames.
    virtual void update() {}
};

// What a headless run heard: every play, pause, resume and stop, in order.
struct AudioEvent {
    std::string action;  // "play", "pause", "resume", "stop" (suspend and wake show as pause and resume)
    std::string source;
    std::string clip;
};

class AudioSource : public Component {
public:
    AudioSource() = default;
    explicit AudioSource(std::string c, float v = 1.0f, bool l = false) : clip(std::move(c)), volume(v), loop(l) {}
    std::string clip;
    float volume = 1.0f;
    bool loop = false;

    // Plays the clip; one still playing on this source is cut off.
    void play();
    void playClip(const std::string& c) {
        clip = c;
        play();
    }
    void pause();
    void resume();
    void stop();
    bool isPlaying() const;
    void setVolume(float v);

    void onDestroy() override { stop(); }

private:
    AudioSystem* system() const;
    VoiceId voice_ = 0;
    bool paused_ = false;
};

}  // namespace pimbo::engine
