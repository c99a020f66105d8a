#pragma once
// Ordinary players of the six mini-games, for weighing what a round pays. Each looks at the scene
// as a person looks at the screen and answers through the same input a person gives (touches,
// drags, tilt, keys), late by a reaction time, off by an aim error, and now and then wrong. None
// reads what the screen does not show: no future spawns, no hidden random draws.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/math.h"

namespace pimbo::engine {
class Engine;
class Input;
}  // namespace pimbo::engine

namespace pimbo::games {
class minigame;
}

namespace pimbo::app {

// The person behind every player: the same for all six games, so that no game is weighed by a
// better player than another.
struct Human {
    double reactionSeconds = 0.30;  // from seeing to the finger moving, on average
    double reactionSpread = 0.07;   // its standard deviation
    double timingSpread = 0.025;    // of an action timed to a motion seen coming (a rhythm), in seconds
    float aimUnits = 0.18f;         // standard deviation of where a finger lands, in world units
    float leanUnits = 0.45f;        // ... and of where a lean of the phone steers to
    double slipChance = 0.04;       // a decision that goes to the wrong thing
};

class Player {
public:
    Player(std::uint64_t seed, Human human) : rng_(seed), human_(human) {}
    virtual ~Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Once before each frame the engine runs: looks, decides, and feeds what is due.
    void step(engine::Engine& engine, games::minigame& game);

protected:
    virtual void look(engine::Engine& engine, games::minigame& game, double now) = 0;

    // An action of the hand, done `delay` seconds after the decision.
    void later(double delay, std::function<void(engine::Input&)> act);
    // A tap at a screen point: down, and up two frames later.
    void tapAt(double delay, engine::Vec2 screen);
    double reaction();
    float aimed(float x);
    bool slip();
    int pick(int n);  // 0 ... n-1
    double uniform(double a, double b);
    double unit();    // [0, 1)
    double normal();  // mean 0, deviation 1
    bool pending() const { return !queue_.empty(); }
    const Human& human() const { return human_; }

private:
    struct Due {
        double at;
        std::function<void(engine::Input&)> act;
    };
    std::mt19937_64 rng_;
    Human human_;
    std::vector<Due> queue_;
    double now_ = 0;
};

// The player of game `number` (1 ... 6).
std::unique_ptr<Player> makePlayer(int number, std::uint64_t seed, Human human = {});

}  // namespace pimbo::app
