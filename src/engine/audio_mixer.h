#pragma once
// The window build's audio system: the game's mix (audio_bus.h) fed to the sound device through
// SDL2_mixer. The device is asked for 44.1 kHz stereo; what it really gives (Mix_QuerySpec) is what
// the clips are rendered for and what the mix is written in.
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

class MixerAudio : public BusAudio {
public:
    // Returns null when no audio device can be opened.
    static std::unique_ptr<MixerAudio> open(const audio::SoundBook& book, float musicVolume, float effectsVolume);
    ~MixerAudio() override;

    const DeviceFormat& device() const { return device_; }

private:
    MixerAudio(const audio::SoundBook& book, const DeviceFormat& device, float musicVolume, float effectsVolume)
        : BusAudio(book, device.rate, musicVolume, effectsVolume), device_(device) {}
    static void fill(void* self, uint8_t* stream, int bytes);

    DeviceFormat device_;
    std::vector<float> scratch_;
};

}  // namespace pimbo::engine
