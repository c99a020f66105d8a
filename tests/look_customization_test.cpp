// The look at home (customization) and in the mini-games (customizationforgames): first run,
// load and apply, the colour and item operations with their save rules, and bad look files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "data/datas.h"
#include "engine/color.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"
#include "pet/pet_rig.h"
#include "home/rooms.h"
#include "shop/customization.h"
#include "shop/customizationforgames.h"
#include "shop/customizations.h"
#include "pet/look_wiring.h"
#include "support/test_game.h"

namespace pimbo::shop {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::SpriteRenderer;
using Lines = std::vector<std::string>;

// Its text form is FF0000FF, which several tests look for in the record or in the file.
const Color kRed{1, 0, 0, 1};

// Finds the field by its file key in kLookColorFields and returns a reference into r, so a caller
// can write through it as well as read. A key that is not in the table throws, so a misspelt test
// case stops its test instead of comparing the wrong field.
std::string& colorField(customizations& r, std::string_view key) {
    for (const auto& f : kLookColorFields)
        if (f.key == key) return r.*f.member;
    throw std::invalid_argument(std::string(key));
}
// The same lookup for item indices through kLookIndexFields. The reference matters here: the
// colour operation test assigns through it to put an item number straight into the record.
int& indexField(customizations& r, std::string_view key) {
    for (const auto& f : kLookIndexFields)
        if (f.key == key) return r.*f.member;
    throw std::invalid_argument(std::string(key));
}

// The default look with some changes, in file form.
std::string lookWith(const std::function<void(customizations&)>& change) {
    // Starting from the default means a test states only the values it depends on. Nothing here
    // checks what the change puts in, so a test may also write a colour text that does not parse.
    customizations r = defaultLook();
    change(r);
    return toJson(r);
}

std::string defaultText() {
    // Works on a copy and strips the trailing line ends only, because the tests compare this text
    // character for character with the file the game saves. A missing built-in text gives an empty
    // string.
    std::string t(builtinText("customizationlist").value_or(""));
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    return t;
}

// Colour texts in the record carry no '#', while parseHtmlColor is handed one here, so it is put
// in front. A text that does not parse becomes the clear colour instead of throwing.
Color colorOf(const std::string& text) { return engine::parseHtmlColor("#" + text).value_or(Color::clear()); }

// Accepts null. "(none)" covers an object that was not found, one without a renderer and a
// renderer without a sprite. That differs from "transparent", which is the name of a real sprite
// shown where nothing is worn.
std::string spriteName(const SpriteRenderer* r) { return r && r->sprite ? r->sprite->name : "(none)"; }

// Every layer and room object a look paints.
const std::vector<std::string> kPetLayers = {"mouth",
                                             "mouthDıs",
                                             "head",
                                             "eyes",
                                             "body",
                                             "arm2",
                                             "arm1",
                                             "hand2",
                                             "hand1",
                                             "armpit2",
                                             "armpit1",
                                             "leg2",
                                             "leg1",
                                             "feet2",
                                             "feet1",
                                             "facialhair",
                                             "makeup",
                                             "glasses",
                                             "hat",
                                             "hatic",
                                             "upperclothesbody",
                                             "upperclothesbodyic",
                                             "upperclothesarm2",
                                             "upperclothesarm1",
                                             "upperclothesarmpit2",
                                             "upperclothesarmpit1",
                                             "bottomclothesbody",
                                             "bottomclothesleg2",
                                             "bottomclothesleg1"};
// The playroom's wall and floor are stored under chestroomwall and chestroomfloor in the record,
// so the object's name and the field's name differ for these two.
const std::vector<std::string> kRoomObjects = {
    "bedroomwall",   "bathroomwall", "kitchenwall", "playroomwall", "bedroomfloor", "bathroomfloor", "kitchenfloor",
    "playroomfloor", "bed",          "lampbody",    "lampfoot",     "soap",         "fridge"};

// A clean pet: the dirt marks are the washing's business.
void hideDirt(Scene& s) {
    // A mark that the scene does not have is skipped; the others are switched off, not removed.
    for (const char* mark : pet::kDirtMarks)
        if (GameObject* o = s.find(mark)) o->setActive(false);
}

// The home as the game authors it: the keeper and the look on "database", the four rooms, the pet.
struct HomeParts {
    // These pointers do not own anything: the objects belong to the scene, and home() empties them
    // before it loads again. Tests use the keeper to set the ownership values that decide whether
    // a colour is saved.
    data::datas* keeper = nullptr;
    customization* look = nullptr;
    pet::PetRig pet;
};
// The order matters: the look is added to the keeper's own object, so the keeper comes first, and
// wireLook comes last because it is handed the finished pet and a scene that already holds the
// rooms.
void authorHome(Scene& s, HomeParts& p) {
    p.keeper = &data::addKeeper(s);
    p.look = &p.keeper->gameObject().add<customization>();
    home::buildRooms(s, s.create("roomstrip"));
    // Position, scale and drawing order are the same as in authorGame, so the pet stands alike in
    // both scenes.
    p.pet = pet::buildPet(s, {0, -2.65f}, 0.9f, home::kPetOrder);
    hideDirt(s);
    wireLook(*p.look, p.pet, s);
}

// A mini-game scene: its keeper, the pet, and the pet's look.
struct GameParts {
    // Like HomeParts, a view into the loaded scene without ownership. No keeper is kept, since the
    // game tests do not change what is bought.
    customizationforgames* look = nullptr;
    pet::PetRig pet;
};
// The look sits on an object of its own here, not on the keeper's. No rooms are built, so the game
// tests check pet layers and do not look up walls, floors or furniture.
void authorGame(Scene& s, GameParts& p) {
    data::addKeeper(s);
    p.pet = pet::buildPet(s, {0, -2.65f}, 0.9f, home::kPetOrder);
    hideDirt(s);
    p.look = &s.create("pimbolook").add<customizationforgames>();
    wireLook(*p.look, p.pet, s);
}

// Wraps one test game whose save folder and log live as long as this object, while scenes come and
// go. That lets a test save at home, load a mini-game and see what came through the file. The
// usual course is to lay the look file, call home() or game(), act on the returned look, then
// inspect parts, file and log.
class LookGame {
public:
    // No value leaves the folder without a look file, which is how a first run is set up. An empty
    // string is something else: it writes an empty file.
    explicit LookGame(std::optional<std::string> lookFile = std::nullopt, testing::TestGameOptions options = {})
        : t(options) {
        // Written before any scene is loaded, because a look reads the file when it starts.
        if (lookFile) t.folder.writeText(kLookFile, *lookFile);
    }
    // Loads the scene (again) and runs frames until its look has started.
    customization& home() {
        // Clears the pointers of an earlier load first; otherwise the loop below could see the old
        // look as started and stop before the new one has run.
        homeParts = {};
        t.load("homescene", [&](Scene& s) { authorHome(s, homeParts); });
        // Runs at most three frames and stops as soon as the look has started. The null test
        // covers a scene whose builder has not run yet.
        for (int i = 0; i < 3 && !(homeParts.look && homeParts.look->started()); ++i) t.frames(1);
        // The reference belongs to this load. After another call to home() or game(), use what
        // that call returns.
        return *homeParts.look;
    }
    // The same steps for a mini-game. The folder and the log carry over from an earlier home(), so
    // the game reads whatever the home saved. homeParts is not cleared here, and its pointers
    // still refer to the home scene, so read them before this call.
    customizationforgames& game() {
        gameParts = {};
        t.load("game1", [&](Scene& s) { authorGame(s, gameParts); });
        for (int i = 0; i < 3 && !(gameParts.look && gameParts.look->started()); ++i) t.frames(1);
        return *gameParts.look;
    }
    // Needs a loaded scene, so call home() or game() first.
    Scene& scene() { return *t.engine().activeScene(); }
    // Looks in whichever scene is active, so the same call serves the home and the games. It gives
    // null both for an unknown name and for an object without a sprite renderer; spriteName copes
    // with that, but code that reads the colour directly relies on the name existing.
    SpriteRenderer* part(const std::string& name) {
        GameObject* o = scene().find(name);
        return o ? o->get<SpriteRenderer>() : nullptr;
    }
    // The colour operations take the pressed button and not a colour: they read the colour from
    // its Image. Each call creates a fresh object in the active scene, and the Image needs no
    // sprite.
    GameObject& button(Color c) {
        GameObject& b = scene().create("colourbutton");
        b.add<engine::Image>(nullptr, c);
        return b;
    }
    // A missing file gives a marker text instead of failing here, so a comparison that fails
    // prints what was found.
    std::string file() { return t.folder.readText(kLookFile).value_or("(missing)"); }
    // Parses what is on disk, which may differ from the record in memory. The check is an EXPECT
    // because gtest's ASSERT macros work only in functions returning void; if parsing fails, the
    // test is marked failed with the file's text and the record is still returned.
    customizations fileRecord() {
        customizations r;
        EXPECT_TRUE(fromJson(file(), r)) << file();
        return r;
    }
    // The look's own lines, and the lines that name the look file.
    Lines lookLines() const {
        // Keeps the log's order. The three fixed messages must match in full, while a line about
        // the look file needs only to contain its name, because its wording varies with the cause.
        // Lines from other parts of the scene are dropped, so they cannot disturb the start-up
        // tests.
        Lines out;
        for (const auto& l : t.log.lines())
            if (l == "customization saved" || l == "customizations loaded" || l == "il kez yüklendi custo" ||
                l.find("customizationlist.json") != std::string::npos)
                out.push_back(l);
        return out;
    }
    // Counts lines and not occurrences: a line that contains the text twice counts once.
    int count(std::string_view needle) const {
        return static_cast<int>(std::count_if(t.log.lines().begin(), t.log.lines().end(), [&](const std::string& l) {
            return l.find(needle) != std::string::npos;
        }));
    }
    // Copies the colours by value, so the map still holds the old ones after an operation has
    // tinted the renderers. Names the scene does not have are left out.
    std::map<std::string, Color> colors(const std::vector<std::string>& names) {
        std::map<std::string, Color> m;
        for (const auto& n : names)
            if (auto* p = part(n)) m[n] = p->color;
        return m;
    }

    // Public, so that tests can clear the log, read the folder or run more frames without a
    // wrapper for each.
    testing::TestGame t;
    HomeParts homeParts;
    GameParts gameParts;
};

// ---- First run and load -----------------------------------------------------------------------

TEST(LookFirstRun, WritesTheDefaultThenLoadsItWithItsThreeLinesInOrder) {
    // No look file is given, so the folder starts without one.
    LookGame g;
    g.home();
    // The default is saved before anything is loaded, so a first run goes through the same load as
    // a later one. The first-run line comes last.
    EXPECT_EQ(g.lookLines(), (Lines{"customization saved", "customizations loaded", "il kez yüklendi custo"}));
    // Compares the whole text, so key order and spacing must match the built-in file too; only its
    // closing line end is left out.
    EXPECT_EQ(g.file(), defaultText());
    const customizations look = defaultLook();
    // One layer of the pet and one room object are enough to show that the loaded look was also
    // painted.
    EXPECT_TRUE(engine::sameColor(g.part("head")->color, colorOf(look.bodypartsColor)));
    EXPECT_TRUE(engine::sameColor(g.part("bedroomwall")->color, colorOf(look.bedroomwallColor)));

    // The next start only loads.
    g.t.log.clear();
    // The file now exists, and the log was cleared just before, so neither the save nor the
    // first-run line may appear.
    g.home();
    EXPECT_EQ(g.lookLines(), (Lines{"customizations loaded"}));
}

TEST(LookLoad, AppliesEveryColourAndSpriteOfTheFile) {
    // Every value here differs from its neighbours where a mix-up is possible, such as wall 5
    // against floor 6 or hands against body. Fields not named keep their defaults, which the
    // bedroom wall and the hat check further down.
    LookGame g(lookWith([](customizations& r) {
        r.bodypartsColor = "FF0000FF";
        r.handsfeetColor = "00FF00FF";
        r.mouthColor = "0000FFFF";
        r.upperclothColor = "123456FF";
        // The last two digits are the alpha: 80 is 128 of 255, about half. Reading it back below
        // shows that transparency survives parsing and applying.
        r.bottomclothColor = "ABCDEF80";
        r.chestroomwallColor = "445566FF";
        r.chestroomfloorColor = "778899FF";
        r.glassesSprite = 3;
        // The cloth and its inner layer have separate fields, and a load reads each from its own,
        // so both must be set for number 8 to show both pieces.
        r.upperclothSprite = r.upperclothicSprite = 8;
        r.bottomclothSprite = 2;
        r.chestroomwallSprite = 5;
        r.chestroomfloorSprite = 6;
        // The lamp is also two fields. Number 4 has a foot and no body, so the body is expected to
        // show the transparent sprite while the foot shows lampfoot4.
        r.lampbodySprite = r.lampfootSprite = 4;
        r.fridgeSprite = 2;
    }));
    g.home();
    // One field paints all eight of these layers, so each is checked: a layer left out of the
    // group would keep its old colour.
    for (const char* layer : {"head", "arm2", "arm1", "body", "armpit2", "armpit1", "leg2", "leg1"})
        EXPECT_TRUE(engine::sameColor(g.part(layer)->color, kRed)) << layer << " is opaque red";
    for (const char* layer : {"hand2", "hand1", "feet2", "feet1"})
        EXPECT_TRUE(engine::sameColor(g.part(layer)->color, Color{0, 1, 0, 1})) << layer;
    // This layer has no colour field of its own; a load gives it mouthColor. Its name contains the
    // dotless ı, so it must be typed exactly like this to be found.
    EXPECT_TRUE(engine::sameColor(g.part("mouthDıs")->color, Color{0, 0, 1, 1})) << "follows the mouth";
    for (const char* layer :
         {"upperclothesbody", "upperclothesarm2", "upperclothesarm1", "upperclothesarmpit2", "upperclothesarmpit1"})
        EXPECT_EQ(engine::toHexText(g.part(layer)->color), "123456FF") << layer;
    for (const char* layer : {"bottomclothesbody", "bottomclothesleg2", "bottomclothesleg1"})
        EXPECT_EQ(engine::toHexText(g.part(layer)->color), "ABCDEF80") << layer;
    EXPECT_EQ(engine::toHexText(g.part("playroomwall")->color), "445566FF");
    EXPECT_EQ(engine::toHexText(g.part("playroomfloor")->color), "778899FF");

    EXPECT_EQ(spriteName(g.part("glasses")), "glasses3");
    EXPECT_EQ(spriteName(g.part("upperclothesbody")), "upperclothbody8");
    EXPECT_EQ(spriteName(g.part("upperclothesbodyic")), "upperclothbodyic8");
    EXPECT_EQ(spriteName(g.part("upperclothesarm2")), "upperarm2cloth8");
    // Unlike the body and arm sprites, the armpit sprite carries no item number in its name.
    EXPECT_EQ(spriteName(g.part("upperclothesarmpit1")), "upperarmpit1cloth");
    EXPECT_EQ(spriteName(g.part("bottomclothesleg1")), "bottomleg1cloth2");
    EXPECT_EQ(spriteName(g.part("playroomwall")), "wall5");
    EXPECT_EQ(spriteName(g.part("playroomfloor")), "floor6");
    // The file left this field at its default, so the wall stays at item 0 although the playroom
    // took wall 5 from the same list.
    EXPECT_EQ(spriteName(g.part("bedroomwall")), "wall0");
    EXPECT_EQ(spriteName(g.part("lampbody")), "transparent");
    EXPECT_EQ(spriteName(g.part("lampfoot")), "lampfoot4");
    EXPECT_EQ(spriteName(g.part("fridge")), "fridge2");
    // Item 0 of a wearable means nothing is worn, and its entry is the transparent sprite.
    EXPECT_EQ(spriteName(g.part("hat")), "transparent");
}

TEST(LookLoad, CataloguesHaveTheirLengthsAndStartEmptyOnEachStart) {
    LookGame g;
    customization& c = g.home();
    // The lengths include entry 0, so the highest valid item is one less: the hat list has 7
    // entries and takes 0 to 6. Pieces that are worn together, such as the six upper cloth lists,
    // have equal lengths because one item number indexes them all.
    const std::vector<std::pair<const SpriteList*, size_t>> lists = {{&c.facialhairList, 11},
                                                                     {&c.makeupList, 9},
                                                                     {&c.glassesList, 11},
                                                                     {&c.hatList, 7},
                                                                     {&c.haticList, 7},
                                                                     {&c.upperclothbodyList, 10},
                                                                     {&c.upperclothbodyicList, 10},
                                                                     {&c.upperclotharm2List, 10},
                                                                     {&c.upperclotharm1List, 10},
                                                                     {&c.upperclotharmpit2List, 10},
                                                                     {&c.upperclotharmpit1List, 10},
                                                                     {&c.bottomclothbodyList, 5},
                                                                     {&c.bottomclothleg2List, 5},
                                                                     {&c.bottomclothleg1List, 5},
                                                                     {&c.wallList, 8},
                                                                     {&c.floorList, 7},
                                                                     {&c.bedList, 4},
                                                                     {&c.lampbodyList, 5},
                                                                     {&c.lampfootList, 5},
                                                                     {&c.soapList, 4},
                                                                     {&c.fridgeList, 4}};
    for (size_t i = 0; i < lists.size(); ++i) {
        EXPECT_EQ(lists[i].first->size(), lists[i].second) << "list " << i;
        // A piece that an item lacks must be present as the transparent sprite, not as null, so
        // that every valid index can be shown.
        for (const auto* s : *lists[i].first) EXPECT_NE(s, nullptr) << "list " << i << " has a sprite missing";
    }
    EXPECT_EQ(c.bodyparts.size(), 8u);
    EXPECT_EQ(c.handsfeet.size(), 4u);
    EXPECT_EQ(c.uppercloth.size(), 5u);
    EXPECT_EQ(c.bottomcloth.size(), 3u);
    // Checks the order inside the groups and not just their size: the body parts run head, arm2,
    // arm1, body, so the body is at 3. In the same way hand2 and hand1 come before feet2, which is
    // at 2.
    EXPECT_EQ(c.bodyparts[3], g.part("body"));
    EXPECT_EQ(c.handsfeet[2], g.part("feet2"));
}

// ---- Colour operations ------------------------------------------------------------------------

enum class Rule { Always, Worn, Decoration };

// One colour operation with all that is expected of it. A single test body runs every case, so a
// new operation needs a new entry here and no new test.
struct ColorOpCase {
    const char* name;
    // A pointer to member, so that the test can call any of the operations on the look it has just
    // loaded.
    void (customization::*op)(GameObject&);
    std::vector<std::string> layers;
    const char* field;
    Rule rule;
    // The row of buyeditemslist that holds ownership for this kind of item. Two parts of one item
    // share a row: hat and inner hat use 3, the upper cloth and its inner layer 4, lamp body and
    // lamp foot 15. Cases under Rule::Always do not use it.
    int row;
    // The index field that tells which item the ownership check is about, or null when the
    // operation saves without a check. For the inner upper cloth this is upperclothSprite, the
    // cloth itself, and not the inner layer's own field.
    const char* index;
};

// gtest prints a parameter through this operator; without it, a failing case would be shown as raw
// bytes.
std::ostream& operator<<(std::ostream& o, const ColorOpCase& c) { return o << c.name; }

class LookColorOp : public ::testing::TestWithParam<ColorOpCase> {};

// Tints exactly its layers, stores the colour text, and writes the file only when its rule holds:
// wearables when the worn item is bought (never with nothing worn), decorations when they are the
// default one or bought.
TEST_P(LookColorOp, TintsItsLayersAndSavesByItsRule) {
    const ColorOpCase& c = GetParam();
    LookGame g;
    customization& look = g.home();
    std::vector<std::string> everything = kPetLayers;
    // The 29 pet layers and 13 room objects together make 42 names, and all are compared after
    // each operation, so a tint that spills onto a wrong layer is caught.
    everything.insert(everything.end(), kRoomObjects.begin(), kRoomObjects.end());

    // One row of the save table: an ownership situation and, for each of the three rules, whether
    // the file must be written in it.
    struct State {
        const char* what;
        int index;
        int cell;  // ownership value of item `index`; -1: not set
        bool always, worn, decoration;
    };
    // Item 0 has no ownership cell: a decoration saves there because 0 is its default item, while
    // a wearable does not because nothing is worn. For item 3 only the value 2 lets either rule
    // save; 0, 1 and 3 do not. Item 3 also stays clear of hats 4 and 5, which do not take a colour
    // on the outer hat.
    const State states[] = {
        {"index 0", 0, -1, true, false, true},     {"bought", 3, 2, true, true, true},
        {"unlocked", 3, 1, true, false, false},    {"locked", 3, 0, true, false, false},
        {"unavailable", 3, 3, true, false, false},
    };
    // Each state gets a colour of its own, such as (10, 190, 77) and then (30, 170, 77). Without
    // that, the colour saved in the "bought" state would still be in the file afterwards and would
    // look like a save in the "unlocked" state.
    int shade = 10;
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        if (c.index) {
            // Written straight into the record instead of through an item operation, so only the
            // colour operation under test runs and no sprite changes.
            indexField(look.customizationlist, c.index) = s.index;
            // Column 0 belongs to item 1, because item 0 has no cell: item 3 is stored at column
            // 2. A cell of -1 leaves the list as it is.
            if (s.cell >= 0) g.homeParts.keeper->buyeditemslist[c.row][s.index - 1] = s.cell;
        }
        const Color color = Color::rgb8(shade, 200 - shade, 77, 255);
        shade += 20;
        // Taken anew in each state, since the layers still wear the tint of the state before.
        auto before = g.colors(everything);
        g.t.log.clear();

        (look.*c.op)(g.button(color));

        for (const auto& name : everything) {
            // The layers of this case must show the new colour; all others must match the snapshot
            // exactly.
            bool mine = std::find(c.layers.begin(), c.layers.end(), name) != c.layers.end();
            EXPECT_TRUE(engine::sameColor(g.part(name)->color, mine ? color : before[name]))
                << name << (mine ? " takes the colour" : " is left alone");
        }
        // The record takes the colour even when nothing may be saved. That is how a player can
        // preview a colour on an item not yet bought.
        EXPECT_EQ(colorField(look.customizationlist, c.field), engine::toHexText(color));
        const bool save = c.rule == Rule::Always ? s.always : c.rule == Rule::Worn ? s.worn : s.decoration;
        // Compares the whole log, so a refused save must be silent and an allowed one may log only
        // its one line.
        EXPECT_EQ(g.t.log.lines(), save ? Lines{"customization saved"} : Lines{});
        customizations saved = g.fileRecord();
        // Tests both directions at once: the colour must be in the file when the rule holds and
        // must be absent when it does not.
        EXPECT_EQ(colorField(saved, c.field) == engine::toHexText(color), save);
    }
}

using C = customization;
// Rows 0 to 5 are wearables and 6 to 17 decorations; body, eyes, mouth, and hands and feet are not
// items, so they save without a check. The playroom operations store into the chestroom fields.
// The last argument turns the case name into the test's name, which gtest limits to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Look, LookColorOp,
    ::testing::Values(
        ColorOpCase{"changeBodyPartsColor",
                    &C::changeBodyPartsColor,
                    {"head", "arm2", "arm1", "body", "armpit2", "armpit1", "leg2", "leg1"},
                    "bodypartsColor",
                    Rule::Always,
                    0,
                    nullptr},
        ColorOpCase{"changeEyesColor", &C::changeEyesColor, {"eyes"}, "eyesColor", Rule::Always, 0, nullptr},
        ColorOpCase{"changeMouthColor", &C::changeMouthColor, {"mouth"}, "mouthColor", Rule::Always, 0, nullptr},
        ColorOpCase{"changeHandsFeetColor",
                    &C::changeHandsFeetColor,
                    {"hand2", "hand1", "feet2", "feet1"},
                    "handsfeetColor",
                    Rule::Always,
                    0,
                    nullptr},
        ColorOpCase{"changeFacialHairColor",
                    &C::changeFacialHairColor,
                    {"facialhair"},
                    "facialhairColor",
                    Rule::Worn,
                    0,
                    "facialhairSprite"},
        ColorOpCase{
            "changeMakeupColor", &C::changeMakeupColor, {"makeup"}, "makeupColor", Rule::Worn, 1, "makeupSprite"},
        ColorOpCase{
            "changeGlassesColor", &C::changeGlassesColor, {"glasses"}, "glassesColor", Rule::Worn, 2, "glassesSprite"},
        ColorOpCase{"changeHatColor", &C::changeHatColor, {"hat"}, "hatColor", Rule::Worn, 3, "hatSprite"},
        ColorOpCase{"changeHaticColor", &C::changeHaticColor, {"hatic"}, "haticColor", Rule::Worn, 3, "haticSprite"},
        ColorOpCase{
            "changeUpperClothColor",
            &C::changeUpperClothColor,
            {"upperclothesbody", "upperclothesarm2", "upperclothesarm1", "upperclothesarmpit2", "upperclothesarmpit1"},
            "upperclothColor",
            Rule::Worn,
            4,
            "upperclothSprite"},
        ColorOpCase{"changeUpperClothIcColor",
                    &C::changeUpperClothIcColor,
                    {"upperclothesbodyic"},
                    "upperclothicColor",
                    Rule::Worn,
                    4,
                    "upperclothSprite"},
        ColorOpCase{"changeBottomClothColor",
                    &C::changeBottomClothColor,
                    {"bottomclothesbody", "bottomclothesleg2", "bottomclothesleg1"},
                    "bottomclothColor",
                    Rule::Worn,
                    5,
                    "bottomclothSprite"},
        ColorOpCase{"changeBedRoomWallColor",
                    &C::changeBedRoomWallColor,
                    {"bedroomwall"},
                    "bedroomwallColor",
                    Rule::Decoration,
                    6,
                    "bedroomwallSprite"},
        ColorOpCase{"changeBathRoomWallColor",
                    &C::changeBathRoomWallColor,
                    {"bathroomwall"},
                    "bathroomwallColor",
                    Rule::Decoration,
                    7,
                    "bathroomwallSprite"},
        ColorOpCase{"changeKitchenWallColor",
                    &C::changeKitchenWallColor,
                    {"kitchenwall"},
                    "kitchenwallColor",
                    Rule::Decoration,
                    8,
                    "kitchenwallSprite"},
        ColorOpCase{"changePlayroomWallColor",
                    &C::changePlayroomWallColor,
                    {"playroomwall"},
                    "chestroomwallColor",
                    Rule::Decoration,
                    9,
                    "chestroomwallSprite"},
        ColorOpCase{"changeBedRoomFloorColor",
                    &C::changeBedRoomFloorColor,
                    {"bedroomfloor"},
                    "bedroomfloorColor",
                    Rule::Decoration,
                    10,
                    "bedroomfloorSprite"},
        ColorOpCase{"changeBathRoomFloorColor",
                    &C::changeBathRoomFloorColor,
                    {"bathroomfloor"},
                    "bathroomfloorColor",
                    Rule::Decoration,
                    11,
                    "bathroomfloorSprite"},
        ColorOpCase{"changeKitchenFloorColor",
                    &C::changeKitchenFloorColor,
                    {"kitchenfloor"},
                    "kitchenfloorColor",
                    Rule::Decoration,
                    12,
                    "kitchenfloorSprite"},
        ColorOpCase{"changePlayRoomFloorColor",
                    &C::changePlayRoomFloorColor,
                    {"playroomfloor"},
                    "chestroomfloorColor",
                    Rule::Decoration,
                    13,
                    "chestroomfloorSprite"},
        ColorOpCase{"changeBedColor", &C::changeBedColor, {"bed"}, "bedColor", Rule::Decoration, 14, "bedSprite"},
        ColorOpCase{"changeLampbodyColor",
                    &C::changeLampbodyColor,
                    {"lampbody"},
                    "lampbodyColor",
                    Rule::Decoration,
                    15,
                    "lampbodySprite"},
        ColorOpCase{"changeLampfootColor",
                    &C::changeLampfootColor,
                    {"lampfoot"},
                    "lampfootColor",
                    Rule::Decoration,
                    15,
                    "lampfootSprite"},
        ColorOpCase{"changeSoapColor", &C::changeSoapColor, {"soap"}, "soapColor", Rule::Decoration, 16, "soapSprite"},
        ColorOpCase{"changeFridgeColor",
                    &C::changeFridgeColor,
                    {"fridge"},
                    "fridgeColor",
                    Rule::Decoration,
                    17,
                    "fridgeSprite"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(LookColorOps, FileNeverHoldsAHash) {
    LookGame g;
    customization& look = g.home();
    // Alpha 80 takes part as well, so the expected text has all eight digits: 12ABEF80. Body
    // colours save without an ownership check.
    look.changeBodyPartsColor(g.button(Color::rgb8(0x12, 0xAB, 0xEF, 0x80)));
    // On a first run the bedroom wall is item 0, its default, so this colour is saved without the
    // wall being bought.
    look.changeBedRoomWallColor(g.button(kRed));
    const std::string text = g.file();
    // A colour text with a '#' counts as a bad value when it is loaded, so one written here would
    // be replaced by the default colour at the next start.
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    EXPECT_NE(text.find("\"bodypartsColor\":\"12ABEF80\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"bedroomwallColor\":\"FF0000FF\""), std::string::npos) << text;
}

TEST(LookColorOps, MouthColourReachesTheMouthsOuterLayerAtTheNextLoad) {
    LookGame g;
    customization& look = g.home();
    // A copy, because the renderer's own colour may change with the load below.
    const Color outerBefore = g.part("mouthDıs")->color;
    look.changeMouthColor(g.button(kRed));
    EXPECT_TRUE(engine::sameColor(g.part("mouth")->color, kRed));
    // The operation tints the mouth alone; the outer layer keeps its colour until the look is
    // applied as a whole.
    EXPECT_TRUE(engine::sameColor(g.part("mouthDıs")->color, outerBefore));
    // This works because a mouth colour is saved at once. The load reads mouthColor back and gives
    // it to both layers.
    look.loadCustomizationFromJson();
    EXPECT_TRUE(engine::sameColor(g.part("mouthDıs")->color, kRed));
}

TEST(LookColorOps, AButtonWithoutAnImageChangesNothing) {
    LookGame g;
    customization& look = g.home();
    const std::string before = look.customizationlist.eyesColor;
    g.t.log.clear();
    // An object without an Image has no colour to read, so the operation must stop before it
    // touches the record.
    look.changeEyesColor(g.scene().create("bare"));
    EXPECT_EQ(look.customizationlist.eyesColor, before);
    // The refusal is logged once under the operation's name, and the next check shows that nothing
    // was written.
    EXPECT_EQ(g.count("changeEyesColor"), 1);
    EXPECT_EQ(g.count("customization saved"), 0);
}

// ---- Hats 4 and 5 -----------------------------------------------------------------------------

class LookHatWithInnerLayer : public ::testing::TestWithParam<int> {};

TEST_P(LookHatWithInnerLayer, StaysWhiteAndTakesItsColourOnTheInnerLayer) {
    const int h = GetParam();
    LookGame g;
    customization& look = g.home();
    // Item h is stored at column h - 1, so hat 4 uses column 3. It is marked as bought so that the
    // inner colour below is saved to the file.
    g.homeParts.keeper->buyeditemslist[3][h - 1] = 2;

    look.changeHat(h);
    EXPECT_EQ(spriteName(g.part("hat")), "hat" + std::to_string(h));
    EXPECT_EQ(spriteName(g.part("hatic")), "hatic" + std::to_string(h));
    // Choosing one of these hats resets the outer layer to white in the scene and in the record,
    // whatever colour the hat had before.
    EXPECT_TRUE(engine::sameColor(g.part("hat")->color, Color::white()));
    EXPECT_EQ(look.customizationlist.hatColor, "FFFFFFFF");
    EXPECT_EQ(look.customizationlist.haticSprite, h);

    // Blue is offered to the outer hat and must have no effect: for these two hats the colour
    // belongs on the inner layer.
    look.changeHatColor(g.button(Color{0, 0, 1, 1}));
    EXPECT_TRUE(engine::sameColor(g.part("hat")->color, Color::white()));
    EXPECT_EQ(look.customizationlist.hatColor, "FFFFFFFF");

    look.changeHaticColor(g.button(kRed));
    EXPECT_TRUE(engine::sameColor(g.part("hatic")->color, kRed));
    // The save that the inner colour triggers writes the whole record. That is why the hat number
    // is in the file too, although changeHat does not write it itself.
    const customizations saved = g.fileRecord();
    EXPECT_EQ(saved.hatSprite, h);
    EXPECT_EQ(saved.hatColor, "FFFFFFFF");
    EXPECT_EQ(saved.haticColor, "FF0000FF");
}

// These two numbers are the hats with an inner sprite; hats 2 and 6, checked elsewhere, show a
// transparent inner layer.
INSTANTIATE_TEST_SUITE_P(Look, LookHatWithInnerLayer, ::testing::Values(4, 5));

TEST(LookHat, OtherHatsTakeTheirColourAndHaveNoInnerLayer) {
    LookGame g;
    customization& look = g.home();
    // Hat 4 goes on first so that there is an inner layer and a white lock to undo. Changing to
    // hat 2 must clear the inner sprite and let the outer hat take colours again.
    look.changeHat(4);
    look.changeHat(2);
    EXPECT_EQ(spriteName(g.part("hatic")), "transparent");
    look.changeHatColor(g.button(Color{0, 0, 1, 1}));
    EXPECT_TRUE(engine::sameColor(g.part("hat")->color, Color{0, 0, 1, 1}));
    EXPECT_EQ(look.customizationlist.hatColor, "0000FFFF");
}

// ---- Item operations --------------------------------------------------------------------------

struct ItemCase {
    const char* name;
    // A function and not just a number, because some cases make several changes in a row, for
    // example to see that a second item clears what the first one left.
    std::function<void(customization&)> change;
    std::map<std::string, std::string> sprites;  // layer -> sprite it shows
    std::map<std::string, int> record;           // index field -> value
};
std::ostream& operator<<(std::ostream& o, const ItemCase& c) { return o << c.name; }

class LookItemOp : public ::testing::TestWithParam<ItemCase> {};

TEST_P(LookItemOp, ShowsTheItemAndWritesNothing) {
    const ItemCase& c = GetParam();
    LookGame g;
    customization& look = g.home();
    // home() has written the default look by now, so there is a file to compare with afterwards.
    const std::string fileBefore = g.file();
    g.t.log.clear();
    // An item operation only previews: the sprites and the record change, but the file and the log
    // must stay as they were. The item reaches the file with a later save, such as the one a
    // colour operation makes for a bought item.
    c.change(look);
    for (const auto& [layer, sprite] : c.sprites) EXPECT_EQ(spriteName(g.part(layer)), sprite) << layer;
    for (const auto& [field, value] : c.record) EXPECT_EQ(indexField(look.customizationlist, field), value) << field;
    EXPECT_EQ(g.file(), fileBefore);
    EXPECT_EQ(g.t.log.lines(), Lines{});
}

// The pieces that go when an upper cloth has only a body: both sleeves, both armpits and the inner
// layer. The body itself is left out, so each case adds what it should show there.
const std::map<std::string, std::string> kNoUpperPieces = {{"upperclothesarm2", "transparent"},
                                                           {"upperclothesarm1", "transparent"},
                                                           {"upperclothesarmpit2", "transparent"},
                                                           {"upperclothesarmpit1", "transparent"},
                                                           {"upperclothesbodyic", "transparent"}};

// Both maps are taken by value, so the shared constant is not changed. Where a key is in both, the
// second map wins.
std::map<std::string, std::string> with(std::map<std::string, std::string> m, std::map<std::string, std::string> more) {
    for (auto& [k, v] : more) m[k] = v;
    return m;
}

// The cases favour items that lack a piece, and items at the end of their list, such as wall 7 in
// a list of 8 or facial hair 10 in a list of 11.
INSTANTIATE_TEST_SUITE_P(
    Look, LookItemOp,
    ::testing::
        Values(
            ItemCase{"UpperCloth3HasNoSleeves",
                     [](C& c) { c.changeUpperCloth(3); },
                     with(kNoUpperPieces, {{"upperclothesbody", "upperclothbody3"}}),
                     {{"upperclothSprite", 3}, {"upperclothicSprite", 3}}},
            ItemCase{"UpperCloth7HasNoSleeves",
                     [](C& c) { c.changeUpperCloth(7); },
                     with(kNoUpperPieces, {{"upperclothesbody", "upperclothbody7"}}),
                     {{"upperclothSprite", 7}, {"upperclothicSprite", 7}}},
            ItemCase{"UpperCloth8ShowsItsInnerLayer",
                     [](C& c) { c.changeUpperCloth(8); },
                     {{"upperclothesbody", "upperclothbody8"},
                      {"upperclothesbodyic", "upperclothbodyic8"},
                      {"upperclothesarm2", "upperarm2cloth8"},
                      {"upperclothesarm1", "upperarm1cloth8"},
                      {"upperclothesarmpit2", "upperarmpit2cloth"},
                      {"upperclothesarmpit1", "upperarmpit1cloth"}},
                     {{"upperclothSprite", 8}, {"upperclothicSprite", 8}}},
            ItemCase{"UpperCloth9HasNoInnerLayer",
                     [](C& c) {
                         // Cloth 8 has an inner layer, so wearing it first makes the case prove
                         // that cloth 9 clears that layer and does not merely leave it empty.
                         c.changeUpperCloth(8);
                         c.changeUpperCloth(9);
                     },
                     {{"upperclothesbody", "upperclothbody9"},
                      {"upperclothesbodyic", "transparent"},
                      {"upperclothesarm1", "upperarm1cloth9"}},
                     {{"upperclothSprite", 9}, {"upperclothicSprite", 9}}},
            ItemCase{"UpperCloth0TakesEverythingOff",
                     [](C& c) {
                         // Starts from a cloth that fills all six pieces, so taking it off has to
                         // clear each of them.
                         c.changeUpperCloth(8);
                         c.changeUpperCloth(0);
                     },
                     with(kNoUpperPieces, {{"upperclothesbody", "transparent"}}),
                     {{"upperclothSprite", 0}, {"upperclothicSprite", 0}}},
            ItemCase{"BottomCloth3HasNoLegs",
                     [](C& c) { c.changeBottomCloth(3); },
                     {{"bottomclothesbody", "bottomclothbody3"},
                      {"bottomclothesleg2", "transparent"},
                      {"bottomclothesleg1", "transparent"}},
                     {{"bottomclothSprite", 3}}},
            ItemCase{"BottomCloth4HasLegs",
                     [](C& c) { c.changeBottomCloth(4); },
                     {{"bottomclothesbody", "bottomclothbody4"},
                      {"bottomclothesleg2", "bottomleg2cloth4"},
                      {"bottomclothesleg1", "bottomleg1cloth4"}},
                     {{"bottomclothSprite", 4}}},
            ItemCase{"Lamp4HasAFootAndNoBody",
                     [](C& c) { c.changeLamp(4); },
                     {{"lampbody", "transparent"}, {"lampfoot", "lampfoot4"}},
                     {{"lampbodySprite", 4}, {"lampfootSprite", 4}}},
            ItemCase{"Lamp2",
                     [](C& c) { c.changeLamp(2); },
                     {{"lampbody", "lampbody2"}, {"lampfoot", "lampfoot2"}},
                     {{"lampbodySprite", 2}, {"lampfootSprite", 2}}},
            ItemCase{"Hat6HasNoInnerLayer",
                     [](C& c) { c.changeHat(6); },
                     {{"hat", "hat6"}, {"hatic", "transparent"}},
                     {{"hatSprite", 6}, {"haticSprite", 6}}},
            ItemCase{"FacialHair10",
                     [](C& c) { c.changeFacialHair(10); },
                     {{"facialhair", "facialhair10"}},
                     {{"facialhairSprite", 10}}},
            ItemCase{"Makeup8", [](C& c) { c.changeMakeup(8); }, {{"makeup", "makeup8"}}, {{"makeupSprite", 8}}},
            ItemCase{"Glasses3", [](C& c) { c.changeGlasses(3); }, {{"glasses", "glasses3"}}, {{"glassesSprite", 3}}},
            ItemCase{"WallsShareOneList",
                     [](C& c) {
                         // Four different numbers, so a wall that reads another room's field, or
                         // paints another room's object, shows the wrong sprite.
                         c.changeBedroomWall(1);
                         c.changeBathroomWall(2);
                         c.changeKitchenWall(3);
                         c.changePlayroomWall(7);
                     },
                     {{"bedroomwall", "wall1"},
                      {"bathroomwall", "wall2"},
                      {"kitchenwall", "wall3"},
                      {"playroomwall", "wall7"}},
                     {{"bedroomwallSprite", 1},
                      {"bathroomwallSprite", 2},
                      {"kitchenwallSprite", 3},
                      {"chestroomwallSprite", 7}}},
            ItemCase{"FloorsShareOneList",
                     [](C& c) {
                         // Different numbers again, with 6 as the last valid floor in a list of 7.
                         // The playroom's number goes into the chestroom field.
                         c.changeBedroomFloor(6);
                         c.changeBathroomFloor(5);
                         c.changeKitchenFloor(4);
                         c.changePlayroomFloor(1);
                     },
                     {{"bedroomfloor", "floor6"},
                      {"bathroomfloor", "floor5"},
                      {"kitchenfloor", "floor4"},
                      {"playroomfloor", "floor1"}},
                     {{"bedroomfloorSprite", 6},
                      {"bathroomfloorSprite", 5},
                      {"kitchenfloorSprite", 4},
                      {"chestroomfloorSprite", 1}}},
            ItemCase{
                "BedSoapFridge",
                [](C& c) {
                    c.changeBed(3);
                    c.changeSoap(2);
                    c.changeFridge(1);
                },
                {{"bed", "bed3"}, {"soap", "soap2"}, {"fridge", "fridge1"}},
                {{"bedSprite", 3}, {"soapSprite", 2}, {"fridgeSprite", 1}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(LookItemOps, OutsideItsListChangesNothingAndLogsOneLineEach) {
    LookGame g;
    customization& look = g.home();
    // Puts on something other than the default, so a refused call that fell back to item 0 would
    // be noticed.
    look.changeHat(2);
    const customizations before = look.customizationlist;
    const std::string fileBefore = g.file();
    g.t.log.clear();
    // The list has 7 entries, 0 to 6, so 7 is the first number past the end. The lamp's 5 is the
    // same limit for a list of 5, and -2 covers the negative side.
    look.changeHat(7);
    look.changeUpperCloth(-2);
    look.changeLamp(5);
    // A refused call logs its name, its argument and the length of the list, once per call, even
    // though an upper cloth or a lamp is made of several pieces.
    EXPECT_EQ(g.t.log.lines(), (Lines{"changeHat(7): outside its list of 7; nothing changed",
                                      "changeUpperCloth(-2): outside its list of 10; nothing changed",
                                      "changeLamp(5): outside its list of 5; nothing changed"}));
    EXPECT_EQ(look.customizationlist, before);
    EXPECT_EQ(spriteName(g.part("hat")), "hat2");
    // Item 0 of the lamp is a real lamp with its own sprite, unlike item 0 of a hat, which is
    // transparent.
    EXPECT_EQ(spriteName(g.part("lampbody")), "lampbody0");
    EXPECT_EQ(g.file(), fileBefore);
}

// ---- Previews ---------------------------------------------------------------------------------

TEST(LookPreview, AnItemNotBoughtVanishesAtTheNextLoadAndNeverReachesTheGames) {
    LookGame g;
    customization& look = g.home();
    g.homeParts.keeper->buyeditemslist[3][1] = 1;  // hat 2 unlocked, not bought
    look.changeHat(2);
    // Hat 2 shows its colour but is not bought, so this colour operation does not save, and the
    // file still says hat 0.
    look.changeHatColor(g.button(kRed));
    EXPECT_EQ(spriteName(g.part("hat")), "hat2");
    EXPECT_EQ(g.fileRecord().hatSprite, 0);

    // A load replaces the whole record with the file's contents, so the previewed number and its
    // colour go together.
    look.loadCustomizationFromJson();
    EXPECT_EQ(spriteName(g.part("hat")), "transparent");
    EXPECT_EQ(look.customizationlist.hatSprite, 0);
    EXPECT_EQ(look.customizationlist.hatColor, defaultLook().hatColor);

    look.changeHat(2);  // previewed again, then off to a game
    // The game's look is a separate component that reads the file. The record in the home's memory
    // is not handed over, so an unsaved preview cannot follow the pet.
    g.game();
    EXPECT_EQ(spriteName(g.part("hat")), "transparent");
    EXPECT_EQ(g.gameParts.look->customizationlist.hatSprite, 0);
}

TEST(LookPreview, ABoughtItemSavedAtHomeReachesTheGames) {
    LookGame g;
    customization& look = g.home();
    g.homeParts.keeper->buyeditemslist[4][7] = 2;  // upper cloth 8 bought
    look.changeUpperCloth(8);
    // This call is what saves: changing the cloth alone writes nothing. Because the cloth is
    // bought, the whole record goes to the file, with number 8 and the red inner colour in it.
    look.changeUpperClothIcColor(g.button(kRed));
    g.game();
    EXPECT_EQ(spriteName(g.part("upperclothesbodyic")), "upperclothbodyic8");
    EXPECT_TRUE(engine::sameColor(g.part("upperclothesbodyic")->color, kRed));
}

// ---- Bad look files ---------------------------------------------------------------------------

// The record field whose colour each layer and room object takes.
const std::map<std::string, std::string> kColourKeyOf = {
    {"head", "bodypartsColor"},
    {"arm2", "bodypartsColor"},
    {"arm1", "bodypartsColor"},
    {"body", "bodypartsColor"},
    {"armpit2", "bodypartsColor"},
    {"armpit1", "bodypartsColor"},
    {"leg2", "bodypartsColor"},
    {"leg1", "bodypartsColor"},
    {"eyes", "eyesColor"},
    {"mouth", "mouthColor"},
    {"mouthDıs", "mouthColor"},
    {"hand2", "handsfeetColor"},
    {"hand1", "handsfeetColor"},
    {"feet2", "handsfeetColor"},
    {"feet1", "handsfeetColor"},
    {"facialhair", "facialhairColor"},
    {"makeup", "makeupColor"},
    {"glasses", "glassesColor"},
    {"hat", "hatColor"},
    {"hatic", "haticColor"},
    {"upperclothesbody", "upperclothColor"},
    {"upperclothesarm2", "upperclothColor"},
    {"upperclothesarm1", "upperclothColor"},
    {"upperclothesarmpit2", "upperclothColor"},
    {"upperclothesarmpit1", "upperclothColor"},
    {"upperclothesbodyic", "upperclothicColor"},
    {"bottomclothesbody", "bottomclothColor"},
    {"bottomclothesleg2", "bottomclothColor"},
    {"bottomclothesleg1", "bottomclothColor"},
    {"bedroomwall", "bedroomwallColor"},
    {"bathroomwall", "bathroomwallColor"},
    {"kitchenwall", "kitchenwallColor"},
    {"playroomwall", "chestroomwallColor"},
    {"bedroomfloor", "bedroomfloorColor"},
    {"bathroomfloor", "bathroomfloorColor"},
    {"kitchenfloor", "kitchenfloorColor"},
    {"playroomfloor", "chestroomfloorColor"},
    {"bed", "bedColor"},
    {"lampbody", "lampbodyColor"},
    {"lampfoot", "lampfootColor"},
    {"soap", "soapColor"},
    {"fridge", "fridgeColor"},
};

// Each named layer shows the colour the built-in default look gives it (never the bare white).
void expectDefaultColours(LookGame& g, const std::vector<std::string>& names) {
    // Not const, because colorField takes the record by a reference that can be written to.
    customizations look = defaultLook();
    for (const auto& n : names) {
        SpriteRenderer* layer = g.part(n);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_NE(layer, nullptr) << n;
        // at() throws for a name that is not in the table, so a new layer or room object must be
        // added there before it can be checked here.
        const std::string& want = colorField(look, kColourKeyOf.at(n));
        EXPECT_EQ(engine::toHexText(layer->color), want) << n << " shows the default colour";
    }
}

// Describes what lies where the look file belongs. The text counts only for the Text kind and is
// empty for the others.
struct BadFile {
    const char* name;
    std::string text;
    enum Kind { Text, Folder, Missing } kind = Text;  // a folder where the file should be; no file
};
std::ostream& operator<<(std::ostream& o, const BadFile& c) { return o << c.name; }

// Call it before home() or game(), since the look reads the file when it starts. The Missing kind
// deliberately creates nothing.
void layBadFile(LookGame& g, const BadFile& c) {
    if (c.kind == BadFile::Folder)
        std::filesystem::create_directory(g.t.folder.dir() / "customizationlist.json");
    else if (c.kind == BadFile::Text)
        g.t.folder.writeText(kLookFile, c.text);
}

class LookBadFileAtHome : public ::testing::TestWithParam<BadFile> {};

TEST_P(LookBadFileAtHome, IsKeptAsideAndTheDefaultLookIsWrittenAndShown) {
    LookGame g;
    layBadFile(g, GetParam());
    g.home();
    Lines lines = g.lookLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("customizationlist.json could not be read (")) << lines[0];
    EXPECT_NE(lines[0].find("; kept as customizationlist.json.corrupt-"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("; starting the look from the defaults")) << lines[0];
    if (GetParam().kind == BadFile::Folder) {
        EXPECT_NE(lines[0].find("(it is a folder, not a file)"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(lines[1], "customization saved");
    EXPECT_EQ(lines[2], "customizations loaded");

    EXPECT_EQ(g.file(), defaultText());
    expectDefaultColours(g, kPetLayers);
    expectDefaultColours(g, kRoomObjects);
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(g.t.folder.dir()))
        if (e.path().filename().native().starts_with("customizationlist.json.corrupt-")) {
            ++aside;
            if (GetParam().kind == BadFile::Text) {
                EXPECT_EQ(g.t.folder.readText("/" + e.path().filename().native()), GetParam().text);
            }
        }
    EXPECT_EQ(aside, 1);
}

const BadFile kBadFiles[] = {
    {"Nonsense", "this is not a look"},         {"Empty", ""},
    {"CutShort", R"({"bodypartsColor":"FF00)"}, {"NotAnObject", R"(["FF0000FF",4])"},
    {"Binary", std::string("\x00\xff\xfe{", 4)}, {"AFolder", "", BadFile::Folder},
    {"Missing", "", BadFile::Missing},
};
// (A missing file is the first run.)
INSTANTIATE_TEST_SUITE_P(Look, LookBadFileAtHome,
                         ::testing::Values(kBadFiles[0], kBadFiles[1], kBadFiles[2], kBadFiles[3], kBadFiles[4],
                                           kBadFiles[5]),
                         [](const auto& i) { return std::string(i.param.name); });

class LookBadFileInGames : public ::testing::TestWithParam<BadFile> {};

TEST_P(LookBadFileInGames, DressesThePetInTheDefaultLookAndLeavesTheFileAlone) {
    LookGame g;
    layBadFile(g, GetParam());
    g.game();
    Lines lines = g.lookLines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("customizationlist.json could not be read (")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("; the pet wears the default look")) << lines[0];
    if (GetParam().kind == BadFile::Folder) {
        EXPECT_NE(lines[0].find("(it is a folder, not a file)"), std::string::npos) << lines[0];
    }
    EXPECT_EQ(lines[1], "customizations loaded");
    expectDefaultColours(g, kPetLayers);
    EXPECT_EQ(g.gameParts.look->customizationlist, (customizationsforgames{defaultLook()}));
    EXPECT_EQ(spriteName(g.part("hat")), "transparent");
    if (GetParam().kind == BadFile::Text) {
        EXPECT_EQ(g.file(), GetParam().text);
    }
    if (GetParam().kind == BadFile::Missing) {
        EXPECT_FALSE(g.t.folder.exists(kLookFile));
    }
    g.t.frames(3);  // and the game goes on
}

// The folder and the missing file belong to this suite, since a game reports both as a look that
// could not be read.
INSTANTIATE_TEST_SUITE_P(Look, LookBadFileInGames,
                         ::testing::Values(kBadFiles[0], kBadFiles[2], kBadFiles[3], kBadFiles[5], kBadFiles[6]),
                         [](const auto& i) { return std::string(i.param.name); });

// The player's own look with two values of the wrong type: the rest of it is still the pet's.
std::string lookWithWrongTypes() {
    // The change is made in the JSON and not in the record, whose typed fields cannot hold a
    // number as a colour or a word as an index. The ordered form keeps the keys in the order in
    // which they were written.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(lookWith([](customizations& r) {
        r.glassesSprite = 3;
        r.eyesColor = "112233FF";
        r.bedroomwallColor = "445566FF";
        // The hat and its inner layer both start at 2, but only hatSprite is spoiled below. This
        // shows that each field is judged by itself.
        r.hatSprite = r.haticSprite = 2;
    }));
    j["bodypartsColor"] = 16777215;
    j["hatSprite"] = "four";
    return j.dump();
}

TEST(LookWrongTypes, AtHomeCostOnlyThoseValuesAndTheFileIsKeptAsideAndMended) {
    const std::string text = lookWithWrongTypes();
    LookGame g(text);
    customization& look = g.home();
    Lines lines = g.lookLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // One line reports both values, each with what was found and what was expected.
    EXPECT_TRUE(lines[0].starts_with("customizationlist.json could not be read in full (bodypartsColor is 16777215, "
                                     "not a colour text; hatSprite is \"four\", not a whole number); kept as "
                                     "customizationlist.json.corrupt-"))
        << lines[0];
    EXPECT_TRUE(lines[0].ends_with("; the other values are kept")) << lines[0];
    // Values of the wrong type make the home save the mended look during the start itself. A value
    // of the right type that is merely out of range waits for the next save.
    EXPECT_EQ(lines[1], "customization saved");
    EXPECT_EQ(lines[2], "customizations loaded");

    expectDefaultColours(g, {"head", "arm1", "leg2", "body"});
    EXPECT_EQ(spriteName(g.part("hat")), "transparent") << "the default hat: none";
    EXPECT_EQ(engine::toHexText(g.part("eyes")->color), "112233FF");
    EXPECT_EQ(engine::toHexText(g.part("bedroomwall")->color), "445566FF");
    EXPECT_EQ(spriteName(g.part("glasses")), "glasses3");

    customizations mended = defaultLook();
    mended.glassesSprite = 3;
    mended.eyesColor = "112233FF";
    mended.bedroomwallColor = "445566FF";
    // This value had the right type, so it stays 2 although the hat next to it went back to 0. The
    // two spoiled fields keep the default that the record started with.
    mended.haticSprite = 2;
    EXPECT_EQ(look.customizationlist, mended);
    EXPECT_EQ(g.fileRecord(), mended) << "the mended look takes the file's place";
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(g.t.folder.dir()))
        if (e.path().filename().native().starts_with("customizationlist.json.corrupt-")) {
            ++aside;
            // The copy keeps the text as it was before mending, wrong values included.
            EXPECT_EQ(g.t.folder.readText("/" + e.path().filename().native()), text);
        }
    EXPECT_EQ(aside, 1);

    g.t.log.clear();
    g.home();
    EXPECT_EQ(g.lookLines(), Lines{"customizations loaded"}) << "the next start is clean";
}

TEST(LookWrongTypes, InAGameCostOnlyThoseValuesAndTheFileIsLeftAlone) {
    const std::string text = lookWithWrongTypes();
    LookGame g(text);
    g.game();
    Lines lines = g.lookLines();
    // The home has three lines here and a game two: it uses the defaults for the two values but
    // saves nothing.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("customizationlist.json could not be read in full (bodypartsColor")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("; the other values are kept")) << lines[0];
    EXPECT_EQ(lines[1], "customizations loaded");
    expectDefaultColours(g, {"head", "arm2", "leg1", "armpit1"});
    EXPECT_EQ(engine::toHexText(g.part("eyes")->color), "112233FF");
    EXPECT_EQ(spriteName(g.part("glasses")), "glasses3");
    EXPECT_EQ(g.file(), text) << "the games never write the look";
}

// A bad value gives its layer the default look's colour or item and logs one line; the rest of the
// file still applies, and the record holds the default's value so that the next save mends the file.
struct BadValue {
    const char* name;
    // Names the field to spoil, and is also searched for in the log, where the message about the
    // bad value must contain it.
    const char* key;
    // A piece of JSON and not plain text: a string needs its own quotes, as in "pink" with quotes,
    // while 99 without them is a number.
    std::string json;  // the value as it stands in the file
    std::vector<std::string> layers;
    std::string defaultSprite;  // empty: a colour, and the layers take the default colour
};
std::ostream& operator<<(std::ostream& o, const BadValue& c) { return o << c.name; }

// Fills the look with values away from the default, then spoils one field. The glasses and the eye
// colour act as witnesses that the rest of the file was applied. The same case gives the same text
// each time, so a test can build it again to compare with the file.
std::string fileWithBadValue(const BadValue& c) {
    std::string text = lookWith([](customizations& r) {
        r.glassesSprite = 3;
        r.eyesColor = "112233FF";
        r.bodypartsColor = "FF0000FF";
        r.bedroomwallColor = "445566FF";
        r.hatSprite = r.haticSprite = 2;
        r.bedSprite = 2;
        r.chestroomwallSprite = 3;
        r.lampbodySprite = r.lampfootSprite = 1;
        r.upperclothSprite = r.upperclothicSprite = 4;
        r.bottomclothSprite = 2;
    });
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
    j[c.key] = nlohmann::ordered_json::parse(c.json);
    return j.dump();
}

void expectDefaultFor(LookGame& g, const BadValue& c) {
    // Colour cases leave defaultSprite empty, and that selects the kind of check; a colour falls
    // back in tint, an item in sprite.
    if (c.defaultSprite.empty()) {
        expectDefaultColours(g, c.layers);
    } else {
        for (const auto& l : c.layers) EXPECT_EQ(spriteName(g.part(l)), c.defaultSprite) << l;
    }
}

// Each value has the right JSON type but cannot be used. The items include the first number past
// the end: 10 in a list of 10, 5 in a list of 5. The colours cover wrong letters, too few and too
// many digits, an empty text, and a full colour with a '#' in front, which is refused as well.
const BadValue kBadPetValues[] = {
    {"ColourNotHex", "bodypartsColor", R"("ZZZZZZZZ")", {"head", "arm2", "arm1", "body", "leg1"}, ""},
    {"EyesColourShort", "eyesColor", R"("#12")", {"eyes"}, ""},
    {"ColourWithHash", "handsfeetColor", R"("#FF0000FF")", {"feet1", "hand2"}, ""},
    {"MouthColourAWord", "mouthColor", R"("pink")", {"mouth", "mouthDıs"}, ""},
    {"ColourEmpty", "hatColor", R"("")", {"hat"}, ""},
    {"ColourTooLong", "upperclothColor", R"("FF0000FF00")", {"upperclothesarm2", "upperclothesbody"}, ""},
    {"HatOutOfRange", "hatSprite", "99", {"hat"}, "transparent"},
    {"UpperClothNegative", "upperclothSprite", "-1", {"upperclothesbody", "upperclothesarm1"}, "transparent"},
    {"InnerClothTen", "upperclothicSprite", "10", {"upperclothesbodyic"}, "transparent"},
    {"BottomClothFive", "bottomclothSprite", "5", {"bottomclothesleg2", "bottomclothesbody"}, "transparent"},
};
// Again the first number past each list: bed 4 of 4, wall 8 of 8, lamp foot 5 of 5. A decoration
// falls back to its item 0, which is a real sprite such as bed0, where a wearable falls back to
// transparent.
const BadValue kBadRoomValues[] = {
    {"BedFour", "bedSprite", "4", {"bed"}, "bed0"},
    {"WallEight", "chestroomwallSprite", "8", {"playroomwall"}, "wall0"},
    {"LampFootFive", "lampfootSprite", "5", {"lampfoot"}, "lampfoot0"},
    {"KitchenFloorColour", "kitchenfloorColor", R"("kitchen")", {"kitchenfloor"}, ""},
};

class LookBadValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(LookBadValue, GivesItsLayerTheDefaultAndTheNextSaveMendsTheFile) {
    const BadValue& c = GetParam();
    LookGame g(fileWithBadValue(c));
    customization& look = g.home();
    expectDefaultFor(g, c);
    customizations fallback = defaultLook();
    if (c.defaultSprite.empty()) {
        EXPECT_EQ(colorField(look.customizationlist, c.key), colorField(fallback, c.key));
    } else {
        EXPECT_EQ(indexField(look.customizationlist, c.key), indexField(fallback, c.key));
    }
    // One line per bad value and not per layer: bodypartsColor paints eight layers but may be
    // reported only once.
    EXPECT_EQ(g.count(c.key), 1) << ::testing::PrintToString(g.t.log.lines());
    EXPECT_EQ(g.count("customizations loaded"), 1);
    // Setting the file aside is for text that cannot be parsed or values of the wrong type, which
    // is not the case here.
    EXPECT_EQ(g.count("corrupt"), 0) << "a file with a bad value is not set aside";
    EXPECT_EQ(spriteName(g.part("glasses")), "glasses3") << "the rest of the file applies";
    // The eyes keep 112233FF in every case but the one that spoils their own colour; there the two
    // sides are both false, so the check still passes.
    EXPECT_EQ(engine::toHexText(g.part("eyes")->color) == "112233FF", std::string(c.key) != "eyesColor");

    // The record has held the default in place of the bad value since the load, so writing it out
    // is enough to mend the file.
    look.saveCustomizationToJson();
    // Cleared after the save, so the line expected below can come only from the load.
    g.t.log.clear();
    look.loadCustomizationFromJson();
    EXPECT_EQ(g.t.log.lines(), Lines{"customizations loaded"}) << "the saved file is sound again";
}

class LookBadValueInGames : public ::testing::TestWithParam<BadValue> {};

TEST_P(LookBadValueInGames, GivesItsLayerTheDefault) {
    const BadValue& c = GetParam();
    LookGame g(fileWithBadValue(c));
    g.game();
    expectDefaultFor(g, c);
    EXPECT_EQ(g.count(c.key), 1);
    EXPECT_EQ(g.count("customizations loaded"), 1);
    EXPECT_EQ(spriteName(g.part("glasses")), "glasses3");
    // Builds the text again from the same case. The bad value must still be in the file, because
    // mending is left to the home.
    EXPECT_EQ(g.file(), fileWithBadValue(c)) << "the games never write the look";
}

// The two runs of this suite need different prefixes, LookPet and LookRooms, as gtest does not
// allow the same instantiation name twice for one suite.
INSTANTIATE_TEST_SUITE_P(LookPet, LookBadValue, ::testing::ValuesIn(kBadPetValues),
                         [](const auto& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(LookRooms, LookBadValue, ::testing::ValuesIn(kBadRoomValues),
                         [](const auto& i) { return std::string(i.param.name); });
// The games read the pet's values only.
INSTANTIATE_TEST_SUITE_P(Look, LookBadValueInGames, ::testing::ValuesIn(kBadPetValues),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(LookGames, IgnoreTheRoomsAndNeverWrite) {
    const std::string text = lookWith([](customizations& r) {
        r.bedSprite = 3;
        // Not a colour, but it belongs to a room. A game does not apply it, so it must not log
        // anything about it either.
        r.bedroomwallColor = "nonsense";
        r.hatSprite = r.haticSprite = 4;
        r.haticColor = "FF0000FF";
    });
    LookGame g(text);
    customizationforgames& look = g.game();
    EXPECT_EQ(g.t.log.lines().back(), "customizations loaded");
    EXPECT_EQ(g.count("bedroomwallColor"), 0);
    // The record still carries the room values read from the file, even though nothing in this
    // scene shows them.
    EXPECT_EQ(look.customizationlist.bedSprite, 3);
    EXPECT_EQ(spriteName(g.part("hatic")), "hatic4");
    EXPECT_TRUE(engine::sameColor(g.part("hatic")->color, kRed));
    EXPECT_EQ(g.file(), text);
}

// ---- The same pet at home and in a game, drawn ------------------------------------------------

TEST(LookDrawn, HatFourWithRedInsideUpperClothEightAndGlassesThreeAtHomeAndInAGame) {
    const std::string text = lookWith([](customizations& r) {
        r.hatSprite = r.haticSprite = 4;
        r.hatColor = "FFFFFFFF";
        r.haticColor = "FF0000FF";
        r.upperclothSprite = r.upperclothicSprite = 8;
        r.glassesSprite = 3;
    });
    // Drawing is switched on for this test, since the screenshots below need a renderer.
    LookGame g(text, {.render = true});

    g.home();
    // Stores names and colour texts rather than renderers, because loading the game replaces the
    // scene they belong to.
    std::map<std::string, std::pair<std::string, std::string>> atHome;
    for (const auto& n : kPetLayers) atHome[n] = {spriteName(g.part(n)), engine::toHexText(g.part(n)->color)};
    g.t.engine().render();
    // Only the writing of the picture is checked. The pictures are for looking at; the comparison
    // between home and game uses the stored names and colours.
    ASSERT_TRUE(g.t.engine().renderer()->saveScreenshot("/tmp/pimbo-look-home.png"));

    g.game();
    // Every pet layer must match, including those that this look leaves at the default.
    for (const auto& n : kPetLayers)
        EXPECT_EQ((std::pair{spriteName(g.part(n)), engine::toHexText(g.part(n)->color)}), atHome[n]) << n;
    g.t.engine().render();
    ASSERT_TRUE(g.t.engine().renderer()->saveScreenshot("/tmp/pimbo-look-game1.png"));

    // Equal scenes alone would also pass if both were wrong in the same way, so the main pieces
    // are compared with the values from the file.
    EXPECT_EQ(atHome["hat"], (std::pair<std::string, std::string>{"hat4", "FFFFFFFF"}));
    EXPECT_EQ(atHome["hatic"], (std::pair<std::string, std::string>{"hatic4", "FF0000FF"}));
    EXPECT_EQ(atHome["upperclothesbodyic"].first, "upperclothbodyic8");
    EXPECT_EQ(atHome["glasses"].first, "glasses3");
}

}  // namespace
}  // namespace pimbo::shop
