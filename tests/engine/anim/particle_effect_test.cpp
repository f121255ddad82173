// ParticleEffect: bursts, looping emission, determinism and the motion of the
// particles the renderer draws.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/particle_effect.hpp"
#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::ParticleEffect;
using engine::Vec3;
using testing_support::EngineFixture;

// Made inactive, configured by `setup`, then activated (as a scene load does).
template <class Setup>
ParticleEffect& make_effect(EngineFixture& f, Setup setup, const char* name = "Sparks") {
    // The default name matters to the broken-values test, which expects 'Sparks' in the logged
    // message.
    auto& o = f.eng.create_object(name);
    o.set_active(false);
    auto& p = o.add_component<ParticleEffect>();
    setup(p);
    o.set_active(true);
    // The component lives in the fixture's engine, so the reference must not be used after the
    // fixture is gone.
    return p;
}

TEST(ParticleEffect, BurstEmitsOnceWhenEnabled) {
    EngineFixture f;
    f.dt = 0.02;
    ParticleEffect& p = make_effect(f, [](ParticleEffect& e) {
        e.burst = true;
        e.burst_count = 40;
        e.lifetime = 0.5f;
    });
    // The burst comes out during activation itself; no frame has run yet.
    EXPECT_EQ(p.particles().size(), 40u);
    EXPECT_EQ(p.emitted(), 40);
    // A burst is over as soon as it is emitted, so this is false even with 40 particles in flight,
    // while is_playing stays true until the last one dies.
    EXPECT_FALSE(p.is_emitting());
    f.run_for(0.3);
    EXPECT_EQ(p.particles().size(), 40u);
    EXPECT_EQ(p.emitted(), 40);
    // Brings the total to 0.6 s, past the 0.5 s lifetime; the first 0.3 s were still within it.
    f.run_for(0.3);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_FALSE(p.is_playing());
    f.run_for(1.0);
    EXPECT_EQ(p.emitted(), 40);  // no second burst by itself

    p.play();  // each play is one more burst
    // The emitted count is a running total across bursts and is not reset by play or by
    // re-enabling: 40, then 80, then 120.
    EXPECT_EQ(p.emitted(), 80);
    // Re-enabling bursts again.
    p.game_object().set_active(false);
    EXPECT_TRUE(p.particles().empty());
    p.game_object().set_active(true);
    EXPECT_EQ(p.emitted(), 120);
}

TEST(ParticleEffect, LoopingEmitsWhileActiveAndStopsWhenInactive) {
    EngineFixture f;
    f.dt = 0.02;
    ParticleEffect& p = make_effect(f, [](ParticleEffect& e) {
        e.rate = 50.0f;
        e.lifetime = 10.0f;
    });
    EXPECT_TRUE(p.is_emitting());
    f.run_for(1.0);
    // 50 a second at 0.02 s a frame is one particle a frame. The tolerance of 1 covers rounding at
    // the edge of the last frame.
    EXPECT_NEAR(static_cast<double>(p.emitted()), 50.0, 1.0);
    // The 10 s lifetime outlasts the run, so no particle has died and the live count equals the
    // total.
    EXPECT_EQ(p.particles().size(), static_cast<std::size_t>(p.emitted()));

    p.game_object().set_active(false);
    EXPECT_FALSE(p.is_playing());
    EXPECT_TRUE(p.particles().empty());
    const auto before = p.emitted();
    f.run_for(1.0);
    EXPECT_EQ(p.emitted(), before);

    p.game_object().set_active(true);
    f.run_for(1.0);
    // Only the active second counts. If the inactive second were caught up on, about 100 new
    // particles would appear here.
    EXPECT_NEAR(static_cast<double>(p.emitted() - before), 50.0, 1.0);
}

TEST(ParticleEffect, StopEndsEmissionAndLetsParticlesDie) {
    EngineFixture f;
    f.dt = 0.02;
    ParticleEffect& p = make_effect(f, [](ParticleEffect& e) {
        e.rate = 100.0f;
        e.lifetime = 0.5f;
    });
    f.run_for(1.0);
    const auto emitted = p.emitted();
    // About 100 are expected after a second. The test ends here if emission never got going, since
    // stopping would then prove nothing.
    ASSERT_GT(emitted, 90);
    p.stop();
    EXPECT_FALSE(p.is_emitting());
    EXPECT_TRUE(p.is_playing());  // the live ones still fly
    // Longer than the 0.5 s lifetime, so even a particle emitted just before the stop has died.
    f.run_for(0.6);
    EXPECT_EQ(p.emitted(), emitted);
    EXPECT_FALSE(p.is_playing());
}

TEST(ParticleEffect, NotPlayingOnEnableWaitsForPlay) {
    EngineFixture f;
    ParticleEffect& p = make_effect(f, [](ParticleEffect& e) { e.play_on_enable = false; });
    f.run_for(0.5);
    EXPECT_EQ(p.emitted(), 0);
    p.play();
    f.run_for(0.5);
    EXPECT_GT(p.emitted(), 0);
}

TEST(ParticleEffect, RespectsTheParticleCap) {
    EngineFixture f;
    ParticleEffect& p = make_effect(f, [](ParticleEffect& e) {
        e.burst = true;
        e.burst_count = 100;
        e.max_particles = 25;
    });
    // The burst asks for 100, but the cap of 25 wins.
    EXPECT_EQ(p.particles().size(), 25u);
}

TEST(ParticleEffect, SameSeedSameParticlesOtherSeedOthers) {
    EngineFixture f;
    auto setup = [](int seed) {
        return [seed](ParticleEffect& e) {
            e.burst = true;
            e.burst_count = 10;
            e.seed = seed;
            e.speed_spread = 0.5f;
        };
    };
    // The first two differ in name and order of creation but share a seed, so only the seed may
    // decide the random values.
    ParticleEffect& a = make_effect(f, setup(5), "A");
    ParticleEffect& b = make_effect(f, setup(5), "B");
    ParticleEffect& c = make_effect(f, setup(6), "C");
    // Particles are born at the object's position, so all three effects would look alike until
    // some frames have spread them out.
    f.step(10);
    ASSERT_EQ(a.particles().size(), 10u);
    bool all_same = true;
    bool any_differs = false;
    for (std::size_t i = 0; i < 10; ++i) {
        // Exact equality is intended: the same seed has to give the same floats, not merely close
        // ones.
        all_same = all_same && a.particles()[i].position == b.particles()[i].position;
        any_differs = any_differs || a.particles()[i].position != c.particles()[i].position;
    }
    EXPECT_TRUE(all_same);
    EXPECT_TRUE(any_differs);
}

TEST(ParticleEffect, ParticlesLeaveInsideTheConeAndFallWithGravity) {
    EngineFixture f;
    f.dt = 0.02;
    auto& o = f.eng.create_object("Fountain");
    o.transform().set_position({0, 5, 0});
    o.transform().set_euler_angles({90, 0, 0});  // local up now points along +Z
    o.set_active(false);
    auto& p = o.add_component<ParticleEffect>();
    p.burst = true;
    p.burst_count = 200;
    p.spread = 20.0f;
    p.speed = 4.0f;
    p.gravity = Vec3(0, -10, 0);
    p.lifetime = 2.0f;
    p.colour = {1, 0.5f, 0, 1};
    o.set_active(true);
    // The cosine shrinks as the angle grows, so staying within 20 degrees of the axis means a dot
    // product of at least cos 20, about 0.94, less a little for rounding.
    const float cos_max = std::cos(glm::radians(20.0f)) - 1e-4f;
    // No frame has run since activation, so these are the values at birth, before gravity acts.
    for (const auto& q : p.particles()) {
        EXPECT_EQ(q.position, Vec3(0, 5, 0));
        EXPECT_NEAR(glm::length(q.velocity), 4.0f, 1e-3f);
        EXPECT_GE(glm::dot(glm::normalize(q.velocity), Vec3(0, 0, 1)), cos_max);
    }
    // A copy, because the effect changes its own list as the frames run.
    const std::vector<engine::Particle> start = p.particles();
    f.run_for(1.0);
    // After 1 s of a 2 s life none has died, so index i is still the same particle in both lists.
    ASSERT_EQ(p.particles().size(), start.size());
    for (std::size_t i = 0; i < start.size(); ++i) {
        const auto& q = p.particles()[i];
        // Gravity of -10 for 1 s takes 10 off the vertical speed, whatever direction the particle
        // left in.
        EXPECT_NEAR(q.velocity.y, start[i].velocity.y - 10.0f, 1e-2f);
        EXPECT_NEAR(q.age, 1.0f, 1e-3f);
        EXPECT_NEAR(q.colour.a, 0.5f, 1e-2f);  // half its life: half faded
        // Only alpha fades with age; the other colour channels and the size keep their set values.
        EXPECT_EQ(q.colour.r, 1.0f);
        EXPECT_EQ(q.size, p.size);
    }
}

TEST(ParticleEffect, BrokenValuesAreLoggedAndEmitNothing) {
    EngineFixture f;
    engine::LogCapture log;
    ParticleEffect& p = make_effect(f, [](ParticleEffect& e) { e.lifetime = 0.0f; });
    f.run_for(0.5);
    EXPECT_EQ(p.emitted(), 0);
    EXPECT_TRUE(
        log.contains("ParticleEffect on 'Sparks': lifetime: must be a number of seconds > 0"));
    // check() reads the fields as they are now and returns a single problem, so each value is
    // repaired before the next one is spoiled.
    p.lifetime = 1.0f;
    p.spread = 270.0f;
    EXPECT_EQ(p.check(), "spread: must be an angle from 0 to 180 degrees");
    p.spread = 10.0f;
    // A zero vector has no direction to normalise, so the cone would have no axis.
    p.direction = Vec3(0.0f);
    EXPECT_EQ(p.check(), "direction: must be a non-zero vector");
}

}  // namespace
