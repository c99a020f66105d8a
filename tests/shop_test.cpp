// The shop scene: the catalogue data file, the item buttons' ownership states, unlocking and buying,
// the clothes and decorations canvases and their guards, the colour panels, the missing-coins
// notice, and that a save keeps only what the player owns.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "data/datas.h"
#include "data/records.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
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

// Each entry has a single fault and is otherwise valid, so the rule under test is the one that
// refuses it. A price given as the text "50" is refused, not converted.
const BadEntryCase kBadEntries[] = {
    {"unknown slot", R"({"slot":"scarf","index":1,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})", "unknown slot"},
    {"index 0", R"({"slot":"hat","index":0,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})", "not 0"},
    {"index past the slot", R"({"slot":"hat","index":7,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":9})", "not 7"},
    {"cell taken twice", R"({"slot":"hat","index":1,"picture":"x","buttonlevel":2,"unlockprice":50,"buyprice":9})", "has a button already"},
    {"negative buy price", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":50,"buyprice":-1})", "negative price"},
    {"negative unlock price", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":-5,"buyprice":9})", "negative price"},
    {"price not a number", R"({"slot":"hat","index":2,"picture":"x","buttonlevel":1,"unlockprice":"50","buyprice":9})", "not a whole number"},
};
INSTANTIATE_TEST_SUITE_P(Shop, BadEntry, ::testing::ValuesIn(kBadEntries), caseName<BadEntryCase>);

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
    // The records are loaded here but written only by open, so a test changes infos and items in
    // between to prepare its save.
    ShopFixture() {
        EXPECT_TRUE(data::fromJson(*builtinText("infos"), infos));
        items = json::parse(*builtinText("buyeditems"));
    }
    // The save files are written before the scene loads, since the keeper takes its state from
    // them at the start. The pointers set at the end are null until this has run.
    void open() {
        ASSERT_TRUE(t.folder.writeText("/infos.json", data::toJson(infos)));
        ASSERT_TRUE(t.folder.writeText("/buyeditems.json", items.dump()));
        ASSERT_TRUE(t.folder.writeText("/customizationlist.json", *builtinText("customizationlist")));
        for (const char* f : {"foodcount", "highscores"})
            ASSERT_TRUE(t.folder.writeText(std::string("/") + f + ".json", *builtinText(f)));
        scene = &t.load("shopscene", scenes::authorShopScene);
        keeper = data::datas::of(*scene);
        cc = scene->find("canvasmanager")->get<shop::changecanvas>();
        look = scene->find("database")->get<shop::customization>();
    }
    shop::shopbutton& item(const std::string& name) { return *scene->find(name)->get<shop::shopbutton>(); }
    // This reads what was really written, which can differ from the keeper's memory and from the
    // look on screen. A missing file reads as an empty object.
    json file(const std::string& name) const { return json::parse(t.folder.readText(name).value_or("{}")); }
    // Compares whole lines, so a longer line that merely contains the text is not counted.
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : t.log.lines()) n += l == line;
        return n;
    }
    // The waits outlast the quarter second in which a second canvas press is ignored and the one
    // second slide of the panels, so the test starts from a settled screen.
    void openClothes(const std::string& tab = "hatpanel") {
        t.press("clothesButton");
        t.seconds(1);
        t.press(tab + "Tab");
        t.seconds(1.2);
    }
    // Walks the events from the newest back and skips those that are not a play, such as a later
    // stop.
    std::string lastClip() const {
        for (auto e = t.audio.events().rbegin(); e != t.audio.events().rend(); ++e)
            if (e->action == "play") return e->clip;
        return "";
    }
    std::string tint(const std::string& name) { return toHexText(item(name).buttonimage->color); }

    testing::TestGame t;
    data::information infos;
    json items;
    // These point into the scene that t owns. Loading another scene would leave them dangling
    // until they are fetched again.
    Scene* scene = nullptr;
    data::datas* keeper = nullptr;
    shop::changecanvas* cc = nullptr;
    shop::customization* look = nullptr;
};

// A starting cell and level for hat 3, followed by what the scene start and then one press must
// make of them.
struct OwnershipCase {
    const char* what;
    int cell;
    // With the item at level L, the values -1, 0 and 1 give a player of level L-1, L and L+1.
    // Reaching L is enough to unlock it.
    int level;  // the player's level, from hat 3's own level: -1 below, 0 at, 1 above
    int cellAfterStart;
    const char* tint;
    bool badge;
    bool unlockShown, buyShown;  // after a press
    int matrixWrites;            // at scene start
    int savedHat;                // the file's hat after the press
};

class Ownership : public ShopFixture, public ::testing::WithParamInterface<OwnershipCase> {};

// Two stages are checked: the scene start, which may turn a 0 into a 1, and a press, which shows
// the hat and offers the next step. Cell 0 offers the unlock, cell 1 the buy, and cells 2 and 3
// offer neither.
TEST_P(Ownership, SetsTheButtonAndWhatAPressOffers) {
    const auto& c = GetParam();
    const auto catalogue = shop::loadShopCatalogue(std::filesystem::path(PIMBO_ASSET_DIR) / "shopitems.json");
    // The level is read from the data file, so the table holds when the item's level is changed
    // there. It must be above 1, or the row below the level would need a player of level 0.
    const int hatLevel = catalogue.find(shop::slotRow("hat"), 3)->buttonlevel;
    ASSERT_GT(hatLevel, 1);
    items["hat3"] = c.cell;
    infos.levelinfo = hatLevel + c.level;
    open();
    EXPECT_EQ(keeper->buyeditemslist[3][2], c.cellAfterStart);
    // The memory and the file are both checked: a level unlock that is not written would be
    // missing from the save.
    EXPECT_EQ(file("/buyeditems.json")["hat3"], c.cellAfterStart);
    // The row with cell 3 expects a write although its own cell stays the same, because its higher
    // player level unlocks other items.
    EXPECT_EQ(count("buyed items saved"), c.matrixWrites);
    EXPECT_EQ(item("hat3").buttonphase, c.cellAfterStart);
    // An unavailable item has no expected tint in the table, so the colour is compared for the
    // other cells only.
    if (c.cell != 3) {
        EXPECT_EQ(tint("hat3"), c.tint);
    }
    EXPECT_EQ(scene->find("hat3Lock")->activeSelf(), c.badge);
    openClothes();
    t.press("hat3");
    EXPECT_EQ(t.shown("clothesunlocknowButton"), c.unlockShown);
    EXPECT_EQ(t.shown("clothesbuynowButton"), c.buyShown);
    EXPECT_EQ(look->customizationlist.hatSprite, 3) << "every press shows the item";
    // The look is written at the press only when the hat is bought. In the other rows the pet
    // wears hat 3 on screen while the file still says 0.
    EXPECT_EQ(file("/customizationlist.json")["hatSprite"], c.savedHat);
}

// Level unlocks of other items write the matrix too: once, whenever there is any.
const OwnershipCase kOwnership[] = {
    {"locked below its level", 0, -1, 0, "8A8A8AFF", true, true, false, 0, 0},
    {"locked at its level", 0, 0, 1, "8A8A8AFF", false, false, true, 1, 0},
    {"locked above its level", 0, 1, 1, "8A8A8AFF", false, false, true, 1, 0},
    {"unlocked", 1, -1, 1, "8A8A8AFF", false, false, true, 0, 0},
    {"bought", 2, -1, 2, "FFFFFFFF", false, false, false, 0, 3},
    {"unavailable keeps its authored badge", 3, 1, 3, "", true, false, false, 1, 0},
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

TEST_F(ShopFixture, MissingCoinsOpenTheNoticeThatFollowsTheCoinsAndChangeNothing) {
    open();
    keeper->infos.moneyinfo = 150;
    openClothes();
    t.press("hat3");
    auto& hat = item("hat3");
    // The button's price is set to 200 so that 150 coins leave exactly 50 missing. The hat is
    // pressed again so that the offer is made with the new price.
    hat.unlockprice = 200;
    t.press("hat3");
    t.press("clothesunlocknowButton");
    t.frames(1);
    EXPECT_TRUE(t.shown("coinshoppanel2"));
    EXPECT_EQ(t.text("coinshoppanel2youneedtext"), "50");
    EXPECT_EQ(keeper->infos.moneyinfo, 150);
    EXPECT_EQ(keeper->buyeditemslist[3][2], 0);
    // With 250 coins for a price of 200 the difference would be -50, but the notice has to stop at
    // 0.
    keeper->infos.moneyinfo = 250;
    t.frames(2);
    EXPECT_EQ(t.text("coinshoppanel2youneedtext"), "0");
    t.press("coinshoppanel2close");
    EXPECT_FALSE(t.shown("coinshopcanvas"));
    // The flag keeps the refresher running, so closing the notice must clear it.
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

TEST_F(ShopFixture, ClothesReopenOnTheirFirstTabOnly) {
    open();
    openClothes("glassespanel");
    // The canvas is closed with the glasses tab active, so reopening has to reset the tab and not
    // just show what was left.
    t.press("clothesClose");
    t.seconds(1);
    EXPECT_TRUE(t.shown("shopcanvas"));
    EXPECT_FALSE(t.shown("clothescanvas"));
    t.press("clothesButton");
    t.seconds(1);
    // Counting the visible panels catches a glasses panel that stays open behind the first one,
    // which a check of the first tab alone would miss.
    int shownPanels = 0;
    for (const char* p : {"clothcustomizationspanel", "bottomclothpanel", "hatpanel", "glassespanel", "facialhairpanel",
                          "makeuppanel", "bodypanel", "eyespanel", "mouthpanel", "handsfeetpanel"})
        shownPanels += t.shown(p);
    EXPECT_EQ(shownPanels, 1);
    EXPECT_TRUE(t.shown("clothcustomizationspanel"));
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
