#pragma once
// The game's sound synthesiser: every named clip is rendered from a short
// recipe in assets/sounds/clips.json when it is needed; there are no sound files.
//
// Recipe book format (JSON; every field is optional unless marked, unknown fields are errors):
//   { "instruments": { NAME: VOICE, ... },        voice templates shared by the music tracks
//     "clips":       { NAME: CLIP, ... },         sound effects
//     "music":       { NAME: MUSIC, ... } }       looping music
//   CLIP  = { "voices": [VOICE, ...] (required), POST..., "length": s (default: until the last tail dies),
//             "loop": bool (default false) }
//   MUSIC = { "tempo": bpm (required), "beats": loop length in beats (default: longest track),
//             "tracks": [TRACK, ...] (required), POST... }                       always loops
//         or { "tempo": bpm, "sections": { NAME: { "tracks": [TRACK, ...], "beats": n }, ... },
//             "form": [NAME, ...] (required with sections), "tracks": [...] (optional: play all through),
//             POST... }: the sections play in the order of the form, each as long as its "beats"
//             (default: its longest track); the loop is the whole form.
//   TRACK = { "notes": "C5 E5:0.5 r:1.5 C4+E4+G4:4 x:0.5" (required), "instrument": NAME,
//             "octave": shift, "vol": factor, any VOICE field (overrides the instrument) }
//           Each token is NOTE[:beats] (default 1 beat): a note name (A4 = 440 Hz, sharps '#', flats 'b'),
//           a chord joined with '+', "r" for a rest, "x" for a hit at the voice's own pitch;
//           "( ... )*N" repeats a group. A track shorter than the loop repeats; its length must divide the loop's.
//           Notes that ring past the loop's end continue at its start, so loops are seamless.
//   VOICE = { "wave": "sine" | "triangle" | "square" | "saw" | "noise" (default sine),
//             "duty": square duty 0.05..0.95 (0.5), "note": "A4" or "freq": Hz (noise: sample-and-hold
//             rate, 0 = white), "noteTo"/"freqTo": glide target, "bend": semitones the pitch starts
//             off and slides back from, "glide": glide time s (default whole voice),
//             "vibrato": [rate Hz, depth semitones], "tremolo": [rate Hz, depth 0..1],
//             "start": s, "dur": held time s (music: the note's length x "gate", default 0.9),
//             "env": [attack s, decay s, sustain 0..1, release s] (attack >= 1 ms, release >= 5 ms),
//             "vol": 0..1, "lp"/"hp": one-pole cutoffs Hz, "lpTo"/"hpTo": cutoff sweep targets,
//             "repeat": [count, every s], "step": semitones added per repeat, "fade": volume factor per
//             repeat, "varyPitch": random semitone spread, "varyVol": random volume spread 0..1 }
//   POST  = "lp"/"hp": Hz, "tremolo": [rate, depth], "echo": [delay s, feedback 0..0.9, mix 0..1],
//           "peak": ceiling dBFS no sample passes (default -1)
//   Effects also take "level": "main" (default) or "tick" (interface ticks, kTickStep under the main
//   level). Every clip is brought to its loudness (below); music loops to kMusicLoudness.
// Randomness (noise, "vary") is seeded from the clip name, so a name always renders the same samples.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pimbo::audio {

// Where the clips sit, on the K-weighted loudness scale (see loudness.h). The main feedback sounds
// share one level by their loudest 400 ms; interface ticks sit a fixed step under it; music loops
// are brought to an integrated level that, at the scenes' music volume of about 0.5 (-5 to -6 dB),
// puts them 8-10 LU under the effects.
inline constexpr double kEffectLoudness = -18.0;  // LUFS, momentary maximum
inline constexpr double kTickStep = 6.0;          // LU under kEffectLoudness
inline constexpr double kMusicLoudness = -21.5;   // LUFS, integrated over the loop
inline constexpr double kPeakCeilingDb = -1.0;    // dBFS

struct Pcm {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;
    bool loop = false;
};

namespace detail {
struct Book;
}

// Parses the recipe book (assets/sounds/clips.json). Throws std::runtime_error with a clear message
// on a bad recipe.
class SoundBook {
public:
    static SoundBook fromJson(std::string_view jsonText);
    std::vector<std::string> names() const;  // every clip and music name, sorted
    bool has(std::string_view name) const;
    // Deterministic: same name -> same samples. Throws std::runtime_error for an unknown name or a
    // sample rate outside 8000..192000.
    Pcm render(std::string_view name, int sampleRate = 44100) const;
    // The same, given up between notes once `stopRequested` says so: then the Pcm has no samples.
    Pcm render(std::string_view name, int sampleRate, const std::function<bool()>& stopRequested) const;
    // A clip's length in seconds, from its recipe alone: render(name, rate) has this times the rate
    // samples (rounded, at least one). Throws std::runtime_error for an unknown name.
    double seconds(std::string_view name) const;

private:
    friend class ClipRendering;
    friend class MusicLevelling;
    friend class MusicStream;
    std::shared_ptr<const detail::Book> book_;
};

// The gain that brings a loop to its loudness, found by making the loop once at a low rate and
// measuring it, a piece at a time, so it needs only a few kilobytes however long the loop. Found
// once per book and loop: a second levelling of the same loop is done at once.
class MusicLevelling {
public:
    // Throws std::runtime_error for an unknown name or a clip that does not loop.
    MusicLevelling(const SoundBook& book, std::string_view name);
    ~MusicLevelling();
    MusicLevelling(MusicLevelling&&) noexcept;
    MusicLevelling& operator=(MusicLevelling&&) noexcept;
    // Goes on while `goOn()` says yes; true once the gain is known. Throws for a silent loop.
    bool step(const std::function<bool()>& goOn);
    double gain() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A loop made as it plays, a piece at a time, for ever: it holds the notes sounding now, not the
// loop. Every lap is the one render() gives (a note ringing past the end goes on over the start),
// and the first lap starts as the later ones do, its notes and echo from the lap before already
// under way.
class MusicStream {
public:
    // `gain` from MusicLevelling; the stream starts `from` frames into the loop. Throws as render()
    // does, or for a clip that does not loop.
    MusicStream(const SoundBook& book, std::string_view name, int sampleRate, double gain, size_t from = 0);
    ~MusicStream();
    MusicStream(MusicStream&&) noexcept;
    MusicStream& operator=(MusicStream&&) noexcept;
    size_t lapFrames() const;
    // The next `frames` samples, -1..1.
    void read(float* out, size_t frames);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One clip made a few notes at a time, for a caller that must not wait for the whole of it: on a
// single thread the frame loop gives it a slice of each frame. The samples are those render() makes.
class ClipRendering {
public:
    // Throws as render() does, for an unknown name or sample rate.
    ClipRendering(const SoundBook& book, std::string_view name, int sampleRate);
    ~ClipRendering();
    ClipRendering(ClipRendering&&) noexcept;
    ClipRendering& operator=(ClipRendering&&) noexcept;

    // Renders notes while `goOn()` says yes; once every note is there, the filters and the levelling
    // follow in the same call. True when the clip is whole (take() then gives it). Throws
    // std::runtime_error for a clip that renders only silence.
    bool step(const std::function<bool()>& goOn);
    Pcm take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace pimbo::audio
