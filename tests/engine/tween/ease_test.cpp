// Easing curves: the stored numbering, the ends of every curve, known midpoints.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.hpp"

namespace {

using engine::Ease;
using engine::evaluate_ease;

struct EaseCase {
    int number;  // as stored in authored data
    const char* name;
    float at_half;
};

// Midpoints worked out from each curve's definition.
const EaseCase kCases[] = {
    {1, "Linear", 0.5f},
    {2, "InSine", 0.2928932f},
    {3, "OutSine", 0.7071068f},
    {4, "InOutSine", 0.5f},
    {5, "InQuad", 0.25f},
    {6, "OutQuad", 0.75f},
    {7, "InOutQuad", 0.5f},
    {8, "InCubic", 0.125f},
    {9, "OutCubic", 0.875f},
    {10, "InOutCubic", 0.5f},
    {11, "InQuart", 0.0625f},
    {12, "OutQuart", 0.9375f},
    {13, "InOutQuart", 0.5f},
    {14, "InQuint", 0.03125f},
    {15, "OutQuint", 0.96875f},
    {16, "InOutQuint", 0.5f},
    {17, "InExpo", 0.03125f},
    {18, "OutExpo", 0.96875f},
    {19, "InOutExpo", 0.5f},
    {20, "InCirc", 0.1339746f},
    {21, "OutCirc", 0.8660254f},
    {22, "InOutCirc", 0.5f},
    {23, "InElastic", -0.015625f},
    {24, "OutElastic", 1.015625f},
    {25, "InOutElastic", 0.5f},
    {26, "InBack", -0.0876975f},
    {27, "OutBack", 1.0876975f},
    {28, "InOutBack", 0.5f},
    {29, "InBounce", 0.234375f},
    {30, "OutBounce", 0.765625f},
    {31, "InOutBounce", 0.5f},
    // Two flashes: up, down, up, down, up in five even strokes.
    {32, "Flash", 0.5f},
    {33, "InFlash", 0.75f},
    {34, "OutFlash", 0.25f},
    {35, "InOutFlash", 0.5f},
};

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndPassesItsMidpoint) {
    for (const EaseCase& c : kCases) {
        const auto ease = engine::ease_from_int(c.number);
        ASSERT_TRUE(ease.has_value()) << c.name;
        EXPECT_EQ(engine::ease_name(*ease), c.name) << c.number;
        EXPECT_NEAR(evaluate_ease(*ease, 0.0f), 0.0f, 1e-6f) << c.name;
        EXPECT_NEAR(evaluate_ease(*ease, 1.0f), 1.0f, 1e-6f) << c.name;
        EXPECT_NEAR(evaluate_ease(*ease, 0.5f), c.at_half, 2e-5f) << c.name;
    }
}

TEST(Ease, InOutAndOutCurvesAreBuiltFromTheInCurve) {
    // For each group (in, out, in-out): out(t) = 1 - in(1 - t), and the in-out
    // curve runs the in curve at double speed over its first half.
    for (int in = 2; in <= 29; in += 3) {
        const Ease e_in = static_cast<Ease>(in);
        const Ease e_out = static_cast<Ease>(in + 1);
        const Ease e_in_out = static_cast<Ease>(in + 2);
        for (float t : {0.1f, 0.3f, 0.7f}) {
            EXPECT_NEAR(evaluate_ease(e_out, t), 1.0f - evaluate_ease(e_in, 1.0f - t), 1e-5f)
                << engine::ease_name(e_out) << " at " << t;
        }
        if (e_in == Ease::InElastic || e_in == Ease::InBack)
            continue;  // in-out elastic and back: a longer period, a larger overshoot
        EXPECT_NEAR(evaluate_ease(e_in_out, 0.25f), evaluate_ease(e_in, 0.5f) * 0.5f, 1e-5f)
            << engine::ease_name(e_in_out);
        EXPECT_NEAR(evaluate_ease(e_in_out, 0.75f), 1.0f - evaluate_ease(e_in, 0.5f) * 0.5f, 1e-5f)
            << engine::ease_name(e_in_out);
    }
}

TEST(Ease, UnsetMeansTheDefaultOutQuad) {
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
    for (float t : {0.2f, 0.5f, 0.9f})
        EXPECT_FLOAT_EQ(evaluate_ease(Ease::Unset, t), evaluate_ease(Ease::OutQuad, t));
}

TEST(Ease, ProgressOutsideThePassIsClamped) {
    EXPECT_EQ(evaluate_ease(Ease::InQuad, -2.0f), 0.0f);
    EXPECT_EQ(evaluate_ease(Ease::InQuad, 3.0f), 1.0f);
    EXPECT_EQ(evaluate_ease(Ease::OutBack, std::nanf("")), 0.0f);
}

TEST(Ease, ShapeChangesBackOvershootAndFlashCount) {
    // No overshoot: the back curve is a plain cubic.
    EXPECT_NEAR(evaluate_ease(Ease::InBack, 0.5f, {0.0f, 1.0f, 0.0f}), 0.125f, 1e-6f);
    // Three flashes: seven strokes; at 1/7 the first stroke has reached the end.
    EXPECT_NEAR(evaluate_ease(Ease::Flash, 1.0f / 7.0f, {3.0f, 1.0f, 0.0f}), 1.0f, 1e-5f);
    EXPECT_NEAR(evaluate_ease(Ease::Flash, 2.0f / 7.0f, {3.0f, 1.0f, 0.0f}), 0.0f, 1e-5f);
}

TEST(Ease, StoredNumbersOutsideTheTableAreRejected) {
    for (int bad : {-1, 36, 1000})
        EXPECT_FALSE(engine::ease_from_int(bad).has_value()) << bad;
    EXPECT_EQ(engine::ease_from_int(0), Ease::Unset);
    EXPECT_EQ(engine::ease_from_int(35), Ease::InOutFlash);
}

}  // namespace
