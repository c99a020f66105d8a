/*
 * Turns requests such as "move this object there" into closures for the engine's TweenManager.
 * Apart from valueTo, each function reads the current value when called, captures it with the goal
 * and a raw pointer, and registers under the object's id as owner and a pointer and property pair
 * as target. The thing itself changes only when the manager's tick() runs the closure.
 */
#include "engine/tweening.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/sprite_renderer.h"
#include "engine/ui.h"

namespace pimbo::engine {

namespace {
TweenManager& tweensOf(const GameObject& o) { return o.scene().engine().tweens(); }

// Owned by the object: removing the object kills the tween, so it never writes into freed memory.
template <class F>
TweenId add(GameObject& o, TweenTarget target, float seconds, Ease ease, F apply, Done done) {
    return tweensOf(o).add(o.id(), seconds, ease, std::move(apply), std::move(done), target);
}
}  // namespace

// The start is taken at the call, so a move that replaces another goes on from where that one
// stopped: halted at x = 3 on the way from 0 to 6, the new one starts at 3.
TweenId moveTo(GameObject& o, Vec3 target, float seconds, Ease ease, Done done) {
    Vec3 from = o.transform.position;
    GameObject* p = &o;
    return add(o, {p, TweenProperty::Position}, seconds, ease,
               [p, from, target](float t) { p->transform.position = lerpExact(from, target, t); },
               std::move(done));
}

// Writes x alone, leaving y and z to other code, yet uses the same Position key as moveTo, so the
// later of the two calls ends the earlier.
TweenId moveXTo(GameObject& o, float x, float seconds, Ease ease, Done done) {
    float from = o.transform.position.x;
    GameObject* p = &o;
    return add(o, {p, TweenProperty::Position}, seconds, ease,
               [p, from, x](float t) { p->transform.position.x = lerpExact(from, x, t); }, std::move(done));
}

TweenId scaleTo(GameObject& o, Vec3 target, float seconds, Ease ease, Done done) {
    Vec3 from = o.transform.scale;
    GameObject* p = &o;
    return add(o, {p, TweenProperty::Scale}, seconds, ease,
               [p, from, target](float t) { p->transform.scale = lerpExact(from, target, t); },
               std::move(done));
}

// Nothing here wraps the angles: to turn from 350 degrees to 10 by the short way, pass 370 as the
// target.
TweenId rotateTo(GameObject& o, Vec3 target, float seconds, Ease ease, Done done) {
    Vec3 from = o.transform.rotation;
    GameObject* p = &o;
    return add(o, {p, TweenProperty::Rotation}, seconds, ease,
               [p, from, target](float t) { p->transform.rotation = lerpExact(from, target, t); },
               std::move(done));
}

TweenId anchoredMoveTo(GameObject& o, Vec2 target, float seconds, Ease ease, Done done) {
    Vec2 from = o.rect ? o.rect->anchoredPosition : Vec2{};
    GameObject* p = &o;
    return add(o, {p, TweenProperty::AnchoredPosition}, seconds, ease,
               [p, from, target](float t) {
                   // Tested at each step, as the object may have no rect. Nothing is written then,
                   // but the time still runs and `done` is still called.
                   if (p->rect) p->rect->anchoredPosition = lerpExact(from, target, t);
               },
               std::move(done));
}

// The target is the renderer, not its object, so a sprite and a label on one object can fade side
// by side. The owner is the object, whose removal ends both.
TweenId fadeTo(SpriteRenderer& s, float alpha, float seconds, Ease ease, Done done) {
    float from = s.color.a;
    SpriteRenderer* p = &s;
    return add(s.gameObject(), {p, TweenProperty::Color}, seconds, ease,
               [p, from, alpha](float t) { p->color.a = lerpExact(from, alpha, t); },
               std::move(done));
}

TweenId fadeTo(Image& i, float alpha, float seconds, Ease ease, Done done) {
    float from = i.color.a;
    Image* p = &i;
    return add(i.gameObject(), {p, TweenProperty::Color}, seconds, ease,
               [p, from, alpha](float t) { p->color.a = lerpExact(from, alpha, t); },
               std::move(done));
}

// Writes the alpha alone, so a change other code makes to the label's red, green or blue during
// the fade is kept.
TweenId fadeTo(Text& x, float alpha, float seconds, Ease ease, Done done) {
    float from = x.color.a;
    Text* p = &x;
    return add(x.gameObject(), {p, TweenProperty::Color}, seconds, ease,
               [p, from, alpha](float t) { p->color.a = lerpExact(from, alpha, t); },
               std::move(done));
}

// Assigns the whole colour at each step, opacity included. Sharing the Color key with fadeTo keeps
// the two from writing the alpha in turn.
TweenId colorTo(SpriteRenderer& s, Color target, float seconds, Ease ease, Done done) {
    Color from = s.color;
    SpriteRenderer* p = &s;
    return add(s.gameObject(), {p, TweenProperty::Color}, seconds, ease,
               [p, from, target](float t) { p->color = lerpColor(from, target, t); },
               std::move(done));
}

TweenId colorTo(Image& i, Color target, float seconds, Ease ease, Done done) {
    Color from = i.color;
    Image* p = &i;
    return add(i.gameObject(), {p, TweenProperty::Color}, seconds, ease,
               [p, from, target](float t) { p->color = lerpColor(from, target, t); },
               std::move(done));
}

// Reads the field but writes through setVolume(), so each step goes the same way as any other call
// of that setter.
TweenId volumeTo(AudioSource& a, float volume, float seconds, Ease ease, Done done) {
    float from = a.volume;
    AudioSource* p = &a;
    return add(a.gameObject(), {p, TweenProperty::Volume}, seconds, ease,
               [p, from, volume](float t) { p->setVolume(lerpExact(from, volume, t)); },
               std::move(done));
}

// The default target has a null thing, which makes TweenManager::add() skip the replacement: two
// calls for one counter both run unless the caller kills the first by its id. `owner` only sets
// the lifetime, so whatever `apply` captures must last as long as the tween.
TweenId valueTo(GameObject& owner, float from, float to, float seconds, std::function<void(float)> apply, Ease ease,
                Done done) {
    return add(owner, TweenTarget{}, seconds, ease,
               [from, to, apply = std::move(apply)](float t) { apply(lerpExact(from, to, t)); },
               std::move(done));
}

}  // namespace pimbo::engine
