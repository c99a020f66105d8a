#pragma once
// The first minute of a new player at home: a few small cards, one at a time, each pointing at a
// thing of the home (the pet and its need bubble, the bed, the soap, the fridge, the games and the
// shop). "Next" goes on, sliding to the room the next card is about; "Skip" or Escape ends it.
// It shows when the home opens while the settings ask for it (the first start, or after "Show the
// first-run hint again"); done or skipped, the setting is cleared. The cards take no touches but
// their own buttons, so the player can try at once what a card points at.
#include <string>
#include <vector>

#include "engine/component.h"

namespace pimbo::engine {
class GameObject;
class Scene;
}  // namespace pimbo::engine

namespace pimbo::platform {
class Settings;
}

namespace pimbo::home {

class changerooms;

class firstrunhint : public engine::Component {
public:
    struct Step {
        engine::GameObject* card = nullptr;  // the step's card with its pointers, shown alone
        int room = -1;                       // the room it is about; -1: any room
        engine::GameObject* overBar = nullptr;  // its pointers over the navigation bar, if any
    };
    std::vector<Step> steps;
    engine::GameObject* hintcanvas = nullptr;
    engine::GameObject* barcanvas = nullptr;  // over the navigation bar
    changerooms* rooms = nullptr;

    void start() override;
    void update() override;
    // Bound to each card's buttons.
    void next();
    void skip();

    // The step shown, or -1 when the hint is not (or no longer) up.
    int current() const { return current_; }

private:
    platform::Settings* settings() const;
    void show(int step);
    void showStep(const Step& s, bool on);
    void finish();
    int current_ = -1;
};

// Authors the hint on a canvas of its own, over the room and its controls and under every panel and
// notice, on the object "firstrunhint".
firstrunhint& authorFirstRunHint(engine::Scene& scene, changerooms& rooms);

}  // namespace pimbo::home
