/*
 * Answers the hand's trigger contacts according to the branch's kind. A fragile branch and a bomb
 * start a delayed sequence on the branch itself, a solid one plays its sound, and an empty side
 * ends the run at once. The end is only signalled here, by setting the controller's deadbutwait,
 * which the controller's beforeClock then picks up. setManager supplies that link and records the
 * wave on which the clearing in update depends.
 */
#include "games/game5/game5branch.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/sprite_renderer.h"
#include "games/game5/game5branchcontroller.h"
#include "platform/log.h"

namespace pimbo::games {

using namespace engine;

namespace {
game5branchcontroller* controllerOf(GameObject* manager) {
    return manager ? manager->get<game5branchcontroller>() : nullptr;
}
}  // namespace

// A branch made once secondchanceplayed is set belongs to wave 2, so update spares it. Without a
// controller it stays in wave 1 and is not cleared.
void game5branch::setManager(GameObject* gamemanager) {
    manager = gamemanager;
    game5branchcontroller* c = controllerOf(manager);
    whichwave = c && c->secondchanceplayed ? 2 : 1;
}

void game5branch::update() {
    // Once the second chance is taken, the first wave clears itself away.
    game5branchcontroller* c = controllerOf(manager);
    if (c && c->secondchanceplayed && whichwave == 1) scene().destroy(gameObject());
}

void game5branch::onTriggerEnter(const Contact& contact) {
    if (contact.other->tag != "hand") return;
    game5branchcontroller* c = controllerOf(manager);
    switch (branchKind) {
        case branchs::branchfragile:
            // The count lets only the first contact through; a second one would start another
            // break.
            if (fragilecount++ > 0) return;
            // Removal comes after 1 s, so breakDelay (0.4 s) has to stay below that for the break
            // to show.
            scene().destroy(gameObject(), 1.0f);
            startSequence(breakAfterGrab());
            break;
        case branchs::branchbomb:
            if (bombcount++ > 0) return;
            // The hand goes along as an id because it may be gone when the delay ends.
            startSequence(explode(contact.other->worldPosition(), contact.other->id()));
            break;
        case branchs::nobranch:
            if (c) c->deadbutwait = true;
            platform::log("GAMEOVER");
            break;
        case branchs::branchsolid:
            if (solidcount++ > 0) return;
            if (audio) audio->playClip(bendingSound);
            break;
    }
}

Sequence game5branch::breakAfterGrab() {
    co_await wait(breakDelay);
    if (breakbranch) breakbranch->play();
    // It no longer holds the pet, nor shows.
    if (auto* box = gameObject().get<Collider>()) box->enabled = false;
    if (auto* sr = gameObject().get<SpriteRenderer>()) sr->enabled = false;
    if (game5branchcontroller* c = controllerOf(manager)) c->playSound(3, breakSound);
}

Sequence game5branch::explode(Vec3 handAt, ObjectId hand) {
    co_await wait(bombDelay);
    Vec3 at = gameObject().worldPosition();
    if (bombexplosion) {
        GameObject& explosion = scene().instantiate(bombexplosion, {at.x, at.y, -5});
        if (auto* ps = explosion.getInChildren<ParticleSystem>()) ps->play();
        scene().destroy(explosion, explosionLasts);
    }
    if (!gameObject().children().empty()) scene().destroy(*gameObject().children().front());
    game5branchcontroller* c = controllerOf(manager);
    if (c) {
        c->playSound(4, bombSound);
        c->deadbutwait = true;
    }
    // The push goes to the first moving body up the hand's parents: the pet.
    GameObject* o = scene().findById(hand);
    if (o) handAt = o->worldPosition();
    for (; o; o = o->parent()) {
        auto* body = o->get<Rigidbody>();
        if (body && body->type == BodyType::Dynamic) {
            // With the branch at x = 2 and the hand at 1.5 the push is 2 - 0.15 = 1.85 sideways
            // and 3 up; on the left side it is -1.85.
            body->addImpulse({at.x - 0.1f * handAt.x, 3});
            break;
        }
    }
}

}  // namespace pimbo::games
