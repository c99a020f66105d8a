#include "engine/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/log.h"

namespace pimbo::engine {

namespace {

// Copies each mono sample to every channel: in 16-bit stereo, frame 3, channel 1 lands at byte (3
// * 2 + 1) * 2 = 14. Clamping comes first because the integer conversions would overflow outside
// -1..1. memcpy is used because a byte buffer promises no alignment for T.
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

// Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
int16_t toS16(float x) { return static_cast<int16_t>(std::lround(x * 32767.0f)); }
// Unsigned formats have silence in the middle: 0.0 gives 32768 and -1.0 gives 1.
uint16_t toU16(float x) { return static_cast<uint16_t>(std::lround(x * 32767.0f) + 32768); }
// Worked out in double, because as a float 2147483647 rounds up to 2147483648 and 1.0 would
// overflow.
int32_t toS32(float x) { return static_cast<int32_t>(std::lround(static_cast<double>(x) * 2147483647.0)); }
float toF32(float x) { return x; }
int8_t toS8(float x) { return static_cast<int8_t>(std::lround(x * 127.0f)); }
uint8_t toU8(float x) { return static_cast<uint8_t>(std::lround(x * 127.0f) + 128); }

}  // namespace

bool writeDeviceSamples(const float* mono, size_t frames, const DeviceFormat& f, uint8_t* out) {
    const bool swap = SDL_AUDIO_ISBIGENDIAN(f.format) != (SDL_BYTEORDER == SDL_BIG_ENDIAN);
    const int bits = SDL_AUDIO_BITSIZE(f.format);
    const int ch = std::max(1, f.channels);
    // Float is tested first: SDL marks its float format as signed too, so the 32-bit integer
    // branch would otherwise take it.
    if (SDL_AUDIO_ISFLOAT(f.format) && bits == 32) writeAs<float>(mono, frames, ch, out, toF32, swap);
    else if (bits == 32 && SDL_AUDIO_ISSIGNED(f.format)) writeAs<int32_t>(mono, frames, ch, out, toS32, swap);
    else if (bits == 16 && SDL_AUDIO_ISSIGNED(f.format)) writeAs<int16_t>(mono, frames, ch, out, toS16, swap);
    else if (bits == 16) writeAs<uint16_t>(mono, frames, ch, out, toU16, swap);
    else if (bits == 8 && SDL_AUDIO_ISSIGNED(f.format)) writeAs<int8_t>(mono, frames, ch, out, toS8, false);
    else if (bits == 8) writeAs<uint8_t>(mono, frames, ch, out, toU8, false);
    else return false;
    return true;
}

namespace {
// Whether the machine may have anywhere to play sound: a sound server's socket, a sound card, or a
// driver the player named. Without any, SDL's audio start only probes (and its ALSA backend leaves
// a watching thread that holds up the game's exit by up to a tenth of a second).
bool maySound() {
#ifdef __EMSCRIPTEN__
    return true;  // a page always has Web Audio; it sounds once the player's first tap unlocks it
#endif
    for (const char* named : {"SDL_AUDIODRIVER", "SDL_AUDIO_DRIVER", "PULSE_SERVER"})
        if (const char* v = SDL_getenv(named); v && *v) return true;
    std::error_code ec;
    if (const char* run = SDL_getenv("XDG_RUNTIME_DIR"); run && *run)
        for (const char* socket : {"pulse/native", "pipewire-0"})
            if (std::filesystem::exists(std::filesystem::path(run) / socket, ec)) return true;
    for (const char* device : {"/dev/snd", "/dev/dsp"})
        if (std::filesystem::exists(device, ec)) return true;
    return false;
}
}  // namespace

std::unique_ptr<DeviceAudio> DeviceAudio::open(const audio::SoundBook& book, float musicVolume, float effectsVolume) {
    if (!maySound()) {
        platform::log("no sound: this machine has no sound device");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platform::log(std::string("no sound: ") + SDL_GetError());
        return nullptr;
    }
    // SDL wants the callback's data when the device is opened, but the audio object needs the rate
    // the device reports. The link bridges the two and is pointed at the object later.
    auto link = std::make_unique<Link>();
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &DeviceAudio::fill;
    want.userdata = link.get();
    // The device may give another rate, channel count, sample format or buffer size than asked for;
    // the mix is made for what it gives. It starts paused: nothing calls back until it is started.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (id == 0) {
        platform::log(std::string("no sound: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto fail = [&](const char* why) {
        platform::log(std::string("no sound: ") + why);
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    };
    // The sound book refuses to render outside these rates, so no clip could be made.
    if (have.freq < 8000 || have.freq > 192000 || have.channels < 1) return fail("the device reports no usable format");
    const DeviceFormat device{have.freq, have.format, have.channels};
    uint8_t probe[64];
    const float silence = 0.0f;
    // The channel test must come first: it bounds the trial frame to 8 channels of 4 bytes, 32 of
    // the 64 in probe.
    if (have.channels > 8 || !writeDeviceSamples(&silence, 1, device, probe))
        return fail("the device's sample format is not supported");
    // Taken before ownership moves into the object. The link stays at the same address, so the
    // pointer SDL holds remains valid.
    Link* reach = link.get();
    std::unique_ptr<DeviceAudio> audio(new DeviceAudio(book, device, id, std::move(link), musicVolume, effectsVolume));
    // The lock keeps the callback out while the pointer is set. Starting the device comes last,
    // since the callback uses the pointer without a null test.
    SDL_LockAudioDevice(id);
    reach->audio = audio.get();
    SDL_UnlockAudioDevice(id);
    SDL_PauseAudioDevice(id, 0);
    return audio;
}

// The base class gets the device's rate, so clips are synthesised at it and the callback needs no
// resampling.
DeviceAudio::DeviceAudio(const audio::SoundBook& book, const DeviceFormat& device, uint32_t id, std::unique_ptr<Link> link,
                         float musicVolume, float effectsVolume)
    : BusAudio(book, device.rate, musicVolume, effectsVolume), device_(device), id_(id), link_(std::move(link)) {}

DeviceAudio::~DeviceAudio() {
    stopWorking();
    // Closing ends the callbacks, so it must happen here, before the scratch buffer, the link and
    // the bus they use are destroyed.
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceAudio::fill(void* link, uint8_t* stream, int bytes) {
    // Set before the device was started, and a paused device does not call back.
    DeviceAudio* a = static_cast<Link*>(link)->audio;
    const DeviceFormat& d = a->device_;
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(d.format) / 8) * std::max(1, d.channels);
    const size_t frames = static_cast<size_t>(bytes) / frameBytes;
    if (a->scratch_.size() < frames) a->scratch_.resize(frames);
    a->renderOutput(a->scratch_.data(), frames);
    writeDeviceSamples(a->scratch_.data(), frames, d, stream);
}

}  // namespace pimbo::engine
