// Game 1 as an ordinary player plays it, with the shipped tuning: rounds pay some coins. The player
// holds the finger down and drags it at a human speed after the food or clock that comes down
// first, looking again only every 0.3 s, aiming a little off, letting two items in five go by
// unseen and stepping aside from about a third of the bombs that fall at the pet. With the bombs
// of the first tuning (the first after 8 s) this player scored 18 to 51 and most rounds paid +0,
// as players in the window did. What the rounds paid is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "data/datas.h"
#include "engine/physics.h"
#include "games/game1/game1.h"
#include "scenes/scenes.h"
#include "support/test_game.h"

namespace pimbo {
namespace {

using namespace engine;

constexpr float kReaction = 0.3f;     // seconds between two looks at the screen
constexpr float kFingerSpeed = 6.0f;  // world units a second, about 580 screen px
constexpr float kAimError = 0.45f;    // world units either way
constexpr float kNoticed = 0.6f;      // foods and clocks seen
constexpr float kDodged = 0.35f;      // bombs falling at the pet that are stepped away from
constexpr float kFingerY = 800;       // screen px: the finger drags along the lower screen

struct Round {
    int score = 0, foods = 0, clocks = 0, bombs = 0, coins = 0;
};

class OrdinaryPlayer {
public:
    explicit OrdinaryPlayer(uint64_t seed) : rnd_(seed) {}

    // Plays one round in a fresh game from its first touch to the end panel.
    Round play(testing::TestGame& t, int storedHighScore) {
        scenes::registerScenes(t.engine());
        t.engine().loadScene("game1");
        t.frames(2);
        Scene& scene = *t.engine().activeScene();
        auto* g = scene.find("pimborig")->get<games::game1>();
        data::datas::of(scene)->hscores.game1highscore = storedHighScore;
        GameObject& pet = g->gameObject();
        finger_ = target_ = pet.worldPosition().x;
        Input& in = t.engine().input();
        in.pointerDown(screenAt(finger_));
        for (int f = 0; f < 60 * 150 && !g->endPanel->activeInHierarchy(); ++f) {
            if (g->secondchancepanel->activeInHierarchy()) {
                // No advertisement: the finger comes off and the offer runs out.
                if (in.primaryHeld()) in.pointerUp(screenAt(finger_));
                t.frames(1);
                continue;
            }
            const double now = t.engine().time().time;
            if (now >= nextLook_) {
                nextLook_ = now + kReaction;
                look(scene, *g, pet);
            }
            const float step = kFingerSpeed / 60.0f;
            finger_ += std::clamp(target_ - finger_, -step, step);
            in.pointerMove(screenAt(finger_));
            t.frames(1);
        }
        EXPECT_TRUE(g->endPanel->activeInHierarchy()) << "the round came to its end";
        return {g->lastscore, g->catchedfood, g->extratimecounter, g->bombcounter, g->money};
    }

private:
    static Vec2 screenAt(float worldX) { return {270 + worldX * 96, kFingerY}; }

    // Seconds until a falling item comes down to the height `y`, or a negative number once it is past.
    static float arrival(const GameObject& item, float y) {
        const Rigidbody* body = item.get<Rigidbody>();
        const float g = 9.81f * (body ? body->gravityScale : 1.0f);
        const float vy = body ? body->velocity().y : 0.0f;
        const float drop = item.worldPosition().y - y;
        if (drop < 0) return -1;
        // drop = -vy t + g t^2 / 2
        return (vy + std::sqrt(vy * vy + 2 * g * drop)) / g;
    }

    bool seen(ObjectId id, float chance) {
        auto it = seen_.find(id);
        if (it == seen_.end()) it = seen_.emplace(id, rnd_.range(0.0f, 1.0f) < chance).first;
        return it->second;
    }

    void look(Scene& scene, const games::game1& g, const GameObject& pet) {
        const float catchY = pet.worldPosition().y + 1.2f;  // the middle of the pet
        // The food or clock that comes down first and that the finger can still reach.
        float best = 1e9f;
        for (auto& o : scene.objects()) {
            if (o->destroyed() || (o->tag != "food" && o->tag != "extratime") || !seen(o->id(), kNoticed)) continue;
            float t = arrival(*o, catchY);
            float x = o->worldPosition().x;
            if (t < 0 || t > 3 || std::fabs(x - finger_) / kFingerSpeed > t + kReaction) continue;
            if (t < best) {
                best = t;
                target_ = x + rnd_.range(-kAimError, kAimError);
            }
        }
        // A bomb coming down at the pet within the second: a step aside, away from it.
        for (auto& o : scene.objects()) {
            if (o->destroyed() || o->tag != "bomb") continue;
            float t = arrival(*o, catchY);
            float x = o->worldPosition().x;
            if (t < 0 || t > 1.0f || std::fabs(x - target_) > 1.3f || !seen(o->id(), kDodged)) continue;
            float away = target_ >= x ? 1.0f : -1.0f;
            float to = x + away * 1.6f;
            if (to < g.minPetX || to > g.maxPetX) to = x - away * 1.6f;
            target_ = std::clamp(to, g.minPetX, g.maxPetX);
        }
    }

    platform::Random rnd_;
    float finger_ = 0, target_ = 0;
    double nextLook_ = 0;
    std::map<ObjectId, bool> seen_;
};

TEST(Game1Tuning, AnOrdinaryPlayerEarnsCoins) {
    constexpr int kRounds = 12;
    std::vector<Round> rounds;
    for (int i = 0; i < kRounds; ++i) {
        testing::TestGame t({.seed = 100 + static_cast<uint64_t>(i)});
        // A player who has played before: no high-score doubling.
        rounds.push_back(OrdinaryPlayer(7 + static_cast<uint64_t>(i)).play(t, 1000));
    }
    std::vector<int> coins;
    int paid = 0;
    for (const Round& r : rounds) {
        std::cout << "[ round ] score " << r.score << ", clocks " << r.clocks << ", bombs " << r.bombs << ": +"
                  << r.coins << " coins\n";
        coins.push_back(r.coins);
        paid += r.coins > 0 ? 1 : 0;
    }
    std::sort(coins.begin(), coins.end());
    const int median = coins[coins.size() / 2];
    std::cout << "[ rounds ] median +" << median << " coins, " << paid << " of " << kRounds << " paid\n";
    EXPECT_GE(paid, kRounds * 3 / 4) << "most rounds pay something";
    EXPECT_GE(median, 4);
}

}  // namespace
}  // namespace pimbo
