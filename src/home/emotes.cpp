#include "home/emotes.h"

#include "data/datas.h"
#include "engine/calm_motion.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "home/homescript.h"
#include "platform/log.h"
#include "platform/random.h"

namespace pimbo::home {

using namespace engine;

// The drink is listed twice, so a random pick shows it about two times in three.
void emotes::start() { energylist = {energydrinkSprite, sleepSprite, energydrinkSprite}; }

void emotes::update() {
    Input& input = engine().input();
    // Only a touch that reached the room: not one the screen UI took, nor one on a food or the soap.
    if (!input.freePress()) return;
    Vec3 world = scene().camera.screenToWorld(input.primaryPosition());
    Collider* hit = engine().physics().overlapPoint({&scene()}, world.xy());
    if (!hit || hit->gameObject().tag != "Player" || !touchable) return;
    auto* home = homeobject->get<homescript>();
    if (home->inSleep) return;
    touchable = false;
    platform::log("Object clicked!");
    auto& info = database->get<data::datas>()->infos;
    dirty = home->isDirty;
    hunger = info.hungerinfo;
    energy = info.energyinfo;
    auto& rnd = *engine().services().random;
    std::string sound;
    // Dirt comes before hunger and hunger before tiredness: a dirty pet with hunger 5 still asks
    // for a wash. A clean one with hunger 20 and energy 20 wants to play.
    if (dirty) {
        bubblePicture->sprite = cleanSprite;
        sound = home->sadSound;
    } else if (hunger < 20) {
        bubblePicture->sprite = eatSprite;
        sound = home->angrySound;
    } else if (energy >= 20) {
        bubblePicture->sprite = playgameSprite;
        sound = rnd.range(0, 2) == 0 ? home->laughSound1 : home->laughSound2;
    } else {
        bubblePicture->sprite = energylist[static_cast<size_t>(rnd.range(0, static_cast<int>(energylist.size())))];
        sound = home->sadSound;
    }
    startSequence(openBubble());
    home->playSound(sound);
}

Sequence emotes::openBubble() {
    emotebubble->setActive(true);
    moveTo(*emotebubble, grownAt, 1.0f);
    scaleTo(*emotebubble, {0.12f, 0.12f, 0}, 1.0f, Ease::OutBack);
    // It twirls upright as it grows, but not with calm motion.
    const bool calm = calmMotion(engine());
    if (calm) emotebubble->transform.rotation = {0, 0, 0};
    else rotateTo(*emotebubble, {0, 0, 0}, 1.0f);
    fadeTo(*bubbleCloud, 1.0f, 0.5f);
    fadeTo(*bubblePicture, 1.0f, 0.5f);
    co_await wait(2.0f);
    moveTo(*emotebubble, {1, 2, 0}, 1.0f);
    scaleTo(*emotebubble, {0.012f, 0.012f, 0}, 1.0f);
    if (!calm) rotateTo(*emotebubble, {45, 45, 0}, 1.0f);
    fadeTo(*bubbleCloud, 0.0f, 1.0f);
    fadeTo(*bubblePicture, 0.0f, 1.0f);
    co_await wait(1.0f);
    emotebubble->setActive(false);
    touchable = true;
}

}  // namespace pimbo::home
