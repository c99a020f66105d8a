/*
 * Imitates playback with a clock instead of a device: each voice stores when it started and how
 * long its clip is, and isPlaying works out from these whether it would still sound. Calls that
 * change nothing, such as pausing a paused voice or stopping an unknown one, leave no event.
 */
#include "engine/audio_recorder.h"

namespace pimbo::engine {

AudioRecorder::AudioRecorder(std::function<double(const std::string&)> clipSeconds, std::function<double()> now)
    : clipSeconds_(std::move(clipSeconds)), now_(std::move(now)) {}

VoiceId AudioRecorder::play(const std::string& source, const std::string& clip, float volume, bool loop) {
    events_.push_back({"play", source, clip});
    VoiceId id = next_++;
    voices_[id] = {source, clip, volume, loop, false, now_(), clipSeconds_(clip)};
    return id;
}

void AudioRecorder::pause(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end() || it->second.paused) return;
    events_.push_back({"pause", it->second.source, it->second.clip});
    it->second.paused = true;
    // Banks the time played so far; resume restarts startedAt. A 2 s clip started at 10, paused at
    // 10.5 and resumed at 20 has played 0.5 + 1 = 1.5 s at 21 and counts as over from 21.5.
    it->second.playedBeforePause += now_() - it->second.startedAt;
}

void AudioRecorder::resume(VoiceId v) {
    auto it = voices_.find(v);
    if (it == voices_.end() || !it->second.paused) return;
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

bool AudioRecorder::isPlaying(VoiceId v) const {
    auto it = voices_.find(v);
    if (it == voices_.end() || it->second.paused) return false;
    const Voice& voice = it->second;
    if (voice.loop) return true;
    return voice.playedBeforePause + (now_() - voice.startedAt) < voice.length;
}

void AudioRecorder::setVolume(VoiceId v, float volume) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second.volume = volume;
}

void AudioRecorder::suspend() {
    if (suspended_) return;
    suspended_ = true;
    for (auto& [id, voice] : voices_)
        if (!voice.paused) {
            // Going through pause() logs an event for each voice and banks its time.
            pause(id);
            held_.push_back(id);
        }
}

void AudioRecorder::wake() {
    if (!suspended_) return;
    suspended_ = false;
    // A voice stopped while suspended is no longer in voices_, so resume ignores its id.
    for (VoiceId id : held_) resume(id);
    held_.clear();
}

float AudioRecorder::volume(VoiceId v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? 0.0f : it->second.volume;
}

}  // namespace pimbo::engine
