#include "engine/particles.h"

#include <cmath>

#include "engine/calm_motion.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "platform/random.h"

namespace pimbo::engine {

void ParticleSystem::play() {
    playing_ = def.loop;
    carry_ = 0;
    emit(def.burst);
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::clear() {
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::start() {
    if (def.playOnStart) play();
}

void ParticleSystem::emit(int count) {
    auto& rnd = *engine().services().random;
    Vec3 origin = gameObject().worldPosition();
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.pos = {origin.x + rnd.range(-def.spawnArea.x / 2, def.spawnArea.x / 2),
                 origin.y + rnd.range(-def.spawnArea.y / 2, def.spawnArea.y / 2)};
        p.vel = {rnd.range(def.speedMin.x, def.speedMax.x), rnd.range(def.speedMin.y, def.speedMax.y)};
        p.age = 0;
        // Varies each life by a fifth either way: a lifetime of 1.5 gives 1.2 to 1.8 seconds.
        p.life = def.lifetime * rnd.range(0.8f, 1.2f);
        p.angle = rnd.range(-20.0f, 20.0f);
        p.spin = rnd.range(def.spinMin, def.spinMax);
        p.phase = rnd.range(0.0f, 6.28f);
        particles_.push_back(p);
    }
}

void ParticleSystem::update() {
    float dt = engine().time().deltaTime;
    if (playing_) {
        carry_ += def.rate * dt;
        int n = static_cast<int>(carry_);
        carry_ -= static_cast<float>(n);
        emit(n);
    }
    // The sideways sway is decoration: with calm motion the particles rise straight.
    const float wobble = calmMotion(engine()) ? 0.0f : def.wobble;
    for (auto& p : particles_) {
        p.age += dt;
        p.vel = p.vel + def.gravity * dt;
        p.pos = p.pos + p.vel * dt;
        if (wobble > 0) p.pos.x += std::cos(p.age * 3.0f + p.phase) * wobble * dt;
        p.angle += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

float ParticleSystem::sizeAt(const Particle& p) const {
    // A life of zero counts as already over, which avoids dividing by it.
    float t = p.life > 0 ? p.age / p.life : 1;
    return def.sizeStart + (def.sizeEnd - def.sizeStart) * t;
}

Color ParticleSystem::colorAt(const Particle& p) const {
    float t = p.life > 0 ? p.age / p.life : 1;
    return lerpColor(def.colorStart, def.colorEnd, t);
}

}  // namespace pimbo::engine
