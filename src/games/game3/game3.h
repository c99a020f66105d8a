#pragma once
// Game 3, platform jumping: the pet bounces upward from platform to platform on its own and the
// player steers it sideways by tilting. First landings score and build a combo; a used platform
// breaks it. The camera trails the pet, and a remover under the view clears the platforms that
// drop out of sight and knocks the pet out when it falls into it. A knock-out game of the frame.
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/scene.h"
#include "games/minigame.h"

namespace pimbo::engine {
class Animator;
class Collider;
class Rigidbody;
class SpriteRenderer;
struct Sprite;
}  // namespace pimbo::engine

namespace pimbo::games {

class game3charactercontroller;
class game3destroyer;

enum class platforms { platform = 0, platformCloud = 1, platformMoving = 2 };

// Where the platforms come from: each batch stacks `batch` platforms upward from the last one.
struct PlatformDraws {
    float minX = -2, maxX = 2;   // x of plain and cloud platforms
    float minGap = 2, maxGap = 4;  // height above the platform before
    int cloudUpTo = 25;          // a draw of 0 ... 99 up to this gives a cloud platform
    int movingUpTo = 50;         // ... above it and up to this a moving one (made at x 0)
    int batch = 100;
    int refillAtOrBelow = 10;    // live platforms above the remover that call for the next batch
};

class game3platform : public engine::Component {
public:
    platforms platformKind = platforms::platform;
    engine::SpriteRenderer* sprite = nullptr;        // the platform's own picture (a cloud fades)
    engine::SpriteRenderer* scoreSprite = nullptr;   // hidden until the platform scores
    const engine::Sprite* scores[11] = {};           // score100, score110 ... score200
    engine::Collider* top = nullptr;                 // the solid top the pet lands on
    engine::Collider* area = nullptr;                // what the remover meets
    engine::GameObject* pimbo = nullptr;             // the pet: the top is solid only under it
    engine::Rigidbody* pimborb = nullptr;
    bool touched = false;
    int touchCount = 0;
    bool goingright = true;
    float movingspeed = 1;
    float minSpeed = 1, maxSpeed = 4;  // movingspeed is drawn between them
    float slideLimit = 2.5f;
    // Made by the generator (counted in the controller's platformCount) or put in by hand (the
    // start platform, the one under the pet after a second chance).
    bool counted = true;
    bool usedUp = false;  // a cloud after its bounce: it touches nothing any more

    void start() override;
    void update() override;
    void ScoreAnim(int scorePoint);
    // Turns the platform off for good: no more landings and nothing for the remover to meet.
    void useUp();
};

class game3charactercontroller : public engine::Component {
public:
    engine::Rigidbody* pimborb = nullptr;
    engine::Animator* anim = nullptr;
    engine::GameObject* platformcontroller = nullptr;
    float bounce = 1;
    int score = 0;
    int combo = 0;
    float comboCountdown = 0;
    bool firstbounce = true;
    float comboSeconds = 3;

    // Whether a solid contact is the pet coming down onto what it touched: `relativeVelocity` as
    // our contacts report it, the pet's velocity minus the other's.
    static bool comesDown(engine::Vec2 relativeVelocity) { return relativeVelocity.y <= 0; }
    // Points of a first landing with `combo` first landings before it in the combo.
    static int pointsFor(int combo) { return combo <= 0 ? 100 : combo < 10 ? 100 + 10 * combo : 200; }

    void start() override;
    void update() override;
    void onCollisionEnter(const engine::Contact& c) override;
    // The pet lands on `p`: bounce, count, score.
    void land(game3platform& p);

private:
    engine::Sequence jumpingDelay();
};

class game3destroyer : public engine::Component {
public:
    int destroyedPlatform = 0;
    int destroyedCounted = 0;  // of them, those the generator made
    engine::GameObject* platformcontroller = nullptr;
    float deadhigh = 0;
    bool dead = false;
    float belowView = 1;  // its top this far under the camera's view

    void start() override;
    void update() override;
    void onTriggerEnter(const engine::Contact& c) override;
};

class game3camera : public engine::Component {
public:
    engine::GameObject* pimbo = nullptr;
    engine::Vec3 offset{0, 0, -10};
    engine::GameObject* platformcontroller = nullptr;
    engine::GameObject* background = nullptr;  // the sky, kept behind the view

    void update() override;
    // Puts the camera on its target at once (scene start).
    void snap();

private:
    engine::Vec3 target() const;
};

// The pet in the air: arms up and legs tucked while the animator's "jumping" is set, laid over
// whatever pose the pet's motion gave it this frame.
class game3jumppose : public engine::Component {
public:
    engine::Animator* anim = nullptr;
    engine::GameObject *arm1 = nullptr, *arm2 = nullptr, *leg1 = nullptr, *leg2 = nullptr, *body = nullptr;
    void update() override;

private:
    float lift_ = 0;  // 0 standing ... 1 fully in the air pose
};

class game3platformcontroller : public minigame {
public:
    game3platformcontroller();

    engine::GameObject* pimbo = nullptr;
    engine::Template platform, platformCloud, platformMoving;
    engine::GameObject* destroyer = nullptr;
    engine::Vec3 position;
    int platformCount = 0;
    float ranX = 0, ranY = 0;
    int ranChance = 0;
    engine::Rigidbody* rb = nullptr;
    std::string jumpSound1 = "jumpSound1", jumpSound2 = "jumpSound2";

    PlatformDraws draws;
    float tiltSpeed = 10;       // units a second at full tilt
    float maxPetX = 2.4f;       // the pet's x stays within ±this
    // The tilt the pet is steered by follows the device's no faster than from level to full tilt
    // in `tiltRiseSeconds`, and from full tilt back to level in `tiltFallSeconds` (0: at once).
    float tiltRiseSeconds = 0.5f, tiltFallSeconds = 0.15f;
    float steering = 0;         // that tilt now, -1 ... 1
    int cloudsRemoved = 0;      // cloud platforms used up by their bounce
    int clearedForRestart = 0;  // generated platforms taken away to make room after a second chance

    void createPlatform();
    // `steering` a frame of `dt` seconds on toward the device's tilt `target`.
    static float rampTilt(float steering, float target, float dt, float riseSeconds, float fallSeconds);
    // Platforms the generator made that neither the remover nor a bounce has taken away yet.
    int livePlatforms() const;
    // A plain platform not counted among the generated ones, at `at`.
    engine::GameObject& placePlatform(engine::Vec3 at);
    // Takes away every other platform that overlaps `room`'s place, or will as it slides.
    void clearAround(const game3platform& room);
    using minigame::playSound;

    game3charactercontroller* character() const;
    game3destroyer* remover() const;

protected:
    void startGame() override;
    void beforeClock() override;
    void afterClock() override;
    void resetForKeepPlay() override;
    void restoreAfterKeepPlay() override;
    int runScore() const override;
    int coinBase() const override { return runScore() / 250; }
    int experience() const override { return experienceFor(runScore()); }
    int& storedHighScore(data::highscores& h) const override;

public:
    static int experienceFor(int score) { return score > 1000 ? score / 1000 + 10 : 10; }

private:
    bool stoppedThisFrame_ = false;
};

}  // namespace pimbo::games
