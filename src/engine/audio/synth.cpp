#include "engine/audio/synth.h"

#include "engine/audio/loudness.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace pimbo::audio {

namespace {

using nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kLn2 = 0.6931471805599453;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// What a voice sounds like, apart from when and at what pitch it plays.
struct Timbre {
    Wave wave = Wave::Sine;
    // Fraction of the square's cycle spent at its high level; the other waves ignore it.
    double duty = 0.5;
    double bend = 0.0;    // semitones the pitch starts off the note
    double glide = -1.0;  // seconds; negative: over the whole voice
    // Rates are in Hz; the vibrato depth is in semitones and the tremolo depth a fraction from 0
    // to 1.
    double vibRate = 0.0, vibDepth = 0.0;
    double tremRate = 0.0, tremDepth = 0.0;
    // Attack, decay and release are seconds, while sustain is a level relative to the attack's
    // peak of 1.
    double attack = 0.005, decay = 0.05, sustain = 1.0, release = 0.05;
    double vol = 0.5;
    // Cutoffs in Hz, where 0 leaves that filter out. The "To" values are reached at the end of the
    // voice, and parseTimbre sets them equal to the start cutoff when no sweep is asked for.
    double lp = 0.0, lpTo = 0.0, hp = 0.0, hpTo = 0.0;
    double gate = 0.9;  // music: held part of each note
};

// One rendered event; times in seconds, so a recipe does not depend on the sample rate.
struct Note {
    // Index into the timbres of the Recipe that holds this note. The hold below excludes the
    // release, which sounds after it.
    int timbre = 0;
    double start = 0.0, hold = 0.1;
    double f0 = 440.0, f1 = 440.0;  // start and end pitch (Hz)
    double vol = 1.0;
    // Must not be zero, because Rng would then return zero for ever.
    uint32_t seed = 1;
};

// Settings applied to the finished mix rather than to single notes. A zero cutoff, tremolo depth
// or echo mix switches that stage off.
struct Post {
    double lp = 0.0, hp = 0.0;
    double tremRate = 0.0, tremDepth = 0.0;
    double echoDelay = 0.0, echoFeedback = 0.0, echoMix = 0.0;
    double ceilingDb = kPeakCeilingDb;
    double loudness = kEffectLoudness;  // LUFS: loudest momentary window (effects) or integrated (music)
};

struct Recipe {
    bool loop = false;
    double length = 0.0;  // seconds
    Post post;
    std::vector<Timbre> timbres;
    std::vector<Note> notes;
};

// 32-bit FNV-1a. The result depends only on the bytes of the name, and it feeds the seeds of each
// voice, so changing it changes the random variation and noise of existing sounds.
uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Folds a voice or track index into the name's hash so that each gets its own random sequence.
// Zero is replaced by 1 because the generator it seeds cannot leave zero.
uint32_t mix(uint32_t a, uint32_t b) {
    uint32_t h = a ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h ? h : 1u;
}

// A xorshift generator. Each step is reversible, so a nonzero state never becomes zero.
struct Rng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Keeps the top 24 bits and scales them by 2/2^24: 0 gives -1 and 8388608 gives 0.
    double bipolar() { return (next() >> 8) * (2.0 / 16777216.0) - 1.0; }  // [-1, 1)
};

// ---------------------------------------------------------------- parsing helpers

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("sound book: " + where + ": " + what);
}

// Stream formatting drops trailing zeros, so a message reads "0.5" where std::to_string would give
// "0.500000".
std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// A JSON object whose fields are read once each; fields never read are reported as unknown.
class Fields {
public:
    // Keeps a reference to the JSON value, not a copy, so the value must outlive this object.
    Fields(const json& j, std::string where) : j_(j), where_(std::move(where)) {
        if (!j_.is_object()) fail(where_, "must be a JSON object");
    }
    const std::string& where() const { return where_; }
    [[noreturn]] void error(const std::string& what) const { fail(where_, what); }

    // Asking about a key also marks it as known, whether or not it is present. That is why a mere
    // call to has() is enough to keep finish() from rejecting a field.
    bool has(const std::string& key) {
        used_.insert(key);
        return j_.contains(key);
    }
    const json& raw(const std::string& key) {
        used_.insert(key);
        return j_.at(key);
    }
    // The range applies only to a value found in the JSON. The default is returned unchecked, so
    // it can lie outside the range, as the 0 meaning "no filter" and the negative glide do.
    double number(const std::string& key, double def, double lo, double hi) {
        if (!has(key)) return def;
        return checkNumber(key, j_.at(key), lo, hi);
    }
    bool boolean(const std::string& key, bool def) {
        if (!has(key)) return def;
        if (!j_.at(key).is_boolean()) error("\"" + key + "\" must be true or false");
        return j_.at(key).get<bool>();
    }
    // The key must be present; callers test with has() first.
    std::string text(const std::string& key) {
        if (!j_.at(key).is_string()) error("\"" + key + "\" must be a string");
        used_.insert(key);
        return j_.at(key).get<std::string>();
    }
    // A fixed-size array of numbers, each with its own range.
    std::vector<double> numbers(const std::string& key, const std::vector<std::pair<double, double>>& ranges,
                                const char* shape) {
        const json& a = raw(key);
        if (!a.is_array() || a.size() != ranges.size())
            error("\"" + key + "\" must be an array " + shape);
        std::vector<double> out;
        // Elements are checked under names such as "env[2]", so an error points at the exact
        // entry.
        for (size_t i = 0; i < ranges.size(); ++i)
            out.push_back(checkNumber(key + "[" + std::to_string(i) + "]", a[i], ranges[i].first, ranges[i].second));
        return out;
    }
    // Call this only after all optional fields have been asked for, since a valid field not yet
    // looked up would be reported as unknown.
    void finish() const {
        for (const auto& item : j_.items())
            if (!used_.count(item.key())) error("unknown field \"" + item.key() + "\"");
    }

private:
    double checkNumber(const std::string& key, const json& v, double lo, double hi) const {
        if (!v.is_number()) error("\"" + key + "\" must be a number");
        double d = v.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            error("\"" + key + "\" is " + fmt(d) + ", expected " + fmt(lo) + " to " + fmt(hi));
        return d;
    }

    const json& j_;
    std::string where_;
    std::set<std::string> used_;
};

// "A4" -> 440 Hz. Returns a negative value for a malformed name.
double noteFrequency(std::string_view name, int octaveShift = 0) {
    // Semitones above C within an octave, indexed by letter from A. Octave numbers change at C,
    // which is why A is 9 and not 0.
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2) return -1.0;
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return -1.0;
    int semi = kSemis[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    // An accidental may have used up the last character, as in "C#", which leaves no octave to
    // read.
    if (i >= name.size()) return -1.0;
    bool negative = false;
    if (name[i] == '-') {
        negative = true;
        ++i;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return -1.0;
    int octave = (name[i] - '0') * (negative ? -1 : 1) + octaveShift;
    // Numbers semitones so that A4 is 69: 12 * (4 + 1) + 9. C4 gives 60, about 261.6 Hz.
    // Accidentals may cross the octave: Cb4 has semi -1 and gives 59, the same as B3.
    int midi = 12 * (octave + 1) + semi;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

Wave parseWave(Fields& f) {
    if (!f.has("wave")) return Wave::Sine;
    std::string w = f.text("wave");
    if (w == "sine") return Wave::Sine;
    if (w == "triangle") return Wave::Triangle;
    if (w == "square") return Wave::Square;
    if (w == "saw") return Wave::Saw;
    if (w == "noise") return Wave::Noise;
    f.error("unknown wave \"" + w + "\" (expected sine, triangle, square, saw or noise)");
}

// Reads "note" or "freq" (and the "...To" glide targets). Returns def when neither is given.
double parsePitch(Fields& f, const char* noteKey, const char* freqKey, double def) {
    // Both keys are looked up before any return, so both count as known fields even if only one or
    // neither is given.
    bool hasNote = f.has(noteKey), hasFreq = f.has(freqKey);
    if (hasNote && hasFreq) f.error(std::string("give either \"") + noteKey + "\" or \"" + freqKey + "\", not both");
    if (hasNote) {
        std::string n = f.text(noteKey);
        double hz = noteFrequency(n);
        if (hz <= 0) f.error("bad note name \"" + n + "\" (expected e.g. C4, F#5, Bb3)");
        return hz;
    }
    // Zero is an accepted frequency, so a caller can pass a negative default and tell "not given"
    // apart from any real value.
    if (hasFreq) return f.number(freqKey, def, 0.0, 20000.0);
    return def;
}

// Overwrites only what the JSON gives and leaves the defaults of t otherwise. It does not call
// finish(), because callers go on to read pitch and timing fields from the same object.
void parseTimbre(Fields& f, Timbre& t) {
    t.wave = parseWave(f);
    t.duty = f.number("duty", t.duty, 0.05, 0.95);
    t.bend = f.number("bend", t.bend, -48.0, 48.0);
    t.glide = f.number("glide", t.glide, 0.0, 30.0);
    if (f.has("vibrato")) {
        auto v = f.numbers("vibrato", {{0.0, 30.0}, {0.0, 12.0}}, "[rate Hz, depth semitones]");
        t.vibRate = v[0];
        t.vibDepth = v[1];
    }
    if (f.has("tremolo")) {
        auto v = f.numbers("tremolo", {{0.0, 50.0}, {0.0, 1.0}}, "[rate Hz, depth 0..1]");
        t.tremRate = v[0];
        t.tremDepth = v[1];
    }
    if (f.has("env")) {
        auto e = f.numbers("env", {{0.001, 10.0}, {0.0, 10.0}, {0.0, 1.0}, {0.005, 10.0}},
                           "[attack s >= 0.001, decay s, sustain 0..1, release s >= 0.005]");
        t.attack = e[0];
        t.decay = e[1];
        t.sustain = e[2];
        t.release = e[3];
    }
    t.vol = f.number("vol", t.vol, 0.0, 1.0);
    t.lp = f.number("lp", t.lp, 10.0, 20000.0);
    // Defaults to the start cutoff, which renderNoteAs takes as "no sweep". It therefore has to be
    // read after "lp"; the high-pass pair below works the same way.
    t.lpTo = f.number("lpTo", t.lp, 10.0, 20000.0);
    if (f.has("lpTo") && t.lp == 0.0) f.error("\"lpTo\" needs \"lp\"");
    t.hp = f.number("hp", t.hp, 10.0, 20000.0);
    t.hpTo = f.number("hpTo", t.hp, 10.0, 20000.0);
    if (f.has("hpTo") && t.hp == 0.0) f.error("\"hpTo\" needs \"hp\"");
    t.gate = f.number("gate", t.gate, 0.05, 1.0);
}

// Leaves p.loudness alone; parseLevel or parseMusic sets that.
void parsePost(Fields& f, Post& p) {
    p.lp = f.number("lp", 0.0, 10.0, 20000.0);
    p.hp = f.number("hp", 0.0, 10.0, 20000.0);
    if (f.has("tremolo")) {
        auto v = f.numbers("tremolo", {{0.0, 50.0}, {0.0, 1.0}}, "[rate Hz, depth 0..1]");
        p.tremRate = v[0];
        p.tremDepth = v[1];
    }
    if (f.has("echo")) {
        auto v = f.numbers("echo", {{0.01, 2.0}, {0.0, 0.9}, {0.0, 1.0}}, "[delay s, feedback 0..0.9, mix 0..1]");
        p.echoDelay = v[0];
        p.echoFeedback = v[1];
        p.echoMix = v[2];
    }
    p.ceilingDb = f.number("peak", p.ceilingDb, -40.0, -0.5);
}

// An effect's place in the mix: the main feedback sounds share one level, interface ticks sit a
// fixed step under it.
void parseLevel(Fields& f, Post& p) {
    if (!f.has("level")) return;
    const std::string level = f.text("level");
    if (level == "main") p.loudness = kEffectLoudness;
    else if (level == "tick") p.loudness = kEffectLoudness - kTickStep;
    else f.error("unknown level \"" + level + "\" (expected main or tick)");
}

double echoTail(const Post& p) {
    if (p.echoMix <= 0.0) return 0.0;
    int repeats = 1;
    if (p.echoFeedback > 0.0)
        repeats += static_cast<int>(std::ceil(std::log(0.002 / p.echoMix) / std::log(p.echoFeedback)));
    return std::max(repeats, 1) * p.echoDelay;
}

// Each voice adds one timbre and as many notes as its repeat count. The post settings are read
// first because the automatic length needs the echo tail.
Recipe parseClip(const std::string& name, const json& j) {
    Fields f(j, "clip \"" + name + "\"");
    Recipe r;
    parsePost(f, r.post);
    parseLevel(f, r.post);
    r.loop = f.boolean("loop", false);
    if (!f.has("voices")) f.error("missing \"voices\"");
    const json& voices = f.raw("voices");
    if (!voices.is_array() || voices.empty()) f.error("\"voices\" must be a non-empty array");
    uint32_t base = fnv1a(name);
    double end = 0.0;
    for (size_t vi = 0; vi < voices.size(); ++vi) {
        Fields v(voices[vi], f.where() + ", voice " + std::to_string(vi + 1));
        Timbre t;
        parseTimbre(v, t);
        // -1 stands for "no pitch given". Only noise may go without one; it then gets 0, which
        // makes the renderer draw a new random value for each sample.
        double freq = parsePitch(v, "note", "freq", -1.0);
        if (freq < 0) {
            if (t.wave != Wave::Noise) v.error("needs \"note\" or \"freq\"");
            freq = 0.0;
        }
        double freqTo = parsePitch(v, "noteTo", "freqTo", freq);
        double start = v.number("start", 0.0, 0.0, 60.0);
        double dur = v.number("dur", 0.1, 0.0, 60.0);
        int count = 1;
        double every = 0.0;
        if (v.has("repeat")) {
            auto rp = v.numbers("repeat", {{1.0, 256.0}, {0.0, 10.0}}, "[count, every s]");
            // The cast drops any fraction, so a count of 2.9 plays twice.
            count = static_cast<int>(rp[0]);
            every = rp[1];
        }
        double step = v.number("step", 0.0, -24.0, 24.0);
        double fade = v.number("fade", 1.0, 0.0, 2.0);
        double varyPitch = v.number("varyPitch", 0.0, 0.0, 12.0);
        double varyVol = v.number("varyVol", 0.0, 0.0, 1.0);
        v.finish();

        r.timbres.push_back(t);
        // Seeding per voice keeps one voice's variation independent of how many draws the voices
        // before it made.
        Rng rng{mix(base, static_cast<uint32_t>(vi) + 1u)};
        double vol = 1.0;
        // Each repeat takes three draws in a fixed order: pitch, volume, seed. They are taken even
        // when the vary settings are zero, so turning one variation on does not disturb the
        // others.
        for (int k = 0; k < count; ++k) {
            Note n;
            n.timbre = static_cast<int>(r.timbres.size()) - 1;
            n.start = start + k * every;
            n.hold = dur;
            // Step accumulates in semitones: with step 2, the fourth repeat (k = 3) is 6 semitones
            // up, a factor of 1.414.
            double shift = std::exp2((k * step + varyPitch * rng.bipolar()) / 12.0);
            // Only the start pitch is bent, so the glide leads back to the plain note: bend -12 on
            // 440 Hz starts at 220 and ends at 440.
            n.f0 = freq * shift * std::exp2(t.bend / 12.0);
            n.f1 = freqTo * shift;
            // Maps the draw from [-1, 1) to [0, 1), so variation can only make a repeat quieter,
            // down to 1 - varyVol of its volume.
            n.vol = vol * (1.0 - varyVol * 0.5 * (rng.bipolar() + 1.0));
            // Setting the lowest bit guarantees a nonzero seed.
            n.seed = rng.next() | 1u;
            r.notes.push_back(n);
            end = std::max(end, n.start + n.hold + t.release);
            vol *= fade;
        }
    }
    double autoLength = end + echoTail(r.post);
    if (f.has("length")) {
        r.length = f.number("length", 0.0, 0.01, 60.0);
        // A one-shot whose notes outlast the length would be cut off, so it is refused; a loop
        // wraps them instead. The echo tail is not part of this check and ends with the buffer.
        // The 1e-9 absorbs rounding in the summed times.
        if (!r.loop && end > r.length + 1e-9)
            f.error("voices ring until " + fmt(end) + " s, past \"length\" " + fmt(r.length) + " s");
    } else {
        r.length = autoLength + 0.01;
    }
    f.finish();
    return r;
}

// Expands "(C5 E5:0.5)*3" groups (which may nest) in a note list.
std::string expandGroups(std::string notes, const std::string& where) {
    // The first ")" and the nearest "(" before it form an innermost group, so nesting unfolds from
    // the inside out. "(C5 (E5)*2)*3" first becomes "(C5  E5  E5 )*3", then the whole is repeated
    // three times. Each pass removes one pair of brackets.
    for (;;) {
        size_t close = notes.find(')');
        if (close == std::string::npos) break;
        size_t open = notes.rfind('(', close);
        if (open == std::string::npos) fail(where, "\")\" without \"(\" in \"notes\"");
        size_t pos = close + 1;
        int count = 1;  // a bare "( ... )" only groups
        if (pos < notes.size() && notes[pos] == '*') {
            // Starting from 0 makes a "*" without digits fail the range check below.
            count = 0;
            size_t digits = ++pos;
            while (pos < notes.size() && std::isdigit(static_cast<unsigned char>(notes[pos]))) ++pos;
            if (pos > digits) count = std::stoi(notes.substr(digits, pos - digits));
        }
        if (count < 1 || count > 256) fail(where, "a group in \"notes\" must end in \")\" or \")*N\" with N from 1 to 256");
        std::string body = notes.substr(open + 1, close - open - 1), repeated;
        // The spaces keep neighbouring copies apart; without them "(C5)*2" would run together as
        // "C5C5".
        for (int k = 0; k < count; ++k) repeated += " " + body + " ";
        notes.replace(open, pos - open, repeated);
    }
    if (notes.find('(') != std::string::npos) fail(where, "\"(\" without \")\" in \"notes\"");
    return notes;
}

// Fields that describe the track itself and must not be copied into its voice, where parseTimbre
// does not know them.
const std::set<std::string> kTrackOnlyKeys = {"notes", "instrument", "octave"};

Recipe parseMusic(const std::string& name, const json& j, const json& instruments) {
    Fields f(j, "music \"" + name + "\"");
    Recipe r;
    r.loop = true;
    r.post.loudness = kMusicLoudness;
    parsePost(f, r.post);
    if (!f.has("tempo")) f.error("missing \"tempo\"");
    double tempo = f.number("tempo", 120.0, 20.0, 400.0);
    double spb = 60.0 / tempo;

    struct Event {
        std::vector<double> freqs;  // empty: rest
        double beat, beats;
    };
    struct Parsed {
        std::vector<Event> events;
        double beats = 0.0;
        double hitFreq = 0.0;
        double vol = 1.0;
        std::string where;
        std::vector<std::pair<double, double>> spans;  // (first beat, beats) where the track plays
    };
    std::vector<Parsed> parsed;
    uint32_t base = fnv1a(name);
    // Parses a list of tracks, each becoming one voice; returns the index of the first.
    auto parseTracks = [&](const json& tracks, const std::string& owner) {
        if (!tracks.is_array() || tracks.empty()) fail(owner, "\"tracks\" must be a non-empty array");
        const size_t first = parsed.size();
        for (size_t ti = 0; ti < tracks.size(); ++ti) {
            std::string where = owner + ", track " + std::to_string(ti + 1);
            if (!tracks[ti].is_object()) fail(where, "must be a JSON object");
            // Instrument first, then the track's own voice fields on top.
            json voice = json::object();
            const json& tj = tracks[ti];
            if (tj.contains("instrument")) {
                if (!tj["instrument"].is_string()) fail(where, "\"instrument\" must be a string");
                std::string inst = tj["instrument"].get<std::string>();
                if (!instruments.contains(inst)) fail(where, "unknown instrument \"" + inst + "\"");
                voice = instruments[inst];
                if (!voice.is_object()) fail("instrument \"" + inst + "\"", "must be a JSON object");
            }
            for (const auto& item : tj.items())
                if (!kTrackOnlyKeys.count(item.key()) && item.key() != "vol") voice[item.key()] = item.value();
            Fields tf(tj, where);
            tf.has("instrument");
            for (const auto& item : tj.items())
                if (!kTrackOnlyKeys.count(item.key())) tf.has(item.key());  // voice fields are checked below
            int octave = static_cast<int>(tf.number("octave", 0.0, -4.0, 4.0));
            if (!tf.has("notes")) tf.error("missing \"notes\"");
            std::string notes = expandGroups(tf.text("notes"), where);
            tf.finish();

            Fields vf(voice, where);
            Timbre t;
            double instVol = 1.0;
            parseTimbre(vf, t);
            Parsed p;
            p.hitFreq = parsePitch(vf, "note", "freq", 0.0);
            if (tj.contains("vol")) {
                if (!tj["vol"].is_number() || tj["vol"].get<double>() < 0 || tj["vol"].get<double>() > 4)
                    fail(where, "\"vol\" must be a number from 0 to 4");
                instVol = tj["vol"].get<double>();
            }
            vf.finish();
            p.vol = instVol;
            r.timbres.push_back(t);

            std::istringstream in(notes);
            std::string token;
            while (in >> token) {
                std::string head = token;
                double beats = 1.0;
                if (auto colon = token.find(':'); colon != std::string::npos) {
                    head = token.substr(0, colon);
                    std::string len = token.substr(colon + 1);
                    char* endp = nullptr;
                    beats = std::strtod(len.c_str(), &endp);
                    if (len.empty() || *endp != '\0' || !(beats > 0.0) || beats > 64.0)
                        fail(where, "bad length in \"" + token + "\" (expected NOTE:beats, e.g. C5:0.5)");
                }
                Event e{{}, p.beats, beats};
                if (head == "x") {
                    if (p.hitFreq <= 0.0 && t.wave != Wave::Noise)
                        fail(where, "\"x\" hits need a \"note\" or \"freq\" on the voice");
                    e.freqs.push_back(p.hitFreq * std::exp2(octave));
                } else if (head != "r") {
                    size_t pos = 0;
                    while (pos <= head.size()) {
                        size_t plus = head.find('+', pos);
                        std::string one = head.substr(pos, plus == std::string::npos ? std::string::npos : plus - pos);
                        double hz = noteFrequency(one, octave);
                        if (hz <= 0)
                            fail(where, "bad note \"" + one + "\" in \"" + token + "\" (expected e.g. C5, F#4:0.5, r:2, x)");
                        e.freqs.push_back(hz);
                        if (plus == std::string::npos) break;
                        pos = plus + 1;
                    }
                }
                p.events.push_back(e);
                p.beats += beats;
            }
            if (p.events.empty()) fail(where, "\"notes\" is empty");
            p.where = where;
            parsed.push_back(std::move(p));
        }
        return first;
    };
    // Every track from `first` on plays over `beats` from `at`, repeating; its length must divide them.
    auto place = [&](size_t first, size_t last, double at, double beats, const std::string& owner) {
        for (size_t ti = first; ti < last; ++ti) {
            const double reps = beats / parsed[ti].beats;
            if (std::abs(reps - std::round(reps)) > 1e-6 || reps < 0.999)
                fail(parsed[ti].where, "is " + fmt(parsed[ti].beats) + " beats long, which does not divide the " + owner +
                                           "'s " + fmt(beats));
            parsed[ti].spans.push_back({at, beats});
        }
    };
    auto longest = [&](size_t first, size_t last) {
        double beats = 0.0;
        for (size_t ti = first; ti < last; ++ti) beats = std::max(beats, parsed[ti].beats);
        return beats;
    };

    // A loop is either tracks alone, or sections played in the order of its form (with any tracks
    // of its own playing through all of them).
    double loopBeats = 0.0;
    if (f.has("form")) {
        if (!f.has("sections")) f.error("\"form\" needs \"sections\"");
        const json& sections = f.raw("sections");
        const json& form = f.raw("form");
        if (!sections.is_object() || sections.empty()) f.error("\"sections\" must be an object of named sections");
        if (!form.is_array() || form.empty()) f.error("\"form\" must be a non-empty array of section names");
        struct Section {
            size_t first, last;
            double beats;
        };
        std::map<std::string, Section> named;
        for (const auto& item : sections.items()) {
            Fields sf(item.value(), f.where() + ", section \"" + item.key() + "\"");
            if (!sf.has("tracks")) sf.error("missing \"tracks\"");
            const size_t first = parseTracks(sf.raw("tracks"), sf.where());
            const double beats = sf.number("beats", longest(first, parsed.size()), 1.0, 1024.0);
            sf.finish();
            named[item.key()] = {first, parsed.size(), beats};
        }
        for (const json& part : form) {
            if (!part.is_string() || !named.count(part.get<std::string>()))
                f.error("\"form\" names " + part.dump() + ", which is not one of its sections");
            const Section& sec = named.at(part.get<std::string>());
            place(sec.first, sec.last, loopBeats, sec.beats, "section");
            loopBeats += sec.beats;
        }
        if (loopBeats > 4096.0) f.error("the form is " + fmt(loopBeats) + " beats long, more than 4096");
        if (f.has("beats")) f.error("\"beats\" comes from the form when there are sections");
        if (f.has("tracks")) {
            const size_t first = parseTracks(f.raw("tracks"), f.where());
            place(first, parsed.size(), 0.0, loopBeats, "loop");
        }
    } else {
        if (f.has("sections")) f.error("\"sections\" needs a \"form\"");
        if (!f.has("tracks")) f.error("missing \"tracks\"");
        parseTracks(f.raw("tracks"), f.where());
        loopBeats = f.number("beats", longest(0, parsed.size()), 1.0, 1024.0);
        place(0, parsed.size(), 0.0, loopBeats, "loop");
    }
    f.finish();

    r.length = loopBeats * spb;
    for (size_t ti = 0; ti < parsed.size(); ++ti) {
        const Parsed& p = parsed[ti];
        const Timbre& t = r.timbres[ti];
        Rng rng{mix(base, static_cast<uint32_t>(ti) + 1u)};
        for (const auto& [at, span] : p.spans) {
            const int reps = static_cast<int>(std::lround(span / p.beats));
            for (int rep = 0; rep < reps; ++rep) {
                for (const Event& e : p.events) {
                    for (double hz : e.freqs) {
                        Note n;
                        n.timbre = static_cast<int>(ti);
                        n.start = (at + rep * p.beats + e.beat) * spb;
                        n.hold = e.beats * spb * t.gate;
                        n.f0 = hz * std::exp2(t.bend / 12.0);
                        n.f1 = hz;
                        n.vol = p.vol;
                        n.seed = rng.next() | 1u;
                        r.notes.push_back(n);
                    }
                }
            }
        }
    }
    return r;
}

// ---------------------------------------------------------------- rendering

constexpr int kSineBits = 12;
// Must stay a power of two: bandTables wraps its indices with a bit mask of kSineSize - 1.
constexpr int kSineSize = 1 << kSineBits;

// Built on first use and shared afterwards. The extra last entry lets interpolation read i + 1
// from the final cell without a wrap.
const std::array<float, kSineSize + 1>& sineTable() {
    static const auto table = [] {
        std::array<float, kSineSize + 1> t{};
        for (int i = 0; i <= kSineSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
        return t;
    }();
    return table;
}

// sin(2 pi phase) for phase in [0, 1).
inline float sine(const std::array<float, kSineSize + 1>& tab, double phase) {
    double x = phase * kSineSize;
    int i = static_cast<int>(x);
    float frac = static_cast<float>(x - i);
    return tab[i] + (tab[i + 1] - tab[i]) * frac;
}

// Band-limited single cycles of the saw and the triangle, built from their harmonics. Level k holds
// as many harmonics as fit under the Nyquist frequency for pitches up to its top, in quarter-octave
// steps, so no voice ever carries a partial that would fold back below it. A square of any duty is
// the difference of two saws. The table is as long as the sine table, so each harmonic is read
// from it exactly.
constexpr int kMaxHarmonics = 1024;

// The three vectors run in parallel, so index k in saw and tri is the cycle built from
// harmonics[k] partials.
struct BandTables {
    std::vector<int> harmonics;  // per level, increasing
    std::vector<std::vector<float>> saw, tri;
};

const BandTables& bandTables() {
    // Never destroyed: the sound thread may still be reading them while exit() tears down statics
    // (Xlib exits the process when its display goes away).
    static const BandTables& tables = *new BandTables([] {
        BandTables b;
        for (int k = 0;; ++k) {
            const int h = static_cast<int>(std::floor(std::exp2(k / 4.0)));
            if (h > kMaxHarmonics) break;
            if (b.harmonics.empty() || h > b.harmonics.back()) b.harmonics.push_back(h);
        }
        const auto& tab = sineTable();
        std::vector<double> saw(kSineSize, 0.0), tri(kSineSize, 0.0);
        auto snapshot = [](const std::vector<double>& from) {
            std::vector<float> t(kSineSize + 1);
            for (int i = 0; i < kSineSize; ++i) t[i] = static_cast<float>(from[i]);
            t[kSineSize] = t[0];
            return t;
        };
        int done = 0;
        constexpr double kPi = kTwoPi / 2.0;
        for (int top : b.harmonics) {
            for (int h = done + 1; h <= top; ++h) {
                const double sawAmp = -2.0 / (kPi * h);  // 2p - 1
                for (int i = 0; i < kSineSize; ++i) saw[i] += sawAmp * tab[(h * i) & (kSineSize - 1)];
                if (h % 2 == 1) {  // 4|p - 0.5| - 1: odd cosines
                    const double triAmp = 8.0 / (kPi * kPi * h * h);
                    for (int i = 0; i < kSineSize; ++i)
                        tri[i] += triAmp * tab[(h * i + kSineSize / 4) & (kSineSize - 1)];
                }
            }
            done = top;
            b.saw.push_back(snapshot(saw));
            b.tri.push_back(snapshot(tri));
        }
        return b;
    }());
    return tables;
}

// The richest level whose harmonics all stay under half the rate at `dt` cycles per sample; -1 when
// not even the fundamental does. A gliding voice keeps its level while `dt` stays in the range that
// level serves, so the search runs only when it crosses into another.
struct BandChoice {
    int level = -1;
    double lo = 1.0, hi = 0.0;  // dt range of `level`: lo < dt <= hi
    void choose(const BandTables& b, double dt) {
        if (dt > lo && dt <= hi) return;
        // The number of harmonics that fit. At 440 Hz and 48000 samples per second, dt is 0.00917
        // and room is 54.5; of the neighbouring levels 53 and 64 the first is taken, whose top
        // partial is 23320 Hz. It then serves dt from above 0.5/64 up to 0.5/53, about 375 to 453
        // Hz.
        const double room = 0.5 / std::max(dt, 1e-9);
        auto it = std::upper_bound(b.harmonics.begin(), b.harmonics.end(), room);
        level = static_cast<int>(it - b.harmonics.begin()) - 1;
        hi = level >= 0 ? 0.5 / b.harmonics[static_cast<size_t>(level)] : 1e9;
        lo = level + 1 < static_cast<int>(b.harmonics.size()) ? 0.5 / b.harmonics[static_cast<size_t>(level) + 1] : 0.0;
        if (level < 0) lo = 0.5;
    }
};

inline double readTable(const std::vector<float>& t, double phase) {
    const double x = phase * kSineSize;
    const int i = static_cast<int>(x);
    const double frac = x - i;
    return t[i] + (t[i + 1] - t[i]) * frac;
}

// Coefficient of a one-pole low-pass used as state += a * (input - state). A cutoff of 1000 Hz at
// 48000 gives about 0.123, and 1.0 passes the input unchanged. The cutoff is held just under half
// the sample rate.
inline double lowpassCoef(double hz, double sr) {
    if (hz <= 0.0) return 1.0;
    return 1.0 - std::exp(-kTwoPi * std::min(hz, 0.49 * sr) / sr);
}

// Level while the note is held, without the release. The sample loop computes the same shape in
// whole samples; this version serves to find the level at the moment the hold ends.
double envelopeAt(const Timbre& t, double time) {
    if (time < t.attack) return time / t.attack;
    time -= t.attack;
    if (time < t.decay) {
        double x = 1.0 - time / t.decay;
        return t.sustain + (1.0 - t.sustain) * x * x;
    }
    return t.sustain;
}

// One note being played: everything a voice carries from one sample to the next, so that a note
// can be made in pieces (a music stream makes a few thousand samples at a time) and each piece
// continues exactly where the last one ended.
struct NoteRun {
    const Timbre* t = nullptr;
    long at = 0;     // where it starts, in samples on its own timeline
    long i = 0;      // samples made so far
    long total = 0;  // held part and release
    long holdN = 0, attackN = 1, decayN = 1, releaseN = 1;
    double holdLevel = 0.0, gain = 0.0, invAttack = 1.0, invDecay = 1.0, invRelease = 1.0;
    double freq = 0.0, glideK = 1.0;
    long glideN = 0;
    double vibAmount = 0.0, vibInc = 0.0, tremInc = 0.0, vibPhase = 0.0, tremPhase = 0.75;
    Rng rng{1};
    double phase = 0.0, held = 0.0, lpState = 0.0, hpState = 0.0, lpA = 1.0, hpA = 1.0, dt = 0.0, invSr = 0.0;
    bool useLp = false, useHp = false, sweepLp = false, sweepHp = false, modulated = false;
    int sr = 44100;
    BandChoice band;
    bool done() const { return i >= total; }
};

NoteRun startNote(const Note& n, const Timbre& t, int sr, long at) {
    NoteRun r;
    r.t = &t;
    r.sr = sr;
    r.at = at;
    r.holdN = std::lround(n.hold * sr);
    r.total = std::max(0L, r.holdN + std::lround(t.release * sr));
    r.invSr = 1.0 / sr;
    // Envelope: linear attack, quadratic decay to the sustain level, quadratic release.
    r.attackN = std::max(1L, std::lround(t.attack * sr));
    r.decayN = std::max(1L, std::lround(t.decay * sr));
    r.releaseN = std::max(1L, r.total - r.holdN);
    r.holdLevel = envelopeAt(t, n.hold);
    r.gain = t.vol * n.vol;
    r.invAttack = 1.0 / r.attackN;
    r.invDecay = 1.0 / r.decayN;
    r.invRelease = 1.0 / r.releaseN;
    r.freq = n.f0;
    const double glideT = t.glide >= 0.0 ? t.glide : n.hold + t.release;
    r.glideN = n.f0 != n.f1 ? std::max(1L, std::lround(glideT * sr)) : 0;
    r.glideK = r.glideN ? std::pow(n.f1 / std::max(n.f0, 1e-6), 1.0 / r.glideN) : 1.0;
    r.vibAmount = t.vibDepth * kLn2 / 12.0;
    r.vibInc = t.vibRate * r.invSr;
    r.tremInc = t.tremRate * r.invSr;
    r.rng = Rng{n.seed};
    r.held = r.rng.bipolar();
    r.useLp = t.lp > 0.0;
    r.useHp = t.hp > 0.0;
    r.sweepLp = r.useLp && t.lpTo != t.lp;
    r.sweepHp = r.useHp && t.hpTo != t.hp;
    r.lpA = r.useLp ? lowpassCoef(t.lp, sr) : 1.0;
    r.hpA = r.useHp ? lowpassCoef(t.hp, sr) : 1.0;
    r.modulated = r.vibAmount > 0.0 || r.glideN > 0;
    r.dt = std::min(r.freq * r.invSr, 0.5);
    r.band.choose(bandTables(), r.dt);
    return r;
}

// Adds the note's next `count` samples (fewer when it ends first) to out[0..]; out == nullptr only
// moves the note on.
template <Wave W>
void runNoteAs(NoteRun& r, float* out, long count) {
    const Timbre& t = *r.t;
    const auto& tab = sineTable();
    const BandTables& bands = bandTables();
    const long end = std::min(r.total, r.i + count);
    for (long i = r.i; i < end; ++i) {
        if ((r.sweepLp || r.sweepHp) && (i & 31) == 0) {
            const double x = static_cast<double>(i) / r.total;
            if (r.sweepLp) r.lpA = lowpassCoef(t.lp * std::pow(t.lpTo / t.lp, x), r.sr);
            if (r.sweepHp) r.hpA = lowpassCoef(t.hp * std::pow(t.hpTo / t.hp, x), r.sr);
        }
        if (r.modulated) {
            double f = r.freq;
            if (r.vibAmount > 0.0) {
                const double v = r.vibAmount * sine(tab, r.vibPhase);
                f *= 1.0 + v + 0.5 * v * v;
                r.vibPhase += r.vibInc;
                if (r.vibPhase >= 1.0) r.vibPhase -= 1.0;
            }
            if (i < r.glideN) r.freq *= r.glideK;
            r.dt = std::min(f * r.invSr, 0.5);
            if constexpr (W == Wave::Square || W == Wave::Saw || W == Wave::Triangle) r.band.choose(bands, r.dt);
        }

        double s;
        if constexpr (W == Wave::Sine) {
            s = sine(tab, r.phase);
        } else if constexpr (W == Wave::Triangle) {
            s = r.band.level >= 0 ? readTable(bands.tri[r.band.level], r.phase) : 0.0;
        } else if constexpr (W == Wave::Square) {
            if (r.band.level >= 0) {
                double behind = r.phase - t.duty;
                if (behind < 0.0) behind += 1.0;
                s = readTable(bands.saw[r.band.level], behind) - readTable(bands.saw[r.band.level], r.phase);
            } else {
                s = 0.0;
            }
        } else if constexpr (W == Wave::Saw) {
            s = r.band.level >= 0 ? readTable(bands.saw[r.band.level], r.phase) : 0.0;
        } else {
            if (r.freq <= 0.0 || r.phase + r.dt >= 1.0) r.held = r.rng.bipolar();
            s = r.held;
        }
        r.phase += r.dt;
        if (r.phase >= 1.0) r.phase -= 1.0;

        if (r.useLp) {
            r.lpState += r.lpA * (s - r.lpState);
            s = r.lpState;
        }
        if (r.useHp) {
            r.hpState += r.hpA * (s - r.hpState);
            s -= r.hpState;
        }

        double env;
        if (i < r.holdN) {
            if (i < r.attackN) {
                env = i * r.invAttack;
            } else if (i < r.attackN + r.decayN) {
                const double x = 1.0 - (i - r.attackN) * r.invDecay;
                env = t.sustain + (1.0 - t.sustain) * x * x;
            } else {
                env = t.sustain;
            }
        } else {
            const double x = 1.0 - (i - r.holdN) * r.invRelease;
            env = r.holdLevel * x * x;
        }
        if (t.tremDepth > 0.0) {
            env *= 1.0 - t.tremDepth * (0.5 - 0.5 * sine(tab, r.tremPhase));
            r.tremPhase += r.tremInc;
            if (r.tremPhase >= 1.0) r.tremPhase -= 1.0;
        }
        if (out) out[i - r.i] += static_cast<float>(s * env * r.gain);
    }
    r.i = end;
}

void runNote(NoteRun& r, float* out, long count) {
    switch (r.t->wave) {
        case Wave::Sine: return runNoteAs<Wave::Sine>(r, out, count);
        case Wave::Triangle: return runNoteAs<Wave::Triangle>(r, out, count);
        case Wave::Square: return runNoteAs<Wave::Square>(r, out, count);
        case Wave::Saw: return runNoteAs<Wave::Saw>(r, out, count);
        case Wave::Noise: return runNoteAs<Wave::Noise>(r, out, count);
    }
}

// A one-shot clip's note, whole, into its buffer (what rings past the end is cut).
void renderNote(const Note& n, const Timbre& t, int sr, std::vector<float>& out) {
    const long size = static_cast<long>(out.size());
    NoteRun r = startNote(n, t, sr, std::lround(n.start * sr));
    if (r.total <= 0 || r.at >= size) return;
    runNote(r, out.data() + r.at, size - r.at);
}

// The order matters for the sound: filters first, then tremolo, then echo, so the repeats carry
// the filtered and pulsing signal.
void applyPost(const Post& p, int sr, std::vector<float>& y) {
    if (p.lp > 0.0) {
        double a = lowpassCoef(p.lp, sr), st = 0.0;
        for (float& v : y) v = static_cast<float>(st += a * (v - st));
    }
    if (p.hp > 0.0) {
        double a = lowpassCoef(p.hp, sr), st = 0.0;
        for (float& v : y) {
            st += a * (v - st);
            v = static_cast<float>(v - st);
        }
    }
    if (p.tremDepth > 0.0) {
        for (size_t i = 0; i < y.size(); ++i) {
            double ph = p.tremRate * static_cast<double>(i) / sr;
            y[i] *= static_cast<float>(1.0 - p.tremDepth * (0.5 - 0.5 * std::cos(kTwoPi * ph)));
        }
    }
    if (p.echoMix > 0.0) {
        const size_t d = std::max<size_t>(1, static_cast<size_t>(std::lround(p.echoDelay * sr)));
        std::vector<float> echo(y.size(), 0.0f);
        // Each repeat is the dry signal one delay back plus the fed-back echo. With mix and
        // feedback both 0.5, a click returns at 0.5, 0.25, 0.125. The echo has its own buffer
        // because y must stay dry until this loop is done.
        for (size_t i = d; i < y.size(); ++i) echo[i] = static_cast<float>(y[i - d] + p.echoFeedback * echo[i - d]);
        for (size_t i = 0; i < y.size(); ++i) y[i] += static_cast<float>(p.echoMix * echo[i]);
    }
}

// Must test the same conditions as applyPost; a stage added there but not here would be skipped
// whenever it is used alone.
bool hasPost(const Post& p) { return p.lp > 0.0 || p.hp > 0.0 || p.tremDepth > 0.0 || p.echoMix > 0.0; }

// A music loop made as it plays: the notes that sound in each piece asked for, then the loop's own
// filters and echo, continuing from the piece before. The loop's timeline has no end: a note that
// rings past the loop's end goes on into the next lap, over the start of that lap's notes.
class LoopStream {
public:
    // Starts at `from` samples on the timeline (negative: in the lap before the first), with the
    // notes that started before it and still ring there already under way.
    LoopStream(const Recipe& r, int sr, long from) : r_(r), sr_(sr), pos_(from) {
        lap_ = std::max(1L, std::lround(r.length * sr));
        for (size_t k = 0; k < r.notes.size(); ++k) order_.push_back({std::lround(r.notes[k].start * sr) % lap_, k});
        std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        long longest = 0;
        for (const Note& n : r.notes) {
            const Timbre& t = r.timbres[static_cast<size_t>(n.timbre)];
            longest = std::max(longest, std::lround(n.hold * sr) + std::lround(t.release * sr));
        }
        // Notes of earlier laps that still ring at `from`, moved on to it.
        const long lapOf = floorDiv(from, lap_);
        for (long k = floorDiv(from - longest, lap_); k <= lapOf; ++k) {
            for (const auto& [at, index] : order_) {
                const long start = k * lap_ + at;
                if (start >= from) continue;
                const Note& n = r.notes[index];
                NoteRun run = startNote(n, r.timbres[static_cast<size_t>(n.timbre)], sr, start);
                if (start + run.total <= from) continue;
                runNote(run, nullptr, from - start);
                active_.push_back(run);
            }
        }
        lapAt_ = lapOf;
        next_ = static_cast<size_t>(std::lower_bound(order_.begin(), order_.end(), from - lapOf * lap_,
                                                     [](const auto& a, long v) { return a.first < v; }) -
                                    order_.begin());
        if (next_ == order_.size()) {  // nothing more starts in this lap
            next_ = 0;
            ++lapAt_;
        }
        if (r.post.echoMix > 0.0) {
            const size_t d = std::max<size_t>(1, static_cast<size_t>(std::lround(r.post.echoDelay * sr)));
            dry_.assign(d, 0.0f);
            wet_.assign(d, 0.0f);
        }
        lpA_ = r.post.lp > 0.0 ? lowpassCoef(r.post.lp, sr) : 1.0;
        hpA_ = r.post.hp > 0.0 ? lowpassCoef(r.post.hp, sr) : 1.0;
    }

    long lap() const { return lap_; }
    long position() const { return pos_; }

    // Writes the next `frames` samples, unlevelled, to out (overwriting it).
    void read(float* out, long frames) {
        std::fill(out, out + frames, 0.0f);
        const long end = pos_ + frames;
        while (!order_.empty()) {
            const long start = lapAt_ * lap_ + order_[next_].first;
            if (start >= end) break;
            const Note& n = r_.notes[order_[next_].second];
            active_.push_back(startNote(n, r_.timbres[static_cast<size_t>(n.timbre)], sr_, start));
            if (++next_ == order_.size()) {
                next_ = 0;
                ++lapAt_;
            }
        }
        for (NoteRun& run : active_) {
            const long offset = run.at + run.i - pos_;
            runNote(run, out + offset, frames - offset);
        }
        std::erase_if(active_, [](const NoteRun& run) { return run.done(); });
        post(out, frames);
        pos_ = end;
    }

private:
    static long floorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

    void post(float* y, long frames) {
        const Post& p = r_.post;
        for (long i = 0; i < frames; ++i) {
            double v = y[i];
            if (p.lp > 0.0) v = lpState_ += lpA_ * (v - lpState_);
            if (p.hp > 0.0) {
                hpState_ += hpA_ * (v - hpState_);
                v -= hpState_;
            }
            if (p.tremDepth > 0.0) {
                // By the place in the lap, so every lap is the same.
                long inLap = (pos_ + i) % lap_;
                if (inLap < 0) inLap += lap_;
                const double ph = p.tremRate * static_cast<double>(inLap) / sr_;
                v *= 1.0 - p.tremDepth * (0.5 - 0.5 * std::cos(kTwoPi * ph));
            }
            if (!dry_.empty()) {
                const float e = static_cast<float>(dry_[echoAt_] + p.echoFeedback * wet_[echoAt_]);
                dry_[echoAt_] = static_cast<float>(v);
                wet_[echoAt_] = e;
                if (++echoAt_ == dry_.size()) echoAt_ = 0;
                v += p.echoMix * e;
            }
            y[i] = static_cast<float>(v);
        }
    }

    const Recipe& r_;
    int sr_;
    long pos_;
    long lap_ = 1;
    std::vector<std::pair<long, size_t>> order_;  // (start in the lap, note), by start
    size_t next_ = 0;                             // the next note to start ...
    long lapAt_ = 0;                              // ... in this lap
    std::vector<NoteRun> active_;
    double lpState_ = 0.0, hpState_ = 0.0, lpA_ = 1.0, hpA_ = 1.0;
    std::vector<float> dry_, wet_;  // the echo's last delay's worth, in and out
    size_t echoAt_ = 0;
};

// How far before its start a stream begins, so its filters and echo are under way at the first
// sample as they are when the loop comes round again.
long warmUp(const Recipe& r, int sr) {
    const double seconds = std::min(r.length, std::max(0.5, std::min(echoTail(r.post), 4.0)));
    return std::lround(seconds * sr);
}

constexpr int kLevellingRate = 11025;
constexpr long kChunk = 2048;

}  // namespace

namespace detail {
struct Book {
    std::map<std::string, Recipe, std::less<>> recipes;
    // Music gains once found, by name: finding one makes the whole loop once at a low rate.
    mutable std::mutex gainsMutex;
    mutable std::map<std::string, double, std::less<>> gains;
};
}  // namespace detail

SoundBook SoundBook::fromJson(std::string_view jsonText) {
    json root;
    try {
        root = json::parse(jsonText);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(std::string("sound book: not valid JSON: ") + e.what());
    }
    if (!root.is_object()) fail("top level", "must be a JSON object");
    Fields top(root, "top level");
    json instruments = json::object();
    if (top.has("instruments")) {
        instruments = top.raw("instruments");
        if (!instruments.is_object()) top.error("\"instruments\" must be an object of named voices");
        // Instruments are parsed here only to check them, so even one that no track uses must be
        // valid. The result is dropped, as parseMusic merges the raw JSON with each track's own
        // fields.
        for (const auto& item : instruments.items()) {  // report an instrument's faults under its own name
            Fields inst(item.value(), "instrument \"" + item.key() + "\"");
            Timbre unused;
            parseTimbre(inst, unused);
            parsePitch(inst, "note", "freq", 0.0);
            inst.finish();
        }
    }
    auto book = std::make_shared<detail::Book>();
    auto add = [&](const std::string& name, Recipe r) {
        if (name.empty()) fail("top level", "a clip has an empty name");
        // Clips and music share one set of names. emplace leaves an existing entry in place and
        // reports false, which is treated as an error.
        if (!book->recipes.emplace(name, std::move(r)).second)
            fail("top level", "\"" + name + "\" is both a clip and a music");
    };
    if (top.has("clips")) {
        const json& clips = top.raw("clips");
        if (!clips.is_object()) top.error("\"clips\" must be an object of named clips");
        for (const auto& item : clips.items()) add(item.key(), parseClip(item.key(), item.value()));
    }
    if (top.has("music")) {
        const json& music = top.raw("music");
        if (!music.is_object()) top.error("\"music\" must be an object of named music");
        for (const auto& item : music.items())
            add(item.key(), parseMusic(item.key(), item.value(), instruments));
    }
    top.finish();
    SoundBook sb;
    sb.book_ = std::move(book);
    return sb;
}

// A SoundBook without a book yields an empty list here and false from has(), while looking up a
// sound throws.
std::vector<std::string> SoundBook::names() const {
    std::vector<std::string> out;
    if (book_)
        for (const auto& [name, r] : book_->recipes) out.push_back(name);
    return out;
}

bool SoundBook::has(std::string_view name) const { return book_ && book_->recipes.find(name) != book_->recipes.end(); }

namespace {
// The reference points into the book and is valid only while the book exists.
const Recipe& findRecipe(const detail::Book* book, std::string_view name) {
    if (!book) throw std::runtime_error("sound book: no sound named \"" + std::string(name) + "\" (the book is empty)");
    auto it = book->recipes.find(name);
    if (it == book->recipes.end()) throw std::runtime_error("sound book: no sound named \"" + std::string(name) + "\"");
    return it->second;
}
}  // namespace

double SoundBook::seconds(std::string_view name) const { return findRecipe(book_.get(), name).length; }

Pcm SoundBook::render(std::string_view name, int sampleRate) const {
    ClipRendering job(*this, name, sampleRate);
    job.step([] { return true; });
    return job.take();
}

Pcm SoundBook::render(std::string_view name, int sampleRate, const std::function<bool()>& stopRequested) const {
    ClipRendering job(*this, name, sampleRate);
    job.step([&] { return !stopRequested(); });
    return job.take();  // no samples when it was given up
}

// ---------------------------------------------------------------- levelling music

struct MusicLevelling::State {
    std::shared_ptr<const detail::Book> book;
    const Recipe* recipe = nullptr;
    std::string name;
    std::optional<LoopStream> stream;
    LoudnessMeter meter{kLevellingRate};
    std::vector<float> chunk;
    double gain = 0.0;
    bool done = false;
};

MusicLevelling::MusicLevelling(const SoundBook& book, std::string_view name) : state_(std::make_unique<State>()) {
    State& st = *state_;
    st.book = book.book_;
    st.recipe = &findRecipe(st.book.get(), name);
    if (!st.recipe->loop) throw std::runtime_error("sound book: \"" + std::string(name) + "\" is no loop");
    st.name = std::string(name);
    std::lock_guard lock(st.book->gainsMutex);
    if (auto it = st.book->gains.find(name); it != st.book->gains.end()) {
        st.gain = it->second;
        st.done = true;
    }
}

MusicLevelling::~MusicLevelling() = default;
MusicLevelling::MusicLevelling(MusicLevelling&&) noexcept = default;
MusicLevelling& MusicLevelling::operator=(MusicLevelling&&) noexcept = default;

bool MusicLevelling::step(const std::function<bool()>& goOn) {
    State& st = *state_;
    if (st.done) return true;
    const Recipe& r = *st.recipe;
    if (!st.stream) {
        // One lap at a low rate, its filters settled on the end of the lap before, measured as a loop.
        const long warm = warmUp(r, kLevellingRate);
        st.stream.emplace(r, kLevellingRate, -warm);
        st.chunk.resize(static_cast<size_t>(warm));
        st.stream->read(st.chunk.data(), warm);
        st.meter.settle(st.chunk.data(), st.chunk.size());
        st.chunk.resize(kChunk);
    }
    const long lap = st.stream->lap();
    while (st.stream->position() < lap) {
        if (!goOn()) return false;
        const long n = std::min(kChunk, lap - st.stream->position());
        st.stream->read(st.chunk.data(), n);
        st.meter.add(st.chunk.data(), static_cast<size_t>(n));
    }
    const Loudness l = st.meter.loop();
    if (!(l.integrated > -150.0)) throw std::runtime_error("sound book: \"" + st.name + "\" renders only silence");
    // A little room over the peak seen at the low rate: the full rate's peaks come out a little higher.
    const double toLoudness = std::pow(10.0, (r.post.loudness - l.integrated) / 20.0);
    const double toCeiling = std::pow(10.0, (r.post.ceilingDb - 0.5 - l.peakDb) / 20.0);
    st.gain = std::min(toLoudness, toCeiling);
    st.stream.reset();
    st.chunk = {};
    st.done = true;
    std::lock_guard lock(st.book->gainsMutex);
    st.book->gains[st.name] = st.gain;
    return true;
}

double MusicLevelling::gain() const { return state_->gain; }

// ---------------------------------------------------------------- music streams

struct MusicStream::State {
    std::shared_ptr<const detail::Book> book;
    std::optional<LoopStream> stream;
    float gain = 1.0f;
};

MusicStream::MusicStream(const SoundBook& book, std::string_view name, int sampleRate, double gain, size_t from)
    : state_(std::make_unique<State>()) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::runtime_error("sound book: sample rate " + std::to_string(sampleRate) + " is outside 8000..192000");
    State& st = *state_;
    st.book = book.book_;
    const Recipe& r = findRecipe(st.book.get(), name);
    if (!r.loop) throw std::runtime_error("sound book: \"" + std::string(name) + "\" is no loop");
    st.gain = static_cast<float>(gain);
    const long warm = warmUp(r, sampleRate);
    const long lap = std::max(1L, std::lround(r.length * sampleRate));
    st.stream.emplace(r, sampleRate, static_cast<long>(from) % lap - warm);
    std::vector<float> discard(static_cast<size_t>(std::min(warm, kChunk)));
    for (long left = warm; left > 0;) {
        const long n = std::min(left, kChunk);
        st.stream->read(discard.data(), n);
        left -= n;
    }
}

MusicStream::~MusicStream() = default;
MusicStream::MusicStream(MusicStream&&) noexcept = default;
MusicStream& MusicStream::operator=(MusicStream&&) noexcept = default;

size_t MusicStream::lapFrames() const { return static_cast<size_t>(state_->stream->lap()); }

void MusicStream::read(float* out, size_t frames) {
    State& st = *state_;
    for (size_t done = 0; done < frames;) {
        const long n = std::min(kChunk, static_cast<long>(frames - done));
        st.stream->read(out + done, n);
        for (long i = 0; i < n; ++i) out[done + static_cast<size_t>(i)] *= st.gain;
        done += static_cast<size_t>(n);
    }
}

// ---------------------------------------------------------------- whole clips

struct ClipRendering::State {
    std::shared_ptr<const detail::Book> book;  // keeps the recipe alive
    const Recipe* recipe = nullptr;
    std::string name;
    std::vector<float> y;
    size_t nextNote = 0;
    bool done = false;
    Pcm pcm;
    // Music: levelled first, then one lap of its stream.
    std::optional<MusicLevelling> levelling;
    std::optional<MusicStream> stream;
    size_t made = 0;
};

ClipRendering::ClipRendering(const SoundBook& book, std::string_view name, int sampleRate) : state_(std::make_unique<State>()) {
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::runtime_error("sound book: sample rate " + std::to_string(sampleRate) + " is outside 8000..192000");
    State& st = *state_;
    st.book = book.book_;
    st.recipe = &findRecipe(st.book.get(), name);
    st.name = std::string(name);
    st.pcm.sampleRate = sampleRate;
    st.pcm.channels = 1;
    st.pcm.loop = st.recipe->loop;
    if (st.recipe->loop) {
        st.levelling.emplace(book, name);
        return;
    }
    st.y.assign(std::max<size_t>(1, static_cast<size_t>(std::lround(st.recipe->length * sampleRate))), 0.0f);
}

ClipRendering::~ClipRendering() = default;
ClipRendering::ClipRendering(ClipRendering&&) noexcept = default;
ClipRendering& ClipRendering::operator=(ClipRendering&&) noexcept = default;

namespace {
int16_t toSample(double v) {
    v = std::clamp(v, -32767.0, 32767.0);
    return static_cast<int16_t>(v < 0.0 ? v - 0.5 : v + 0.5);
}
}  // namespace

bool ClipRendering::step(const std::function<bool()>& goOn) {
    State& st = *state_;
    if (st.done) return true;
    const Recipe& r = *st.recipe;
    const int sampleRate = st.pcm.sampleRate;
    if (st.levelling) {
        if (!st.levelling->step(goOn)) return false;
        if (!st.stream) {
            if (!goOn()) return false;
            SoundBook owner;
            owner.book_ = st.book;
            st.stream.emplace(owner, st.name, sampleRate, st.levelling->gain());
            st.y.resize(st.stream->lapFrames());
        }
        while (st.made < st.y.size()) {
            if (!goOn()) return false;
            const size_t n = std::min<size_t>(kChunk, st.y.size() - st.made);
            st.stream->read(st.y.data() + st.made, n);
            st.made += n;
        }
        st.pcm.samples.resize(st.y.size());
        for (size_t i = 0; i < st.y.size(); ++i) st.pcm.samples[i] = toSample(st.y[i] * 32767.0);
        st.y = {};
        st.stream.reset();
        st.done = true;
        return true;
    }
    std::vector<float>& y = st.y;
    while (st.nextNote < r.notes.size()) {
        if (!goOn()) return false;
        const Note& n = r.notes[st.nextNote++];
        renderNote(n, r.timbres[n.timbre], sampleRate, y);
    }
    if (!goOn()) return false;
    const size_t size = y.size();

    if (hasPost(r.post)) applyPost(r.post, sampleRate, y);
    // Short safety fades so that the very first and last samples are silent.
    const size_t in = std::min(size / 4, static_cast<size_t>(sampleRate / 500));
    const size_t out = std::min(size / 4, static_cast<size_t>(sampleRate / 100));
    for (size_t i = 0; i < in; ++i) y[i] *= static_cast<float>(i) / in;
    for (size_t i = 0; i < out; ++i) {
        float x = static_cast<float>(i) / out;
        y[size - 1 - i] *= x * x;
    }

    float peak = 0.0f;
    for (float v : y) peak = std::max(peak, std::abs(v));
    if (!(peak > 1e-6f)) throw std::runtime_error("sound book: \"" + st.name + "\" renders only silence");
    // Level by loudness, not by peak: effects by their loudest 400 ms. A clip whose peaks would pass
    // the ceiling stays at the ceiling (and so a little under its loudness).
    const Loudness measured = measureLoudness(y.data(), y.size(), sampleRate, r.loop);
    const double toLoudness = std::pow(10.0, (r.post.loudness - measured.momentaryMax) / 20.0);
    const double toCeiling = std::pow(10.0, r.post.ceilingDb / 20.0) / peak;
    const double gain = std::min(toLoudness, toCeiling) * 32767.0;

    st.pcm.samples.resize(size);
    for (size_t i = 0; i < size; ++i) st.pcm.samples[i] = toSample(y[i] * gain);
    st.y = {};
    st.done = true;
    return true;
}

Pcm ClipRendering::take() {
    Pcm out = std::move(state_->pcm);
    state_->pcm = Pcm{out.sampleRate, out.channels, {}, out.loop};
    return out;
}

}  // namespace pimbo::audio
