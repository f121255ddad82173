#pragma once
// Easing curves: map a pass's linear progress t in [0, 1] to eased progress.
// Every curve starts at 0 and ends at 1; elastic and back overshoot on the way.
// The numeric values are the ones authored data stores, so they never change.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : int {
    Unset = 0,  // the library default (OutQuad)
    Linear = 1,
    InSine = 2,
    OutSine,
    InOutSine,
    InQuad,  // 5
    OutQuad,
    InOutQuad,
    InCubic,  // 8
    OutCubic,
    InOutCubic,
    InQuart,  // 11
    OutQuart,
    InOutQuart,
    InQuint,  // 14
    OutQuint,
    InOutQuint,
    InExpo,  // 17
    OutExpo,
    InOutExpo,
    InCirc,  // 20
    OutCirc,
    InOutCirc,
    InElastic,  // 23
    OutElastic,
    InOutElastic,
    InBack,  // 26
    OutBack,
    InOutBack,
    InBounce,  // 29
    OutBounce,
    InOutBounce,
    Flash,  // 32
    InFlash,
    OutFlash,
    InOutFlash,  // 35
};

// The ease of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Shape parameters. `overshoot` is the back overshoot (1.70158 gives a 10% dip)
// or the flash count (rounded, at least 1); `amplitude` scales the elastic
// swing (values below 1 count as 1); `period` is the elastic period as a
// fraction of the pass (0: 0.3, or 0.45 for in-out).
struct EaseShape {
    float overshoot = 1.70158f;
    float amplitude = 1.0f;
    float period = 0.0f;
};

// Eased progress at t (clamped to [0, 1]). Unset behaves as kDefaultEase.
float evaluate_ease(Ease ease, float t, const EaseShape& shape = {});

// The ease stored under `value` in authored data, or nullopt when no ease has
// that number (callers report the field and the bad value).
std::optional<Ease> ease_from_int(int value);
std::string_view ease_name(Ease ease);

}  // namespace engine
