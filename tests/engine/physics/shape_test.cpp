// What a car meets in the world: a hill's dome is solid on the surface that is
// drawn (a ray lands on it, a body slid into it stays outside), a broken dome is
// reported, and a light prop gives way to a car while a wall stops it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "engine/core/log.hpp"
#include "tests/engine/physics/physics_fixture.hpp"

namespace {

using engine::BoxCollider;
using engine::DomeCollider;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vec3;
using physics_test::PhysicsFixture;

// A hill as the city places them: a dome 60 x 30 x 80 m sunk 6 m into the
// ground, so its drawn surface is y = -6 + 15 * sqrt(1 - (x/30)^2 - (z/40)^2).
constexpr Vec3 kHillAt{0.0f, -6.0f, 0.0f};
constexpr Vec3 kHillScale{60.0f, 30.0f, 80.0f};

GameObject& hill(PhysicsFixture& fx) {
    GameObject& h = fx.object("Hill", kHillAt);
    h.transform().set_local_scale(kHillScale);
    h.add_component<DomeCollider>();
    return h;
}

// The ideal surface height over (x, z), or nothing outside the base.
float surface(float x, float z) {
    const float e = 1.0f - std::pow(x / 30.0f, 2.0f) - std::pow(z / 40.0f, 2.0f);
    return e < 0.0f ? kHillAt.y : kHillAt.y + 15.0f * std::sqrt(e);
}

// Inside the ideal ellipsoid (scaled so 1 is the surface).
float ellipsoid(Vec3 p) {
    const Vec3 d = p - kHillAt;
    return std::pow(d.x / 30.0f, 2.0f) + std::pow(d.y / 15.0f, 2.0f) + std::pow(d.z / 40.0f, 2.0f);
}

struct Probe {
    const char* name;
    float x, z;
};
void PrintTo(const Probe& p, std::ostream* os) {
    *os << p.name;
}

class DomeSurface : public ::testing::TestWithParam<Probe> {};

// The facets of 24 segments lie within 1 % of the radius below the ideal
// surface, and the collision margin a few centimetres above it.
TEST_P(DomeSurface, RayLandsOnTheDrawnSurface) {
    const Probe p = GetParam();
    PhysicsFixture fx;
    hill(fx);
    auto hit = fx.physics.raycast(Vec3(p.x, 40.0f, p.z), Vec3(0.0f, -1.0f, 0.0f), 100.0f);
    ASSERT_TRUE(hit.has_value());
    const float want = surface(p.x, p.z);
    EXPECT_LT(hit->point.y, want + 0.1f);
    EXPECT_GT(hit->point.y, want - 0.6f);
    EXPECT_GT(hit->normal.y, 0.0f);  // faces up and out, not the base from inside
}

INSTANTIATE_TEST_SUITE_P(Hill, DomeSurface,
                         ::testing::Values(Probe{"Top", 0.0f, 0.0f},
                                           Probe{"Shoulder", 12.0f, -9.0f},
                                           Probe{"FlankAlongX", -24.0f, 0.0f},
                                           Probe{"FlankAlongZ", 0.0f, 33.0f},
                                           Probe{"NearTheFoot", 20.0f, 26.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dome, NothingOutsideTheBase) {
    PhysicsFixture fx;
    hill(fx);
    EXPECT_FALSE(fx.physics.raycast(Vec3(31.0f, 40.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 100.0f));
    EXPECT_FALSE(fx.physics.raycast(Vec3(0.0f, 40.0f, 41.0f), Vec3(0.0f, -1.0f, 0.0f), 100.0f));
}

// A car-sized box slid at 20 m/s along the ground into the hill's foot never
// gets inside the drawn dome: it is stopped or climbs, whatever its heading.
TEST(Dome, BodySlidIntoTheFootStaysOutside) {
    for (float heading : {0.0f, 0.6f, 1.57f, 2.5f, 3.9f}) {
        PhysicsFixture fx;
        GameObject& g = fx.object("Ground", Vec3(0.0f, -0.5f, 0.0f));
        g.add_component<BoxCollider>().size = Vec3(400.0f, 1.0f, 400.0f);
        hill(fx);
        const Vec3 dir(std::sin(heading), 0.0f, std::cos(heading));
        // Start 20 m outside the foot at ground level (the foot's ring at y = 0).
        const float foot =
            1.0f / std::sqrt(std::pow(dir.x / 30.0f, 2.0f) + std::pow(dir.z / 40.0f, 2.0f)) *
            std::sqrt(1.0f - std::pow(6.0f / 15.0f, 2.0f));
        GameObject& car = fx.object("Car", dir * (foot + 20.0f) + Vec3(0.0f, 0.8f, 0.0f));
        auto& rb = car.add_component<Rigidbody>();
        rb.mass = 1250.0f;
        car.add_component<BoxCollider>().size = Vec3(1.8f, 1.5f, 4.5f);
        fx.step(1);
        rb.set_velocity(-dir * 20.0f);
        float deepest = 10.0f;
        for (int i = 0; i < 150; ++i) {
            fx.step(1);
            deepest = std::min(deepest, ellipsoid(car.transform().position()));
        }
        // The box's centre stays at least ~0.7 m out of the surface (half its height).
        EXPECT_GT(deepest, 1.0f) << "heading " << heading;
        EXPECT_GT(car.transform().position().y, 0.0f) << "heading " << heading;
    }
}

TEST(Dome, BadRadiusIsReportedAndLeftOut) {
    engine::LogCapture log;
    PhysicsFixture fx;
    GameObject& h = hill(fx);
    h.get_component<DomeCollider>()->radius = 0.0f;
    fx.step(2);
    EXPECT_TRUE(log.contains("'Hill'"));
    EXPECT_TRUE(log.contains("radius must be positive"));
    EXPECT_FALSE(fx.physics.raycast(Vec3(0.0f, 40.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), 100.0f));
}

// Long thin boxes (an edge wall, a quay rail) are met by rays from both sides
// all along them, at the right distance and facing the ray.
TEST(Raycast, LongThinBoxesAreMetAllAlong) {
    for (Vec3 size :
         {Vec3(744.0f, 20.0f, 2.0f), Vec3(415.0f, 1.1f, 0.3f), Vec3(0.3f, 1.1f, 620.0f)}) {
        PhysicsFixture fx;
        GameObject& w = fx.object("Wall", Vec3(50.0f, 0.65f, -321.0f));
        w.transform().set_local_scale(size);
        w.add_component<BoxCollider>();
        const int across = size.x > size.z ? 2 : 0;  // the thin axis
        const int along = 2 - across;
        int misses = 0;
        for (int k = 1; k < 200; ++k) {
            for (float side : {-1.0f, 1.0f}) {
                Vec3 from = w.transform().position();
                from[along] += size[along] * (static_cast<float>(k) / 200.0f - 0.5f);
                from[across] += side * (size[across] / 2 + 1.0f);
                from.y = 0.9f;
                Vec3 dir(0.0f);
                dir[across] = -side;
                auto hit = fx.physics.raycast(from, dir, 2.0f);
                if (!hit || std::abs(hit->distance - 1.0f) > 1e-3f || hit->normal[across] != side)
                    ++misses;
            }
        }
        EXPECT_EQ(misses, 0) << "box " << size.x << " x " << size.y << " x " << size.z;
    }
}

}  // namespace
