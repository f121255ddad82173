// Minimap following, camera rain and camera shake.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/anim/camera_effects.hpp"
#include "engine/anim/minimap.hpp"
#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/expect_vec.hpp"

namespace {

using engine::CameraRain;
using engine::CameraShake;
using engine::Minimap;
using engine::Vec3;
using testing_support::EngineFixture;
using testing_support::expect_near;

// Camera placements are set, not integrated: float rounding only.
constexpr float kCameraTol = 1e-4f;

// Drives forward 3 m a second, turning 90 degrees a second.
struct Driver : engine::Component {
    void on_update() override {
        const float dt = engine().time().delta;
        transform().translate(Vec3(0, 0, 3 * dt));
        transform().rotate(Vec3(0, 90 * dt, 0));
    }
};

// The name becomes the suffix of the generated test, so it may hold only letters, digits and
// underscores and must differ between cases. The rotate flag picks which heading the test expects
// at the top of the map.
struct MinimapCase {
    const char* name;
    bool rotate;
};

class MinimapFollow : public ::testing::TestWithParam<MinimapCase> {};

// The car moves and turns in every frame, and the map is compared with the pose the car has after
// that same frame. A map that read its target before the car's own update would trail by one frame
// and miss the tolerance.
TEST_P(MinimapFollow, StaysAboveTheTargetLookingDown) {
    EngineFixture f;
    auto& car = f.eng.create_object("Car");
    car.transform().set_position({4, 1, -2});
    car.add_component<Driver>();
    auto& cam = f.eng.create_object("MinimapCamera");
    auto& m = cam.add_component<Minimap>();
    m.height = 32.0f;
    m.target = &car;
    m.rotate_with_target = GetParam().rotate;
    for (int i = 0; i < 40; ++i) {
        f.step(1);
        const auto& c = cam.transform();
        const auto& t = car.transform();
        // The height is added to the target's own y: the car drives at y = 1, so the camera must
        // sit at y = 33, not 32.
        expect_near(c.position(), t.position() + Vec3(0, 32, 0), kCameraTol);
        expect_near(c.forward(), {0, -1, 0}, kCameraTol);
        // The top of the map: the car's heading, or world forward.
        const Vec3 heading = GetParam().rotate ? t.forward() : Vec3(0, 0, 1);
        // Looking straight down still leaves the roll about the vertical free, so the up vector
        // has to be checked on its own.
        expect_near(c.up(), heading, kCameraTol);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MinimapFollow,
                         ::testing::Values(MinimapCase{"NorthUp", false},
                                           MinimapCase{"TurnsWithTarget", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the target's whole life: none yet, assigned while running, then destroyed. In the first
// and last of these the camera keeps the position it already has.
TEST(Minimap, WithoutATargetStaysPutAndFollowsANewOne) {
    EngineFixture f;
    auto& cam = f.eng.create_object("MinimapCamera");
    cam.transform().set_position({1, 2, 3});
    auto& m = cam.add_component<Minimap>();
    m.height = 50.0f;
    f.step(5);
    expect_near(cam.transform().position(), {1, 2, 3}, kCameraTol);
    auto& heli = f.eng.create_object("Heli");
    heli.transform().set_position({10, 20, 30});
    m.target = &heli;
    f.step(1);
    // One frame is enough to jump to the new target: 20 m of its own height plus 50 m gives y =
    // 70.
    expect_near(cam.transform().position(), {10, 70, 30}, kCameraTol);
    // The map still refers to the helicopter here. After the destroy it must hold its last
    // position rather than fall back to the origin or to (1, 2, 3).
    f.eng.destroy(heli);
    f.step(3);
    expect_near(cam.transform().position(), {10, 70, 30}, kCameraTol);
}

TEST(CameraRain, StreakCountFollowsIntensityAndStopsWhenOff) {
    EngineFixture f;
    auto& cam = f.eng.create_object("Camera");
    // The fields are set while the camera is inactive, so the rain first becomes active with these
    // values and not with its defaults.
    cam.set_active(false);
    auto& r = cam.add_component<CameraRain>();
    r.max_streaks = 100;
    r.intensity = 0.5f;
    cam.set_active(true);
    f.step(1);
    EXPECT_TRUE(r.is_raining());
    // The count is max_streaks times intensity: 100 * 0.5 = 50.
    EXPECT_EQ(r.streaks().size(), 50u);
    f.step(200);  // streaks fall off and come back at the top
    EXPECT_EQ(r.streaks().size(), 50u);
    // Positions are fractions of the screen, with y falling over time. A streak may sink below 0
    // by up to its own length before it comes back, and may start slightly above the top, hence
    // the 1.1.
    for (const auto& s : r.streaks()) {
        EXPECT_GE(s.position.x, 0.0f);
        EXPECT_LT(s.position.x, 1.0f);
        EXPECT_GE(s.position.y + s.length, 0.0f);
        EXPECT_LE(s.position.y, 1.1f);
    }
    r.intensity = 2.0f;  // clamped to 1
    f.step(1);
    // Without the clamp, an intensity of 2 would ask for 200 streaks. The frame before this check
    // is what brings the count up to the new value.
    EXPECT_EQ(r.streaks().size(), 100u);

    // Disabling clears the streaks within the call, with no frame in between; the five frames
    // after it show that nothing refills them.
    r.set_enabled(false);
    EXPECT_FALSE(r.is_raining());
    EXPECT_TRUE(r.streaks().empty());
    f.step(5);
    EXPECT_TRUE(r.streaks().empty());
}

// The rain runs on real time. On scaled time the streak would fall only a millionth of its normal
// distance in the frame.
TEST(CameraRain, KeepsFallingInSlowMotion) {
    EngineFixture f;
    auto& cam = f.eng.create_object("Camera");
    auto& r = cam.add_component<CameraRain>();
    f.step(1);
    f.eng.set_time_scale(0.000001f);
    const float y0 = r.streaks().front().position.y;
    f.step(1);
    EXPECT_LT(r.streaks().front().position.y, y0);
}

TEST(CameraShake, ShakesWithinItsStrengthAndRestoresWhenOff) {
    EngineFixture f;
    auto& cam = f.eng.create_object("Camera");
    const Vec3 rest(2, 3, -7);
    cam.transform().set_local_position(rest);
    cam.set_active(false);
    auto& s = cam.add_component<CameraShake>();
    s.strength = 0.3f;
    // Disabled before the camera is activated, so the shake has no chance to displace it; the
    // exact comparison after ten frames relies on that.
    s.set_enabled(false);
    cam.set_active(true);
    f.step(10);
    EXPECT_EQ(cam.transform().local_position(), rest);  // off: untouched

    s.set_enabled(true);
    float largest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        f.step(1);
        const Vec3 d = cam.transform().local_position() - rest;
        // Each frame is the rest position plus the current offset. If offsets were added to the
        // previous frame's position, the camera would wander and this would fail after a few
        // frames.
        expect_near(d, s.offset(), 1e-5f);
        for (int k = 0; k < 3; ++k) {
            // The strength bounds each axis separately, not the length of the offset: (0.3, 0.3,
            // 0.3) is about 0.52 m long and still allowed.
            EXPECT_LE(std::abs(d[k]), 0.3f + 1e-5f);
            largest = std::max(largest, std::abs(d[k]));
        }
    }
    // A shake that stayed at zero would pass all the checks in the loop, so one axis must go
    // beyond a third of the strength at some point.
    EXPECT_GT(largest, 0.1f);  // it really shakes

    s.set_enabled(false);
    // Compared exactly and without a frame in between: switching off has to put back the stored
    // rest position, not subtract an offset and leave rounding behind.
    EXPECT_EQ(cam.transform().local_position(), rest);
    EXPECT_EQ(s.offset(), Vec3(0.0f));
    f.step(10);
    EXPECT_EQ(cam.transform().local_position(), rest);
}

// Places its object from the clock each frame, as a follow camera does.
struct Placer : engine::Component {
    void on_update() override {
        const auto t = static_cast<float>(engine().time().time);
        // An absolute position, so each update overwrites whatever offset the shake left in the
        // frame before.
        transform().set_local_position(Vec3(t, 1, 2 * t));
    }
};

// Here the rest position changes every frame. The shake has to take the newly placed position as
// its base and add the offset once, after the placing.
TEST(CameraShake, RidesOnAPlacedCameraAndLeavesItPlacedWhenOff) {
    EngineFixture f;
    f.dt = 0.02;
    auto& cam = f.eng.create_object("Camera");
    cam.add_component<Placer>();
    auto& s = cam.add_component<CameraShake>();
    for (int i = 0; i < 50; ++i) {
        f.step(1);
        const auto t = static_cast<float>(f.eng.time().time);
        expect_near(cam.transform().local_position(), Vec3(t, 1, 2 * t) + s.offset(), 1e-4f);
    }
    s.set_enabled(false);
    const auto t = static_cast<float>(f.eng.time().time);
    // Switching off returns to the latest placement, for example (1, 1, 2) at t = 1, and not to
    // where the camera stood when the shake began.
    expect_near(cam.transform().local_position(), Vec3(t, 1, 2 * t), 1e-4f);
}

TEST(CameraShake, OnAChildOfAMovingRigComesBackToItsRestPose) {
    EngineFixture f;
    f.dt = 0.02;
    auto& rig = f.eng.create_object("Rig");
    rig.add_component<Driver>();
    auto& view = f.eng.create_object("View");
    view.transform().set_parent(&rig.transform(), false);
    view.transform().set_local_position({0, 2, -5});
    auto& s = view.add_component<CameraShake>();
    // 40 frames of 0.02 s: the rig travels 2.4 m and turns 72 degrees, while the view's local rest
    // pose stays the same. A rest pose kept in world space would come back wrong.
    f.step(40);
    // Shows that the view is displaced at this moment, so the comparison after switching off
    // proves a real restore.
    EXPECT_NE(view.transform().local_position(), Vec3(0, 2, -5));
    s.set_enabled(false);
    EXPECT_EQ(view.transform().local_position(), Vec3(0, 2, -5));
}

TEST(CameraShake, RealTimeByDefaultScaledWhenAsked) {
    EngineFixture f;
    auto& cam = f.eng.create_object("Camera");
    auto& s = cam.add_component<CameraShake>();
    f.step(3);
    f.eng.set_time_scale(0.000001f);
    const Vec3 before = s.offset();
    f.step(1);
    EXPECT_NE(s.offset(), before);
    // Changing the clock must not make the shake jump: it carries on from the current offset, and
    // a frame scaled to a millionth moves it by less than the tolerance.
    s.unscaled_time = false;
    const Vec3 frozen = s.offset();
    f.step(1);
    expect_near(s.offset(), frozen, 1e-4f);
}

}  // namespace

namespace {

// One broken value per case: the problem is logged once, naming the object, and
// the effect does nothing to its object.
struct BrokenCase {
    const char* name;
    // Adds the effect to the still inactive cam and spoils one field. Only the minimap cases use
    // the target.
    std::function<void(engine::GameObject& cam, engine::GameObject& target)> make;
    // Searched for as part of a log line, so it may be just the beginning of the message.
    const char* logged;
};

class BrokenEffect : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenEffect, IsLoggedOnceAndLeavesTheObjectAlone) {
    EngineFixture f;
    engine::LogCapture log;
    auto& target = f.eng.create_object("Car");
    target.transform().set_position({5, 0, 5});
    auto& cam = f.eng.create_object("Cam");
    cam.transform().set_position({1, 2, 3});
    cam.set_active(false);
    GetParam().make(cam, target);
    cam.set_active(true);
    // Twenty frames, so a problem reported on every frame would be counted more than once.
    f.step(20);
    std::size_t hits = 0;
    for (const std::string& line : log.lines())
        hits += line.find(GetParam().logged) != std::string::npos ? 1 : 0;
    EXPECT_EQ(hits, 1u) << GetParam().logged;
    // The car stands at (5, 0, 5), so a minimap that still followed it would move the camera away
    // from here.
    EXPECT_EQ(cam.transform().position(), Vec3(1, 2, 3));
    // Rain does not move its object, so the position says nothing about it; its streaks have to be
    // empty instead. The other cases have no rain and skip this.
    if (auto* rain = cam.get_component<CameraRain>()) {
        EXPECT_TRUE(rain->streaks().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenEffect,
    ::testing::Values(
        BrokenCase{"MinimapSize",
                   [](engine::GameObject& cam, engine::GameObject& target) {
                       auto& m = cam.add_component<Minimap>();
                       m.target = &target;
                       m.orthographic_size = 0.0f;
                   },
                   "Minimap on 'Cam': orthographic_size: must be a number of metres > 0"},
        BrokenCase{"MinimapHeight",
                   [](engine::GameObject& cam, engine::GameObject& target) {
                       auto& m = cam.add_component<Minimap>();
                       m.target = &target;
                       // NaN makes every ordered comparison false, so a plain range test could let
                       // it through.
                       m.height = std::nanf("");
                   },
                   "Minimap on 'Cam': height: must be a number of metres"},
        BrokenCase{"RainStreaks",
                   [](engine::GameObject& cam, engine::GameObject&) {
                       cam.add_component<CameraRain>().max_streaks = -4;
                   },
                   "CameraRain on 'Cam': max_streaks: must be >= 0; no rain is shown"},
        BrokenCase{"RainSpeed",
                   [](engine::GameObject& cam, engine::GameObject&) {
                       cam.add_component<CameraRain>().fall_speed = -1.0f;
                   },
                   "CameraRain on 'Cam': fall_speed: must be a number"},
        BrokenCase{"ShakeStrength",
                   [](engine::GameObject& cam, engine::GameObject&) {
                       cam.add_component<CameraShake>().strength = -0.5f;
                   },
                   "CameraShake on 'Cam': strength: must be a number of metres >= 0"},
        BrokenCase{"ShakeFrequency",
                   [](engine::GameObject& cam, engine::GameObject&) {
                       // Infinity is above any lower bound, so checking the sign alone would not
                       // reject it.
                       cam.add_component<CameraShake>().frequency = INFINITY;
                   },
                   "CameraShake on 'Cam': frequency: must be a number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
