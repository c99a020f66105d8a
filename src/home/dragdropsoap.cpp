#include "home/dragdropsoap.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/sprite_renderer.h"
#include "home/homescript.h"

namespace pimbo::home {

using namespace engine;

namespace {
constexpr const char* kPetBody = "pimborig";

Color& markColor(GameObject* mark) { return mark->get<SpriteRenderer>()->color; }
}  // namespace

void dragdropsoap::start() {
    dirtyobjects = {headdirtyobject,      bodyupperdirtyobject, bodylowerdirtyobject, arm2upperdirtyobject,
                    arm2lowerdirtyobject, arm1upperdirtyobject, arm1lowerdirtyobject, leg2upperdirtyobject,
                    leg2lowerdirtyobject, leg1upperdirtyobject, leg1lowerdirtyobject};
    pressing = false;
}

void dragdropsoap::activateDirtyObjects() {
    for (auto* mark : dirtyobjects) mark->setActive(true);
}

void dragdropsoap::coloredDirtyObjects() {
    for (auto* mark : dirtyobjects) markColor(mark) = Color::white();
}

void dragdropsoap::update() {
    timePassed += engine().time().deltaTime;
    if (!pressing) {
        // Each frame moves from where the soap is, so the glide eases in and lands exactly when
        // timePassed reaches timeGoingBed.
        float x = std::clamp(timePassed / timeGoingBed, 0.0f, 1.0f);
        // Smoothstep: x = 0.25 gives s of about 0.16, and x = 0.5 gives 0.5.
        float s = x * x * (3 - 2 * x);
        Vec3& p = gameObject().transform.position;
        p = p + (soapBed - p) * s;
        if (s >= 1.0f) p = soapBed;
        Vec3& r = gameObject().transform.rotation;
        r = lerpExact(r, Vec3{}, x);
    }
    if (!dirtyobjects.empty()) {
        Color lead = markColor(dirtyobjects.front());
        for (auto* mark : dirtyobjects) markColor(mark) = lead;
    }
}

void dragdropsoap::onPress(const PointerEvent&) {
    soapPos.z = -2;
    pressing = true;
}

void dragdropsoap::onDrag(const PointerEvent& e) {
    gameObject().setWorldPosition(scene().camera.screenToWorld(e.screen, soapPos.z + 11));
}

void dragdropsoap::onRelease(const PointerEvent&) {
    pressing = false;
    // Restarts the glide clock, so the soap takes the full timeGoingBed from wherever it was let
    // go.
    timePassed = 0;
}

void dragdropsoap::onCollisionEnter(const Contact& c) {
    if (c.other->name() != kPetBody || !pressing) return;
    startScrubbing();
}

void dragdropsoap::startScrubbing() {
    scrubbing_ = true;
    if (bubbles) bubbles->play();
    auto* home = homeobject->get<homescript>();
    home->playSound(home->bubblesSound);
    if (home->isDirty) home->ShowerAnimation();
}

void dragdropsoap::onCollisionStay(const Contact& c) {
    if (c.other->name() != kPetBody) {
        if (bubbles) bubbles->stop();
        return;
    }
    // Picked up while it lay over the pet: the touch starts now.
    if (!scrubbing_ && pressing) startScrubbing();
    if (scrubbing_) wash();
}

void dragdropsoap::onCollisionExit(const Contact& c) {
    if (!c.other || c.other->name() == kPetBody) scrubbing_ = false;
}

void dragdropsoap::wash() {
    // The clamp keeps a long frame from overshooting the target colour. With lerpTime 1 and a
    // frame of 0.02 s, k is 0.02.
    float k = std::clamp(lerpTime * engine().time().deltaTime, 0.0f, 1.0f);
    Color& lead = markColor(dirtyobjects.front());
    lead = {lead.r + (transparentColor.r - lead.r) * k, lead.g + (transparentColor.g - lead.g) * k,
            lead.b + (transparentColor.b - lead.b) * k, lead.a + (transparentColor.a - lead.a) * k};
    // The colour only creeps towards its target, so t tracks the same progress from 0 to 1 and the
    // colour snaps once t passes 0.9. At k = 0.02 that takes 114 calls, about 2.3 seconds of
    // contact.
    t = t + (1 - t) * k;
    if (t > 0.9f) lead = transparentColor;
    if (sameColor(lead, transparentColor)) {
        auto* home = homeobject->get<homescript>();
        // Tested before isDirty is cleared, so soaping an already clean pet does not set a new
        // dirt time.
        if (home->isDirty) home->goGetDirtyCalculation = true;
        home->isDirty = false;
        t = 0;
        dirtyobjects.front()->setActive(false);
    }
}

}  // namespace pimbo::home
