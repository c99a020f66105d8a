#pragma once
// Tweens of the things scenes move: position, scale, rotation, a panel's anchored position, the
// opacity and colour of sprites, images and labels, and an audio source's volume. Each takes its
// start value when it is made and ends exactly on the target. Default ease: out-quad.
//
// A new tween of a thing's property replaces the one running on it (the latest call wins, and the
// replaced one's `done` never runs): an object's position (moveTo and moveXTo alike), scale,
// rotation or anchored position; a sprite's, image's or label's colour (fadeTo and colorTo alike);
// a source's volume. Tweens of different properties run side by side. valueTo replaces nothing.
#include <functional>

#include "engine/color.h"
#include "engine/ease.h"
#include "engine/math.h"
#include "engine/tween.h"

namespace pimbo::engine {

class AudioSource;
class GameObject;
class Image;
class SpriteRenderer;
class Text;

using Done = std::function<void()>;

TweenId moveTo(GameObject& o, Vec3 localTarget, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId moveXTo(GameObject& o, float localX, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId scaleTo(GameObject& o, Vec3 target, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId rotateTo(GameObject& o, Vec3 degrees, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId anchoredMoveTo(GameObject& uiElement, Vec2 target, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId fadeTo(SpriteRenderer& s, float alpha, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId fadeTo(Image& i, float alpha, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId fadeTo(Text& t, float alpha, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId colorTo(SpriteRenderer& s, Color target, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId colorTo(Image& i, Color target, float seconds, Ease ease = Ease::OutQuad, Done done = {});
TweenId volumeTo(AudioSource& a, float volume, float seconds, Ease ease = Ease::OutQuad, Done done = {});
// A plain number from `from` to `to`, handed to `apply` each frame (a count-up, a bar).
TweenId valueTo(GameObject& owner, float from, float to, float seconds, std::function<void(float)> apply,
                Ease ease = Ease::OutQuad, Done done = {});

}  // namespace pimbo::engine
