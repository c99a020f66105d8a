// The game as a desktop program: the settings panel (applied at once, kept across runs), the
// window losing focus (the game pauses, the sound holds), and the keys (Escape, Enter) reaching the
// topmost panel's buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/ui.h"
#include "engine/ui_builder.h"
#include "platform/local_notifications.h"
#include "platform/settings.h"
#include "scenes/settings_panel.h"
#include "services/notifications.h"
#include "support/minigame_visit.h"
#include "support/run_pimbo.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using engine::Key;
using testing::MiniGameScene;
using testing::MiniGameVisit;

// Both strings must match exactly. The recorder keeps its events until they are cleared, so a
// count covers everything since the last clear().
int count(const std::vector<engine::AudioEvent>& events, const std::string& action, const std::string& clip) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const engine::AudioEvent& e) {
        return e.action == action && e.clip == clip;
    }));
}

// Each test body below runs once for every scene that frameScenes() returns, so it may rely only
// on what the MiniGameScene parameter describes, such as its music clip and its start panel.
class DesktopFrame : public ::testing::TestWithParam<MiniGameScene> {};

TEST_P(DesktopFrame, LosingFocusPausesAPlayedGameAndHoldsItsSoundUntilFocusReturns) {
    MiniGameVisit v(GetParam());
    v.start();
    v.t.seconds(1);
    ASSERT_FALSE(v.g->paused);
    v.t.audio.clear();

    v.t.engine().input().setFocus(false);
    v.t.frames(1);
    EXPECT_TRUE(v.g->paused);
    EXPECT_TRUE(v.shown("pausepanel"));
    EXPECT_TRUE(v.t.audio.suspended());
    EXPECT_EQ(count(v.t.audio.events(), "pause", v.game.musicClip), 1) << "held once, not paused twice";
    v.t.frames(1);  // the frame that paused had its time already
    const double clock = v.t.engine().time().time;
    v.t.seconds(2);
    EXPECT_EQ(v.t.engine().time().time, clock) << "no play while out of sight";

    v.t.engine().input().setFocus(true);
    v.t.frames(1);
    EXPECT_FALSE(v.t.audio.suspended());
    EXPECT_EQ(count(v.t.audio.events(), "resume", v.game.musicClip), 0)
        << "the music the pause panel paused waits for the player too";
    EXPECT_TRUE(v.g->paused) << "the game waits for the player";
    EXPECT_TRUE(v.shown("pausepanel"));

    v.press("continueButton");
    EXPECT_FALSE(v.g->paused);
    EXPECT_EQ(count(v.t.audio.events(), "resume", v.game.musicClip), 1) << "and plays on with the game";
}

// A player who looks away from the second-chance panel, or from the countdown to play again,
// finds the same choice and the same count when they come back: nothing ran out meanwhile.
TEST_P(DesktopFrame, LosingFocusHoldsTheSecondChanceWindowAndTheCountdownToPlayAgain) {
    MiniGameVisit v(GetParam());
    auto away = [&v](double seconds) {
        v.t.engine().input().setFocus(false);
        v.t.frames(1);
        v.t.seconds(seconds);
        v.t.engine().input().setFocus(true);
        v.t.frames(1);
    };
    v.start();
    v.loadAds();
    v.stop();
    ASSERT_TRUE(v.shown("secondchancepanel"));
    v.t.seconds(1);
    const float left = v.g->secondchancetime;
    away(30);
    EXPECT_TRUE(v.shown("secondchancepanel")) << "the window did not run out while away";
    EXPECT_NEAR(v.g->secondchancetime, left, 3.5f / 60);
    EXPECT_FALSE(v.shown(v.game.ui.endPanel));
    v.t.seconds(1);
    EXPECT_LT(v.g->secondchancetime, left - 0.9f) << "and runs on once back";

    v.press("keepplaybutton");
    v.watchAd();
    if (v.game.kind == games::GameKind::Timed) return;  // play resumes at once: the pause covers it
    ASSERT_TRUE(v.shown("startingagainpanel"));
    v.t.seconds(1.2);
    const std::string count = v.text("startingagaintext");
    away(30);
    EXPECT_TRUE(v.shown("pausepanel")) << "the countdown waits behind the pause panel";
    EXPECT_EQ(v.text("startingagaintext"), count);
    EXPECT_FALSE(v.g->gameison);
    v.press("continueButton");
    EXPECT_TRUE(v.t.engine().runUntil([&] { return v.g->gameison; }, 60 * 3)) << "play resumes after the count";
    EXPECT_FALSE(v.shown("startingagainpanel"));
    EXPECT_FALSE(v.shown(v.game.ui.endPanel));
}

// v.start() is held back until focus has returned, so the loss falls while the start panel is
// still up. A pause panel shown here would lie over a game that has not begun.
TEST_P(DesktopFrame, LosingFocusBeforeTheFirstTouchShowsNoPausePanel) {
    MiniGameVisit v(GetParam());
    v.t.engine().input().setFocus(false);
    v.t.frames(1);
    EXPECT_FALSE(v.shown("pausepanel"));
    EXPECT_TRUE(v.shown(v.game.ui.startPanel));
    v.t.engine().input().setFocus(true);
    v.t.frames(1);
    v.start();
    EXPECT_FALSE(v.g->paused) << "the first touch still starts the game";
}

TEST_P(DesktopFrame, EnterStartsEscapePausesAndEachKeyReachesOnlyTheTopmostPanel) {
    MiniGameVisit v(GetParam());
    auto key = [&v](Key k) {
        v.t.engine().input().keyDown(k);
        v.t.frames(1);
    };
    // (Escape on the start panel is its way back to the hub: the frame's own tests.)
    key(Key::Confirm);
    EXPECT_FALSE(v.shown(v.game.ui.startPanel)) << "Enter is the first touch";
    EXPECT_FALSE(v.g->paused);

    key(Key::Escape);
    EXPECT_TRUE(v.g->paused);
    EXPECT_TRUE(v.shown("pausepanel"));
    v.press("settingsButton");
    EXPECT_TRUE(v.shown("settingscanvas"));
    key(Key::Escape);  // closes the settings only
    EXPECT_FALSE(v.shown("settingscanvas"));
    EXPECT_TRUE(v.shown("pausepanel"));
    key(Key::Confirm);  // the pause panel's main button: Continue
    EXPECT_FALSE(v.g->paused);
    EXPECT_FALSE(v.shown("pausepanel"));
}

// The generator receives gtest's parameter info, hence param.param. The text becomes part of the
// test name, so each scene's what must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Frame, DesktopFrame, ::testing::ValuesIn(testing::frameScenes()),
                         [](const auto& param) { return std::string(param.param.what); });

// The settings panel in the hub, with the game's settings file in the test's folder.
struct SettingsPanel : ::testing::Test {
    // Must stay the first member: members are built in the order they are declared, and the two
    // below take their folder and clock from it.
    testing::TestGame t;
    platform::Settings settings{t.dir.path()};
    platform::FileLocalNotifications notes{t.folder, t.clock};
    // The services are provided before the scene loads, so objects that look them up while loading
    // find them. The notifier is registered under its interface type, since code asking for
    // LocalNotifications would not find it under its concrete one.
    SettingsPanel() {
        t.engine().provide(settings);
        t.engine().provide<platform::LocalNotifications>(notes);
        scenes::registerScenes(t.engine());
        t.engine().loadScene("gamesscene");
        t.frames(2);
    }
    // Reads through a new SaveFolder each time, so a test sees what was really written and not
    // what settings holds in memory. The result is dereferenced unchecked: call it only once a
    // change has written the file.
    nlohmann::json file() const {
        return nlohmann::json::parse(*platform::SaveFolder(t.dir.path()).readText("/settings.json"));
    }
    void pressTimes(const std::string& action, int n) {
        for (int i = 0; i < n; ++i) t.press(action);
    }
};

// Both volumes start full. Three music steps of a tenth give 1.0 - 0.3 = 0.7. Of the twelve
// effects steps, ten reach 0 and the last two must change nothing.
TEST_F(SettingsPanel, VolumesStepInTenthsApplyAtOnceAndAreWrittenAtOnce) {
    EXPECT_FALSE(t.shown("settingscanvas"));
    t.press("settingsButton");
    ASSERT_TRUE(t.shown("settingscanvas"));
    pressTimes("musicDown", 3);
    EXPECT_FLOAT_EQ(t.audio.musicGain(), 0.7f);
    // The volume is a float, and 0.7f is not exactly the double 0.7, so the value read back needs
    // a tolerance. The level bar's width scale follows the same number.
    EXPECT_NEAR(file()["musicVolume"].get<double>(), 0.7, 1e-6);
    EXPECT_NEAR(t.engine().find("musicLevel")->transform.scale.x, 0.7f, 1e-6f);
    pressTimes("effectsDown", 12);  // stops at nothing
    EXPECT_EQ(t.audio.effectsGain(), 0.0f);
    EXPECT_EQ(file()["effectsVolume"], 0.0);
    // One step up must give 0.1. Had the two surplus presses been counted below zero, this would
    // still be silent.
    pressTimes("effectsUp", 1);
    EXPECT_FLOAT_EQ(t.audio.effectsGain(), 0.1f);

    t.press("muteToggle");
    EXPECT_EQ(t.audio.musicGain(), 0.0f);
    EXPECT_EQ(t.audio.effectsGain(), 0.0f);
    EXPECT_EQ(file()["muteAll"], true);
    t.press("muteToggle");
    EXPECT_FLOAT_EQ(t.audio.musicGain(), 0.7f) << "unmuting gives the volumes back";

    t.press("settingsClose");
    EXPECT_FALSE(t.shown("settingscanvas"));
}

TEST_F(SettingsPanel, TogglesAreWrittenAndShowTheirState) {
    t.press("settingsButton");
    // True when the named toggle shows the "on" picture. It looks the object up afresh on each
    // call, so it reports the state after the latest press.
    auto sprite = [&](const std::string& name) {
        return t.engine().find(name)->get<engine::Image>()->sprite == t.sprites.get("toggle_on");
    };
    EXPECT_TRUE(sprite("notificationsToggle"));
    EXPECT_FALSE(sprite("shapemarksToggle"));
    t.press("shapemarksToggle");
    EXPECT_TRUE(settings.shapeMarks());
    EXPECT_TRUE(sprite("shapemarksToggle"));
    EXPECT_EQ(file()["shapeMarks"], true);

    // Cleared first, so that only the press can make the flag true again.
    settings.setFirstRunHintDue(false);
    t.press("settingsHint");
    EXPECT_TRUE(settings.firstRunHintDue());
    EXPECT_TRUE(t.shown("settingsHintDone"));
}

TEST_F(SettingsPanel, NotificationsTurnedOffScheduleNothingAndWithdrawThoseScheduled) {
    platform::Notification chest;
    chest.channel = "channel_id";
    chest.title = "Chest";
    chest.fireTime = {2024, 3, 6, 12, 0, 0};
    // Scheduled directly with the notifier, so there is something pending for the toggle to
    // withdraw.
    notes.schedule(chest);
    t.press("settingsButton");
    t.press("notificationsToggle");
    EXPECT_TRUE(notes.pending().empty()) << "the one already scheduled is withdrawn";
    EXPECT_EQ(file()["notifications"], false);
    // Replaces the hub with a scene holding just the sender. The settings and the notifier belong
    // to the engine, so the choice made in the panel still applies here.
    auto& n = t.load("notify", [](engine::Scene& s) { s.create("n").add<services::notifications>(); });
    n.find("n")->get<services::notifications>()->SendEnergy100Notif(30);
    EXPECT_TRUE(notes.pending().empty());
    // The same sender and the same call now schedule one notification, so the setting is consulted
    // at each send and not remembered from the first.
    settings.setNotificationsOn(true);
    n.find("n")->get<services::notifications>()->SendEnergy100Notif(30);
    EXPECT_EQ(notes.pending().size(), 1u);
}

// Where reminders cannot come at all (a browser page), the row says why in place of its switch,
// and no press turns them on.
TEST_F(SettingsPanel, WhereNoReminderCanComeTheRowSaysWhyAndStaysOff) {
    platform::NotificationsUnavailable off{"Only in the app"};
    t.engine().provide(off);
    settings.setNotificationsOn(false);
    t.engine().loadScene("gamesscene");
    t.frames(2);
    t.press("settingsButton");
    EXPECT_FALSE(t.shown("notificationsToggle"));
    ASSERT_TRUE(t.shown("notificationsNote"));
    EXPECT_EQ(t.engine().find("notificationsNote")->get<engine::Text>()->text, "Only in the app");
    t.engine().find("settingspanel")->get<scenes::settingspanel>()->toggleNotifications();
    EXPECT_FALSE(settings.notificationsOn());
}

TEST_F(SettingsPanel, TheStatusPanelsGearOpensItInEveryMainScene) {
    for (const char* scene : {"homescene", "gamesscene", "shopscene"}) {
        t.engine().loadScene(scene);
        t.frames(2);
        t.press("settingsButton");
        EXPECT_TRUE(t.shown("settingscanvas")) << scene;
        t.engine().input().keyDown(Key::Escape);
        t.frames(1);
        EXPECT_FALSE(t.shown("settingscanvas")) << scene << ": Escape closes it";
    }
}

// The keys go to the topmost canvas that has a button for them, unless a panel over the screen's
// centre lies above it.
TEST(KeyRouting, TheTopmostPanelTakesTheKeyAndACoveringPanelKeepsItFromThoseBelow) {
    testing::TestGame t;
    int low = 0, high = 0;
    engine::GameObject* cover = nullptr;
    engine::GameObject* top = nullptr;
    // Three canvases, numbered 1 to 3 from bottom to top. The outer two have an Escape button that
    // counts its presses; the middle one has only a full-screen image, so it can block a key but
    // never answer it.
    t.load("keys", [&](engine::Scene& s) {
        using namespace engine;
        GameObject& a = canvas(s, "lowCanvas", 1);
        button(image(uiAt(s, "lowButton", a, {0, 0}, {100, 100}, {100, 100}), "closebutton").gameObject(), "low",
               [&low] { ++low; })
            .onEscape = true;
        GameObject& b = canvas(s, "coverCanvas", 2);
        image(uiFill(s, "cover", b), "dimmer");
        cover = &b;
        GameObject& c = canvas(s, "topCanvas", 3);
        button(image(uiAt(s, "topButton", c, {1, 1}, {-100, -100}, {100, 100}), "closebutton").gameObject(), "high",
               [&high] { ++high; })
            .onEscape = true;
        top = &c;
    });
    auto escape = [&t] {
        t.engine().input().keyDown(Key::Escape);
        t.frames(1);
    };
    // The same key is sent three times as layers are removed: with all three up, high becomes 1;
    // without the top, the cover blocks it and low stays 0; without the cover, low becomes 1.
    escape();
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    top->setActive(false);
    escape();
    EXPECT_EQ(low, 0) << "the covering panel keeps the key";
    cover->setActive(false);
    escape();
    EXPECT_EQ(low, 1);
    t.engine().input().keyDown(Key::Confirm);
    t.frames(1);
    EXPECT_EQ(low, 1) << "a button answers only its own keys";
}

// Two runs of the real program on one save folder: what the first set, the second finds.
TEST(SettingsAcrossRuns, VolumesChangedByAScriptAreKeptWhenTheGameStartsAgain) {
    // The scripts lie beside the save folder, not in it, so the game finds only its own files
    // there.
    testing::TempDir dir;
    const auto save = dir.path() / "save";
    std::filesystem::create_directories(save);
    const auto first = dir.path() / "first.pimbo", second = dir.path() / "second.pimbo";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // script before the program reads it. Two music steps and one effects step should leave 0.8
    // and 0.9.
    std::ofstream(first) << "scene gamesscene\npress settingspanel.open\n"
                            "press settingspanel.musicDown\npress settingspanel.musicDown\n"
                            "press settingspanel.effectsDown\nquit\n";
    std::ofstream(second) << "scene homescene\npress settingspanel.open\npress settingspanel.musicDown\nquit\n";
    ASSERT_EQ(testing::runPimbo(first, save, dir.path()).status, 0);
    platform::Settings kept(save);
    EXPECT_NEAR(kept.musicVolume(), 0.8f, 1e-6f);
    EXPECT_NEAR(kept.effectsVolume(), 0.9f, 1e-6f);
    ASSERT_EQ(testing::runPimbo(second, save, dir.path()).status, 0);
    // Read through new Settings, as kept was made before the second run. One more step from 0.8
    // gives 0.7; a run that began at full volume would have left 0.9.
    EXPECT_NEAR(platform::Settings(save).musicVolume(), 0.7f, 1e-6f) << "the second run started from 0.8";
}

}  // namespace
}  // namespace pimbo
