/*
 * Writes a clip to disk as a 44-byte header followed by its samples, each number split into bytes
 * by hand so that the result is little-endian on any machine.
 */
#include "engine/audio/wav.h"

#include <cstdint>
#include <fstream>

namespace pimbo::audio {

namespace {
void put16(std::ofstream& o, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    o.write(b, 2);
}
void put32(std::ofstream& o, uint32_t v) {
    put16(o, static_cast<uint16_t>(v & 0xffff));
    put16(o, static_cast<uint16_t>(v >> 16));
}
}  // namespace

bool writeWav(const std::string& path, const Pcm& pcm) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    if (!o) return false;
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.samples.size() * 2);
    const uint16_t channels = static_cast<uint16_t>(pcm.channels);
    const uint32_t rate = static_cast<uint32_t>(pcm.sampleRate);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    put32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    put32(o, 16);
    put16(o, 1);  // integer PCM
    put16(o, channels);
    put32(o, rate);
    // Bytes per second: 44100 Hz mono gives 88200.
    put32(o, rate * channels * 2);
    put16(o, static_cast<uint16_t>(channels * 2));
    put16(o, 16);
    o.write("data", 4);
    put32(o, dataBytes);
    for (int16_t s : pcm.samples) put16(o, static_cast<uint16_t>(s));
    // Flushing here turns a late write error, such as a full disk, into false.
    return static_cast<bool>(o.flush());
}

}  // namespace pimbo::audio
