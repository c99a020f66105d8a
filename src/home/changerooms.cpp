#include "home/changerooms.h"

#include "engine/calm_motion.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tweening.h"
#include "home/foodshowroom.h"

namespace pimbo::home {

using namespace engine;

void changerooms::start() {
    roomnum = 0;
    soap->setActive(true);
}

void changerooms::OnClickRightButton() {
    if (roomnum < 0 || roomnum > 2) return;
    ++roomnum;
    moveXTo(*background, -kRoomSpacing * static_cast<float>(roomnum), transitionSeconds(engine(), kSlideSeconds));
}

void changerooms::OnClickLeftButton() {
    if (roomnum < 1 || roomnum > 3) return;
    --roomnum;
    moveXTo(*background, -kRoomSpacing * static_cast<float>(roomnum), transitionSeconds(engine(), kSlideSeconds));
}

void changerooms::update() {
    if (fridge && fridge->shopOpen) {
        Lbut->setActive(false);
        Rbut->setActive(false);
    } else if (roomnum >= 0 && roomnum <= 3) {
        // Both named every frame: an arrow hidden under the shop comes back in the end rooms too.
        Lbut->setActive(roomnum > 0);
        Rbut->setActive(roomnum < 3);
    }
    soap->setActive(roomnum == 1);
    sleepButton->setActive(roomnum == 0);
    bool capsule = roomnum != 2 && (!chestsTouchable || chestsTouchable());
    petCapsuleCollider->enabled = capsule;
    petCircleCollider->enabled = !capsule;
}

}  // namespace pimbo::home
