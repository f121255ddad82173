#pragma once
// ParticleEffect: a CPU-side particle emitter. It simulates in on_update on
// scaled time and exposes the live particles (world positions, sizes, colours)
// for the renderer, which draws them as camera-facing billboards.
//
// Two kinds:
// - a looping emitter (burst false) emits `rate` particles a second while it
//   plays, i.e. while its object is active and it has not been stopped;
// - a burst (burst true) emits `burst_count` particles at once each time it is
//   played (by default when it is enabled), then emits nothing more.
// Each burst is an "anim" record in the event log (op "burst", count).
// Deactivating the object clears its particles; stop() only ends emission and
// lets the live particles run out their lifetime.
//
// Every draw comes from the effect's own generator, seeded with `seed` when it
// first plays, so a run replays exactly and other systems' draws are untouched.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

struct Particle {
    Vec3 position{0.0f};  // world space, metres
    Vec3 velocity{0.0f};  // metres per second
    Vec4 colour{1.0f};    // linear RGBA; alpha fades when `fade` is set
    float size = 0.1f;    // billboard edge, metres
    float age = 0.0f;     // seconds
    float lifetime = 1.0f;
};

class ParticleEffect final : public Component {
public:
    bool play_on_enable = true;
    bool burst = false;
    std::int32_t burst_count = 30;
    float rate = 20.0f;         // particles per second (looping emitter)
    float lifetime = 1.0f;      // seconds each particle lives
    float speed = 3.0f;         // initial speed, metres per second
    float speed_spread = 0.0f;  // fraction: speed varies by up to +-speed*speed_spread
    float size = 0.2f;          // metres
    Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool fade = true;                  // alpha falls to 0 over each particle's life
    Vec3 gravity{0.0f, -9.81f, 0.0f};  // world acceleration, m/s^2
    Vec3 direction{0.0f, 1.0f, 0.0f};  // emission axis in the object's local frame
    float spread = 25.0f;              // half-angle of the emission cone, degrees
    std::int32_t max_particles = 500;
    std::int32_t seed = 1;

    void play();
    void stop();
    void clear() { particles_.clear(); }
    // True while emitting (looping and playing) or while particles are alive.
    bool is_playing() const { return emitting_ || !particles_.empty(); }
    bool is_emitting() const { return emitting_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Particles emitted since creation (bursts and looping together).
    std::int64_t emitted() const { return emitted_; }

    // The first problem with the authored values ("rate: ..."), or "".
    std::string check() const;

    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void fields(Fields& f) override;

private:
    void emit(int count);
    void report_problems();

    std::vector<Particle> particles_;
    std::mt19937 rng_{1};
    bool seeded_ = false;
    bool emitting_ = false;
    std::string reported_;
    bool valid_ = true;
    float pending_ = 0.0f;  // fractional particles owed by the looping emitter
    std::int64_t emitted_ = 0;
};

}  // namespace engine
