#include "games/game2/game2obstaclecontroller.h"

#include <algorithm>

#include "data/records.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "games/game2/game2charactercontroller.h"
#include "games/game2/game2obstaclemove.h"
#include "platform/random.h"
#include "platform/texts.h"

namespace pimbo::games {

using namespace engine;

game2obstaclecontroller::game2obstaclecontroller() : minigame(rulesOf(2)) {}

int& game2obstaclecontroller::storedHighScore(data::highscores& h) const { return h.game2highscore; }

Rigidbody* game2obstaclecontroller::petBody() const { return pimbobird ? pimbobird->get<Rigidbody>() : nullptr; }

bool game2obstaclecontroller::runIsLive() const {
    auto* pet = pimbobird ? pimbobird->get<game2charactercontroller>() : nullptr;
    return gameison && !(pet && pet->dead);
}

bool game2obstaclecontroller::spawning() const { return spawner_ != 0 && engine().scheduler().isRunning(spawner_); }

void game2obstaclecontroller::startGame() {
    score = 0;
    startSpawner();
    startSequence(spawnClouds());
}

void game2obstaclecontroller::startSpawner() {
    // Keeps a second spawner from running beside a live one, which would double the obstacles.
    if (spawning()) return;
    spawner_ = startSequence(spawnObs());
}

void game2obstaclecontroller::beforeClock() {
    if (scoreLabel) scoreLabel->text = formatNumber(score);
}

Sequence game2obstaclecontroller::spawnObs() {
    auto& rnd = *engine().services().random;
    for (;;) {
        GameObject& made = scene().instantiate(obstacle, {startPos.x, rnd.range(minY, maxY), 0});
        const ObjectId id = made.id();
        // Drops the ids of obstacles already gone, so the list does not grow over a long run.
        std::erase_if(obstacles_, [this](ObjectId o) { return scene().findById(o) == nullptr; });
        obstacles_.push_back(id);
        newest_ = id;
        newestAt_ = engine().time().time;
        co_await wait(timeBetweenSpawn);
        // From here the sequence sets this obstacle's lifetime itself, so knockedOut must no
        // longer pass it to retire.
        newest_ = 0;
        if (GameObject* o = scene().findById(id))
            if (auto* move = o->get<game2obstaclemove>()) move->dieSet(obsLifetime);
        if (!gameison) {
            spawner_ = 0;
            co_return;
        }
    }
}

void game2obstaclecontroller::knockedOut() {
    gameison = false;
    if (!spawning()) return;
    stopSequence(spawner_);
    spawner_ = 0;
    if (newest_ != 0) {
        // The rest of the interrupted wait: with 2 s between spawns and an obstacle made 0.5 s
        // ago, retire waits 1.5 s, so the obstacle's lifetime starts when it would have anyway.
        const float left = timeBetweenSpawn - static_cast<float>(engine().time().time - newestAt_);
        retiring_ = startSequence(retire(newest_, std::max(left, 0.0f)));
        newest_ = 0;
    }
}

Sequence game2obstaclecontroller::retire(ObjectId newest, float after) {
    co_await wait(after);
    retiring_ = 0;
    if (GameObject* o = scene().findById(newest))
        if (auto* move = o->get<game2obstaclemove>()) move->dieSet(obsLifetime);
}

Sequence game2obstaclecontroller::spawnClouds() {
    auto& rnd = *engine().services().random;
    for (;;) {
        if (!cloudlist.empty()) {
            const auto& pick = cloudlist[static_cast<size_t>(rnd.range(0, static_cast<int>(cloudlist.size())))];
            scene().instantiate(pick, {startPos.x, rnd.range(minY, maxY), 0});
        }
        co_await wait(static_cast<float>(rnd.range(5, 10)));  // 5 to 9 whole seconds
        // Tests endgame and not gameison, so a knockout alone does not stop the clouds.
        if (endgame) co_return;
    }
}

void game2obstaclecontroller::resetForKeepPlay() {
    if (Rigidbody* body = petBody()) {
        // Gravity goes off and all motion is cleared so the pet hangs still at the reset position
        // until restoreAfterKeepPlay.
        body->setGravityScale(0);
        body->setVelocity({0, 0});
        body->setAngularVelocity(0);
    }
    if (pimbobird) pimbobird->setWorldPosition(resetPosition);
    // A clear sky for the countdown: what was left of the last run goes.
    if (retiring_ != 0) stopSequence(retiring_);
    retiring_ = 0;
    for (ObjectId id : obstacles_)
        if (GameObject* o = scene().findById(id)) scene().destroy(*o);
    obstacles_.clear();
}

void game2obstaclecontroller::restoreAfterKeepPlay() {
    auto* pet = pimbobird ? pimbobird->get<game2charactercontroller>() : nullptr;
    if (Rigidbody* body = petBody()) {
        body->setGravityScale(flightGravity);
        // Play resumes with a flap of the pet's own: let go from where it was held, it would reach
        // the ground in a third of a second, before an ordinary player's first tap. With the flap
        // it is still in the air after two thirds of one.
        if (pet) {
            body->setVelocity({0, pet->velocity});
            playSound(2, jumpSound);
        }
    }
    if (pet) pet->dead = false;
    startSpawner();
}

}  // namespace pimbo::games
