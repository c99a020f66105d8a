#pragma once
// The keeper of player data: every scene has one, on its object "database". It starts before every
// other component of its scene and re-reads the four save files (creating them from the built-in
// defaults on the first run); afterwards every change goes through its operations, which write the
// changed file at once. Where the scene shows the status panel (`gosterge`), it refreshes the
// panel every frame.
//
//   data::datas* keeper = data::datas::of(scene);
//   keeper->increaseMoney(30);            // "/infos.json" written, "infos saved" logged
//   keeper->buyeditemslist[17][2] = 2;    // the third fridge is bought ...
//   keeper->saveBuyedItemsToJson();       // ... and written to "fridge3"
//
// A save file that exists but cannot be used (unreadable, not JSON, a value of the wrong type) is
// renamed aside to "<file>.corrupt-<date>-<time>", one log line says so, and that record starts
// over from its built-in default, which is written at once so that the next start is clean. A key
// missing from a file takes the built-in default's value. A key that no field matches (written by a
// newer version) is kept and written back with the record; one too big to be ours is dropped with
// one line, and the file written again at once without it. A write that fails logs one line in
// place of the save line; the change stays in memory and the game goes on.
#include <vector>

#include "data/records.h"
#include "engine/component.h"

namespace pimbo::engine {
class GameObject;
class Image;
class Scene;
class SpriteRegistry;
class Text;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::data {

class datas : public engine::Component {
public:
    // Status panel; when `gosterge` is not set the panel fields are never touched.
    engine::GameObject* gosterge = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* moneyText = nullptr;
    engine::Image* energyButton = nullptr;
    const engine::Sprite* energy100 = nullptr;
    const engine::Sprite* energy80 = nullptr;
    const engine::Sprite* energy60 = nullptr;
    const engine::Sprite* energy40 = nullptr;
    const engine::Sprite* energy20 = nullptr;
    const engine::Sprite* energy0 = nullptr;
    engine::Image* hungerButton = nullptr;
    const engine::Sprite* hunger100 = nullptr;
    const engine::Sprite* hunger80 = nullptr;
    const engine::Sprite* hunger60 = nullptr;
    const engine::Sprite* hunger40 = nullptr;
    const engine::Sprite* hunger20 = nullptr;
    const engine::Sprite* hunger0 = nullptr;

    // The records, replaced at every load: hold no reference to one across a load.
    information infos;
    foodcount foodCount;
    highscores hscores;
    buyeditems bitems;
    // True when this start created "/infos.json" from the built-in default: a new player.
    bool newPlayer = false;
    // The nine food counts as they were when the scene started.
    std::vector<int> foodList;
    // The bought-items matrix: 18 rows, one per item group, a column per field. The working copy
    // of `bitems`; after changing a cell call saveBuyedItemsToJson().
    std::vector<std::vector<int>> buyeditemslist;

    int startOrder() const override { return engine::start_order::kDataKeeper; }
    // Opens the save state: infos, foodcount, highscores, buyeditems, in that order; then foodList.
    void start() override;
    void update() override;

    // Adds experience; reaching levelinfo × 10 + 100 raises the level by one (one per call).
    void increaseXp(int xp);
    void increaseLevel();
    void increaseMoney(int moneyfigure);  // never below 0
    void decreaseMoney(int moneyfigure);  // never below 0
    void increaseEnergy(int energypercent);  // then 0 … 100
    void decreaseEnergy(int energypercent);  // then 0 … 100
    void increaseHunger(int hungerPoint);    // fullness, then 0 … 100
    // Food kind 0 … 8 (apple … energydrink); another number changes nothing, the file is still written.
    void addFoodCount(int whichfood);
    void reduceFoodCount(int whichfood);  // a count at 0 stays 0
    // A food out of the fridge stays the fridge's until it is eaten (foodcount::foodout). Each of
    // these writes the count and the list of foods out together, so no stop between them can lose
    // or double a food: taking one out (nothing is out when the count is 0), putting it back, and
    // eating it (write that in one SaveBatch with the fullness it gives).
    void takeOutFood(int whichfood);
    void putBackFood(int whichfood);
    void foodEaten(int whichfood);

    void loadInfosFromJson();
    void saveInfosToJson();
    void loadFoodCountFromJson();
    void saveFoodCountToJson();
    void loadHighscoresFromJson();
    void saveHighscoresToJson();
    void loadBuyedItemsFromJson();  // also rebuilds the matrix
    void saveBuyedItemsToJson();    // copies the matrix into `bitems` first

    // Level and coins on the labels, the two gauge pictures from energy and fullness.
    void panelSet();

    // The keeper of a scene: the `datas` of its object "database"; nullptr when there is none.
    static datas* of(engine::Scene& scene);

private:
    void buildMatrix();
    // Keys of each file that no field matches, written back with the record: infos, foodcount,
    // highscores, buyeditems.
    OtherKeys others_[4];
};

// Authors the object "database" with a keeper and no status panel, and returns the keeper.
datas& addKeeper(engine::Scene& scene);

// Sets the twelve gauge pictures from the sprites "energy100" … "energy0", "hunger100" … "hunger0".
void useGaugeSprites(datas& keeper, const engine::SpriteRegistry& sprites);

// The gauge picture for a value: 80 … 100 the first (full) picture, 60 … 79 the second, 40 … 59 the
// third, 20 … 39 the fourth, 1 … 19 the fifth, 0 the last; nullptr for any other value (the
// picture is then left as it is).
const engine::Sprite* gaugePicture(int value, const engine::Sprite* const (&pictures)[6]);

}  // namespace pimbo::data
