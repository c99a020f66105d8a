#include "games/game1/game1.h"

#include <algorithm>
#include <cmath>

#include "data/datas.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "engine/tweening.h"
#include "engine/ui.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

game1::game1() : minigame(rulesOf(1)) {}

// The integer division makes steps of ten: 37 caught gives 1 - 3/10 = 0.7 s, and from 70 on the
// 0.3 s floor holds.
float game1::foodInterval(int caught) { return std::max(1.0f - static_cast<float>(caught / 10) / 10.0f, 0.3f); }

int& game1::storedHighScore(data::highscores& h) const { return h.game1highscore; }

float game1::spawnHeight() const { return foodspawner ? foodspawner->worldPosition().y : 5.0f; }

void game1::startGame() {
    catchedfood = 0;
    rb = gameObject().get<Rigidbody>();
    startSpawners();
}

void game1::startSpawners() {
    startSequence(foodSpawn());
    startSequence(bombSpawn());
    startSequence(extratimeSpawn());
}

// Only the spawners restart: the caught food and the current spawn intervals carry over from the
// run before.
void game1::onKeepPlayTimed() { startSpawners(); }

void game1::onEndGame() {
    if (anim) anim->setBool("running", false);
    // runScore and experience read this copy, so it has to be taken when the run ends.
    lastscore = catchedfood;
}

void game1::beforeClock() {
    // The pet jumps to the finger, paused or not, unless the screen UI took the touch (the pause
    // button, the pause panel's buttons).
    const Input& input = engine().input();
    // While inbomb is set the finger is ignored; otherwise a held touch would overwrite the
    // sideways push of the bomb on the next frame.
    if (!inbomb && gameison && input.touchCount() > 0 && input.pressFree()) {
        Vec3 world = scene().camera.screenToWorld(input.touch(0).position, 10.0f);
        gameObject().transform.position.x = world.x;
    }
}

void game1::afterClock() {
    // Runs even when paused, because beforeClock can move the pet then too.
    keepInPlayArea();
    if (!paused) BackgroundColor();
}

void game1::keepInPlayArea() {
    Vec3& at = gameObject().transform.position;
    if (at.x >= minPetX && at.x <= maxPetX) return;
    at.x = std::clamp(at.x, minPetX, maxPetX);
    // Against the edge, a bomb's push has nothing left to do sideways.
    if (rb) rb->setVelocity({0, rb->velocity().y});
}

Sequence game1::foodSpawn() {
    auto& rnd = *engine().services().random;
    for (;;) {
        const Template& pick = foodtemplates[static_cast<size_t>(rnd.range(0, static_cast<int>(foodtemplates.size())))];
        GameObject& food = scene().instantiate(pick, {rnd.range(minx, maxx), spawnHeight(), 0});
        // The food can be caught and gone before the wait ends, so it is kept by id and looked up
        // again rather than held by reference.
        ObjectId id = food.id();
        co_await wait(spawntime);
        spawntime = foodInterval(catchedfood);
        // The two seconds start only after the wait, so at a 1 s interval an uncaught food lasts
        // about 3 s.
        if (GameObject* f = scene().findById(id)) scene().destroy(*f, 2.0f);
        if (time > 0.1f) continue;
        if (GameObject* f = scene().findById(id)) scene().destroy(*f);
        co_return;
    }
}

Sequence game1::bombSpawn() {
    auto& rnd = *engine().services().random;
    for (;;) {
        co_await wait(bombspawntime);
        GameObject& bomb = scene().instantiate(bombtemplate, {rnd.range(minx, maxx), spawnHeight(), -1});
        // The first bomb comes after 8 s; the waits then halve to 4 and 2 s and stay at 1.5 s.
        bombspawntime = std::max(bombspawntime * 0.5f, 1.5f);
        scene().destroy(bomb, 2.0f);
        if (time > 0.1f) continue;
        scene().destroy(bomb);
        co_return;
    }
}

Sequence game1::extratimeSpawn() {
    auto& rnd = *engine().services().random;
    for (;;) {
        co_await wait(extratimespawntime);
        GameObject& item = scene().instantiate(extratimetemplate, {rnd.range(minx, maxx), spawnHeight(), 0});
        // Whole seconds, upper end excluded: after the first 12 s wait comes one of 5 to 9 s, then
        // one of 10 to 14 s. A wait of exactly 10 is followed by another long one.
        extratimespawntime = static_cast<float>(extratimespawntime <= 10 ? rnd.range(10, 15) : rnd.range(5, 10));
        scene().destroy(item, 2.0f);
        if (time > 0.1f) continue;
        scene().destroy(item);
        co_return;
    }
}

void game1::onTriggerEnter(const Contact& c) {
    GameObject& other = *c.other;
    Vec3 at = other.worldPosition();
    if (other.tag == "food") {
        ++catchedfood;
        if (scoreLabel) scoreLabel->text = formatNumber(catchedfood);
        if (anim) anim->setTrigger("eating");
        plusobjectDo("food", {at.x, at.y, -7});
        playSound(1, eatSound);
    } else if (other.tag == "bomb") {
        inbomb = true;
        GameObject& explosion = scene().instantiate(bombexplosion, {at.x, at.y, -5});
        if (auto* ps = explosion.getInChildren<ParticleSystem>()) ps->play();
        ++bombcounter;
        time -= 5;
        float dx = (pimbo ? pimbo->worldPosition().x : gameObject().worldPosition().x) - at.x;
        float d = std::fabs(dx) <= 0.00001f ? 0.0f : (dx > 0 ? 1.0f : -1.0f);
        if (rb) rb->addImpulse({30 * d, 3});
        startSequence(BombEffect(explosion.id()));
        plusobjectDo("bomb", {at.x, at.y, -7});
        playSound(2, bombSound);
    } else if (other.tag == "extratime") {
        ++extratimecounter;
        time += 5;
        plusobjectDo("extratime", {at.x, at.y, -7});
        playSound(3, extratimeSound);
    }
}

// Half a second after the hit the push is cancelled, the explosion removed and control by finger
// given back.
Sequence game1::BombEffect(ObjectId explosion) {
    co_await wait(0.5f);
    if (GameObject* p = pimbo ? pimbo : &gameObject())
        if (auto* body = p->get<Rigidbody>()) body->setVelocity({0, 0});
    if (GameObject* e = scene().findById(explosion)) scene().destroy(*e);
    inbomb = false;
}

void game1::plusobjectDo(const std::string& whichobj, Vec3 collpos) {
    GameObject& indicator = scene().instantiate(plusobjecttemplate, collpos);
    auto* sr = indicator.get<SpriteRenderer>();
    if (sr) {
        // A name other than "food" or "bomb" gets the extra-time sprite.
        sr->sprite = whichobj == "food" ? plusfood : whichobj == "bomb" ? plusbomb : plusextratime;
        sr->color.a = 1;
    }
    indicator.setWorldPosition(collpos);
    // The indicator is already placed at the contact point; the raised copy is the target it
    // floats to, one unit higher, while it fades.
    collpos.y += 1;
    indicator.setActive(true);
    startSequence(floatIndicator(indicator.id(), collpos));
}

Sequence game1::floatIndicator(ObjectId id, Vec3 to) {
    if (GameObject* o = scene().findById(id)) {
        moveTo(*o, to, 1.0f);
        if (auto* sr = o->get<SpriteRenderer>()) fadeTo(*sr, 0.0f, 1.0f);
    }
    co_await wait(1.0f);
    if (GameObject* o = scene().findById(id)) scene().destroy(*o, 2.0f);
}

void game1::BackgroundColor() {
    if (colorList.empty() || !maincamera) return;
    currentColor = colorList[i];
    // The last colour blends back into the first, so the cycle has no jump.
    nextColor = i + 1 < colorList.size() ? colorList[i + 1] : colorList[0];
    // With a duration of 2 s, a frame of 0.02 s adds 0.01, so a blend takes about 100 frames.
    t += engine().time().deltaTime / duration;
    maincamera->background = lerpColor(currentColor, nextColor, std::clamp(t, 0.0f, 1.0f));
    if (t > 1) {
        t = 0;
        i = i + 1 < colorList.size() ? i + 1 : 0;
    }
}

}  // namespace pimbo::games
