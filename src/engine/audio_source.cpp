#include "engine/audio.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace pimbo::engine {

AudioSystem* AudioSource::system() const { return engine().services().audio; }

void AudioSource::play() {
    AudioSystem* audio = system();
    if (!audio) return;
    // Without this stop, the old voice would play on with no id left here to control it.
    if (voice_) audio->stop(voice_);
    voice_ = audio->play(gameObject().name(), clip, volume, loop);
    paused_ = false;
}

void AudioSource::pause() {
    if (auto* audio = system(); audio && voice_) {
        audio->pause(voice_);
        paused_ = true;
    }
}

void AudioSource::resume() {
    if (auto* audio = system(); audio && voice_ && paused_) {
        audio->resume(voice_);
        paused_ = false;
    }
}

void AudioSource::stop() {
    if (auto* audio = system(); audio && voice_) {
        audio->stop(voice_);
        voice_ = 0;
        paused_ = false;
    }
}

void AudioSource::onDestroy() {
    if (auto* audio = system(); audio && voice_) {
        audio->release(voice_);
        voice_ = 0;
        paused_ = false;
    }
}

bool AudioSource::isPlaying() const {
    auto* audio = system();
    return audio && voice_ && !paused_ && audio->isPlaying(voice_);
}

void AudioSource::setVolume(float v) {
    volume = v;
    if (auto* audio = system(); audio && voice_) audio->setVolume(voice_, v);
}

}  // namespace pimbo::engine
