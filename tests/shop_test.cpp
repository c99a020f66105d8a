// The shop scene: the catalogue data file, the item buttons' ownership states, unlocking and buying,
// the clothes and decorations canvases and their guards, the colour panels, the missing-coins
// notice, and that a save keeps only what the player owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/datas.h"
#include "data/records.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/builtin_texts.h"
#include "scenes/shop_scene.h"
#include "shop/changecanvas.h"
#include "shop/customization.h"
#include "shop/owned_look.h"
#include "shop/shop_catalogue.h"
#include "shop/shopbutton.h"
#include "support/table_cases.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;
using nlohmann::json;
using testing::caseName;
using testing::PrintTo;

// ---- The catalogue data file ----

TEST(ShopCatalogue, TheGameFileHasOneButtonForEveryCellOfTheMatrix) {
    // The log that is checked below belongs to this game, so it is created before the catalogue is
    // loaded.
    testing::TestGame t;
    shop::ShopCatalogue c = shop::loadShopCatalogue(std::filesystem::path(PIMBO_ASSET_DIR) / "shopitems.json");
    for (int row = 0; row < shop::kShopSlots; ++row) {
        const auto items = c.itemsOf(row);
        // Sizes are asserted before the items are walked. The items of a row must come in index
        // order from 1, because index 0 means nothing worn or the default decoration.
        ASSERT_EQ(static_cast<int>(items.size()), shop::shopSlots()[size_t(row)].columns) << "row " << row;
        for (int i = 0; i < static_cast<int>(items.size()); ++i) EXPECT_EQ(items[size_t(i)].index, i + 1);
    }
    EXPECT_EQ(t.log.lines().size(), 0u) << "the game's file has nothing to leave out";
    // Level 1 is exactly what the default save has unlocked.
    json defaults = json::parse(*builtinText("buyeditems"));
    data::buyeditems record;
    ASSERT_TRUE(data::fromJson(*builtinText("buyeditems"), record));
    testing::TestGame g;
    // No save files are written for this second game, so its matrix comes from the built-in
    // defaults.
    auto& scene = g.load("shopscene", scenes::authorShopScene);
    auto* keeper = data::datas::of(scene);
    // Checked in both directions: a level 1 item must start unlocked, and an item of a higher
    // level must not. The catalogue counts from 1 and the matrix from 0, so hat 3 is found at
    // column 2.
    for (const auto& item : c.items)
        EXPECT_EQ(item.buttonlevel == 1, keeper->buyeditemslist[size_t(item.row)][size_t(item.index - 1)] == 1)
            << shop::shopSlots()[size_t(item.row)].name << item.index;
    for (const auto& [name, colours] : c.palettes) EXPECT_GE(colours.size(), 12u) << name;
}

// One faulty catalogue entry and a piece of the message it must cause. The piece names the reason,
// so an entry refused for a different reason fails the test.
struct BadEntryCase {
    const char* what;
    const char* entry;
    const char* logged;
};
class BadEntry : public ::testing::TestWithParam<BadEntryCase> {};

TEST_P(BadEntry, IsLeftOutWithOneLineAndTheRestIsKept) {
    testing::TestGame t;
    const std::string good = R"({"slot":"hat","index":1,"picture":"hat1","buttonlevel":1,"unlockprice":50,"buyprice":200})";
    // The good entry comes first on purpose: the "cell taken twice" case repeats hat 1 and is
    // refused only because that cell is already filled.
    auto c = shop::parseShopCatalogue(std::string(R"({"items":[)") + good + "," + GetParam().entry + "]}");
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_EQ(c.items[0].picture, "hat1");
    // Exactly one line is expected, so an entry must be dropped at its first fault and not
    // reported again by a later check.
    ASSERT_EQ(t.log.lines().size(), 1u);
    EXPECT_NE(t.log.lines()[0].find(GetParam().logged), std::string::npos) << t.log.lines()[0];
}

const BadEntryCase kBadEntries[] = {
    {"unknown slot", R"({"slot":"scarf","index":1,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})", "unknown slot"},
    {"index 0", R"({"slot":"hat","index":0,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})", "not 0"},
    {"index past the slot", R"({"slot":"hat","index":7,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})", "not 7"},
    {"cell taken twice", R"({"slot":"hat","index":1,"picture":"x","buttonlevel":2,"unlockprice":50,"buyprice":9})", "has a button already"},
    {"negative buy price", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":-1})", "negative price"},
    {"negative unlock price", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":-5,"buyprice":9})", "negative price"},
    {"price not a number", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":"50","buyprice":9})", "not a whole number"},
    // Numbers past 32 bits must not wrap into a small (or free) price.
    {"buy price of 2^32", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":4294967296})",
     "buyprice 4294967296 is outside 0 to 2147483647"},
    {"unlock price one past 2^31-1", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":2147483648,"buyprice":9})",
     "unlockprice 2147483648 is outside"},
    {"level past 64 bits", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":18446744073709551615,"unlockprice":50,"buyprice":9})",
     "buttonlevel 18446744073709551615 is outside"},
    {"index that wraps to 2", R"({"slot":"hat","index":4294967298,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})",
     "index 4294967298 is outside"},
    {"price far below 0", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":-4294967246,"buyprice":9})",
     "unlockprice -4294967246 is outside"},
};
INSTANTIATE_TEST_SUITE_P(Shop, BadEntry, ::testing::ValuesIn(kBadEntries), caseName<BadEntryCase>);

TEST(ShopCatalogue, TheLargestWholeNumberIsStillAPrice) {
    testing::TestGame t;
    auto c = shop::parseShopCatalogue(
        R"({"items":[{"slot":"hat","index":1,"picture":"x","buttonlevel":1,"unlockprice":2147483647,"buyprice":2147483647}]})");
    ASSERT_EQ(c.items.size(), 1u);
    EXPECT_EQ(c.items[0].buyprice, 2147483647);
    EXPECT_EQ(c.items[0].unlockprice, 2147483647);
    EXPECT_TRUE(t.log.lines().empty());
}

// A text that cannot be parsed must neither throw nor keep anything: the result is an empty list
// and one log line.
TEST(ShopCatalogue, AFileThatDoesNotParseGivesAnEmptyShop) {
    testing::TestGame t;
    EXPECT_TRUE(shop::parseShopCatalogue("{not json").items.empty());
    EXPECT_EQ(t.log.lines().size(), 1u);
}

// ---- What a save may write ----

struct OwnedCase {
    const char* what;
    // Applied to a copy of the saved look, so a case lists just the fields its preview changes.
    std::function<void(shop::customizations&)> show;  // the preview on top of the saved look
    bool bought;                                       // whether the shown item is owned
    std::function<bool(const shop::customizations&)> written;
};
class OwnedLook : public ::testing::TestWithParam<OwnedCase> {};

// The saved look has hat 2 in red. If the preview shows hat 5 in white and it is not owned, the
// result must be hat 2 in red again: picture, inner layer and colour fall back together.
TEST_P(OwnedLook, KeepsTheFileForEverySlotThatShowsAnItemNotOwned) {
    shop::customizations saved;
    // The values differ from the defaults, so falling back to the file can be told apart from
    // resetting to 0. The lamp is not set here, which is why its case expects 0.
    saved.hatSprite = saved.haticSprite = 2;
    saved.hatColor = "FF0000FF";
    saved.kitchenwallSprite = 1;
    saved.kitchenwallColor = "00FF00FF";
    shop::customizations shown = saved;
    // A body colour has no item to own, so it must pass through even in the cases where nothing is
    // owned.
    shown.bodypartsColor = "123456FF";  // always the player's
    GetParam().show(shown);
    const bool owned = GetParam().bought;
    // The ownership question gets a row and a column, but the test gives the same answer for every
    // cell. Item 0 must therefore be accepted without relying on that answer.
    auto out = shop::ownedLook(shown, saved, [owned](int, int) { return owned; });
    EXPECT_EQ(out.bodypartsColor, "123456FF");
    EXPECT_TRUE(GetParam().written(out));
}

// The wall cases show that a colour depends on the item under it: the same blue is dropped with
// unbought wall 4 but kept with the free wall 0.
const OwnedCase kOwned[] = {
    {"unbought hat keeps the file's hat, inner layer and colours",
     [](auto& c) { c.hatSprite = c.haticSprite = 5; c.hatColor = "FFFFFFFF"; }, false,
     [](const auto& c) { return c.hatSprite == 2 && c.haticSprite == 2 && c.hatColor == "FF0000FF"; }},
    {"bought hat is written", [](auto& c) { c.hatSprite = c.haticSprite = 5; }, true,
     [](const auto& c) { return c.hatSprite == 5 && c.haticSprite == 5; }},
    {"nothing worn is free", [](auto& c) { c.hatSprite = c.haticSprite = 0; }, false,
     [](const auto& c) { return c.hatSprite == 0; }},
    {"unbought wall keeps the file's wall and colour",
     [](auto& c) { c.kitchenwallSprite = 4; c.kitchenwallColor = "0000FFFF"; }, false,
     [](const auto& c) { return c.kitchenwallSprite == 1 && c.kitchenwallColor == "00FF00FF"; }},
    {"the default wall is free in any colour",
     [](auto& c) { c.kitchenwallSprite = 0; c.kitchenwallColor = "0000FFFF"; }, false,
     [](const auto& c) { return c.kitchenwallSprite == 0 && c.kitchenwallColor == "0000FFFF"; }},
    {"unbought lamp keeps both parts", [](auto& c) { c.lampbodySprite = c.lampfootSprite = 4; }, false,
     [](const auto& c) { return c.lampbodySprite == 0 && c.lampfootSprite == 0; }},
};
INSTANTIATE_TEST_SUITE_P(Shop, OwnedLook, ::testing::ValuesIn(kOwned), caseName<OwnedCase>);

// ---- The real shop scene on a prepared save ----

class ShopFixture : public ::testing::Test {
protected:
    ShopFixture() {
        EXPECT_TRUE(data::fromJson(*builtinText("infos"), infos));
        items = json::parse(*builtinText("buyeditems"));
        lookFile = json::parse(*builtinText("customizationlist"));
    }
    void open() {
        ASSERT_TRUE(t.folder.writeText("/infos.json", data::toJson(infos)));
        ASSERT_TRUE(t.folder.writeText("/buyeditems.json", items.dump()));
        ASSERT_TRUE(t.folder.writeText("/customizationlist.json", lookFile.dump()));
        for (const char* f : {"foodcount", "highscores"})
            ASSERT_TRUE(t.folder.writeText(std::string("/") + f + ".json", *builtinText(f)));
        scene = &t.load("shopscene", scenes::authorShopScene);
        keeper = data::datas::of(*scene);
        cc = scene->find("canvasmanager")->get<shop::changecanvas>();
        look = scene->find("database")->get<shop::customization>();
    }
    shop::shopbutton& item(const std::string& name) { return *scene->find(name)->get<shop::shopbutton>(); }
    json file(const std::string& name) const { return json::parse(t.folder.readText(name).value_or("{}")); }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : t.log.lines()) n += l == line;
        return n;
    }
    void openClothes(const std::string& tab = "hatpanel") {
        t.press("clothesButton");
        t.seconds(1);
        t.press(tab + "Tab");
        t.seconds(1.2);
    }
    std::string lastClip() const {
        for (auto e = t.audio.events().rbegin(); e != t.audio.events().rend(); ++e)
            if (e->action == "play") return e->clip;
        return "";
    }
    std::string tint(const std::string& name) { return toHexText(item(name).buttonimage->color); }

    testing::TestGame t;
    data::information infos;
    json items;
    json lookFile;
    // These point into the scene that t owns. Loading another scene would leave them dangling
    // until they are fetched again.
    Scene* scene = nullptr;
    data::datas* keeper = nullptr;
    shop::changecanvas* cc = nullptr;
    shop::customization* look = nullptr;
};

struct OwnershipCase {
    const char* what;
    int cell;
    int level;  // the player's level, from hat 3's own level: -1 below, 0 at, 1 above
    int cellAfterStart;
    const char* tint;
    bool badge;
    bool unavailableMark;
    bool unlockShown, buyShown;  // after a press
    int matrixWrites;            // at scene start
    int savedHat;                // the file's hat after the press
};

class Ownership : public ShopFixture, public ::testing::WithParamInterface<OwnershipCase> {};

TEST_P(Ownership, SetsTheButtonAndWhatAPressOffers) {
    const auto& c = GetParam();
    const auto catalogue = shop::loadShopCatalogue(std::filesystem::path(PIMBO_ASSET_DIR) / "shopitems.json");
    const int hatLevel = catalogue.find(shop::slotRow("hat"), 3)->buttonlevel;
    ASSERT_GT(hatLevel, 1);
    items["hat3"] = c.cell;
    infos.levelinfo = hatLevel + c.level;
    open();
    EXPECT_EQ(keeper->buyeditemslist[3][2], c.cellAfterStart);
    EXPECT_EQ(file("/buyeditems.json")["hat3"], c.cellAfterStart);
    EXPECT_EQ(count("buyed items saved"), c.matrixWrites);
    EXPECT_EQ(item("hat3").buttonphase, c.cellAfterStart);
    if (c.cell != 3) {
        EXPECT_EQ(tint("hat3"), c.tint);
    }
    EXPECT_EQ(scene->find("hat3Lock")->activeSelf(), c.badge);
    EXPECT_EQ(scene->find("hat3Unavailable")->activeSelf(), c.unavailableMark);
    openClothes();
    t.press("hat3");
    EXPECT_EQ(t.shown("clothesunlocknowButton"), c.unlockShown);
    EXPECT_EQ(t.shown("clothesbuynowButton"), c.buyShown);
    EXPECT_EQ(look->customizationlist.hatSprite, 3) << "every press shows the item";
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], c.savedHat);
}

// Level unlocks of other items write the matrix too: once, whenever there is any.
const OwnershipCase kOwnership[] = {
    {"locked below its level", 0, -1, 0, "8A8A8AFF", true, false, true, false, 0, 0},
    {"locked at its level", 0, 0, 1, "8A8A8AFF", false, false, false, true, 1, 0},
    {"locked above its level", 0, 1, 1, "8A8A8AFF", false, false, false, true, 1, 0},
    {"unlocked", 1, -1, 1, "8A8A8AFF", false, false, false, true, 0, 0},
    {"bought", 2, -1, 2, "FFFFFFFF", false, false, false, false, 0, 3},
    // No level unlocks it, so no badge may promise one.
    {"unavailable shows its mark and no badge", 3, 1, 3, "", false, true, false, false, 1, 0},
    {"unavailable below its level", 3, -1, 3, "", false, true, false, false, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Shop, Ownership, ::testing::ValuesIn(kOwnership), caseName<OwnershipCase>);

TEST_F(ShopFixture, LevelUnlocksAtSceneStartWriteTheMatrixOnce) {
    // At this level no cell may remain locked, so many items are unlocked in a single start.
    infos.levelinfo = 16;
    open();
    int locked = 0;
    for (const auto& row : keeper->buyeditemslist)
        for (int v : row) locked += v == 0;
    EXPECT_EQ(locked, 0);
    // The line is logged for each unlocked item, yet the matrix is saved once. The write must come
    // after the whole pass and not once for every item.
    EXPECT_GT(count("0.5 çalıştı"), 20);
    EXPECT_EQ(count("buyed items saved"), 1);
}

TEST_F(ShopFixture, UnlockWithExactlyThePriceLeavesNoCoinsAndOffersTheBuy) {
    infos.levelinfo = 1;
    open();
    const int price = item("hat3").unlockprice;
    // The coins are set after the scene opens because the price is taken from the button. Having
    // exactly the price must be enough, so the comparison may not demand more.
    keeper->infos.moneyinfo = price;
    openClothes();
    t.press("hat3");
    t.press("clothesunlocknowButton");
    EXPECT_EQ(keeper->infos.moneyinfo, 0);
    EXPECT_EQ(file("/buyeditems.json")["hat3"], 1);
    EXPECT_EQ(lastClip(), "unlockSound");
    EXPECT_FALSE(t.shown("clothesunlocknowButton"));
    // The unlock moves the offer straight on to the buy, with the buy price on the button and
    // without a second press on the hat.
    EXPECT_TRUE(t.shown("clothesbuynowButton"));
    EXPECT_EQ(t.text("clothesbuynowButtonText"), std::to_string(item("hat3").buyprice));
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], 0) << "unlocked is not owned";
}

struct DoubleTapCase {
    const char* what;
    double gap;  // seconds between the two taps on "unlock now"
    bool bought;
};
class DoubleTap : public ShopFixture, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTap, OnUnlockNowNeverBuysTheItemToo) {
    infos.levelinfo = 1;
    infos.moneyinfo = 5000;
    open();
    openClothes();
    t.press("hat3");
    const Vec2 at = uiScreenCenter(*scene->find("clothesunlocknowButton"));
    ASSERT_EQ(at, uiScreenCenter(*scene->find("clothesbuynowButton"))) << "the buy-now button takes its place";
    const int unlock = item("hat3").unlockprice, buy = item("hat3").buyprice;
    t.touchAt(at);
    t.seconds(GetParam().gap);
    t.touchAt(at);
    EXPECT_EQ(keeper->buyeditemslist[3][2], GetParam().bought ? 2 : 1);
    EXPECT_EQ(keeper->infos.moneyinfo, 5000 - unlock - (GetParam().bought ? buy : 0));
    if (!GetParam().bought) {
        // A deliberate press a moment later buys it.
        EXPECT_TRUE(t.shown("clothesbuynowButton"));
        t.seconds(0.5);
        t.press("clothesbuynowButton");
        EXPECT_EQ(keeper->buyeditemslist[3][2], 2);
        EXPECT_EQ(keeper->infos.moneyinfo, 5000 - unlock - buy);
    }
}
const DoubleTapCase kDoubleTaps[] = {
    {"at once", 0, false}, {"a tenth apart", 0.1, false}, {"a fifth apart", 0.2, false},
    {"a third apart", 0.3, false}, {"half a second apart is two decisions", 0.5, true}};
INSTANTIATE_TEST_SUITE_P(Shop, DoubleTap, ::testing::ValuesIn(kDoubleTaps), caseName<DoubleTapCase>);

// The offer and the preview are kept apart: the buy charges for the item of the last press,
// whatever the pet happens to wear at that moment.
TEST_F(ShopFixture, ABuySavesTheLookWithTheItemEvenAfterAnotherPreview) {
    items["hat3"] = 1;
    items["hat4"] = 1;
    infos.moneyinfo = 1000;
    open();
    openClothes();
    t.press("hat3");
    // The pet now shows hat 4, but the offer still belongs to hat 3.
    look->changeHat(4);
    cc->buyButtonMission();
    EXPECT_EQ(keeper->infos.moneyinfo, 1000 - item("hat3").buyprice);
    EXPECT_EQ(file("/buyeditems.json")["hat3"], 2);
    EXPECT_EQ(lastClip(), "buySound");
    // Hat 4 is not owned and hat 3 now is. The buy has to put hat 3 back on before it saves, or
    // the file would miss the item just paid for.
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], 3);
    EXPECT_EQ(look->customizationlist.hatSprite, 3) << "the pet shows what was paid for";
    EXPECT_EQ(tint("hat3"), "FFFFFFFF");
    EXPECT_FALSE(t.shown("clothesbuynowButton"));
    // Pressing a bought item saves the look again.
    t.press("hat0");
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], 0) << "nothing worn is free";
    t.press("hat3");
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], 3);
}

TEST_F(ShopFixture, APreviewIsNeverSavedAndLeavingThePanelPutsTheSavedLookBack) {
    // The hat is unlocked but not bought, so it can be shown but must not reach the file.
    items["hat4"] = 1;
    open();
    openClothes();
    t.press("hat4");
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], 0);
    // A body colour is always saved, but it must not carry the unbought hat with it.
    look->changeBodyPartsColor(*scene->find("bodypartscolors3"));
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], 0);
    EXPECT_EQ(file("/customizationlist.json")["bodypartsColor"], look->customizationlist.bodypartsColor);
    EXPECT_EQ(look->customizationlist.hatSprite, 4) << "still shown until the panel is left";
    t.press("glassespanelTab");
    EXPECT_EQ(look->customizationlist.hatSprite, 0);
    // The picture is checked along with the record, since restoring the number alone would leave
    // the old hat on the pet.
    EXPECT_EQ(look->hat->sprite, look->hatList[0]);
}

// Presses in the shop after an owned red hat 2 (green inner layer) and an owned kitchen wall 2 in
// blue are saved; hat 3 is unlocked, hats 4-6 and walls 3-7 locked. "=colour" names the swatch
// whose colour the file must then hold; a plain name is pressed.
struct PreviewCase {
    const char* what;
    std::vector<std::string> presses;
    const char* hatColor;   // swatch, or "" for the saved red
    int hatSprite;
    const char* wallColor;  // swatch, or "" for the saved blue
};
class PreviewColours : public ShopFixture, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewColours, NeverReachTheSaveThroughAnOwnedItemOfTheSameSlot) {
    const PreviewCase& c = GetParam();
    items["hat2"] = 2;
    items["hat3"] = 1;
    items["kitchenwall2"] = 2;
    infos.levelinfo = 1;
    infos.moneyinfo = 5000;
    lookFile["hatSprite"] = lookFile["haticSprite"] = 2;
    lookFile["hatColor"] = "FF0000FF";
    lookFile["haticColor"] = "00FF00FF";
    lookFile["kitchenwallSprite"] = 2;
    lookFile["kitchenwallColor"] = "0000FFFF";
    open();
    openClothes("hatpanel");
    for (const std::string& p : c.presses) {
        if (p == "decorations") {
            t.press("clothesClose");
            t.seconds(1);
            t.press("decorationsButton");
            t.seconds(1);
            t.press("Rbut");
            t.seconds(0.5);
            t.press("Rbut");
            t.seconds(0.5);
            continue;
        }
        t.press(p);
        t.seconds(0.5);
    }
    auto swatch = [&](const char* name, const char* saved) {
        return *name ? toHexText(scene->find(name)->get<Image>()->color) : std::string(saved);
    };
    const json saved = file("/customizationlist.json");
    EXPECT_EQ(saved["hatSprite"], c.hatSprite);
    EXPECT_EQ(saved["hatColor"], swatch(c.hatColor, "FF0000FF"));
    EXPECT_EQ(saved["haticColor"], "00FF00FF");
    EXPECT_EQ(saved["kitchenwallColor"], swatch(c.wallColor, "0000FFFF"));
    // What is shown agrees with the record.
    EXPECT_EQ(toHexText(look->hat->color), look->customizationlist.hatColor);
    EXPECT_EQ(toHexText(look->hatic->color), look->customizationlist.haticColor);
}

const PreviewCase kPreviews[] = {
    {"trying on the white hat 4, then back to hat 2", {"hat4", "hat2"}, "", 2, ""},
    {"a colour and an inner colour on hat 4, then hat 2", {"hat4", "hatcolors3", "haticcolors5", "hat2"}, "", 2, ""},
    {"a colour on hat 3, then hats 5 and 2", {"hat3", "hatcolors3", "hat5", "hat2"}, "", 2, ""},
    {"a colour on hat 3, then nothing worn", {"hat3", "hatcolors3", "hat0"}, "", 0, ""},
    {"hat 3 bought in the colour tried on", {"hat3", "hatcolors3", "clothesbuynowButton"}, "hatcolors3", 3, ""},
    {"a colour on hat 2 itself is kept", {"hat2", "hatcolors4"}, "hatcolors4", 2, ""},
    {"a colour on kitchen wall 4, then wall 2",
     {"decorations", "kitchenwallColors", "kitchenwall4", "kitchenwallcolors6", "kitchenwall2"}, "", 2, ""},
    {"a colour on kitchen wall 4, then the default wall",
     {"decorations", "kitchenwallColors", "kitchenwall4", "kitchenwallcolors6", "kitchenwall0"}, "", 2, ""},
};
INSTANTIATE_TEST_SUITE_P(Shop, PreviewColours, ::testing::ValuesIn(kPreviews), caseName<PreviewCase>);

TEST_F(ShopFixture, MissingCoinsOpenTheNoticeThatFollowsTheCoinsAndChangeNothing) {
    open();
    keeper->infos.moneyinfo = 150;
    openClothes();
    t.press("hat3");
    auto& hat = item("hat3");
    hat.unlockprice = 200;
    t.press("hat3");
    t.press("clothesunlocknowButton");
    t.frames(1);
    EXPECT_TRUE(t.shown("coinshoppanel2"));
    EXPECT_EQ(t.text("coinshoppanel2youneedtext"), "50");
    // The number is what is missing, so it reads "50 more", not as the price beside the button.
    EXPECT_EQ(t.text("coinshoppanel2youneed"), "more");
    EXPECT_LT(uiScreenCenter(*scene->find("coinshoppanel2youneedtext")).x,
              uiScreenCenter(*scene->find("coinshoppanel2youneed")).x);
    EXPECT_EQ(keeper->infos.moneyinfo, 150);
    EXPECT_EQ(keeper->buyeditemslist[3][2], 0);
    keeper->infos.moneyinfo = 250;
    t.frames(2);
    EXPECT_EQ(t.text("coinshoppanel2youneedtext"), "0");
    t.press("coinshoppanel2close");
    EXPECT_FALSE(t.shown("coinshopcanvas"));
    EXPECT_FALSE(cc->updatingcoinshop2);
}

// With 100 coins, a price of 300 would show 200 and a price of 200 shows 100. Seeing 100 in five
// frames in a row means the second start replaced the first and the two do not take turns on the
// text.
TEST_F(ShopFixture, OnlyOneCoinRefresherRunsAtATime) {
    open();
    keeper->infos.moneyinfo = 100;
    cc->openCoinShop2();
    // Set by hand because the test starts the refresher itself, and the refresher depends on this
    // flag.
    cc->updatingcoinshop2 = true;
    cc->updateCoinShop2Text(300);
    cc->updateCoinShop2Text(200);
    for (int i = 0; i < 5; ++i) {
        t.frames(1);
        EXPECT_EQ(t.text("coinshoppanel2youneedtext"), "100");
    }
}

struct GuardCase {
    const char* what;
    const char* second;  // what the second press asks for
};
class CanvasGuard : public ShopFixture, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(CanvasGuard, ASecondCanvasPressWithinAQuarterSecondDoesNothing) {
    open();
    t.press("clothesButton");  // two frames
    const std::string second = GetParam().second;
    // The second request is made by a direct call about two frames after the press, roughly 0.03
    // s, which is well within the quarter second.
    if (second == "close") cc->closeCustomizationCanvases("clothes");
    else cc->openCustomizationCanvases("decorations");
    // The wait lets a wrongly accepted request play out, so the checks see its final state. By
    // then presses must be accepted again.
    t.seconds(1);
    EXPECT_TRUE(t.shown("clothescanvas"));
    EXPECT_FALSE(t.shown("decorationscanvas"));
    EXPECT_FALSE(t.shown("shopcanvas"));
    EXPECT_TRUE(cc->touchable);
}
const GuardCase kGuards[] = {{"close at once", "close"}, {"other canvas at once", "decorations"}};
INSTANTIATE_TEST_SUITE_P(Shop, CanvasGuard, ::testing::ValuesIn(kGuards), caseName<GuardCase>);

// On a keyboard the two canvases close as every panel does: Escape, or Enter.
TEST_F(ShopFixture, EscapeOrEnterClosesTheClothesAndTheDecorations) {
    open();
    for (const char* canvas : {"clothes", "decorations"})
        for (const engine::Key key : {engine::Key::Escape, engine::Key::Confirm}) {
            SCOPED_TRACE(std::string(canvas) + (key == engine::Key::Escape ? " by Escape" : " by Enter"));
            t.press(std::string(canvas) + "Button");
            t.seconds(1);
            ASSERT_TRUE(t.shown(std::string(canvas) + "canvas"));
            t.engine().input().keyDown(key);
            t.frames(1);
            t.seconds(1);
            EXPECT_FALSE(t.shown(std::string(canvas) + "canvas"));
            EXPECT_TRUE(t.shown("shopcanvas"));
        }
}

TEST_F(ShopFixture, ClothesReopenOnTheirFirstTabOnly) {
    open();
    openClothes("glassespanel");
    t.press("clothesClose");
    t.seconds(1);
    EXPECT_TRUE(t.shown("shopcanvas"));
    EXPECT_FALSE(t.shown("clothescanvas"));
    t.press("clothesButton");
    t.seconds(1);
    int shownPanels = 0;
    for (const char* p : {"clothcustomizationspanel", "bottomclothpanel", "hatpanel", "glassespanel", "facialhairpanel",
                          "makeuppanel", "bodypanel", "eyespanel", "mouthpanel", "handsfeetpanel"})
        shownPanels += t.shown(p);
    EXPECT_EQ(shownPanels, 1);
    EXPECT_TRUE(t.shown("clothcustomizationspanel"));
    // The lit tab comes with its colours, as a press on it would bring them.
    EXPECT_TRUE(t.shown("upperclothbodycolors"));
    EXPECT_TRUE(t.shown("upperclothbodyiccolors"));
    EXPECT_FALSE(t.shown("glassescolors"));
    for (const char* strip : {"clothcolorPanel", "clothiccolorPanel"})
        EXPECT_FLOAT_EQ(scene->find(strip)->rect->anchoredPosition.x, 0.0f) << strip << " has slid in";
}

TEST_F(ShopFixture, DecorationsAlwaysOpenOnTheBedroomAndTheArrowsStopAtBothEnds) {
    open();
    t.press("decorationsButton");
    t.seconds(1);
    EXPECT_EQ(cc->roomnum, 0);
    EXPECT_FALSE(t.shown("Lbut"));
    // The left arrow is hidden in the first room, so the handler is called directly to show that
    // it keeps the limit itself and does not rely on the hidden button.
    cc->OnClickLeftButton();  // past the left end
    EXPECT_EQ(cc->roomnum, 0);
    EXPECT_TRUE(t.shown("bedroompanel"));
    const char* panels[] = {"bedroompanel", "bathroompanel", "kitchenpanel", "chestroompanel"};
    for (int room = 1; room <= 3; ++room) {
        t.press("Rbut");
        t.seconds(0.5);
        EXPECT_EQ(cc->roomnum, room);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(t.shown(panels[p]), p == room) << room << " " << panels[p];
        // Each room is 7 units wide and the background moves left, so room 2 puts it at -14.
        EXPECT_FLOAT_EQ(scene->find("background")->transform.position.x, -7.0f * static_cast<float>(room));
    }
    EXPECT_FALSE(t.shown("Rbut"));
    EXPECT_TRUE(t.shown("Lbut"));
    cc->OnClickRightButton();  // past the right end
    EXPECT_EQ(cc->roomnum, 3);
    // This leaves room 2 current when the close begins, so the call below would have a room to
    // move to if it were not ignored.
    t.press("Lbut");
    t.press("decorationsClose");
    cc->OnClickRightButton();  // during the close: ignored
    t.seconds(1);
    // Closing resets the room, and the second opening must agree with it in the number, the panel
    // and the background position.
    EXPECT_EQ(cc->roomnum, 0);
    t.press("decorationsButton");
    t.seconds(1);
    EXPECT_EQ(cc->roomnum, 0);
    EXPECT_TRUE(t.shown("bedroompanel"));
    EXPECT_FALSE(t.shown("kitchenpanel"));
    EXPECT_FLOAT_EQ(scene->find("background")->transform.position.x, 0.0f);
}

// ---- What the decorations canvas leaves in view ----

// Rectangles on the 1080x1920 reference screen, y up.
Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
}
float area(Rect r) { return r.w * r.h; }
const Rect kScreen{0, 0, kReferenceWidth, kReferenceHeight};

Rect uiRect(const GameObject& o) {
    const UiPlacement p = placeUi(o);
    const Vec2 a = p.toReference.apply({p.rect.x, p.rect.y});
    const Vec2 b = p.toReference.apply({p.rect.x + p.rect.w, p.rect.y + p.rect.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
// The picture of a world object, clipped to the screen.
Rect shownRect(const Scene& scene, const SpriteRenderer& r) {
    const Vec3 at = r.gameObject().worldPosition();
    const Vec2 scale = r.gameObject().worldScale();
    const Vec2 size{r.drawSize().x * std::abs(scale.x), r.drawSize().y * std::abs(scale.y)};
    const float ppu = kReferenceHeight / (2 * scene.camera.orthographicSize);
    const float x = kReferenceWidth / 2 + (at.x - size.x * r.pivot.x - scene.camera.position.x) * ppu;
    const float y = kReferenceHeight / 2 + (at.y - size.y * r.pivot.y - scene.camera.position.y) * ppu;
    return intersect({x, y, size.x * ppu, size.y * ppu}, kScreen);
}
// How much of a world object's shown picture lies under a rectangle, 0 … 1.
float coveredBy(const Scene& scene, const SpriteRenderer& r, Rect over) {
    const Rect shown = shownRect(scene, r);
    return area(shown) > 0 ? area(intersect(shown, over)) / area(shown) : 1.0f;
}

struct RoomView {
    const char* what;
    int room;
    std::vector<const char*> objects;    // wall, floor and furniture
    std::vector<const char*> furniture;  // what the pet must not stand in front of
};
class DecorationsView : public ShopFixture, public ::testing::WithParamInterface<RoomView> {};

TEST_P(DecorationsView, ShowsTheWholeRoomAboveTheTrayWithThePetAside) {
    const RoomView& c = GetParam();
    open();
    t.press("decorationsButton");
    t.seconds(1);
    for (int i = 0; i < c.room; ++i) {
        t.press("Rbut");
        t.seconds(0.6);
    }
    const Rect tray = uiRect(*scene->find("decorationstray"));
    for (const char* name : c.objects) {
        const auto& r = *scene->find(name)->get<SpriteRenderer>();
        EXPECT_GT(area(shownRect(*scene, r)), 0.0f) << name << " is on screen";
        EXPECT_LT(coveredBy(*scene, r, tray), 0.02f) << name << " is not under the tray";
        for (const char* button : {"Lbut", "Rbut", "decounlocknowButton"})
            EXPECT_LT(coveredBy(*scene, r, uiRect(*scene->find(button))), 0.05f) << name << " under " << button;
    }
    // The pet's layers share one square canvas, with the pet drawn in its middle half across.
    Rect pet = shownRect(*scene, *look->body);
    pet = {pet.x + pet.w / 4, pet.y, pet.w / 2, pet.h};
    for (const char* name : c.furniture) {
        const auto& r = *scene->find(name)->get<SpriteRenderer>();
        EXPECT_LT(coveredBy(*scene, r, pet), 0.2f) << "the pet stands aside from " << name;
    }
    // Closing gives the main screen its full-size bedroom back.
    t.press("decorationsClose");
    t.seconds(1);
    EXPECT_FLOAT_EQ(scene->find("roomview")->transform.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(scene->find("roomview")->transform.position.y, 0.0f);
    EXPECT_EQ(scene->find("canvasmanager")->get<shop::changecanvas>()->pet->transform.position.x,
              scene->find("petShopTransform")->transform.position.x);
}

const RoomView kRoomViews[] = {
    {"bedroom", 0, {"bedroomwall", "bedroomfloor", "bed", "lampbody", "lampfoot"}, {"bed", "lampbody", "lampfoot"}},
    {"bathroom", 1, {"bathroomwall", "bathroomfloor", "soap"}, {"soap"}},
    {"kitchen", 2, {"kitchenwall", "kitchenfloor", "fridge"}, {"fridge"}},
    {"chest room", 3, {"playroomwall", "playroomfloor"}, {}},
};
INSTANTIATE_TEST_SUITE_P(Shop, DecorationsView, ::testing::ValuesIn(kRoomViews), caseName<RoomView>);

struct StripCase {
    const char* what;
    int room;
    const char* palette;  // the palette button
    const char* strip;
    const char* recoloured;
};
class ColourStrip : public ShopFixture, public ::testing::WithParamInterface<StripCase> {};

TEST_P(ColourStrip, LeavesWhatItRecoloursInViewAndClosesWithItsButton) {
    const StripCase& c = GetParam();
    open();
    t.press("decorationsButton");
    t.seconds(1);
    for (int i = 0; i < c.room; ++i) {
        t.press("Rbut");
        t.seconds(0.6);
    }
    t.press(c.palette);
    t.seconds(0.6);
    ASSERT_TRUE(t.shown(c.strip));
    const auto& r = *scene->find(c.recoloured)->get<SpriteRenderer>();
    EXPECT_LT(coveredBy(*scene, r, uiRect(*scene->find(c.strip))), 0.02f);
    const bool inner = std::string(c.strip) == "decoiccolorPanel";
    GameObject* close = scene->find(std::string(c.strip) + "Close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->get<Button>()->action, inner ? "changecanvas.closeColorIcPanel" : "changecanvas.closeColorPanel");
    t.press(close->name());
    EXPECT_FALSE(t.shown(c.strip));
}

const StripCase kStrips[] = {
    {"bed", 0, "bedColors", "decocolorPanel", "bed"},
    {"lamp body", 0, "lampColors", "decocolorPanel", "lampbody"},
    {"lamp foot", 0, "lampColors", "decoiccolorPanel", "lampfoot"},
    {"soap", 1, "soapColors", "decocolorPanel", "soap"},
    {"fridge", 2, "fridgeColors", "decocolorPanel", "fridge"},
};
INSTANTIATE_TEST_SUITE_P(Shop, ColourStrip, ::testing::ValuesIn(kStrips), caseName<StripCase>);

TEST_F(ShopFixture, EachClothesStripClosesAloneWithItsButton) {
    open();
    openClothes("hatpanel");
    ASSERT_TRUE(t.shown("haticcolors"));
    t.press("clothiccolorPanelClose");
    EXPECT_FALSE(t.shown("clothiccolorPanel"));
    EXPECT_TRUE(t.shown("hatcolors"));
    t.press("clothcolorPanelClose");
    EXPECT_FALSE(t.shown("clothcolorPanel"));
    // The tab brings them back.
    t.press("hatpanelTab");
    t.seconds(0.5);
    EXPECT_TRUE(t.shown("hatcolors"));
    EXPECT_TRUE(t.shown("haticcolors"));
}

TEST_F(ShopFixture, AColourPanelOpenedSoonAfterAPanelChangeStaysOpen) {
    open();
    openClothes("hatpanel");
    t.press("glassespanelTab");  // leaves the hat panel: slide out and hide in 1 s, then opens the glasses colours
    // The wait runs past the 1 s hide started by leaving the hat panel. If that hide were still
    // pending, it would close the colours that were opened in the meantime.
    t.seconds(1.5);
    EXPECT_TRUE(t.shown("clothcolorPanel"));
    EXPECT_TRUE(t.shown("glassescolors"));
    EXPECT_FALSE(t.shown("clothiccolorPanel")) << "glasses have no inner layer";
    auto* panel = scene->find("clothcolorPanel");
    // Being active is not enough, as a panel that has slid out could still be active. Position 0
    // means it is really in view.
    EXPECT_FLOAT_EQ(panel->rect->anchoredPosition.x, 0.0f);
    // The same in the rooms: a room change, then a palette within the second.
    t.press("clothesClose");
    t.seconds(1);
    t.press("decorationsButton");
    t.seconds(1);
    t.press("Rbut");
    // Short enough that the slide and hide begun by the room change are still pending when the
    // palette opens.
    t.seconds(0.3);
    t.press("bathroomwallColors");
    t.seconds(1.5);
    EXPECT_TRUE(t.shown("bathroomwallcolors"));
    EXPECT_FLOAT_EQ(scene->find("decocolorPanel")->rect->anchoredPosition.x, 0.0f);
}

TEST_F(ShopFixture, AStaleOfferCannotChargeAfterACanvasOrTabChange) {
    // There are coins enough for the hat, so an unchanged balance shows that the offer was
    // withdrawn and not that the player could not pay.
    infos.moneyinfo = 5000;
    open();
    openClothes();
    t.press("hat3");
    ASSERT_TRUE(t.shown("clothesunlocknowButton"));
    t.press("glassespanelTab");
    EXPECT_FALSE(t.shown("clothesunlocknowButton"));
    // Leaving the tab clears the button the offer belongs to. Without a current button the direct
    // unlock call below must do nothing.
    EXPECT_EQ(cc->currentButton, nullptr);
    cc->unlockButtonMission();
    t.press("hatpanelTab");
    t.press("hat3");
    // The second half leaves through the canvas and not through a tab, and the offer has to be
    // dropped on that way too.
    t.press("clothesClose");
    t.seconds(1);
    t.press("decorationsButton");
    t.seconds(1);
    EXPECT_FALSE(t.shown("decounlocknowButton"));
    cc->unlockButtonMission();
    cc->buyButtonMission();
    EXPECT_EQ(keeper->infos.moneyinfo, 5000);
    EXPECT_EQ(keeper->buyeditemslist[3][2], 0);
}

struct MissionCase {
    const char* what;
    int cell;
    bool unlock;
};
class MissionGuard : public ShopFixture, public ::testing::WithParamInterface<MissionCase> {};

// An unlock acts on cell 0 only and a buy on cell 1 only. The other states are tried with coins to
// spare, so it is the cell that stops them and not the price.
TEST_P(MissionGuard, ActsOnlyFromTheStepBefore) {
    items["hat3"] = GetParam().cell;
    infos.moneyinfo = 5000;
    open();
    openClothes();
    t.press("hat3");
    EXPECT_FALSE(t.shown("clothesunlocknowButton"));
    EXPECT_FALSE(t.shown("clothesbuynowButton"));
    // The handlers are called directly since neither offer is on screen. They must check the cell
    // themselves, or a second call could charge for an item already owned.
    if (GetParam().unlock) cc->unlockButtonMission();
    else cc->buyButtonMission();
    EXPECT_EQ(keeper->infos.moneyinfo, 5000);
    EXPECT_EQ(keeper->buyeditemslist[3][2], GetParam().cell);
}
const MissionCase kMissions[] = {
    {"unavailable never unlocked", 3, true}, {"unavailable never bought", 3, false},
    {"bought never unlocked again", 2, true}, {"bought never bought again", 2, false}};
INSTANTIATE_TEST_SUITE_P(Shop, MissionGuard, ::testing::ValuesIn(kMissions), caseName<MissionCase>);

TEST_F(ShopFixture, EveryMatrixCellHasExactlyOneItemButtonInTheScene) {
    open();
    // The map yields 0 for a cell that has no button. A missing button therefore fails the
    // comparison with 1 just as a doubled one does with 2.
    std::map<std::pair<int, int>, int> buttons;
    for (auto* b : cc->itemButtons()) ++buttons[{b->itemsatir, b->itemsutun}];
    for (int row = 0; row < 18; ++row)
        for (int col = 0; col < static_cast<int>(keeper->buyeditemslist[size_t(row)].size()); ++col)
            EXPECT_EQ((buttons[{row, col}]), 1) << row << "," << col;
}

}  // namespace
}  // namespace pimbo
