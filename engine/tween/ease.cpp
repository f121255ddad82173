/*
 * Turns linear progress into eased progress with closed-form curves, and checks and names the
 * stored ease numbers. evaluate_ease clamps its input first, so the private curve functions work
 * on 0 to 1, and then a switch picks the formula. A family is usually written once as an in curve,
 * from which mirror and in_out derive the other forms, so an edit to an in helper also moves its
 * partners. Nothing here keeps state between calls.
 */
#include "engine/tween/ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness. Since n equals d * d, the first reaches 1 exactly at t = 1 /
// d. Later pieces are shifted to their low point and lifted to meet 1 again at both edges: the
// second spans 0.5 / d either side of its centre, giving 0.25 + 0.75 = 1. Changing one constant
// alone breaks these joins.
float out_bounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic swing for the in curve: a sine under a rising exponential envelope,
// 0 at t = 0 and exactly 1 at t = 1 (a = amplitude, p = period).
float in_elastic(float t, float a, float p) {
    // The envelope is still 2^-10 at t = 0, so both ends are returned outright instead of
    // computed.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // An amplitude below 1 would hand asin an argument above 1, which has no result.
    a = std::max(a, 1.0f);
    // Phase shift that lands the curve on 1: at u = 0 the sine is -1 / a, which the factor -a
    // turns into 1. With a = 1 the shift is a quarter period.
    const float s = p / (2.0f * kPi) * std::asin(1.0f / a);
    const float u = t - 1.0f;
    return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p));
}

// A triangle wave between 0 and 1 with `flashes` full returns, ending at 1.
float flash_wave(float t, float overshoot) {
    // The default overshoot 1.70158 rounds to 2 flashes, hence 5 segments: up, down, up, down, up.
    // The odd count is what makes the wave end at 1.
    const int flashes = std::max(1, static_cast<int>(std::lround(overshoot)));
    const float segments = static_cast<float>(2 * flashes + 1);
    const float p = t * segments;
    // At t = 1 the floor lands one past the last segment; the cap keeps the last rising one, with
    // frac = 1.
    const float seg = std::min(std::floor(p), segments - 1.0f);
    const float frac = p - seg;
    const bool rising = static_cast<int>(seg) % 2 == 0;
    return rising ? frac : 1.0f - frac;
}

// Plays the in curve twice at double speed and half height, the second time mirrored. For in_quad,
// t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the halves meet at 0.5 because in(1) is 1.
float in_out(float t, float (*in)(float)) {
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float in_sine(float t) {
    return 1.0f - std::cos(t * kPi * 0.5f);
}
float in_quad(float t) {
    return t * t;
}
float in_cubic(float t) {
    return t * t * t;
}
float in_quart(float t) {
    return t * t * t * t;
}
float in_quint(float t) {
    return t * t * t * t * t;
}
// The power alone would leave 2^-10 at t = 0, a visible jump at the start.
float in_expo(float t) {
    return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
}
float in_circ(float t) {
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
float in_bounce(float t) {
    return 1.0f - out_bounce(1.0f - t);
}

// Out curves are the in curves mirrored: out(t) = 1 - in(1 - t).
float mirror(float t, float (*in)(float)) {
    return 1.0f - in(1.0f - t);
}

}  // namespace

float evaluate_ease(Ease ease, float t, const EaseShape& shape) {
    if (!(t > 0.0f))  // also catches NaN
        t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const float c = shape.overshoot;
    switch (ease) {
        case Ease::Unset:
            // The recursion ends because kDefaultEase names a real curve; it must not be set to
            // Unset.
            return evaluate_ease(kDefaultEase, t, shape);
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return in_sine(t);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return in_quad(t);
        case Ease::OutQuad:
            return mirror(t, in_quad);
        case Ease::InOutQuad:
            return in_out(t, in_quad);
        case Ease::InCubic:
            return in_cubic(t);
        case Ease::OutCubic:
            return mirror(t, in_cubic);
        case Ease::InOutCubic:
            return in_out(t, in_cubic);
        case Ease::InQuart:
            return in_quart(t);
        case Ease::OutQuart:
            return mirror(t, in_quart);
        case Ease::InOutQuart:
            return in_out(t, in_quart);
        case Ease::InQuint:
            return in_quint(t);
        case Ease::OutQuint:
            return mirror(t, in_quint);
        case Ease::InOutQuint:
            return in_out(t, in_quint);
        case Ease::InExpo:
            return in_expo(t);
        case Ease::OutExpo:
            return t >= 1.0f ? 1.0f : mirror(t, in_expo);
        case Ease::InOutExpo:
            if (t <= 0.0f || t >= 1.0f) return t;
            return in_out(t, in_expo);
        case Ease::InCirc:
            return in_circ(t);
        case Ease::OutCirc:
            return mirror(t, in_circ);
        case Ease::InOutCirc:
            return in_out(t, in_circ);
        case Ease::InElastic: {
            const float p = shape.period > 0.0f ? shape.period : 0.3f;
            return in_elastic(t, shape.amplitude, p);
        }
        case Ease::OutElastic: {
            const float p = shape.period > 0.0f ? shape.period : 0.3f;
            return 1.0f - in_elastic(1.0f - t, shape.amplitude, p);
        }
        case Ease::InOutElastic: {
            // The half-speed halves of an in curve use half its period.
            const float p = (shape.period > 0.0f ? shape.period : 0.45f) * 2.0f;
            if (t < 0.5f) return in_elastic(2.0f * t, shape.amplitude, p) * 0.5f;
            return 1.0f - in_elastic(2.0f - 2.0f * t, shape.amplitude, p) * 0.5f;
        }
        case Ease::InBack:
            // The two coefficients differ by 1, so the curve reaches 1 at t = 1 whatever the
            // overshoot.
            return (c + 1.0f) * t * t * t - c * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
        }
        case Ease::InOutBack: {
            // The halves are drawn at half height, so the overshoot is raised to make up for it:
            // 1.70158 becomes about 2.595, whose dip of 20% halves to 10%.
            const float c2 = c * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((c2 + 1.0f) * u - c2) * 0.5f;
            }
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((c2 + 1.0f) * u + c2) + 2.0f) * 0.5f;
        }
        case Ease::InBounce:
            return in_bounce(t);
        case Ease::OutBounce:
            return out_bounce(t);
        case Ease::InOutBounce:
            return in_out(t, in_bounce);
        // Flashes: the value blinks between start and end, `overshoot` times back
        // to the start before settling at the end. The in / out / in-out forms
        // speed the blinks up, slow them down, or both, through a quad warp.
        case Ease::Flash:
            return flash_wave(t, c);
        case Ease::InFlash:
            return flash_wave(in_quad(t), c);
        case Ease::OutFlash:
            return flash_wave(mirror(t, in_quad), c);
        case Ease::InOutFlash:
            return flash_wave(in_out(t, in_quad), c);
    }
    // Reached only by a number outside the enumerators; the progress then stays linear.
    return t;
}

std::optional<Ease> ease_from_int(int value) {
    // The enumerators run without gaps, so a range check is enough. An ease added after InOutFlash
    // must move the upper bound.
    if (value < static_cast<int>(Ease::Unset) || value > static_cast<int>(Ease::InOutFlash))
        return std::nullopt;
    return static_cast<Ease>(value);
}

std::string_view ease_name(Ease ease) {
    // Indexed by the enum's number, so the order must follow the enum exactly.
    static constexpr std::string_view names[] = {
        "Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
        "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
        "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
        "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
        "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
        "OutBounce",  "InOutBounce",  "Flash",   "InFlash",  "OutFlash",   "InOutFlash"};
    const int i = static_cast<int>(ease);
    if (i < 0 || i >= static_cast<int>(std::size(names))) return "?";
    return names[i];
}

}  // namespace engine
