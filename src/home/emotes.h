#pragma once
// The need bubble: tapping the awake pet grows a thought bubble that shows what it wants most
// (a wash, food, energy, or a game), with a matching sound; it shrinks away after a few seconds.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace pimbo::engine {
class GameObject;
class SpriteRenderer;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::home {

class emotes : public engine::Component {
public:
    engine::GameObject* emotebubble = nullptr;         // the bubble, tweened as a whole
    engine::SpriteRenderer* bubbleCloud = nullptr;     // its cloud ...
    engine::SpriteRenderer* bubblePicture = nullptr;   // ... and the need shown in it; both fade together
    const engine::Sprite* cleanSprite = nullptr;
    const engine::Sprite* eatSprite = nullptr;
    const engine::Sprite* playgameSprite = nullptr;
    const engine::Sprite* sleepSprite = nullptr;
    const engine::Sprite* energydrinkSprite = nullptr;
    std::vector<const engine::Sprite*> energylist;
    // Where the grown bubble stands, by the pet's head; the scene sets it clear of the screen's
    // buttons (the settings gear above the head).
    engine::Vec3 grownAt{1.6f, 2.7f, 0};
    bool touchable = true;
    bool dirty = false;
    int hunger = 0, energy = 0;
    engine::GameObject* database = nullptr;
    engine::GameObject* homeobject = nullptr;

    void start() override;
    void update() override;

private:
    engine::Sequence openBubble();
};

}  // namespace pimbo::home
