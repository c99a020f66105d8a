// The home scene's automation scenarios of tests/scripts/, run through the real program headless:
// a night's sleep over two runs on one save folder, a wake before the reminder is due, and feeding,
// washing and tapping the pet from the default save, and touches on panels that lie over the pet.
// What the scripts print and the save files they leave are checked.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "home/need_clock.h"
#include "platform/builtin_texts.h"
#include "platform/local_time.h"
#include "support/run_pimbo.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using nlohmann::json;
using platform::LocalDateTime;

class HomeScripts : public ::testing::Test {
protected:
    std::filesystem::path save() const { return dir.path() / "save"; }
    // Runs one script on the save folder; the lines it printed (the game's log and the script's own).
    std::vector<std::string> run(const std::string& name) {
        testing::PimboRun r = testing::runPimbo(testing::testScript(name), save(), dir.path());
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        return r.lines();
    }
    json file(const std::string& name) const {
        std::ifstream in(save() / name);
        return in ? json::parse(in) : json();
    }
    // A save whose pet is low on energy, so that a night's sleep shows.
    void tiredSave() {
        std::filesystem::create_directories(save());
        json infos = json::parse(*builtinText("infos"));
        infos["energyinfo"] = 30;
        std::ofstream(save() / "infos.json") << infos.dump();
    }
    static LocalDateTime stamp(const json& text) {
        auto t = platform::parseTimestampText(text.get<std::string>());
        EXPECT_TRUE(t) << text;
        return t.value_or(LocalDateTime{});
    }
    // The lines printed by the script's own `shown` and `text` commands, and the log lines asked for.
    static std::vector<std::string> story(const std::vector<std::string>& lines, const std::vector<std::string>& keep) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (std::find(keep.begin(), keep.end(), l) != keep.end()) out.push_back(l);
        return out;
    }

    testing::TempDir dir;
};

TEST_F(HomeScripts, ANightsSleepOverTwoRuns) {
    tiredSave();
    auto evening = run("home_night_sleep.pimbo");
    // soap in room 1, the carousel in room 2, a chest in room 3, then asleep: night on, controls off.
    EXPECT_EQ(story(evening, {"true", "false"}), (std::vector<std::string>{"true", "true", "true", "true", "false"}));
    LocalDateTime asleep = stamp(file("infos.json")["increaseTime1Energy"]);
    EXPECT_EQ((LocalDateTime{asleep.year, asleep.month, asleep.day, asleep.hour, asleep.minute, 0}),
              (LocalDateTime{2024, 3, 10, 22, 0, 0}));
    EXPECT_EQ(file("preferences.json")["mood"], 2);
    json pending = file("notifications.json")["pending"];
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["id"], 100);
    EXPECT_EQ(pending[0]["title"], "Energy is FULL!");
    EXPECT_EQ(platform::secondsBetween(asleep, stamp(pending[0]["fireTime"])), 100 * 60);

    auto morning = run("home_morning_wake.pimbo");
    // Still asleep at 06:00; woken, the new energy is logged; night off, controls on.
    EXPECT_EQ(story(morning, {"true", "false", "100"}), (std::vector<std::string>{"true", "100", "false", "true"}));
    json infos = file("infos.json");
    EXPECT_EQ(infos["energyinfo"], 100);
    LocalDateTime awake = stamp(infos["increaseTime2Energy"]);
    EXPECT_GE(home::elapsedMinutes(infos["increaseTime1Energy"].get<std::string>(),
                                   infos["increaseTime2Energy"].get<std::string>()),
              479);
    EXPECT_EQ(awake.day, 11);
    EXPECT_EQ(file("preferences.json")["mood"], 1) << "awake, and dirty since an hour after the first start";
    // The reminder came due in the night and was shown at the start; nothing is left pending.
    EXPECT_TRUE(file("notifications.json")["pending"].empty());
}

TEST_F(HomeScripts, WakingBeforeTheReminderWithdrawsIt) {
    tiredSave();
    auto lines = run("home_early_wake.pimbo");
    // An hour asleep, at the game's own minutes a point.
    const int per = json::parse(*builtinText("tuning"))["homescript"]["howMinutesPer1Energy"].get<int>();
    ASSERT_GT(per, 0);
    const int energy = std::min(100, 30 + 60 / per);
    EXPECT_EQ(story(lines, {std::to_string(energy), "true", "false"}),
              (std::vector<std::string>{std::to_string(energy), "false"}));
    EXPECT_EQ(file("infos.json")["energyinfo"], energy);
    EXPECT_TRUE(file("notifications.json")["pending"].empty());
    EXPECT_EQ(file("preferences.json")["mood"], 1);
}

TEST_F(HomeScripts, FeedingWashingAndTappingFromTheDefaultSave) {
    auto lines = run("home_feed_wash_tap.pimbo");
    // Apple counter 2 then 1; dirty (an hour after the start) before the soap, clean after; the tap;
    // the bubble up, then gone.
    EXPECT_EQ(story(lines, {"2", "1", "true", "false", "Object clicked!"}),
              (std::vector<std::string>{"2", "1", "true", "false", "Object clicked!", "true", "false"}));
    json infos = file("infos.json");
    EXPECT_EQ(infos["hungerinfo"], 75);  // 70 + an apple's 5
    EXPECT_EQ(infos["countinghungerboolinfo"], "true");
    EXPECT_EQ(file("foodcount.json")["applecount"], 1);
    LocalDateTime fed = stamp(infos["increaseTime1Hunger"]);
    EXPECT_EQ((LocalDateTime{fed.year, fed.month, fed.day, fed.hour, fed.minute, 0}), (LocalDateTime{2024, 3, 10, 12, 0, 0}));
    auto dirt = home::parseDirtTime(infos["getdirtytimeinfo"].get<std::string>());
    ASSERT_TRUE(dirt) << infos["getdirtytimeinfo"];
    EXPECT_EQ((LocalDateTime{dirt->year, dirt->month, dirt->day, dirt->hour, dirt->minute, 0}),
              (LocalDateTime{2024, 3, 10, 14, 0, 0}))
        << "an hour after the wash";
}

TEST_F(HomeScripts, PanelsOverThePetKeepTheirTouches) {
    auto lines = run("home_pet_behind_panels.pimbo");
    // Behind the energy notice, the food shop (the chocolate bought: 60 - 10 coins) and the notice
    // again: no bubble, no click; with nothing over it, the pet's bubble.
    EXPECT_EQ(story(lines, {"true", "false", "50", "Object clicked!", "choco  arttıııı"}),
              (std::vector<std::string>{"false", "choco  arttıııı", "false", "50", "false", "Object clicked!", "true"}));
    EXPECT_EQ(file("foodcount.json")["chocolatecount"], 1);
    EXPECT_EQ(file("infos.json")["moneyinfo"], 50);
}

TEST_F(HomeScripts, TheFirstRunHintOnANewSaveThenNeverAgain) {
    auto lines = run("home_first_run_hint.pimbo");
    // The first card; the soap and the fridge each shown with theirs; "Done" on the last; gone,
    // and not back on the next start.
    EXPECT_EQ(story(lines, {"true", "false", "Done"}),
              (std::vector<std::string>{"true", "true", "true", "Done", "false", "false"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "first-run hint done"), 1);
    EXPECT_EQ(file("settings.json")["showFirstRunHint"], false);
}

}  // namespace
}  // namespace pimbo
