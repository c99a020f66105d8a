/*
 * Plays synthesised clips through SDL2_mixer and maps voice ids to its reusable channels. Opening
 * renders the effects at once and hands the music to a worker; play fetches the clip, starts it on
 * a free channel and records the voice. Later calls on a voice find its channel through channelOf.
 * A voice's own volume is stored apart from the music or effects gain, so either can change
 * without losing the other.
 */
#include "engine/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/log.h"

namespace pimbo::engine {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 32;
// The suffix needs something before it: a name that is just "Music" counts as an effect.
bool isMusicName(const std::string& name) { return name.size() > 5 && name.ends_with("Music"); }
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::open(const audio::SoundBook& book, float musicVolume, float effectsVolume) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        platform::log(std::string("no sound: ") + Mix_GetError());
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<MixerAudio> audio(new MixerAudio());
    audio->musicVolume_ = musicVolume;
    audio->effectsVolume_ = effectsVolume;
    std::vector<std::string> music;
    for (const std::string& name : book.names()) {
        if (isMusicName(name)) {
            music.push_back(name);
            continue;
        }
        audio->clips_[name] = std::make_unique<Clip>(makeClip(book.render(name, kRate), false));
    }
    // The lambda copies the book and the names, so the worker does not need the caller's book to
    // stay alive, and it fills only its own map, not clips_.
    audio->pendingMusic_ = std::async(std::launch::async, [book, music] {
        std::map<std::string, audio::Pcm> out;
        for (const auto& name : music) out[name] = book.render(name, kRate);
        return out;
    });
    return audio;
}

MixerAudio::~MixerAudio() {
    // Playback halts on every channel before the chunks are freed, and they are freed before the
    // mixer closes.
    Mix_HaltChannel(-1);
    if (pendingMusic_.valid()) pendingMusic_.wait();
    for (auto& [name, c] : clips_)
        if (c->chunk) Mix_FreeChunk(c->chunk);
    Mix_CloseAudio();
}

MixerAudio::Clip MixerAudio::makeClip(const audio::Pcm& pcm, bool music) {
    Clip c;
    c.music = music;
    c.stereo.reserve(pcm.samples.size() * 2);
    for (int16_t s : pcm.samples) {
        c.stereo.push_back(s);
        c.stereo.push_back(s);
    }
    return c;
}

MixerAudio::Clip* MixerAudio::clip(const std::string& name) {
    // get() blocks until the worker is done and leaves the future invalid, so this merge happens
    // once. Any name not found in clips_ triggers it, even one that is not music.
    if (clips_.find(name) == clips_.end() && pendingMusic_.valid()) {
        for (auto& [n, pcm] : pendingMusic_.get()) clips_[n] = std::make_unique<Clip>(makeClip(pcm, true));
    }
    auto it = clips_.find(name);
    if (it == clips_.end()) return nullptr;
    Clip& c = *it->second;
    // The chunk points into c.stereo without copying it, so the vector must stay unchanged while
    // the chunk exists. An empty clip gets no chunk, and play then returns 0.
    if (!c.chunk && !c.stereo.empty())
        c.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c.stereo.data()),
                                    static_cast<Uint32>(c.stereo.size() * sizeof(int16_t)));
    return &c;
}

bool MixerAudio::hasClip(const std::string& name) const {
    return clips_.count(name) > 0 || isMusicName(name);
}

// Returns -1 once a channel has passed to another voice. If voice 1 ends on channel 0 and voice 2
// starts there, channelVoice_[0] is 2, so stopping voice 1 does not cut off voice 2.
int MixerAudio::channelOf(VoiceId v) const {
    auto it = voices_.find(v);
    if (it == voices_.end()) return -1;
    auto owner = channelVoice_.find(it->second.first);
    return owner != channelVoice_.end() && owner->second == v ? it->second.first : -1;
}

VoiceId MixerAudio::play(const std::string&, const std::string& name, float volume, bool loop) {
    Clip* c = clip(name);
    if (!c || !c->chunk) return 0;
    int channel = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
    if (channel < 0) return 0;
    VoiceId id = next_++;
    float gain = c->music ? musicVolume_ : effectsVolume_;
    voices_[id] = {channel, gain};
    levels_[id] = {c->music, volume};
    channelVoice_[channel] = id;
    // SDL2_mixer volumes run from 0 to 128: volume 0.5 with gain 0.5 gives 32.
    Mix_Volume(channel, static_cast<int>(std::clamp(volume * gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    return id;
}

void MixerAudio::pause(VoiceId v) {
    if (int ch = channelOf(v); ch >= 0) Mix_Pause(ch);
}

void MixerAudio::resume(VoiceId v) {
    if (int ch = channelOf(v); ch >= 0) Mix_Resume(ch);
}

void MixerAudio::stop(VoiceId v) {
    if (int ch = channelOf(v); ch >= 0) {
        Mix_HaltChannel(ch);
        channelVoice_.erase(ch);
    }
    voices_.erase(v);
    levels_.erase(v);
}

bool MixerAudio::isPlaying(VoiceId v) const {
    int ch = channelOf(v);
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

void MixerAudio::setVolume(VoiceId v, float volume) {
    auto it = voices_.find(v);
    if (it == voices_.end()) return;
    // Stored without the gain, because setGains multiplies it by the new one.
    levels_[v].second = volume;
    // The music or effects gain chosen at play time stays on the voice.
    if (int ch = channelOf(v); ch >= 0)
        Mix_Volume(ch, static_cast<int>(std::clamp(volume * it->second.second, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerAudio::setGains(float music, float effects) {
    musicVolume_ = std::clamp(music, 0.0f, 1.0f);
    effectsVolume_ = std::clamp(effects, 0.0f, 1.0f);
    for (auto& [id, voice] : voices_) {
        auto level = levels_.find(id);
        if (level == levels_.end()) continue;
        voice.second = level->second.first ? musicVolume_ : effectsVolume_;
        if (int ch = channelOf(id); ch >= 0)
            Mix_Volume(ch, static_cast<int>(std::clamp(level->second.second * voice.second, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
}

void MixerAudio::suspend() {
    if (suspended_) return;
    suspended_ = true;
    // Channels that are already paused stay out of held_, so wake does not start a voice that was
    // paused on its own.
    for (const auto& [ch, id] : channelVoice_)
        if (Mix_Playing(ch) && !Mix_Paused(ch)) {
            Mix_Pause(ch);
            held_.push_back(ch);
        }
}

void MixerAudio::wake() {
    if (!suspended_) return;
    suspended_ = false;
    for (int ch : held_) Mix_Resume(ch);
    held_.clear();
}

}  // namespace pimbo::engine
