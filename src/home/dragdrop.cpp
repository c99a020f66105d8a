#include "home/dragdrop.h"

#include <cmath>

#include "data/datas.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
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
    if (auto* keeper = database ? database->get<data::datas>() : nullptr) keeper->putBackFood(food);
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

bool dragdrop::inReach(Vec2 screen) const {
    const bool onScreen = screen.x >= 0 && screen.x <= kScreenWidth && screen.y >= 0 && screen.y <= kScreenHeight;
    return onScreen && !engine().uiElementAt(screen);
}

bool dragdrop::wellInView() const {
    const GameObject& self = gameObject();
    const Vec3 centre = self.worldPosition();
    const Vec2 mid = scene().camera.worldToScreen(centre);
    if (!inReach(mid)) return false;
    // The food's round area as the camera shows it, sampled on a grid: a food more than two thirds
    // hidden (behind the status panel, past the screen's edge) is out of sight and out of reach.
    float radius = 0.4f;
    if (const auto* area = self.get<Collider>()) radius = area->radius * std::abs(self.transform.scale.x);
    const float r = std::abs(scene().camera.worldToScreen(centre + Vec3{radius, 0, 0}).x - mid.x);
    int all = 0, seen = 0;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            if (i * i + j * j > 9) continue;
            ++all;
            if (inReach({mid.x + r * static_cast<float>(i) / 3, mid.y + r * static_cast<float>(j) / 3})) ++seen;
        }
    return seen * 3 >= all;
}

void dragdrop::onRelease(const PointerEvent& e) {
    if (gone_) return;
    if (inReach(e.screen) && wellInView()) return;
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
