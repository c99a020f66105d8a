// Caring for the pet in the real home scene, through the finger where it matters: the need bubble
// on a tap (and on no touch that a panel, a button or a food took), the fridge carousel and feeding
// by dragging food onto the pet, and washing with the soap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <optional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "data/datas.h"
#include "data/records.h"
#include "chests/chests.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "home/changerooms.h"
#include "home/dragdrop.h"
#include "home/dragdropsoap.h"
#include "home/emotes.h"
#include "home/foodshowroom.h"
#include "home/homescript.h"
#include "home/need_clock.h"
#include "pet/petmotion.h"
#include "platform/builtin_texts.h"
#include "platform/local_notifications.h"
#include "scenes/home_scene.h"
#include "support/home_visit.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;
using platform::LocalDateTime;

// Table cases are named and printed by their `what`.
using testing::caseName;
using testing::PrintTo;

// Day-month-year without leading zeros, the same form the washing test builds for the next dirt
// time. It lies one hour before open()'s default moment, 10 March 2024 at 12:00.
constexpr const char* kPast = "10-3-2024 11:0:0";     // a dirt time already passed: the pet is dirty
constexpr const char* kFuture = "1-1-2030 0:0:0";     // clean for the whole test

// The home scene with a little food in the fridge and a pet that needs nothing yet.
class HomeCare : public testing::HomeVisit {
protected:
    // These are starting values. A test overwrites food and infos before open(); afterwards it
    // reads the running game through keeper, or the save files through savedCount() and
    // savedInfos().
    explicit HomeCare(testing::TestGameOptions options = {}) : HomeVisit(std::move(options)) {
        food = {.applecount = 2, .bananacount = 1};
        infos.energyinfo = 80;
        infos.hungerinfo = 80;
    }

    // The component pointers are looked up only after the base fixture has opened the scene, so a
    // test must call open() before it uses fridge, bubble or soap.
    void open(const LocalDateTime& at = {2024, 3, 10, 12, 0, 0}) {
        ASSERT_NO_FATAL_FAILURE(HomeVisit::open(at));
        fridge = scene->find("foodshowroom")->get<home::foodshowroom>();
        bubble = scene->find("emotes")->get<home::emotes>();
        soap = scene->find("soap")->get<home::dragdropsoap>();
        ASSERT_TRUE(fridge && bubble && soap);
    }
    // Walks there through the same arrow handlers the player uses, one room per click, and clicks
    // nothing when already there. The tests wash in room 1, feed in room 2 and open the chest in
    // room 3.
    void goToRoom(int room) {
        while (rooms->roomnum < room) rooms->OnClickRightButton();
        while (rooms->roomnum > room) rooms->OnClickLeftButton();
        t.seconds(0.3);
    }

    // Counts the log line over the whole test, so clearing the audio does not reset it. A tap that
    // the bubble ignores adds nothing, which is how the tests tell a taken tap from a swallowed
    // one.
    int clicks() { return static_cast<int>(std::count(t.log.lines().begin(), t.log.lines().end(), "Object clicked!")); }
    // Reads the count back from the file on disk, while stock() reads the running game; tests
    // compare both to see that a change was saved too. The kind is an index: 0 apple, 3 banana, 4
    // chocolate, 5 cake, 8 energy drink. An unreadable file fails the expectation and yields the
    // count of an empty record.
    int savedCount(int kind) {
        data::foodcount r;
        auto text = t.folder.readText("/foodcount.json");
        EXPECT_TRUE(text && data::fromJson(*text, r));
        return *r.count(kind);
    }
    int stock(int kind) { return *keeper->foodCount.count(kind); }

    Vec2 screenOf(Vec3 world) { return scene->camera.worldToScreen(world); }
    // The middle of one of the pet's contact areas.
    Vec2 petPoint(const Collider* area) {
        Vec2 w = area->gameObject().worldMatrix().apply(area->offset);
        return screenOf({w.x, w.y, 0});
    }
    void tapPet() { t.touchAt(petPoint(rooms->petCapsuleCollider)); }
    // Presses on `from`, moves the finger to `to` over a few frames and keeps holding.
    void grabAndMove(Vec2 from, Vec2 to, int steps = 6) {
        t.engine().input().pointerDown(from);
        t.frames(1);
        for (int i = 1; i <= steps; ++i) {
            float k = static_cast<float>(i) / static_cast<float>(steps);
            t.engine().input().pointerMove({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
            t.frames(1);
        }
    }
    void release(Vec2 at) {
        t.engine().input().pointerUp(at);
        t.frames(1);
    }
    bool onThePet(Vec2 screen) {
        Vec2 w = scene->camera.screenToWorld(screen).xy();
        for (auto& c : scene->find("pimborig")->components())
            if (auto* area = dynamic_cast<Collider*>(c.get()); area && area->enabled && area->overlapPoint(w)) return true;
        return false;
    }
    // A screen point where a press lands on `cover` (a UI element, or a world object that takes
    // presses) and that lies on the pet's contact area below it; none when `cover` hides no part of
    // the pet. The middle one of all such points, on a grid of 6 px.
    std::optional<Vec2> pointOverThePet(GameObject& cover) {
        std::vector<Vec2> found;
        for (float y = 0; y <= kScreenHeight; y += 6)
            for (float x = 0; x <= kScreenWidth; x += 6) {
                Vec2 p{x, y};
                if (!onThePet(p)) continue;
                GameObject* ui = t.engine().uiElementAt(p);
                bool lands = false;
                if (cover.isUI()) {
                    for (GameObject* o = ui; o && !lands; o = o->parent()) lands = o == &cover;
                } else if (!ui) {
                    Vec2 w = scene->camera.screenToWorld(p).xy();
                    auto* area = cover.get<Collider>();
                    lands = area && area->overlapPoint(w);
                }
                if (lands) found.push_back(p);
            }
        if (found.empty()) return std::nullopt;
        Vec2 mid;
        for (Vec2 p : found) mid = mid + p;
        mid = mid * (1.0f / static_cast<float>(found.size()));
        return *std::min_element(found.begin(), found.end(), [&](Vec2 a, Vec2 b) {
            return (a - mid).x * (a - mid).x + (a - mid).y * (a - mid).y < (b - mid).x * (b - mid).x + (b - mid).y * (b - mid).y;
        });
    }
    void tapAt(Vec2 p) {
        t.engine().input().pointerDown(p);
        t.frames(1);
        t.engine().input().pointerUp(p);
        t.frames(1);
    }
    std::vector<std::string> carousel() {
        std::vector<std::string> names;
        for (auto* o : fridge->foodbuttons) names.push_back(o->name());
        return names;
    }
    // Up and off a carousel entry pressed at `from`, a few pixels a frame, until a food comes out
    // (or 200 px): where the finger is then.
    Vec2 pullUpOff(Vec2 from) {
        Vec2 at = from;
        while (foodsOut().empty() && at.y > from.y - 200) {
            at.y -= 8;
            t.engine().input().pointerMove(at);
            t.frames(1);
        }
        return at;
    }
    std::vector<GameObject*> foodsOut() {
        std::vector<GameObject*> out;
        for (auto& o : scene->objects())
            if (!o->destroyed() && o->get<home::dragdrop>()) out.push_back(o.get());
        return out;
    }
    const Color& markColor(const char* mark) { return scene->find(mark)->get<SpriteRenderer>()->color; }

    // Borrowed from the scene and null until open() has run.
    home::foodshowroom* fridge = nullptr;
    home::emotes* bubble = nullptr;
    home::dragdropsoap* soap = nullptr;
};

// ---- The need bubble ----

struct NeedCase {
    const char* what;
    bool dirty;
    // Fullness is written to hungerinfo, where a high number means a full pet: 19 asks for food,
    // 20 does not.
    int fullness, energy;
    const char* picture;               // "clean", "eat", "play" or "energy"
    std::set<std::string> sounds;       // one of these
};

class HomeNeedBubble : public HomeCare, public ::testing::WithParamInterface<NeedCase> {};

// The needs are tried in a fixed order: dirt, then fullness below 20, then energy below 20, and
// otherwise the wish to play. With fullness 19 and energy 5 both needs apply, and the pet still
// shows food because hunger is tried first.
TEST_P(HomeNeedBubble, ShowsTheFirstNeedThatMatches) {
    const auto& c = GetParam();
    infos.getdirtytimeinfo = c.dirty ? kPast : kFuture;
    infos.hungerinfo = c.fullness;
    infos.energyinfo = c.energy;
    open();
    // Drops whatever sounded while the scene opened, so that the single event expected below can
    // only come from the tap.
    t.audio.clear();
    tapPet();
    ASSERT_EQ(clicks(), 1);
    EXPECT_TRUE(bubble->emotebubble->activeSelf());
    EXPECT_EQ(bubble->dirty, c.dirty);
    EXPECT_EQ(bubble->hunger, c.fullness);
    EXPECT_EQ(bubble->energy, c.energy);

    const Sprite* shown = bubble->bubblePicture->sprite;
    // The drink and sleep pictures are both read as "energy", since a low-energy pet may show
    // either. A picture that is none of these becomes "?", which matches no case and makes the
    // failure readable.
    std::string picture = shown == bubble->cleanSprite        ? "clean"
                          : shown == bubble->eatSprite        ? "eat"
                          : shown == bubble->playgameSprite   ? "play"
                          : shown == bubble->energydrinkSprite || shown == bubble->sleepSprite ? "energy"
                                                                                             : "?";
    EXPECT_EQ(picture, c.picture);
    ASSERT_EQ(t.audio.events().size(), 1u);
    EXPECT_EQ(t.audio.events()[0].source, "homeobject");
    EXPECT_TRUE(c.sounds.count(t.audio.events()[0].clip)) << t.audio.events()[0].clip;
}

// The pairs at 19 and 20 pin both limits from each side, and the rows with two needs at once pin
// the order between them.
INSTANTIATE_TEST_SUITE_P(
    Home, HomeNeedBubble,
    ::testing::Values(NeedCase{"dirt before hunger", true, 10, 50, "clean", {"sadSound"}},
                      NeedCase{"dirt before energy", true, 100, 5, "clean", {"sadSound"}},
                      NeedCase{"fullness 19", false, 19, 50, "eat", {"angrySound"}},
                      NeedCase{"hunger before energy", false, 19, 5, "eat", {"angrySound"}},
                      NeedCase{"twenty and twenty", false, 20, 20, "play", {"laughSound1", "laughSound2"}},
                      NeedCase{"energy 19", false, 20, 19, "energy", {"sadSound"}},
                      NeedCase{"energy 0", false, 100, 0, "energy", {"sadSound"}}),
    caseName<NeedCase>);

// The odds come from the list itself: the drink stands in it twice and sleep once, so an even draw
// gives the drink two times in three.
TEST_F(HomeCare, LowEnergyShowsTheDrinkTwiceAsOftenAsSleep) {
    infos.energyinfo = 10;
    open();
    EXPECT_EQ(bubble->energylist, (std::vector<const Sprite*>{bubble->energydrinkSprite, bubble->sleepSprite,
                                                              bubble->energydrinkSprite}));
    std::set<const Sprite*> seen;
    // Each tap waits out the bubble of the one before, which lasts a little over 3 s; with shorter
    // waits some taps would be ignored and the count of 12 would fail. With an even draw, twelve
    // taps without a single sleep picture have a chance of (2/3)^12, under 1 %.
    for (int i = 0; i < 12; ++i) {
        tapPet();
        seen.insert(bubble->bubblePicture->sprite);
        t.seconds(4);
    }
    EXPECT_EQ(clicks(), 12);
    EXPECT_EQ(seen, (std::set<const Sprite*>{bubble->energydrinkSprite, bubble->sleepSprite}));
}

TEST_F(HomeCare, OneTapAtATimeUntilTheBubbleHasShrunk) {
    open();
    tapPet();
    EXPECT_EQ(clicks(), 1);
    t.seconds(1);
    EXPECT_EQ(bubble->emotebubble->transform.position, bubble->grownAt);
    EXPECT_FLOAT_EQ(bubble->emotebubble->transform.scale.x, 0.12f);
    tapPet();  // 1 s after the first
    EXPECT_EQ(clicks(), 1);
    t.seconds(0.8);  // shrinking
    tapPet();
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(bubble->touchable);
    t.seconds(1.2);  // 3 s and a little after the first tap: hidden again
    EXPECT_FALSE(bubble->emotebubble->activeSelf());
    EXPECT_TRUE(bubble->touchable);
    EXPECT_EQ(bubble->emotebubble->transform.position, (Vec3{1, 2, 0}));
    EXPECT_EQ(bubble->emotebubble->transform.rotation, (Vec3{45, 45, 0}));
    EXPECT_FLOAT_EQ(bubble->bubblePicture->color.a, 0);
    t.seconds(0.8);  // 4 s
    tapPet();
    EXPECT_EQ(clicks(), 2);
    EXPECT_TRUE(bubble->emotebubble->activeSelf());
}

TEST_F(HomeCare, TappingTheSleepingPetDoesNothing) {
    open();
    home->sleepButton();
    t.seconds(0.5);
    // Cleared only after half a second of sleep, so sounds from going to bed do not count against
    // the tap.
    t.audio.clear();
    tapPet();
    t.seconds(0.5);
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(bubble->emotebubble->activeSelf());
    // Still touchable means that the tap was never taken at all; a tap that had been taken would
    // have locked the bubble for some seconds.
    EXPECT_TRUE(bubble->touchable);
    EXPECT_TRUE(t.audio.events().empty());
}

TEST_F(HomeCare, ATapBesideThePetDoesNothing) {
    open();
    Vec2 beside = petPoint(rooms->petCapsuleCollider);
    beside.x += 200;
    t.touchAt(beside);
    EXPECT_EQ(clicks(), 0);
}

// ---- Touches that a panel, a button or a food takes ----

// What lies over the pet, how it comes up, and how it goes again (for the same tap on the pet).
enum class Over { ShopBuyButton, ShopPanel, NoticeDimmer, CoinsNotice, Carousel, CarouselFood, Food };
// The cover is given by name because the object may not exist yet when the case is built:
// draggableApple appears only once cover() has taken it out of the fridge.
struct CoverCase {
    const char* what;
    Over over;
    const char* cover;  // the object pressed
};

// cover() and uncover() are a pair: each way of covering the pet needs its matching way back, or
// the second half of the test taps the cover again.
class HomePetBehind : public HomeCare, public ::testing::WithParamInterface<CoverCase> {
protected:
    // Puts the game into the state where the chosen object lies over the pet. The kitchen cases
    // change room first, so the pet's mouth is the area to be hidden there.
    void cover(Over over) {
        switch (over) {
            case Over::ShopBuyButton:
            case Over::ShopPanel:
                goToRoom(2);
                fridge->OpenShop();
                break;
            case Over::NoticeDimmer:
                home->openEnergyDrinkShop(1);
                break;
            case Over::CoinsNotice:
                // The test sets 60 coins, far short of the price, so the purchase brings up the
                // notice and not a drink.
                home->BuyingFood(8);  // 500 coins: the notice of what is missing
                break;
            case Over::Carousel:
            case Over::CarouselFood: {
                goToRoom(2);
                // In the kitchen only the pet's mouth takes a touch; the carousel is moved up over it.
                GameObject& panel = *scene->find("carouselpanel");
                // Screen y grows downward, so this is positive when the panel lies below the
                // mouth.
                const float up = uiScreenCenter(panel).y - screenOf({petMouth().x, petMouth().y, 0}).y;
                // One screen pixel is two reference pixels, hence the factor 2: a panel 100 px too
                // low is raised by 200 reference pixels, which puts its centre on the mouth.
                panel.rect->anchoredPosition.y += 2 * up;  // reference pixels, y up
                break;
            }
            case Over::Food: {
                goToRoom(2);
                fridge->OnClickFood(0);
                t.frames(1);
                // A food the pet does not take, so it stays where it lies: on the pet's mouth.
                GameObject* held = foodsOut().at(0);
                // With its tag changed the food is no longer something to eat; otherwise contact
                // with the mouth would start a meal or a refusal and the cover would be gone
                // before the tap.
                held->tag = "prop";
                held->setWorldPosition({petMouth().x, petMouth().y, -1});
                break;
            }
        }
        t.frames(2);
    }
    // Undoes cover() by the game's own closing calls, so that the second tap meets the pet in an
    // ordinary state.
    void uncover(Over over) {
        switch (over) {
            case Over::ShopBuyButton:
            case Over::ShopPanel: fridge->CloseShop(); break;
            case Over::NoticeDimmer: home->closeEnergyDrinkShop(); break;
            case Over::CoinsNotice: home->closeCoinShop2(); break;
            case Over::Carousel:
            case Over::CarouselFood:
                // The carousel shows again on the next frame: the tap goes in before it.
                fridge->foodCanvas->setActive(false);
                // Leaves before the two frames at the end, which would bring the carousel back
                // over the mouth ahead of the tap.
                return;
            case Over::Food: foodsOut().at(0)->get<home::dragdrop>()->giveBack(); break;
        }
        t.frames(2);
    }
    // A world position, for placing objects on the mouth; petPoint() gives the screen position of
    // the same spot for touches.
    Vec2 petMouth() {
        const Collider* mouth = rooms->petCircleCollider;
        return mouth->gameObject().worldMatrix().apply(mouth->offset);
    }
};

// Taps the same screen point twice, first with the cover there and then without it. The second tap
// is the control: it shows that the point really belongs to the pet, so the silence of the first
// was the cover's doing.
TEST_P(HomePetBehind, ATouchTheCoverTakesNeverReachesThePet) {
    const auto& c = GetParam();
    // Enough for the chocolate that one case buys, and too little for the 500-coin drink that
    // brings up the coins notice.
    infos.moneyinfo = 60;
    open();  // clean, fed and rested: a tap on the pet would laugh
    cover(c.over);
    GameObject* over = scene->find(c.cover);
    ASSERT_TRUE(over && over->activeInHierarchy()) << c.cover;
    // Looked up while the cover is in place, since the search needs to see what a press would hit.
    // A cover that misses the pet stops the case here, as its tap would prove nothing.
    auto at = pointOverThePet(*over);
    ASSERT_TRUE(at) << c.cover << " lies over no part of the pet";
    const int chocolate = stock(4), apples = stock(0);
    t.audio.clear();
    tapAt(*at);
    // Well within the 3 s that a bubble lives, so one started by mistake would still be showing
    // and still be locked.
    t.seconds(1.2);
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(bubble->emotebubble->activeSelf());
    EXPECT_TRUE(bubble->touchable);
    EXPECT_EQ(plays("laughSound1") + plays("laughSound2"), 0);
    // What the touch was for still happened.
    if (c.over == Over::ShopBuyButton) {
        EXPECT_EQ(stock(4), chocolate + 1) << "the chocolate is bought";
    }
    if (c.over == Over::CarouselFood) {
        EXPECT_EQ(stock(0), apples - 1) << "the apple is taken out";
    }

    // With the cover gone, the same touch is the pet's.
    if (GameObject* out = c.over == Over::CarouselFood ? fridge->liveFood() : nullptr) {
        // The tap on the carousel entry took an apple out, and that apple might now lie over the
        // point; it goes back so that it cannot take the second tap.
        out->get<home::dragdrop>()->giveBack();
        t.frames(1);
    }
    uncover(c.over);
    // Checked again because the pet may have moved since the point was chosen.
    ASSERT_TRUE(onThePet(*at));
    tapAt(*at);
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(bubble->emotebubble->activeSelf());
}

// The number in a buy button's name is the food kind: foodShopBuy4 is the button that raises
// stock(4), the chocolate.
INSTANTIATE_TEST_SUITE_P(
    Home, HomePetBehind,
    ::testing::Values(CoverCase{"food shop buy button", Over::ShopBuyButton, "foodShopBuy4"},
                      CoverCase{"food shop panel", Over::ShopPanel, "foodshoppanel"},
                      // The energy notice's card hangs under the status panel, clear of the pet; its
                      // dimmed layer is what covers the pet.
                      CoverCase{"the notices dimmer", Over::NoticeDimmer, "coinshopDimmer"},
                      CoverCase{"coins notice", Over::CoinsNotice, "coinshoppanel2"},
                      CoverCase{"carousel", Over::Carousel, "carouselpanel"},
                      CoverCase{"carousel food", Over::CarouselFood, "appleButton"},
                      CoverCase{"food out of the fridge", Over::Food, "draggableApple"}),
    caseName<CoverCase>);

// The same idea as for the pet, with a chest: one point is tapped behind the notice and then in
// the open.
TEST_F(HomeCare, AChestBehindTheEnergyNoticeStaysShut) {
    open();
    goToRoom(3);
    auto* box = scene->find("chestobject")->get<chests::chests>();
    t.frames(1);
    // A chest that is not ready would stay shut for its own reasons, and the first half would pass
    // without testing the notice.
    ASSERT_TRUE(box->stReady);
    home->openEnergyDrinkShop(1);
    t.frames(1);
    Vec2 chest = screenOf(box->stChest->worldPosition());
    ASSERT_NE(t.engine().uiElementAt(chest), nullptr) << "the notice's dimmer lies over the chest";
    t.audio.clear();
    tapAt(chest);
    t.seconds(0.5);
    EXPECT_EQ(plays("chestopenSound"), 0);
    EXPECT_FALSE(scene->find("rewardcanvas")->activeSelf());
    home->closeEnergyDrinkShop();
    t.frames(1);
    tapAt(chest);
    EXPECT_EQ(plays("chestopenSound"), 1) << "and opens to the same tap once the notice is gone";
}

// ---- The carousel ----

struct CarouselCase {
    const char* what;
    // Only the kinds with a count above zero become entries. The counter text is that of the first
    // entry, which is the one showing when the kitchen opens.
    data::foodcount stock;
    std::vector<std::string> entries;
    const char* counter;
    bool arrows;
};

class HomeCarousel : public HomeCare, public ::testing::WithParamInterface<CarouselCase> {};

// The starting carousel follows the order of the food kinds and ends with "+", whatever the player
// owns; with an empty fridge "+" is the sole entry, and then the arrows are hidden.
TEST_P(HomeCarousel, OffersTheKindsInStockInFoodOrderThenPlus) {
    const auto& c = GetParam();
    food = c.stock;
    open();
    goToRoom(2);
    EXPECT_TRUE(scene->find("foodCanvas")->activeInHierarchy());
    EXPECT_EQ(carousel(), c.entries);
    // The number includes the "+" entry, so apple and banana give 3 and an empty fridge gives 1.
    EXPECT_EQ(fridge->ownedFoodType, static_cast<int>(c.entries.size()));
    EXPECT_EQ(fridge->presentFood, 0);
    EXPECT_TRUE(fridge->foodbuttons[0]->activeInHierarchy());
    EXPECT_EQ(fridge->foodCounter->text, c.counter);
    EXPECT_EQ(scene->find("foodshowroom.Lbut")->activeInHierarchy(), c.arrows);
    EXPECT_EQ(scene->find("foodshowroom.Rbut")->activeInHierarchy(), c.arrows);
    int shownEntries = 0;
    for (auto* o : fridge->foodbuttons) shownEntries += o->activeSelf() ? 1 : 0;
    EXPECT_EQ(shownEntries, 1) << "one entry at a time";
}

// The row with all nine fills the record by position, in the order of its entries: eight kinds
// with one piece each and four energy drinks. Its counter reads 1 because the apple shows first.
INSTANTIATE_TEST_SUITE_P(
    Home, HomeCarousel,
    ::testing::Values(
        CarouselCase{"apple and banana", {.applecount = 2, .bananacount = 1}, {"appleButton", "bananaButton", "foodPlus"}, "2", true},
        CarouselCase{"no food", {}, {"foodPlus"}, "no food!", false},
        CarouselCase{"drink and watermelon",
                     {.watermeloncount = 3, .energydrinkcount = 1},
                     {"watermelonButton", "energydrinkButton", "foodPlus"},
                     "3",
                     true},
        CarouselCase{"all nine",
                     {1, 1, 1, 1, 1, 1, 1, 1, 4},
                     {"appleButton", "watermelonButton", "avokadoButton", "bananaButton", "chocolateButton",
                      "cakeButton", "pizzaButton", "burgerButton", "energydrinkButton", "foodPlus"},
                     "1",
                     true}),
    caseName<CarouselCase>);

// With two kinds and "+" the positions are 0, 1 and 2. Left from 0 wraps to 2, and right from 2
// wraps back to 0; the "+" entry shows no count.
TEST_F(HomeCare, ArrowsGoRoundTheCarousel) {
    open();  // apple 2, banana 1
    goToRoom(2);
    press("foodshowroom.Lbut");  // from apple to the last entry
    EXPECT_TRUE(t.log.contains("left tıklandı"));
    EXPECT_EQ(fridge->presentFood, 2);
    EXPECT_TRUE(fridge->foodPlus->activeSelf());
    EXPECT_FALSE(scene->find("appleButton")->activeSelf());
    EXPECT_EQ(fridge->foodCounter->text, "");
    press("foodshowroom.Rbut");  // from "+" round to apple
    EXPECT_TRUE(t.log.contains("right tıklandı"));
    EXPECT_EQ(fridge->presentFood, 0);
    EXPECT_FALSE(fridge->foodPlus->activeSelf());
    EXPECT_EQ(fridge->foodCounter->text, "2");
    press("foodshowroom.Rbut");
    EXPECT_EQ(fridge->presentFood, 1);
    EXPECT_TRUE(scene->find("bananaButton")->activeSelf());
    EXPECT_EQ(fridge->foodCounter->text, "1");
}

TEST_F(HomeCare, TakingTheOnlyBananaTakesItOffTheCarousel) {
    open();
    goToRoom(2);
    // Only the showing entry can be touched, so the banana at position 1 is brought up before its
    // centre is worked out.
    fridge->OnClickRightButton();
    t.frames(1);
    Vec2 entry = uiScreenCenter(*scene->find("bananaButton"));
    t.touchAt(entry);
    t.frames(1);
    EXPECT_EQ(stock(3), 0);
    EXPECT_EQ(savedCount(3), 0);
    ASSERT_EQ(foodsOut().size(), 1u);
    GameObject* banana = foodsOut()[0];
    EXPECT_EQ(banana->name(), "draggableBanana");
    EXPECT_EQ(fridge->liveFood(), banana);
    Vec3 at = banana->worldPosition();
    // A food taken by a tap appears somewhere within the fridge's limits, so the test checks the
    // range and not one place.
    EXPECT_GE(at.x, fridge->minX);
    EXPECT_LE(at.x, fridge->maxX);
    EXPECT_GE(at.y, fridge->minY);
    EXPECT_LE(at.y, fridge->maxY);
    EXPECT_EQ(carousel(), (std::vector<std::string>{"appleButton", "foodPlus"}));
    // The position stays at 1 while the entry there is removed, so "+", which was at 2, moves up
    // into it and is the one showing.
    EXPECT_EQ(fridge->presentFood, 1);
    EXPECT_TRUE(fridge->foodPlus->activeSelf());
    EXPECT_EQ(fridge->foodCounter->text, "");
}

// A new kind does not go into the kind order of the starting list: it is appended, so the cake
// stands behind "+" for the rest of the visit.
TEST_F(HomeCare, AKindBoughtLaterComesBehindPlus) {
    food = {.applecount = 1};
    infos.moneyinfo = 60;
    open();
    goToRoom(2);
    EXPECT_EQ(carousel(), (std::vector<std::string>{"appleButton", "foodPlus"}));
    fridge->OpenShop();
    t.frames(1);
    EXPECT_FALSE(scene->find("foodCanvas")->activeSelf());
    EXPECT_TRUE(scene->find("foodShopCanvas")->activeInHierarchy());
    Vec2 buy = uiScreenCenter(*scene->find("foodShopBuy5"));  // a cake
    t.touchAt(buy);
    // The cake costs 15, so 60 coins become 45, and the shop's own label follows at once.
    EXPECT_EQ(keeper->infos.moneyinfo, 45);
    EXPECT_EQ(fridge->moneyText->text, "45");
    fridge->CloseShop();
    t.frames(1);
    EXPECT_TRUE(scene->find("foodCanvas")->activeInHierarchy());
    EXPECT_EQ(carousel(), (std::vector<std::string>{"appleButton", "foodPlus", "cakeButton"}));
    EXPECT_EQ(fridge->ownedFoodType, 3);
}

// ---- Feeding ----

struct FeedCase {
    const char* what;
    int kind;
    int fullness, energy;
    // When the food is refused, the two values after it equal those before it, and the piece
    // returns to the stock.
    bool eaten;
    int fullnessAfter, energyAfter;
};

class HomeFeeding : public HomeCare, public ::testing::WithParamInterface<FeedCase> {};

// Contact alone decides the outcome, with the finger still down: grabAndMove() ends on the mouth
// without a release. The food is then either gone at once or already flying back.
TEST_P(HomeFeeding, AFoodDraggedOntoThePetIsEatenOrRefused) {
    const auto& c = GetParam();
    food = {.applecount = 2, .energydrinkcount = 2};
    infos.hungerinfo = c.fullness;
    infos.energyinfo = c.energy;
    open();
    goToRoom(2);
    EXPECT_TRUE(rooms->petCircleCollider->enabled);
    fridge->OnClickFood(c.kind);
    t.frames(1);
    ASSERT_EQ(foodsOut().size(), 1u);
    GameObject* out = foodsOut()[0];
    // The id is kept because an eaten food may have been deleted by the time it is checked;
    // findById() then gives null, where a stored pointer would dangle.
    ObjectId id = out->id();
    // Taken before the drag, which lasts seven frames, so the hunger clock's new start must lie
    // within a second of it.
    LocalDateTime contact = t.clock.now();
    grabAndMove(screenOf(out->worldPosition()), petPoint(rooms->petCircleCollider));

    GameObject* still = scene->findById(id);
    EXPECT_EQ(refusals(), c.eaten ? 0 : 1);
    if (c.eaten) {
        EXPECT_TRUE(still == nullptr || still->destroyed()) << "an eaten food is gone at once";
    } else {
        // A refused food leaves the pet's face: it flies into the fridge, whatever the finger
        // still holding it does, and is back in the stock when it gets there.
        ASSERT_TRUE(still != nullptr && !still->destroyed());
        EXPECT_TRUE(still->get<home::dragdrop>()->goingBack());
        const Vec2 fridgeAt = scene->find("fridge")->worldPosition().xy();
        // Distance in the plane only; depth plays no part in whether the food gets nearer.
        auto toFridge = [&](GameObject* o) { return (o->worldPosition().xy() - fridgeAt).length(); };
        float last = toFridge(still);
        Vec2 finger = petPoint(rooms->petCircleCollider);
        int frames = 0;
        // The loop ends when the food disappears, so `last` holds its distance in the final frame
        // it was seen. If the food never arrives, `frames` ends at 60 and the check below for
        // fewer than 45 fails.
        for (; frames < 60; ++frames) {
            finger.x += 3;  // the finger wanders on over the pet
            t.engine().input().pointerMove(finger);
            t.frames(1);
            GameObject* o = scene->findById(id);
            if (!o || o->destroyed()) break;
            // The distance may never grow, even though the finger moves 3 px further each frame;
            // the small allowance is for rounding.
            EXPECT_LE(toFridge(o), last + 1e-4f) << "frame " << frames << ": on its way to the fridge";
            last = toFridge(o);
        }
        EXPECT_LT(frames, 45) << "the flight is short";
        EXPECT_LT(last, 0.6f) << "it ends in the fridge";
        // Checked before the finger lifts: the return to the stock does not wait for the release.
        EXPECT_EQ(stock(c.kind), 2) << "back in the stock";
        EXPECT_EQ(savedCount(c.kind), 2);
    }
    // The finger stays over the pet through this wait, so a second meal or refusal by the same
    // gesture would show in the counts below.
    t.seconds(1.1);
    release(petPoint(rooms->petCircleCollider));
    EXPECT_EQ(keeper->infos.hungerinfo, c.fullnessAfter);
    EXPECT_EQ(keeper->infos.energyinfo, c.energyAfter);
    EXPECT_EQ(savedInfos().hungerinfo, c.fullnessAfter);
    EXPECT_EQ(savedInfos().energyinfo, c.energyAfter);
    // The stock starts at 2 and taking one out already makes it 1. Eating therefore leaves it at
    // 1, and a refusal puts it back to 2.
    EXPECT_EQ(stock(c.kind), c.eaten ? 1 : 2) << (c.eaten ? "taken out of the fridge and eaten" : "given back");
    EXPECT_EQ(savedCount(c.kind), c.eaten ? 1 : 2);
    EXPECT_EQ(plays(c.kind == 8 ? "drinkSound" : "eatSound"), c.eaten ? 1 : 0);
    EXPECT_TRUE(foodsOut().empty()) << "nothing is left on the pet's face";
    EXPECT_EQ(fridge->liveFood(), nullptr);
    if (c.eaten) {
        EXPECT_EQ(home->foodSprite->sprite, home->foodsprites[static_cast<size_t>(c.kind)]);
    }
    // A meal restarts the hunger clock from the moment of eating; a drink leaves it stopped.
    bool restarted = c.eaten && c.kind != 8;
    // The flag is stored as the text "true" or "false", not as a boolean.
    EXPECT_EQ(savedInfos().countinghungerboolinfo, restarted ? "true" : "false");
    if (restarted) {
        auto started = platform::parseTimestampText(savedInfos().increaseTime1Hunger);
        ASSERT_TRUE(started);
        EXPECT_LE(platform::secondsBetween(contact, *started), 1);
    }
}

// An apple adds 5 and stops at 100, so 95 and 99 both end at 100. Whether a food is refused
// depends only on the need it serves: a full pet still takes a drink at energy 40, and a rested
// one still takes an apple.
INSTANTIATE_TEST_SUITE_P(Home, HomeFeeding,
                         ::testing::Values(FeedCase{"apple at 95", 0, 95, 50, true, 100, 50},
                                           FeedCase{"apple at 100", 0, 100, 50, false, 100, 50},
                                           FeedCase{"apple at 99 with full energy", 0, 99, 100, true, 100, 100},
                                           FeedCase{"drink at 40", 8, 60, 40, true, 60, 100},
                                           FeedCase{"drink at 100", 8, 60, 100, false, 60, 100},
                                           FeedCase{"drink at 40 when full", 8, 100, 40, true, 100, 100}),
                         caseName<FeedCase>);

// A refused food on its way into the fridge is given back once, however its flight ends.
class HomeRefusedFlightCut : public HomeCare, public ::testing::WithParamInterface<bool> {};

// The flight is interrupted halfway, by leaving the room or by taking a banana. Both also give
// back the food that is out, so the apples must end at 2 and not at 3, which a second return when
// the flight ends would make.
TEST_P(HomeRefusedFlightCut, GivesTheFoodBackOnce) {
    const bool leave = GetParam();
    infos.hungerinfo = 100;
    food = {.applecount = 2, .bananacount = 1};
    open();
    goToRoom(2);
    fridge->OnClickFood(0);
    t.frames(1);
    ASSERT_EQ(foodsOut().size(), 1u);
    grabAndMove(screenOf(foodsOut()[0]->worldPosition()), petPoint(rooms->petCircleCollider));
    release(petPoint(rooms->petCircleCollider));
    ASSERT_EQ(foodsOut().size(), 1u);
    ASSERT_TRUE(foodsOut()[0]->get<home::dragdrop>()->goingBack());
    if (leave)
        rooms->OnClickLeftButton();
    else
        fridge->OnClickFood(3);
    // Longer than a whole flight, which takes under 45 frames, so a late second return would have
    // happened by now.
    t.seconds(1.0);
    EXPECT_EQ(stock(0), 2);
    EXPECT_EQ(savedCount(0), 2);
    // Leaving touches no banana. Taking one uses up the single banana, which then stays out as the
    // only food in the room.
    EXPECT_EQ(stock(3), leave ? 1 : 0);
    EXPECT_EQ(foodsOut().size(), leave ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Home, HomeRefusedFlightCut, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "LeavingTheKitchen" : "TakingAnotherFood"; });

TEST_F(HomeCare, PullingAFoodOffItsEntryTakesItOutAndCarriesItOn) {
    open();  // apple 2, banana 1; fullness 80
    goToRoom(2);
    GameObject* entry = scene->find("appleButton");
    const Vec2 from = uiScreenCenter(*entry);
    const Vec2 mouth = petPoint(rooms->petCircleCollider);
    t.engine().input().pointerDown(from);
    t.frames(1);
    // Up and off the entry, a few pixels a frame.
    const Vec2 at = pullUpOff(from);
    ASSERT_EQ(foodsOut().size(), 1u) << "out as soon as the finger leaves the entry";
    EXPECT_FALSE(uiContains(*entry, screenToReference(at)));
    EXPECT_LT(from.y - at.y, 80) << "the entry is not that tall";
    GameObject* apple = foodsOut()[0];
    EXPECT_EQ(apple->name(), "draggableApple");
    EXPECT_EQ(fridge->liveFood(), apple);
    EXPECT_EQ(stock(0), 1);
    EXPECT_EQ(savedCount(0), 1);
    Vec2 under = screenOf(apple->worldPosition());
    EXPECT_NEAR(under.x, at.x, 1);
    EXPECT_NEAR(under.y, at.y, 1);
    // The same gesture carries it on, onto the mouth: eaten.
    for (int i = 1; i <= 10 && !foodsOut().empty(); ++i) {
        float k = static_cast<float>(i) / 10;
        t.engine().input().pointerMove({at.x + (mouth.x - at.x) * k, at.y + (mouth.y - at.y) * k});
        t.frames(1);
        if (!foodsOut().empty()) {
            Vec2 now = screenOf(foodsOut()[0]->worldPosition());
            EXPECT_NEAR(now.x, at.x + (mouth.x - at.x) * k, 1) << "under the finger";
        }
    }
    EXPECT_TRUE(foodsOut().empty());
    t.seconds(1.1);
    EXPECT_EQ(plays("eatSound"), 1);
    release(mouth);
    EXPECT_EQ(keeper->infos.hungerinfo, 85);
    EXPECT_EQ(stock(0), 1) << "one apple, and no second one from a click";
    EXPECT_TRUE(foodsOut().empty());
}

// Closing the game with a food still under the finger gives it back to the fridge, as closing it
// with a food lying in the room does.
TEST_F(HomeCare, AFoodStillHeldWhenTheGameClosesGoesBackToTheFridge) {
    open();  // apple 2
    goToRoom(2);
    const Vec2 from = uiScreenCenter(*scene->find("appleButton"));
    t.engine().input().pointerDown(from);
    t.frames(1);
    pullUpOff(from);
    ASSERT_EQ(foodsOut().size(), 1u);
    ASSERT_EQ(savedCount(0), 1);
    t.engine().notifyApplicationQuit();
    EXPECT_EQ(savedCount(0), 2) << "the held apple is the fridge's again";
}

// The opposite of pulling: a small slip of the finger, 14 px across and 12 px up, stays on the
// entry. Nothing comes out until the release, which then counts as a click and places the food
// within the fridge's limits.
TEST_F(HomeCare, AFingerThatStaysOnTheEntryStillTaps) {
    open();
    goToRoom(2);
    const Vec2 from = uiScreenCenter(*scene->find("appleButton"));
    t.engine().input().pointerDown(from);
    t.frames(1);
    t.engine().input().pointerMove({from.x + 14, from.y - 12});
    t.frames(1);
    EXPECT_TRUE(foodsOut().empty()) << "still on the entry: nothing out yet";
    release({from.x + 14, from.y - 12});
    t.frames(1);
    ASSERT_EQ(foodsOut().size(), 1u);
    Vec3 at = foodsOut()[0]->worldPosition();
    EXPECT_GE(at.x, fridge->minX);
    EXPECT_LE(at.x, fridge->maxX);
    EXPECT_EQ(stock(0), 1);
}

struct LetGoCase {
    const char* what;
    // Ignored when `over` names an object; the centre of that object is looked up once the kitchen
    // is open.
    Vec2 at;             // where the finger lets go (screen px); over an object's centre when `over` is set
    const char* over;
    bool backInTheFridge;
};

class HomeLetGo : public HomeCare, public ::testing::WithParamInterface<LetGoCase> {};

// The banana is the only one, so taking it removes its entry and giving it back must restore one.
// A wrong return would show in the stock, in the save file or in the carousel.
TEST_P(HomeLetGo, AFoodLetGoWhereItCannotBeSeenGoesBackToTheFridge) {
    const auto& c = GetParam();
    open();
    goToRoom(2);
    fridge->OnClickFood(3);  // the only banana
    t.frames(1);
    ASSERT_EQ(foodsOut().size(), 1u);
    const Vec2 to = c.over ? uiScreenCenter(*scene->find(c.over)) : c.at;
    // Twelve steps make a slower drag than the usual six, so the food passes through more places
    // on its way.
    grabAndMove(screenOf(foodsOut()[0]->worldPosition()), to, 12);
    release(to);
    t.frames(1);
    EXPECT_EQ(foodsOut().empty(), c.backInTheFridge);
    EXPECT_EQ(stock(3), c.backInTheFridge ? 1 : 0);
    EXPECT_EQ(savedCount(3), c.backInTheFridge ? 1 : 0);
    if (c.backInTheFridge) {
        EXPECT_EQ(fridge->liveFood(), nullptr);
        // The returned banana counts as a new kind and is appended, so it now stands behind "+".
        EXPECT_EQ(carousel(), (std::vector<std::string>{"appleButton", "foodPlus", "bananaButton"}));
        // Taken again and put back once more: the count stays right.
        fridge->OnClickFood(3);
        t.frames(1);
        // Leaving the kitchen gives it back a second time, by another route; the stock must be 1
        // again and not 2.
        rooms->OnClickLeftButton();
        t.frames(2);
        EXPECT_EQ(stock(3), 1);
    } else {
        ASSERT_EQ(foodsOut().size(), 1u);
        EXPECT_EQ(fridge->liveFood(), foodsOut()[0]);
        // Neither sound may have played, or the food could have been eaten or refused on the way
        // and the result would say nothing about letting go.
        EXPECT_EQ(refusals() + plays("eatSound"), 0) << "it went nowhere near the pet";
    }
}

INSTANTIATE_TEST_SUITE_P(Home, HomeLetGo,
                         ::testing::Values(LetGoCase{"below the window", {300, 1010}, nullptr, true},
                                           LetGoCase{"left of the window", {-40, 400}, nullptr, true},
                                           LetGoCase{"above the window", {200, -5}, nullptr, true},
                                           LetGoCase{"on the navigation bar", {}, "gamesButton", true},
                                           LetGoCase{"on the carousel", {}, "carouselpanel", true},
                                           // Its middle in reach, but nearly all of it behind the panel.
                                           LetGoCase{"just above the status panel", {270, 4}, nullptr, true},
                                           LetGoCase{"in the status panel's corner", {3, 4}, nullptr, true},
                                           LetGoCase{"in the room", {150, 300}, nullptr, false},
                                           LetGoCase{"just under the status panel", {150, 150}, nullptr, false},
                                           LetGoCase{"at the window's very edge", {0, 560}, nullptr, false}),
                         caseName<LetGoCase>);

// Checks the running game and the file separately: taking the apple saves 1 at once, and leaving
// must save 2 again.
TEST_F(HomeCare, LeavingTheKitchenGivesTheFoodBack) {
    open();
    goToRoom(2);
    fridge->OnClickFood(0);
    t.frames(1);
    EXPECT_EQ(stock(0), 1);
    EXPECT_EQ(savedCount(0), 1);
    ASSERT_EQ(foodsOut().size(), 1u);
    rooms->OnClickLeftButton();
    t.frames(2);
    EXPECT_TRUE(foodsOut().empty());
    EXPECT_EQ(fridge->liveFood(), nullptr);
    EXPECT_EQ(stock(0), 2);
    EXPECT_EQ(savedCount(0), 2);
    EXPECT_FALSE(scene->find("foodCanvas")->activeSelf());
}

// At most one food is out at a time, so taking the banana first returns the apple to the stock and
// to the file.
TEST_F(HomeCare, TakingASecondFoodGivesTheFirstBack) {
    open();
    goToRoom(2);
    fridge->OnClickFood(0);
    t.frames(1);
    fridge->OnClickFood(3);
    t.frames(1);
    ASSERT_EQ(foodsOut().size(), 1u);
    EXPECT_EQ(foodsOut()[0]->name(), "draggableBanana");
    EXPECT_EQ(fridge->liveFood(), foodsOut()[0]);
    EXPECT_EQ(stock(0), 2);
    EXPECT_EQ(stock(3), 0);
    EXPECT_EQ(savedCount(0), 2);
    EXPECT_EQ(savedCount(3), 0);
}

// Taking the banana has already saved a count of 0, so without the return at quitting it would be
// lost to the next start. For that reason the file is what gets checked here.
TEST_F(HomeCare, QuittingWithAFoodOutGivesItBack) {
    open();
    goToRoom(2);
    fridge->OnClickFood(3);
    t.frames(1);
    EXPECT_EQ(savedCount(3), 0);
    t.engine().notifyApplicationQuit();
    EXPECT_EQ(savedCount(3), 1);
}

// ---- Washing ----

class HomeWashing : public HomeCare {
protected:
    // Passes the options on so that a derived fixture can change the soap's tuning.
    explicit HomeWashing(testing::TestGameOptions o = {}) : HomeCare(std::move(o)) {}
    // Worked out at each call, since the soap moves while it is held and while it glides back.
    Vec2 soapPoint() { return screenOf(soap->gameObject().worldPosition()); }
    Vec2 petBody() { return petPoint(rooms->petCapsuleCollider); }
    // Holds the soap where it is for up to `frames` frames, or until the pet is clean; the frames held.
    int holdUntilClean(int frames) {
        // A frame runs before each check, so the smallest result is 1. A result equal to `frames`
        // can mean clean on the last frame or still dirty; the caller has to look at isDirty.
        for (int i = 1; i <= frames; ++i) {
            t.frames(1);
            if (!home->isDirty) return i;
        }
        return frames;
    }
    // Grabs the soap and brings it onto the pet; the frames run after the first contact.
    int bringSoapOntoThePet() {
        // Counted from the present number of plays, so that the helper also works for a second
        // grab in the same test.
        int before = plays("bubblesSound");
        t.engine().input().pointerDown(soapPoint());
        t.frames(1);
        // Jumps to the pet in a single move, so there are no places in between where contact could
        // come early.
        t.engine().input().pointerMove(petBody());
        for (int i = 0; i < 10; ++i) {
            t.frames(1);
            // The bubbles sound marks the contact. Returning in that same frame lets the caller
            // count the washing frames from zero.
            if (plays("bubblesSound") > before) return 0;
        }
        ADD_FAILURE() << "the soap never touched the pet";
        return 0;
    }
};

TEST_F(HomeWashing, ScrubbingTheDirtyPetCleansItInAbout138Frames) {
    infos.getdirtytimeinfo = kPast;
    open();
    goToRoom(1);
    ASSERT_TRUE(home->isDirty);
    EXPECT_FLOAT_EQ(soap->lerpTime, 1.0f);
    bringSoapOntoThePet();
    EXPECT_TRUE(home->anim->getBool("shower")) << "the dirty pet showers";
    int held = holdUntilClean(60);
    // The marks fade together, led by the head mark.
    const Color lead = markColor("headdirtyobject");
    // If each frame leaves 59/60 of the alpha, as the interrupted wash below checks for one frame,
    // 60 frames leave about 0.36 of a full mark. By the same sum about 0.1 is left after 138
    // frames, when the pet counts as clean.
    EXPECT_GT(lead.a, 0.2f);
    EXPECT_LT(lead.a, 0.5f);
    for (const char* mark : {"bodyupperdirtyobject", "arm2lowerdirtyobject", "leg1lowerdirtyobject"})
        EXPECT_TRUE(sameColor(markColor(mark), lead)) << mark;
    // Continues the same hold without letting go, so the two results add up to the length of the
    // whole wash.
    held += holdUntilClean(200);
    EXPECT_FALSE(home->isDirty);
    EXPECT_GE(held, 137);
    EXPECT_LE(held, 139);
    // The progress is set back to zero, ready for the next wash.
    EXPECT_FLOAT_EQ(soap->t, 0);
    EXPECT_FALSE(scene->find("headdirtyobject")->activeSelf());
    t.frames(1);
    EXPECT_TRUE(sameColor(markColor("leg1lowerdirtyobject"), soap->transparentColor)) << "the rest are invisible";
    // The next dirt time is one hour from the wash.
    LocalDateTime now = t.clock.now();
    // Adding 1 to the hour is enough here because the test opens at noon, so 12 becomes 13 and the
    // day stays the same. The numbers have no leading zeros, as in the saved text.
    std::string next = std::to_string(now.day) + "-" + std::to_string(now.month) + "-" + std::to_string(now.year) + " " +
                       std::to_string(now.hour + 1) + ":" + std::to_string(now.minute) + ":" +
                       std::to_string(now.second);
    EXPECT_EQ(keeper->infos.getdirtytimeinfo, next);
    EXPECT_EQ(savedInfos().getdirtytimeinfo, next);
    EXPECT_EQ(plays("bubblesSound"), 1);
    // Still clean a while later.
    release(petBody());
    t.seconds(5);
    EXPECT_FALSE(home->isDirty);
}

// One hour after washing on the leap day, not a day and an hour.
TEST_F(HomeWashing, WashedOnTheLeapDayTheNextDirtComesAnHourLater) {
    infos.getdirtytimeinfo = "29-2-2024 13:0:0";
    open({2024, 2, 29, 14, 0, 0});
    goToRoom(1);
    ASSERT_TRUE(home->isDirty);
    bringSoapOntoThePet();
    holdUntilClean(200);
    ASSERT_FALSE(home->isDirty);
    // Read before the release runs another frame, so it stays close to the moment the pet became
    // clean.
    const LocalDateTime washed = t.clock.now();
    release(petBody());
    auto next = home::parseDirtTime(savedInfos().getdirtytimeinfo);
    ASSERT_TRUE(next) << savedInfos().getdirtytimeinfo;
    // The saved text holds whole seconds, so up to a second may be lost against the clock.
    EXPECT_NEAR(platform::elapsedSeconds(washed, *next), 3600, 1) << savedInfos().getdirtytimeinfo;
    EXPECT_EQ(next->day, 29);

    // Sets the clock forward to a minute before the due time and then to the due time itself, with
    // two frames after each so that the scene can notice the change.
    t.clock.set(platform::addSeconds(*next, -60));
    t.frames(2);
    EXPECT_FALSE(home->isDirty) << "still clean a minute before";
    t.clock.set(*next);
    t.frames(2);
    EXPECT_TRUE(home->isDirty) << "dirty again an hour after the wash";
}

// Contact has two effects: bubbles on any pet, and the shower with its fading only on a dirty one.
// The saved dirt time must not move either, or touching a clean pet would put off its next dirt.
TEST_F(HomeWashing, TouchingTheCleanPetOnlyMakesBubbles) {
    open();
    goToRoom(1);
    bringSoapOntoThePet();
    EXPECT_EQ(plays("bubblesSound"), 1);
    EXPECT_FALSE(soap->bubbles->particles().empty()) << "bubbles";
    EXPECT_FALSE(home->anim->getBool("shower"));
    t.frames(200);  // long enough for a whole wash
    EXPECT_FALSE(home->anim->getBool("shower"));
    EXPECT_FALSE(home->isDirty);
    EXPECT_EQ(keeper->infos.getdirtytimeinfo, kFuture);
    EXPECT_EQ(savedInfos().getdirtytimeinfo, kFuture);
}

TEST_F(HomeWashing, AnInterruptedWashGoesOnFromTheColourReached) {
    infos.getdirtytimeinfo = kPast;
    open();
    goToRoom(1);
    bringSoapOntoThePet();
    // Up to 60 of the roughly 138 frames a wash takes, so the pet is visibly paler and still
    // dirty.
    holdUntilClean(60);
    release(petBody());
    t.seconds(2);  // the soap is back at its place
    EXPECT_EQ(soap->gameObject().transform.position, soap->soapBed);
    EXPECT_TRUE(home->isDirty);
    const float reached = markColor("headdirtyobject").a;
    // The progress is a separate value from the colour; both have to survive the release for the
    // wash to go on.
    const float progress = soap->t;
    EXPECT_GT(reached, 0.2f);
    EXPECT_LT(reached, 0.5f);
    EXPECT_GT(progress, 0.5f);
    t.seconds(1);
    EXPECT_FLOAT_EQ(markColor("headdirtyobject").a, reached) << "nothing fades without the soap";

    bringSoapOntoThePet();
    // The contact frame itself fades nothing. The first step comes one frame later and takes 1/60
    // of what is left, for example from 0.365 to 0.359.
    EXPECT_FLOAT_EQ(markColor("headdirtyobject").a, reached) << "the contact starts from the colour reached";
    t.frames(1);
    EXPECT_NEAR(markColor("headdirtyobject").a, reached * (1 - 1 / 60.0f), 1e-4);
    // The added 1 is the frame already run above. About 138 - 60 = 78 frames should be left, so
    // the limit of 90 leaves some room and still excludes a start from the beginning.
    int rest = holdUntilClean(200) + 1;
    EXPECT_FALSE(home->isDirty);
    EXPECT_LT(rest, 90) << "far less than a whole wash";
    EXPECT_NE(keeper->infos.getdirtytimeinfo, kPast);
}

// The room strip carries the soap in past the pet; only the player's own touch of it washes.
struct SoapArrivalCase {
    const char* what;
    int from;  // the room the player comes from
};

class HomeSoapArrival : public HomeWashing, public ::testing::WithParamInterface<SoapArrivalCase> {};

TEST_P(HomeSoapArrival, ComingIntoTheBathroomTouchesNothing) {
    infos.getdirtytimeinfo = kPast;
    open();
    goToRoom(GetParam().from);
    t.seconds(0.5);
    ASSERT_TRUE(home->isDirty);
    goToRoom(1);
    t.seconds(1);
    EXPECT_EQ(plays("bubblesSound"), 0);
    EXPECT_TRUE(soap->bubbles->particles().empty()) << "no bubbles";
    EXPECT_FALSE(home->anim->getBool("shower"));
    EXPECT_FLOAT_EQ(markColor("headdirtyobject").a, 1) << "nothing washed";
    EXPECT_FLOAT_EQ(soap->t, 0);
    EXPECT_EQ(soap->gameObject().transform.position, soap->soapBed);
    // Taken by the player, the same soap washes as ever.
    bringSoapOntoThePet();
    EXPECT_EQ(plays("bubblesSound"), 1);
    EXPECT_TRUE(home->anim->getBool("shower"));
}

INSTANTIATE_TEST_SUITE_P(Home, HomeSoapArrival,
                         ::testing::Values(SoapArrivalCase{"from the kitchen", 2}, SoapArrivalCase{"from the bedroom", 0}),
                         caseName<SoapArrivalCase>);

class HomeSoapGlide : public HomeWashing {
protected:
    // A glide of exactly 1 s makes the frame count readable as the fraction done: frame 15 of 60
    // is a quarter.
    HomeSoapGlide() : HomeWashing({.tuningOverride = R"({"dragdropsoap":{"timeGoingBed":1.0}})"}) {}
};

// The glide eases from the current position, not from the point of release: each frame takes the
// smoothstep share of the distance still left. The soap therefore gets home faster than a plain
// smoothstep would, but reaches its place exactly only at the end.
TEST_F(HomeSoapGlide, AReleasedSoapArrivesExactlyAfterTimeGoingBed) {
    open();
    goToRoom(1);
    ASSERT_FLOAT_EQ(soap->timeGoingBed, 1.0f);
    const Vec3 bed = soap->soapBed;
    // Far from the pet and from its place: the top left of the screen.
    grabAndMove(soapPoint(), {90, 150});
    Vec3 far = soap->gameObject().transform.position;
    // Makes sure there is a real distance to glide, since the checks below measure fractions of
    // it.
    ASSERT_GT(std::abs(far.x - bed.x) + std::abs(far.y - bed.y), 2.0f);
    release({90, 150});  // the release frame: 1/60 s of glide
    float distance = std::hypot(far.x - bed.x, far.y - bed.y);
    Vec3 p = soap->gameObject().transform.position;
    // At 1/60 s the smoothstep share is about 3/3600, or 0.08 % of the way, far below the 1 %
    // allowed; a steady glide would already have covered 1.7 %.
    EXPECT_LT(std::hypot(p.x - far.x, p.y - far.y), 0.01f * distance) << "it eases in";
    // Each frame moves the smoothstep share of what is left: after a quarter of a second 39 % is left.
    t.frames(14);
    // With the release frame this is frame 15, at 0.25 s. Multiplying the shares left by frames 1
    // to 15 gives about 0.387, where a plain smoothstep would still have 0.84 of the way to go.
    p = soap->gameObject().transform.position;
    EXPECT_NEAR(std::hypot(p.x - bed.x, p.y - bed.y) / distance, 0.387, 0.01);
    // 1 + 14 + 45 = 60 frames. At the full time the share is 1, so the whole remaining distance is
    // taken and the position can be compared exactly.
    t.frames(45);  // 60/60 s: exactly at its place
    EXPECT_EQ(soap->gameObject().transform.position, bed);
    // Half a second more shows that the soap rests there and neither overshoots nor drifts.
    t.frames(30);
    EXPECT_EQ(soap->gameObject().transform.position, bed);
}

}  // namespace
}  // namespace pimbo
