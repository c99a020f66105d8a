/*
 * Carries one food copy from the fridge to its end: eaten on contact with the pet, or returned to
 * the stock. The piece left the stock when the copy was made, so giveBack() adds it again and
 * eating adds nothing. gone_ marks that an end has been reached and goingBack_ that a refused food
 * is in flight; the handlers test them so that one piece is not counted twice or fed after a
 * refusal.
 */
#include "home/dragdrop.h"

#include "data/datas.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "home/changerooms.h"
#include "home/foodshowroom.h"
#include "home/homescript.h"

namespace pimbo::home {

using namespace engine;

void dragdrop::start() {
    database = scene().find("database");
    homeobject = scene().find("homeobject");
    foodshowroomobject = scene().find("foodshowroom");
    roomobject = scene().find("background");
    fridgeobject = scene().find("fridge");
    foodPos.z = -1;
    // Food 3 gets 7 points and keeps whichfood 3; a kind outside 0 to 8 ends with 0 for both.
    if (food >= 0 && food <= 8) {
        hungerPoint = kHungerPoints[food];
        whichfood = food;
    } else {
        hungerPoint = whichfood = 0;
    }
}

void dragdrop::giveBack() {
    if (gone_) return;
    gone_ = true;
    if (!database) database = scene().find("database");
    if (auto* keeper = database ? database->get<data::datas>() : nullptr; keeper && food >= 0 && food <= 8) {
        ++*keeper->foodCount.count(food);
        keeper->saveFoodCountToJson();
    }
    scene().destroy(gameObject());
}

void dragdrop::sendBack() {
    if (gone_ || goingBack_) return;
    goingBack_ = true;
    GameObject& self = gameObject();
    Vec3 from = self.worldPosition();
    Vec3 to = fridgeobject ? fridgeobject->worldPosition() : from + Vec3{0, -6, 0};
    if (self.parent()) {
        // The tween works in the parent's space, so the fridge's world position is converted
        // first. The food keeps its own z, so its depth does not change in flight.
        Vec2 local = self.parent()->worldMatrix().inverse().apply(to.xy());
        to = {local.x, local.y, 0};
    }
    to.z = self.transform.position.z;
    // The piece returns to the stock when the flight ends, not at the refusal. Leaving the kitchen
    // in mid-flight makes update() return it sooner.
    moveTo(self, to, kBackSeconds, Ease::InOutQuad, [this] { giveBack(); });
    scaleTo(self, self.transform.scale * 0.35f, kBackSeconds, Ease::InQuad);
    if (auto* picture = self.get<SpriteRenderer>()) fadeTo(*picture, 0.3f, kBackSeconds, Ease::InQuad);
}

void dragdrop::update() {
    if (gone_ || !roomobject) return;
    if (roomobject->get<changerooms>()->roomnum != 2) giveBack();
}

void dragdrop::onPress(const PointerEvent&) { foodPos.z = -2; }

void dragdrop::onDrag(const PointerEvent& e) {
    if (gone_ || goingBack_) return;
    // After a press foodPos.z is -2, which gives a depth of 9, the same as in
    // foodshowroom::pullOut().
    gameObject().setWorldPosition(scene().camera.screenToWorld(e.screen, foodPos.z + 11));
}

void dragdrop::onRelease(const PointerEvent& e) {
    if (gone_) return;
    const bool onScreen = e.screen.x >= 0 && e.screen.x <= kScreenWidth && e.screen.y >= 0 && e.screen.y <= kScreenHeight;
    // A food released in plain view of the room stays where it was dropped and can be picked up
    // again.
    if (onScreen && !engine().uiElementAt(e.screen)) return;
    // Let go where the player could not see it or take it again: back into the fridge.
    if (auto* room = foodshowroomobject ? foodshowroomobject->get<foodshowroom>() : nullptr)
        if (room->livefood == gameObject().id()) room->livefood = 0;
    giveBack();
}

void dragdrop::onTriggerEnter(const Contact& c) {
    if (gone_ || goingBack_ || c.other->tag != "Player") return;
    auto* home = homeobject->get<homescript>();
    const auto& info = database->get<data::datas>()->infos;
    if (gameObject().tag == "food") {
        if (info.hungerinfo >= 100) {
            home->dontWantEat();
            sendBack();
            return;
        }
        // Makes homescript restart its hunger clock on its next update; an energy drink leaves
        // that clock alone.
        home->goHungerCalculation = true;
    } else if (gameObject().tag == "energydrink") {
        if (info.energyinfo >= 100) {
            home->dontWantEat();
            sendBack();
            return;
        }
    } else {
        return;
    }
    home->EatAnimation(whichfood, hungerPoint);
    if (auto* room = foodshowroomobject->get<foodshowroom>()) room->livefood = 0;
    gone_ = true;
    scene().destroy(gameObject());
}

// Without this, a piece still out at closing would be missing from the stock.
void dragdrop::onApplicationQuit() { giveBack(); }

}  // namespace pimbo::home
