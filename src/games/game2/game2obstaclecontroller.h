#pragma once
// Game 2, fly between obstacles: the pet flies at a fixed x, a tap gives it an upward speed and
// gravity pulls it down; pillars slide in with a gap at a random height, and every gap passed
// scores. The first touch of a pillar, the ground or the sky's edge knocks the pet out. A knock-out
// game of the frame; this controller carries the frame, the obstacle and cloud spawners and the
// score.
#include <string>
#include <vector>

#include "engine/scene.h"
#include "games/minigame.h"

namespace pimbo::engine {
class Rigidbody;
}

namespace pimbo::games {

class game2obstaclecontroller : public minigame {
public:
    game2obstaclecontroller();

    engine::GameObject* pimbobird = nullptr;  // the pet: a body and game2charactercontroller
    engine::Template obstacle;                // two pillars and a gap zone, with game2obstaclemove
    float timeBetweenSpawn = 2.2f;
    float obsLifetime = 1.2f;
    engine::Vec2 startPos{4.0f, 0};  // its x is where obstacles and clouds come in
    float minY = -1.8f, maxY = 2.2f;
    int score = 0;
    std::vector<engine::Template> cloudlist;
    std::string jumpSound = "jumpSound", scoreSound = "scoreSound";
    // Starting again: where the pet is put, and the gravity it flies with once play resumes.
    engine::Vec3 resetPosition{-1, -2, 0};
    float flightGravity = 3.0f;

    // The pet's first solid contact since it was last put back: the run stops, and from now on
    // no new obstacle comes until play resumes.
    void knockedOut();
    // A pass through a gap counts only now: the run is live and the pet is flying.
    bool runIsLive() const;
    // Whether the obstacle spawner runs (there is never more than one).
    bool spawning() const;

    using minigame::playSound;  // the pet and the obstacles play on the controller's sources

    // Experience of a run: the score's whole tens above 10, else 10.
    static int experienceFor(int score) { return score > 10 ? score / 10 * 10 : 10; }

protected:
    void startGame() override;
    void beforeClock() override;
    void resetForKeepPlay() override;
    void restoreAfterKeepPlay() override;
    int runScore() const override { return score; }
    int coinBase() const override { return score; }
    int experience() const override { return experienceFor(score); }
    int& storedHighScore(data::highscores& h) const override;

private:
    void startSpawner();
    engine::Sequence spawnObs();
    engine::Sequence spawnClouds();
    // The newest obstacle when the spawner was stopped: it slides on and becomes removable when
    // the spawner would have made it so.
    engine::Sequence retire(engine::ObjectId newest, float after);
    engine::Rigidbody* petBody() const;

    engine::SequenceId spawner_ = 0, retiring_ = 0;
    engine::ObjectId newest_ = 0;
    double newestAt_ = 0;
    std::vector<engine::ObjectId> obstacles_;
};

}  // namespace pimbo::games
