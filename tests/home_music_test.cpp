// The background music across the game's real scenes: one music object that plays on through home,
// hub and shop, stops for good in a mini-game, and fades out for good when the pet falls asleep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/preference_keys.h"
#include "engine/audio.h"
#include "flow/carrythemusic.h"
#include "home/homescript.h"
#include "platform/local_notifications.h"
#include "scenes/scenes.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

// Each test walks the real scenes with go() and then reads the audio event log through music().
// The log is not cleared between steps, so the sizes checked count from the start of the test: 1
// is a single start, 2 is that start and its stop.
class HomeMusic : public ::testing::Test {
protected:
    HomeMusic() : notes(t.folder, t.clock) {
        t.engine().provide<platform::LocalNotifications>(notes);
        scenes::registerScenes(t.engine());
    }
    // The game has to go before `notes`, which the constructor handed to its engine. Members are
    // destroyed in reverse order, so without this reset `notes` would go first, being declared
    // after `t`.
    ~HomeMusic() override { t.game.reset(); }

    // A failed ASSERT here returns only from go(); the calling test carries on.
    void go(const std::string& name) {
        t.engine().loadScene(name);
        t.frames(2);
        ASSERT_EQ(t.engine().activeScene()->name(), name);
    }
    // What the music object did: "play CLIP" and "stop CLIP", in order.
    std::vector<std::string> music() {
        std::vector<std::string> out;
        for (const AudioEvent& e : t.audio.events())
            if (e.source == "music") out.push_back(e.action + " " + e.clip);
        return out;
    }
    int musicObjects() {
        int n = 0;
        // Both scenes are searched, so a second music object shows up whether it sits in the
        // active scene or the persistent one.
        for (Scene* s : {t.engine().activeScene(), &t.engine().persistentScene()})
            for (auto& o : s->objects())
                if (!o->destroyed() && o->get<flow::carrythemusic>()) ++n;
        return n;
    }
    flow::carrythemusic* music0() { return flow::carrythemusic::instance; }
    home::homescript* home() { return t.engine().activeScene()->find("homeobject")->get<home::homescript>(); }

    testing::TestGame t;
    platform::FileLocalNotifications notes;
};

TEST_F(HomeMusic, PlaysOnThroughHomeHubAndShopAndStopsForGoodInAGame) {
    go("homescene");
    // This snapshot is compared with the whole log after every scene change, so either a stop or a
    // second start would break the equality.
    const std::vector<std::string> playing = music();
    ASSERT_EQ(playing.size(), 1u);
    // rfind with position 0 matches only at the start of the text, which makes it a prefix test
    // that leaves the clip's name open.
    EXPECT_EQ(playing[0].rfind("play ", 0), 0u);
    EXPECT_EQ(musicObjects(), 1);
    ASSERT_NE(music0(), nullptr);
    EXPECT_TRUE(music0()->musicsource->isPlaying());

    for (const char* name : {"gamesscene", "shopscene", "homescene", "gamesscene"}) {
        SCOPED_TRACE(name);
        go(name);
        t.seconds(1);
        EXPECT_EQ(music(), playing) << "no break, no second start";
        EXPECT_EQ(musicObjects(), 1);
        EXPECT_TRUE(music0()->musicsource->isPlaying());
    }

    go("game1");
    EXPECT_EQ(music().size(), 2u);
    EXPECT_EQ(music().back().rfind("stop ", 0), 0u);
    EXPECT_TRUE(music0()->played);
    go("homescene");
    t.seconds(2);
    EXPECT_EQ(music().size(), 2u) << "silent back home";
    EXPECT_FALSE(music0()->musicsource->isPlaying());
}

TEST_F(HomeMusic, FadesOutOverTwoAndAHalfSecondsWhenThePetSleeps) {
    go("homescene");
    const float volume = music0()->musicsource->volume;
    ASSERT_GT(volume, 0.0f);
    home()->sleepButton();
    // Half of the 2.5 s fade, so a linear fade stands at half the starting volume.
    t.seconds(1.25);
    EXPECT_NEAR(music0()->musicsource->volume, volume / 2, 0.02f);
    t.seconds(1.1);  // 2.35 s
    EXPECT_EQ(music().size(), 1u);
    EXPECT_TRUE(music0()->musicsource->isPlaying());
    t.seconds(0.25);  // 2.6 s
    ASSERT_EQ(music().size(), 2u);
    EXPECT_EQ(music().back().rfind("stop ", 0), 0u);
    EXPECT_NEAR(music0()->musicsource->volume, 0.0f, 1e-6);

    // The same button wakes the pet, and the 3 s wait outlasts a whole fade.
    home()->sleepButton();  // awake again: the music stays off
    t.seconds(3);
    go("gamesscene");
    EXPECT_EQ(music().size(), 2u);
}

TEST_F(HomeMusic, AFadeGoesOnInTheNextScene) {
    go("homescene");
    home()->sleepButton();
    t.seconds(1);
    go("gamesscene");  // the navigation bar stays usable while the pet sleeps
    t.seconds(1);
    // After about 2 s of 2.5 a fifth of the volume is left: 0.2 from a full 1.0, under the 0.3
    // limit.
    EXPECT_LT(music0()->musicsource->volume, 0.3f);
    EXPECT_EQ(music().size(), 1u);
    t.seconds(0.6);
    ASSERT_EQ(music().size(), 2u);
    EXPECT_EQ(music().back().rfind("stop ", 0), 0u);
}

TEST_F(HomeMusic, StartingWithThePetAsleepPlaysNoMusic) {
    // Set before go(), so that the scene already starts with the pet asleep.
    t.preferences.setInt(data::kMoodKey, data::kMoodAsleep);
    go("homescene");
    EXPECT_EQ(musicObjects(), 1);
    EXPECT_TRUE(home()->inSleep);
    home()->sleepButton();
    t.seconds(3);
    go("gamesscene");
    EXPECT_TRUE(music().empty());
}

}  // namespace
}  // namespace pimbo
