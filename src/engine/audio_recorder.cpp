#include "engine/audio_recorder.h"

#include <SDL.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/audio_device.h"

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

// ---------------------------------------------------------------- MixRecording

std::unique_ptr<MixRecording> MixRecording::open(const audio::SoundBook& book, const std::string& path, float musicVolume,
                                                 float effectsVolume, std::function<double()> now, std::string& why) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<MixRecording> r(new MixRecording(book, f, musicVolume, effectsVolume, std::move(now)));
    r->writeHeader();
    if (std::ferror(f)) {
        why = "it cannot be written";
        return nullptr;
    }
    return r;
}

MixRecording::MixRecording(const audio::SoundBook& book, std::FILE* file, float musicVolume, float effectsVolume,
                           std::function<double()> now)
    : BusAudio(book, kRate, musicVolume, effectsVolume, NoWorker{}), file_(file), now_(std::move(now)) {}

MixRecording::~MixRecording() {
    writeHeader();  // now with the length
    std::fclose(file_);
}

void MixRecording::writeHeader() {
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(frames_ * 4, 0xFFFFFFF0u - 36));
    auto u32 = [](uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    };
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                     1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a'};
    u32(h + 4, 36 + data);
    u32(h + 24, kRate);
    u32(h + 28, kRate * 4);
    u32(h + 40, data);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fseek(file_, 0, SEEK_END);
}

void MixRecording::update() {
    makeEverythingAsked();
    const auto due = static_cast<uint64_t>(std::max(0.0, std::floor(now_() * kRate + 0.5)));
    if (due <= frames_) return;
    const size_t n = static_cast<size_t>(due - frames_);
    mono_.resize(n);
    stereo_.resize(n * 2);
    renderOutput(mono_.data(), n);
    writeDeviceSamples(mono_.data(), n, DeviceFormat{kRate, AUDIO_S16LSB, 2}, reinterpret_cast<uint8_t*>(stereo_.data()));
    std::fwrite(stereo_.data(), sizeof(int16_t), stereo_.size(), file_);
    frames_ = due;
}

}  // namespace pimbo::engine
