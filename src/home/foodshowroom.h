#pragma once
// The fridge in the kitchen: a carousel of the foods in stock, one at a time, with arrows, a
// counter and a last "+" entry that opens the food shop. Tapping a food takes one piece out as a
// draggable copy in the room; pulling a food off its entry takes it out under the finger, and the
// same gesture carries it on.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/scene.h"

namespace pimbo::engine {
class GameObject;
class Text;
}  // namespace pimbo::engine

namespace pimbo::home {

class foodshowroom : public engine::Component {
public:
    engine::GameObject* foodCanvas = nullptr;
    engine::GameObject* foodShopCanvas = nullptr;
    engine::GameObject* Rbut = nullptr;
    engine::GameObject* Lbut = nullptr;
    engine::Text* foodCounter = nullptr;
    engine::Text* moneyText = nullptr;
    // The nine entries in foods order: appleButton ... energydrinkButton.
    engine::GameObject* foodButtons[9] = {};
    engine::GameObject* foodPlus = nullptr;
    // The nine draggable food templates in foods order: draggableApple ... draggableEnergydrink.
    engine::Template draggables[9];
    std::vector<engine::Template> draggablefoods;
    std::vector<engine::GameObject*> foodbuttons;
    int presentFood = 0;
    int ownedFoodType = 1;
    int stock[9] = {};  // appleNum ... energydrinkNum
    engine::ObjectId livefood = 0;
    bool shopOpen = false;
    float minX = -1.5f, maxX = 1.5f, minY = -1.0f, maxY = 0.0f;
    engine::GameObject* database = nullptr;
    engine::GameObject* roomobject = nullptr;

    void start() override;
    void update() override;
    void OnClickLeftButton();
    void OnClickRightButton();
    void OnClickFood(int whichfood);
    void OpenShop();
    void CloseShop();

    engine::GameObject* liveFood() const;

private:
    void hideShown();
    // Takes one piece of a kind out of the fridge at a world point; the copy made.
    engine::GameObject& takeOut(int whichfood, engine::Vec3 at);
    // The finger holds a food entry down: once it has slid off the entry, the food comes out under it.
    void pullOut(int whichfood, const engine::PointerEvent& e);
};

}  // namespace pimbo::home
