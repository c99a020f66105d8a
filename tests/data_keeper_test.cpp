// The keeper's operations, their bounds, file writes and log lines, and the status panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/datas.h"
#include "engine/ui.h"
#include "support/test_game.h"

namespace pimbo::data {
namespace {

using Lines = std::vector<std::string>;

// A started keeper on a fresh save folder, with the log cleared after the first start.
struct Keeper {
    testing::TestGame t;
    datas* k = nullptr;
    // Loading starts the keeper, which writes log lines of its own. Clearing them lets a test
    // compare the whole log with just the lines of the calls it makes.
    Keeper() {
        t.load("scene", [&](engine::Scene& s) { k = &addKeeper(s); });
        t.log.clear();
    }
    // Reads the file and not the keeper's memory. A missing file becomes empty text, which fails
    // to parse and so fails the test, and the returned record then proves nothing.
    information infosFile() {
        information r;
        EXPECT_TRUE(fromJson(t.folder.readText("/infos.json").value_or(""), r));
        return r;
    }
    foodcount foodFile() {
        foodcount r;
        EXPECT_TRUE(fromJson(t.folder.readText("/foodcount.json").value_or(""), r));
        return r;
    }
};

// Starting level and points, the gains passed in one call each, and the level, points and complete
// log expected afterwards.
struct XpCase {
    int level, xp;
    std::vector<int> gains;
    int wantLevel, wantXp;
    Lines wantLog;
};

class DataKeeperXp : public ::testing::TestWithParam<XpCase> {};

// A gain that would be enough for two levels raises only one, and the rest stays as points until
// the next call, even a call that adds 0. The file must match the record after the last call.
TEST_P(DataKeeperXp, RaisesAtMostOneLevelPerCall) {
    const XpCase& c = GetParam();
    Keeper s;
    s.k->infos.levelinfo = c.level;
    s.k->infos.xpinfo = c.xp;
    for (int gain : c.gains) s.k->increaseXp(gain);
    EXPECT_EQ(s.k->infos.levelinfo, c.wantLevel);
    EXPECT_EQ(s.k->infos.xpinfo, c.wantXp);
    EXPECT_EQ(s.t.log.lines(), c.wantLog);
    EXPECT_EQ(s.infosFile(), s.k->infos);
}

const Lines kXpOnly50 = {"infos saved", "xp: 50"};
// In these cases a level costs 100 points plus 10 for each level reached: 110 at level 1, 120 at
// level 2, 200 at level 10. So 300 points at level 1 leave 190 at level 2, and a further gain of 0
// uses 120 of them and leaves 70 at level 3. A rise saves twice, once for the level and once for
// the points.
INSTANTIATE_TEST_SUITE_P(
    Data, DataKeeperXp,
    ::testing::Values(
        XpCase{1, 0, {50}, 1, 50, kXpOnly50},
        XpCase{1, 0, {50, 70}, 2, 10, {"infos saved", "xp: 50", "infos saved", "level: 2", "infos saved", "xp: 10"}},
        XpCase{1, 0, {300}, 2, 190, {"infos saved", "level: 2", "infos saved", "xp: 190"}},
        XpCase{1, 0, {300, 0}, 3, 70,
               {"infos saved", "level: 2", "infos saved", "xp: 190", "infos saved", "level: 3", "infos saved",
                "xp: 70"}},
        XpCase{1, 0, {109}, 1, 109, {"infos saved", "xp: 109"}},
        XpCase{1, 0, {110}, 2, 0, {"infos saved", "level: 2", "infos saved", "xp: 0"}},
        XpCase{2, 119, {0}, 2, 119, {"infos saved", "xp: 119"}},
        XpCase{2, 119, {1}, 3, 0, {"infos saved", "level: 3", "infos saved", "xp: 0"}},
        XpCase{10, 150, {49}, 10, 199, {"infos saved", "xp: 199"}},
        XpCase{10, 150, {50}, 11, 0, {"infos saved", "level: 11", "infos saved", "xp: 0"}}));

// The field is a pointer to a member, so one test body can set and check money, energy or hunger,
// whichever the operation works on.
struct BoundCase {
    const char* name;
    std::function<void(datas&, int)> operation;
    int32_t information::*field;
    int start, argument, want;
};

// GoogleTest finds this by the type's namespace and uses it to name a failing case. Without it the
// parameter would be printed as raw bytes.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name << "(" << c.argument << ") at " << c.start; }

class DataKeeperBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(DataKeeperBounds, KeepTheirLimitsAndWriteInfos) {
    const BoundCase& c = GetParam();
    Keeper s;
    s.k->infos.*c.field = c.start;
    c.operation(*s.k, c.argument);
    EXPECT_EQ(s.k->infos.*c.field, c.want);
    // Exactly one save for each call, also when the value ran into its limit or the argument was
    // negative.
    EXPECT_EQ(s.t.log.lines(), Lines{"infos saved"});
    EXPECT_EQ(s.infosFile(), s.k->infos);
}

// Wrappers that give the keeper's methods the one signature the table stores.
const auto increaseMoney = [](datas& k, int v) { k.increaseMoney(v); };
const auto decreaseMoney = [](datas& k, int v) { k.decreaseMoney(v); };
const auto increaseEnergy = [](datas& k, int v) { k.increaseEnergy(v); };
const auto decreaseEnergy = [](datas& k, int v) { k.decreaseEnergy(v); };
const auto increaseHunger = [](datas& k, int v) { k.increaseHunger(v); };
constexpr auto kMoney = &information::moneyinfo;
constexpr auto kEnergy = &information::energyinfo;
constexpr auto kHunger = &information::hungerinfo;

// Money stops at 0, and even 5000060 is not cut. Energy and hunger stay within 0 and 100. A
// negative argument works the other way round but meets the same limits: taking -10 from an energy
// of 95 gives 100, not 105.
INSTANTIATE_TEST_SUITE_P(
    Data, DataKeeperBounds,
    ::testing::Values(BoundCase{"decreaseMoney", decreaseMoney, kMoney, 60, 100, 0},
                      BoundCase{"decreaseMoney", decreaseMoney, kMoney, 60, 60, 0},
                      BoundCase{"decreaseMoney", decreaseMoney, kMoney, 60, 59, 1},
                      BoundCase{"decreaseMoney", decreaseMoney, kMoney, 60, -5, 65},
                      BoundCase{"increaseMoney", increaseMoney, kMoney, 60, -100, 0},
                      BoundCase{"increaseMoney", increaseMoney, kMoney, 60, 40, 100},
                      BoundCase{"increaseMoney", increaseMoney, kMoney, 60, 5000000, 5000060},
                      BoundCase{"increaseEnergy", increaseEnergy, kEnergy, 35, 100, 100},
                      BoundCase{"increaseEnergy", increaseEnergy, kEnergy, 35, 65, 100},
                      BoundCase{"increaseEnergy", increaseEnergy, kEnergy, 35, 64, 99},
                      BoundCase{"increaseEnergy", increaseEnergy, kEnergy, 30, -50, 0},
                      BoundCase{"decreaseEnergy", decreaseEnergy, kEnergy, 4, 10, 0},
                      BoundCase{"decreaseEnergy", decreaseEnergy, kEnergy, 4, 4, 0},
                      BoundCase{"decreaseEnergy", decreaseEnergy, kEnergy, 95, -10, 100},
                      BoundCase{"decreaseEnergy", decreaseEnergy, kEnergy, 100, 5, 95},
                      BoundCase{"increaseHunger", increaseHunger, kHunger, 70, 30, 100},
                      BoundCase{"increaseHunger", increaseHunger, kHunger, 70, 45, 100},
                      BoundCase{"increaseHunger", increaseHunger, kHunger, 70, -80, 0},
                      BoundCase{"increaseHunger", increaseHunger, kHunger, 70, 5, 75}));

struct FoodCase {
    int whichfood;
    int32_t foodcount::*field;  // nullptr: no food of that number
    std::string line;           // addFoodCount's line; empty: none
};

class DataKeeperFood : public ::testing::TestWithParam<FoodCase> {};

// Adding and then reducing the same food must end where it began. For 9 and -1, which name no
// food, neither call changes a counter, yet both still write the file.
TEST_P(DataKeeperFood, AddLogsItsKindAndBothWriteTheFile) {
    const FoodCase& c = GetParam();
    Keeper s;
    foodcount before = s.k->foodCount;

    s.k->addFoodCount(c.whichfood);
    foodcount want = before;
    if (c.field) want.*c.field += 1;
    EXPECT_EQ(s.k->foodCount, want);
    // The line for the kind comes before the save line. An unknown number logs only the save.
    Lines log = c.line.empty() ? Lines{"foodcount saved"} : Lines{c.line, "foodcount saved"};
    EXPECT_EQ(s.t.log.lines(), log);
    EXPECT_EQ(s.foodFile(), want);

    s.t.log.clear();
    s.k->reduceFoodCount(c.whichfood);
    EXPECT_EQ(s.k->foodCount, before);
    EXPECT_EQ(s.t.log.lines(), Lines{"foodcount saved"});
    EXPECT_EQ(s.foodFile(), before);
}

// The texts are compared character by character, so the spelling and the double spaces must match
// what the keeper logs.
INSTANTIATE_TEST_SUITE_P(
    Data, DataKeeperFood,
    ::testing::Values(FoodCase{0, &foodcount::applecount, "apple  arttıııı"},
                      FoodCase{1, &foodcount::watermeloncount, "watermelon  arttıııı"},
                      FoodCase{2, &foodcount::avokadocount, "avokado  arttıııı"},
                      FoodCase{3, &foodcount::bananacount, "babnana  arttıııı"},
                      FoodCase{4, &foodcount::chocolatecount, "choco  arttıııı"},
                      FoodCase{5, &foodcount::cakecount, "cake  arttıııı"},
                      FoodCase{6, &foodcount::pizzacount, "pizza  arttıııı"},
                      FoodCase{7, &foodcount::burgercount, "burger  arttıııı"},
                      FoodCase{8, &foodcount::energydrinkcount, "energydrik  arttıııı"},
                      FoodCase{9, nullptr, ""}, FoodCase{-1, nullptr, ""}));

// The counter must not go below zero. The call still writes the whole record, which is why a field
// changed directly reaches the file along with it.
TEST(DataKeeper, ReducingAFoodAtZeroLeavesZeroAndStillWrites) {
    Keeper s;
    s.k->foodCount.pizzacount = 0;
    s.k->foodCount.applecount = 2;
    s.k->reduceFoodCount(6);
    EXPECT_EQ(s.k->foodCount.pizzacount, 0);
    EXPECT_EQ(s.t.log.lines(), Lines{"foodcount saved"});
    EXPECT_EQ(s.foodFile(), s.k->foodCount);  // the direct change to apples was written too
    EXPECT_EQ(s.foodFile().applecount, 2);
}

// A food out of the fridge is the fridge's until eaten: taken out, put back or eaten, the count
// and the list of foods out are written together, and whatever a stopped game left out comes back
// at the next start, eaten foods never.
TEST(DataKeeper, FoodsLeftOutComeBackAtTheNextStartAndEatenOnesDoNot) {
    Keeper s;
    s.k->foodCount.applecount = 2;
    s.k->foodCount.pizzacount = 1;
    s.k->foodCount.cakecount = 0;
    s.k->takeOutFood(0);
    s.k->takeOutFood(6);
    s.k->takeOutFood(5);  // none left: nothing is out
    EXPECT_EQ(s.foodFile().applecount, 1);
    EXPECT_EQ(s.foodFile().pizzacount, 0);
    EXPECT_EQ(s.foodFile().foodout, (std::vector<int32_t>{0, 6}));
    s.k->foodEaten(6);
    s.k->putBackFood(5);  // never out: no free cake
    EXPECT_EQ(s.foodFile().foodout, (std::vector<int32_t>{0}));
    EXPECT_EQ(s.foodFile().cakecount, 0);

    s.t.log.clear();
    datas* next = nullptr;
    s.t.load("next", [&](engine::Scene& scene) { next = &addKeeper(scene); });
    EXPECT_EQ(next->foodCount.applecount, 2) << "the apple left out is back";
    EXPECT_EQ(next->foodCount.pizzacount, 0) << "the pizza was eaten";
    EXPECT_TRUE(s.foodFile().foodout.empty());
    EXPECT_EQ(s.t.folder.readText("/foodcount.json")->find("foodout"), std::string::npos)
        << "nothing out: the file is as it always was";
    const auto& lines = s.t.log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "put back in the fridge: 1 food left out when the game stopped"),
              lines.end());
}

// Only food kinds come back, and at most a handful: a damaged or hand-made list gives no hoard.
TEST(DataKeeper, AFoodOutListThatIsNoFoodIsDroppedWithALine) {
    struct Case {
        const char* foodout;
        int32_t apples;
        const char* line;
    };
    const Case cases[] = {
        {"[0,9,-1,0]", 5, "values out of bounds brought within them (2 foodout entries that are no food kind dropped)"},
        {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]", 3, "foodout is"},
        {R"("apple")", 3, "foodout is"},
        {"[0.5]", 3, "foodout is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.foodout);
        Keeper s;
        s.t.folder.writeText("/foodcount.json", std::string(R"({"applecount":3,"foodout":)") + c.foodout + "}");
        s.t.log.clear();
        datas* next = nullptr;
        s.t.load("next", [&](engine::Scene& scene) { next = &addKeeper(scene); });
        EXPECT_EQ(next->foodCount.applecount, c.apples);
        EXPECT_TRUE(next->foodCount.foodout.empty());
        bool said = false;
        for (const std::string& line : s.t.log.lines()) said = said || line.find(c.line) != std::string::npos;
        EXPECT_TRUE(said) << ::testing::PrintToString(s.t.log.lines());
    }
}

TEST(DataKeeper, TheThirdFridgeIsStillOwnedAfterASceneChange) {
    Keeper s;
    // Changed in the matrix only; the save call has to carry it over into the record that is
    // written.
    s.k->buyeditemslist[17][2] = 2;
    s.k->saveBuyedItemsToJson();
    EXPECT_EQ(s.t.log.lines(), Lines{"buyed items saved"});
    // The raw text is searched so that the field's name in the file is checked too. The closing
    // brace in the pattern means it must be the last field.
    EXPECT_NE(s.t.folder.readText("/buyeditems.json")->find(R"("fridge3":2})"), std::string::npos);

    datas* next = nullptr;
    // The new keeper shares only the save folder with the first one, so the value it finds can
    // only have come from the file. It must show up in both the record and the matrix.
    s.t.load("next", [&](engine::Scene& scene) { next = &addKeeper(scene); });
    EXPECT_EQ(next->bitems.cell(17, 2), 2);
    EXPECT_EQ(next->buyeditemslist[17][2], 2);
}

TEST(DataKeeper, SavingTheMatrixReadsOnlyTheColumnsOfEachGroup) {
    Keeper s;
    // If saving simply ran through all cells in order, this extra 3 would slip into the next group
    // and become lamp1's value. The last check shows that lamp1 still has its 1.
    s.k->buyeditemslist[14].push_back(3);  // a fourth bed that no field holds
    s.k->buyeditemslist[3][5] = 2;          // hat6
    s.k->saveBuyedItemsToJson();
    buyeditems file;
    ASSERT_TRUE(fromJson(*s.t.folder.readText("/buyeditems.json"), file));
    EXPECT_EQ(file, s.k->bitems);
    EXPECT_EQ(file.cell(3, 5), 2);
    EXPECT_EQ(file.cell(15, 0), 1);  // lamp1 keeps its own value
}

// ---- Status panel ---------------------------------------------------------------------------------

struct GaugeCase {
    int value;
    int picture;  // index into the six pictures, full first; -1: left unchanged
};

class DataKeeperGauge : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(DataKeeperGauge, PicksThePictureByValue) {
    // Pictures are compared by address, so they are static and stay in place for all cases.
    static const engine::Sprite pictures[6] = {{"p100"}, {"p80"}, {"p60"}, {"p40"}, {"p20"}, {"p0"}};
    const engine::Sprite* set[6] = {&pictures[0], &pictures[1], &pictures[2],
                                    &pictures[3], &pictures[4], &pictures[5]};
    const engine::Sprite* want = GetParam().picture < 0 ? nullptr : set[GetParam().picture];
    EXPECT_EQ(gaugePicture(GetParam().value, set), want);
}

// Each band is tested at its edges: 80 to 100 is the first picture, then 60 to 79, 40 to 59, 20 to
// 39 and 1 to 19, while the last is for 0 alone. Values below 0 or above 100 give null.
INSTANTIATE_TEST_SUITE_P(Data, DataKeeperGauge,
                         ::testing::Values(GaugeCase{100, 0}, GaugeCase{80, 0}, GaugeCase{79, 1}, GaugeCase{60, 1},
                                           GaugeCase{59, 2}, GaugeCase{40, 2}, GaugeCase{39, 3}, GaugeCase{20, 3},
                                           GaugeCase{19, 4}, GaugeCase{1, 4}, GaugeCase{0, 5}, GaugeCase{101, -1},
                                           GaugeCase{-5, -1}, GaugeCase{2147483647, -1}));

// A scene with the status panel: labels and gauges inside `gosterge`.
struct PanelScene {
    testing::TestGame t;
    datas* k = nullptr;
    engine::Text* level = nullptr;
    engine::Text* money = nullptr;
    engine::Image* energy = nullptr;
    engine::Image* hunger = nullptr;
    const engine::Sprite* marker = nullptr;

    explicit PanelScene(bool withPanel) {
        // A picture that is none of the gauge pictures. Together with the "x" labels it shows
        // whether the keeper has written to a field.
        marker = t.sprites.get("transparent");
        t.load("panel", [&](engine::Scene& s) {
            auto& canvas = s.create("canvas");
            auto& panel = s.createUI("gosterge", &canvas, {});
            level = &s.createUI("level", &panel, {}).add<engine::Text>("x", 40);
            money = &s.createUI("money", &panel, {}).add<engine::Text>("x", 40);
            energy = &s.createUI("energy", &panel, {}).add<engine::Image>(marker);
            hunger = &s.createUI("hunger", &panel, {}).add<engine::Image>(marker);
            k = &addKeeper(s);
            // All other fields are set in either case, so the missing panel is the only thing that
            // can keep the keeper from updating them.
            if (withPanel) k->gosterge = &panel;
            k->levelText = level;
            k->moneyText = money;
            k->energyButton = energy;
            k->hungerButton = hunger;
            useGaugeSprites(*k, t.sprites);
        });
    }
};

TEST(DataKeeper, ThePanelFollowsTheRecordEveryFrame) {
    PanelScene p(true);
    // Loading has already filled the panel, with no extra frame. Fullness 70 lies in the band from
    // 60 to 79, whose picture is hunger80.
    EXPECT_EQ(p.level->text, "1");
    EXPECT_EQ(p.money->text, "60");
    EXPECT_EQ(p.energy->sprite, p.k->energy100);
    EXPECT_EQ(p.hunger->sprite, p.k->hunger80);  // fullness 70

    // 110 points are exactly the price of level 2, and 60 coins less 25 leave 35. Hunger is
    // written directly, which shows that the panel reads the record itself and does not wait for
    // an operation.
    p.k->increaseXp(110);
    p.k->decreaseMoney(25);
    p.k->decreaseEnergy(81);
    p.k->infos.hungerinfo = 0;
    p.t.frames(1);
    EXPECT_EQ(p.level->text, "2");
    EXPECT_EQ(p.money->text, "35");
    EXPECT_EQ(p.energy->sprite, p.k->energy20);
    EXPECT_EQ(p.hunger->sprite, p.k->hunger0);

    p.k->infos.energyinfo = 101;  // outside the table: the picture stays
    p.t.frames(1);
    EXPECT_EQ(p.energy->sprite, p.k->energy20);
    // Two nulls would also compare as equal above, so the pictures at both ends of each gauge are
    // checked to exist.
    for (auto* s : {p.k->energy100, p.k->energy0, p.k->hunger100, p.k->hunger0}) ASSERT_NE(s, nullptr);
}

TEST(DataKeeper, WithoutAStatusPanelThePanelFieldsAreNeverTouched) {
    PanelScene p(false);
    p.t.frames(5);
    EXPECT_EQ(p.level->text, "x");
    EXPECT_EQ(p.money->text, "x");
    EXPECT_EQ(p.energy->sprite, p.marker);
    EXPECT_EQ(p.hunger->sprite, p.marker);
}

TEST(DataKeeper, OfFindsTheKeeperOnTheDatabaseObject) {
    testing::TestGame t;
    datas* k = nullptr;
    engine::Scene& s = t.load("s", [&](engine::Scene& scene) { k = &addKeeper(scene); });
    EXPECT_EQ(datas::of(s), k);
    EXPECT_EQ(k->gameObject().name(), "database");
    // A scene without a keeper gives null, so callers can tell that there is none.
    engine::Scene& bare = t.load("bare", [](engine::Scene&) {});
    EXPECT_EQ(datas::of(bare), nullptr);
}

}  // namespace
}  // namespace pimbo::data
