#pragma once
// Game 1, catch the food: the pet jumps to the finger and catches falling food; bombs take time
// off the clock and knock it aside, extra-time items put time back. A timed game of the frame.
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/scene.h"
#include "games/minigame.h"

namespace pimbo::engine {
class Animator;
class Rigidbody;
class SpriteRenderer;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::games {

class game1 : public minigame {
public:
    game1();

    engine::Rigidbody* rb = nullptr;
    engine::GameObject* pimbo = nullptr;
    engine::Camera* maincamera = nullptr;
    float minx = -2.3f, maxx = 2.3f;
    // The pet's play area: its x stays within, so neither the finger nor a bomb's push puts any of
    // it off the screen. The scene sets it from the camera's view and the pet's width.
    float minPetX = -2.0f, maxPetX = 2.0f;
    float spawntime = 1.0f;
    float bombspawntime = 8.0f;
    float extratimespawntime = 12.0f;
    engine::GameObject* foodspawner = nullptr;
    int catchedfood = 0;
    int bombcounter = 0;
    int extratimecounter = 0;
    bool inbomb = false;
    int lastscore = 0;
    engine::Animator* anim = nullptr;
    std::vector<engine::Template> foodtemplates;
    engine::Template bombtemplate, extratimetemplate, bombexplosion, plusobjecttemplate;
    const engine::Sprite* plusfood = nullptr;
    const engine::Sprite* plusbomb = nullptr;
    const engine::Sprite* plusextratime = nullptr;
    std::vector<engine::Color> colorList;
    engine::Color currentColor, nextColor;
    float duration = 2.0f;
    float t = 0;
    size_t i = 0;
    std::string eatSound = "eatSound", bombSound = "bombSound", extratimeSound = "extratimeSound";

    void onTriggerEnter(const engine::Contact& c) override;
    void BackgroundColor();
    void plusobjectDo(const std::string& whichobj, engine::Vec3 collpos);

    // The food interval for a score: 1 s under 10 foods, 0.1 s less per ten, never under 0.3 s.
    static float foodInterval(int caught);
    // Experience of a run: a tenth of the score above 100, else 10.
    static int experienceFor(int score) { return score > 100 ? score / 10 : 10; }

protected:
    void startGame() override;
    void beforeClock() override;
    void afterClock() override;
    void onKeepPlayTimed() override;
    void onEndGame() override;
    int runScore() const override { return lastscore; }
    int coinBase() const override { return catchedfood / 10 + extratimecounter - bombcounter; }
    int experience() const override { return experienceFor(lastscore); }
    int& storedHighScore(data::highscores& h) const override;

private:
    void startSpawners();
    void keepInPlayArea();
    engine::Sequence foodSpawn();
    engine::Sequence bombSpawn();
    engine::Sequence extratimeSpawn();
    engine::Sequence BombEffect(engine::ObjectId explosion);
    engine::Sequence floatIndicator(engine::ObjectId indicator, engine::Vec3 to);
    float spawnHeight() const;
};

}  // namespace pimbo::games
