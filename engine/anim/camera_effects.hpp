#pragma once
// Camera screen effects with an on/off switch: the component's enabled flag.
// Each switch is an "anim" record in the event log (op "rain" / "shake", on).
//
// CameraRain: rain streaks over the view. It simulates the streaks in screen
// space (0..1 from the bottom-left corner) on real time, so the rain keeps
// falling while the game is slowed; the renderer draws them as thin lines.
//
// CameraShake: an earthquake shake. While on it offsets its object's local
// position by a smooth wobble of at most `strength` metres per axis at about
// `frequency` Hz (real time by default, so a quake shakes in slow motion too).
// It runs in on_late_update, after the frame's ordinary movement, and first
// takes back the offset it gave last frame: when nothing else moved the object
// since, it returns exactly to its rest pose; when something placed it since (a
// follow camera), that placement is the new rest pose. Switching it off takes
// the last offset back the same way, so the object ends where it would be
// without the shake. Movement by relative steps (translate) on the same object
// would carry the offset along: move a parent instead and shake the child.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/math/math.hpp"

namespace engine {

struct RainStreak {
    Vec2 position{0.0f};   // screen space, 0..1 from the bottom-left corner
    float length = 0.05f;  // fraction of the screen height
    float speed = 1.0f;    // screen heights per second
};

class CameraRain : public Component {
public:
    float intensity = 1.0f;  // 0..1: share of max_streaks on screen
    std::int32_t max_streaks = 300;
    float fall_speed = 1.6f;      // screen heights per second
    float streak_length = 0.06f;  // fraction of the screen height
    float wind = 0.15f;           // sideways drift, screen widths per second
    Vec4 colour{0.75f, 0.8f, 0.9f, 0.45f};
    std::int32_t seed = 7;

    bool is_raining() const { return is_active_and_enabled() && !streaks_.empty(); }
    const std::vector<RainStreak>& streaks() const { return streaks_; }

    // The first problem with the authored values, or "". Broken rain is logged
    // and shows no streaks.
    std::string check() const;

    void on_enable() override;
    void on_disable() override;
    void on_update() override;
    void fields(Fields& f) override;

private:
    RainStreak spawn(bool anywhere);
    std::vector<RainStreak> streaks_;
    std::string reported_;
    std::mt19937 rng_{7};
    bool seeded_ = false;
};

class CameraShake : public Component {
public:
    float strength = 0.25f;   // metres, largest offset on each axis
    float frequency = 12.0f;  // wobbles per second
    bool unscaled_time = true;
    std::int32_t seed = 3;

    // The offset applied this frame (zero while off).
    Vec3 offset() const { return offset_; }
    // The wobble at `t` seconds into a shake; each axis within +-strength.
    Vec3 offset_at(float t) const;

    // The first problem with the authored values, or "". A broken shake is
    // logged and does not move its object.
    std::string check() const;

    void on_enable() override;
    void on_disable() override;
    void on_late_update() override;
    void fields(Fields& f) override;

private:
    void take_back();
    Vec3 base_{0.0f};  // the local position without the shake
    Vec3 offset_{0.0f};
    Vec3 written_{0.0f};  // the local position the shake last wrote
    bool applied_ = false;
    float time_ = 0.0f;
    std::string reported_;
    Vec3 phase_a_{0.0f};
    Vec3 phase_b_{0.0f};
};

}  // namespace engine
