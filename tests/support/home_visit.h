#pragma once
// The real home scene on a save that each test prepares before opening it: the first-run records
// with a pet that stays clean unless the test says otherwise, and local notifications kept in the
// save folder.
//
//   class HomeThing : public testing::HomeVisit {};
//   TEST_F(HomeThing, ...) {
//       infos.energyinfo = 10;          // the save as the test wants it
//       open({2024, 3, 10, 12, 0, 0});  // written, then the scene opened at that time
//       EXPECT_EQ(savedInfos().energyinfo, ...);
//   }
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "data/records.h"
#include "engine/audio_recorder.h"
#include "home/changerooms.h"
#include "home/homescript.h"
#include "platform/builtin_texts.h"
#include "platform/local_notifications.h"
#include "platform/local_time.h"
#include "scenes/home_scene.h"
#include "test_game.h"

namespace pimbo::testing {

class HomeVisit : public ::testing::Test {
protected:
    static constexpr const char* kCleanUntil = "1-1-2030 0:0:0";  // a dirt time far ahead

    explicit HomeVisit(TestGameOptions options = {}) : t(std::move(options)), notes(t.folder, t.clock) {
        t.engine().provide<platform::LocalNotifications>(notes);
        EXPECT_TRUE(data::fromJson(*builtinText("infos"), infos));
        EXPECT_TRUE(data::fromJson(*builtinText("foodcount"), food));
        infos.getdirtytimeinfo = kCleanUntil;
    }
    // The scene goes before the notification service.
    ~HomeVisit() override { t.game.reset(); }

    // Writes `infos` and `food`, then opens the home scene with the clock at `at`.
    void open(const platform::LocalDateTime& at) {
        t.clock.set(at);
        ASSERT_TRUE(t.folder.writeText("/infos.json", data::toJson(infos)));
        ASSERT_TRUE(t.folder.writeText("/foodcount.json", data::toJson(food)));
        scene = &t.load("homescene", scenes::authorHomeScene);
        home = scene->find("homeobject")->get<home::homescript>();
        keeper = data::datas::of(*scene);
        rooms = scene->find("background")->get<home::changerooms>();
        ASSERT_TRUE(home && keeper && rooms);
    }

    data::information savedInfos() {
        data::information r;
        auto text = t.folder.readText("/infos.json");
        EXPECT_TRUE(text && data::fromJson(*text, r));
        return r;
    }
    int mood() { return t.preferences.getInt(data::kMoodKey); }
    // Clips the home controller played on its one channel.
    int plays(const std::string& clip) {
        return static_cast<int>(std::count_if(t.audio.events().begin(), t.audio.events().end(), [&](const engine::AudioEvent& e) {
            return e.action == "play" && e.source == "homeobject" && e.clip == clip;
        }));
    }
    int refusals() { return plays("na1Sound") + plays("na2Sound") + plays("na3Sound"); }
    bool shown(const char* name) { return scene->find(name)->activeInHierarchy(); }
    void press(const char* name) { t.press(name); }

    TestGame t;
    platform::FileLocalNotifications notes;
    data::information infos;
    data::foodcount food;
    engine::Scene* scene = nullptr;
    home::homescript* home = nullptr;
    data::datas* keeper = nullptr;
    home::changerooms* rooms = nullptr;
};

}  // namespace pimbo::testing
