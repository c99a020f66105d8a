// Audio sources in a headless run: every play, pause, resume and stop is recorded with the source
// (its object's name) and the clip; a new clip on a source still playing cuts the old one off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine.h"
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

TEST(Audio, VolumeReachesThePlayingVoice) {
    Speakers f;
    f.b->play();
    f.b->setVolume(0.25f);
    EXPECT_FLOAT_EQ(f.t.audio.volume(1), 0.25f);  // the first voice made in this run
    EXPECT_FLOAT_EQ(f.b->volume, 0.25f);
}

}  // namespace
}  // namespace pimbo
