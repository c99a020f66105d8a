// What a player sees at home in the real scene: the bedroom at night (the night sky in the window
// with the moon, the lamp's light, the pet tucked in its bed), a new player's first minute with a
// clean, happy pet, and the food shop that belongs to the kitchen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "data/records.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "engine/ui.h"
#include "home/changerooms.h"
#include "home/foodshowroom.h"
#include "home/homescript.h"
#include "home/need_clock.h"
#include "platform/builtin_texts.h"
#include "scenes/scenes.h"
#include "support/test_game.h"
#include "support/ui_layout.h"

namespace pimbo {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::SpriteRenderer;
using engine::Vec2;
using platform::LocalDateTime;

class HomeLook : public ::testing::Test {
protected:
    // Opens the home scene at `at`; with `saved`, on a save of a pet that stays clean for years.
    void open(const LocalDateTime& at, bool saved = true) {
        t.clock.set(at);
        if (saved) {
            data::information infos;
            ASSERT_TRUE(data::fromJson(*builtinText("infos"), infos));
            infos.getdirtytimeinfo = "1-1-2030 0:0:0";
            ASSERT_TRUE(t.folder.writeText("/infos.json", data::toJson(infos)));
        }
        scenes::registerScenes(t.engine());
        t.engine().loadScene("homescene");
        t.frames(2);
        home = t.engine().find("homeobject")->get<home::homescript>();
        ASSERT_NE(home, nullptr);
    }
    GameObject& find(const std::string& name) {
        GameObject* o = t.engine().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    SpriteRenderer& sprite(const std::string& name) { return *find(name).get<SpriteRenderer>(); }
    // A world picture's rectangle on the reference space.
    Rect onScreen(const std::string& name) {
        GameObject& o = find(name);
        const auto& camera = t.engine().activeScene()->camera;
        Vec2 size = o.get<SpriteRenderer>()->drawSize();
        auto p = o.worldPosition();
        Vec2 lo = testing::worldToReference(camera, {p.x - size.x / 2, p.y - size.y / 2});
        Vec2 hi = testing::worldToReference(camera, {p.x + size.x / 2, p.y + size.y / 2});
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
    float bodyTurn() { return find("body").transform.rotation.z; }

    testing::TestGame t;
    home::homescript* home = nullptr;
};

// ---- The night ----

TEST_F(HomeLook, TheBedroomShowsTheNightWhileThePetSleeps) {
    open({2024, 3, 10, 22, 0, 0});
    EXPECT_TRUE(t.shown("bedroomwindow"));
    EXPECT_FALSE(t.shown("bedroomwindownight"));
    EXPECT_FALSE(t.shown("moonlight"));
    EXPECT_FALSE(t.shown("lamplight"));
    EXPECT_FALSE(sprite("bedcover").enabled);
    const float standingTurn = bodyTurn();
    const auto standingHead = find("head").worldPosition();

    t.press("sleepButton");
    t.seconds(2);
    ASSERT_TRUE(home->inSleep);
    // The window shows the night sky, and the moon shines in it.
    EXPECT_FALSE(t.shown("bedroomwindow"));
    EXPECT_TRUE(t.shown("bedroomwindownight"));
    ASSERT_TRUE(t.shown("moonlight"));
    Rect window = onScreen("bedroomwindownight");
    EXPECT_TRUE(window.contains(centre(testing::uiRect(find("moonlight")))))
        << "moon " << testing::uiRect(find("moonlight")) << " outside the window " << window;
    // The lamp is on: its light lies over the lamp's shade, in the lamp's upper half.
    ASSERT_TRUE(t.shown("lamplight"));
    Rect lamp = onScreen("lampbody");
    Vec2 light = centre(testing::uiRect(find("lamplight")));
    EXPECT_TRUE(lamp.contains(light)) << "light at " << light.x << ", " << light.y << " off the lamp " << lamp;
    EXPECT_GT(light.y, lamp.y + lamp.h / 2);
    // The pet lies in its bed, turned on its side, head on the pillow, tucked under the bed's front.
    EXPECT_NEAR(bodyTurn(), standingTurn + 90, 1.0f);
    Rect bed = onScreen("bed");
    auto head = find("head").worldPosition();
    Vec2 headOnScreen = testing::worldToReference(t.engine().activeScene()->camera, {head.x, head.y});
    EXPECT_TRUE(bed.contains(headOnScreen)) << "head at " << headOnScreen.x << ", " << headOnScreen.y << " off the bed " << bed;
    EXPECT_LT(headOnScreen.x, bed.x + bed.w / 2) << "the pillow end";
    SpriteRenderer& cover = sprite("bedcover");
    EXPECT_TRUE(cover.enabled);
    ASSERT_NE(cover.sprite, nullptr);
    EXPECT_EQ(cover.sprite->name, sprite("bed").sprite->name + "front");
    EXPECT_EQ(engine::toHexText(cover.color), engine::toHexText(sprite("bed").color));
    EXPECT_GT(cover.sortingOrder, sprite("body").sortingOrder) << "drawn over the pet";

    // Woken: the day again, out of bed and on its feet.
    t.press("sleepButton");
    t.seconds(2);
    EXPECT_TRUE(t.shown("bedroomwindow"));
    EXPECT_FALSE(t.shown("bedroomwindownight"));
    EXPECT_FALSE(t.shown("moonlight"));
    EXPECT_FALSE(t.shown("lamplight"));
    EXPECT_FALSE(sprite("bedcover").enabled);
    EXPECT_NEAR(bodyTurn(), standingTurn, 0.5f);
    EXPECT_NEAR(find("head").worldPosition().x, standingHead.x, 0.1f);
}

TEST_F(HomeLook, APetAsleepAtTheStartLiesInItsBedAtOnceUnderItsOwnBed) {
    t.preferences.setInt(data::kMoodKey, 2);
    open({2024, 3, 11, 6, 0, 0});
    ASSERT_TRUE(home->inSleep);
    EXPECT_NEAR(bodyTurn(), 90, 1.0f);
    EXPECT_TRUE(sprite("bedcover").enabled);
    EXPECT_TRUE(t.shown("bedroomwindownight"));
    // Another bed from the shop: the cover follows its picture and colour.
    sprite("bed").sprite = t.sprites.get("bed2");
    sprite("bed").color = engine::Color::rgb8(160, 220, 255);
    t.frames(1);
    ASSERT_NE(sprite("bedcover").sprite, nullptr);
    EXPECT_EQ(sprite("bedcover").sprite->name, "bed2front");
    EXPECT_EQ(engine::toHexText(sprite("bedcover").color), engine::toHexText(sprite("bed").color));
}

// ---- A new player's first minute ----

TEST_F(HomeLook, ANewPlayerMeetsACleanHappyPetThatGetsDirtyAnHourLater) {
    open({2024, 3, 10, 10, 0, 0}, false);
    ASSERT_TRUE(data::datas::of(*t.engine().activeScene())->newPlayer);
    t.seconds(1);
    EXPECT_FALSE(home->isDirty);
    EXPECT_EQ(t.preferences.getInt(data::kMoodKey), 0);
    EXPECT_EQ(sprite("head").sprite, home->pimboHeadHappy);
    EXPECT_FALSE(sprite("pimbotears").enabled) << "no tears";
    EXPECT_FALSE(t.shown("headdirtyobject"));
    // As if just washed: the dirt time written to the save is an hour on.
    auto saved = t.folder.readText("/infos.json");
    ASSERT_TRUE(saved);
    data::information infos;
    ASSERT_TRUE(data::fromJson(*saved, infos));
    auto dirt = home::parseDirtTime(infos.getdirtytimeinfo);
    ASSERT_TRUE(dirt) << infos.getdirtytimeinfo;
    EXPECT_EQ(*dirt, (LocalDateTime{2024, 3, 10, 11, 0, 0}));

    t.clock.set({2024, 3, 10, 11, 0, 1});
    t.frames(2);
    EXPECT_TRUE(home->isDirty);
    EXPECT_EQ(t.preferences.getInt(data::kMoodKey), 1);
}

TEST_F(HomeLook, AReturningPlayersPassedDirtTimeStillDirtiesThePet) {
    // A save written before (the built-in default's dirt time, long past): not a new player.
    data::information infos;
    ASSERT_TRUE(data::fromJson(*builtinText("infos"), infos));
    ASSERT_TRUE(t.folder.writeText("/infos.json", data::toJson(infos)));
    open({2024, 3, 10, 10, 0, 0}, false);
    EXPECT_FALSE(data::datas::of(*t.engine().activeScene())->newPlayer);
    EXPECT_TRUE(home->isDirty);
    EXPECT_EQ(t.preferences.getInt(data::kMoodKey), 1);
}

// ---- The food shop belongs to the kitchen ----

TEST_F(HomeLook, LeavingTheKitchenByEitherArrowClosesTheFoodShop) {
    open({2024, 3, 10, 12, 0, 0});
    auto* rooms = find("background").get<home::changerooms>();
    auto* fridge = find("foodshowroom").get<home::foodshowroom>();
    for (const char* arrow : {"changerooms.Rbut", "changerooms.Lbut"}) {
        while (rooms->roomnum < 2) {
            t.press("changerooms.Rbut");
            t.seconds(0.4);
        }
        while (rooms->roomnum > 2) {
            t.press("changerooms.Lbut");
            t.seconds(0.4);
        }
        fridge->OpenShop();
        t.frames(1);
        ASSERT_TRUE(t.shown("foodShopCanvas"));
        EXPECT_FALSE(t.shown(arrow)) << "hidden while the shop is open";
        // The room changes all the same (as the first-run hint slides it).
        if (std::string(arrow) == "changerooms.Rbut")
            rooms->OnClickRightButton();
        else
            rooms->OnClickLeftButton();
        t.seconds(0.4);
        EXPECT_NE(rooms->roomnum, 2) << arrow;
        EXPECT_FALSE(fridge->shopOpen) << arrow;
        EXPECT_FALSE(t.shown("foodShopCanvas")) << arrow;
        EXPECT_FALSE(t.shown("foodCanvas")) << arrow;
    }
    // Back in the kitchen: the carousel, not the shop.
    t.press("changerooms.Rbut");
    t.seconds(0.4);
    ASSERT_EQ(rooms->roomnum, 2);
    EXPECT_TRUE(t.shown("foodCanvas"));
    EXPECT_FALSE(t.shown("foodShopCanvas"));
}

}  // namespace
}  // namespace pimbo
