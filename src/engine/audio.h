#pragma once
// Sound: audio sources on objects play named clips through the audio system, which is the mixer
// in the window build and a recorder in headless runs.
#include <string>
#include <vector>

#include "engine/component.h"

namespace pimbo::engine {

using VoiceId = int;  // 0 = none

// Music loops are named "…Music"; every other clip is an effect.
inline bool isMusicClip(const std::string& clip) { return clip.size() > 5 && clip.ends_with("Music"); }

class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    // While suspended, music and looping clips start held (they play from their start at wake) and a
    // one-shot effect is not played at all (0): heard on coming back, a click belongs to nothing.
    virtual VoiceId play(const std::string& source, const std::string& clip, float volume, bool loop) = 0;
    virtual void pause(VoiceId v) = 0;
    virtual void resume(VoiceId v) = 0;
    virtual void stop(VoiceId v) = 0;
    // The voice's source is gone (its object removed, its scene left): a one-shot effect it started
    // plays on to its end, as a button's click that changed the scene should; music, looping clips and
    // a voice the source had paused stop as stop() does.
    virtual void release(VoiceId v) = 0;
    virtual bool isPlaying(VoiceId v) const = 0;
    virtual void setVolume(VoiceId v, float volume) = 0;
    virtual bool hasClip(const std::string& clip) const = 0;
    // The player's volumes of all music and of all effects (0 … 1; 0 and 0 when all is muted),
    // applied at once to the voices playing and to those played later.
    virtual void setGains(float music, float effects) = 0;
    // The window is hidden or has lost focus: every voice playing holds still; wake() lets on those
    // their sources have left playing. A source's pause, resume or stop meanwhile is kept: a voice
    // paused while suspended stays paused at wake, one resumed waits for wake. So it makes no
    // difference whether a game pauses its music before the sound is suspended or after.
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

    // A one-shot still sounding is let ring out (see AudioSystem::release); anything else stops.
    void onDestroy() override;

private:
    AudioSystem* system() const;
    VoiceId voice_ = 0;
    bool paused_ = false;
};

}  // namespace pimbo::engine
