#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "chests/chest_room.h"
#include "chests/chests.h"
#include "chests/skinreward.h"
#include "data/datas.h"
#include "data/records.h"
#include "engine/audio.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "home/homescript.h"
#include "platform/local_notifications.h"
#include "scenes/home_scene.h"
#include "engine/ui_builder.h"
#include "services/notifications.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;
using platform::LocalDateTime;

// A chest room on its own: the two chests, the keeper, the home controller's sound channel and food
// pictures, and the notifications, with the chests authored over them as the home scene does.
// The home controller is the real component, but not started: its own start needs the whole home
// scene, and the chests use only its sounds and food pictures.
class ChestRoom : public ::testing::Test {
protected:
    // The notification service is provided before SetUp loads the scene, so it is already there
    // when the chests are authored and started.
    explicit ChestRoom(testing::TestGameOptions options = {}) : t(options), notes(t.folder, t.clock) {
        t.engine().provide<platform::LocalNotifications>(notes);
    }

    void SetUp() override { load(); }

    // Builds the room and then fetches the component pointers again. A test may call it a second
    // time to come back to the room: the save folder in t outlives the scene, so the new keeper
    // starts from what was saved.
    void load() {
        t.load("homescene", [this](Scene& s) {
            s.camera.background = Color::rgb8(255, 236, 214);
            keeper = &data::addKeeper(s);
            engine::spriteObject(s, "playroomwall", "wall0", {0, 1.4f, 0}, 0);
            engine::spriteObject(s, "playroomfloor", "floor0", {0, -3.6f, 0}, 1);
            engine::spriteObject(s, "chestroomdecor", "chestroomdecor", {0, 0, 0}, 5);
            engine::spriteObject(s, "stChest", "stChestClosed", {-1.93f, -1.85f, 0}, 20);
            engine::spriteObject(s, "leChest", "leChestClosed", {1.93f, -1.85f, 0}, 20);
            GameObject& homeObject = s.create("homeobject");
            home = &homeObject.add<home::homescript>();
            // With the component disabled, nothing fills its fields, so the lines below set by
            // hand the ones needed here: the database object, the sound channel and one picture
            // for each food kind, in the order of the food numbers.
            home->enabled = false;
            home->database = &keeper->gameObject();
            home->soundeffectSRC = &homeObject.add<AudioSource>();
            for (int i = 0; i < data::kFoodKinds; ++i) home->foodsprites.push_back(engine::sprite(s, "food" + std::to_string(i)));
            s.create("notificationobject").add<services::notifications>();
            chestsAuthor(s);
        });
        c = t.engine().activeScene()->find("chestobject")->get<chests::chests>();
        items = c->gameObject().get<chests::skinreward>();
    }
    virtual void chestsAuthor(Scene& s) { chests::authorChestRoom(s); }

    Scene& scene() { return *t.engine().activeScene(); }
    LocalDateTime now() { return t.clock.now(); }
    // Due times are stored as text, so this gives the fake clock's time moved by s seconds in that
    // same form. A negative s lies in the past.
    std::string inSeconds(long long s) { return platform::toTimestampText(platform::addSeconds(now(), s)); }
    // One second in the past, not now: a chest due at this very second still counts as waiting.
    // The chests notice the change on their next frame, so run one before tapping.
    void makeReady() {
        keeper->infos.stchestDate = inSeconds(-1);
        keeper->infos.lechestDate = inSeconds(-1);
    }
    void setLevel(int level) { keeper->infos.levelinfo = level; }

    // Goes through the camera to a screen position, so the tap takes the same route as a finger
    // and misses if the chest is not where it is drawn. The reward is already in the record when
    // this returns.
    void tap(GameObject* chest) { t.touchAt(scene().camera.worldToScreen(chest->worldPosition())); }
    // Runs until the OK button shows (the panel's sequence is over).
    bool untilOk() {
        // Gives up after 300 frames, which is five seconds at 60 frames a second, and returns
        // false. Callers assert on the result so that a stuck panel fails the test at that point.
        return t.engine().runUntil([&] { return c->okbutton->activeInHierarchy(); }, 60 * 5);
    }
    void pressOk() {
        t.seconds(0.6);  // the panel has settled
        t.touchAt(uiScreenCenter(*c->okbutton));
        t.seconds(0.6);
    }
    // Opens a ready chest and closes its panel again.
    void openAndClose(GameObject* chest) {
        // Both chests are made ready, whichever one is tapped. A failed ASSERT here leaves only
        // this helper: the failure is recorded, but the calling test carries on.
        makeReady();
        t.frames(1);
        tap(chest);
        ASSERT_TRUE(untilOk());
        pressOk();
        ASSERT_TRUE(c->stTouchable && c->leTouchable);
    }
    // Counts from the start of the test, because clearing the log does not touch the audio events.
    // A second opening therefore raises the count from 1 to 2.
    int soundCount(const std::string& clip) {
        return static_cast<int>(std::count_if(t.audio.events().begin(), t.audio.events().end(),
                                              [&](const AudioEvent& e) { return e.action == "play" && e.clip == clip; }));
    }
    // The value 2 marks a bought cell. Tests mostly compare the count before and after an opening,
    // so cells that were bought earlier do not matter.
    int cellsBought() {
        int n = 0;
        for (const auto& row : keeper->buyeditemslist) n += static_cast<int>(std::count(row.begin(), row.end(), 2));
        return n;
    }
    // Reads a record back from the save folder, to check what was written and not just what is in
    // memory. A missing or unreadable file fails the test without stopping it, and the caller gets
    // whatever r holds by then.
    template <class R>
    R saved(const std::string& file) {
        R r;
        auto text = t.folder.readText(file);
        EXPECT_TRUE(text && data::fromJson(*text, r)) << file;
        return r;
    }

    // The order matters: notes is constructed from t's folder and clock, so t must be declared
    // first, which also means it is destroyed last.
    testing::TestGame t;
    platform::FileLocalNotifications notes;
    // These four pointers belong to the loaded scene. After another scene is loaded they must not
    // be used until load() has set them again.
    data::datas* keeper = nullptr;
    home::homescript* home = nullptr;
    chests::chests* c = nullptr;
    chests::skinreward* items = nullptr;
};

// ---- Countdown labels ----

struct CountdownCase {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ between cases.
    const char* name;
    bool standard;
    long long dueIn;  // seconds from now
    const char* label;
    bool ready;
};

// ChestRoom is already a Test, so only the parameter interface is added; TestWithParam would bring
// in a second Test base.
class ChestCountdown : public ChestRoom, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(ChestCountdown, LabelShowsTheTimeLeft) {
    const auto& p = GetParam();
    (p.standard ? keeper->infos.stchestDate : keeper->infos.lechestDate) = inSeconds(p.dueIn);
    t.frames(1);
    EXPECT_EQ((p.standard ? c->stTimer : c->leTimer)->text, p.label);
    EXPECT_EQ(p.standard ? c->stReady : c->leReady, p.ready);
}

constexpr long long kH = 3600, kD = 24 * kH;
INSTANTIATE_TEST_SUITE_P(
    Chests, ChestCountdown,
    ::testing::Values(CountdownCase{"StandardDueNow", true, 0, "00:00:00", false},
                      CountdownCase{"StandardPast", true, -1, "READY", true},
                      CountdownCase{"StandardInAnHour", true, kH + 2 * 60 + 3, "01:02:03", false},
                      CountdownCase{"StandardJustUnderADay", true, kD - 1, "23:59:59", false},
                      // From a day on the days show, and the seconds give way to them.
                      CountdownCase{"StandardExactlyADay", true, kD, "1d 00:00", false},
                      CountdownCase{"StandardADayAndAnHour", true, kD + kH - 5, "1d 00:59", false},
                      CountdownCase{"StandardMoreThanADayAhead", true, 3 * kD + 5 * kH + 6 * 60 + 7, "3d 05:06", false},
                      CountdownCase{"LegendaryDueNow", false, 0, "00:00:00", false},
                      CountdownCase{"LegendaryUnderADay", false, 5 * kH + 4, "05:00:04", false},
                      CountdownCase{"LegendarySixDays", false, 6 * kD + 3 * kH + 5 * 60 + 9, "6d 03:05", false},
                      CountdownCase{"LegendaryPast", false, -7 * kD, "READY", true}),
    [](const auto& i) { return std::string(i.param.name); });

// After 56 frames less than a second has passed at 60 frames a second, so the due time is not yet
// behind the clock. After 66 frames the clock shows the next second and the chest turns ready.
TEST_F(ChestRoom, DueExactlyNowTurnsReadyOneSecondLater) {
    keeper->infos.stchestDate = inSeconds(0);
    t.frames(1);
    EXPECT_EQ(c->stTimer->text, "00:00:00");
    t.frames(55);  // the clock still shows the same second
    EXPECT_FALSE(c->stReady);
    t.frames(10);
    EXPECT_EQ(c->stTimer->text, "READY");
    EXPECT_TRUE(c->stReady);
}

// Bad text must not lock a chest for good. The three frames show that the message is logged once
// and not on each frame, and opening the chest replaces the bad text with a proper due time.
TEST_F(ChestRoom, UnreadableDueTimeCountsAsReadyAndOpens) {
    keeper->infos.lechestDate = "soon";
    t.frames(3);
    EXPECT_EQ(c->leTimer->text, "READY");
    EXPECT_TRUE(c->leReady);
    EXPECT_EQ(std::count(t.log.lines().begin(), t.log.lines().end(),
                         "lechestDate \"soon\" cannot be read; the chest is ready"),
              1);
    tap(c->leChest);
    // inSeconds reads the clock after the tap, so this holds only while the clock still shows the
    // second of the tap. Extra frames in between could break it.
    EXPECT_EQ(keeper->infos.lechestDate, inSeconds(7 * kD));
}

// ---- Taps ----

TEST_F(ChestRoom, ChestNotReadyOnlyPlaysItsSound) {
    // Both due times lie ahead, so each tap should give the refusal sound and nothing else. The
    // two sounds counted below come from the two chests, and the touch on the wall adds none.
    keeper->infos.stchestDate = inSeconds(kH);
    keeper->infos.lechestDate = inSeconds(kD);
    int coins = keeper->infos.moneyinfo;
    t.frames(1);
    tap(c->stChest);
    tap(c->leChest);
    t.touchAt({270, 100});  // the wall: nothing
    EXPECT_EQ(soundCount("chestnotopenSound"), 2);
    EXPECT_EQ(soundCount("chestopenSound"), 0);
    EXPECT_FALSE(c->rewardcanvas->activeSelf());
    EXPECT_EQ(keeper->infos.moneyinfo, coins);
}

TEST_F(ChestRoom, NoTapIsTakenWhileThePanelIsOpen) {
    makeReady();
    // Kept so that the end of the test can show that the refused taps did not restart the
    // legendary chest's waiting time.
    std::string leDue = keeper->infos.lechestDate;
    t.frames(1);
    tap(c->stChest);
    // Opening one chest blocks both, since they share a single panel.
    EXPECT_FALSE(c->stTouchable);
    EXPECT_FALSE(c->leTouchable);
    EXPECT_FALSE(c->stTimer->gameObject().activeSelf());
    EXPECT_TRUE(c->leTimer->gameObject().activeSelf());  // the other keeps counting
    EXPECT_EQ(c->stChest->get<SpriteRenderer>()->sprite, c->stchestopen);

    // Taps are refused without even the refusal sound, both while the panel is coming up and,
    // further down, once its OK button shows.
    tap(c->leChest);
    tap(c->stChest);
    ASSERT_TRUE(untilOk());
    tap(c->leChest);
    EXPECT_EQ(soundCount("chestopenSound"), 1);
    EXPECT_EQ(soundCount("chestnotopenSound"), 0);
    EXPECT_EQ(keeper->infos.lechestDate, leDue);

    pressOk();
    EXPECT_TRUE(c->stTouchable && c->leTouchable);
    EXPECT_FALSE(c->rewardcanvas->activeSelf());
    EXPECT_TRUE(c->stTimer->gameObject().activeSelf());
    EXPECT_EQ(c->stChest->get<SpriteRenderer>()->sprite, c->stchestclose);
    // Closing must put the panel back to its small, lowered and undimmed starting state, because
    // the next opening grows it from there.
    EXPECT_EQ(c->rewardpanel->gameObject().transform.scale, Vec3(0.3f, 0.3f, 0));
    EXPECT_EQ(c->rewardpanel->gameObject().rect->anchoredPosition, Vec2(0, -500));
    EXPECT_EQ(c->darkbackground->color.a, 0);
    // The legendary chest is still ready, as its due time was never touched, so this tap opens it
    // and the opening sound is counted a second time.
    tap(c->leChest);  // taken again
    EXPECT_EQ(soundCount("chestopenSound"), 2);
}

// ---- Due times and reminders ----

class ChestYearEnd : public ChestRoom {
protected:
    // Half an hour before the new year, so adding one day or seven days has to carry over into the
    // next month and year.
    ChestYearEnd() : ChestRoom(testing::TestGameOptions{.start = {2024, 12, 31, 23, 30, 0}}) {}
};

TEST_F(ChestYearEnd, DueTimesAndRemindersAreOneAndSevenDaysAhead) {
    makeReady();
    t.frames(1);
    tap(c->stChest);
    EXPECT_EQ(keeper->infos.stchestDate, "01-01-2025 23:30:00");
    ASSERT_TRUE(untilOk());
    pressOk();
    t.clock.set({2024, 12, 31, 23, 30, 0});
    tap(c->leChest);
    EXPECT_EQ(saved<data::information>("/infos.json").lechestDate, "07-01-2025 23:30:00");
    EXPECT_EQ(saved<data::information>("/infos.json").stchestDate, "01-01-2025 23:30:00");
    const auto& lines = t.log.lines();
    auto st = std::find(lines.begin(), lines.end(), "savedst");
    ASSERT_NE(st, lines.end());
    EXPECT_EQ(*(st + 1), "01-01-2025 23:30:00");
    auto le = std::find(lines.begin(), lines.end(), "savedle");
    ASSERT_NE(le, lines.end());
    EXPECT_EQ(*(le + 1), "07-01-2025 23:30:00");

    auto pending = notes.pending();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].title, "Chest is READY to open!");
    EXPECT_EQ(pending[0].fireTime, (LocalDateTime{2025, 1, 1, 23, 30, 0}));
    EXPECT_EQ(pending[1].title, "Legendary Chest is READY to open!");
    EXPECT_EQ(pending[1].fireTime, (LocalDateTime{2025, 1, 7, 23, 30, 0}));
    // A whole day left, and a whole week.
    t.frames(1);
    EXPECT_EQ(c->stTimer->text, "1d 00:00");
    EXPECT_FALSE(c->stReady);
    EXPECT_EQ(c->leTimer->text, "7d 00:00");
}

// A day of the calendar, however long: opened the evening before the spring change, the standard
// chest is ready the next evening at the same time, 23 hours later, and its reminder fires then.
class ChestSpringChange : public ChestRoom {
protected:
    // Berlin's clocks go forward at 02:00 on 31 March 2024.
    ChestSpringChange()
        : ChestRoom(testing::TestGameOptions{.start = {2024, 3, 30, 20, 0, 0}, .timeZone = "Europe/Berlin"}) {}
};

TEST_F(ChestSpringChange, TomorrowAtTheSameTimeIsTwentyThreeHoursAway) {
    // Without the zone's data the missing hour would not show and the numbers below would mean
    // nothing, so the test stops here.
    ASSERT_TRUE(t.zone.loaded());
    makeReady();
    t.frames(1);
    t.clock.set({2024, 3, 30, 20, 0, 0});
    tap(c->stChest);
    EXPECT_EQ(keeper->infos.stchestDate, "31-03-2024 20:00:00");
    auto pending = notes.pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].fireTime, (LocalDateTime{2024, 3, 31, 20, 0, 0}));
    ASSERT_TRUE(untilOk());
    pressOk();
    t.clock.set({2024, 3, 30, 20, 0, 0});
    t.frames(1);
    EXPECT_EQ(c->stTimer->text, "23:00:00");
    // By the clock face there are 18:00:01 from 01:59:59 to 20:00:00. The skipped hour takes one
    // off, which leaves 17:00:01.
    t.clock.set({2024, 3, 31, 1, 59, 59});
    t.frames(1);
    EXPECT_EQ(c->stTimer->text, "17:00:01") << "the hour from 02:00 to 03:00 never comes";
    t.clock.set({2024, 3, 31, 20, 0, 1});
    t.frames(1);
    EXPECT_TRUE(c->stReady);
}

// The day before the autumn change the calendar day is 25 hours long: opened at noon, the standard
// chest is due the next noon, a day and an hour away, and its label says so.
class ChestAutumnChange : public ChestRoom {
protected:
    // Berlin's clocks go back from 03:00 to 02:00 on 27 October 2024.
    ChestAutumnChange()
        : ChestRoom(testing::TestGameOptions{.start = {2024, 10, 26, 12, 0, 0}, .timeZone = "Europe/Berlin"}) {}
};

TEST_F(ChestAutumnChange, TomorrowAtTheSameTimeShowsItsDay) {
    ASSERT_TRUE(t.zone.loaded());
    makeReady();
    t.frames(1);
    t.clock.set({2024, 10, 26, 12, 0, 0});
    tap(c->stChest);
    EXPECT_EQ(keeper->infos.stchestDate, "27-10-2024 12:00:00");
    ASSERT_TRUE(untilOk());
    pressOk();
    t.clock.set({2024, 10, 26, 12, 0, 5});
    t.frames(1);
    EXPECT_EQ(c->stTimer->text, "1d 00:59");
    // Once past the change, a day of 24 hours is left at the same time of day.
    t.clock.set({2024, 10, 27, 4, 0, 0});
    t.frames(1);
    EXPECT_EQ(c->stTimer->text, "08:00:00");
}

// ---- Rewards ----

TEST_F(ChestRoom, LevelOneAlwaysGetsAnItemFromTheLegendaryChest) {
    setLevel(1);
    int coins = keeper->infos.moneyinfo;
    // Food number 8 is the energy drink. count returns a pointer to the counter, hence the
    // dereference.
    int drinks = *keeper->foodCount.count(8);
    for (int i = 0; i < 12; ++i) {
        int before = cellsBought();
        // The log tells which kind of reward was drawn, so it is emptied before each opening to
        // keep an earlier one from matching.
        t.log.clear();
        openAndClose(c->leChest);
        EXPECT_TRUE(t.log.contains("skineee girdiii"));
        EXPECT_LE(cellsBought() - before, 1);  // a cell drawn again stays bought
    }
    EXPECT_GT(cellsBought(), 0);
    EXPECT_EQ(keeper->infos.moneyinfo, coins);
    EXPECT_EQ(*keeper->foodCount.count(8), drinks);
    EXPECT_EQ(saved<data::buyeditems>("/buyeditems.json"), keeper->bitems);
}

TEST_F(ChestRoom, ItemRewardMarksTheDrawnCellBoughtAndShowsItsPicture) {
    setLevel(1);
    makeReady();
    t.frames(1);
    t.log.clear();
    tap(c->leChest);
    // The draw is random and only the log tells which cell it hit. The line is found by its
    // beginning and the row and column are read from it, so "skinsatir: 4  skinsutun: 8" gives row
    // 4, column 8.
    auto line = std::find_if(t.log.lines().begin(), t.log.lines().end(),
                             [](const std::string& l) { return l.rfind("skinsatir: ", 0) == 0; });
    ASSERT_NE(line, t.log.lines().end());
    int row = -1, column = -1;
    ASSERT_EQ(std::sscanf(line->c_str(), "skinsatir: %d  skinsutun: %d", &row, &column), 2);
    EXPECT_EQ(keeper->buyeditemslist[static_cast<size_t>(row)][static_cast<size_t>(column)], 2);
    EXPECT_EQ(saved<data::buyeditems>("/buyeditems.json").cell(row, column), 2);
    EXPECT_EQ(c->rewardimage->sprite, items->picture(row, column));
    ASSERT_TRUE(untilOk());
    // An item is announced as unlocked and has no amount, so the "x3" style label used for food
    // and drinks must stay hidden.
    EXPECT_TRUE(c->unlockedtext->gameObject().activeInHierarchy());
    EXPECT_FALSE(c->rewardx->gameObject().activeInHierarchy());
}

TEST_F(ChestRoom, StandardRewardsAreCoinsCheapFoodOrOneDrink) {
    setLevel(5);
    // The only amounts a standard chest may pay. The gain is looked up in this set, as the draw
    // itself is random.
    const std::set<int> coinsST{200, 400, 500, 600, 800, 1000};
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        // A copy of all the food counters, so the checks below can show that only the drawn kind
        // changed and that coins leave them all alone.
        auto food = keeper->foodCount;
        int coins = keeper->infos.moneyinfo;
        t.log.clear();
        openAndClose(c->stChest);
        int gained = keeper->infos.moneyinfo - coins;
        if (t.log.contains("moneee girdiii")) {
            seen.insert("money");
            EXPECT_TRUE(coinsST.count(gained)) << gained;
            EXPECT_EQ(keeper->foodCount, food);
        } else if (t.log.contains("foodaa girdiii")) {
            seen.insert("food");
            EXPECT_EQ(gained, 0);
            ASSERT_GE(c->foodrewardindex, 0);
            ASSERT_LE(c->foodrewardindex, 6);  // never burger (7) nor energy drink (8)
            EXPECT_TRUE(c->howmanyfood == 3 || c->howmanyfood == 4);
            for (int kind = 0; kind < data::kFoodKinds; ++kind)
                EXPECT_EQ(*keeper->foodCount.count(kind) - *food.count(kind), kind == c->foodrewardindex ? c->howmanyfood : 0);
            EXPECT_EQ(c->rewardx->text, "x" + std::to_string(c->howmanyfood));
        } else {
            ASSERT_TRUE(t.log.contains("energydrink girdiii"));
            seen.insert("energydrink");
            EXPECT_EQ(*keeper->foodCount.count(8) - *food.count(8), 1);
            EXPECT_EQ(c->rewardx->text, "x1");
        }
    }
    // Each of the three kinds must have come up. If coins have a chance of about one in three, 30
    // openings without any happen about five times in a million.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(saved<data::foodcount>("/foodcount.json"), keeper->foodCount);
}

TEST_F(ChestRoom, LegendaryRewardsFromLevelTwo) {
    // From level two the legendary chest may also pay coins or drinks, where level one gets an
    // item each time.
    setLevel(2);
    const std::set<int> coinsLE{1000, 1500, 2000, 2500, 3000};
    std::set<std::string> seen;
    for (int i = 0; i < 24; ++i) {
        int drinks = *keeper->foodCount.count(8);
        int coins = keeper->infos.moneyinfo;
        int bought = cellsBought();
        t.log.clear();
        openAndClose(c->leChest);
        if (t.log.contains("moneee girdiii")) {
            seen.insert("money");
            EXPECT_TRUE(coinsLE.count(keeper->infos.moneyinfo - coins));
        } else if (t.log.contains("energydrink girdiii")) {
            seen.insert("energydrink");
            int got = *keeper->foodCount.count(8) - drinks;
            // Five or six drinks at once, against the single one from a standard chest. The label
            // must show the number really added.
            EXPECT_TRUE(got == 5 || got == 6) << got;
            EXPECT_EQ(c->rewardx->text, "x" + std::to_string(got));
        } else {
            ASSERT_TRUE(t.log.contains("skineee girdiii"));
            seen.insert("skin");
            EXPECT_LE(cellsBought() - bought, 1);
            EXPECT_EQ(keeper->infos.moneyinfo, coins);
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ChestRoom, ItemDrawOnAnAllUnavailableMatrixEndsInCoins) {
    setLevel(1);
    // Filled with 3, the matrix has no cell that can be awarded. The draw has to notice this and
    // end, and the player still gets one of the legendary coin amounts.
    for (auto& row : keeper->buyeditemslist) std::fill(row.begin(), row.end(), 3);
    auto matrix = keeper->buyeditemslist;
    int coins = keeper->infos.moneyinfo;
    makeReady();
    t.frames(1);
    tap(c->leChest);
    EXPECT_TRUE(t.log.contains("no item left to award; coins instead"));
    EXPECT_FALSE(c->findtheskin);
    EXPECT_EQ(keeper->buyeditemslist, matrix);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_TRUE((std::set<int>{1000, 1500, 2000, 2500, 3000}.count(keeper->infos.moneyinfo - coins)));
    ASSERT_TRUE(untilOk());
    EXPECT_TRUE(c->coinimage->activeInHierarchy());
    EXPECT_EQ(c->cointext->text, std::to_string(c->moneyreward) + "$");
}

TEST_F(ChestRoom, ItemDrawFindsTheOneCellLeft) {
    setLevel(1);
    for (int i = 0; i < 4; ++i) {
        for (auto& row : keeper->buyeditemslist) std::fill(row.begin(), row.end(), 3);
        // One cell that can still be awarded among all the others. The draw must reach it each
        // time and not give up and pay coins, so the matrix is reset and the draw repeated four
        // times.
        keeper->buyeditemslist[4][8] = 1;
        int coins = keeper->infos.moneyinfo;
        t.log.clear();
        openAndClose(c->leChest);
        EXPECT_TRUE(t.log.contains("skinsatir: 4  skinsutun: 8"));
        EXPECT_EQ(keeper->buyeditemslist[4][8], 2);
        EXPECT_EQ(keeper->infos.moneyinfo, coins);
    }
}

TEST_F(ChestRoom, RewardIsSavedBeforeThePanelShowsAndSurvivesLeaving) {
    setLevel(1);
    makeReady();
    keeper->saveInfosToJson();
    t.frames(1);
    tap(c->stChest);
    tap(c->leChest);  // not taken: the standard chest's panel is open
    // The tap has already stored the reward, while the panel and its sound come later. Leaving the
    // game at this moment therefore loses nothing.
    EXPECT_FALSE(c->rewardpanel->gameObject().activeSelf());  // not shown yet
    EXPECT_EQ(soundCount("chestprizeSound"), 0);
    auto infos = saved<data::information>("/infos.json");
    auto food = saved<data::foodcount>("/foodcount.json");
    EXPECT_EQ(infos.stchestDate, keeper->infos.stchestDate);
    EXPECT_EQ(infos.moneyinfo, keeper->infos.moneyinfo);
    EXPECT_EQ(food, keeper->foodCount);

    // Replaces the scene while the panel's sequence is still running. From here to load() the
    // fixture's pointers are stale, which is why the values to compare were copied from the files
    // first.
    t.load("elsewhere", [](Scene& s) { s.create("nothing"); });  // leave during the panel
    load();
    EXPECT_EQ(keeper->infos.stchestDate, infos.stchestDate);
    EXPECT_EQ(keeper->infos.moneyinfo, infos.moneyinfo);
    EXPECT_EQ(keeper->foodCount, food);
    // The new room starts with the panel closed and taps allowed, and the standard chest goes on
    // counting towards its saved due time. The reward is not paid again.
    EXPECT_FALSE(c->rewardcanvas->activeSelf());
    EXPECT_TRUE(c->stTouchable);
    EXPECT_FALSE(c->stReady);
}

// ---- The coin count-up ----

struct CountCase {
    int reward;
    float timer;
    int shown;
};
// Needs no room, because the function under test is called without a chests object.
class ChestCoinCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(ChestCoinCount, RoundsHalvesToEven) {
    EXPECT_EQ(chests::chests::countedCoins(GetParam().reward, GetParam().timer), GetParam().shown);
}

// The count runs for 1.5 seconds, so 0.75 is exactly half way: rewards of 1, 3, 5 and 7 give 0.5,
// 1.5, 2.5 and 3.5, which round to 0, 2, 2 and 4. At 0.3 seconds a fifth of 1000 is shown, and
// past the end the count stays at the full reward.
INSTANTIATE_TEST_SUITE_P(Chests, ChestCoinCount,
                         ::testing::Values(CountCase{1, 0.75f, 0}, CountCase{3, 0.75f, 2}, CountCase{5, 0.75f, 2},
                                           CountCase{7, 0.75f, 4}, CountCase{1000, 0.0f, 0},
                                           CountCase{1000, 0.3f, 200}, CountCase{1000, 1.5f, 1000},
                                           CountCase{1000, 2.0f, 1000}));

TEST_F(ChestRoom, CoinsCountUpThenTheOkButtonShows) {
    setLevel(5);
    // Open standard chests until one pays coins (about a third of them do).
    int coins = keeper->infos.moneyinfo;
    for (int i = 0; i < 20; ++i) {
        makeReady();
        t.frames(1);
        // Read again before each tap, so that the difference is the gain of that one opening.
        coins = keeper->infos.moneyinfo;
        tap(c->stChest);
        // Leaves the loop with the panel still open, as the count-up to be watched has yet to run.
        if (keeper->infos.moneyinfo != coins) break;
        ASSERT_TRUE(untilOk());
        pressOk();
    }
    ASSERT_EQ(keeper->infos.moneyinfo - coins, c->moneyreward);
    std::vector<int> shown;
    // Takes one sample per frame. The limit of 300 keeps a missing OK button from looping for
    // ever, and the assertion after the loop reports it.
    while (!c->okbutton->activeInHierarchy() && shown.size() < 300) {
        t.frames(1);
        // stoi stops at the first character that is not a digit, so a trailing "$" does no harm.
        // The text must begin with a number from the first frame on, or stoi throws.
        shown.push_back(std::stoi(c->cointext->text));
    }
    ASSERT_TRUE(c->okbutton->activeInHierarchy());
    // The shown amount must never drop. At 60 frames a second the count lasts about 90 frames, so
    // asking for more than 75 values strictly between the ends leaves a little room at both.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // About 1.5 s of frames between 0 and the reward.
    EXPECT_GT(std::count_if(shown.begin(), shown.end(), [&](int v) { return v > 0 && v < c->moneyreward; }), 75);
    EXPECT_EQ(c->cointext->text, std::to_string(c->moneyreward) + "$");
}

// ---- The item pictures ----

TEST_F(ChestRoom, ItemPicturesMatchTheBoughtItemsMatrix) {
    // The row and column drawn from the bought matrix are used unchanged to look up the picture,
    // so both tables need the same shape. Sizes are asserted before indexing.
    ASSERT_EQ(items->purchaseableitems.size(), keeper->buyeditemslist.size());
    for (size_t r = 0; r < items->purchaseableitems.size(); ++r) {
        ASSERT_EQ(items->purchaseableitems[r].size(), keeper->buyeditemslist[r].size()) << "row " << r;
        for (auto* picture : items->purchaseableitems[r]) EXPECT_NE(picture, nullptr) << "row " << r;
    }
    // Cells count from 0 and sprite names from 1: row 9, column 0 is wall1, and row 0, column 9 is
    // facialhair10.
    EXPECT_EQ(items->picture(9, 0), engine::sprite(scene(), "wall1"));
    EXPECT_EQ(items->picture(0, 9), engine::sprite(scene(), "facialhair10"));
    EXPECT_EQ(items->picture(13, 5), engine::sprite(scene(), "floor6"));
    // Three rows share one list of wall pictures and three others one list of floor pictures.
    for (int r : {6, 7, 8}) EXPECT_EQ(items->purchaseableitems[static_cast<size_t>(r)], items->chestroomwallList);
    for (int r : {10, 11, 12}) EXPECT_EQ(items->purchaseableitems[static_cast<size_t>(r)], items->chestroomfloorList);
    // Outside the table the lookup gives null: row 17 has no fourth column, and there is no row
    // 18.
    EXPECT_EQ(items->picture(17, 3), nullptr);
    EXPECT_EQ(items->picture(18, 0), nullptr);
}


// ---- Pictures on the panel ----

// A sprite as the game rasterises it at its own size, as premultiplied RGBA bytes.
struct Raster {
    int w = 0, h = 0;
    std::vector<float> px;  // r g b a, each 0 … 1, colour multiplied by alpha
    // Does no range check, so x and y must lie inside the picture.
    float alpha(int x, int y) const { return px[static_cast<size_t>((y * w + x) * 4 + 3)]; }
};

Raster rasterise(const Sprite* sprite) {
    // Any step that fails returns a raster without pixels, which the comparisons below treat as a
    // mismatch. The stream and both surfaces are owned here and released on each path.
    Raster r;
    if (!sprite) return r;
    SDL_RWops* rw = SDL_RWFromFile(sprite->path.c_str(), "rb");
    if (!rw) return r;
    SDL_Surface* raw =
        IMG_LoadSizedSVG_RW(rw, static_cast<int>(sprite->pixelSize.x), static_cast<int>(sprite->pixelSize.y));
    SDL_RWclose(rw);
    if (!raw) return r;
    // Converting first fixes the byte order to red, green, blue, alpha, so the loop can index the
    // bytes directly.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return r;
    r.w = s->w;
    r.h = s->h;
    r.px.resize(static_cast<size_t>(r.w * r.h * 4));
    for (int y = 0; y < r.h; ++y) {
        // Rows are stepped by the pitch, because a surface may pad its rows beyond four bytes a
        // pixel.
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < r.w; ++x) {
            float a = row[x * 4 + 3] / 255.0f;
            for (int c = 0; c < 3; ++c) r.px[static_cast<size_t>((y * r.w + x) * 4 + c)] = row[x * 4 + c] / 255.0f * a;
            r.px[static_cast<size_t>((y * r.w + x) * 4 + 3)] = a;
        }
    }
    SDL_FreeSurface(s);
    return r;
}

// `top` drawn over `bottom` (the same size), as the room draws its layers.
Raster over(const Raster& top, const Raster& bottom) {
    // top is indexed without a check for as many values as bottom has, so it must not be smaller.
    Raster r = bottom;
    for (size_t i = 0; i < r.px.size(); i += 4) {
        // With alpha 0.25 on top of a solid pixel, the result is the top's colour, already
        // weighted, plus 0.75 of the bottom, and the alpha becomes 0.25 + 0.75 = 1.
        float a = top.px[i + 3];
        for (size_t c = 0; c < 4; ++c) r.px[i + c] = top.px[i + c] + bottom.px[i + c] * (1 - a);
    }
    return r;
}

// The share of pixels where the two pictures differ by more than a rounding step.
double differing(const Raster& a, const Raster& b) {
    // Different sizes or a picture that failed to load count as wholly different, so two failed
    // loads can't pass as equal.
    if (a.w != b.w || a.h != b.h || a.px.empty()) return 1;
    size_t off = 0;
    for (size_t i = 0; i < a.px.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(a.px[i + c] - b.px[i + c]) > 8 / 255.0f) {
                // The pixel counts once, however many of its channels differ.
                ++off;
                break;
            }
    return static_cast<double>(off) / static_cast<double>(a.px.size() / 4);
}

// How much of the picture is covered above and below a line (fractions of its height).
double coverage(const Raster& r, double fromY, double toY) {
    // Adds up the alpha inside the band but divides by the whole picture, so a band from 0 to 0.3
    // can reach about 0.3 at most. The raster must have pixels.
    double sum = 0;
    for (int y = static_cast<int>(fromY * r.h); y < static_cast<int>(toY * r.h); ++y)
        for (int x = 0; x < r.w; ++x) sum += r.alpha(x, y);
    return sum / (r.w * r.h);
}

// Each lamp a legendary chest can award shows on the panel as the bedroom shows it: its shade over
// its foot (lamp 4 is all foot), not the foot alone.
TEST_F(ChestRoom, ALampRewardShowsTheWholeLamp) {
    setLevel(1);
    // A fully transparent picture of the foot's size. It stands in for the shade of lamp 4, so
    // that all four lamps go through the same comparison.
    const Raster nothing = [&] {
        Raster r = rasterise(engine::sprite(scene(), "lampfoot1"));
        std::fill(r.px.begin(), r.px.end(), 0.0f);
        return r;
    }();
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE("lamp " + std::to_string(column + 1));
        for (auto& row : keeper->buyeditemslist) std::fill(row.begin(), row.end(), 3);
        // With one cell open the draw has no choice, so each lamp is tested in turn and not by
        // luck.
        keeper->buyeditemslist[15][static_cast<size_t>(column)] = 0;  // the one item left to award
        makeReady();
        t.frames(1);
        tap(c->leChest);
        ASSERT_TRUE(untilOk());
        ASSERT_EQ(keeper->buyeditemslist[15][static_cast<size_t>(column)], 2);

        const std::string n = std::to_string(column + 1);
        const Raster shown = rasterise(c->rewardimage->sprite);
        const Raster foot = rasterise(engine::sprite(scene(), "lampfoot" + n));
        const Raster shade = column < 3 ? rasterise(engine::sprite(scene(), "lampbody" + n)) : nothing;
        ASSERT_GT(shown.w, 0) << "the reward has a picture";
        EXPECT_LT(differing(shown, over(shade, foot)), 0.005)
            << "the panel shows lampbody" << n << " over lampfoot" << n;
        if (column < 3) {
            // Guards the check above: if the shade hardly changed the picture, showing the foot
            // alone would pass it too.
            EXPECT_GT(differing(shown, foot), 0.02) << "not the foot alone";
        }
        EXPECT_GT(coverage(shown, 0, 0.3), 0.04) << "something stands at the top of the picture";
        EXPECT_GT(coverage(shown, 0.7, 1), 0.01) << "and something at its bottom";
        pressOk();
    }
}

// The energy drink's picture stands upright on the panel: it is drawn standing, and the panel
// does not turn it.
TEST_F(ChestRoom, AnEnergyDrinkRewardStandsUpright) {
    setLevel(5);
    bool seen = false;
    for (int i = 0; i < 40 && !seen; ++i) {
        makeReady();
        t.frames(1);
        t.log.clear();
        tap(c->stChest);
        ASSERT_TRUE(untilOk());
        if (t.log.contains("energydrink girdiii")) {
            seen = true;
            EXPECT_EQ(c->rewardimage->sprite, home->foodsprites[8]);
            const Raster can = rasterise(c->rewardimage->sprite);
            // The box starts inside out, so the first covered pixel sets all four edges. If no
            // pixel is covered, right stays at -1 and the assertion after the loop fails.
            int left = can.w, right = -1, top = can.h, bottom = -1;
            for (int y = 0; y < can.h; ++y)
                for (int x = 0; x < can.w; ++x)
                    if (can.alpha(x, y) > 0.5f) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_GE(right, left);
            // Half a turn keeps height and width as they are, so angles are taken modulo 180: 90
            // and 270 both count as sideways and swap the two sizes.
            const float turned = std::fmod(std::abs(c->rewardimage->gameObject().transform.rotation.z), 180.0f);
            const bool sideways = turned > 45 && turned < 135;
            const int shownWidth = sideways ? bottom - top : right - left;
            const int shownHeight = sideways ? right - left : bottom - top;
            EXPECT_GT(shownHeight, shownWidth * 1.3) << "the can stands: taller than wide on the panel";
            // A can on its head would pass the size check, so the rotation must also be exactly
            // zero.
            EXPECT_FLOAT_EQ(c->rewardimage->gameObject().transform.rotation.z, 0.0f);
        }
        pressOk();
    }
    EXPECT_TRUE(seen);
}

// ---- How it looks ----

// The chest room of the real home scene, drawn: the room with its countdowns, the panel growing in,
// the coins counted up, an item shown big, and the countdowns afterwards. Pictures go to
// $PIMBO_SHOT_DIR when it is set (for looking at them), else to a folder removed afterwards.
TEST(ChestLook, OpeningBothChestsInTheHomeScene) {
    testing::TestGame t({.render = true, .seed = 3});
    t.engine().renderEachFrame = false;  // drawn only for the pictures
    platform::FileLocalNotifications notes(t.folder, t.clock);
    t.engine().provide<platform::LocalNotifications>(notes);
    testing::TempDir fallback;
    const char* env = std::getenv("PIMBO_SHOT_DIR");
    std::filesystem::path dir = env ? std::filesystem::path(env) : fallback.path();
    auto shot = [&](const std::string& name) {
        t.engine().render();
        EXPECT_TRUE(t.engine().renderer()->saveScreenshot(dir / (name + ".png"))) << name;
    };
    Scene& s = t.load("homescene", [](Scene& scene) {
        scenes::authorHomeScene(scene);
        if (!scene.find("chestobject")) chests::authorChestRoom(scene);
    });
    auto* c = s.find("chestobject")->get<chests::chests>();
    auto* keeper = data::datas::of(s);
    keeper->infos.levelinfo = 1;  // the legendary chest gives an item
    for (int i = 0; i < 3; ++i) {
        t.touchAt(uiScreenCenter(*s.find("changerooms.Rbut")));
        t.seconds(0.8);
    }
    keeper->infos.lechestDate = platform::toTimestampText(platform::addSeconds(t.clock.now(), 2 * 24 * 3600 + 5025));
    t.frames(2);
    shot("chests_room_countdown");
    keeper->infos.lechestDate = "01-01-2024 00:00:00";
    t.frames(2);
    shot("chests_room_ready");

    auto tapChest = [&](GameObject* chest) { t.touchAt(s.camera.worldToScreen(chest->worldPosition())); };
    // The standard chest, until it pays coins.
    for (int i = 0; i < 10; ++i) {
        int coins = keeper->infos.moneyinfo;
        tapChest(c->stChest);
        if (keeper->infos.moneyinfo != coins) break;
        t.seconds(2.5);
        t.touchAt(uiScreenCenter(*c->okbutton));
        t.seconds(0.7);
        keeper->infos.stchestDate = "01-01-2024 00:00:00";
        t.frames(1);
    }
    t.seconds(0.5 + 0.35);
    shot("chests_panel_growing");
    t.seconds(0.6);
    shot("chests_coins_counting");
    ASSERT_TRUE(t.engine().runUntil([&] { return c->okbutton->activeInHierarchy(); }, 300));
    t.seconds(0.5);
    shot("chests_coins_counted");
    t.touchAt(uiScreenCenter(*c->okbutton));
    t.seconds(0.25);
    shot("chests_panel_closing");
    t.seconds(0.5);

    tapChest(c->leChest);
    ASSERT_TRUE(t.engine().runUntil([&] { return c->okbutton->activeInHierarchy(); }, 300));
    t.seconds(0.6);
    shot("chests_item_unlocked");
    t.touchAt(uiScreenCenter(*c->okbutton));
    t.seconds(0.7);
    shot("chests_room_after");

    // A food and an energy drink from the standard chest.
    std::set<std::string> shown;
    for (int i = 0; i < 20 && shown.size() < 2; ++i) {
        keeper->infos.stchestDate = "01-01-2024 00:00:00";
        t.frames(1);
        t.log.clear();
        tapChest(c->stChest);
        ASSERT_TRUE(t.engine().runUntil([&] { return c->okbutton->activeInHierarchy(); }, 300));
        t.seconds(0.6);
        for (const char* kind : {"food", "energydrink"})
            if (t.log.contains(std::string(kind == std::string("food") ? "foodaa" : "energydrink") + " girdiii") &&
                shown.insert(kind).second)
                shot(std::string("chests_") + kind + "_reward");
        t.touchAt(uiScreenCenter(*c->okbutton));
        t.seconds(0.7);
    }
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(c->leTimer->text, "6d 23:59");
    EXPECT_EQ(c->stTimer->text.rfind("23:59:", 0), 0u) << c->stTimer->text;
}

}  // namespace
}  // namespace pimbo
