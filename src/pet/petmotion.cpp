#include "pet/petmotion.h"

#include <cmath>

#include "engine/calm_motion.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/sprites.h"
#include "platform/random.h"

namespace pimbo::pet {

using namespace engine;

namespace {
constexpr float kTau = 6.2831853f;
float wave(float t, float period) { return std::sin(t * kTau / period); }
}  // namespace

petmotion::petmotion(const PetRig& rig, const engine::SpriteRegistry& sprites)
    : blinkHead(sprites.get("pimboHeadSleepy")), openHeadHappy(sprites.get("pimboHeadHappy")), rig_(rig) {
    addState({"idle", [this](float t) { poseIdle(t); }});
    addState({"eat", [this](float t) { poseEat(t); }});
    addState({"shower", [this](float t) { poseShower(t); }});
    addState({"fallasleep", [this](float t) { poseSleep(t, std::min(1.0f, t / 0.8f)); }, 0.8f, "sleeping"});
    addState({"sleeping", [this](float t) { poseSleep(t, 1.0f); }});
    addState({"wakeup", [this](float t) { poseWake(t); }, 1.2f, "idle"});
    // The mini-games: running about, and a quick chomp at every catch.
    addState({"run", [this](float t) { poseRun(t); }});
    addState({"chomp", [this](float t) { poseChomp(t); }, 0.3f, "run"});

    addTriggerTransition("*", "fallasleep", "sleep");
    addTriggerTransition("*", "wakeup", "unsleep");
    auto awake = [](const Animator& a) {
        const auto& s = a.currentState();
        return s != "fallasleep" && s != "sleeping" && s != "wakeup";
    };
    // Restoring a sleeping pet at scene start needs no trigger.
    addTransition({"*", "sleeping", [awake](const Animator& a) { return a.getBool("sleepbool") && awake(a); }, ""});
    addTransition({"sleeping", "idle", [](const Animator& a) { return !a.getBool("sleepbool"); }, ""});
    addTransition({"idle", "eat", [](const Animator& a) { return a.getBool("eat"); }, ""});
    addTransition({"eat", "idle", [](const Animator& a) { return !a.getBool("eat"); }, ""});
    addTransition({"idle", "shower", [](const Animator& a) { return a.getBool("shower"); }, ""});
    addTransition({"shower", "idle", [](const Animator& a) { return !a.getBool("shower"); }, ""});
    addTriggerTransition("*", "chomp", "eating");
    addTransition({"idle", "run", [](const Animator& a) { return a.getBool("running"); }, ""});
    addTransition({"run", "idle", [](const Animator& a) { return !a.getBool("running"); }, ""});
}

void petmotion::start() {
    for (auto& [name, o] : rig_.layers) rest_[name] = {o->transform.position, o->transform.scale, o->transform.rotation};
    Animator::start();
}

void petmotion::restore() {
    // The held food shows only while eating.
    if (auto* food = rig_.sprite("foodSprite")) food->enabled = false;
    for (auto& [name, r] : rest_) {
        GameObject* o = rig_.layers[name];
        o->transform.position = r.position;
        o->transform.scale = r.scale;
        o->transform.rotation = r.rotation;
    }
}

void petmotion::turn(const std::string& layer, float degrees) {
    if (auto* o = rig_.layer(layer)) o->transform.rotation.z = rest_[layer].rotation.z + degrees;
}
void petmotion::shift(const std::string& layer, Vec2 by) {
    if (auto* o = rig_.layer(layer)) {
        o->transform.position.x = rest_[layer].position.x + by.x;
        o->transform.position.y = rest_[layer].position.y + by.y;
    }
}
void petmotion::stretch(const std::string& layer, Vec2 f) {
    if (auto* o = rig_.layer(layer)) {
        o->transform.scale.x = rest_[layer].scale.x * f.x;
        o->transform.scale.y = rest_[layer].scale.y * f.y;
    }
}

void petmotion::poseIdle(float t) {
    restore();
    // Breathing: the trunk swells a little and the head rides on it; the arms swing gently.
    float breath = wave(t, 3.2f);
    stretch("body", {1.0f - 0.012f * breath, 1.0f + 0.022f * breath});
    shift("head", {0, 0.025f * breath});
    turn("head", sway_ * 2.5f * wave(t, 6.4f));
    turn("arm2", sway_ * -4.0f * wave(t, 3.2f) - 2.0f);
    turn("arm1", sway_ * 4.0f * wave(t, 3.2f) + 2.0f);
}

void petmotion::poseEat(float t) {
    restore();
    // Chewing: the head nods and the mouth squashes three times a second; the food shrinks away.
    float chew = std::fabs(wave(t, 0.66f));
    shift("head", {0, sway_ * -0.04f * chew});
    turn("head", sway_ * 4.0f * wave(t, 1.3f));
    stretch("mouth", {1.0f + 0.18f * chew, 1.0f - 0.3f * chew});
    turn("arm2", -28.0f);
    turn("arm1", 28.0f);
    if (auto* food = rig_.layer("foodSprite")) {
        food->get<SpriteRenderer>()->enabled = true;
        float left = std::clamp(1.0f - (t - 1.0f) / 2.2f, 0.25f, 1.0f);
        food->transform.scale = {left, left, 1};
    }
}

void petmotion::poseShower(float t) {
    restore();
    // A happy wiggle with both arms up (calm: the arms up alone).
    float w = sway_ * wave(t, 0.45f);
    turn("body", 5.0f * w);
    stretch("body", {1.0f + 0.03f * w, 1.0f - 0.03f * w});
    turn("arm2", -60.0f - 12.0f * w);
    turn("arm1", 60.0f + 12.0f * w);
    turn("head", -6.0f * w);
}

Vec2 petmotion::bedPoint() const {
    const Vec2 standing{rest_.at("body").position.x, rest_.at("body").position.y};
    if (!sleepPlace) return {standing.x + 0.9f, 0.75f};  // on its side on the floor
    Vec3 bed = sleepPlace->worldPosition();
    return rig_.root->worldMatrix().inverse().apply({bed.x + sleepSpot.x, bed.y + sleepSpot.y});
}

void petmotion::lieDown(float depth, float breath) {
    // From standing to lying in bed: the body's pivot travels in a small hop while the pet turns
    // onto its side, head to the left, and curls up a little.
    const Vec3 rest = rest_["body"].position;
    const Vec2 to = bedPoint();
    float ease = depth * depth * (3 - 2 * depth);
    float hop = sway_ * 0.7f * std::sin(3.14159f * depth);
    if (auto* body = rig_.layer("body")) {
        body->transform.position.x = rest.x + (to.x - rest.x) * ease;
        body->transform.position.y = rest.y + (to.y - rest.y) * ease + hop;
        body->transform.rotation.z = rest_["body"].rotation.z + 90.0f * ease;
        float s = 1.0f + (kLyingScale - 1.0f) * ease;
        body->transform.scale.x = rest_["body"].scale.x * s;
        body->transform.scale.y = rest_["body"].scale.y * s * (1.0f + 0.02f * breath * ease);
    }
    // The head stays nearly upright, resting on the pillow; the arms lie along the body.
    turn("head", -80.0f * ease + 1.5f * breath * ease);
    turn("arm2", 20.0f * ease);
    turn("arm1", -10.0f * ease);
}

void petmotion::poseSleep(float t, float depth) {
    restore();
    lieDown(depth, wave(t, 4.5f));
}

void petmotion::poseRun(float t) {
    restore();
    // Quick steps: legs and arms swing against each other, the body bounces.
    float step = wave(t, 0.36f);
    turn("leg2", 22.0f * step);
    turn("leg1", -22.0f * step);
    turn("arm2", -30.0f * step - 10.0f);
    turn("arm1", -30.0f * step + 10.0f);
    shift("body", {0, sway_ * 0.05f * std::fabs(step)});
    turn("head", sway_ * 3.0f * step);
}

void petmotion::poseChomp(float t) {
    poseRun(t);
    float k = std::sin(std::min(1.0f, t / 0.3f) * 3.14159f);
    stretch("mouth", {1.0f + 0.35f * k, 1.0f - 0.4f * k});
    stretch("head", {1.0f + sway_ * 0.06f * k, 1.0f - sway_ * 0.05f * k});
}

void petmotion::poseWake(float t) {
    restore();
    // Out of bed first (the lying-down in reverse), then a stretch: arms up, tall trunk, then back.
    constexpr float kOut = 0.5f;
    if (t < kOut) {
        lieDown(1.0f - t / kOut, 0);
        return;
    }
    float k = std::sin(std::min(1.0f, (t - kOut) / 0.7f) * 3.14159f);
    stretch("body", {1.0f - sway_ * 0.04f * k, 1.0f + sway_ * 0.07f * k});
    turn("arm2", -120.0f * k);
    turn("arm1", 120.0f * k);
    shift("head", {0, 0.08f * k});
}

void petmotion::update() {
    sway_ = calmMotion(engine()) ? 0.0f : 1.0f;
    Animator::update();
    // Blinking: for a moment the eyes close, whatever face the pet shows while awake.
    if (!blinkHead) return;
    auto* head = rig_.sprite("head");
    if (!head) return;
    float dt = engine().time().deltaTime;
    if (blinkLeft_ > 0) {
        // The eyes stay shut while the blink lasts and then open again; a face changed meanwhile
        // (a sad one, or sleep) is left as it is.
        const std::string& state = currentState();
        if ((head->sprite != blinkHead && head->sprite != openHeadHappy) || state == "fallasleep" ||
            state == "sleeping") {
            blinkLeft_ = 0;
            return;
        }
        blinkLeft_ -= dt;
        head->sprite = blinkLeft_ > 0 ? blinkHead : openHeadHappy;
        return;
    }
    if (head->sprite != openHeadHappy) return;
    blinkIn_ -= dt;
    if (blinkIn_ <= 0) {
        blinkLeft_ = 0.12f;
        blinkIn_ = engine().services().random->range(2.0f, 5.0f);
        head->sprite = blinkHead;
    }
}

}  // namespace pimbo::pet
