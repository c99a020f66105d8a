#pragma once
// The window build's audio system: the game's mix (audio_bus.h) fed to the sound device, which SDL
// calls back on its own audio thread for every buffer. The device is asked for 44.1 kHz stereo;
// what it really gives (rate, channels, sample format) is what the clips are made for and what the
// mix is written in.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio_bus.h"

namespace pimbo::engine {

struct DeviceFormat {
    int rate = 44100;
    uint16_t format = 0;  // an SDL audio format
    int channels = 2;
};

// Writes mono samples (-1..1) to every channel of a device buffer in the given format. Returns
// false, leaving silence, for a format it does not know.
bool writeDeviceSamples(const float* mono, size_t frames, const DeviceFormat& f, uint8_t* out);

class DeviceAudio : public BusAudio {
public:
    // Frames per device buffer asked for: under 12 ms at 44.1 kHz, so a sound is heard within a
    // frame or so of the one that started it, closing the device (SDL lets its last two buffers play
    // out first) takes a couple of dozen milliseconds, and a busy desktop still has room not to
    // crackle (half of that crackles sooner under load). A device that cannot go that low gives a
    // larger buffer, and the mix fills whatever it asks for.
    // A browser mixes on the page's one thread, between frames, so it gets a longer buffer there.
#ifdef __EMSCRIPTEN__
    static constexpr int kBufferFrames = 2048;
#else
    static constexpr int kBufferFrames = 512;
#endif

    // Returns null when no audio device can be opened.
    static std::unique_ptr<DeviceAudio> open(const audio::SoundBook& book, float musicVolume, float effectsVolume);
    // Closes the device first, so that its thread no longer reads the mix.
    ~DeviceAudio() override;

    const DeviceFormat& device() const { return device_; }

private:
    // What the device's callback reaches; it points at the audio once the audio is made, and the
    // device is started only then.
    struct Link {
        DeviceAudio* audio = nullptr;
    };
    DeviceAudio(const audio::SoundBook& book, const DeviceFormat& device, uint32_t id, std::unique_ptr<Link> link,
                float musicVolume, float effectsVolume);
    static void fill(void* link, uint8_t* stream, int bytes);

    DeviceFormat device_;
    uint32_t id_;  // SDL_AudioDeviceID
    std::unique_ptr<Link> link_;
    std::vector<float> scratch_;
};

}  // namespace pimbo::engine
