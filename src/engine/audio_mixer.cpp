#include "engine/audio_mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log.h"

namespace pimbo::engine {

namespace {

template <typename T>
void writeAs(const float* mono, size_t frames, int channels, uint8_t* out, T (*convert)(float), bool swap) {
    for (size_t i = 0; i < frames; ++i) {
        T v = convert(std::clamp(mono[i], -1.0f, 1.0f));
        if (swap) {
            uint8_t b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            std::reverse(b, b + sizeof(T));
            std::memcpy(&v, b, sizeof(T));
        }
        for (int c = 0; c < channels; ++c) std::memcpy(out + (i * channels + c) * sizeof(T), &v, sizeof(T));
    }
}

int16_t toS16(float x) { return static_cast<int16_t>(std::lround(x * 32767.0f)); }
uint16_t toU16(float x) { return static_cast<uint16_t>(std::lround(x * 32767.0f) + 32768); }
int32_t toS32(float x) { return static_cast<int32_t>(std::lround(static_cast<double>(x) * 2147483647.0)); }
float toF32(float x) { return x; }
int8_t toS8(float x) { return static_cast<int8_t>(std::lround(x * 127.0f)); }
uint8_t toU8(float x) { return static_cast<uint8_t>(std::lround(x * 127.0f) + 128); }

}  // namespace

bool writeDeviceSamples(const float* mono, size_t frames, const DeviceFormat& f, uint8_t* out) {
    const bool swap = SDL_AUDIO_ISBIGENDIAN(f.format) != (SDL_BYTEORDER == SDL_BIG_ENDIAN);
    const int bits = SDL_AUDIO_BITSIZE(f.format);
    const int ch = std::max(1, f.channels);
    if (SDL_AUDIO_ISFLOAT(f.format) && bits == 32) writeAs<float>(mono, frames, ch, out, toF32, swap);
    else if (bits == 32 && SDL_AUDIO_ISSIGNED(f.format)) writeAs<int32_t>(mono, frames, ch, out, toS32, swap);
    else if (bits == 16 && SDL_AUDIO_ISSIGNED(f.format)) writeAs<int16_t>(mono, frames, ch, out, toS16, swap);
    else if (bits == 16) writeAs<uint16_t>(mono, frames, ch, out, toU16, swap);
    else if (bits == 8 && SDL_AUDIO_ISSIGNED(f.format)) writeAs<int8_t>(mono, frames, ch, out, toS8, false);
    else if (bits == 8) writeAs<uint8_t>(mono, frames, ch, out, toU8, false);
    else return false;
    return true;
}

std::unique_ptr<MixerAudio> MixerAudio::open(const audio::SoundBook& book, float musicVolume, float effectsVolume) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        platform::log(std::string("no sound: ") + Mix_GetError());
        return nullptr;
    }
    // The device may have given another rate or channel count than asked for.
    DeviceFormat device;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || rate < 8000 || rate > 192000 || channels < 1) {
        platform::log("no sound: the device reports no usable format");
        Mix_CloseAudio();
        return nullptr;
    }
    device.rate = rate;
    device.format = format;
    device.channels = channels;
    uint8_t probe[64];
    const float silence = 0.0f;
    if (!writeDeviceSamples(&silence, 1, device, probe)) {
        platform::log("no sound: the device's sample format is not supported");
        Mix_CloseAudio();
        return nullptr;
    }
    std::unique_ptr<MixerAudio> audio(new MixerAudio(book, device, musicVolume, effectsVolume));
    Mix_HookMusic(&MixerAudio::fill, audio.get());
    return audio;
}

MixerAudio::~MixerAudio() {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
}

void MixerAudio::fill(void* self, uint8_t* stream, int bytes) {
    auto* a = static_cast<MixerAudio*>(self);
    const DeviceFormat& d = a->device_;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(d.format) / 8) * std::max(1, d.channels);
    const size_t frames = static_cast<size_t>(bytes) / frameBytes;
    if (a->scratch_.size() < frames) a->scratch_.resize(frames);
    a->render(a->scratch_.data(), frames);
    writeDeviceSamples(a->scratch_.data(), frames, d, stream);
}

}  // namespace pimbo::engine
