#include "games/game3/game3.h"

#include <algorithm>
#include <cmath>

#include "data/datas.h"
#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

namespace {
template <class C>
C* componentOf(GameObject* o) {
    return o ? o->get<C>() : nullptr;
}
// The platform a contact's object belongs to: the platform itself or its solid top.
game3platform* platformOf(GameObject* o) {
    // Climbs from the object to its ancestors; a null object, or one with no platform above it,
    // gives null, which the caller takes as no landing.
    for (; o; o = o->parent())
        if (auto* p = o->get<game3platform>()) return p;
    return nullptr;
}
}  // namespace

// ---- game3platform ----

void game3platform::start() {
    if (scoreSprite) scoreSprite->gameObject().setActive(false);
    touched = false;
    touchCount = 0;
    goingright = true;
    movingspeed = engine().services().random->range(minSpeed, maxSpeed);
}

void game3platform::update() {
    if (platformKind == platforms::platformMoving) {
        Vec3& at = gameObject().transform.position;
        at.x += (goingright ? 1.0f : -1.0f) * movingspeed * engine().time().deltaTime;
        // The limits set the direction instead of flipping it, so a platform that overshot and is
        // still outside on the next frame keeps heading back.
        if (at.x >= slideLimit) goingright = false;
        if (at.x <= -slideLimit) goingright = true;
    }
    // One way: the top is solid only while the pet is above it on its way down, so the pet passes
    // through from below and always meets it falling (a contact that began rising would leave it
    // standing there without a bounce).
    if (top && pimbo && pimborb) {
        float feet = pimbo->worldPosition().y;
        float topY = top->gameObject().worldPosition().y + top->offset.y + top->size.y / 2;
        // The 0.05 lets a pet that has sunk slightly into the surface still count as above it:
        // with the top at 3.00, feet at 2.96 keep it solid and feet at 2.94 do not.
        top->enabled = !usedUp && pimborb->velocity().y <= 0 && feet >= topY - 0.05f;
    }
}

void game3platform::ScoreAnim(int scorePoint) {
    // land() sets touched before calling this; without it no points would show.
    if (!touched || !scoreSprite) return;
    // Keeps the index inside the eleven entries of scores.
    scorePoint = std::clamp(scorePoint, 0, 10);
    GameObject& o = scoreSprite->gameObject();
    o.setActive(true);
    scoreSprite->sprite = scores[scorePoint];
    // "scoretrigger": the points pop up over the platform and fade as they rise.
    scoreSprite->color.a = 1;
    o.transform.position = {0, 0.55f, o.transform.position.z};
    o.transform.scale = {0.4f, 0.4f, 1};
    scaleTo(o, {1, 1, 1}, 0.25f, Ease::OutBack);
    moveTo(o, {0, 1.3f, o.transform.position.z}, 0.9f);
    fadeTo(*scoreSprite, 0.0f, 0.9f, Ease::InQuad);
}

void game3platform::useUp() {
    // The flag has to be set as well as the collider switched off, because update() works out
    // top->enabled again each frame and would turn it back on.
    usedUp = true;
    if (top) top->enabled = false;
    if (area) area->enabled = false;
}

// ---- game3charactercontroller ----

void game3charactercontroller::start() {
    score = 0;
    combo = 0;
    if (anim) anim->setInteger("game", 3);
}

void game3charactercontroller::update() {
    comboCountdown -= engine().time().deltaTime;
    // A combo lapses when comboSeconds pass without another first landing.
    if (comboCountdown <= 0) combo = 0;
}

void game3charactercontroller::onCollisionEnter(const Contact& c) {
    if (c.trigger || !comesDown(c.relativeVelocity)) return;
    game3platform* p = platformOf(c.other);
    // A used cloud stays in the scene until its delayed removal, so a late contact with it must
    // not bounce or score again.
    if (!p || p->usedUp) return;
    land(*p);
}

void game3charactercontroller::land(game3platform& p) {
    auto* controller = componentOf<game3platformcontroller>(platformcontroller);
    if (pimborb) {
        // The same height from every landing, however hard the pet came down, and straight up: a
        // landing on a platform's edge pushes the pet sideways, and only the tilt may move it so.
        pimborb->setVelocity({0, 0});
        pimborb->addImpulse({0, bounce});
    }
    p.touched = true;
    ++p.touchCount;
    if (anim) {
        anim->setBool("jumping", false);
        anim->setBool("jumping", true);
    }
    startSequence(jumpingDelay());
    if (controller) controller->playSound(1, firstbounce ? controller->jumpSound1 : controller->jumpSound2);
    firstbounce = !firstbounce;

    if (p.touchCount > 1) {
        combo = 0;
    } else {
        p.ScoreAnim(std::min(combo, 10));
        score += pointsFor(combo);
        ++combo;
        comboCountdown = comboSeconds;
    }

    if (p.platformKind == platforms::platformCloud) {
        // Once only: nothing meets it any more while it fades, and it goes half a second later.
        p.useUp();
        if (controller && p.counted) ++controller->cloudsRemoved;
        if (p.sprite) fadeTo(*p.sprite, 0.0f, 0.4f);
        scene().destroy(p.gameObject(), 0.5f);
    }
}

Sequence game3charactercontroller::jumpingDelay() {
    co_await wait(0.4f);
    if (anim) anim->setBool("jumping", false);
}

// ---- game3destroyer ----

void game3destroyer::start() { destroyedPlatform = 0; }

void game3destroyer::update() {
    // Under the view, wherever the camera is.
    const Camera& cam = scene().camera;
    Vec3& at = gameObject().transform.position;
    at.x = cam.position.x;
    at.y = cam.position.y - cam.orthographicSize - belowView;
    // Lowers the centre by half the height so that the top edge, not the middle, sits belowView
    // under the view. With the camera at y 10, a half height of 5, belowView 1 and an area 2 high,
    // the centre lands at 3 and the top edge at 4.
    if (auto* area = gameObject().get<Collider>()) at.y -= area->size.y / 2;
}

void game3destroyer::onTriggerEnter(const Contact& c) {
    GameObject& other = *c.other;
    if (other.tag == "platform") {
        // Platforms placed by hand were not added to platformCount, so they must not enter the
        // count that is subtracted from it.
        if (auto* p = other.get<game3platform>(); p && p->counted) ++destroyedCounted;
        scene().destroy(other);
        ++destroyedPlatform;
    } else if (other.tag == "Player" && !dead) {
        // Set once per knock-out, so a repeated contact cannot overwrite deadhigh, from which the
        // restart position is worked out.
        dead = true;
        deadhigh = other.worldPosition().y;
        if (auto* controller = componentOf<game3platformcontroller>(platformcontroller)) controller->gameison = false;
    }
}

// ---- game3camera ----

Vec3 game3camera::target() const {
    Vec3 p = pimbo ? pimbo->worldPosition() : Vec3{};
    // The camera follows half of the pet's sideways movement: a pet at x 2 puts the target at x 1
    // plus the offset.
    return {p.x * 0.5f + offset.x, p.y + offset.y, offset.z};
}

void game3camera::snap() {
    Vec3 t = target();
    scene().camera.position = {t.x, t.y, -10};
}

void game3camera::update() {
    auto* controller = componentOf<game3platformcontroller>(platformcontroller);
    Camera& cam = scene().camera;
    if (controller && controller->gameison) {
        Vec3 t = target();
        // The frame time serves as the share of the remaining distance to cover: a 0.02 s frame
        // closes 2% of the gap. The upper clamp keeps a very long frame from overshooting the
        // target.
        float f = std::clamp(engine().time().deltaTime, 0.0f, 1.0f);
        cam.position.x += (t.x - cam.position.x) * f;
        cam.position.y += (t.y - cam.position.y) * f;
        cam.position.z = -10;
    }
    // Done after the camera has moved, and also when the run has stopped, so the sky does not lag
    // behind the view.
    if (background) {
        background->transform.position.x = cam.position.x;
        background->transform.position.y = cam.position.y;
    }
}

// ---- game3jumppose ----

void game3jumppose::update() {
    bool up = anim && anim->getBool("jumping");
    float dt = engine().time().deltaTime;
    // The pose comes in over 0.08 s and goes out over 0.3 s: a 0.02 s frame adds 0.25 on the way
    // up and takes off about 0.07 on the way down.
    lift_ = std::clamp(lift_ + (up ? dt / 0.08f : -dt / 0.3f), 0.0f, 1.0f);
    if (lift_ <= 0) return;
    float k = lift_ * (2 - lift_);  // eases out
    // These changes add to the current transforms, so the pet's motion must write them afresh each
    // frame before this runs; otherwise angles and scales would build up.
    if (arm1) arm1->transform.rotation.z += 70 * k;
    if (arm2) arm2->transform.rotation.z -= 70 * k;
    if (leg1) leg1->transform.rotation.z += 14 * k;
    if (leg2) leg2->transform.rotation.z -= 14 * k;
    if (body) {
        body->transform.scale.x *= 1 - 0.06f * k;
        body->transform.scale.y *= 1 + 0.08f * k;
    }
}

// ---- game3platformcontroller ----

game3platformcontroller::game3platformcontroller() : minigame(rulesOf(3)) {}

int& game3platformcontroller::storedHighScore(data::highscores& h) const { return h.game3highscore; }

game3charactercontroller* game3platformcontroller::character() const {
    return componentOf<game3charactercontroller>(pimbo);
}
game3destroyer* game3platformcontroller::remover() const { return componentOf<game3destroyer>(destroyer); }

int game3platformcontroller::runScore() const {
    auto* c = character();
    return c ? c->score : 0;
}

int game3platformcontroller::livePlatforms() const {
    auto* r = remover();
    return platformCount - (r ? r->destroyedCounted : 0) - cloudsRemoved - clearedForRestart;
}

void game3platformcontroller::startGame() {
    if (!rb && pimbo) rb = pimbo->get<Rigidbody>();
    createPlatform();
}

void game3platformcontroller::createPlatform() {
    auto& rnd = *engine().services().random;
    for (int n = 0; n < draws.batch; ++n) {
        ranChance = rnd.range(0, 100);
        ranX = rnd.range(draws.minX, draws.maxX);
        ranY = rnd.range(draws.minGap, draws.maxGap);
        const Template* kind = &platform;
        float x = ranX;
        // The bounds are inclusive: with the defaults, draws 0 to 25 give a cloud, 26 to 50 a
        // moving platform and 51 to 99 a plain one.
        if (ranChance <= draws.cloudUpTo) {
            kind = &platformCloud;
        } else if (ranChance <= draws.movingUpTo) {
            kind = &platformMoving;
            x = 0;
        }
        // position is kept between batches, so the next batch continues above the last platform
        // made.
        position.y += ranY;
        scene().instantiate(*kind, {x, position.y, 0});
        ++platformCount;
    }
}

GameObject& game3platformcontroller::placePlatform(Vec3 at) {
    GameObject& o = scene().instantiate(platform, at);
    if (auto* p = o.get<game3platform>()) p->counted = false;
    return o;
}

void game3platformcontroller::clearAround(const game3platform& room) {
    const GameObject& at = room.gameObject();
    const Vec2 size = room.area ? room.area->size : Vec2{1.6f, 0.44f};
    const Vec3 here = at.worldPosition();
    constexpr float kGap = 0.15f;  // so the two do not look stuck together either
    for (auto& o : scene().objects()) {
        auto* p = o->get<game3platform>();
        if (!p || p == &room || o->destroyed() || p->usedUp) continue;
        const Vec2 other = p->area ? p->area->size : size;
        const Vec3 there = o->worldPosition();
        if (std::fabs(there.y - here.y) >= (size.y + other.y) / 2 + kGap) continue;
        // A moving platform at this height crosses the place sooner or later.
        if (p->platformKind != platforms::platformMoving && std::fabs(there.x - here.x) >= (size.x + other.x) / 2 + kGap)
            continue;
        if (p->counted) ++clearedForRestart;
        scene().destroy(*o);
    }
}

float game3platformcontroller::rampTilt(float steering, float target, float dt, float riseSeconds, float fallSeconds) {
    auto toward = [](float from, float to, float step) {
        return from < to ? std::min(to, from + step) : std::max(to, from - step);
    };
    const float rise = riseSeconds > 0 ? dt / riseSeconds : 2.0f;
    const float fall = fallSeconds > 0 ? dt / fallSeconds : 2.0f;
    // Easing off, or on the way over to the other side through level, goes at the falling pace;
    // leaning further out at the rising one.
    if (steering > 0 ? target < steering : steering < 0 && target > steering)
        return toward(steering, steering * target < 0 ? 0.0f : target, fall);
    return toward(steering, target, rise);
}

void game3platformcontroller::beforeClock() {
    if (scoreLabel) scoreLabel->text = formatNumber(runScore());
    // The next batch comes while ten or fewer are left, whichever way the others went.
    if (livePlatforms() <= draws.refillAtOrBelow) createPlatform();
    stoppedThisFrame_ = !gameison && endgame == 0;
}

void game3platformcontroller::afterClock() {
    if (stoppedThisFrame_ || !pimbo) return;
    // The pet goes sideways only as it is steered: the push a landing on a platform's edge or on a
    // moving one gives its body would otherwise carry it on with the device held level.
    if (rb) rb->setVelocity({0, rb->velocity().y});
    // Knocked out, and while the starting-again countdown holds it over its new platform, the pet
    // is not steered: a tilt held meanwhile would slide it off the platform before play resumes.
    if (game3destroyer* r = remover(); r && r->dead) {
        steering = 0;
        return;
    }
    // Tilt steering, on scaled time: nothing moves before the first touch or while paused. A tilt
    // that comes in whole steps (a held arrow key; a finger on one side of the screen where the
    // browser has no tilt) is eased into a gentle lean; a phone's own tilt is followed as it is.
    const float dt = engine().time().deltaTime;
    const Input& input = engine().input();
    const float wanted = std::clamp(input.tilt(), -1.0f, 1.0f);
    steering = input.tiltStepped() ? rampTilt(steering, wanted, dt, tiltRiseSeconds, tiltFallSeconds) : wanted;
    Vec3& at = pimbo->transform.position;
    at.x = std::clamp(at.x + steering * tiltSpeed * dt, -maxPetX, maxPetX);
}

void game3platformcontroller::resetForKeepPlay() {
    game3destroyer* r = remover();
    float x = destroyer ? destroyer->worldPosition().x : 0.0f;
    float high = r ? r->deadhigh : (pimbo ? pimbo->worldPosition().y : 0.0f);
    GameObject& room = placePlatform({x, high + 5, 0});
    if (auto* p = room.get<game3platform>()) clearAround(*p);
    if (rb) {
        rb->setGravityScale(0);
        rb->setVelocity({0, 0});
        rb->setAngularVelocity(0);
    }
    if (pimbo) pimbo->setWorldPosition({x, high + 6, pimbo->worldPosition().z});
}

void game3platformcontroller::restoreAfterKeepPlay() {
    if (rb) rb->setGravityScale(1);
    // From here the pet can be steered again and the remover can knock it out again.
    if (game3destroyer* r = remover()) r->dead = false;
}

}  // namespace pimbo::games
