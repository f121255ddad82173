// Axes fed by a person's hands ramp towards what is pressed and return to the
// centre faster; axes set by a program jump at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "engine/input/input.hpp"
#include "tests/support/engine_fixture.hpp"

namespace {

using engine::AxisRamp;
using engine::ramp_axis;

struct RampCase {
    const char* name;
    float value, target, seconds, expected;
};
void PrintTo(const RampCase& c, std::ostream* os) {
    *os << c.name;
}

class RampAxis : public ::testing::TestWithParam<RampCase> {};

// The default ramp: 4 per second out, 10 per second back.
TEST_P(RampAxis, MovesAtThePressOrReturnRate) {
    const RampCase c = GetParam();
    EXPECT_NEAR(ramp_axis(c.value, c.target, AxisRamp{}, c.seconds), c.expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RampAxis,
    ::testing::Values(RampCase{"PressHalfway", 0.0f, 1.0f, 0.125f, 0.5f},
                      RampCase{"PressNegative", 0.0f, -1.0f, 0.1f, -0.4f},
                      RampCase{"PressStopsAtTheTarget", 0.9f, 1.0f, 0.5f, 1.0f},
                      RampCase{"PressTowardsAPartialStick", 0.2f, 0.5f, 0.05f, 0.4f},
                      RampCase{"ReturnIsFaster", 1.0f, 0.0f, 0.05f, 0.5f},
                      RampCase{"ReturnStopsAtCentre", -0.3f, 0.0f, 1.0f, 0.0f},
                      RampCase{"EasingOffStopsAtTheTarget", 1.0f, 0.3f, 1.0f, 0.3f},
                      // 0.1 s back to the centre, then 0.05 s out the other way.
                      RampCase{"ReversingReturnsThenPresses", 1.0f, -1.0f, 0.15f, -0.2f},
                      RampCase{"NoTimeNoMove", 0.4f, -1.0f, 0.0f, 0.4f},
                      RampCase{"TargetsAreClamped", 0.0f, 7.0f, 2.0f, 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct InputRig : testing_support::EngineFixture {
    engine::Input input{eng};
    // Frames of `frame_seconds` until `seconds` have passed; the axis after each.
    std::vector<float> run(const char* axis, double frame_seconds, double seconds) {
        dt = frame_seconds;
        std::vector<float> values;
        for (int i = 0; i < static_cast<int>(seconds / frame_seconds + 0.5); ++i) {
            step();
            values.push_back(input.axis(axis));
        }
        return values;
    }
};

// The same hands at 30 and at 144 frames a second: full after 0.25 s, back at
// the centre 0.1 s after letting go, whatever the frame rate.
TEST(DrivenAxis, RampsBySecondsNotFrames) {
    for (const double frame : {1.0 / 30.0, 1.0 / 144.0}) {
        InputRig r;
        r.input.drive_axis("Horizontal", 1.0f);
        const std::vector<float> out = r.run("Horizontal", frame, 0.4);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i + 1) * frame;
            EXPECT_NEAR(out[i], std::min(1.0, 4.0 * t), 1e-4) << "pressed " << t << " s";
        }
        r.input.drive_axis("Horizontal", 0.0f);
        const std::vector<float> back = r.run("Horizontal", frame, 0.2);
        for (std::size_t i = 0; i < back.size(); ++i) {
            const double t = static_cast<double>(i + 1) * frame;
            EXPECT_NEAR(back[i], std::max(0.0, 1.0 - 10.0 * t), 1e-4) << "released " << t << " s";
        }
    }
}

// A slowed game (a cinematic at quarter speed) does not slow the hands.
TEST(DrivenAxis, FollowsRealTimeUnderATimeScale) {
    InputRig r;
    r.eng.time().time_scale = 0.25f;
    r.input.drive_axis("Vertical", 1.0f);
    EXPECT_NEAR(r.run("Vertical", 1.0 / 60.0, 0.25).back(), 1.0f, 1e-5f);
}

TEST(DrivenAxis, EachAxisHasItsOwnRamp) {
    InputRig r;
    r.input.set_axis_ramp("Vertical", AxisRamp{1.0f, 2.0f});
    EXPECT_FLOAT_EQ(r.input.axis_ramp("Vertical").press, 1.0f);
    EXPECT_FLOAT_EQ(r.input.axis_ramp("Horizontal").press, AxisRamp{}.press);
    EXPECT_FLOAT_EQ(r.input.axis_ramp("Throttle2").release, AxisRamp{}.release);
    r.input.drive_axis("Vertical", 1.0f);
    r.input.drive_axis("Horizontal", 1.0f);
    r.run("Vertical", 0.02, 0.5);
    EXPECT_NEAR(r.input.axis("Vertical"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), 1.0f);
    r.input.drive_axis("Vertical", 0.0f);
    r.run("Vertical", 0.02, 0.2);
    EXPECT_NEAR(r.input.axis("Vertical"), 0.1f, 1e-4f);
}

// The pedals start quicker than the steering: a foot stamps on the brake.
TEST(DrivenAxis, PedalsRampFasterThanSteering) {
    InputRig r;
    EXPECT_GT(r.input.axis_ramp("Vertical").press, r.input.axis_ramp("Horizontal").press);
    r.input.drive_axis("Vertical", -1.0f);
    r.input.drive_axis("Horizontal", -1.0f);
    r.run("Vertical", 0.025, 0.125);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), -1.0f);
    EXPECT_FLOAT_EQ(r.input.axis("Horizontal"), -0.5f);
}

// Scripts and tests set axes; that stays immediate and stops a ramp under way.
TEST(SetAxis, IsImmediateAndTakesOverFromTheHands) {
    InputRig r;
    r.input.set_axis("Vertical", -0.7f);
    r.step();
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), -0.7f);
    r.input.drive_axis("Vertical", 1.0f);
    r.run("Vertical", 0.02, 0.04);
    EXPECT_GT(r.input.axis("Vertical"), -0.7f);
    r.input.set_axis("Vertical", 0.25f);
    r.run("Vertical", 0.02, 1.0);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 0.25f);  // the ramp towards 1 ended
    // Touch controls still add on top of either.
    r.input.add_touch_axis("Vertical", 1.0f);
    EXPECT_FLOAT_EQ(r.input.axis("Vertical"), 1.0f);
}

}  // namespace
