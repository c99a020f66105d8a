// How the sounds sit together: every clip's level on the loudness scale, voices free of aliasing,
// the mix's ramps on every stop, cut and pause, voices whose clips are still being made, the worker
// that makes them, what a source's removal leaves playing, the limiter keeping any mix under full
// scale, and the samples the device's thread takes in its own format.
#include <gtest/gtest.h>

#include <SDL_audio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio.h"
#include "engine/audio/loudness.h"
#include "engine/audio/synth.h"
#include "engine/audio_bus.h"
#include "engine/audio_device.h"
#include "data/datas.h"
#include "engine/engine.h"
#include "games/game1/game1.h"
#include "scenes/scenes.h"
#include "support/minigame_visit.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;
using audio::Pcm;
using audio::SoundBook;

const SoundBook& book() {
    static const SoundBook b = [] {
        std::ifstream in(PIMBO_SOURCE_DIR "/assets/sounds/clips.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return SoundBook::fromJson(ss.str());
    }();
    return b;
}

bool isMusic(const std::string& name) { return name.ends_with("Music"); }

// ---------------------------------------------------------------- levels

// The music volumes the scenes give their music sources (home, hub and shop; game 1).
constexpr float kHomeMusicVolume = 0.55f, kGameMusicVolume = 0.5f;

TEST(SoundLevels, EffectsShareOneLevelAndMusicSitsUnderThem) {
    std::printf("%-18s %-6s %9s %9s %9s %8s\n", "clip", "kind", "peak dBFS", "M max", "integr.", "off by");
    double lowest = 1e9, highest = -1e9;
    for (const std::string& name : book().names()) {
        // A loop at the rate it is levelled at: a minute of music, measured as the levelling does.
        const Pcm p = book().render(name, isMusic(name) ? 11025 : 44100);
        const audio::Loudness l = audio::measureLoudness(p);
        const bool tick = name == "buttonSound" || name == "touchSound" || name == "lampSound" || name == "tiktakSound" ||
                          name == "navSound";
        const char* kind = isMusic(name) ? "music" : tick ? "tick" : "main";
        const double target = isMusic(name) ? audio::kMusicLoudness
                              : tick        ? audio::kEffectLoudness - audio::kTickStep
                                            : audio::kEffectLoudness;
        const double heard = isMusic(name) ? l.integrated : l.momentaryMax;
        std::printf("%-18s %-6s %9.2f %9.2f %9.2f %+8.2f\n", name.c_str(), kind, l.peakDb, l.momentaryMax,
                    l.integrated, heard - target);
        if (!isMusic(name) && !tick) {
            lowest = std::min(lowest, heard);
            highest = std::max(highest, heard);
        }
        if (isMusic(name) && name.find("Panel") == std::string::npos) {
            // As the scenes play it, on its bus: 6 to 9 LU under the effects on theirs (a panel's loop
            // plays alone, quieter).
            for (float volume : {kHomeMusicVolume, kGameMusicVolume}) {
                const double under = audio::kEffectLoudness + 20.0 * std::log10(AudioBus::kBusGain) -
                                     (l.integrated + 20.0 * std::log10(volume * AudioBus::kMusicBusGain));
                EXPECT_GE(under, 6.0) << name << " at volume " << volume;
                EXPECT_LE(under, 9.0) << name << " at volume " << volume;
            }
        }
    }
    std::printf("main effects from %.2f to %.2f LUFS (spread %.2f LU)\n", lowest, highest, highest - lowest);
    EXPECT_GE(lowest, audio::kEffectLoudness - 3.0);
    EXPECT_LE(highest, audio::kEffectLoudness + 3.0);
}

TEST(Loudness, MeasuresAKnownToneAsTheScaleDefinesIt) {
    // A 1 kHz sine at full scale on one channel reads -3.01 LUFS; 20 dB down reads 20 LU lower, and
    // a 100 ms blip reads far below its peak over the 400 ms window.
    std::vector<float> tone(48000 * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
    audio::Loudness full = audio::measureLoudness(tone.data(), tone.size(), 48000);
    EXPECT_NEAR(full.integrated, -3.01, 0.05);
    EXPECT_NEAR(full.momentaryMax, -3.01, 0.05);
    for (float& v : tone) v *= 0.1f;
    EXPECT_NEAR(audio::measureLoudness(tone.data(), tone.size(), 48000).integrated, -23.01, 0.05);
    const audio::Loudness blip = audio::measureLoudness(tone.data(), 4800, 48000);
    EXPECT_NEAR(blip.momentaryMax, -23.01 - 6.02, 0.2);
    // Low rumble counts for less than the same level at 1 kHz.
    std::vector<float> low(48000 * 2);
    for (size_t i = 0; i < low.size(); ++i) low[i] = static_cast<float>(0.1 * std::sin(2 * M_PI * 30.0 * i / 48000.0));
    EXPECT_LT(audio::measureLoudness(low.data(), low.size(), 48000).integrated, -23.01 - 1.0);
}

// ---------------------------------------------------------------- aliasing

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

struct AliasCase {
    const char* label;
    const char* voice;  // a voice's wave fields
    double hz;
};

class BandLimitedVoice : public ::testing::TestWithParam<AliasCase> {};

// Everything in the spectrum that is not a harmonic of the note is folded-back alias.
TEST_P(BandLimitedVoice, FoldsNothingBackAboveMinus60dB) {
    const AliasCase& c = GetParam();
    char json[400];
    std::snprintf(json, sizeof json,
                  R"({"clips": {"tone": {"voices": [{%s, "freq": %g, "dur": 2, "env": [0.01, 0, 1, 0.01], "vol": 0.5}]}}})",
                  c.voice, c.hz);
    const Pcm p = SoundBook::fromJson(json).render("tone");
    const size_t n = 65536, from = 8000;
    ASSERT_GE(p.samples.size(), from + n);
    std::vector<std::complex<double>> x(n);
    for (size_t i = 0; i < n; ++i) {  // Blackman-Harris window: side lobes under -92 dB
        const double t = 2 * M_PI * double(i) / double(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[i] = w * p.samples[from + i];
    }
    fft(x);
    const double binHz = 44100.0 / double(n);
    double top = 0.0, alias = 0.0, aliasHz = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double mag = std::abs(x[k]), hz = double(k) * binHz;
        const double harmonic = std::round(hz / c.hz);
        const bool onHarmonic = harmonic >= 1 && std::abs(hz - harmonic * c.hz) < 6 * binHz;
        top = std::max(top, mag);
        if (!onHarmonic && hz > 30.0 && mag > alias) {
            alias = mag;
            aliasHz = hz;
        }
    }
    const double db = 20 * std::log10(alias / top);
    EXPECT_LT(db, -60.0) << "alias at " << aliasHz << " Hz";
    std::printf("%-14s %7.0f Hz: strongest alias %.1f dB (at %.0f Hz)\n", c.label, c.hz, db, aliasHz);
}

INSTANTIATE_TEST_SUITE_P(
    Waves, BandLimitedVoice,
    ::testing::Values(AliasCase{"Square1760", R"("wave": "square")", 1760.0},
                      AliasCase{"Square2637", R"("wave": "square")", 2637.0},
                      AliasCase{"NarrowSquare1320", R"("wave": "square", "duty": 0.25)", 1320.0},
                      AliasCase{"Square440", R"("wave": "square", "duty": 0.3)", 440.0},
                      AliasCase{"Saw1760", R"("wave": "saw")", 1760.0},
                      AliasCase{"Triangle3520", R"("wave": "triangle")", 3520.0}),
    [](const ::testing::TestParamInfo<AliasCase>& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------- the mix's ramps

// A steady clip makes every ramp visible: its level is the voice's gain.
std::shared_ptr<const MixClip> steady(bool music) {
    auto c = std::make_shared<MixClip>();
    c->samples.assign(48000 * 4, 0.5f);
    c->music = music;
    return c;
}

std::vector<float> renderFor(AudioBus& bus, double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * bus.sampleRate()));
    bus.render(out.data(), out.size());
    return out;
}

// Seconds from the start of `s` until it is silent, and the largest step between two samples.
double silentAfter(const std::vector<float>& s, int rate) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == 0.0f) return double(i) / rate;
    return 1e9;
}

float largestStep(float before, const std::vector<float>& s) {
    float step = std::abs(s.front() - before);
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

struct RampCase {
    const char* label;
    bool music;
    bool pause;  // pause instead of stop
    double minSeconds, maxSeconds;
};

class MixRamps : public ::testing::TestWithParam<RampCase> {};

TEST_P(MixRamps, GoQuietSmoothlyInTheirTime) {
    const RampCase& c = GetParam();
    AudioBus bus(48000);
    VoiceId v = bus.play(steady(c.music), 1.0f, true);
    const float level = renderFor(bus, 0.1).back();
    ASSERT_GT(level, 0.3f);
    if (c.pause) bus.pause(v);
    else bus.stop(v);
    EXPECT_FALSE(bus.isPlaying(v));
    const std::vector<float> after = renderFor(bus, 1.0);
    const double quiet = silentAfter(after, 48000);
    EXPECT_GE(quiet, c.minSeconds);
    EXPECT_LE(quiet, c.maxSeconds);
    EXPECT_LT(largestStep(level, after), level * 0.01f) << "a jump instead of a fade";
    if (c.pause) {
        EXPECT_EQ(bus.voiceCount(), 1u);
        bus.resume(v);
        EXPECT_TRUE(bus.isPlaying(v));
        const std::vector<float> back = renderFor(bus, 0.1);
        EXPECT_LT(largestStep(0.0f, back), level * 0.01f) << "resumes with a jump";
        EXPECT_NEAR(back.back(), level, 1e-4);
    } else {
        EXPECT_EQ(bus.voiceCount(), 0u) << "a stopped voice lingers";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MixRamps,
                         ::testing::Values(RampCase{"EffectStop", false, false, 0.005, 0.02},
                                           RampCase{"EffectPause", false, true, 0.005, 0.02},
                                           RampCase{"MusicPause", true, true, 0.005, 0.02},
                                           RampCase{"MusicStop", true, false, 0.45, 0.55}),
                         [](const ::testing::TestParamInfo<RampCase>& i) { return std::string(i.param.label); });

TEST(MixRamps, VolumeStepsAndBusVolumesGlideInsteadOfJumping) {
    AudioBus bus(48000);
    VoiceId v = bus.play(steady(true), 1.0f, true);
    const float level = renderFor(bus, 0.05).back();
    bus.setVolume(v, 0.25f);
    std::vector<float> s = renderFor(bus, 0.05);
    EXPECT_LT(largestStep(level, s), level * 0.01f);
    EXPECT_NEAR(s.back(), level * 0.25f, 1e-4);
    bus.setBusVolumes(0.0f, 1.0f);  // music off in the settings
    s = renderFor(bus, 0.05);
    EXPECT_LT(largestStep(level * 0.25f, s), level * 0.01f);
    EXPECT_EQ(s.back(), 0.0f);
}

// A source given a new clip while its old one plays: the old fades out under the new one's start.
TEST(MixRamps, ANewClipOnASourceCutsTheOldOneWithAShortFade) {
    BusAudio mix(book(), 44100, 1.0f, 1.0f);
    mix.waitUntilReady();
    testing::TestGame t({.audio = &mix});
    AudioSource* src = nullptr;
    t.load("s", [&](Scene& s) { src = &s.create("snore").add<AudioSource>("sleepSound"); });
    src->play();
    std::vector<float> a(44100 * 1);  // into the snore's loud part
    mix.render(a.data(), a.size());
    ASSERT_GT(std::abs(a.back()), 0.01f);
    src->playClip("lampSound");
    EXPECT_EQ(mix.bus().voiceCount(), 2u) << "the snore should still be fading";
    std::vector<float> b(441 * 3);
    mix.render(b.data(), b.size());
    EXPECT_EQ(mix.bus().voiceCount(), 1u) << "the snore should be gone after its fade";
    // The snore's own waveform moves by small steps; the cut adds no jump of its own.
    float usual = 0.0f;
    for (size_t i = a.size() - 441; i < a.size(); ++i) usual = std::max(usual, std::abs(a[i] - a[i - 1]));
    EXPECT_LE(std::abs(b.front() - a.back()), usual * 1.5f + 1e-3f);
}

// ---------------------------------------------------------------- clips still being made

// An effect-like clip: it starts from silence and swells, so where in it the mix is shows.
std::shared_ptr<const MixClip> swell(bool music) {
    auto c = std::make_shared<MixClip>();
    c->music = music;
    c->samples.resize(48000);
    for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.4f * std::min(1.0f, float(i) / 4800.0f);
    return c;
}

// The largest difference between the mix and `clip` from its first sample, at `gain`.
float offFromStart(const std::vector<float>& mix, const MixClip& clip, float gain) {
    float off = 0.0f;
    for (size_t i = 0; i < mix.size() && i < clip.samples.size(); ++i)
        off = std::max(off, std::abs(mix[i] - clip.samples[i] * gain));
    return off;
}

bool silent(const std::vector<float>& s) {
    return std::all_of(s.begin(), s.end(), [](float x) { return x == 0.0f; });
}

struct LateCase {
    const char* label;
    bool music, loop;
    double late;  // seconds between the play and the clip's arrival
    bool plays;
};

class LateClips : public ::testing::TestWithParam<LateCase> {};

// A voice whose clip is still being made is silent, then starts from the clip's beginning; a
// one-shot effect too late is dropped, music and loops wait for as long as it takes.
TEST_P(LateClips, StartFromTheirBeginningOrAreDroppedWhenTooLateForAnEffect) {
    const LateCase& c = GetParam();
    AudioBus bus(48000);
    auto slot = std::make_shared<ClipSlot>(c.music);
    const VoiceId v = bus.play(slot, 0.8f, c.loop);
    ASSERT_NE(v, 0);
    EXPECT_TRUE(bus.isPlaying(v)) << "a voice waiting for its clip is still playing";
    EXPECT_TRUE(silent(renderFor(bus, c.late)));
    EXPECT_EQ(bus.isPlaying(v), c.plays);
    const auto clip = c.music ? steady(true) : swell(false);
    slot->fill(clip);
    const std::vector<float> after = renderFor(bus, 0.2);
    if (!c.plays) {
        EXPECT_TRUE(silent(after)) << "a dropped effect sounded after all";
        EXPECT_EQ(bus.voiceCount(), 0u);
        return;
    }
    EXPECT_TRUE(bus.isPlaying(v));
    const float level = 0.8f * (c.music ? AudioBus::kMusicBusGain : AudioBus::kBusGain);
    if (c.music) {
        // A loop that does not begin at silence comes in over the short ramp, then plays at its level.
        EXPECT_LT(largestStep(0.0f, after), 0.5f * level * 0.01f) << "starts with a jump";
        EXPECT_NEAR(after.back(), 0.5f * level, 1e-4);
    } else {
        EXPECT_LT(offFromStart(after, *clip, level), 1e-5f) << "not the clip from its start, at its volume";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LateClips,
                         ::testing::Values(LateCase{"EffectALittleLate", false, false, 0.05, true},
                                           LateCase{"EffectTooLate", false, false, 0.15, false},
                                           LateCase{"LoopingEffectLate", false, true, 1.0, true},
                                           LateCase{"MusicLate", true, true, 1.0, true}),
                         [](const ::testing::TestParamInfo<LateCase>& i) { return std::string(i.param.label); });

// What a source does to its voice while the clip is on its way holds once it arrives.
TEST(LateClips, KeepThePauseStopAndVolumeTheyWereGivenMeanwhile) {
    AudioBus bus(48000);
    auto slot = std::make_shared<ClipSlot>(false);
    const VoiceId paused = bus.play(slot, 1.0f, false), stopped = bus.play(slot, 1.0f, false),
                  quiet = bus.play(slot, 1.0f, false);
    auto held = std::make_shared<ClipSlot>(false);
    const VoiceId heldLong = bus.play(held, 1.0f, false);
    bus.pause(paused);
    bus.pause(heldLong);
    bus.stop(stopped);
    bus.setVolume(quiet, 0.25f);
    EXPECT_FALSE(bus.isPlaying(paused));
    EXPECT_FALSE(bus.isPlaying(stopped));
    EXPECT_EQ(bus.voiceCount(), 3u) << "a voice stopped before its clip came lingers";
    EXPECT_TRUE(silent(renderFor(bus, 0.05)));

    const auto clip = swell(false);
    slot->fill(clip);
    EXPECT_LT(offFromStart(renderFor(bus, 0.2), *clip, 0.25f * AudioBus::kBusGain), 1e-5f)
        << "only the quiet voice should sound, at its own volume";
    bus.stop(quiet);
    renderFor(bus, 0.05);  // its fade
    EXPECT_TRUE(silent(renderFor(bus, 0.5))) << "the paused voices sound";

    // Paused, a voice is not late: both play from their clips' starts when resumed.
    held->fill(clip);
    bus.resume(paused);
    bus.resume(heldLong);
    EXPECT_TRUE(bus.isPlaying(paused));
    EXPECT_TRUE(bus.isPlaying(heldLong));
    const std::vector<float> back = renderFor(bus, 0.2);
    EXPECT_NEAR(back.back(), 2.0f * clip->samples[back.size() - 1] * AudioBus::kBusGain, 1e-4);
}

TEST(LateClips, AClipThatCouldNotBeMadeEndsItsVoices) {
    AudioBus bus(48000);
    auto slot = std::make_shared<ClipSlot>(true);
    const VoiceId v = bus.play(slot, 1.0f, true);
    slot->fill(nullptr);
    EXPECT_TRUE(silent(renderFor(bus, 0.05)));
    EXPECT_FALSE(bus.isPlaying(v));
    EXPECT_EQ(bus.voiceCount(), 0u);
    EXPECT_EQ(bus.play(slot, 1.0f, true), 0) << "a failed clip still gives voices";
}

// Polls until the worker has made `clip`; the test's time limit catches a clip that never comes.
void waitFor(const BusAudio& mix, const std::string& clip) {
    while (!mix.ready(clip)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(BusAudioWorker, MakesMusicOnlyWhenAskedAndInTheOrderAsked) {
    BusAudio mix(book(), 22050, 1.0f, 1.0f);
    EXPECT_TRUE(mix.hasClip("game3Music"));
    EXPECT_FALSE(mix.hasClip("noSuchMusic"));
    EXPECT_EQ(mix.play("m", "noSuchMusic", 1.0f, true), 0);
    const std::vector<std::string> asked = {"game3Music", "game1Music", "game6Music"};
    for (const auto& name : asked) EXPECT_TRUE(mix.isPlaying(mix.play("m", name, 0.5f, true))) << name;
    waitFor(mix, asked.back());
    for (const auto& name : asked) EXPECT_TRUE(mix.ready(name)) << name << " was passed by one asked for after it";
    for (const auto& name : book().names()) {
        if (isMusic(name) && std::find(asked.begin(), asked.end(), name) == asked.end()) {
            EXPECT_FALSE(mix.ready(name)) << name << " was made though nobody asked for it";
        }
    }
    mix.waitUntilReady();
    for (const auto& name : book().names()) EXPECT_TRUE(mix.ready(name)) << name;
}

// The largest step between neighbouring samples of a music loop's first `frames`, at `gain`.
float ownLargestStep(const std::string& music, int rate, size_t frames, float gain) {
    const auto own = BusAudio::toMixClip(book().render(music, rate), true);
    float step = 0.0f;
    for (size_t i = 1; i < frames && i < own->samples.size(); ++i)
        step = std::max(step, std::abs(own->samples[i] - own->samples[i - 1]) * gain);
    return step;
}

// The home music asked for before it is made: silent, then the loop from its start, coming in
// without a step larger than the music's own.
TEST(BusAudioWorker, MusicPlayedBeforeItIsMadeComesInFromItsStartWithoutAClick) {
    const int rate = 22050;
    BusAudio mix(book(), rate, 1.0f, 1.0f);
    const VoiceId v = mix.play("music", "homeMusic", kHomeMusicVolume, true);
    std::vector<float> heard;
    std::vector<float> block(256);
    while (!mix.ready("homeMusic")) {  // the device asks on, whatever the worker is doing
        mix.render(block.data(), block.size());
        heard.insert(heard.end(), block.begin(), block.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    block.resize(rate);
    mix.waitUntilFed();  // a second in one go: more than a device ever takes at once
    mix.render(block.data(), block.size());
    heard.insert(heard.end(), block.begin(), block.end());
    EXPECT_TRUE(mix.isPlaying(v));

    const auto start = std::find_if(heard.begin(), heard.end(), [](float x) { return x != 0.0f; });
    ASSERT_NE(start, heard.end()) << "the music never came in";
    const std::vector<float> music(start, heard.end());
    const float level = kHomeMusicVolume * AudioBus::kMusicBusGain;
    EXPECT_LE(largestStep(0.0f, music), ownLargestStep("homeMusic", rate, music.size(), level) * 1.01f);
    // Past the ramp, exactly the loop from its first sample.
    const auto own = BusAudio::toMixClip(book().render("homeMusic", rate), true);
    const size_t ramp = static_cast<size_t>(AudioBus::kRampSeconds * rate) + 1;
    float off = 0.0f;
    for (size_t i = ramp; i < music.size(); ++i) off = std::max(off, std::abs(music[i] - own->samples[i] * level));
    EXPECT_LT(off, 1e-4f) << "not the loop from its start";
}

// Quitting while the worker is in the middle of the longest loop: it gives up and joins.
TEST(BusAudioWorker, GoesAwayCleanlyWhileAClipIsBeingMade) {
    for (int round = 0; round < 3; ++round) {
        BusAudio mix(book(), 44100, 1.0f, 1.0f);
        mix.play("music", "homeMusic", 1.0f, true);
        mix.play("fx", "coinSound", 1.0f, false);
        std::vector<float> out(512);
        mix.render(out.data(), out.size());
    }
}

// ---------------------------------------------------------------- sources removed

struct RemovedCase {
    const char* label;
    const char* clip;
    bool loop;
    double into;      // seconds of it heard before its scene is left
    double silentBy;  // seconds after the scene change; 0: the clip is heard whole instead
};

class RemovedSources : public ::testing::TestWithParam<RemovedCase> {};

// A source's scene left while its clip sounds: a one-shot is mixed whole, sample for sample, as if
// nothing had happened; a loop stops over the short ramp, music over its half second.
TEST_P(RemovedSources, LetAOneShotRingOutAndStopLoopsAndMusic) {
    const RemovedCase& c = GetParam();
    const int rate = 22050;
    BusAudio mix(book(), rate, 1.0f, 1.0f);
    mix.stop(mix.play("ask", c.clip, 1.0f, c.loop));
    waitFor(mix, c.clip);
    testing::TestGame t({.audio = &mix});
    AudioSource* src = nullptr;
    t.load("a", [&](Scene& s) { src = &s.create("speaker").add<AudioSource>(c.clip, 1.0f, c.loop); });
    t.engine().registerScene("b", [](Scene&) {});
    std::vector<float> head(static_cast<size_t>(c.into * rate)), gone(rate * 2);
    mix.render(head.data(), head.size());  // the asking voice gone for good
    ASSERT_EQ(mix.bus().voiceCount(), 0u);
    src->play();
    mix.waitUntilFed();  // music comes a second ahead of the mix, and the test takes a second at once
    mix.render(head.data(), head.size());
    t.engine().loadScene("b");
    t.frames(1);
    mix.waitUntilFed();
    mix.render(gone.data(), gone.size());
    const auto own = BusAudio::toMixClip(book().render(c.clip, rate), c.clip == std::string("homeMusic"));
    if (c.silentBy == 0) {
        std::vector<float> heard = head;
        heard.insert(heard.end(), gone.begin(), gone.end());
        ASSERT_GT(heard.size(), own->samples.size());
        EXPECT_LT(offFromStart(heard, *own, AudioBus::kBusGain), 1e-4f) << "not the whole clip";
        EXPECT_EQ(mix.bus().voiceCount(), 0u) << "the voice outlived its clip";
        return;
    }
    const size_t by = static_cast<size_t>(c.silentBy * rate);
    EXPECT_FALSE(silent(std::vector<float>(gone.begin(), gone.begin() + static_cast<long>(by) / 2)));
    EXPECT_TRUE(silent(std::vector<float>(gone.begin() + static_cast<long>(by), gone.end())));
    EXPECT_EQ(mix.bus().voiceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovedSources,
                         ::testing::Values(RemovedCase{"Click", "buttonSound", false, 0.01, 0.0},
                                           RemovedCase{"LongerEffect", "chestprizeSound", false, 0.3, 0.0},
                                           RemovedCase{"LoopingEffect", "sleepSound", true, 1.0, 0.02},
                                           RemovedCase{"Music", "homeMusic", true, 1.0, 0.55}),
                         [](const ::testing::TestParamInfo<RemovedCase>& i) { return std::string(i.param.label); });

// The games hub's tiles: the click of the one pressed is heard whole while its game loads (with the
// music off, the click is all there is to hear).
TEST(RemovedSources, TheHubTileClickIsHeardWholeAsItsGameComesUp) {
    const int rate = 22050;
    BusAudio mix(book(), rate, 0.0f, 1.0f);
    mix.stop(mix.play("ask", "buttonSound", 1.0f, false));
    waitFor(mix, "buttonSound");
    testing::TestGame t({.audio = &mix});
    scenes::registerScenes(t.engine());
    t.engine().loadScene("gamesscene");
    t.frames(2);
    data::datas::of(*t.engine().activeScene())->infos.energyinfo = 50;
    std::vector<float> before(rate / 10);
    mix.render(before.data(), before.size());
    ASSERT_TRUE(silent(before));
    t.press("gameButton1");
    t.frames(1);
    ASSERT_EQ(t.engine().activeScene()->name(), "game1");
    const auto own = BusAudio::toMixClip(book().render("buttonSound", rate), false);
    std::vector<float> heard(own->samples.size() + rate / 10);
    mix.render(heard.data(), heard.size());
    EXPECT_LT(offFromStart(heard, *own, AudioBus::kBusGain), 1e-4f) << "the click is cut short";
    EXPECT_TRUE(silent(std::vector<float>(heard.begin() + static_cast<long>(own->samples.size()), heard.end())));
}

// ---------------------------------------------------------------- the sound device

// Sets an environment variable for the scope, as SDL reads its drivers' settings from there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// SDL's disk driver stands in for a sound card: its thread takes the mix at the real rate and
// writes it to a file, which is then what a listener would have heard.
TEST(DeviceAudio, ItsThreadTakesTheMixInTheFormatTheDeviceGave) {
    testing::TempDir dir;
    const std::string file = (dir.path() / "heard.raw").string();
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), out("SDL_DISKAUDIOFILE", file);
    {
        auto audio = DeviceAudio::open(book(), 1.0f, 1.0f);
        ASSERT_NE(audio, nullptr);
        const DeviceFormat& f = audio->device();
        EXPECT_EQ(f.rate, 44100);
        EXPECT_EQ(f.channels, 2);
        EXPECT_EQ(f.format, AUDIO_S16SYS);
        audio->play("music", "homeMusic", kHomeMusicVolume, true);
        waitFor(*audio, "homeMusic");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> raw;
    for (int16_t x; in.read(reinterpret_cast<char*>(&x), sizeof x);) raw.push_back(x);
    ASSERT_GT(raw.size(), 2u * 44100 / 10) << "the device took less than 0.1 s of sound";
    std::vector<float> left;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        ASSERT_EQ(raw[i], raw[i + 1]) << "the channels differ at frame " << i / 2;
        left.push_back(raw[i] / 32767.0f);
    }
    const auto start = std::find_if(left.begin(), left.end(), [](float x) { return x != 0.0f; });
    ASSERT_NE(start, left.end()) << "the device heard only silence";
    const std::vector<float> music(start, left.end());
    ASSERT_GT(music.size(), 44100u / 10) << "the music came in too late to hear";
    const float level = kHomeMusicVolume * AudioBus::kMusicBusGain * BusAudio::kOutputGain;
    EXPECT_LE(largestStep(0.0f, music), ownLargestStep("homeMusic", 44100, music.size(), level) * 1.01f + 2.0f / 32767);
}

TEST(DeviceAudio, IsNotThereWhenNoDeviceOpens) {
    ScopedEnv driver("SDL_AUDIODRIVER", "none");
    EXPECT_EQ(DeviceAudio::open(book(), 1.0f, 1.0f), nullptr);
}

// ---------------------------------------------------------------- the limiter

// The true peak as a meter finds it, independently of the limiter's own estimate: eight times the
// rate through a long windowed sinc.
double truePeakDb(const std::vector<float>& x) {
    constexpr int kUp = 8, kHalf = 16;
    constexpr double kPi = 3.141592653589793;
    double peak = 0.0;
    for (size_t n = kHalf; n + kHalf < x.size(); ++n) {
        for (int p = 0; p < kUp; ++p) {
            const double at = double(n) + double(p) / kUp;
            double v = 0.0;
            for (int k = -kHalf + 1; k <= kHalf; ++k) {
                const double d = at - double(long(n) + k);
                const double sinc = std::abs(d) < 1e-12 ? 1.0 : std::sin(kPi * d) / (kPi * d);
                v += x[size_t(long(n) + k)] * sinc * (0.42 + 0.5 * std::cos(kPi * d / kHalf) + 0.08 * std::cos(2 * kPi * d / kHalf));
            }
            peak = std::max(peak, std::abs(v));
        }
    }
    return 20.0 * std::log10(std::max(peak, 1e-9));
}

struct PeakCase {
    const char* label;
    double amplitude;   // of a sine at a quarter of the rate, its samples between its crests
    bool limited;       // the limiter must act
};

class TruePeaks : public ::testing::TestWithParam<PeakCase> {};

// A sine at a quarter of the rate, sampled 45 degrees off its crests: its samples read 3 dB under
// its true peak, which a sample-peak limiter never sees.
TEST_P(TruePeaks, StayUnderTheCeilingBetweenSamplesAndQuietPassesUntouched) {
    const PeakCase& c = GetParam();
    TruePeakLimiter limiter(44100);
    std::vector<float> in(44100 / 4), out;
    for (size_t i = 0; i < in.size(); ++i) in[i] = float(c.amplitude * std::sin(1.5707963267948966 * double(i) + 0.7853981633974483));
    out = in;
    limiter.process(out.data(), out.size());
    const std::vector<float> settled(out.begin() + 4410, out.end());
    EXPECT_LE(truePeakDb(settled), -1.0);
    EXPECT_EQ(limiter.limited() > 0, c.limited);
    if (!c.limited) {
        float off = 0.0f;
        for (size_t i = TruePeakLimiter::kDelayFrames; i < out.size(); ++i)
            off = std::max(off, std::abs(out[i] - in[i - TruePeakLimiter::kDelayFrames]));
        EXPECT_EQ(off, 0.0f) << "a quiet signal is changed, or not just delayed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TruePeaks,
                         ::testing::Values(PeakCase{"Quiet", 0.5, false}, PeakCase{"SamplesUnderCeilingCrestsOver", 1.2, true},
                                           PeakCase{"FarOver", 4.0, true}),
                         [](const ::testing::TestParamInfo<PeakCase>& i) { return std::string(i.param.label); });

// Sixteen of the loudest effects at once, over game 1's music, as the device gets the mix.
TEST(Mix, SixteenLoudEffectsAtOnceStayUnderMinusOneDbTruePeak) {
    BusAudio mix(book(), 44100, 1.0f, 1.0f);
    mix.waitUntilReady();
    std::vector<std::pair<double, std::string>> byLevel;
    for (const auto& name : book().names())
        if (!isMusic(name)) byLevel.push_back({audio::measureLoudness(book().render(name)).momentaryMax, name});
    std::sort(byLevel.rbegin(), byLevel.rend());
    mix.play("music", "game1Music", kGameMusicVolume, true);
    mix.waitUntilFed();
    std::vector<float> part(44100 / 8), out(part.size() * 4);
    for (size_t at = 0; at < out.size(); at += part.size()) {
        for (size_t i = 0; i < 16; ++i) mix.play("fx", byLevel[i % 8].second, 1.0f, false);
        mix.renderOutput(part.data(), part.size());
        std::copy(part.begin(), part.end(), out.begin() + long(at));
    }
    EXPECT_GT(mix.limitedFrames(), 0u) << "the fixture should need the limiter";
    const double peak = truePeakDb(out);
    EXPECT_LE(peak, -1.0);
    std::printf("16 loud effects over the music: %.2f dBTP\n", peak);
}

// A tap's sound is not held up behind music: at a scene start, with a minute-long loop to level and
// stream, an effect nobody asked for yet is made before the music is. (How soon, in milliseconds, is
// the bench's figure: BM_EffectBehindMusic.)
TEST(BusAudioWorker, AnEffectIsMadeFirstWhileMusicIsBeingMade) {
    BusAudio mix(book(), 44100, 1.0f, 1.0f);
    // Every loop asked for at once: the worker has a good many milliseconds of levelling to do.
    std::vector<std::string> loops;
    for (const std::string& name : book().names())
        if (engine::isMusicClip(name)) loops.push_back(name);
    ASSERT_GE(loops.size(), 6u);
    for (const std::string& loop : loops) mix.play("music", loop, kGameMusicVolume, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // the worker is on the music
    mix.play("fx", "buttonSound", 1.0f, false);
    while (!mix.ready("buttonSound")) std::this_thread::yield();
    const auto unmade = std::count_if(loops.begin(), loops.end(), [&](const std::string& l) { return !mix.ready(l); });
    EXPECT_GE(unmade, static_cast<long>(loops.size()) - 2) << "the effect waited for the music";
}

TEST(Mix, TheLoudestEffectsTogetherOverMusicNeverClip) {
    BusAudio mix(book(), 44100, 1.0f, 1.0f);
    mix.waitUntilReady();
    // The loudest effects by their peaks, and the ones game 1 plays on top of each other.
    std::vector<std::pair<double, std::string>> byPeak;
    for (const auto& name : book().names())
        if (!isMusic(name)) byPeak.push_back({audio::measureLoudness(book().render(name)).peakDb, name});
    std::sort(byPeak.rbegin(), byPeak.rend());
    std::vector<std::string> loud = {"eatSound", "bombSound", "tiktakSound", "loseSound", "extratimeSound"};
    for (size_t i = 0; i < 6 && i < byPeak.size(); ++i) loud.push_back(byPeak[i].second);

    mix.play("music", "game1Music", kGameMusicVolume, true);
    std::vector<float> out(44100 * 4);
    size_t at = 0;
    for (size_t round = 0; round < 3; ++round) {
        for (const auto& name : loud) mix.play("fx", name, 1.0f, false);
        std::vector<float> part(44100 / 3 + round * 997);
        mix.render(part.data(), part.size());
        std::copy(part.begin(), part.end(), out.begin() + static_cast<long>(at));
        at += part.size();
    }
    mix.render(out.data() + at, out.size() - at);

    const MixStats stats = mix.bus().stats();
    EXPECT_GT(stats.busPeak, AudioBus::kCeiling) << "the fixture should need the limiter";
    EXPECT_GT(stats.limited, 0u);
    EXPECT_LE(stats.outPeak, AudioBus::kCeiling);
    const DeviceFormat s16{44100, AUDIO_S16SYS, 2};
    std::vector<int16_t> device(out.size() * 2);
    writeDeviceSamples(out.data(), out.size(), s16, reinterpret_cast<uint8_t*>(device.data()));
    const auto clipped = std::count_if(device.begin(), device.end(), [](int16_t v) { return v >= 32767 || v <= -32767; });
    EXPECT_EQ(clipped, 0);
    std::printf("sum before the limiter %.2f dBFS, out %.2f dBFS, %llu of %llu samples turned down\n",
                20 * std::log10(stats.busPeak), 20 * std::log10(stats.outPeak),
                static_cast<unsigned long long>(stats.limited), static_cast<unsigned long long>(stats.frames));
}

TEST(Mix, ASingleEffectPassesTheLimiterUntouched) {
    BusAudio mix(book(), 44100, 1.0f, 1.0f);
    mix.waitUntilReady();
    for (const auto& name : book().names()) {
        if (isMusic(name)) continue;
        mix.play("fx", name, 1.0f, false);
        std::vector<float> out(book().render(name).samples.size() + 4410);
        mix.render(out.data(), out.size());
    }
    EXPECT_EQ(mix.bus().stats().limited, 0u) << "one effect alone should have headroom";
}

// A whole round of game 1 heard through the mix, frame by frame: the start panel's quiet loop, the
// first touch, everything falling onto the pet (eating, bombs and extra time over the music), the
// tick-tock of the last seconds, the lost round, the skip to the end panel and its sounds.
TEST(Mix, ARoundOfGame1HasNoClippedSample) {
    BusAudio mix(book(), 44100, 1.0f, 1.0f);
    mix.waitUntilReady();
    testing::MiniGameVisit v(testing::game1Scene(), {.audio = &mix});
    auto& game = v.controller<games::game1>();
    std::vector<float> frame(44100 / 60);
    size_t clipped = 0, frames = 0;
    auto hear = [&](int n) {
        for (int i = 0; i < n; ++i) {
            v.t.frames(1);
            mix.render(frame.data(), frame.size());
            for (float x : frame)
                if (std::abs(x) * 32767.0f >= 32766.5f) ++clipped;
            ++frames;
        }
    };
    ASSERT_NE(game.panelmusic, nullptr);
    hear(60);
    EXPECT_TRUE(game.panelmusic->isPlaying()) << "the start panel is silent";
    v.start();
    const float x = game.gameObject().transform.position.x;
    game.minx = game.maxx = x;  // everything lands on the pet
    hear(30);
    EXPECT_FALSE(game.panelmusic->isPlaying());
    for (int s = 0; s < 150 && !v.shown("skipbutton"); ++s) {
        game.gameObject().transform.position.x = x;
        hear(60);
    }
    ASSERT_TRUE(v.shown("skipbutton")) << "the round did not end";
    EXPECT_GT(game.catchedfood, 5);
    EXPECT_GT(game.bombcounter, 0);
    v.press("skipbutton");
    hear(60 * 4);
    EXPECT_TRUE(game.panelmusic->isPlaying()) << "the end panel is silent";
    const MixStats stats = mix.bus().stats();
    std::printf("game 1 round: %zu frames, %.1f s; sum peak %.2f dBFS, out peak %.2f dBFS, %llu samples limited, "
                "%zu clipped; %d foods, %d bombs, %d extra times\n",
                frames, frames / 60.0, 20 * std::log10(stats.busPeak), 20 * std::log10(stats.outPeak),
                static_cast<unsigned long long>(stats.limited), clipped, game.catchedfood, game.bombcounter,
                game.extratimecounter);
    EXPECT_EQ(clipped, 0u);
    EXPECT_LE(stats.outPeak, AudioBus::kCeiling);
}

// ---------------------------------------------------------------- device formats

struct FormatCase {
    const char* label;
    uint16_t format;
    int channels;
};

class DeviceFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DeviceFormats, CarryTheMixToEveryChannel) {
    const FormatCase& c = GetParam();
    const float mono[3] = {0.0f, 0.5f, -1.0f};
    const int bytes = SDL_AUDIO_BITSIZE(c.format) / 8;
    std::vector<uint8_t> out(3 * c.channels * bytes, 0xAA);
    ASSERT_TRUE(writeDeviceSamples(mono, 3, {48000, c.format, c.channels}, out.data()));
    // Read back through SDL's own converter to float, so the check does not restate the writer.
    SDL_AudioCVT cvt;
    ASSERT_GE(SDL_BuildAudioCVT(&cvt, c.format, static_cast<Uint8>(c.channels), 48000, AUDIO_F32SYS,
                                static_cast<Uint8>(c.channels), 48000), 0);
    std::vector<uint8_t> buf(out.size() * std::max(1, cvt.len_mult));
    std::memcpy(buf.data(), out.data(), out.size());
    cvt.buf = buf.data();
    cvt.len = static_cast<int>(out.size());
    ASSERT_EQ(SDL_ConvertAudio(&cvt), 0);
    const float* f = reinterpret_cast<const float*>(buf.data());
    for (int i = 0; i < 3; ++i)
        for (int ch = 0; ch < c.channels; ++ch) EXPECT_NEAR(f[i * c.channels + ch], mono[i], 0.01) << i << "/" << ch;
}

INSTANTIATE_TEST_SUITE_P(Formats, DeviceFormats,
                         ::testing::Values(FormatCase{"S16Stereo", AUDIO_S16SYS, 2}, FormatCase{"S16Mono", AUDIO_S16SYS, 1},
                                           FormatCase{"S16Swapped", AUDIO_S16MSB == AUDIO_S16SYS ? AUDIO_S16LSB : AUDIO_S16MSB, 2},
                                           FormatCase{"F32Stereo", AUDIO_F32SYS, 2}, FormatCase{"S32Six", AUDIO_S32SYS, 6},
                                           FormatCase{"U8Stereo", AUDIO_U8, 2}, FormatCase{"U16Stereo", AUDIO_U16SYS, 2}),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace pimbo
