#include "engine/audio/synth.h"

#include "engine/audio/loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace pimbo::audio {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. When the file does
// not open, the failure is recorded and an empty string goes on to the parser.
std::string readRecipeBook() {
    std::ifstream in(PIMBO_SOURCE_DIR "/assets/sounds/clips.json");
    EXPECT_TRUE(in) << "cannot open assets/sounds/clips.json";
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Built on the first call. If parsing throws, the static stays unset and the next call tries
// again, so each test that needs the book meets the error itself.
const SoundBook& book() {
    static const SoundBook b = SoundBook::fromJson(readRecipeBook());
    return b;
}

// Largest absolute sample in [from, to), with `to` cut to the clip's length; an empty range gives
// 0. Samples are widened to int first, so -32768 becomes 32768 instead of overflowing.
int peakOf(const Pcm& p, size_t from = 0, size_t to = SIZE_MAX) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, p.samples.size()); ++i) peak = std::max(peak, std::abs(int(p.samples[i])));
    return peak;
}

// The clip names for the table tests; empty (so that the tests above report why) when the book is bad.
std::vector<std::string> bookNames() {
    try {
        return book().names();
    } catch (const std::exception&) {
        // This runs during test registration, where an escaping exception would end the program
        // before a single test had reported.
        return {};
    }
}

// Level relative to 16-bit full scale: 32767 gives 0 dB, 16384 about -6 dB. A peak of 0 gives
// minus infinity, which passes an upper limit.
double dbfs(int peak) { return 20.0 * std::log10(peak / 32767.0); }

// Frequency of a steady tone from its upward zero crossings, measured away from the edges.
double measuredFrequency(const Pcm& p) {
    // Skipping a tenth at both ends keeps the fade-in and fade-out from adding or hiding
    // crossings.
    const size_t from = p.samples.size() / 10, to = p.samples.size() * 9 / 10;
    size_t first = 0, last = 0;
    int crossings = 0;
    for (size_t i = from; i + 1 < to; ++i) {
        // Zero counts as the upper side, so a run of zeros after a negative sample is one
        // crossing, not several.
        if (p.samples[i] < 0 && p.samples[i + 1] >= 0) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // N crossings enclose N - 1 periods. A 440 Hz tone has about 352 crossings in 0.8 s at 44100
    // Hz; its 351 periods span about 35180 samples, and 351 * 44100 / 35180 is 440. With fewer
    // than two crossings the span would be 0, hence the early return.
    return (crossings - 1) * double(p.sampleRate) / double(last - first);
}

TEST(SoundBook, ProvidesEveryClipTheGameUses) {
    const char* needed[] = {
        "lampSound", "sleepSound", "eatSound", "drinkSound", "na1Sound", "na2Sound", "na3Sound",
        "laughSound1", "laughSound2", "sadSound", "angrySound", "bubblesSound", "chestopenSound",
        "chestnotopenSound", "chestprizeSound", "buttonSound", "loseSound", "highscoreSound", "gameoverSound",
        "doublemoneySound", "tiktakSound", "bombSound", "extratimeSound", "coinSound", "homeMusic",
        "game1Music", "game2Music", "game3Music", "game4Music", "game5Music", "game6Music",
        "game1PanelMusic", "game2PanelMusic", "game3PanelMusic", "game4PanelMusic", "game5PanelMusic",
        "game6PanelMusic"};
    for (const char* name : needed) EXPECT_TRUE(book().has(name)) << name;
    EXPECT_FALSE(book().has("noSuchSound"));
    auto names = book().names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

class EveryClip : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryClip, RendersCleanAndRepeatably) {
    const std::string& name = GetParam();
    // A loop is a minute or more: made whole once, at half the rate (nothing in it lies that high).
    const bool loops = name.ends_with("Music");
    const int rate = loops ? 22050 : 44100;
    const Pcm p = book().render(name, rate);
    ASSERT_FALSE(p.samples.empty());
    EXPECT_EQ(p.channels, 1);
    EXPECT_EQ(p.sampleRate, rate);
    const double seconds = double(p.samples.size()) / p.sampleRate;
    const int peak = peakOf(p);
    EXPECT_LT(peak, 32767) << "clipped";

    EXPECT_LE(dbfs(peak), kPeakCeilingDb + 0.01) << "past the ceiling";
    const Loudness l = measureLoudness(p);
    if (p.loop) {
        EXPECT_GE(seconds, 60.0) << "repeats too soon";
        EXPECT_LE(seconds, 120.0);
        EXPECT_NEAR(l.integrated, kMusicLoudness, 0.4) << "music sits under the effects";
        // Seamless: the step from the last sample back to the first is as small as the usual steps inside.
        std::vector<int> steps;
        for (size_t i = 1; i < p.samples.size(); ++i) steps.push_back(std::abs(p.samples[i] - p.samples[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        EXPECT_LE(std::abs(p.samples.front() - p.samples.back()), steps[steps.size() * 99 / 100]);
    } else {
        EXPECT_LE(seconds, 4.0);
        // Interface ticks sit a fixed step under the one level all other effects share.
        static const std::set<std::string> ticks = {"buttonSound", "touchSound", "lampSound", "tiktakSound", "navSound"};
        if (ticks.count(name)) {
            EXPECT_NEAR(l.momentaryMax, kEffectLoudness - kTickStep, 0.3) << "an interface tick off its step";
        } else {
            EXPECT_NEAR(l.momentaryMax, kEffectLoudness, 3.0) << "louder or quieter than the other effects";
        }
        EXPECT_LE(std::abs(p.samples.front()), 64) << "starts with a click";
        EXPECT_LE(std::abs(p.samples.back()), 64) << "ends with a click";
        EXPECT_LE(peakOf(p, p.samples.size() - p.sampleRate / 1000), peak / 10) << "cut off while still sounding";
    }

    if (p.loop) {
        // Its stream, from this book or another, is the loop from its first sample; and at any rate
        // a lap is as long as the recipe says.
        MusicLevelling levelling(book(), name);
        ASSERT_TRUE(levelling.step([] { return true; }));
        for (const SoundBook& b : {book(), SoundBook::fromJson(readRecipeBook())}) {
            MusicStream stream(b, name, rate, levelling.gain());
            std::vector<float> first(size_t(rate) * 2);
            stream.read(first.data(), first.size());
            int off = 0;
            for (size_t i = 0; i < first.size(); ++i)
                off = std::max(off, std::abs(int(std::lround(first[i] * 32767.0)) - p.samples[i]));
            EXPECT_LE(off, 1) << "the stream is not the loop, or not deterministic";
        }
        for (int at : {44100, rate, 8000})
            EXPECT_NEAR(book().seconds(name) * at, double(MusicStream(book(), name, at, 1.0).lapFrames()), 1.0) << at << " Hz";
        EXPECT_NEAR(book().seconds(name) * rate, double(p.samples.size()), 1.0);
        return;
    }
    const Pcm again = book().render(name);
    EXPECT_EQ(p.samples, again.samples) << "not deterministic";
    const Pcm again2 = SoundBook::fromJson(readRecipeBook()).render(name);
    EXPECT_EQ(p.samples, again2.samples) << "depends on the book instance";

    const Pcm half = book().render(name, 22050);
    EXPECT_EQ(half.sampleRate, 22050);
    EXPECT_NEAR(double(half.samples.size()), p.samples.size() / 2.0, 1.0);

    // The length told from the recipe alone is the rendered one, at any rate.
    const Pcm low = book().render(name, 8000);
    for (const Pcm* at : {&p, &half, &low})
        EXPECT_NEAR(book().seconds(name) * at->sampleRate, double(at->samples.size()), 1.0) << at->sampleRate << " Hz";
}

// The clip name becomes the test name, so it may hold only letters, digits and underscores, and
// must be unique.
INSTANTIATE_TEST_SUITE_P(Book, EveryClip, ::testing::ValuesIn(bookNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(SoundBook, EveryClipSoundsDifferent) {
    // An effect whole; a loop by its first seconds.
    std::set<std::vector<int16_t>> seen;
    for (const auto& name : book().names()) {
        std::vector<int16_t> heard;
        if (name.ends_with("Music")) {
            MusicStream stream(book(), name, 11025, 1.0);
            std::vector<float> first(11025 * 5);
            stream.read(first.data(), first.size());
            for (float x : first) heard.push_back(int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f)));
        } else {
            heard = book().render(name, 22050).samples;
        }
        EXPECT_TRUE(seen.insert(heard).second) << name;
    }
}

TEST(SoundBook, RepeatedClipsFitTheirRepeatPeriod) {
    // The snore restarts every 3 s and the clock tick every 0.5 s, cutting off what still plays.
    const Pcm snore = book().render("sleepSound");
    const Pcm tick = book().render("tiktakSound");
    EXPECT_LE(snore.samples.size(), size_t(3 * 44100));
    EXPECT_LE(tick.samples.size(), size_t(44100 / 2));
}

struct PitchCase {
    const char* note;
    double hz;
};

class NotePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(NotePitch, SineVoicePlaysTheNamedNote) {
    const std::string json = std::string(R"({"clips": {"tone": {"voices": [{"note": ")") + GetParam().note +
                             R"(", "dur": 1, "env": [0.01, 0, 1, 0.01]}]}}})";
    const Pcm p = SoundBook::fromJson(json).render("tone");
    // 0.3 % is far less than the 6 % between neighbouring semitones, so a note that is one off
    // fails.
    EXPECT_NEAR(measuredFrequency(p), GetParam().hz, GetParam().hz * 0.003);
}

// Expected values are equal temperament from A4 = 440: C5 is 3 semitones up, 440 * 2^(3/12) =
// 523.251, and Bb3 is 11 down, 233.082. Sharps, flats and several octaves are covered.
INSTANTIATE_TEST_SUITE_P(Notes, NotePitch,
                         ::testing::Values(PitchCase{"A4", 440.0}, PitchCase{"C5", 523.251}, PitchCase{"Bb3", 233.082},
                                           PitchCase{"F#5", 739.989}, PitchCase{"C2", 65.406}));

// Root mean square over [from, to); the range must not be empty, as its length is the divisor.
double rmsOf(const Pcm& p, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(p.samples[i]) * p.samples[i];
    return std::sqrt(sum / double(to - from));
}

TEST(SoundBook, MusicLoopCarriesRingingNotesOverTheSeam) {
    // One note held up to the loop's end; its release, the echo and the filter must continue at the start.
    const char* json = R"({"music": {"m": {"tempo": 60, "echo": [0.23, 0.5, 0.6], "lp": 3000, "tracks": [
        {"wave": "sine", "env": [0.01, 0, 1, 0.5], "gate": 1, "vol": 1, "notes": "r:3 A4:2"}]}}})";
    const Pcm p = SoundBook::fromJson(json).render("m");
    const size_t n = p.samples.size(), tenMs = 441;
    // At tempo 60 a beat is a second, so 3 beats of rest and 2 of A4 make exactly 5 s. The release
    // must not lengthen the clip; it has to wrap into the opening rest, which is otherwise silent.
    ASSERT_EQ(n, size_t(5 * 44100));
    EXPECT_TRUE(p.loop);
    const int seam = std::abs(p.samples.front() - p.samples.back());
    const int before = std::abs(p.samples[n - 1] - p.samples[n - 2]);
    const int after = std::abs(p.samples[1] - p.samples[0]);
    // The seam may be twice the larger neighbouring step, plus 4 for rounding when those steps are
    // near zero.
    EXPECT_LE(seam, 2 * std::max(before, after) + 4);
    const double end = rmsOf(p, n - tenMs, n), start = rmsOf(p, 0, tenMs);
    // Makes sure the note really sounds at the end, so the ratio below does not compare two
    // silences.
    EXPECT_GT(end, 1000.0);
    EXPECT_NEAR(start / end, 1.0, 0.15) << "the level jumps at the seam";
}

TEST(SoundBook, MusicTrackRepeatsToFillTheLoop) {
    const char* json = R"({"instruments": {"beep": {"wave": "sine", "note": "A5", "env": [0.002, 0.05, 0, 0.02]}},
        "music": {"m": {"tempo": 120, "beats": 8, "tracks": [{"instrument": "beep", "notes": "x r"}]}}})";
    const Pcm p = SoundBook::fromJson(json).render("m");
    ASSERT_EQ(p.samples.size(), size_t(4 * 44100));
    for (int beat = 0; beat < 8; ++beat) {
        // At tempo 120 a beat is 22050 samples, and the two-beat pattern must play four times to
        // fill 8 beats. Beat 3, a rest, is looked at from sample 66150 for 50 ms; hits belong on
        // beats 0, 2, 4 and 6.
        const size_t at = size_t(beat) * 44100 / 2;
        const int level = peakOf(p, at, at + 44100 / 20);
        if (beat % 2 == 0) {
            EXPECT_GT(level, peakOf(p) / 2) << "no hit on beat " << beat;
        } else {
            EXPECT_LT(level, peakOf(p) / 50) << "sound on the rest at beat " << beat;
        }
    }
}

// A loop of sections plays them in the order of its form, each as long as its beats.
TEST(SoundBook, MusicSectionsPlayInTheOrderOfTheForm) {
    const char* json = R"({"instruments": {"beep": {"wave": "sine", "env": [0.002, 0.05, 0.8, 0.02], "gate": 1}},
        "music": {"m": {"tempo": 60, "form": ["high", "low", "low", "high"], "sections": {
            "high": {"tracks": [{"instrument": "beep", "notes": "A5:2 r"}], "beats": 3},
            "low": {"tracks": [{"instrument": "beep", "notes": "A4"}, {"instrument": "beep", "notes": "r"}]}}}}})";
    const SoundBook b = SoundBook::fromJson(json);
    EXPECT_DOUBLE_EQ(b.seconds("m"), 8.0);
    const Pcm p = b.render("m", 8000);
    const std::pair<double, double> heard[] = {{0.0, 880.0}, {3.0, 440.0}, {4.0, 440.0}, {5.0, 880.0}};
    for (const auto& [at, hz] : heard) {
        Pcm part = p;
        part.samples.assign(p.samples.begin() + long(at * 8000) + 400, p.samples.begin() + long(at * 8000) + 6400);
        EXPECT_NEAR(measuredFrequency(part), hz, hz * 0.02) << "at " << at << " s";
    }
    EXPECT_LT(peakOf(p, size_t(2.2 * 8000), size_t(3.0 * 8000)), peakOf(p) / 50) << "sound in a rest";
}

// A loop made as it plays, in uneven pieces: its first lap is render()'s loop, and the laps after it
// repeat it, the note held over the end ringing into each next one.
TEST(SoundBook, AMusicStreamRepeatsItsLoopLapAfterLap) {
    const char* json = R"({"music": {"m": {"tempo": 60, "echo": [0.23, 0.5, 0.6], "lp": 3000, "tracks": [
        {"wave": "triangle", "env": [0.01, 0, 1, 0.5], "gate": 1, "vol": 1, "notes": "C5 E5 r:1 A4:2"}]}}})";
    const SoundBook b = SoundBook::fromJson(json);
    const Pcm whole = b.render("m", 8000);
    MusicLevelling levelling(b, "m");
    ASSERT_TRUE(levelling.step([] { return true; }));
    MusicStream stream(b, "m", 8000, levelling.gain());
    const size_t lap = stream.lapFrames();
    ASSERT_EQ(lap, whole.samples.size());
    std::vector<float> heard(lap * 3);
    for (size_t at = 0, piece = 1; at < heard.size(); at += piece, piece = piece * 7 % 1009 + 1)
        stream.read(heard.data() + at, std::min(piece, heard.size() - at));
    int off = 0;
    for (size_t i = 0; i < lap; ++i) off = std::max(off, std::abs(int(std::lround(heard[i] * 32767.0)) - whole.samples[i]));
    EXPECT_LE(off, 1) << "the first lap is not the loop";
    float lapOff = 0.0f;
    for (size_t i = lap; i < heard.size(); ++i) lapOff = std::max(lapOff, std::abs(heard[i] - heard[i - lap]));
    EXPECT_LT(lapOff, 0.002f) << "a later lap differs";
}

struct BadRecipe {
    const char* label;
    const char* json;
    const char* expected;  // part of the error message
};

class BadRecipes : public ::testing::TestWithParam<BadRecipe> {};

// Only std::runtime_error counts as a proper rejection; another exception type escapes and fails
// the test. The message is matched by a part, so its remaining wording is free to change.
TEST_P(BadRecipes, AreRejectedWithAClearMessage) {
    try {
        SoundBook::fromJson(GetParam().json);
        FAIL() << "accepted a bad recipe";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecipes,
    ::testing::Values(
        BadRecipe{"NotJson", R"({"clips": {)", "not valid JSON"},
        BadRecipe{"UnknownWave", R"({"clips": {"zap": {"voices": [{"wave": "sinus", "note": "A4"}]}}})",
                  R"(clip "zap", voice 1: unknown wave "sinus")"},
        BadRecipe{"BadNoteName", R"({"clips": {"zap": {"voices": [{"note": "H4"}]}}})", R"(bad note name "H4")"},
        BadRecipe{"MisspelledField", R"({"clips": {"zap": {"voices": [{"note": "A4", "volume": 1}]}}})",
                  R"(unknown field "volume")"},
        BadRecipe{"ClickyAttack", R"({"clips": {"zap": {"voices": [{"note": "A4", "env": [0, 0.1, 1, 0.1]}]}}})",
                  R"("env[0]" is 0)"},
        BadRecipe{"NoPitch", R"({"clips": {"zap": {"voices": [{"wave": "square"}]}}})", R"(needs "note" or "freq")"},
        BadRecipe{"NoVoices", R"({"clips": {"zap": {"peak": -3}}})", R"(missing "voices")"},
        BadRecipe{"UnknownLevel", R"({"clips": {"zap": {"level": "loud", "voices": [{"note": "A4"}]}}})",
                  R"(clip "zap": unknown level "loud" (expected main or tick))"},
        BadRecipe{"TooShortLength", R"({"clips": {"zap": {"length": 0.1, "voices": [{"note": "A4", "dur": 0.5}]}}})",
                  "past \"length\""},
        BadRecipe{"UnknownInstrument", R"({"music": {"m": {"tempo": 100, "tracks": [{"instrument": "tuba", "notes": "C4"}]}}})",
                  R"(music "m", track 1: unknown instrument "tuba")"},
        BadRecipe{"BadInstrument", R"({"instruments": {"tuba": {"wave": "brass"}}, "music": {}})",
                  R"(instrument "tuba": unknown wave "brass")"},
        BadRecipe{"BadNoteLength", R"({"music": {"m": {"tempo": 100, "tracks": [{"notes": "C4:abc"}]}}})", "bad length in \"C4:abc\""},
        BadRecipe{"BadNoteInTrack", R"({"music": {"m": {"tempo": 100, "tracks": [{"notes": "C4 Q4"}]}}})", R"(bad note "Q4")"},
        BadRecipe{"UnclosedGroup", R"({"music": {"m": {"tempo": 100, "tracks": [{"notes": "(C4 D4"}]}}})", "without"},
        BadRecipe{"MiscountedTrack",
                  R"({"music": {"m": {"tempo": 100, "tracks": [{"notes": "C4:4"}, {"notes": "C4 D4 E4"}]}}})",
                  "track 2: is 3 beats long, which does not divide the loop's 4"},
        BadRecipe{"NoTempo", R"({"music": {"m": {"tracks": [{"notes": "C4"}]}}})", R"(missing "tempo")"},
        BadRecipe{"FormWithoutSections", R"({"music": {"m": {"tempo": 100, "form": ["A"]}}})", R"("form" needs "sections")"},
        BadRecipe{"FormNamesNoSection",
                  R"({"music": {"m": {"tempo": 100, "sections": {"A": {"tracks": [{"notes": "C4"}]}}, "form": ["A", "B"]}}})",
                  R"("form" names "B", which is not one of its sections)"},
        BadRecipe{"SectionTrackNotDividing",
                  R"({"music": {"m": {"tempo": 100, "sections": {"A": {"beats": 3, "tracks": [{"notes": "C4 D4"}]}}, "form": ["A"]}}})",
                  R"(section "A", track 1: is 2 beats long, which does not divide the section's 3)"},
        BadRecipe{"NameUsedTwice",
                  R"({"clips": {"a": {"voices": [{"note": "A4"}]}}, "music": {"a": {"tempo": 90, "tracks": [{"notes": "C4"}]}}})",
                  "both a clip and a music"}),
    [](const ::testing::TestParamInfo<BadRecipe>& i) { return i.param.label; });

TEST(SoundBook, ARenderAskedToStopGivesUpAndLeavesTheBookAsItWas) {
    const Pcm given = book().render("homeMusic", 44100, [] { return true; });
    EXPECT_TRUE(given.samples.empty());
    EXPECT_EQ(book().render("sleepSound", 44100, [] { return false; }).samples, book().render("sleepSound").samples);
}

// A clip made a note at a time (as the one-thread build makes it, a slice a frame) is the clip made
// in one go, to the sample.
TEST(SoundBook, AClipMadeANoteAtATimeIsTheClipMadeWhole) {
    for (const char* name : {"homeMusic", "sleepSound"}) {
        audio::ClipRendering job(book(), name, 22050);
        int slices = 0;
        for (bool done = false; !done; ++slices) {
            bool once = true;
            done = job.step([&once] { return std::exchange(once, false); });
        }
        EXPECT_GT(slices, 2) << name;
        EXPECT_EQ(job.take().samples, book().render(name, 22050).samples) << name;
    }
}

TEST(SoundBook, RenderRejectsUnknownNamesAndSampleRates) {
    EXPECT_THROW(book().seconds("noSuchSound"), std::runtime_error);
    // A default-constructed book is valid but empty: it lists no names, and asking it for a clip
    // throws just as an unknown name does.
    EXPECT_THROW(SoundBook().seconds("coinSound"), std::runtime_error);
    EXPECT_THROW(book().render("noSuchSound"), std::runtime_error);
    EXPECT_THROW(book().render("coinSound", 0), std::runtime_error);
    EXPECT_THROW(SoundBook().render("coinSound"), std::runtime_error);
    EXPECT_TRUE(SoundBook().names().empty());
}

}  // namespace
}  // namespace pimbo::audio
