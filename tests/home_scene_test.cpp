// The home controller in the real home scene: fullness on the hunger clock, energy from sleep, the
// mood and the face, snoring, eating, refusing, buying food, the energy reminder; and the room
// switcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>

#include "chests/chests.h"
#include "data/datas.h"
#include "data/preference_keys.h"
#include "data/records.h"
#include "engine/audio.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "home/changerooms.h"
#include "home/emotes.h"
#include "home/firstrunhint.h"
#include "home/foodshowroom.h"
#include "home/homescript.h"
#include "pet/petmotion.h"
#include "platform/builtin_texts.h"
#include "platform/local_notifications.h"
#include "platform/settings.h"
#include "scenes/home_scene.h"
#include "support/home_visit.h"
#include "support/table_cases.h"
#include "support/test_game.h"
#include "support/time_zone.h"

namespace pimbo {
namespace {

using namespace engine;
using platform::LocalDateTime;

// Gives a time in the padded text the save file uses, for instance 10-03-2024 08:00:00, so that
// expectations can be compared with the stored strings directly.
std::string stamp(const LocalDateTime& t) { return platform::toTimestampText(t); }

// Table cases are named and printed by their `what`.
using testing::caseName;
using testing::PrintTo;

// The real home scene on a save that each test prepares before opening it.
class HomeFixture : public testing::HomeVisit {
protected:
    using HomeVisit::HomeVisit;
};

// ---- Fullness on the hunger clock, at scene start ----

struct HungerCase {
    // Each row describes a save before opening and the record expected after it: `started` goes
    // into increaseTime1Hunger, `opened` is the time the scene starts, `fullness` and `after` are
    // the points before and after.
    const char* what;
    const char* clock;  // countinghungerboolinfo
    LocalDateTime started, opened;
    int fullness, after;
    // True when the lost points were worked out, which also moves the start of the clock to
    // `opened`; false when the clock was not running and the old start stays.
    bool restarted;
};

class HomeHunger : public HomeFixture, public ::testing::WithParamInterface<HungerCase> {
protected:
    // The rate is pinned to ten minutes a point, so the numbers in the table hold whatever rate
    // the game itself is tuned to.
    HomeHunger() : HomeFixture({.tuningOverride = R"({"homescript":{"howMinutesPer1Hunger":10}})"}) {}
};

// Covers one opening of the scene: the save is written first because the loss is worked out while
// the scene starts, then the record in memory and the one on disk are both compared.
TEST_P(HomeHunger, AppliesThePointsLostSinceTheClockStarted) {
    const auto& c = GetParam();
    infos.countinghungerboolinfo = c.clock;
    infos.increaseTime1Hunger = stamp(c.started);
    infos.hungerinfo = c.fullness;
    open(c.opened);
    // The table is worked out at this rate. Stopping here keeps a tuning override that did not
    // take effect from showing up as a row of wrong fullness values.
    ASSERT_EQ(home->howMinutesPer1Hunger, 10);

    // After a calculation the count begins again at the opening time, so the same minutes cannot
    // be charged twice at the next start.
    const std::string startedText = c.restarted ? stamp(c.opened) : stamp(c.started);
    for (const auto& r : {keeper->infos, savedInfos()}) {
        EXPECT_EQ(r.hungerinfo, c.after);
        EXPECT_EQ(r.increaseTime1Hunger, startedText);
    }
    // In memory the text ends up as "true" or "false": the row with "maybe" is read as a stopped
    // clock and becomes "false" here, while its file still says "maybe".
    EXPECT_EQ(keeper->infos.countinghungerboolinfo, c.restarted ? "true" : "false");
    // Without a calculation nothing is written: the file keeps what it had.
    EXPECT_EQ(savedInfos().countinghungerboolinfo, c.restarted ? "true" : c.clock);
    EXPECT_EQ(home->countingHunger, c.restarted);
    // The clock does not advance while the scene stays open: half an hour later nothing has changed.
    t.clock.set(platform::addSeconds(c.opened, 30 * 60));
    // Thirty minutes would cost three points at this rate, so a clock that also ran during play
    // would be noticed in the checks that follow.
    t.frames(10);
    EXPECT_EQ(keeper->infos.hungerinfo, c.after);
    EXPECT_EQ(keeper->infos.increaseTime1Hunger, startedText);
}

// Points are whole tens of minutes, taken off and held at 0: 120 minutes are 12 points, so 90
// becomes 78, while twelve hours are 72 points and take 5 down to 0. In the rows with a stopped or
// unreadable clock, twelve hours cost nothing.
INSTANTIATE_TEST_SUITE_P(
    Home, HomeHunger,
    ::testing::Values(
        // 205 minutes: 20 points, the 5 minutes left over are dropped, the clock starts again from now.
        HungerCase{"a morning", "true", {2024, 3, 10, 8, 0, 0}, {2024, 3, 10, 11, 25, 30}, 70, 50, true},
        HungerCase{"twelve hours from 5", "true", {2024, 3, 10, 8, 0, 0}, {2024, 3, 10, 20, 0, 0}, 5, 0, true},
        // Month ends count the real time: 23 hours across January's end, two across February's.
        HungerCase{"a day across January's end", "true", {2024, 1, 31, 12, 0, 0}, {2024, 2, 1, 11, 0, 0}, 50, 0, true},
        HungerCase{"two hours across January's end", "true", {2024, 1, 31, 23, 0, 0}, {2024, 2, 1, 1, 0, 0}, 90, 78,
                   true},
        HungerCase{"two hours across February's end", "true", {2023, 2, 28, 23, 0, 0}, {2023, 3, 1, 1, 0, 0}, 80, 68,
                   true},
        HungerCase{"two hours after the leap day", "true", {2024, 2, 29, 23, 0, 0}, {2024, 3, 1, 1, 0, 0}, 80, 68, true},
        // A clock moved back takes nothing and gives nothing; the clock starts again from the time shown.
        HungerCase{"clock moved back 3 hours", "true", {2024, 3, 10, 12, 0, 0}, {2024, 3, 10, 9, 0, 0}, 70, 70, true},
        HungerCase{"clock moved back 3 days", "true", {2024, 3, 10, 12, 0, 0}, {2024, 3, 7, 12, 0, 0}, 70, 70, true},
        HungerCase{"76 years ahead", "true", {2024, 3, 10, 12, 0, 0}, {2100, 3, 10, 12, 0, 0}, 70, 0, true},
        HungerCase{"stopped clock", "false", {2024, 3, 10, 8, 0, 0}, {2024, 3, 10, 20, 0, 0}, 70, 70, false},
        HungerCase{"unreadable clock", "maybe", {2024, 3, 10, 8, 0, 0}, {2024, 3, 10, 20, 0, 0}, 70, 70, false}),
    caseName<HungerCase>);

// Runs without the tuning override, so the expected values are derived from the rate the scene
// loaded instead of being written out.
TEST_F(HomeFixture, TheRunningCalculationDropsLeftoverMinutesAndKeepsItsCounts) {
    infos.countinghungerboolinfo = "true";
    infos.increaseTime1Hunger = "10-03-2024 08:00:00";
    infos.hungerinfo = 70;
    open({2024, 3, 10, 11, 25, 30});  // at the game's own minutes a point
    const int per = home->howMinutesPer1Hunger;
    ASSERT_GT(per, 0);
    // From 08:00:00 to 11:25:30 is 3 hours 25 minutes; the 30 seconds do not make a minute. This
    // field keeps all the minutes, including those too few for another point.
    EXPECT_EQ(home->decreasingDifference, 205);
    EXPECT_EQ(home->hungerThatDecrease, 205 / per);
    // Integer division drops the remainder, and the maximum covers a rate so fast that the loss
    // would exceed the 70 points there were.
    EXPECT_EQ(keeper->infos.hungerinfo, std::max(0, 70 - 205 / per));
    EXPECT_EQ(keeper->infos.increaseTime2Hunger, "10-03-2024 11:25:30");
}

// ---- Sleeping and waking ----

struct WakeCase {
    // A row is one sleep: the energy and the two times at which the sleep button is pressed, then
    // what waking must report.
    const char* what;
    int energy;
    LocalDateTime asleep, awake;
    int minutesPerPoint;
    // `slept` is in minutes and `gained` in points before the limit of 100 is applied; `after` is
    // the energy with that limit. In the first row 480 / 6 gives 80, and 30 + 80 is held at 100.
    int slept, gained, after;
    const char* zone = "UTC";  // the device's time zone
};

class HomeWake : public HomeFixture, public ::testing::WithParamInterface<WakeCase> {};

// The same button starts and ends the sleep, so the test presses it twice with the clock moved in
// between, and checks the stored start time before the second press needs it.
TEST_P(HomeWake, RaisesEnergyByTheMinutesSlept) {
    const auto& c = GetParam();
    testing::ScopedTimeZone zone(c.zone);
    // A row about a clock change means something only in its own zone, so the test stops if that
    // zone could not be loaded.
    ASSERT_TRUE(zone.loaded()) << c.zone;
    infos.energyinfo = c.energy;
    open(c.asleep);
    // Set after opening, so it replaces the rate the scene started with, and before waking, where
    // the points are worked out.
    home->howMinutesPer1Energy = c.minutesPerPoint;
    press("sleepButton");
    EXPECT_TRUE(home->inSleep);
    // Mood 2 stands for asleep; 0 is content and 1 is sad.
    EXPECT_EQ(mood(), 2);
    EXPECT_EQ(savedInfos().increaseTime1Energy, stamp(c.asleep));

    t.clock.set(c.awake);
    // Emptied between the presses so that a number logged while opening or falling asleep cannot
    // satisfy the check for the new energy.
    t.log.clear();
    press("sleepButton");
    EXPECT_FALSE(home->inSleep);
    EXPECT_EQ(home->pressDifference, c.slept);
    // The gain is reported without the limit: the row of 76 years expects 39972960 points here
    // although the energy stops at 100.
    EXPECT_EQ(home->energyThatIncrease, c.gained);
    EXPECT_EQ(keeper->infos.energyinfo, c.after);
    EXPECT_EQ(savedInfos().energyinfo, c.after);
    EXPECT_EQ(savedInfos().increaseTime2Energy, stamp(c.awake));
    EXPECT_TRUE(t.log.contains(std::to_string(c.after))) << "the new energy is logged";
    // The row that ends at exactly 20 sits on the boundary: 20 is already enough to be content.
    EXPECT_EQ(mood(), c.after < 20 ? 1 : 0);  // awake again: the mood follows the needs
}

// Examples of the division: 65 minutes at 6 a point are 10 points with 5 minutes dropped, and 2
// minutes at 5 a point are none. A clock moved back counts as 0 minutes, so no energy is lost. The
// 76 years are 27759 days of 1440 minutes, which still fit an int.
INSTANTIATE_TEST_SUITE_P(
    Home, HomeWake,
    ::testing::Values(WakeCase{"a night, clamped", 30, {2024, 3, 10, 22, 0, 0}, {2024, 3, 11, 6, 0, 0}, 6, 480, 80, 100},
                      WakeCase{"too few minutes", 40, {2024, 3, 10, 10, 0, 0}, {2024, 3, 10, 10, 2, 0}, 5, 2, 0, 40},
                      WakeCase{"leftover dropped", 10, {2024, 3, 10, 10, 0, 0}, {2024, 3, 10, 11, 5, 0}, 6, 65, 10, 20},
                      WakeCase{"a night across 31 March", 5, {2024, 3, 31, 22, 0, 0}, {2024, 4, 1, 7, 0, 0}, 6, 540, 90, 95},
                      WakeCase{"a night across the year's end", 5, {2024, 12, 31, 22, 0, 0}, {2025, 1, 1, 7, 0, 0}, 6, 540,
                               90, 95},
                      WakeCase{"clock moved back while asleep", 40, {2024, 3, 10, 22, 0, 0}, {2024, 3, 10, 19, 0, 0}, 6, 0,
                               0, 40},
                      WakeCase{"76 years asleep", 40, {1950, 3, 10, 22, 0, 0}, {2026, 3, 10, 22, 0, 0}, 1, 39972960,
                               39972960, 100},
                      // The hours actually slept: the wall clock shows two, one passed.
                      WakeCase{"an hour over the spring change", 40, {2024, 3, 31, 1, 30, 0}, {2024, 3, 31, 3, 30, 0}, 6,
                               60, 10, 50, "Europe/Berlin"}),
    caseName<WakeCase>);

// Presses the button twice and compares the same set of objects each time, so whatever sleeping
// switches on or off has to be put back by waking.
TEST_F(HomeFixture, SleepingDarkensTheRoomAndWakingUndoesIt) {
    open({2024, 3, 10, 22, 0, 0});
    auto* zzz = scene->find("zzz")->get<ParticleSystem>();
    EXPECT_FALSE(shown("nightImage"));
    EXPECT_TRUE(shown("homeCanvas"));
    press("sleepButton");
    EXPECT_TRUE(shown("nightImage"));
    EXPECT_FALSE(shown("homeCanvas"));
    EXPECT_TRUE(shown("sleepButton")) << "the sleep button stays reachable";
    EXPECT_TRUE(zzz->isPlaying());
    EXPECT_TRUE(home->anim->getBool("sleepbool"));
    EXPECT_EQ(home->pimboHead->sprite, home->pimboHeadSleepy);
    // The lamp clicks on both presses: one play after falling asleep, two after waking.
    EXPECT_EQ(plays("lampSound"), 1);
    press("sleepButton");
    EXPECT_FALSE(shown("nightImage"));
    EXPECT_TRUE(shown("homeCanvas"));
    EXPECT_FALSE(zzz->isPlaying());
    EXPECT_FALSE(home->anim->getBool("sleepbool"));
    EXPECT_EQ(plays("lampSound"), 2);
}

TEST_F(HomeFixture, ASleepSurvivesTheSceneAndIsRestoredWithoutSnoring) {
    // The mood in the preferences is what carries a sleep from one run to the next, so writing 2
    // before opening stands for a pet left asleep.
    t.preferences.setInt(data::kMoodKey, 2);
    open({2024, 3, 11, 6, 0, 0});
    EXPECT_TRUE(home->inSleep);
    EXPECT_TRUE(shown("nightImage"));
    EXPECT_FALSE(shown("homeCanvas"));
    EXPECT_TRUE(scene->find("zzz")->get<ParticleSystem>()->isPlaying());
    // Long enough for two snores at three seconds each, so silence here shows that restoring a
    // sleep does not start the snoring, though the zzz particles do play.
    t.seconds(7);
    EXPECT_EQ(plays("sleepSound"), 0);
}

TEST_F(HomeFixture, SnoresEveryThreeSecondsOfSleepOnly) {
    open({2024, 3, 10, 22, 0, 0});
    home->sleepButton();
    // The checks bracket the interval: nothing at 2.9 seconds, one snore by 3.1, the second by
    // 6.1. Checking at exactly three seconds would depend on how the frames fall.
    t.seconds(2.9);
    EXPECT_EQ(plays("sleepSound"), 0);
    t.seconds(0.2);
    EXPECT_EQ(plays("sleepSound"), 1);
    t.seconds(3);
    EXPECT_EQ(plays("sleepSound"), 2);
    home->sleepButton();
    // Two more snores would fit into this time, so an unchanged count proves that waking ended the
    // repetition.
    t.seconds(7);
    EXPECT_EQ(plays("sleepSound"), 2);
}

TEST_F(HomeFixture, WakingWithinThreeSecondsPlaysNoSnoring) {
    open({2024, 3, 10, 22, 0, 0});
    home->sleepButton();
    // Woken at two seconds, one before the first snore is due; the eight seconds afterwards would
    // reveal a snore that had been left waiting.
    t.seconds(2);
    home->sleepButton();
    t.seconds(8);
    EXPECT_EQ(plays("sleepSound"), 0);
    EXPECT_EQ(plays("lampSound"), 2);
}

TEST_F(HomeFixture, SleepSchedulesTheEnergyReminderAndWakingCancelsIt) {
    open({2024, 3, 10, 22, 0, 0});
    press("sleepButton");
    ASSERT_TRUE(notes.isScheduled(100));
    // Exactly one entry must be pending before it is indexed below.
    auto pending = notes.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, 100);
    EXPECT_EQ(pending[0].channel, "channel_id");
    EXPECT_EQ(pending[0].title, "Energy is FULL!");
    EXPECT_EQ(pending[0].text, "Come and play games");
    EXPECT_EQ(pending[0].smallIcon, "icon_0");
    EXPECT_EQ(pending[0].largeIcon, "icon_1");
    // The reminder is due 100 minutes after falling asleep: 22:00 plus 1 hour 40 minutes is 23:40.
    EXPECT_EQ(pending[0].fireTime, (LocalDateTime{2024, 3, 10, 23, 40, 0}));

    // At 23:00 the reminder still has 40 minutes to go, so it disappears because of the waking and
    // not because it has been shown.
    t.clock.set({2024, 3, 10, 23, 0, 0});
    press("sleepButton");
    EXPECT_FALSE(notes.isScheduled(100));
    EXPECT_TRUE(notes.pending().empty());
}

// ---- Mood and face ----

struct MoodCase {
    // A row sets the needs and the sleep, and `mood` is the expected result: 0 content, 1 sad, 2
    // asleep. The same number picks the expected sprites in the test.
    const char* what;
    int energy, fullness;
    bool dirty, asleep;
    int mood;
};

class HomeMood : public HomeFixture, public ::testing::WithParamInterface<MoodCase> {};

TEST_P(HomeMood, FollowsTheNeedsEveryFrame) {
    const auto& c = GetParam();
    infos.energyinfo = c.energy;
    infos.hungerinfo = c.fullness;
    // An hour before the scene opens, in the unpadded form used for dirt times. Rows that are not
    // dirty keep the fixture's own value.
    if (c.dirty) infos.getdirtytimeinfo = "10-3-2024 11:0:0";
    if (c.asleep) t.preferences.setInt(data::kMoodKey, 2);
    open({2024, 3, 10, 12, 0, 0});
    t.frames(2);  // the first frame makes a pet whose dirt time has passed dirty
    EXPECT_EQ(home->isDirty, c.dirty);
    EXPECT_EQ(mood(), c.mood);
    // The order has to match the mood numbers, since c.mood is the index into both arrays.
    const Sprite* head[] = {home->pimboHeadHappy, home->pimboHeadSad, home->pimboHeadSleepy};
    const Sprite* mouth[] = {home->pimboMouthHappy, home->pimboMouthSad, home->pimboMouthSleepy};
    EXPECT_EQ(home->pimboHead->sprite, head[c.mood]);
    EXPECT_EQ(home->pimboMouth->sprite, mouth[c.mood]);
    EXPECT_EQ(home->pimbotears->enabled, c.mood == 1) << "tears only on the sad face";
    if (c.mood == 1) {
        EXPECT_EQ(home->pimbotears->sprite, home->pimbotearsSad);
    }
}

// A need is unmet below 20, so 19 makes the pet sad and 20 does not, and one unmet need is enough.
// Sleep comes before the needs: with energy 5, fullness 5 and dirt the mood is still 2.
INSTANTIATE_TEST_SUITE_P(Home, HomeMood,
                         ::testing::Values(MoodCase{"tired", 15, 80, false, false, 1},
                                           MoodCase{"hungry", 80, 15, false, false, 1},
                                           MoodCase{"dirty", 80, 80, true, false, 1},
                                           MoodCase{"all fine", 80, 80, false, false, 0},
                                           MoodCase{"twenty each is fine", 20, 20, false, false, 0},
                                           MoodCase{"energy 19", 19, 80, false, false, 1},
                                           MoodCase{"fullness 19", 80, 19, false, false, 1},
                                           MoodCase{"asleep in need", 5, 5, true, true, 2},
                                           MoodCase{"asleep and fine", 80, 80, false, true, 2}),
                         caseName<MoodCase>);

TEST_F(HomeFixture, TheMoodChangesAsSoonAsANeedDoes) {
    infos.energyinfo = 80;
    infos.hungerinfo = 25;
    open({2024, 3, 10, 12, 0, 0});
    EXPECT_EQ(mood(), 0);
    // Written straight into the record, without a call on the home script, so the change of mood
    // can come only from the check made each frame.
    keeper->infos.hungerinfo = 19;
    t.frames(1);
    EXPECT_EQ(mood(), 1);
    EXPECT_EQ(home->pimboHead->sprite, home->pimboHeadSad);
    // Despite its name this raises fullness: 19 becomes 20, which is just enough to end the sad
    // mood.
    keeper->increaseHunger(1);
    t.frames(1);
    EXPECT_EQ(mood(), 0);
    EXPECT_FALSE(home->pimbotears->enabled);
}

// ---- Eating, drinking and refusing ----

TEST_F(HomeFixture, TwoMealsEachRaiseFullnessAfterTheirOwnSecond) {
    infos.hungerinfo = 50;
    open({2024, 3, 10, 12, 0, 0});
    // The first argument picks the food's sprite, the second is the fullness it will add once its
    // second has passed.
    home->EatAnimation(0, 5);  // an apple
    EXPECT_TRUE(home->anim->getBool("eat"));
    EXPECT_EQ(home->foodSprite->sprite, home->foodsprites[0]);
    t.seconds(0.5);
    home->EatAnimation(3, 7);  // a banana half a second later
    EXPECT_EQ(home->foodSprite->sprite, home->foodsprites[3]);
    // Now at 0.95 seconds, just short of the first meal's effect. At 1.05 the 5 points arrive, and
    // at 1.55 the second meal, started at 0.5, adds its 7.
    t.seconds(0.45);
    EXPECT_EQ(keeper->infos.hungerinfo, 50);
    t.seconds(0.1);
    EXPECT_EQ(keeper->infos.hungerinfo, 55);
    EXPECT_EQ(savedInfos().hungerinfo, 55);
    EXPECT_EQ(plays("eatSound"), 1);
    t.seconds(0.5);
    EXPECT_EQ(keeper->infos.hungerinfo, 62);
    EXPECT_EQ(plays("eatSound"), 2);
    // The first meal ends at 3.2 s and clears "eat" while the second still runs.
    t.seconds(2.2);  // 3.25 s
    EXPECT_FALSE(home->anim->getBool("eat"));
    // By 4.25 seconds the second meal's own end, at 3.7, has passed too; it must leave the flag
    // cleared and add no more points.
    t.seconds(1);
    EXPECT_FALSE(home->anim->getBool("eat"));
    EXPECT_EQ(keeper->infos.hungerinfo, 62);
}

TEST_F(HomeFixture, TheEnergyDrinkFillsEnergyAfterASecond) {
    infos.energyinfo = 40;
    infos.hungerinfo = 60;
    open({2024, 3, 10, 12, 0, 0});
    // Food 8 is the energy drink: it fills energy to 100 whatever it was, and the 0 leaves
    // fullness at 60.
    home->EatAnimation(8, 0);
    t.seconds(0.9);
    EXPECT_EQ(keeper->infos.energyinfo, 40);
    t.seconds(0.15);
    EXPECT_EQ(keeper->infos.energyinfo, 100);
    EXPECT_EQ(savedInfos().energyinfo, 100);
    EXPECT_EQ(keeper->infos.hungerinfo, 60);
    EXPECT_EQ(plays("drinkSound"), 1);
    EXPECT_EQ(plays("eatSound"), 0);
}

TEST_F(HomeFixture, ARefusalWithinTheFirstOnesSecondPlaysNoSound) {
    open({2024, 3, 10, 12, 0, 0});
    home->dontWantEat();
    EXPECT_EQ(refusals(), 1);
    t.seconds(0.5);
    home->dontWantEat();
    t.seconds(0.45);
    home->dontWantEat();
    EXPECT_EQ(refusals(), 1);
    // This comes 1.05 seconds after the first refusal but only 0.1 after the last silent one. That
    // it sounds shows the second is measured from the refusal that was heard, and silent ones do
    // not extend it.
    t.seconds(0.1);
    home->dontWantEat();
    EXPECT_EQ(refusals(), 2);
}

TEST_F(HomeFixture, TheShowerAnimationLastsThreePointTwoSeconds) {
    open({2024, 3, 10, 12, 0, 0});
    home->ShowerAnimation();
    EXPECT_TRUE(home->anim->getBool("shower"));
    // Checked just before and just after the end, at 3.15 and 3.25 seconds.
    t.seconds(3.15);
    EXPECT_TRUE(home->anim->getBool("shower"));
    t.seconds(0.1);
    EXPECT_FALSE(home->anim->getBool("shower"));
}

// ---- Buying food ----

struct BuyCase {
    // A row is one purchase with its food number and starting coins, then the coins and the count
    // of that food expected afterwards.
    const char* what;
    int food, coins;
    int coinsAfter, countAfter;
    const char* missing;  // shown in the coins notice; nullptr when the purchase goes through
};

class HomeBuying : public HomeFixture, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(HomeBuying, TakesTheCoinsOrShowsWhatIsMissing) {
    const auto& c = GetParam();
    infos.moneyinfo = c.coins;
    // Clears the food counters before the save is opened, so `countAfter` is simply 1 for a
    // purchase and 0 for a refusal.
    food = {};
    open({2024, 3, 10, 12, 0, 0});
    home->BuyingFood(c.food);
    t.frames(2);
    EXPECT_EQ(keeper->infos.moneyinfo, c.coinsAfter);
    EXPECT_EQ(*keeper->foodCount.count(c.food), c.countAfter);
    auto saved = t.folder.readText("/foodcount.json");
    data::foodcount savedFood;
    // Both conditions are needed before the count is used: the file has to exist and its text has
    // to parse into the record.
    ASSERT_TRUE(saved && data::fromJson(*saved, savedFood));
    EXPECT_EQ(*savedFood.count(c.food), c.countAfter);
    EXPECT_EQ(savedInfos().moneyinfo, c.coinsAfter);
    // The notice appears exactly when the purchase fails; a refused purchase must also leave coins
    // and food untouched in memory and on disk.
    EXPECT_EQ(shown("coinshoppanel2"), c.missing != nullptr);
    if (c.missing) {
        EXPECT_EQ(home->coinshoppanel2youneedtext->text, c.missing);
    }
}

// The first row has exactly the price, 9, which is enough and leaves 0; one coin fewer is refused
// with "1" missing. The drink costs 500, so 120 coins leave 380 to find, and the burger's 25 turns
// 100 into 75.
INSTANTIATE_TEST_SUITE_P(Home, HomeBuying,
                         ::testing::Values(BuyCase{"a banana with 9", 3, 9, 0, 1, nullptr},
                                           BuyCase{"a banana with 8", 3, 8, 8, 0, "1"},
                                           BuyCase{"an energy drink with 120", 8, 120, 120, 0, "380"},
                                           BuyCase{"a burger with 100", 7, 100, 75, 1, nullptr}),
                         caseName<BuyCase>);

TEST_F(HomeFixture, TheCoinsNoticeFollowsTheCoinsUntilItIsClosed) {
    infos.moneyinfo = 8;
    open({2024, 3, 10, 12, 0, 0});
    home->BuyingFood(5);  // a cake, 15
    t.frames(1);
    EXPECT_EQ(home->coinshoppanel2youneedtext->text, "7");
    // The missing amount is worked out anew each frame from the price of 15: with 8 coins it is 7,
    // with 13 it is 2, and with 23 it would be -8 and is shown as 0.
    keeper->increaseMoney(5);
    t.frames(1);
    EXPECT_EQ(home->coinshoppanel2youneedtext->text, "2");
    keeper->increaseMoney(10);
    t.frames(1);
    EXPECT_EQ(home->coinshoppanel2youneedtext->text, "0") << "never below 0";
    press("coinshoppanel2close");
    EXPECT_FALSE(shown("coinshopcanvas"));
    EXPECT_FALSE(home->updatingcoinshop2);
    // Takes the coins down to 0. A refresh still running would now show 15, so the unchanged "0"
    // proves that closing stopped it.
    keeper->decreaseMoney(23);
    t.frames(2);
    EXPECT_EQ(home->coinshoppanel2youneedtext->text, "0") << "the refresh has ended";
    // A price outside the table keeps the last one.
    home->BuyingFood(42);
    EXPECT_EQ(home->foodprice, 15);
}

// Message 1 is the `energytext` object and message 0 is `noenergytext`; the two share one panel
// and must not be visible together.
TEST_F(HomeFixture, TheEnergyNoticeShowsTheMessageAsked) {
    open({2024, 3, 10, 12, 0, 0});
    home->openEnergyDrinkShop(1);
    t.frames(1);
    EXPECT_TRUE(shown("energydrinkshoppanel"));
    EXPECT_TRUE(shown("energytext"));
    EXPECT_FALSE(shown("noenergytext"));
    press("energydrinkshoppanelclose");
    EXPECT_FALSE(shown("coinshopcanvas"));
    // Looks at the text's own flag, because the closed canvas hides it either way. If the flag
    // stayed set, this text would return next to the other message at the next opening.
    EXPECT_FALSE(scene->find("energytext")->activeSelf());
    home->openEnergyDrinkShop(0);
    t.frames(1);
    EXPECT_TRUE(shown("noenergytext"));
    EXPECT_FALSE(shown("energytext"));
}

// ---- The dirt schedule in the scene ----

TEST_F(HomeFixture, APassedDirtTimeMakesThePetDirtyOnTheFirstFrame) {
    // One second before the opening time, so the dirt is already due when the first check runs.
    infos.getdirtytimeinfo = "10-3-2024 11:59:59";
    open({2024, 3, 10, 12, 0, 0});
    EXPECT_TRUE(home->isDirty);
    for (const char* mark : {"headdirtyobject", "bodyupperdirtyobject", "leg1lowerdirtyobject"}) {
        EXPECT_TRUE(shown(mark)) << mark;
        EXPECT_TRUE(sameColor(scene->find(mark)->get<SpriteRenderer>()->color, Color::white())) << mark;
    }
}

TEST_F(HomeFixture, TheDirtTimeComesDueWhileTheSceneIsOpen) {
    // Due two seconds after opening. The test clock runs along with the frames, so the checks at
    // 1.5 and 2.5 seconds fall on either side of it.
    infos.getdirtytimeinfo = "10-3-2024 12:0:2";
    open({2024, 3, 10, 12, 0, 0});
    t.seconds(1.5);
    EXPECT_FALSE(home->isDirty);
    EXPECT_FALSE(shown("headdirtyobject"));
    t.seconds(1);
    EXPECT_TRUE(home->isDirty);
    EXPECT_TRUE(shown("headdirtyobject"));
}

TEST_F(HomeFixture, AWashRequestSetsTheNextDirtTimeAnHourOn) {
    open({2024, 12, 31, 23, 30, 0});
    // The flag is a request that the next frame carries out and clears; without the clearing, the
    // dirt time would be pushed on every frame and never come due.
    home->goGetDirtyCalculation = true;
    t.frames(1);
    EXPECT_FALSE(home->goGetDirtyCalculation);
    // 23:30 plus an hour crosses into the new year, and the text is written unpadded, to the save
    // file as well.
    EXPECT_EQ(keeper->infos.getdirtytimeinfo, "1-1-2025 0:30:0");
    EXPECT_EQ(savedInfos().getdirtytimeinfo, "1-1-2025 0:30:0");
}

// ---- Rooms ----

struct RoomView {
    // What must be visible when a room is at rest: `x` is the position of the sliding background,
    // `left` and `right` are the arrows.
    int room;
    float x;
    bool left, right, soap, sleepButton;
};

TEST_F(HomeFixture, ArrowsSlideTheRoomsAndShowEachRoomsActivity) {
    open({2024, 3, 10, 12, 0, 0});
    GameObject* background = scene->find("background");
    // Compares everything that depends on the room, and is meant for a finished slide, as `x` is
    // the resting position. The trace names the room in a failure, since the lambda is called for
    // many.
    auto check = [&](const RoomView& v) {
        SCOPED_TRACE("room " + std::to_string(v.room));
        EXPECT_EQ(rooms->roomnum, v.room);
        EXPECT_FLOAT_EQ(background->transform.position.x, v.x);
        EXPECT_EQ(shown("changerooms.Lbut"), v.left);
        EXPECT_EQ(shown("changerooms.Rbut"), v.right);
        EXPECT_EQ(shown("soap"), v.soap);
        EXPECT_EQ(shown("sleepButton"), v.sleepButton);
        EXPECT_EQ(shown("foodCanvas"), v.room == 2);
        // In the kitchen the pet is touched through its circle, elsewhere through its capsule;
        // exactly one of the two colliders is enabled.
        bool kitchen = v.room == 2;
        EXPECT_EQ(rooms->petCapsuleCollider->enabled, !kitchen);
        EXPECT_EQ(rooms->petCircleCollider->enabled, kitchen);
    };
    // Each room lies 7 units further left than the one before. The outer rooms lack the arrow that
    // would lead out of the row.
    const RoomView views[] = {{0, 0, false, true, false, true},
                              {1, -7, true, true, true, false},
                              {2, -14, true, true, false, false},
                              {3, -21, true, false, false, false}};
    check(views[0]);
    for (int i = 1; i <= 3; ++i) {
        press("changerooms.Rbut");
        t.seconds(0.1);
        // Moving right through the rooms lowers x, so a value above the target means the slide has
        // not arrived; 0.3 seconds after the press it has.
        EXPECT_GT(background->transform.position.x, views[i].x) << "still sliding";
        t.seconds(0.2);
        check(views[i]);
    }
    // Called directly because the right arrow is hidden in room 3; the handler itself has to
    // refuse to go further.
    rooms->OnClickRightButton();  // the fourth press: nothing
    t.seconds(0.3);
    check(views[3]);
    for (int i = 2; i >= 0; --i) {
        press("changerooms.Lbut");
        t.seconds(0.3);
        check(views[i]);
    }
    // The left arrow is hidden here too, so the lower limit is tested on the handler in the same
    // way.
    rooms->OnClickLeftButton();  // in room 0: nothing
    t.seconds(0.3);
    check(views[0]);
}

TEST_F(HomeFixture, TheRoomArrowsHideWhileTheFoodShopIsOpen) {
    open({2024, 3, 10, 12, 0, 0});
    for (int i = 0; i < 2; ++i) {
        press("changerooms.Rbut");
        t.seconds(0.3);
    }
    ASSERT_EQ(rooms->roomnum, 2);
    scene->find("foodshowroom")->get<home::foodshowroom>()->OpenShop();
    t.frames(1);
    ASSERT_TRUE(shown("foodShopCanvas"));
    for (const char* arrow : {"changerooms.Lbut", "changerooms.Rbut"}) EXPECT_FALSE(shown(arrow)) << arrow;
    t.seconds(1);
    EXPECT_FALSE(shown("changerooms.Lbut"));
    EXPECT_EQ(rooms->roomnum, 2);
    press("foodShopClose");
    EXPECT_FALSE(shown("foodShopCanvas"));
    for (const char* arrow : {"changerooms.Lbut", "changerooms.Rbut"}) EXPECT_TRUE(shown(arrow)) << arrow;
}

// Escape closes a home panel and Enter presses its main button, as on every other panel.
struct PanelKeyCase {
    const char* what;
    Key key;
    bool chestPrize;  // the chest room's prize panel; else the kitchen's food shop
};

class HomePanelKeys : public HomeFixture, public ::testing::WithParamInterface<PanelKeyCase> {};

TEST_P(HomePanelKeys, CloseThePanel) {
    const auto& c = GetParam();
    infos.stchestDate = "01-01-2024 00:00:00";  // ready
    open({2024, 3, 10, 12, 0, 0});
    const int room = c.chestPrize ? 3 : 2;
    for (int i = 0; i < room; ++i) {
        press("changerooms.Rbut");
        t.seconds(0.3);
    }
    auto* chest = scene->find("chestobject")->get<chests::chests>();
    const char* panel = c.chestPrize ? "rewardcanvas" : "foodShopCanvas";
    if (c.chestPrize) {
        t.touchAt(scene->camera.worldToScreen(chest->stChest->worldPosition()));
        ASSERT_TRUE(t.engine().runUntil([&] { return shown("okbutton"); }, 60 * 5));
    } else {
        scene->find("foodshowroom")->get<home::foodshowroom>()->OpenShop();
        t.frames(1);
    }
    ASSERT_TRUE(shown(panel));
    t.engine().input().keyDown(c.key);
    t.seconds(1);
    EXPECT_FALSE(shown(panel));
    if (c.chestPrize) {
        EXPECT_TRUE(chest->stTouchable && chest->leTouchable);
    }
    if (!c.chestPrize) {
        EXPECT_EQ(keeper->infos.moneyinfo, infos.moneyinfo) << "a key buys nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Home, HomePanelKeys,
                         ::testing::Values(PanelKeyCase{"food shop, Escape", Key::Escape, false},
                                           PanelKeyCase{"food shop, Enter", Key::Confirm, false},
                                           PanelKeyCase{"chest prize, Escape", Key::Escape, true},
                                           PanelKeyCase{"chest prize, Enter", Key::Confirm, true}),
                         caseName<PanelKeyCase>);

TEST_F(HomeFixture, TheGrownNeedBubbleKeepsClearOfTheSettingsGear) {
    open({2024, 3, 10, 12, 0, 0});
    auto* bubble = scene->find("emotes")->get<home::emotes>();
    GameObject* cloud = scene->find("emotebubblecloud");
    ASSERT_TRUE(bubble && cloud);
    t.touchAt(scene->camera.worldToScreen(scene->find("head")->worldPosition()));
    t.seconds(1.1);
    ASSERT_TRUE(bubble->emotebubble->activeSelf());
    // The cloud's picture on the screen, from its size and the bubble's grown scale.
    const Vec2 size = cloud->get<SpriteRenderer>()->size * bubble->emotebubble->transform.scale.x;
    const Vec3 at = cloud->worldPosition();
    const Vec2 a = scene->camera.worldToScreen({at.x - size.x / 2, at.y + size.y / 2, 0});
    const Vec2 b = scene->camera.worldToScreen({at.x + size.x / 2, at.y - size.y / 2, 0});
    GameObject* gear = scene->find("settingsButton");
    ASSERT_TRUE(gear && gear->activeInHierarchy());
    const Vec2 g = uiScreenCenter(*gear);
    const float half = 65 / 2.0f;  // 130 reference pixels
    const bool overlap = a.x < g.x + half && g.x - half < b.x && a.y < g.y + half && g.y - half < b.y;
    EXPECT_FALSE(overlap) << "cloud x " << a.x << " … " << b.x << ", y " << a.y << " … " << b.y << "; gear at " << g.x
                          << " " << g.y;
    // Still beside the pet's head, not away from it.
    const Vec2 head = scene->camera.worldToScreen(scene->find("head")->worldPosition());
    EXPECT_GT(b.x, head.x);
    EXPECT_LT(b.y, head.y);
}

// ---- The first-run hint ----

// The home scene with the player's settings in the save folder, as the game has them.
class HomeFirstRunHint : public HomeFixture {
protected:
    HomeFirstRunHint() : settings(t.dir.path()) { t.engine().provide(settings); }
    home::firstrunhint& hint() { return *scene->find("firstrunhint")->get<home::firstrunhint>(); }
    // The cards shown now, by name.
    std::vector<std::string> cardsShown() {
        std::vector<std::string> out;
        for (const char* n : {"hintBubble", "hintBed", "hintSoap", "hintFood", "hintPlaces"})
            if (t.shown(n)) out.push_back(n);
        return out;
    }
    bool savedDue() { return platform::Settings(t.dir.path()).firstRunHintDue(); }
    platform::Settings settings;
};

TEST_F(HomeFirstRunHint, AFirstStartWalksThroughEveryCardAndClearsTheSetting) {
    open({2024, 3, 10, 12, 0, 0});
    ASSERT_TRUE(savedDue());
    struct Card {
        const char* name;
        int room;
    };
    const Card cards[] = {{"hintBubble", 0}, {"hintBed", 0}, {"hintSoap", 1}, {"hintFood", 2}, {"hintPlaces", 2}};
    for (size_t i = 0; i < std::size(cards); ++i) {
        SCOPED_TRACE(cards[i].name);
        t.seconds(0.4);  // the room has slid there
        EXPECT_EQ(cardsShown(), (std::vector<std::string>{cards[i].name}));
        EXPECT_EQ(rooms->roomnum, cards[i].room);
        EXPECT_EQ(hint().current(), static_cast<int>(i));
        EXPECT_EQ(savedDue(), i + 1 < std::size(cards)) << "seen once the last card shows";
        press((std::string(cards[i].name) + "Next").c_str());
    }
    EXPECT_EQ(hint().current(), -1);
    EXPECT_TRUE(cardsShown().empty());
    EXPECT_FALSE(shown("firstrunhintCanvas"));
    EXPECT_FALSE(savedDue());
    // The next start shows nothing.
    open({2024, 3, 10, 13, 0, 0});
    t.frames(1);  // the same scene loaded again starts on the next frame
    EXPECT_EQ(hint().current(), -1);
    EXPECT_FALSE(shown("firstrunhintCanvas"));
}

struct HintSkipCase {
    const char* what;
    int nexts;   // cards gone through first
    bool escape; // Escape, else the card's Skip button
};

class HomeFirstRunHintSkip : public HomeFirstRunHint, public ::testing::WithParamInterface<HintSkipCase> {};

TEST_P(HomeFirstRunHintSkip, EndsItAndClearsTheSetting) {
    const auto& c = GetParam();
    open({2024, 3, 10, 12, 0, 0});
    for (int i = 0; i < c.nexts; ++i) hint().next();
    t.seconds(0.4);
    ASSERT_EQ(cardsShown().size(), 1u);
    if (c.escape) {
        t.engine().input().keyDown(Key::Escape);
        t.frames(1);
    } else {
        press((cardsShown()[0] + "Skip").c_str());
    }
    EXPECT_EQ(hint().current(), -1);
    EXPECT_TRUE(cardsShown().empty());
    EXPECT_FALSE(savedDue());
    const int room = rooms->roomnum;
    t.seconds(1);
    EXPECT_EQ(rooms->roomnum, room) << "skipping moves no room";
}

INSTANTIATE_TEST_SUITE_P(Home, HomeFirstRunHintSkip,
                         ::testing::Values(HintSkipCase{"the first card, by Escape", 0, true},
                                           HintSkipCase{"the first card, by its button", 0, false},
                                           HintSkipCase{"the soap's card, by Escape", 2, true},
                                           HintSkipCase{"the food's card, by its button", 3, false}),
                         caseName<HintSkipCase>);

TEST_F(HomeFirstRunHint, EnterGoesOnAndACardWaitsInItsOwnRoom) {
    open({2024, 3, 10, 12, 0, 0});
    t.engine().input().keyDown(Key::Confirm);
    t.frames(1);
    EXPECT_EQ(hint().current(), 1);
    hint().next();  // the soap's card: the room slides to the bathroom
    t.seconds(0.4);
    ASSERT_EQ(rooms->roomnum, 1);
    EXPECT_EQ(cardsShown(), (std::vector<std::string>{"hintSoap"}));
    press("changerooms.Rbut");  // the player looks at the kitchen: the bathroom's card waits
    t.seconds(0.4);
    EXPECT_TRUE(cardsShown().empty());
    EXPECT_EQ(hint().current(), 2);
    press("changerooms.Lbut");
    t.seconds(0.4);
    EXPECT_EQ(cardsShown(), (std::vector<std::string>{"hintSoap"}));
}

TEST_F(HomeFirstRunHint, TheCardsLeaveThePetAndTheButtonsBelowToTheFinger) {
    open({2024, 3, 10, 12, 0, 0});
    ASSERT_EQ(cardsShown(), (std::vector<std::string>{"hintBubble"}));
    // The pet under the first card's pointer still hears a tap: its bubble opens.
    auto* bubble = scene->find("emotes")->get<home::emotes>();
    t.touchAt(scene->camera.worldToScreen(scene->find("head")->worldPosition()));
    EXPECT_FALSE(bubble->touchable);
    // The gear and the sleep button still take their presses.
    press("settingsButton");
    EXPECT_TRUE(shown("settingscanvas"));
    t.engine().input().keyDown(Key::Escape);  // the settings have the keys first
    t.frames(1);
    EXPECT_FALSE(shown("settingscanvas"));
    EXPECT_EQ(hint().current(), 0);
    press("sleepButton");
    EXPECT_TRUE(home->inSleep);
}

TEST_F(HomeFirstRunHint, ShownAgainWhenTheSettingsAskForIt) {
    settings.setFirstRunHintDue(false);
    open({2024, 3, 10, 12, 0, 0});
    EXPECT_EQ(hint().current(), -1);
    EXPECT_FALSE(shown("firstrunhintCanvas"));
    press("settingsButton");
    press("settingsHint");
    EXPECT_TRUE(savedDue());
    EXPECT_EQ(hint().current(), -1) << "on the next start, not now";
    open({2024, 3, 10, 12, 5, 0});
    t.frames(1);  // the same scene loaded again starts on the next frame
    EXPECT_EQ(cardsShown(), (std::vector<std::string>{"hintBubble"}));
}

TEST_F(HomeFixture, AChestBeingOpenedUsesThePetsCircle) {
    open({2024, 3, 10, 12, 0, 0});
    auto* c = scene->find("chestobject")->get<chests::chests>();
    ASSERT_TRUE(c);
    // Either flag being false is enough to switch to the circle. They are cleared one after the
    // other to test each alone, in room 0, where the kitchen cannot be the cause.
    c->stTouchable = false;
    t.frames(1);
    EXPECT_FALSE(rooms->petCapsuleCollider->enabled);
    EXPECT_TRUE(rooms->petCircleCollider->enabled);
    c->stTouchable = true;
    c->leTouchable = false;
    t.frames(1);
    EXPECT_FALSE(rooms->petCapsuleCollider->enabled);
    // With both flags true again the capsule must come back, so the collider follows the chest's
    // current state and does not stay switched.
    c->leTouchable = true;
    t.frames(1);
    EXPECT_TRUE(rooms->petCapsuleCollider->enabled);
    EXPECT_FALSE(rooms->petCircleCollider->enabled);
}

}  // namespace
}  // namespace pimbo
