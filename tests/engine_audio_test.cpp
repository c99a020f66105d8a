// Audio sources in a headless run: every play, pause, resume and stop is recorded with the source
// (its object's name) and the clip; a new clip on a source still playing cuts the old one off; a
// source removed lets a one-shot it started ring out. Both audio systems, the mix and the recorder,
// hold every voice while the window is away and let on only those their sources have not paused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/audio.h"
#include "engine/audio/synth.h"
#include "engine/audio_bus.h"
#include "engine/audio_recorder.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

using Heard = std::vector<std::string>;

Heard heard(const testing::TestGame& t) {
    Heard out;
    for (const AudioEvent& e : t.audio.events()) out.push_back(e.action + " " + e.source + " " + e.clip);
    return out;
}

struct Speakers {
    testing::TestGame t;
    AudioSource* a = nullptr;
    AudioSource* b = nullptr;
    Scene* scene = nullptr;
    Speakers() {
        scene = &t.load("s", [&](Scene& s) {
            a = &s.create("eatSound").add<AudioSource>("eat");
            b = &s.create("music").add<AudioSource>("homeMusic", 0.5f, true);
        });
    }
};

TEST(Audio, PlayPauseResumeStopAreRecordedWithSourceAndClip) {
    Speakers f;
    f.a->play();
    f.b->play();
    f.a->pause();
    f.a->pause();   // already paused: nothing new
    f.b->resume();  // not paused: nothing
    f.a->resume();
    f.a->stop();
    f.a->stop();  // already stopped
    f.b->stop();
    EXPECT_EQ(heard(f.t), (Heard{"play eatSound eat", "play music homeMusic", "pause eatSound eat",
                                 "resume eatSound eat", "stop eatSound eat", "stop music homeMusic"}));
}

TEST(Audio, NewClipOnAPlayingSourceCutsTheOldOneOff) {
    Speakers f;
    f.a->play();
    f.t.frames(10);
    f.a->playClip("drink");
    EXPECT_EQ(heard(f.t), (Heard{"play eatSound eat", "stop eatSound eat", "play eatSound drink"}));
    EXPECT_TRUE(f.a->isPlaying());
    EXPECT_EQ(f.a->clip, "drink");
    f.t.audio.clear();
    f.a->play();  // the same clip again restarts it
    EXPECT_EQ(heard(f.t), (Heard{"stop eatSound drink", "play eatSound drink"}));
}

// The test game's clips last one second; a clip plays for its length, paused time not counted.
TEST(Audio, ClipPlaysForItsLengthAndPausedTimeDoesNotCount) {
    Speakers f;
    f.a->play();
    f.b->play();
    f.t.frames(30);
    f.a->pause();
    EXPECT_FALSE(f.a->isPlaying());
    f.t.frames(120);
    f.a->resume();
    f.t.frames(29);
    EXPECT_TRUE(f.a->isPlaying()) << "29 / 60 s of its second half";
    f.t.frames(2);
    EXPECT_FALSE(f.a->isPlaying());
    EXPECT_TRUE(f.b->isPlaying()) << "a loop plays until stopped";
    f.b->stop();
    EXPECT_FALSE(f.b->isPlaying());
}

TEST(Audio, RemovedSourceStopsItsSound) {
    Speakers f;
    f.b->play();
    f.t.audio.clear();
    f.scene->destroy(f.b->gameObject());
    f.t.frames(1);
    EXPECT_EQ(heard(f.t), (Heard{"stop music homeMusic"}));
}

// A source removed (its object, or its scene with it) stops what would go on without it: music and
// loops, and a voice it had paused. A one-shot it started is heard to its end, with nothing recorded
// as stopped.
struct RemovedCase {
    const char* label;
    const char* clip;
    bool loop, pausedFirst;
    bool stops;
};

class RemovedSource : public ::testing::TestWithParam<RemovedCase> {};

TEST_P(RemovedSource, StopsMusicAndLoopsButLetsAOneShotRingOut) {
    const RemovedCase& c = GetParam();
    testing::TestGame t;
    AudioSource* src = nullptr;
    Scene* scene = &t.load("s", [&](Scene& s) { src = &s.create("speaker").add<AudioSource>(c.clip, 1.0f, c.loop); });
    src->play();
    if (c.pausedFirst) src->pause();
    t.frames(6);
    t.audio.clear();
    scene->destroy(src->gameObject());
    t.frames(1);
    EXPECT_EQ(heard(t), c.stops ? Heard{std::string("stop speaker ") + c.clip} : Heard{});
    // The test game's clips last a second: the one-shot's voice (the run's first) plays on for it.
    EXPECT_EQ(t.audio.isPlaying(1), !c.stops);
    t.seconds(1);
    EXPECT_FALSE(t.audio.isPlaying(1));
}

INSTANTIATE_TEST_SUITE_P(Cases, RemovedSource,
                         ::testing::Values(RemovedCase{"OneShot", "eat", false, false, false},
                                           RemovedCase{"PausedOneShot", "eat", false, true, true},
                                           RemovedCase{"Loop", "sleepSound", true, false, true},
                                           RemovedCase{"Music", "homeMusic", true, false, true},
                                           RemovedCase{"MusicNotLooped", "homeMusic", false, false, true}),
                         [](const ::testing::TestParamInfo<RemovedCase>& i) { return std::string(i.param.label); });

TEST(Audio, ASceneChangeLetsTheClickThatMadeItRingOut) {
    testing::TestGame t;
    AudioSource* click = nullptr;
    t.load("hub", [&](Scene& s) {
        click = &s.create("clicker").add<AudioSource>("buttonSound");
        s.create("music").add<AudioSource>("homeMusic", 0.5f, true).play();
    });
    t.engine().registerScene("game", [](Scene&) {});
    t.audio.clear();
    click->play();
    t.engine().loadScene("game");
    t.frames(2);
    EXPECT_EQ(heard(t), (Heard{"play clicker buttonSound", "stop music homeMusic"}));
}

// ---------------------------------------------------------------- the window away

// A small book for the mix: a steady music loop and a short effect.
const audio::SoundBook& smallBook() {
    static const audio::SoundBook b = audio::SoundBook::fromJson(R"({
        "clips": {"blipSound": {"voices": [{"freq": 440, "dur": 0.5, "env": [0.01, 0, 1, 0.05], "vol": 0.5}]}},
        "music": {"hushMusic": {"tempo": 60, "tracks": [{"notes": "A3+E4:4"}]}}})");
    return b;
}

// One audio system as the table drives it, and what is heard from it once a moment has passed.
class Rig {
public:
    virtual ~Rig() = default;
    virtual AudioSystem& audio() = 0;
    virtual bool heard() = 0;
};

class MixRig : public Rig {
public:
    MixRig() { mix_.waitUntilReady(); }
    AudioSystem& audio() override { return mix_; }
    // Past any ramp, is anything coming out?
    bool heard() override {
        std::vector<float> out(static_cast<size_t>(0.04 * kRate));
        mix_.render(out.data(), out.size());
        float tail = 0.0f;
        for (size_t i = out.size() / 2; i < out.size(); ++i) tail = std::max(tail, std::abs(out[i]));
        return tail > 1e-3f;
    }

private:
    static constexpr int kRate = 16000;
    BusAudio mix_{smallBook(), kRate, 1.0f, 1.0f};
};

class RecorderRig : public Rig {
public:
    AudioSystem& audio() override { return recorder_; }
    bool heard() override {
        now_ += 0.04;
        for (VoiceId v = 1; v < 10; ++v)
            if (recorder_.isPlaying(v)) return true;
        return false;
    }

private:
    double now_ = 0.0;
    AudioRecorder recorder_{[](const std::string& c) { return c.empty() ? 0.0 : 1.0; }, [this] { return now_; }};
};

enum class System { Mix, Recorder };

struct SuspendCase {
    const char* label;
    // What happens, in order; after a step with ":1" or ":0" the voice is (or is not) playing and
    // heard. "play" starts the music loop, "fx" the one-shot effect; pause, resume and stop are its
    // source's.
    const char* steps;
};

class Suspended : public ::testing::TestWithParam<std::tuple<SuspendCase, System>> {};

TEST_P(Suspended, WakeLetsOnOnlyWhatItsSourcesLeftPlaying) {
    const auto& [c, system] = GetParam();
    std::unique_ptr<Rig> rig;
    if (system == System::Mix) rig = std::make_unique<MixRig>();
    else rig = std::make_unique<RecorderRig>();
    AudioSystem& audio = rig->audio();
    VoiceId v = 0;
    std::istringstream steps(c.steps);
    for (std::string step; steps >> step;) {
        const std::string op = step.substr(0, step.find(':'));
        if (op == "play") v = audio.play("music", "hushMusic", 1.0f, true);
        else if (op == "fx") v = audio.play("fx", "blipSound", 1.0f, false);
        else if (op == "suspend") audio.suspend();
        else if (op == "wake") audio.wake();
        else if (op == "pause") audio.pause(v);
        else if (op == "resume") audio.resume(v);
        else if (op == "stop") audio.stop(v);
        else FAIL() << "no step " << op;
        if (step.size() > op.size()) {
            const bool playing = step.back() == '1';
            EXPECT_EQ(audio.isPlaying(v), playing) << "after " << step;
            EXPECT_EQ(rig->heard(), playing) << "after " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Suspended,
    ::testing::Combine(
        ::testing::Values(
            SuspendCase{"PlayingWhenSuspendedPlaysOn", "play:1 suspend:0 wake:1"},
            SuspendCase{"PausedWhileSuspendedStaysPaused", "play:1 suspend:0 pause:0 wake:0 resume:1"},
            // The other order in a frame: the source pausing first, then the window going.
            SuspendCase{"PausedBeforeSuspendStaysPaused", "play:1 pause:0 suspend:0 wake:0 resume:1"},
            SuspendCase{"ResumedWhileSuspendedWaitsForWake", "play:1 pause:0 suspend:0 resume:0 wake:1"},
            SuspendCase{"PausedAndResumedWhileSuspendedPlaysOn", "play:1 suspend:0 pause:0 resume:0 wake:1"},
            SuspendCase{"StoppedWhileSuspendedStaysStopped", "play:1 suspend:0 stop:0 wake:0"},
            SuspendCase{"StartedWhileSuspendedWaitsForWake", "suspend play:0 wake:1 pause:0 resume:1"},
            SuspendCase{"PausedWhileSuspendedTwiceStaysPaused", "play:1 suspend suspend:0 pause:0 wake:0 wake:0 resume:1"},
            // Out of sight a click is not heard, and not heard late either.
            SuspendCase{"EffectStartedWhileSuspendedIsNotHeard", "suspend fx:0 wake:0"},
            SuspendCase{"EffectPlayingWhenSuspendedPlaysOn", "fx:1 suspend:0 wake:1"}),
        ::testing::Values(System::Mix, System::Recorder)),
    [](const ::testing::TestParamInfo<std::tuple<SuspendCase, System>>& i) {
        return std::string(std::get<0>(i.param).label) + (std::get<1>(i.param) == System::Mix ? "Mix" : "Recorder");
    });

// A component that pauses its music when the window loses focus, as a game going to its pause panel
// does: in the frame the focus goes (after the engine has suspended the sound) or in a later one.
class PausesOnFocusLoss : public Component {
public:
    PausesOnFocusLoss(AudioSource& music, int framesLater) : music_(music), later_(framesLater) {}
    void update() override {
        if (engine().input().focusLost()) countdown_ = later_;
        if (countdown_ == 0) music_.pause();
        if (countdown_ >= 0) --countdown_;
    }

private:
    AudioSource& music_;
    int later_, countdown_ = -1;
};

TEST(Audio, MusicAGamePausedWhileTheWindowWasAwayStaysPausedWhenItComesBack) {
    for (int later : {0, 1}) {
        SCOPED_TRACE(later);
        testing::TestGame t;
        AudioSource* music = nullptr;
        t.load("s", [&](Scene& s) {
            GameObject& o = s.create("music");
            music = &o.add<AudioSource>("homeMusic", 0.5f, true);
            o.add<PausesOnFocusLoss>(*music, later);
        });
        music->play();
        t.frames(2);
        t.audio.clear();
        t.engine().input().setFocus(false);
        t.frames(3);
        t.engine().input().setFocus(true);
        t.frames(1);
        EXPECT_FALSE(t.audio.suspended());
        EXPECT_EQ(heard(t), Heard{"pause music homeMusic"});
        EXPECT_FALSE(music->isPlaying());
        music->resume();  // the player continues
        EXPECT_TRUE(music->isPlaying());
    }
}

TEST(Audio, VolumeReachesThePlayingVoice) {
    Speakers f;
    f.b->play();
    f.b->setVolume(0.25f);
    EXPECT_FLOAT_EQ(f.t.audio.volume(1), 0.25f);  // the first voice made in this run
    EXPECT_FLOAT_EQ(f.b->volume, 0.25f);
}

}  // namespace
}  // namespace pimbo
