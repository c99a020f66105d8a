#include "engine/audio_recorder.h"

namespace pimbo::engine {

AudioRecorder::AudioRecorder(std::function<double(const std::string&)> clipSeconds, std::function<double()> now)
    : clipSeconds_(std::move(clipSeconds)), now_(std::move(now)) {}

VoiceId AudioRecorder::play(const std::string& source, const std::string& clip, float volume, bool loop) {
    if (suspended_ && !loop && !isMusicClip(clip)) return 0;
    forgetPlayedOut();
    events_.push_back({"play", source, clip});
    VoiceId id = next_++;
    voices_[id] = {source, clip, volume, loop, false, false, false, now_(), clipSeconds_(clip)};
    if (suspended_) hold(id);
    return id;
}

void AudioRecorder::hold(VoiceId v) {
    pause(v);
    voices_.at(v).held = true;
}

void AudioRecorder::pause(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    Voice& voice = it->second;
    if (voice.held) {
        voice.held = false;  // silent already; now it stays so at wake
        return;
    }
    if (voice.paused) return;
    events_.push_back({"pause", voice.source, voice.clip});
    voice.paused = true;
    voice.playedBeforePause += now_() - voice.startedAt;
}

void AudioRecorder::resume(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end() || !it->second.paused || it->second.held) return;
    if (suspended_) {
        it->second.held = true;  // plays on at wake
        return;
    }
    events_.push_back({"resume", it->second.source, it->second.clip});
    it->second.paused = false;
    it->second.startedAt = now_();
}

void AudioRecorder::stop(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    events_.push_back({"stop", it->second.source, it->second.clip});
    voices_.erase(it);
}

void AudioRecorder::release(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    Voice& voice = it->second;
    if (voice.oneShot() && (!voice.paused || voice.held)) voice.released = true;
    else stop(v);
}

bool AudioRecorder::isPlaying(VoiceId v) const {
    auto it = voices_.find(v);
    if (it == voices_.end() || it->second.paused) return false;
    const Voice& voice = it->second;
    if (voice.loop) return true;
    return voice.playedBeforePause + (now_() - voice.startedAt) < voice.length;
}

void AudioRecorder::forgetPlayedOut() {
    std::erase_if(voices_, [this](const auto& entry) {
        const auto& [id, voice] = entry;
        return voice.released && !voice.paused && !isPlaying(id);
    });
}

void AudioRecorder::setVolume(VoiceId v, float volume) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.volume = volume;
}

void AudioRecorder::suspend() {
    if (suspended_) return;
    suspended_ = true;
    for (auto& [id, voice] : voices_)
        if (isPlaying(id)) hold(id);
}

void AudioRecorder::wake() {
    if (!suspended_) return;
    suspended_ = false;
    for (auto& [id, voice] : voices_)
        if (voice.held) {
            voice.held = false;
            resume(id);
        }
}

float AudioRecorder::volume(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

}  // namespace pimbo::engine
