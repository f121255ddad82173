/*
 * Emits particles in a cone around a direction, either as one burst or as a steady stream, and
 * ages, moves and fades them on the game's scaled time. play() checks the authored values and
 * seeds the generator on first use, then either emits the burst at once or sets the flag that
 * makes on_update() emit at the given rate. Both ways go through emit(), which keeps the list
 * within max_particles. Stopping ends the stream but lets live particles finish; disabling removes
 * them too.
 */
#include "engine/anim/particle_effect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/report_once.hpp"

namespace engine {

namespace {
bool non_negative(float v) {
    return std::isfinite(v) && v >= 0.0f;
}
}  // namespace

std::string ParticleEffect::check() const {
    if (burst && burst_count < 0) return "burst_count: must be >= 0";
    if (!non_negative(rate)) return "rate: must be a number of particles per second >= 0";
    if (!std::isfinite(lifetime) || lifetime <= 0.0f)
        return "lifetime: must be a number of seconds > 0";
    if (!non_negative(speed)) return "speed: must be a number >= 0";
    if (!non_negative(speed_spread)) return "speed_spread: must be a number >= 0";
    if (!non_negative(size)) return "size: must be a number >= 0";
    if (!std::isfinite(spread) || spread < 0.0f || spread > 180.0f)
        return "spread: must be an angle from 0 to 180 degrees";
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
        return "gravity: must be finite";
    // A near-zero direction is refused because emit() normalizes it, which would divide by zero.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y) || !std::isfinite(direction.z) ||
        glm::length(direction) < 1e-6f)
        return "direction: must be a non-zero vector";
    if (max_particles <= 0) return "max_particles: must be > 0";
    return {};
}

void ParticleEffect::report_problems() {
    // Checked on every play: values may be set after the component was added.
    valid_ = report_once(*this, "ParticleEffect", check(), reported_, "; the effect emits nothing");
}

void ParticleEffect::on_enable() {
    if (play_on_enable) play();
}

void ParticleEffect::on_disable() {
    emitting_ = false;
    pending_ = 0.0f;
    particles_.clear();
}

void ParticleEffect::play() {
    report_problems();
    if (!valid_) return;
    // The seed is read at the first valid play only; later plays carry on the sequence, so
    // repeated bursts differ from one another.
    if (!seeded_) {
        rng_.seed(static_cast<std::uint32_t>(seed));
        seeded_ = true;
    }
    if (burst) {
        emit(burst_count);
        // A burst also ends a stream that was still running.
        emitting_ = false;
        engine().events().emit(
            "anim", {{"op", "burst"}, {"object", game_object().path()}, {"count", burst_count}});
    } else {
        emitting_ = true;
    }
}

void ParticleEffect::stop() {
    emitting_ = false;
    pending_ = 0.0f;
}

void ParticleEffect::emit(int count) {
    // Particles beyond the free room are dropped, not queued: with max_particles 100 and 95 alive,
    // a request for 20 creates 5.
    const int room = std::max(0, max_particles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    if (count <= 0) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Transform& tr = transform();
    const Vec3 origin = tr.position();
    // The direction is in the object's own space, so the cone turns with the object.
    const Vec3 axis = glm::normalize(tr.transform_direction(direction));
    // Two vectors perpendicular to the axis, for the cone.
    const Vec3 helper = std::abs(axis.y) < 0.9f ? kUp : kRight;
    const Vec3 u = glm::normalize(glm::cross(helper, axis));
    const Vec3 v = glm::cross(axis, u);
    // Spread is the angle from the axis to the cone's side: 0 sends everything along the axis, 90
    // fills a hemisphere and 180 the whole sphere.
    const float cos_max = std::cos(glm::radians(spread));
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap around the axis.
        const float cos_t = 1.0f - unit(rng_) * (1.0f - cos_max);
        // Rounding can push the square just above 1, and the root of a negative number would be
        // NaN.
        const float sin_t = std::sqrt(std::max(0.0f, 1.0f - cos_t * cos_t));
        const float phi = unit(rng_) * 6.2831853f;
        const Vec3 dir = axis * cos_t + (u * std::cos(phi) + v * std::sin(phi)) * sin_t;
        // Speed 4 with speed_spread 0.25 gives 3 to 5. A spread above 1 can make this negative,
        // which the clamp below turns into a particle at rest.
        const float s = speed * (1.0f + speed_spread * (2.0f * unit(rng_) - 1.0f));
        Particle p;
        p.position = origin;
        p.velocity = dir * std::max(0.0f, s);
        p.colour = colour;
        p.size = size;
        p.lifetime = lifetime;
        particles_.push_back(p);
    }
    emitted_ += count;
}

void ParticleEffect::on_update() {
    const float dt = engine().time().delta;
    // Age and move the live particles; the dead leave in order, so the list
    // (and what the renderer draws) is the same on every run.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        // Computed from the component's colour rather than the particle's last alpha, so the fade
        // is linear and does not compound: 0.8 is 0.4 at half the lifetime.
        if (fade) p.colour.a = colour.a * (1.0f - p.age / p.lifetime);
        particles_[keep++] = p;
    }
    particles_.resize(keep);

    // Runs after the ageing loop, so new particles start at the origin with age zero and first
    // move in the next update.
    if (emitting_) {
        pending_ += rate * dt;
        const int n = static_cast<int>(std::floor(pending_));
        if (n > 0) {
            // The fraction is carried over so low rates still emit: rate 10 with a delta of 0.25
            // adds 2.5, emits 2 and keeps 0.5.
            pending_ -= static_cast<float>(n);
            emit(n);
        }
    }
}

void ParticleEffect::fields(Fields& f) {
    f("play_on_enable", play_on_enable);
    f("burst", burst);
    f("burst_count", burst_count);
    f("rate", rate);
    f("lifetime", lifetime);
    f("speed", speed);
    f("speed_spread", speed_spread);
    f("size", size);
    f("colour", colour);
    f("fade", fade);
    f("gravity", gravity);
    f("direction", direction);
    f("spread", spread);
    f("max_particles", max_particles);
    f("seed", seed);
}

}  // namespace engine
