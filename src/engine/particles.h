#pragma once
// Particle effects: small sprites emitted from an object, drawn by the renderer.
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/sprites.h"

namespace pimbo::engine {

// What a particle effect looks like and how it emits. One aggregate per effect, written with
// designated initialisers (in this order) and handed to the system when it is added:
//
//   o.add<ParticleSystem>(ParticleDef{.sprite = sprite(scene, "particle_bubble"), .rate = 6,
//                                     .playOnStart = true, .lifetime = 2.2f});
struct ParticleDef {
    const Sprite* sprite = nullptr;
    int sortingOrder = 100;
    bool loop = true;           // keeps emitting at `rate` until stopped
    float rate = 10;            // particles a second while playing
    int burst = 0;              // particles at once on play
    bool playOnStart = false;
    float lifetime = 1.5f;
    Vec2 speedMin{-0.3f, 0.5f}, speedMax{0.3f, 1.0f};  // world units a second
    Vec2 gravity{0, 0};
    Vec2 spawnArea{0.2f, 0.2f};  // box around the object
    float sizeStart = 0.3f, sizeEnd = 0.5f;            // world units
    float spinMin = 0, spinMax = 0;                    // degrees a second
    float wobble = 0;           // sideways sway, world units (none with calm motion)
    Color colorStart = Color::white(), colorEnd = Color::white().withAlpha(0);
};

// Particle effects: small sprites emitted from an object, drawn by the renderer. Play and stop.
class ParticleSystem : public Component {
public:
    explicit ParticleSystem(ParticleDef d = {}) : def(d) {}
    ParticleDef def;

    void play();
    void stop();                // no new particles; those alive fade out
    void clear();
    bool isPlaying() const { return playing_; }
    bool isAlive() const { return playing_ || !particles_.empty(); }

    struct Particle {
        Vec2 pos, vel;
        float age, life, angle, spin, phase;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    float sizeAt(const Particle& p) const;
    Color colorAt(const Particle& p) const;

    void start() override;
    void update() override;

private:
    void emit(int count);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float carry_ = 0;
};

}  // namespace pimbo::engine
