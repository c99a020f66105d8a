// Layout faults a player would see, checked where the renderer puts things: labels against the
// pictures they sit on (measured as the text is laid out), the kitchen's carousel against the pet,
// the food shop against the room arrows, the energy notice's tail against the energy gauge, nearly
// empty bars against their tracks (read back pixel by pixel), and game 1's falling items against
// its clock bar; and every text of every scene and panel, in every language at both text sizes,
// inside its box and clear of the others.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/datas.h"
#include "data/preference_keys.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "games/game1/game1.h"
#include "home/changerooms.h"
#include "platform/local_time.h"
#include "platform/settings.h"
#include "platform/texts.h"
#include "scenes/scenes.h"
#include "services/rating_dialog.h"
#include "support/table_cases.h"
#include "support/test_game.h"
#include "support/ui_layout.h"

namespace pimbo {
namespace {

using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using testing::areaOf;
using testing::caseName;
using testing::inside;
using testing::overlaps;
using testing::PrintTo;
using testing::textRect;
using testing::uiRect;

// A scene of the real game, drawn (labels are measured by the renderer that draws them).
struct Shown {
    explicit Shown(const std::string& scene) : t({.render = true}) {
        scenes::registerScenes(t.engine());
        t.engine().loadScene(scene);
        t.frames(2);
    }
    engine::Scene& scene() { return *t.engine().activeScene(); }
    GameObject& find(const std::string& name) {
        GameObject* o = t.engine().find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    engine::Renderer& renderer() { return *t.engine().renderer(); }
    Rect text(const std::string& label) { return textRect(renderer(), find(label)); }
    void setText(const std::string& label, const std::string& text) { find(label).get<engine::Text>()->text = text; }
    void toRoom(int room) {
        for (int i = 0; i < room; ++i) {
            t.press("changerooms.Rbut");
            t.seconds(0.4);
        }
    }
    testing::TestGame t;
};

// ---- Labels on their pictures ----

enum class Where { Inside, Clear };
struct LabelCase {
    const char* what;
    const char* scene;
    const char* label;
    const char* picture;  // the element whose picture holds the area
    Vec2 art;             // that picture's size in its own pixels
    Rect area;            // from the picture's top left, y down
    Where where;
    std::function<void(Shown&)> before = {};
};

class LabelPlacement : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelPlacement, TextKeepsToItsPlace) {
    const LabelCase& c = GetParam();
    Shown s(c.scene);
    if (c.before) c.before(s);
    s.t.frames(1);
    Rect text = s.text(c.label);
    Rect area = areaOf(s.find(c.picture), c.art, c.area);
    ASSERT_GT(text.w, 0) << "the label shows a text";
    if (c.where == Where::Inside)
        EXPECT_TRUE(inside(text, area)) << c.label << " text " << text << " leaves " << area;
    else
        EXPECT_FALSE(overlaps(text, area)) << c.label << " text " << text << " runs into " << area;
}

// From the first food of the carousel, the left arrow leads round to the "+" entry.
void openFoodShop(Shown& s) {
    s.toRoom(2);
    s.t.press("foodshowroom.Lbut");
    s.t.press("foodPlus");
}
// Four of nine kinds in stock, so the counter shows a two-digit count on the carousel.
void kitchenWithTwelve(Shown& s) {
    s.toRoom(2);
    s.t.frames(1);
    s.setText("foodCounter", "12");
}
// The countdowns as long as they get (both chests just opened), under the chests in their room.
void longestCountdowns(Shown& s) {
    s.toRoom(3);
    auto& infos = data::datas::of(s.scene())->infos;
    infos.stchestDate = platform::toTimestampText(platform::addSeconds(s.t.clock.now(), 24 * 3600 - 1));
    infos.lechestDate = platform::toTimestampText(platform::addSeconds(s.t.clock.now(), 7 * 24 * 3600 - 1));
    s.t.frames(1);
    EXPECT_EQ(s.find("leTimer").get<engine::Text>()->text, "6d 23:59");
}

Rect whole(Vec2 art) { return {0, 0, art.x, art.y}; }

const LabelCase kLabelCases[] = {
    // The mini-game frame (game 1).
    {"keep-playing label between the arrow and the ad mark", "game1", "keepplaybuttonText", "keepplaybutton",
     {520, 170}, {150, 0, 220, 158}, Where::Inside},
    {"paused title clear of the pause mark", "game1", "pausepanelTitle", "pausepanelCard", {800, 900},
     {200, 66, 54, 68}, Where::Clear},
    {"paused title within the header", "game1", "pausepanelTitle", "pausepanelCard", {800, 900}, {20, 0, 760, 174},
     Where::Inside},
    {"tap to start in its well", "game1", "startgamepanelTap", "startgamepanelCard", {900, 760}, {200, 620, 500, 80},
     Where::Inside},
    {"help text clear of the tap well", "game1", "startgamepanelHelp", "startgamepanelCard", {900, 760},
     {200, 620, 500, 80}, Where::Clear},
    {"help text clear of the finger picture", "game1", "startgamepanelHelp", "startgamepanelCard", {900, 760},
     {330, 210, 240, 240}, Where::Clear},
    // The food shop and the carousel.
    {"shop title clear of the coin", "homescene", "foodShopTitle", "foodShopCoinIcon", {110, 110}, whole({110, 110}),
     Where::Clear, openFoodShop},
    {"shop title within the header", "homescene", "foodShopTitle", "foodshoppanel", {1000, 1400}, {30, 20, 940, 190},
     Where::Inside, openFoodShop},
    {"shop coins clear of the close button", "homescene", "foodshowroom.moneyText", "foodShopClose", {130, 130},
     whole({130, 130}), Where::Clear,
     [](Shown& s) {
         openFoodShop(s);
         s.setText("foodshowroom.moneyText", "99999");
     }},
    {"carousel count inside the strip's border", "homescene", "foodCounter", "carouselpanel", {1000, 300},
     {60, 196, 880, 76}, Where::Inside, kitchenWithTwelve},
    // The games hub: names above the tiles, high scores in the tiles' bands.
    {"hub title 1 clear of its tile", "gamesscene", "gameTitle1", "gameButton1", {460, 460}, whole({460, 460}), Where::Clear},
    {"hub title 2 clear of its tile", "gamesscene", "gameTitle2", "gameButton2", {460, 460}, whole({460, 460}), Where::Clear},
    {"hub title 3 clear of its tile", "gamesscene", "gameTitle3", "gameButton3", {460, 460}, whole({460, 460}), Where::Clear},
    {"hub title 4 clear of its tile", "gamesscene", "gameTitle4", "gameButton4", {460, 460}, whole({460, 460}), Where::Clear},
    {"hub title 5 clear of its tile", "gamesscene", "gameTitle5", "gameButton5", {460, 460}, whole({460, 460}), Where::Clear},
    {"hub title 6 clear of its tile", "gamesscene", "gameTitle6", "gameButton6", {460, 460}, whole({460, 460}), Where::Clear},
    {"hub title 3 clear of the tile above", "gamesscene", "gameTitle3", "gameButton1", {460, 460}, whole({460, 460}),
     Where::Clear},
    {"hub high score in its band", "gamesscene", "game6hs", "gameButton6", {460, 460}, {20, 350, 420, 102},
     Where::Inside, [](Shown& s) { s.setText("game6hs", "highscore: 9999"); }},
    // The chest room's countdowns stay a margin inside the screen.
    {"daily countdown inside the screen", "homescene", "stTimer", "chestTimerCanvas", {1080, 1920},
     {24, 0, 1032, 1920}, Where::Inside, longestCountdowns},
    {"weekly countdown inside the screen", "homescene", "leTimer", "chestTimerCanvas", {1080, 1920},
     {24, 0, 1032, 1920}, Where::Inside, longestCountdowns},
};
INSTANTIATE_TEST_SUITE_P(Layout, LabelPlacement, ::testing::ValuesIn(kLabelCases), caseName<LabelCase>);

// The ground under a label's letters, drawn without the label: no outline ink of a picture (the
// game's deep plum, #3b2b3f) may lie there, so the letters never run over a drawn mark or a border.
struct GroundCase {
    const char* what;
    const char* scene;
    const char* label;
    std::function<void(Shown&)> before = {};
};
class LabelGround : public ::testing::TestWithParam<GroundCase> {};

TEST_P(LabelGround, LettersLieOnPlainGround) {
    const GroundCase& c = GetParam();
    Shown s(c.scene);
    if (c.before) c.before(s);
    s.t.frames(1);
    Rect text = s.text(c.label);
    ASSERT_GT(text.w, 0) << "the label shows a text";
    s.find(c.label).get<engine::Text>()->enabled = false;
    s.t.engine().render();
    testing::Frame frame = testing::readFrame(s.renderer());
    Vec2 lo = engine::referenceToScreen({text.x, testing::topOf(text)});
    Vec2 hi = engine::referenceToScreen({testing::rightOf(text), text.y});
    int ink = 0;
    for (int y = static_cast<int>(std::floor(lo.y)); y <= static_cast<int>(std::ceil(hi.y)); ++y)
        for (int x = static_cast<int>(std::floor(lo.x)); x <= static_cast<int>(std::ceil(hi.x)); ++x) {
            if (x < 0 || y < 0 || x >= frame.w || y >= frame.h) continue;
            const uint8_t* p = frame.at(x, y);
            ink += std::abs(p[0] - 59) + std::abs(p[1] - 43) + std::abs(p[2] - 63) < 60;
        }
    EXPECT_EQ(ink, 0) << c.label << " over " << text;
}

const GroundCase kGroundCases[] = {
    {"paused title", "game1", "pausepanelTitle", [](Shown& s) { s.find("pausepanel").setActive(true); }},
    {"keep-playing label", "game1", "keepplaybuttonText", [](Shown& s) { s.find("secondchancepanel").setActive(true); }},
    {"tap to start", "game1", "startgamepanelTap"},
    {"how to play", "game1", "startgamepanelHelp"},
    {"carousel count", "homescene", "foodCounter", kitchenWithTwelve},
    {"food shop title", "homescene", "foodShopTitle", openFoodShop},
    {"food shop coins", "homescene", "foodshowroom.moneyText",
     [](Shown& s) {
         openFoodShop(s);
         s.setText("foodshowroom.moneyText", "99999");
     }},
    {"hub title 1", "gamesscene", "gameTitle1"},
    {"hub title 2", "gamesscene", "gameTitle2"},
    {"hub title 4", "gamesscene", "gameTitle4"},
    {"hub title 6", "gamesscene", "gameTitle6"},
};
INSTANTIATE_TEST_SUITE_P(Layout, LabelGround, ::testing::ValuesIn(kGroundCases), caseName<GroundCase>);

// ---- The kitchen and the food shop ----

TEST(Layout, TheCarouselLiesBetweenThePetsFeetAndTheNavigationBar) {
    Shown s("homescene");
    s.toRoom(2);
    ASSERT_TRUE(s.t.shown("foodCanvas"));
    Rect carousel = uiRect(s.find("carouselpanel"));
    // The pet stands with its feet on its own position.
    Vec2 feet = testing::worldToReference(s.scene().camera, {0, s.find("pimborig").worldPosition().y});
    EXPECT_LE(testing::topOf(carousel), feet.y) << "carousel " << carousel << " over the pet's feet at " << feet.y;
    Rect bar = areaOf(s.find("navbar"), {1080, 200}, {0, 12, 1080, 188});
    EXPECT_FALSE(overlaps(carousel, bar)) << "carousel " << carousel << " on the navigation bar " << bar;
    EXPECT_GE(carousel.x, 0);
    EXPECT_LE(testing::rightOf(carousel), 1080);
}

TEST(Layout, TheFoodShopKeepsItsPartsOnTheCardAndTheRoomArrowsAway) {
    Shown s("homescene");
    openFoodShop(s);
    ASSERT_TRUE(s.t.shown("foodShopCanvas"));
    Rect shop = uiRect(s.find("foodshoppanel"));
    // The room arrows are hidden while the shop is open: a tap on one would slide the room away.
    for (const char* arrow : {"changerooms.Lbut", "changerooms.Rbut"}) EXPECT_FALSE(s.t.shown(arrow)) << arrow;
    // Every buy button, price and food picture stays on the card.
    for (int i = 0; i < 9; ++i)
        for (std::string part : {"foodShopBuy", "foodShopFood"})
            EXPECT_TRUE(inside(uiRect(s.find(part + std::to_string(i))), shop)) << part << i;
}

// ---- The energy notice ----

// Game 1's end panel with the low-energy notice over it (Again without energy): the score lines
// stay in view beside the notice's card.
TEST(Layout, AGamesEnergyNoticeLeavesItsScoreLinesInView) {
    Shown s("game1");
    Rect card = uiRect(s.find("energynoticeCard"));
    for (const char* line : {"lastscoretext", "highscoretext", "moneytext"})
        EXPECT_FALSE(overlaps(card, uiRect(s.find(line)))) << line << " under the notice " << card;
    EXPECT_TRUE(inside(card, uiRect(s.find("endgamePanelCard")))) << "on the end card";
}

struct NoticeCase {
    const char* what;
    const char* scene;
    const char* card;
};
class EnergyNoticeTail : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(EnergyNoticeTail, PointsUpAtTheEnergyGauge) {
    Shown s(GetParam().scene);
    s.t.press("energyButton");
    ASSERT_TRUE(s.t.shown("energytext"));
    Rect gauge = uiRect(s.find("energyButton"));
    // The tail's tip is at (245, 8) of the notice's 860 x 360 picture.
    Rect tip = areaOf(s.find(GetParam().card), {860, 360}, {245, 8, 0, 0});
    EXPECT_GT(tip.x, gauge.x + gauge.w * 0.25f) << "tip " << tip << ", gauge " << gauge;
    EXPECT_LT(tip.x, gauge.x + gauge.w * 0.75f) << "tip " << tip << ", gauge " << gauge;
    EXPECT_LE(tip.y, gauge.y) << "the tip stays under the gauge";
    EXPECT_GT(tip.y, gauge.y - 60) << "and close to it";
    EXPECT_FALSE(overlaps(s.text("energytext"), uiRect(s.find("gosterge")))) << "the message clears the status panel";
}

INSTANTIATE_TEST_SUITE_P(Layout, EnergyNoticeTail,
                         ::testing::Values(NoticeCase{"home", "homescene", "energydrinkshoppanel"},
                                           NoticeCase{"hub", "gamesscene", "energynoticeCard"}),
                         caseName<NoticeCase>);

// ---- Bars ----

// The fill of a nearly empty bar, read back from the screen: every pixel of the fill's colour lies
// within its track's rounded outline.
struct BarCase {
    const char* what;
    const char* scene;
    const char* track;
    Vec2 art;             // the track's picture
    Rect outline;         // the track's rounded rectangle in it
    float radius;         // its corners' radius there
    std::function<void(Shown&)> nearlyEmpty;
    std::function<bool(const uint8_t*)> isFill;
};
class BarFill : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarFill, ANearlyEmptyFillStaysInItsTrack) {
    const BarCase& c = GetParam();
    Shown s(c.scene);
    c.nearlyEmpty(s);
    s.t.frames(2);
    s.t.engine().render();
    testing::Frame frame = testing::readFrame(s.renderer());
    Rect track = uiRect(s.find(c.track));
    Vec2 lo = engine::referenceToScreen({track.x, testing::topOf(track)});
    Vec2 hi = engine::referenceToScreen({testing::rightOf(track), track.y});
    int fill = 0, outside = 0;
    for (int y = static_cast<int>(lo.y); y <= static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x <= static_cast<int>(hi.x); ++x) {
            if (x < 0 || y < 0 || x >= frame.w || y >= frame.h || !c.isFill(frame.at(x, y))) continue;
            ++fill;
            // The pixel's centre in the track picture's own pixels, against its rounded outline.
            float ax = (x + 0.5f - lo.x) / (hi.x - lo.x) * c.art.x, ay = (y + 0.5f - lo.y) / (hi.y - lo.y) * c.art.y;
            float cx = std::clamp(ax, c.outline.x + c.radius, c.outline.x + c.outline.w - c.radius);
            float cy = std::clamp(ay, c.outline.y + c.radius, c.outline.y + c.outline.h - c.radius);
            if (std::hypot(ax - cx, ay - cy) > c.radius + 3) ++outside;
        }
    EXPECT_GT(fill, 0) << "some fill shows";
    EXPECT_EQ(outside, 0) << "of " << fill << " fill pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Layout, BarFill,
    ::testing::Values(
        BarCase{"loading", "homescene", "loadingbar", {800, 70}, {4, 4, 792, 62}, 31,
                [](Shown& s) {
                    s.find("loadingCanvas").setActive(true);
                    s.find("loadingtimerbar").transform.scale = {0.02f, 1, 1};
                },
                [](const uint8_t* p) { return p[0] > 200 && p[1] < 150 && p[2] > 120; }},
        BarCase{"clock", "game1", "timerbarback", {900, 60}, {4, 4, 892, 52}, 26,
                [](Shown& s) {
                    s.t.touchAt({270, 700});
                    auto* g = s.find("pimborig").get<games::game1>();
                    g->time = g->timertime * 0.02f;
                },
                [](const uint8_t* p) { return p[1] > 150 && p[1] > p[0] + 40; }}),
    caseName<BarCase>);

// ---- Game 1 ----

TEST(Layout, FallingItemsComeInBelowTheClockBar) {
    Shown s("game1");
    s.t.touchAt({270, 700});
    Rect bar = uiRect(s.find("timerbarback"));
    GameObject* food = s.t.engine().find("food");
    ASSERT_NE(food, nullptr) << "a food is made at once";
    auto* sprite = food->get<engine::SpriteRenderer>();
    float top = food->worldPosition().y + sprite->drawSize().y * food->transform.scale.y / 2;
    float topOnScreen = testing::worldToReference(s.scene().camera, {0, top}).y;
    EXPECT_LT(topOnScreen, bar.y) << "the item's top edge is under the clock bar's foot";
}

// ---- Every text in every language, at both text sizes ----

// A scene of the real game with the player's settings and the rating dialog, drawn.
struct Viewed {
    explicit Viewed(const std::string& scene) : t({.render = true}) {
        settings.emplace(t.dir.path());
        t.engine().provide(*settings);
        t.engine().provide<platform::ReviewService>(rating);
        // Due for the rating prompt, so the hub shows the dialog.
        t.preferences.setInt(data::kNeededPlayKey, 5);
        t.preferences.setInt(data::kGamesPlayedKey, 5);
        scenes::registerScenes(t.engine());
        t.engine().loadScene(scene);
        t.frames(2);
    }
    GameObject* find(const std::string& name) { return t.engine().find(name); }
    // At its full size, as the panel stands once its opening tween is over.
    void fullSize(const std::string& name) {
        if (GameObject* o = find(name)) o->transform.scale = {1, 1, 1};
    }
    void setText(const std::string& label, const std::string& text) {
        if (GameObject* o = find(label)) o->get<engine::Text>()->text = text;
    }
    testing::TestGame t;
    std::optional<platform::Settings> settings;
    services::RatingDialog rating{t.engine()};
};

struct Placed {
    std::string name, text;
    Rect ink, box;
};

void collectLabels(engine::Renderer& r, GameObject& o, std::vector<Placed>& out) {
    if (!o.activeSelf()) return;
    if (auto* text = o.get<engine::Text>(); text && text->enabled && !text->text.empty())
        out.push_back({o.name(), text->text, textRect(r, o), uiRect(o)});
    for (GameObject* child : o.children()) collectLabels(r, *child, out);
}

// One scene in one language: each of its views measured at both text sizes; every fault found is
// kept, to be shown together.
struct Sweep {
    Sweep(const std::string& scene, std::string_view code) : v(scene), language(code) {}

    // The labels under `root` (shown, with its parents): each inside its box, none on another.
    void measure(const std::string& what, GameObject* root, bool quietIfEmpty = false) {
        if (!root) {
            faults.push_back(what + ": nothing to measure");
            return;
        }
        for (float scale : {1.0f, engine::kLargerTextScale}) {
            engine::setTextScale(scale);
            std::vector<Placed> labels;
            collectLabels(*v.t.engine().renderer(), *root, labels);
            const std::string where = language + (scale > 1 ? " larger " : " ") + what + ": ";
            if (labels.empty() && !quietIfEmpty) faults.push_back(where + "no text shown");
            for (size_t i = 0; i < labels.size(); ++i) {
                const Placed& a = labels[i];
                // A pixel of slack for the letters' anti-aliased edge.
                const Rect room{a.box.x - 1.5f, a.box.y - 1.5f, a.box.w + 3, a.box.h + 3};
                if (a.ink.w <= 0 || !inside(a.ink, room))
                    faults.push_back(where + a.name + " \"" + a.text + "\" " + str(a.ink) + " leaves its box " + str(a.box));
                for (size_t j = i + 1; j < labels.size(); ++j)
                    if (overlaps(a.ink, labels[j].ink))
                        faults.push_back(where + a.name + " \"" + a.text + "\" runs into " + labels[j].name + " \"" +
                                         labels[j].text + "\"");
            }
        }
        engine::setTextScale(1);
    }
    // Shows the objects (and their parents) for one measure of the first, then hides again what
    // was hidden.
    void measureShown(const std::string& what, std::initializer_list<const char*> names) {
        std::vector<GameObject*> opened;
        for (const char* n : names) {
            GameObject* o = v.find(n);
            if (!o) {
                faults.push_back(what + ": no object " + n);
                return;
            }
            for (GameObject* up = o; up; up = up->parent())
                if (!up->activeSelf()) {
                    up->setActive(true);
                    opened.push_back(up);
                }
        }
        // Measured at once: texts and boxes are set, so no frame needs drawing first.
        measure(what, v.find(*names.begin()));
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->setActive(false);
    }
    // Every canvas shown as the scene starts.
    void measureCanvases(const std::string& what) {
        for (const auto& o : v.t.engine().activeScene()->objects())
            if (!o->parent() && o->get<engine::Canvas>() && o->activeInHierarchy())
                measure(what + " " + o->name(), o.get(), true);
    }
    // Each child of a container shown alone in turn (tabs, steps).
    void measureEachChild(const std::string& what, const char* container) {
        GameObject* c = v.find(container);
        if (!c) {
            faults.push_back(what + ": no object " + container);
            return;
        }
        std::vector<GameObject*> kids(c->children().begin(), c->children().end());
        std::vector<bool> was;
        for (GameObject* k : kids) was.push_back(k->activeSelf());
        for (GameObject* k : kids) {
            for (GameObject* other : kids) other->setActive(other == k);
            std::vector<Placed> any;
            collectLabels(*v.t.engine().renderer(), *k, any);
            if (!any.empty()) measureShown(what + " " + k->name(), {k->name().c_str()});
        }
        for (size_t i = 0; i < kids.size(); ++i) kids[i]->setActive(was[i]);
    }
    static std::string str(const Rect& r) {
        std::ostringstream s;
        s << r;
        return s.str();
    }

    Viewed v;
    std::string language;
    std::vector<std::string> faults;
};

// The longest number a label of that kind shows in play, in the language's format.
std::string big(long long n) { return formatNumber(n); }

void homeViews(Sweep& s) {
    s.v.setText("moneyText", big(99999));
    s.measureCanvases("home");
    s.measureShown("settings", {"settingscanvas", "languageNote", "settingsHintDone"});
    s.measureEachChild("first-run hint", "firstrunhintCanvas");
    s.measureShown("coin notice", {"coinshoppanel2"});
    s.measureShown("energy notice", {"energydrinkshoppanel", "energytext"});
    s.measureShown("no energy notice", {"energydrinkshoppanel", "noenergytext"});
    s.measureShown("loading", {"loadingCanvas"});
    s.measureShown("no connection", {"internetcheckcanvas"});
    s.v.setText("foodshowroom.moneyText", big(99999));
    s.measureShown("food shop", {"foodShopCanvas"});
    s.v.setText("stTimer", fill(tr("{n}d"), "n", "6") + " 23:59");
    s.v.setText("leTimer", fill(tr("{n}d"), "n", "6") + " 23:59");
    s.measureShown("chest countdowns", {"chestTimerCanvas"});
    s.v.fullSize("rewardpanel");
    s.v.setText("cointext", big(99999) + "$");
    s.measureShown("chest coins", {"rewardcanvas", "rewardpanel", "cointext"});
    s.v.setText("rewardx", "x99");
    s.measureShown("chest food", {"rewardcanvas", "rewardpanel", "rewardx"});
    s.measureShown("chest item", {"rewardcanvas", "rewardpanel", "unlockedtext"});
}

void hubViews(Sweep& s) {
    for (int n = 1; n <= 6; ++n) s.v.setText("game" + std::to_string(n) + "hs", fill(tr("highscore: {n}"), "n", big(99999)));
    s.v.fullSize("ratingdialogCard");
    s.measureCanvases("hub");
    s.measureShown("energy notice", {"energydrinkshoppanel", "energytext"});
    s.measureShown("no energy notice", {"energydrinkshoppanel", "noenergytext"});
    s.measureShown("rating dialog", {"ratingdialog"});
    if (GameObject* question = s.v.find("ratingdialogText")) question->get<engine::Text>()->text = tr("Maybe another time");
    s.measureShown("rating dialog answered", {"ratingdialog"});
}

void shopViews(Sweep& s) {
    s.measureCanvases("shop");
    s.measureShown("clothes", {"clothescanvas"});
    s.measureEachChild("clothes tab", "clothcustomizations");
    s.measureShown("decorations", {"decorationscanvas"});
    s.measureShown("coin notice", {"coinshoppanel2"});
}

void gameViews(Sweep& s) {
    s.measureCanvases("start");
    s.measureShown("paused", {"pausepanel"});
    s.measureShown("settings", {"settingscanvas", "languageNote"});
    s.measureShown("second chance", {"secondchancepanel"});
    if (s.v.find("startingagainpanel")) s.measureShown("starting again", {"startingagainpanel"});
    GameObject* end = s.v.find("endgamePanel") ? s.v.find("endgamePanel") : s.v.find("endgamepanel");
    s.v.setText("lastscoretext", fill(tr("score: {n}"), "n", big(99999)));
    s.v.setText("highscoretext", fill(tr("highscore: {n}"), "n", big(99999)));
    s.v.setText("moneytext", "+" + big(9999));
    for (const char* title : {"New record!", "Well played!", "Good try!", "No points this time"}) {
        s.v.setText("endgameTitle", tr(title));
        if (end) s.measureShown(std::string("end: ") + title, {end->name().c_str(), "watchad2xtext"});
    }
    s.measureShown("energy notice", {"energydrinkshoppanel", "energytext"});
    s.measureShown("no energy notice", {"energydrinkshoppanel", "noenergytext"});
}

struct SceneCase {
    const char* what;
    const char* scene;
    void (*views)(Sweep&);
};
struct LanguageCase {
    std::string what;
};

class EveryText : public ::testing::TestWithParam<std::tuple<SceneCase, LanguageCase>> {};

TEST_P(EveryText, FitsItsBoxAndLeavesTheOthersClear) {
    const auto& [scene, language] = GetParam();
    const auto catalogues = std::filesystem::path(PIMBO_SOURCE_DIR) / "assets" / "po";
    ASSERT_EQ(useLanguage(language.what, catalogues), language.what);
    std::vector<std::string> faults;
    {
        Sweep s(scene.scene, language.what);
        scene.views(s);
        faults = s.faults;
    }
    useLanguage("en", catalogues);
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << all;
}

const SceneCase kSweptScenes[] = {
    {"home", "homescene", homeViews}, {"hub", "gamesscene", hubViews}, {"shop", "shopscene", shopViews},
    {"game1", "game1", gameViews},    {"game2", "game2", gameViews},   {"game3", "game3", gameViews},
    {"game4", "game4", gameViews},    {"game5", "game5", gameViews},   {"game6", "game6", gameViews},
};

std::vector<LanguageCase> everyLanguage() {
    std::vector<LanguageCase> out;
    for (const Language& l : languages()) out.push_back({std::string(l.code)});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Layout, EveryText,
                         ::testing::Combine(::testing::ValuesIn(kSweptScenes), ::testing::ValuesIn(everyLanguage())),
                         testing::CrossedCaseName{});

}  // namespace
}  // namespace pimbo
