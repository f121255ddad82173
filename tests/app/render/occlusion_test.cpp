#include "app/render/occlusion.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <random>
#include <vector>

namespace {

using engine::Mat4;
using engine::Vec3;
using render::OcclusionBuffer;

// The camera at the origin looking down -z (OpenGL's eye space is the
// world here), 60 degrees high, 16:9, on a 160 x 90 image.
constexpr int kWidth = 160, kHeight = 90;
Mat4 view_proj() {
    return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.3f, 1000.0f);
}

struct Box {
    Vec3 lo, hi;  // world, axis-aligned
};
Mat4 place(const Box& b) {
    return glm::translate(Mat4(1.0f), (b.lo + b.hi) * 0.5f) * glm::scale(Mat4(1.0f), b.hi - b.lo);
}
const Vec3 kUnitLo(-0.5f), kUnitHi(0.5f);

OcclusionBuffer buffer_with(const std::vector<Box>& occluders) {
    OcclusionBuffer ob;
    ob.reset(view_proj(), Vec3(0.0f), kWidth, kHeight);
    for (const Box& b : occluders)
        ob.add_box(place(b), kUnitLo, kUnitHi);
    return ob;
}
bool visible(const OcclusionBuffer& ob, const Box& b) {
    return ob.may_be_visible(place(b), kUnitLo, kUnitHi);
}

// A wall 10 m ahead, 12 m wide and 6 m high, from 1 m below the eye.
const Box kWall{{-6.0f, -1.0f, -10.5f}, {6.0f, 5.0f, -10.0f}};

TEST(Occlusion, AWallHidesWhatIsBehindItAndNothingElse) {
    const OcclusionBuffer ob = buffer_with({kWall});
    struct Case {
        const char* what;
        Box box;
        bool visible;
    };
    const Case cases[] = {
        {"behind the wall", {{-1.0f, 0.0f, -21.0f}, {1.0f, 2.0f, -19.0f}}, false},
        {"far behind the wall", {{-3.0f, 0.0f, -200.0f}, {3.0f, 2.0f, -190.0f}}, false},
        {"in front of the wall", {{-1.0f, 0.0f, -6.0f}, {1.0f, 2.0f, -5.0f}}, true},
        {"behind, reaching past its end", {{8.0f, 0.0f, -21.0f}, {14.0f, 2.0f, -19.0f}}, true},
        {"behind, rising over its top", {{-1.0f, 0.0f, -21.0f}, {1.0f, 11.0f, -19.0f}}, true},
        {"beside it", {{25.0f, 0.0f, -32.0f}, {27.0f, 2.0f, -30.0f}}, true},
        {"through it", {{-1.0f, 0.0f, -12.0f}, {1.0f, 2.0f, -8.0f}}, true},
        {"reaching behind the eye", {{-1.0f, -2.0f, -30.0f}, {1.0f, 0.0f, 1.0f}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visible(ob, c.box), c.visible) << c.what;
}

TEST(Occlusion, ABoxTheViewStartsInOrAtHidesNothing) {
    // The eye inside a box (a camera in a car's body) and the near plane
    // poking into a wall (a camera backed against it): the driver shows what
    // is outside through the cut faces.
    const Box behind{{-1.0f, 0.0f, -21.0f}, {1.0f, 2.0f, -19.0f}};
    for (const Box& around : {Box{{-2.0f, -1.0f, -3.0f}, {2.0f, 2.0f, 1.0f}},
                              Box{{-5.0f, -1.0f, -10.0f}, {5.0f, 4.0f, -0.1f}}}) {
        const OcclusionBuffer ob = buffer_with({around});
        EXPECT_TRUE(visible(ob, behind));
    }
    // Nearly as close but clear of the near plane, the wall hides again.
    EXPECT_FALSE(visible(buffer_with({{{-5.0f, -1.0f, -10.0f}, {5.0f, 4.0f, -0.6f}}}), behind));
}

TEST(Occlusion, NothingIsHiddenWithoutOccluders) {
    const OcclusionBuffer ob = buffer_with({});
    EXPECT_TRUE(visible(ob, {{-1.0f, 0.0f, -21.0f}, {1.0f, 2.0f, -19.0f}}));
    for (int y = 0; y < ob.height(); ++y)
        for (int x = 0; x < ob.width(); ++x)
            ASSERT_EQ(ob.inverse_depth(x, y), 0.0f);
}

TEST(Occlusion, AWallReachingPastTheEyeStillHides) {
    // A street's side wall from behind the camera far ahead, on the left.
    const OcclusionBuffer ob = buffer_with({{{-4.0f, -1.0f, -150.0f}, {-3.0f, 20.0f, 5.0f}}});
    EXPECT_FALSE(visible(ob, {{-12.0f, 0.0f, -32.0f}, {-10.0f, 2.0f, -30.0f}}));
    EXPECT_TRUE(visible(ob, {{2.0f, 0.0f, -32.0f}, {4.0f, 2.0f, -30.0f}}));
}

TEST(Occlusion, AThingOnTheWallsFaceStaysVisibleEvenSeenAlongIt) {
    // A sign flat on the wall's front face, seen square on and along a wall
    // that runs away from the eye: the wall's depth over a pixel spans metres
    // there, and its far end must not count as in front of the sign.
    EXPECT_TRUE(visible(buffer_with({kWall}), {{-1.0f, 1.0f, -10.0f}, {1.0f, 2.0f, -9.95f}}));
    const Box side_wall{{-4.0f, -1.0f, -150.0f}, {-3.0f, 20.0f, -2.0f}};
    const OcclusionBuffer ob = buffer_with({side_wall});
    for (float z = -10.0f; z > -140.0f; z -= 7.0f)
        EXPECT_TRUE(visible(ob, {{-3.0f, 1.0f, z - 1.0f}, {-2.98f, 2.0f, z}})) << "at z " << z;
}

// Sees whether a ray from the eye to `p` passes through box `b` before it
// gets there.
bool ray_blocked(const Vec3& p, const Box& b) {
    float t0 = 0.0f, t1 = 1.0f - 1e-4f;  // along the segment from the eye to p
    for (int a = 0; a < 3; ++a) {
        const float d = p[a];
        if (std::abs(d) < 1e-9f) {
            if (0.0f < b.lo[a] || 0.0f > b.hi[a]) return false;
            continue;
        }
        float ta = b.lo[a] / d, tb = b.hi[a] / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

TEST(Occlusion, WhatItCallsHiddenIsHiddenFromEveryPointOfIt) {
    // Random streets of boxes; every box reported hidden is sampled densely
    // and each sample must lie behind some occluder along its line of sight.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    int hidden = 0;
    for (int scene = 0; scene < 40; ++scene) {
        std::vector<Box> occluders;
        for (int i = 0; i < 12; ++i) {
            const Vec3 lo(-40.0f + 80.0f * u(rng), -2.0f, -80.0f * u(rng) - 3.0f);
            occluders.push_back({lo, lo + Vec3(2.0f + 15.0f * u(rng), 3.0f + 20.0f * u(rng),
                                               2.0f + 15.0f * u(rng))});
        }
        const OcclusionBuffer ob = buffer_with(occluders);
        for (int i = 0; i < 200; ++i) {
            const Vec3 lo(-60.0f + 120.0f * u(rng), -2.0f + 8.0f * u(rng), -150.0f * u(rng) - 5.0f);
            const Box b{
                lo, lo + Vec3(0.2f + 3.0f * u(rng), 0.2f + 3.0f * u(rng), 0.2f + 3.0f * u(rng))};
            if (visible(ob, b)) continue;
            ++hidden;
            for (int s = 0; s < 300; ++s) {
                const Vec3 p = b.lo + (b.hi - b.lo) * Vec3(u(rng), u(rng), u(rng));
                const engine::Vec4 c = view_proj() * engine::Vec4(p, 1.0f);
                if (std::abs(c.x) > c.w || std::abs(c.y) > c.w || c.z < -c.w) continue;  // unseen
                bool blocked = false;
                for (const Box& o : occluders)
                    blocked = blocked || ray_blocked(p, o);
                ASSERT_TRUE(blocked) << "scene " << scene << ": a point of a box called hidden "
                                     << "is seen at " << p.x << ", " << p.y << ", " << p.z;
            }
        }
    }
    EXPECT_GT(hidden, 500);  // the scenes do hide things, so the check had work
}

}  // namespace
