/*
 * Runs two switchable camera effects driven by seeded random numbers. The rain keeps a list of
 * streaks that its update moves, respawns and trims or tops up to match the intensity, once
 * check() has passed. The shake adds an offset to the object's local position late in the frame
 * and has to undo the previous one before adding the next; take_back() does this for the update
 * and for switching off alike. Both log their on and off switches as events.
 */
#include "engine/anim/camera_effects.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/report_once.hpp"

namespace engine {

// ---------------------------------------------------------------------------
// CameraRain

RainStreak CameraRain::spawn(bool anywhere) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    RainStreak s;
    s.position.x = unit(rng_);
    // New drops enter just above the top edge; the first fill covers the screen.
    s.position.y = anywhere ? unit(rng_) : 1.0f + unit(rng_) * 0.1f;
    // Drops vary around the authored values: length by 0.7 to 1.3 times (0.06 gives 0.042 to
    // 0.078), speed by 0.8 to 1.2 times.
    s.length = streak_length * (0.7f + 0.6f * unit(rng_));
    s.speed = fall_speed * (0.8f + 0.4f * unit(rng_));
    return s;
}

void CameraRain::on_enable() {
    // Seeded only once, so switching the rain off and on continues the random sequence instead of
    // repeating the same drops.
    if (!seeded_) {
        rng_.seed(static_cast<std::uint32_t>(seed));
        seeded_ = true;
    }
    streaks_.clear();
    engine().events().emit("anim",
                           {{"op", "rain"}, {"object", game_object().path()}, {"on", true}});
}

void CameraRain::on_disable() {
    streaks_.clear();
    engine().events().emit("anim",
                           {{"op", "rain"}, {"object", game_object().path()}, {"on", false}});
}

std::string CameraRain::check() const {
    if (!std::isfinite(intensity)) return "intensity: must be a number from 0 to 1";
    if (max_streaks < 0) return "max_streaks: must be >= 0";
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(fall_speed) || fall_speed < 0.0f)
        return "fall_speed: must be a number of screen heights per second >= 0";
    if (!std::isfinite(streak_length) || streak_length < 0.0f)
        return "streak_length: must be a number >= 0";
    if (!std::isfinite(wind)) return "wind: must be a number";
    return {};
}

void CameraRain::on_update() {
    if (!report_once(*this, "CameraRain", check(), reported_, "; no rain is shown")) {
        streaks_.clear();
        return;
    }
    const float dt = engine().time().unscaled_delta;
    const float share = std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 1.0f) : 0.0f;
    // Rounded to the nearest whole streak: intensity 0.5 with max_streaks 300 wants 150.
    const auto wanted =
        static_cast<std::size_t>(std::lround(share * static_cast<float>(std::max(0, max_streaks))));
    // Taken before the list changes: an empty list is filled across the whole screen, while
    // streaks added later, as when intensity rises, enter from the top.
    const bool first_fill = streaks_.empty();
    for (RainStreak& s : streaks_) {
        s.position.y -= s.speed * dt;
        s.position.x += wind * dt;
        // x 1.2 becomes 0.2 and x -0.1 becomes 0.9.
        s.position.x -= std::floor(s.position.x);  // wrap sideways
        // Waits until the streak's full length is below the bottom edge, so it doesn't vanish
        // while part of it still shows.
        if (s.position.y + s.length < 0.0f) s = spawn(false);
    }
    if (streaks_.size() > wanted) streaks_.resize(wanted);
    while (streaks_.size() < wanted)
        streaks_.push_back(spawn(first_fill));
}

void CameraRain::fields(Fields& f) {
    f("intensity", intensity);
    f("max_streaks", max_streaks);
    f("fall_speed", fall_speed);
    f("streak_length", streak_length);
    f("wind", wind);
    f("colour", colour);
    f("seed", seed);
}

// ---------------------------------------------------------------------------
// CameraShake

Vec3 CameraShake::offset_at(float t) const {
    // Two sines per axis at unrelated rates and seeded phases: smooth, never
    // periodic enough to look mechanical, and bounded by `strength`.
    const float w = 6.2831853f * (std::isfinite(frequency) ? frequency : 0.0f);
    const float s = std::isfinite(strength) ? strength : 0.0f;
    Vec3 o;
    for (int i = 0; i < 3; ++i) {
        const float a = std::sin(w * t + phase_a_[i]);
        const float b = std::sin(w * 1.618f * t + phase_b_[i]);
        // The two sines sum to between -2 and 2, so the half keeps the axis within strength.
        o[i] = s * 0.5f * (a + b);
    }
    o.z *= 0.3f;  // mostly across the view, little along it
    return o;
}

void CameraShake::on_enable() {
    // A new generator on each enable draws the same phases for the same seed, so each switch-on
    // replays the same wobble from time zero.
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    for (int i = 0; i < 3; ++i) {
        phase_a_[i] = angle(rng);
        phase_b_[i] = angle(rng);
    }
    time_ = 0.0f;
    applied_ = false;
    offset_ = Vec3(0.0f);
    engine().events().emit("anim",
                           {{"op", "shake"}, {"object", game_object().path()}, {"on", true}});
}

void CameraShake::take_back() {
    if (!applied_) return;
    Transform& tr = transform();
    // Only when nothing else moved the object since: then its position is the
    // one we wrote and the base is known. If something set it meanwhile, that
    // new position already is the base.
    if (tr.local_position() == written_) tr.set_local_position(base_);
    applied_ = false;
    offset_ = Vec3(0.0f);
}

void CameraShake::on_disable() {
    take_back();
    engine().events().emit("anim",
                           {{"op", "shake"}, {"object", game_object().path()}, {"on", false}});
}

std::string CameraShake::check() const {
    if (!std::isfinite(strength) || strength < 0.0f)
        return "strength: must be a number of metres >= 0";
    if (!std::isfinite(frequency) || frequency < 0.0f)
        return "frequency: must be a number of wobbles per second >= 0";
    return {};
}

void CameraShake::on_late_update() {
    if (!report_once(*this, "CameraShake", check(), reported_, "; the camera is not shaken")) {
        // Values that turn bad during a shake must not leave the last offset on the object.
        take_back();
        return;
    }
    const Time& t = engine().time();
    time_ += unscaled_time ? t.unscaled_delta : t.delta;
    // Must come before the position is read below. With rest x 1.0 and offset 0.2, taking 1.2 as
    // the base would pile up offsets frame after frame.
    take_back();
    Transform& tr = transform();
    offset_ = offset_at(time_);
    base_ = tr.local_position();
    written_ = base_ + offset_;
    tr.set_local_position(written_);
    applied_ = true;
}

void CameraShake::fields(Fields& f) {
    f("strength", strength);
    f("frequency", frequency);
    f("unscaled_time", unscaled_time);
    f("seed", seed);
}

}  // namespace engine
